#include "game/core/GameSounds.h"

#include <cmath>
#include <future>
#include <initializer_list>
#include <system_error>

#include "engine/audio/Synth.h"

namespace tessaro {

namespace {

namespace synth = engine::synth;
using synth::Shape;
using synth::Wave;

// Notes of C major, in hertz.
constexpr float kC5 = 523.25f, kE5 = 659.25f, kG5 = 783.99f, kA5 = 880.0f;
constexpr float kC6 = 1046.5f, kE6 = 1318.5f, kG6 = 1568.0f;

// A soft mallet note: a round fundamental with a faint, quickly fading overtone.
Wave Mallet(float hz, float seconds, float halfLife) {
  Wave note = synth::Struck(synth::Tone(hz, seconds), halfLife);
  synth::MixInto(note, synth::Struck(synth::Tone(hz * 4.0f, seconds), halfLife * 0.15f), 0.0f,
                 0.12f);
  synth::MixInto(note,
                 synth::Struck(synth::Tone(hz * 2.0f, seconds, Shape::Triangle), halfLife * 0.5f),
                 0.0f, 0.1f);
  return note;
}

Wave Press() {
  // Held as long as the player charges: it rises the whole time, so the pitch tells the charge.
  constexpr float kLength = 1.5f;
  Wave body = synth::Sweep(196.0f, 784.0f, kLength);
  synth::MixInto(body,
                 synth::LowPass(synth::Sweep(196.0f, 784.0f, kLength, Shape::Triangle), 1800.0f),
                 0.0f, 0.25f);
  return synth::Shaped(body, {.attack = 0.06f, .decay = 0.2f, .sustain = 0.75f, .release = 0.08f});
}

Wave Jump() {
  Wave chirp = synth::Struck(synth::Sweep(420.0f, 980.0f, 0.2f), 0.06f, 0.01f);
  Wave air = synth::Shaped(synth::LowPass(synth::Noise(0.22f, 7), 1500.0f),
                           {.attack = 0.03f, .decay = 0.05f, .sustain = 0.5f, .release = 0.12f});
  synth::MixInto(chirp, air, 0.0f, 0.6f);
  return chirp;
}

// A short, dull wooden thock: a low body that drops a little as it dies, the woody knock of
// its overtone and a soft tick of contact, all gone within a fifth of a second; nothing like
// the long falling glide of a miss.
Wave Landing() {
  Wave thock = synth::Struck(synth::Sweep(170.0f, 105.0f, 0.18f), 0.03f, 0.003f);
  synth::MixInto(thock, synth::Struck(synth::Tone(390.0f, 0.1f, Shape::Triangle), 0.012f, 0.003f),
                 0.0f, 0.35f);
  synth::MixInto(thock,
                 synth::Struck(synth::LowPass(synth::Noise(0.04f, 3), 1200.0f), 0.006f, 0.003f),
                 0.0f, 0.45f);
  synth::MixInto(thock, Mallet(kG5, 0.15f, 0.025f), 0.004f, 0.12f);
  return thock;
}

Wave Fall() {
  Wave glide = synth::Sweep(620.0f, 140.0f, 0.8f, Shape::Triangle);
  glide = synth::LowPass(glide, 1400.0f);
  return synth::Shaped(glide, {.attack = 0.02f, .decay = 0.3f, .sustain = 0.55f, .release = 0.35f});
}

Wave Arpeggio(std::initializer_list<float> notes, float step, float ring) {
  Wave out;
  float at = 0.0f;
  for (float hz : notes) {
    synth::MixInto(out, Mallet(hz, ring, ring * 0.25f), at, 0.5f);
    at += step;
  }
  return out;
}

Wave LevelComplete() {
  return Arpeggio({kC5, kE5, kG5, kC6}, 0.09f, 0.7f);
}

Wave Congratulations() {
  Wave out = Arpeggio({kC5, kE5, kG5, kC6, kE6, kG6}, 0.085f, 0.7f);
  // A held chord to finish, with a slow shimmer.
  for (float hz : {kC5, kE5, kG5, kC6}) {
    Wave chord = synth::Shaped(synth::Tone(hz, 1.1f),
                               {.attack = 0.03f, .decay = 0.4f, .sustain = 0.35f, .release = 0.5f});
    synth::MixInto(out, chord, 0.55f, 0.22f);
  }
  synth::MixInto(out, Mallet(kA5 * 2.0f, 0.5f, 0.12f), 0.62f, 0.2f);
  return out;
}

}  // namespace

GameSounds MakeGameSounds() {
  // All at one loudness (the root mean square of the loudest moment), so that no sound of the
  // game jumps out over the others or is lost under them.
  constexpr float kLoudness = 0.14f;
  return {
      .press = synth::ToClipAtLoudness(Press(), "press", kLoudness),
      .jump = synth::ToClipAtLoudness(Jump(), "jump", kLoudness),
      .landing = synth::ToClipAtLoudness(Landing(), "landing", kLoudness),
      .fall = synth::ToClipAtLoudness(Fall(), "fall", kLoudness),
      .levelComplete = synth::ToClipAtLoudness(LevelComplete(), "levelComplete", kLoudness),
      .congratulations = synth::ToClipAtLoudness(Congratulations(), "congratulations", kLoudness),
  };
}

namespace {

// Built once per process, on a thread of its own: the start screen has nothing to play, and the
// synthesis would otherwise hold up the first frame by a few tens of milliseconds.
const std::shared_future<GameSounds>& SoundsInTheMaking() {
  static const std::shared_future<GameSounds> sounds = [] {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    // A page without threads cannot start one (trying stops the page): built where first asked.
    return std::async(std::launch::deferred, MakeGameSounds).share();
#else
    try {
      return std::async(std::launch::async, MakeGameSounds).share();
    } catch (const std::system_error&) {
      // No thread to be had: built where they are first asked for, as before.
      return std::async(std::launch::deferred, MakeGameSounds).share();
    }
#endif
  }();
  return sounds;
}

}  // namespace

void PrepareGameSounds() {
  SoundsInTheMaking();
}

const GameSounds& CachedGameSounds() {
  return SoundsInTheMaking().get();
}

}  // namespace tessaro
