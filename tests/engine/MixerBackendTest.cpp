/*
 * Runs the mixer backend on two SDL drivers that need no sound hardware. The first fixture asks
 * only which sources are playing; the second reads back the file the driver wrote and counts the
 * mixed sample values. Each fixture chooses its driver by hint before a backend is built, and a
 * driver that cannot be opened skips the test instead of failing it. Sources are plain ints known
 * to the backend by address.
 */
#include "engine/audio/MixerBackend.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"

namespace engine {
namespace {

// SDL's dummy driver plays into nothing in real time: the whole path runs without a device.
class MixerBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to come before the backend is built, because SDL looks at the hint when it opens audio.
    // Override priority also beats an SDL_AUDIODRIVER variable in the environment.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    try {
      backend_ = std::make_unique<MixerBackend>();
    } catch (const std::exception& e) {
      // A skip in SetUp keeps the test body from running, so no test meets a null backend_.
      GTEST_SKIP() << "SDL cannot open even the dummy sound device: " << e.what();
    }
  }

  static std::unique_ptr<AudioClip> Clip(float seconds, int16_t level) {
    auto clip = std::make_unique<AudioClip>();
    clip->name = "test";
    // A constant level for the whole length; 0 seconds gives an empty sample list, which the
    // empty-clip test relies on.
    clip->samples.assign(static_cast<size_t>(seconds * clip->sampleRate), level);
    return clip;
  }

  std::unique_ptr<MixerBackend> backend_;
};

TEST_F(MixerBackendTest, EachSourcePlaysOnItsOwnChannel) {
  // Equal values on purpose: only the two addresses tell the sources apart.
  const int a = 0, b = 0;
  const auto clip = Clip(5.0f, 1000);
  backend_->Play(&a, *clip, 1.0f);
  backend_->Play(&b, *clip, 0.5f);
  EXPECT_TRUE(backend_->IsPlaying(&a));
  EXPECT_TRUE(backend_->IsPlaying(&b)) << "a second source does not cut the first off";
  backend_->Stop(&a);
  EXPECT_FALSE(backend_->IsPlaying(&a));
  EXPECT_TRUE(backend_->IsPlaying(&b));
  const int never = 0;
  EXPECT_FALSE(backend_->IsPlaying(&never));
  // Nothing is asserted afterwards; stopping a source that has not played just has to return
  // normally.
  backend_->Stop(&never);
}

TEST_F(MixerBackendTest, APlayingSoundOutlivesItsClip) {
  const int source = 0;
  auto clip = Clip(5.0f, 2000);
  backend_->Play(&source, *clip, 1.0f);
  // Frees the samples in the middle of a five-second sound, so playing on must not depend on the
  // caller's clip.
  clip.reset();
  auto other = Clip(5.0f, -2000);  // may land where the first clip was
  EXPECT_TRUE(backend_->IsPlaying(&source));
  backend_->Play(&source, *other, 1.0f);
  EXPECT_TRUE(backend_->IsPlaying(&source));
}

TEST_F(MixerBackendTest, AnEmptyClipPlaysNothing) {
  const int source = 0;
  // A long sound first, so that the empty clip has something to replace. Both clips are
  // temporaries that die with their statement.
  backend_->Play(&source, *Clip(5.0f, 100), 1.0f);
  backend_->Play(&source, *Clip(0.0f, 0), 1.0f);
  EXPECT_FALSE(backend_->IsPlaying(&source)) << "and still replaces what the source played";
}

TEST_F(MixerBackendTest, ASoundThatRanOutStopsAndHandsItsChannelOn) {
  const int first = 0, second = 0;
  backend_->Play(&first, *Clip(0.02f, 500), 1.0f);
  // The dummy driver takes real time to play, so the test polls; the deadline turns a sound that
  // does not end into a failure instead of a hang.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (backend_->IsPlaying(&first) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_FALSE(backend_->IsPlaying(&first)) << "a 20 ms sound still plays after 3 s";
  backend_->Play(&second, *Clip(5.0f, 500), 1.0f);
  EXPECT_TRUE(backend_->IsPlaying(&second));
  // Asked again after the second sound starts: a stale link from the first source to the reused
  // channel would report it as playing once more.
  EXPECT_FALSE(backend_->IsPlaying(&first)) << "the channel went to the second source";
}

// SDL's disk driver writes what the device would play into a file: the sum of the channels
// can be read back sample by sample.
class MixedOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side from writing to the same file.
    file_ = std::filesystem::temp_directory_path() /
            ("tessaro-mixed-" + std::to_string(getpid()) + ".raw");
    // SDL's disk driver takes its output path from this variable when the device is opened, so it
    // is set before Mix builds the backend.
    setenv("SDL_DISKAUDIOFILE", file_.c_str(), 1);
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "disk", SDL_HINT_OVERRIDE);
  }
  void TearDown() override {
    unsetenv("SDL_DISKAUDIOFILE");
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    std::error_code ec;
    // The error_code overload does not throw when the file was not created, as after a skipped
    // test.
    std::filesystem::remove(file_, ec);
  }

  static constexpr uintmax_t kBuffer = 1024 * 2 * sizeof(int16_t);  // frames, stereo

  static std::unique_ptr<AudioClip> Clip(int16_t level) {
    auto clip = std::make_unique<AudioClip>();
    clip->name = "level";
    clip->samples.assign(44100, level);  // one second, mono at the device's own rate
    return clip;
  }

  // Plays `clips` (level, volume) on a source each and returns how often each sample value
  // came out once the last of them started (the one buffer that may have been mixed before
  // is left out).
  std::map<int16_t, int> Mix(const std::vector<std::pair<int16_t, float>>& clips) {
    std::unique_ptr<MixerBackend> backend;
    try {
      backend = std::make_unique<MixerBackend>();
    } catch (const std::exception& e) {
      // GTEST_SKIP returns without a value and cannot be used in a function that returns a map, so
      // the reason is kept for the test to skip with.
      skipped_ = e.what();
      return {};
    }
    // Sized once up front: the element addresses serve as source ids and must not move.
    std::vector<int> sources(clips.size());
    for (size_t i = 0; i < clips.size(); ++i) {
      backend->Play(&sources[i], *Clip(clips[i].first), clips[i].second);
    }
    // A byte offset, taken after the last Play: the size so far plus one buffer of 1024 * 2 * 2 =
    // 4096 bytes.
    const auto started = std::filesystem::file_size(file_) + kBuffer;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    // Waits for 16384 bytes more, which is 4096 stereo frames or about 93 ms at 44100 Hz, well
    // inside the one-second clips.
    while (std::filesystem::file_size(file_) < started + 16384 &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Closes the device before the file is read, so that no write is still under way.
    backend.reset();
    std::ifstream in(file_, std::ios::binary);
    std::vector<int16_t> samples(std::filesystem::file_size(file_) / sizeof(int16_t));
    in.read(reinterpret_cast<char*>(samples.data()),
            static_cast<std::streamsize>(samples.size() * sizeof(int16_t)));
    std::map<int16_t, int> seen;
    for (size_t i = started / sizeof(int16_t); i < samples.size(); ++i) ++seen[samples[i]];
    return seen;
  }

  std::filesystem::path file_;
  std::string skipped_;
};

TEST_F(MixedOutputTest, ChannelsAddUpAtTheirOwnVolumes) {
  const auto seen = Mix({{1000, 1.0f}, {2000, 0.5f}, {-400, 0.25f}});
  if (!skipped_.empty()) GTEST_SKIP() << "no disk sound driver: " << skipped_;
  ASSERT_FALSE(seen.empty()) << "the device wrote nothing while three clips played";
  for (const auto& [value, count] : seen) {
    // 1000 * 1.0 + 2000 * 0.5 - 400 * 0.25 = 1900, expected of every counted sample in both stereo
    // channels.
    EXPECT_EQ(value, 1000 + 1000 - 100) << "came out " << count << " times";
  }
}

TEST_F(MixedOutputTest, ALoudSumClipsInsteadOfWrappingAround) {
  // The sum of 60000 exceeds the 16-bit maximum of 32767; wrapped around it would come out as
  // 60000 - 65536 = -5536.
  const auto seen = Mix({{30000, 1.0f}, {30000, 1.0f}, {-20000, 0.0f}});
  if (!skipped_.empty()) GTEST_SKIP() << "no disk sound driver: " << skipped_;
  ASSERT_FALSE(seen.empty());
  for (const auto& [value, count] : seen) {
    EXPECT_EQ(value, 32767) << "came out " << count << " times (a wrapped sum turns negative)";
  }
}

}  // namespace
}  // namespace engine
