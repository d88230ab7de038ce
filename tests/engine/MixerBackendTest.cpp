#include "engine/audio/MixerBackend.h"

#include <memory>

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"

namespace engine {
namespace {

// SDL's dummy driver plays into nothing in real time: the whole path runs without a device.
class MixerBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    try {
      backend_ = std::make_unique<MixerBackend>();
    } catch (const std::exception& e) {
      GTEST_SKIP() << "SDL cannot open even the dummy sound device: " << e.what();
    }
  }

  static std::unique_ptr<AudioClip> Clip(float seconds, int16_t level) {
    auto clip = std::make_unique<AudioClip>();
    clip->name = "test";
    clip->samples.assign(static_cast<size_t>(seconds * clip->sampleRate), level);
    return clip;
  }

  std::unique_ptr<MixerBackend> backend_;
};

TEST_F(MixerBackendTest, EachSourcePlaysOnItsOwnChannel) {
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
  backend_->Stop(&never);
}

TEST_F(MixerBackendTest, APlayingSoundOutlivesItsClip) {
  const int source = 0;
  auto clip = Clip(5.0f, 2000);
  backend_->Play(&source, *clip, 1.0f);
  clip.reset();
  auto other = Clip(5.0f, -2000);  // may land where the first clip was
  EXPECT_TRUE(backend_->IsPlaying(&source));
  backend_->Play(&source, *other, 1.0f);
  EXPECT_TRUE(backend_->IsPlaying(&source));
}

TEST_F(MixerBackendTest, AnEmptyClipPlaysNothing) {
  const int source = 0;
  backend_->Play(&source, *Clip(5.0f, 100), 1.0f);
  backend_->Play(&source, *Clip(0.0f, 0), 1.0f);
  EXPECT_FALSE(backend_->IsPlaying(&source)) << "and still replaces what the source played";
}

}  // namespace
}  // namespace engine
