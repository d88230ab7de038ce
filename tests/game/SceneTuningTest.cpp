// Every tuning record of the scene data reaches the component it tunes: a value changed in the
// files is the value the built scene plays with.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <glm/gtc/epsilon.hpp>

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "game/core/BlockSpawner.h"
#include "game/core/ConstantVariable.h"
#include "game/core/ObjectRotate.h"
#include "game/core/PlayerController.h"
#include "game/data/SceneData.h"
#include "game/flow/DailyRewardHandler.h"
#include "game/flow/GameController.h"
#include "game/flow/PotionStoreHandler.h"
#include "game/progression/LevelProgressManager.h"
#include "game/scenes/Scenes.h"
#include "game/tutorial/TutorialBlockSpawner.h"
#include "game/tutorial/TutorialPlayer.h"
#include "tests/support/TempDir.h"

namespace tessaro::test {
namespace {

// Each row of kCases changes one value in a private copy of the shipped data, builds the named
// scene from that copy and reads the value back from the component that should carry it. The
// single parameterized test does the copying, building and comparing, so a row supplies only the
// edit, the scene, the reader and the expected number. Row, scene and engine meet in one order:
// edit the file, register the scenes on the edited folder, load, then read.
struct TuningCase {
  const char* record;
  std::function<void(engine::Json& game)> edit;  // writes a value the shipped data never holds
  const char* scene;
  std::function<double(engine::Engine&)> found;  // reads it back from the built scene
  // Readers answer a double, so whole numbers, decimals and angles share one comparison. A text
  // has no number: the StoreLinkTuning reader turns a match into 1 and expects 1.
  double expected;
};

// Throws when the component is missing, so the case fails with a message instead of dereferencing
// null.
template <class T>
T& Find(engine::Engine& engine) {
  T* found = engine.FindObjectOfType<T>();
  if (!found) throw std::logic_error("the scene holds no such component");
  return *found;
}

const TuningCase kCases[] = {
    {"PlayerTuning", [](auto& g) { g["PlayerController"]["HardDiamond"] = 4321; }, kGameScene,
     [](auto& e) { return Find<PlayerController>(e).HardDiamond; }, 4321},
    {"SpawnerTuning", [](auto& g) { g["BlockSpawner"]["MinDistance"] = 7.25; }, kGameScene,
     [](auto& e) { return Find<BlockSpawner>(e).MinDistance; }, 7.25},
    {"ProgressTuning", [](auto& g) { g["LevelProgressManager"]["TimeForReviewScreen"] = 987; },
     kGameScene, [](auto& e) { return Find<LevelProgressManager>(e).TimeForReviewScreen; }, 987},
    {"ControllerTuning", [](auto& g) { g["GameController"]["CoinsNeedForHard"] = 777; }, kGameScene,
     [](auto& e) { return Find<GameController>(e).CoinsNeedForHard; }, 777},
    {"DailyRewardTuning", [](auto& g) { g["DailyRewardHandler"]["RewardAmount"] = 654; },
     kGameScene, [](auto& e) { return Find<DailyRewardHandler>(e).RewardAmount; }, 654},
    {"PotionStoreTuning", [](auto& g) { g["PotionStoreHandler"]["CoinsNeed"] = 543; }, kGameScene,
     [](auto& e) { return Find<PotionStoreHandler>(e).CoinsNeed; }, 543},
    {"PickupSpinTuning", [](auto& g) { g["ObjectRotate"]["rotationSpeed"] = 2.5; }, kGameScene,
     [](auto& e) {
       // ObjectRotate sits on the first child of the Coin resource, not on its root, so this case
       // reads the resource through the engine instead of searching the scene.
       const engine::GameObject* coin = e.LoadResource("Coin");
       return coin->transform()
           .GetChild(0)
           ->gameObject()
           .GetComponent<ObjectRotate>()
           ->rotationSpeed;
     },
     2.5},
    {"CameraTuning", [](auto& g) { g["Camera"]["fieldOfView"] = 55.5; }, kGameScene,
     [](auto& e) { return Find<engine::Camera>(e).fieldOfView; }, 55.5},
    {"LightTuning",
     [](auto& g) {
       // All three angles are replaced, but only x is read back, hence the expected 33.
       g["Light"]["rotation"] = {33.0, -20.0, 0.0};
     },
     kGameScene, [](auto& e) { return Find<engine::Light>(e).transform().localEulerAngles().x; },
     33.0},
    {"StoreLinkTuning",
     [](auto& g) { g["ConstantVariable"]["googleStoreUrl"] = "https://example.org/tuned"; },
     kGameScene,
     [](auto&) { return ConstantVariable::googleStoreUrl == "https://example.org/tuned" ? 1 : 0; },
     1},
    {"TutorialPlayerTuning", [](auto& g) { g["Tutorial"]["TutorialPlayer"]["jumpPower"] = 1.75; },
     kTutorialScene, [](auto& e) { return Find<TutorialPlayer>(e).jumpPower; }, 1.75},
    {"TutorialSpawnerTuning",
     [](auto& g) {
       // A full jump must still reach the next block: both lengths move together.
       g["Tutorial"]["TutorialBlockSpawner"]["DistanceVal"] = 3.3;
       g["Tutorial"]["TutorialPlayer"]["chargerMax"] = 3.3;
     },
     kTutorialScene, [](auto& e) { return Find<TutorialBlockSpawner>(e).DistanceVal; }, 3.3},
};

class SceneTuningTest : public ::testing::TestWithParam<TuningCase> {
 protected:
  void TearDown() override {
    // Unbind takes the engine by reference, so it has to run before the reset. The check covers a
    // case that threw before the engine was made.
    if (engine_) ConstantVariable::Unbind(*engine_);
    engine_.reset();
  }
  TempDir data_;
  TempDir prefs_;
  // Declared after both directories, so it is destroyed before them even if TearDown did not reset
  // it.
  std::unique_ptr<engine::Engine> engine_;
};

TEST_P(SceneTuningTest, AValueInTheDataIsTheValueOnTheBuiltComponent) {
  const TuningCase& c = GetParam();
  // The whole folder is copied because the scene is built from the copy alone; the shipped files
  // stay unchanged.
  for (const auto& file : std::filesystem::directory_iterator(DataDir())) {
    std::filesystem::copy(file.path(), data_.path() / file.path().filename());
  }
  const std::filesystem::path gameFile = data_.path() / "game.json";
  engine::Json game = engine::Json::parse(std::ifstream(gameFile));
  c.edit(game);
  // Removing the copy first makes the next line create a new file, so permissions carried over
  // from a read-only source cannot block the write.
  std::filesystem::remove(gameFile);
  // The temporary stream is closed at the end of this statement, so the text is on disk before
  // LoadScene reads it.
  std::ofstream(gameFile) << game.dump();

  // These flags are static and outlive a case, so each case clears what an earlier one left.
  ConstantVariable::ResetFlags();
  engine_ = std::make_unique<engine::Engine>(
      engine::EngineConfig{.dataDir = prefs_.path(), .seed = 7, .logToStderr = false});
  // This folder points the scenes at the edited copy; the engine's own dataDir is a separate,
  // empty one.
  RegisterScenes(*engine_, {.dataFolder = data_.path()});
  engine_->LoadScene(c.scene);
  EXPECT_NEAR(c.found(*engine_), c.expected, 1e-4) << c.record << " did not reach its component";
}

INSTANTIATE_TEST_SUITE_P(Records, SceneTuningTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.record); });

}  // namespace
}  // namespace tessaro::test
