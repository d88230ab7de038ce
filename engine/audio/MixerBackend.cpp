/*
 * Converts clips to the device's format on the calling thread and mixes them on SDL's audio
 * thread. Play gets the converted clip, then a channel, and fills that channel under the device
 * lock; the callback moves its position on and clears playing at the end. Both threads share
 * mixing_, while clips_ and channelOf_ are used without a lock of their own, so calls to the
 * backend must not overlap. Channels are passed around by index because mixing_ may reallocate as
 * it grows.
 */
#include "engine/audio/MixerBackend.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include <SDL2/SDL.h>

#include "engine/audio/AudioClip.h"

namespace engine {

namespace {

// The size at which adding a clip first drops the unused ones. It is not a hard cap: clips still
// playing stay, so the map can grow past it.
constexpr size_t kKeptClips = 64;

// Clips are told apart by what they hold, so a new clip at a freed clip's address is never
// mistaken for it.
uint64_t ContentKey(const AudioClip& clip) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](uint64_t v) {
    h ^= v;
    h *= 1099511628211ull;
  };
  // Rate and channel count are part of the key because they change the conversion of the same
  // samples. The name is left out, so equal sounds under different names share one conversion.
  mix(static_cast<uint64_t>(clip.sampleRate));
  mix(static_cast<uint64_t>(clip.channels));
  mix(clip.samples.size());
  for (int16_t s : clip.samples) mix(static_cast<uint16_t>(s));
  return h;
}

// Holds the device still for the length of a scope: the mixing thread never sees a channel
// half changed.
class DeviceLock {
 public:
  explicit DeviceLock(SDL_AudioDeviceID device) : device_(device) { SDL_LockAudioDevice(device_); }
  ~DeviceLock() { SDL_UnlockAudioDevice(device_); }
  DeviceLock(const DeviceLock&) = delete;
  DeviceLock& operator=(const DeviceLock&) = delete;

 private:
  SDL_AudioDeviceID device_;
};

}  // namespace

MixerBackend::MixerBackend() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    throw std::runtime_error(std::string("no sound device: ") + SDL_GetError());
  }
  SDL_AudioSpec wanted{};
  wanted.freq = 44100;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 2;
  wanted.samples = 1024;
  wanted.callback = [](void* self, Uint8* stream, int length) { MixInto(self, stream, length); };
  // The callback reaches this object through the stored address, so the object must not move while
  // the device is open.
  wanted.userdata = this;
  SDL_AudioSpec got{};
  // Rate and channel count may differ from those asked for, and ClipFor converts to what was
  // obtained. The sample format may not change, so mixing can count on signed 16-bit.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got,
                                SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
  if (device_ == 0) {
    // Copied before the subsystem shuts down, which could change SDL's error text. The shutdown is
    // done here because a constructor that throws never reaches its destructor.
    const std::string error = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    throw std::runtime_error("cannot open the sound device: " + error);
  }
  frequency_ = got.freq;
  format_ = got.format;
  channels_ = got.channels;
  // SDL opens a device paused; starting it last means the callback sees the format fields already
  // set.
  SDL_PauseAudioDevice(device_, 0);
}

MixerBackend::~MixerBackend() {
  SDL_CloseAudioDevice(device_);  // the mixing thread is gone after this
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// SDL calls this on its audio thread with the device locked, so it takes no DeviceLock itself.
void MixerBackend::MixInto(void* self, uint8_t* stream, int length) {
  auto& backend = *static_cast<MixerBackend*>(self);
  std::memset(stream, 0, static_cast<size_t>(length));  // signed 16-bit: zero is silence
  for (Channel& c : backend.mixing_) {
    if (!c.playing) continue;
    const size_t left = c.clip->bytes.size() - c.position;
    // A clip's last part may be shorter than the buffer: with 1000 bytes left and a 4096-byte
    // buffer, 1000 are mixed and the rest gets nothing from this channel.
    const size_t now = std::min(left, static_cast<size_t>(length));
    SDL_MixAudioFormat(stream, c.clip->bytes.data() + c.position, backend.format_,
                       static_cast<Uint32>(now), c.volume);
    c.position += now;
    if (c.position >= c.clip->bytes.size()) c.playing = false;
  }
}

std::shared_ptr<const MixerBackend::Converted> MixerBackend::ClipFor(const AudioClip& clip) {
  const uint64_t key = ContentKey(clip);
  if (auto it = clips_.find(key); it != clips_.end()) return it->second;
  // A null result here or below makes Play leave the channel silent.
  if (clip.samples.empty() || clip.channels <= 0 || clip.sampleRate <= 0) return nullptr;
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(clip.channels), clip.sampleRate,
                        format_, static_cast<Uint8>(channels_), frequency_) < 0) {
    return nullptr;
  }
  auto converted = std::make_shared<Converted>();
  const size_t bytes = clip.samples.size() * sizeof(int16_t);
  // SDL converts in place, so the buffer needs room for the largest intermediate stage: 2000
  // source bytes with a len_mult of 2 take 4000. The resize afterwards trims it to the real
  // result.
  converted->bytes.resize(bytes * static_cast<size_t>(std::max(cvt.len_mult, 1)));
  std::memcpy(converted->bytes.data(), clip.samples.data(), bytes);
  cvt.buf = converted->bytes.data();
  cvt.len = static_cast<int>(bytes);
  if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) return nullptr;
  converted->bytes.resize(static_cast<size_t>(cvt.needed ? cvt.len_cvt : cvt.len));
  converted->bytes.shrink_to_fit();
  if (converted->bytes.empty()) return nullptr;
  // Runs before the new clip enters the map; at that point only the local pointer holds it, and
  // once inserted it would still be counted as used.
  if (clips_.size() >= kKeptClips) ForgetUnusedClips();
  clips_[key] = converted;
  return converted;
}

void MixerBackend::ForgetUnusedClips() {
  const DeviceLock lock(device_);
  // An idle channel still holds its last clip. Letting go of those first brings the use count of
  // an unplayed clip down to 1, the map's own reference.
  for (Channel& c : mixing_) {
    if (!c.playing) c.clip.reset();
  }
  // A clip a channel still plays is held by that channel as well as by the map.
  std::erase_if(clips_, [](const auto& kept) { return kept.second.use_count() == 1; });
}

size_t MixerBackend::ChannelFor(const void* source) {
  if (auto it = channelOf_.find(source); it != channelOf_.end()) return it->second;
  // A silent channel whose source is done (or gone) is handed on before a new one is made,
  // so scene reloads do not keep adding channels.
  const DeviceLock lock(device_);
  size_t channel = mixing_.size();
  for (size_t c = 0; c < mixing_.size(); ++c) {
    if (!mixing_[c].playing) {
      channel = c;
      // Without this the former source would still map to the channel and could stop or query the
      // new owner's sound.
      channelOf_.erase(mixing_[c].source);
      break;
    }
  }
  if (channel == mixing_.size()) mixing_.emplace_back();
  mixing_[channel].source = source;
  channelOf_[source] = channel;
  return channel;
}

void MixerBackend::Play(const void* source, const AudioClip& clip, float volume) {
  // Hashing and conversion happen before the lock is taken, so a long clip does not hold up the
  // mixing.
  std::shared_ptr<const Converted> converted = ClipFor(clip);
  const size_t channel = ChannelFor(source);
  const DeviceLock lock(device_);
  Channel& c = mixing_[channel];
  // Read before the move below empties the pointer.
  c.playing = converted != nullptr;
  c.clip = std::move(converted);
  c.position = 0;
  // Truncated to SDL's integer scale: 0.5 of 128 gives 64.
  c.volume = static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * SDL_MIX_MAXVOLUME);
}

void MixerBackend::Stop(const void* source) {
  const auto it = channelOf_.find(source);
  if (it == channelOf_.end()) return;
  const DeviceLock lock(device_);
  // The channel stays mapped to the source and keeps its clip, so the next Play can reuse it
  // unless another source has taken it.
  mixing_[it->second].playing = false;
}

bool MixerBackend::IsPlaying(const void* source) const {
  const auto it = channelOf_.find(source);
  if (it == channelOf_.end()) return false;
  const DeviceLock lock(device_);
  return mixing_[it->second].playing;
}

}  // namespace engine
