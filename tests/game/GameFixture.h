#pragma once

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "app/AppIdentity.h"
#include "engine/core/Engine.h"
#include "engine/core/ScriptedPointer.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/BlockSpawner.h"
#include "game/core/ConstantVariable.h"
#include "game/core/PlayerController.h"
#include "game/flow/GameController.h"
#include "game/progression/LevelProgressManager.h"
#include "game/scenes/Scenes.h"
#include "tests/support/TempDir.h"

namespace tessaro::test {

// The real scene "Game" with a fixed frame time, a seeded random source, a fresh data folder
// and a scripted pointer.
class GameFixture : public ::testing::Test {
 protected:
  static constexpr float kDt = 1.0f / 60.0f;

  void SetUp() override {
    ConstantVariable::ResetFlags();
    // Most tests play at once, as after a restart; the start screen's tests set it back.
    ConstantVariable::needStartScreen = false;
    engine_ = std::make_unique<engine::Engine>(
        engine::EngineConfig{.dataDir = dir_.path(),
                             .seed = 7,
                             .logToStderr = false,
                             .applicationIdentifier = "com.tessaro.test",
                             .logFileName = app::kLogFileName});
    RegisterScenes(*engine_);
    // Most tests play on a difficulty already chosen; the first launch's tests set it back.
    ConstantVariable::SetInt(keys::FirstTime, 1);
    pointer_ = std::make_unique<engine::ScriptedPointer>(*engine_);
  }

  void TearDown() override {
    pointer_.reset();
    ConstantVariable::Unbind(*engine_);
    engine_.reset();
  }

  // Builds the scene; `beforeFirstFrame` may change scene values before anything starts.
  void LoadGame(const std::function<void()>& beforeFirstFrame = {}) {
    engine_->LoadScene(kGameScene);
    if (beforeFirstFrame) beforeFirstFrame();
    Frames(1);
  }

  // Builds the scene to play on `difficulty`. A stored None (held only until the first choice)
  // makes the scene ask for a difficulty first, so it is set once the scene is up: its rules
  // are those of a run played before the choice.
  void LoadGameOn(GameDifficulty difficulty) {
    ConstantVariable::set_gameDifficulty(difficulty == GameDifficulty::None ? GameDifficulty::EASY
                                                                            : difficulty);
    LoadGame();
    ConstantVariable::set_gameDifficulty(difficulty);
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine_->Tick(kDt);
  }
  void Seconds(float s) { Frames(static_cast<int>(s / kDt + 0.5f)); }

  // Runs frames until `done` holds; false when it did not within `maxSeconds`.
  bool Until(const std::function<bool()>& done, float maxSeconds = 10.0f) {
    const int limit = static_cast<int>(maxSeconds / kDt);
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      engine_->Tick(kDt);
    }
    return done();
  }

  // Holds the pointer for `frames` frames in the play area, then releases it.
  void HoldFrames(int frames) {
    pointer_->Press(*pointer_->FindFreePoint());
    Frames(frames);
    pointer_->Release();
    Frames(1);
  }

  // Frames of holding that charge a jump of `distance` world units.
  int FramesFor(float distance) const {
    return static_cast<int>(std::lround(distance / (kDt * player().increaseDevider)));
  }

  // Until the character is down again: ready to jump, fallen, or held by a continue screen.
  void WaitForLanding() {
    ASSERT_TRUE(Until(
        [&] { return player().canJump || player().fallen() || progress().continueScreenUp(); }));
  }

  PlayerController& player() const { return *engine_->FindObjectOfType<PlayerController>(); }
  BlockSpawner& spawner() const { return *engine_->FindObjectOfType<BlockSpawner>(); }
  LevelProgressManager& progress() const {
    return *engine_->FindObjectOfType<LevelProgressManager>();
  }
  GameController& hub() const { return *engine_->FindObjectOfType<GameController>(); }
  engine::GameObject& newestBlock() const {
    const engine::Transform& chain = spawner().transform();
    return chain.GetChild(chain.childCount() - 1)->gameObject();
  }
  // Distance along the jump direction from the character to the newest block's centre.
  float DistanceToNext() const {
    const glm::vec3 next = newestBlock().transform().position();
    const glm::vec3 me = player().transform().position();
    return spawner().blockDir == BlockDir::Forward ? next.z - me.z : me.x - next.x;
  }
  void JumpToNext() {
    ASSERT_TRUE(Until([&] { return player().canJump; }));
    Seconds(0.6f);  // the new block slides in
    HoldFrames(FramesFor(DistanceToNext()));
    WaitForLanding();
  }

  TempDir dir_;
  std::unique_ptr<engine::Engine> engine_;
  std::unique_ptr<engine::ScriptedPointer> pointer_;
};

}  // namespace tessaro::test
