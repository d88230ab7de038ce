#pragma once

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/ScriptedPointer.h"
#include "game/core/ConstantVariable.h"
#include "game/data/SceneData.h"
#include "game/data/ServiceData.h"
#include "game/data/Texts.h"
#include "game/scenes/ServiceSetup.h"
#include "game/screens/ServiceScreens.h"
#include "game/services/AdManager.h"
#include "game/services/InterstitialAds.h"
#include "game/services/LeaderBoardManager.h"
#include "game/services/LocalAds.h"
#include "game/services/LocalGameServices.h"
#include "tests/game/GameFixture.h"

namespace tessaro::test {

// A small scene holding the two managers with the desktop's stand-ins, as the boot scene puts
// them up; the engine's clock drives every delay (a fixed frame time, no real time passes).
// The game's scenes are registered too, for the tests that play.
class ServiceFixture : public GameFixture {
 protected:
  static constexpr const char* kScene = "Services";

  void SetUp() override {
    GameFixture::SetUp();
    data_ = LoadServiceSceneData(DataDir());
  }

  // Puts the managers up with the settings as they stand in `data_`; the stand-ins start now.
  void Build(AdsMode mode = AdsMode::Normal) {
    auto data = std::make_shared<const ServiceSceneData>(data_);
    auto levels = std::make_shared<const LevelNames>(
        LevelNames{{"Meadow", "\u8349\u5730"}, {"Canyon", "\u5ce1\u8c37"}});
    engine_->RegisterScene(kScene, [this, data, levels, mode](engine::Scene& scene) {
      AddServiceManagers(scene, *data, EnsureLocalServices(*engine_, mode, data, texts_, levels));
      scene.CreateObject("Stage");  // what stays of the scene once the managers have moved out
    });
    engine_->LoadScene(kScene);
    Frames(1);
  }

  AdManager& ads() const { return *AdManager::Instance; }
  LeaderBoardManager& board() const { return *LeaderBoardManager::Instance; }
  LocalServices& services() const {
    return EnsureLocalServices(*engine_, AdsMode::Normal, nullptr, nullptr, nullptr);
  }
  // A video is ready and an interstitial cached.
  bool AdsReady() const {
    return services().video->IsReady() &&
           services().interstitial->HasInterstitial(InterstitialAds::kDefaultLocation);
  }
  BreakCard* breakCard() const { return ShownBreakCard(*engine_); }
  LeaderboardScreen* leaderboardScreen() const { return ShownLeaderboardScreen(*engine_); }

  // Lines of the debug log equal to `line`.
  int LogCount(const std::string& line) const {
    std::ifstream in(dir_.path() / "tessaro.log");
    int count = 0;
    for (std::string l; std::getline(in, l);) count += l == line;
    return count;
  }

  // Waits out the countdown and closes the card with the pointer.
  void CloseBreak() {
    ASSERT_TRUE(Until([&] { return breakCard() && breakCard()->closable(); }));
    pointer_->Tap(*breakCard()->closeButton);
    Frames(2);
    ASSERT_EQ(breakCard(), nullptr);
  }

  ServiceSceneData data_;
  std::shared_ptr<const TextTable> texts_ =
      std::make_shared<const TextTable>(LoadTexts(DataDir() / "texts.json"));
};

}  // namespace tessaro::test
