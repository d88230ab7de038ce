/*
 * Checks how WAV bytes become a clip and how sources play clips over frame time. The first half
 * builds small WAV files in memory from a description whose defaults are valid, so a case changes
 * only what it is about. The second half ticks an engine by hand and reads the silent backend's
 * record of plays and stops, so it needs no sound device.
 */
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "tests/engine/UiTestWorld.h"

namespace engine {
namespace {

// The fields of a WAV file, so a test can spoil any one of them.
struct WavFormat {
  std::string riff = "RIFF";
  // The header's format code: 1 is PCM, 3 is floating point.
  uint16_t format = 1;
  uint16_t channels = 1;
  uint32_t rate = 8000;
  uint16_t bits = 16;
  uint16_t blockAlign = 0;  // 0: channels * bits / 8
  bool extensible = false;  // the long header that names the format in a GUID
  bool fmtChunk = true;
  bool dataChunk = true;
  bool oddChunkFirst = false;  // an unknown chunk of odd length, with its pad byte
  // Interleaved by channel, so a valid file needs a count that divides by channels.
  std::vector<int16_t> samples{100, -200, 300, -400};
  size_t extraDataBytes = 0;  // bytes appended to the data, not a whole sample
  size_t cutBytes = 0;        // bytes cut from the end of the file
};

// WAV numbers are little-endian, low byte first: 0x1234 is written as 34 12.
void Put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, static_cast<uint16_t>(v));
  Put16(b, static_cast<uint16_t>(v >> 16));
}

// Exactly four bytes of the id are copied, hence the space in "fmt ". The size leaves out the pad
// byte: a body of three bytes says 3 but takes up four after its header.
void PutChunk(std::vector<uint8_t>& b, const char* id, const std::vector<uint8_t>& body) {
  b.insert(b.end(), id, id + 4);
  Put32(b, static_cast<uint32_t>(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  if (body.size() % 2) b.push_back(0);
}

std::vector<uint8_t> MakeWav(const WavFormat& s) {
  std::vector<uint8_t> fmt;
  // Mono at 16 bits gives 1 * 16 / 8 = 2 bytes a frame, stereo 4.
  const uint16_t align = s.blockAlign ? s.blockAlign : uint16_t(s.channels * s.bits / 8);
  // 0xFFFE says that the real code stands in the GUID further on, whose first two bytes hold it.
  Put16(fmt, s.extensible ? 0xFFFE : s.format);
  Put16(fmt, s.channels);
  Put32(fmt, s.rate);
  Put32(fmt, s.rate * align);
  Put16(fmt, align);
  Put16(fmt, s.bits);
  if (s.extensible) {
    // The bytes still to come: 2 for the valid bits, 4 for the speaker mask and 16 for the GUID.
    Put16(fmt, 22);
    Put16(fmt, s.bits);
    Put32(fmt, 0);
    Put16(fmt, s.format);
    fmt.insert(fmt.end(), 14, 0x10);  // the rest of the GUID
  }
  std::vector<uint8_t> data;
  // Samples are written as 16 bits whatever the header claims, so the 32-bit case needs two of
  // them to fill one frame.
  for (int16_t v : s.samples) Put16(data, static_cast<uint16_t>(v));
  data.insert(data.end(), s.extraDataBytes, 0);

  std::vector<uint8_t> body{'W', 'A', 'V', 'E'};
  if (s.oddChunkFirst) PutChunk(body, "LIST", {1, 2, 3});
  if (s.fmtChunk) PutChunk(body, "fmt ", fmt);
  if (s.dataChunk) PutChunk(body, "data", data);
  std::vector<uint8_t> file(s.riff.begin(), s.riff.end());
  Put32(file, static_cast<uint32_t>(body.size()));
  file.insert(file.end(), body.begin(), body.end());
  // Cut after the sizes were written, so the data chunk promises more than is there: with the
  // defaults, 8 bytes declared and 6 left after a cut of 2.
  file.resize(file.size() - s.cutBytes);
  return file;
}

struct WavCase {
  const char* name;
  WavFormat format;
};

TEST(AudioClipTest, ReadsSixteenBitPcmWav) {
  const std::vector<WavCase> cases = {
      {"mono", {}},
      {"stereo after an unknown odd-sized chunk",
       {.channels = 2,
        .rate = 22050,
        .oddChunkFirst = true,
        .samples = {0, -1, 32767, -32768, 1234, -4321}}},
      {"extensible header", {.extensible = true}},
  };
  for (const WavCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> bytes = MakeWav(c.format);
    const ClipRef clip = AudioClip::FromWav("jump", bytes);
    EXPECT_EQ(clip->name, "jump");
    EXPECT_EQ(clip->sampleRate, static_cast<int>(c.format.rate));
    EXPECT_EQ(clip->channels, c.format.channels);
    EXPECT_EQ(clip->samples, c.format.samples);
    // Length counts frames, not samples: the stereo case has 6 samples, so 3 frames at 22050 a
    // second.
    const double frames = double(c.format.samples.size()) / c.format.channels;
    EXPECT_FLOAT_EQ(clip->length(), static_cast<float>(frames / c.format.rate));
  }
}

struct BadWavCase {
  const char* name;
  std::function<std::vector<uint8_t>()> bytes;
  const char* says;
};

TEST(AudioClipTest, RejectsWhatIsNotSixteenBitPcmWithAClearMessage) {
  auto wav = [](WavFormat s) { return [s] { return MakeWav(s); }; };
  // Each case is built so that no other fault hides the one it names. With no channels the block
  // size is set by hand, as it would otherwise come out as 0 too. A block size of 4 still divides
  // the 8 data bytes evenly, so only a comparison with the mono layout's 2 can refuse it.
  const std::vector<BadWavCase> cases = {
      {"empty", [] { return std::vector<uint8_t>{}; }, "not a RIFF/WAVE file"},
      {"another container", wav({.riff = "RIFX"}), "not a RIFF/WAVE file"},
      {"8-bit", wav({.bits = 8, .samples = {}, .extraDataBytes = 4}), "8-bit"},
      {"float samples", wav({.format = 3, .bits = 32, .samples = {1, 2}}), "format code 3"},
      {"extensible float", wav({.format = 3, .extensible = true}), "format code 3"},
      {"no format chunk", wav({.fmtChunk = false}), "no format chunk"},
      {"no data chunk", wav({.dataChunk = false}), "no data chunk"},
      {"cut short", wav({.cutBytes = 2}), "runs past the end"},
      {"half a sample at the end", wav({.extraDataBytes = 1}), "inside a sample frame"},
      {"no channels", wav({.channels = 0, .blockAlign = 2}), "0 channels"},
      {"block size of another layout", wav({.blockAlign = 4}), "block size 4"},
      {"no sample rate", wav({.rate = 0}), "sample rate 0"},
  };
  for (const BadWavCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> bytes = c.bytes();
    try {
      AudioClip::FromWav("jump", bytes);
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find("\"jump\""), std::string::npos) << message;
      EXPECT_NE(message.find(c.says), std::string::npos) << message;
    }
  }
}

// A silent clip with one sample a millisecond, so 0.1 s is 100 samples.
ClipRef Tone(std::string name, float seconds) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::move(name);
  clip->sampleRate = 1000;
  clip->samples.assign(static_cast<size_t>(seconds * 1000), 0);
  return clip;
}

// ScratchDir is a base rather than a member so that its folder exists before the engine, a member,
// is built on it.
class AudioSourceTest : public ::testing::Test, private testing::ScratchDir {
 protected:
  AudioSourceTest() : engine({.dataDir = dir(), .seed = 1, .logToStderr = false}) {
    object = &engine.activeScene().CreateObject("Player");
    source = &object->AddComponent<AudioSource>();
  }
  // Ticks of 10 ms; adding 0.5 rounds to the nearest count, so a float product just under 9 still
  // gives nine ticks.
  void Run(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 100 + 0.5f); ++i) engine.Tick(0.01f);
  }
  // Only for use while the silent backend is in place: silent() is null under another one.
  const std::vector<SilentAudioBackend::Event>& events() {
    return engine.audio().silent()->events();
  }

  Engine engine;
  GameObject* object;
  AudioSource* source;
};

// The clip starts at 0.05 s and lasts 0.1 s. It is looked at 0.09 s and 0.11 s into its play, a
// tick either side of the end, so rounding in the summed frame times cannot decide the result.
// Running out records no stop, hence the single event.
TEST_F(AudioSourceTest, ClipPlaysForItsLengthOfFrameTime) {
  source->clip = Tone("hit", 0.1f);
  source->volume = 0.5f;
  Run(0.05f);
  source->Play();
  EXPECT_TRUE(source->isPlaying());
  Run(0.09f);
  EXPECT_TRUE(source->isPlaying());
  Run(0.02f);
  EXPECT_FALSE(source->isPlaying());
  ASSERT_EQ(events().size(), 1u);
  EXPECT_EQ(events()[0].clip, "hit");
  EXPECT_TRUE(events()[0].play);
  EXPECT_NEAR(events()[0].time, 0.05, 1e-6);
  EXPECT_EQ(events()[0].source, source);
  EXPECT_FLOAT_EQ(events()[0].volume, 0.5f);
}

TEST_F(AudioSourceTest, AClipCutsOffAnotherOnTheSameSourceOnly) {
  AudioSource& other = object->AddComponent<AudioSource>();
  other.clip = Tone("music", 1.0f);
  other.Play();
  source->clip = Tone("longPress", 1.0f);
  source->Play();
  Run(0.1f);
  source->clip = Tone("jump", 0.1f);
  source->Play();
  Run(0.2f);
  // By now the long clip would have 0.7 s left, so it would show as playing had it resumed after
  // the short one ended.
  EXPECT_FALSE(source->isPlaying());  // the long clip did not go on under the short one
  EXPECT_TRUE(other.isPlaying());
  std::vector<std::string> played;
  for (const auto& e : events()) played.push_back(e.clip + (e.play ? " play" : " stop"));
  EXPECT_EQ(played, (std::vector<std::string>{"music play", "longPress play", "jump play"}));
}

TEST_F(AudioSourceTest, StopAndSwitchingOffSilenceTheSource) {
  source->clip = Tone("fall", 1.0f);
  source->Play();
  source->Stop();
  source->Stop();  // nothing left to stop: not recorded
  EXPECT_FALSE(source->isPlaying());
  source->Play();
  // Switching the object off records a stop, and switching it on again does not bring the clip
  // back.
  object->SetActive(false);
  EXPECT_FALSE(source->isPlaying());
  source->Play();  // an inactive source stays silent
  object->SetActive(true);
  source->clip = nullptr;
  source->Play();
  EXPECT_FALSE(source->isPlaying());
  std::vector<std::string> recorded;
  for (const auto& e : events()) recorded.push_back(e.clip + (e.play ? " play" : " stop"));
  EXPECT_EQ(recorded,
            (std::vector<std::string>{"fall play", "fall stop", "fall play", "fall stop"}));
}

// Counts into an int that the test owns, so the count can still be read once the engine has let go
// of the backend.
class CountingBackend : public AudioBackend {
 public:
  explicit CountingBackend(int& plays) : plays_(&plays) {}
  void Play(const void*, const AudioClip&, float) override { ++*plays_; }
  void Stop(const void*) override {}
  bool IsPlaying(const void*) const override { return false; }

 private:
  int* plays_;
};

TEST_F(AudioSourceTest, TheRecordOfALongRunKeepsItsNewestPlaysInOrder) {
  // A headless run plays for hours: the record drops its oldest half when full, never the
  // newest plays and never their order.
  source->clip = Tone("tick", 0.001f);
  // Enough plays to overflow the record, with each play's volume serving as its serial number. The
  // last event must carry plays - 1 and the others count back from it: if 6 of 15 plays were kept,
  // they would be 9 to 14. Floats hold whole numbers exactly up to 2^24, so the comparison can be
  // exact.
  const size_t plays = 2 * SilentAudioBackend::kKeptEvents + 7;
  for (size_t i = 0; i < plays; ++i) {
    source->volume = static_cast<float>(i);
    source->Play();
  }
  ASSERT_GE(events().size(), SilentAudioBackend::kKeptEvents);
  ASSERT_LE(events().size(), 2 * SilentAudioBackend::kKeptEvents);
  for (size_t i = 0; i < events().size(); ++i) {
    const float expected = static_cast<float>(plays - events().size() + i);
    ASSERT_EQ(events()[i].volume, expected) << i;
  }
}

TEST_F(AudioSourceTest, SourcesPlayThroughTheBackendInPlace) {
  int plays = 0;
  engine.audio().set_backend(std::make_unique<CountingBackend>(plays));
  EXPECT_EQ(engine.audio().silent(), nullptr);
  source->clip = Tone("coin", 0.1f);
  source->Play();
  EXPECT_EQ(plays, 1);
  // Null puts a silent backend back, and the next play goes to its record alone. The single event
  // at the end also shows that the play sent to the counting backend was not recorded.
  engine.audio().set_backend(nullptr);
  ASSERT_NE(engine.audio().silent(), nullptr);
  source->Play();
  EXPECT_EQ(plays, 1);
  EXPECT_EQ(events().size(), 1u);
}

}  // namespace
}  // namespace engine
