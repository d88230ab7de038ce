// The daily reward through the real scene: shown once when the boot found a new day, the
// label's flight to the balance, and the coins credited only on its arrival.
#include <string>

#include "engine/ui/Button.h"
#include "game/flow/DailyRewardHandler.h"
#include "game/flow/DesktopKeys.h"
#include "tests/game/GameFixture.h"

namespace tessaro::test {
namespace {

class DailyRewardTest : public GameFixture {
 protected:
  // Both flags go up before the load because the scene reads them as it sets up. The amount goes
  // in through the callback: the handler exists only once the scene does, yet the amount has to be
  // there before the label is written.
  void LoadOffered(int amount) {
    ConstantVariable::needStartScreen = true;
    ConstantVariable::giveReward = true;
    LoadGame([&] { reward().RewardAmount = amount; });
  }
  // Looked up anew on each call, so after a reload it gives the new scene's handler. It
  // dereferences the result, so a game scene must be loaded.
  DailyRewardHandler& reward() const { return *engine_->FindObjectOfType<DailyRewardHandler>(); }
  bool ScreenShown() const {
    return reward().DailyRewardScreen && reward().DailyRewardScreen->activeInHierarchy();
  }
  // The frame after the tap lets the press take effect before the test looks.
  void TapCollect() {
    pointer_->Tap(reward().CollectBtn->gameObject());
    Frames(1);
  }
  // The flying label: the one text on screen that shows the amount and is no part of a screen.
  const engine::Text* FlyingLabel(const std::string& shown) const {
    const engine::Transform& layer = *reward().DailyRewardScreen->transform().parent();
    for (size_t i = 0; i < layer.childCount(); ++i) {
      const auto* text = layer.GetChild(i)->gameObject().GetComponent<engine::Text>();
      if (text && text->text == shown) return text;
    }
    return nullptr;
  }
};

TEST_F(DailyRewardTest, WithTheFlagDownNothingIsOffered) {
  ConstantVariable::needStartScreen = true;
  ConstantVariable::set_TotalCoins(12);
  LoadGame();
  Seconds(2.0f);
  EXPECT_FALSE(ScreenShown());
  EXPECT_EQ(ConstantVariable::TotalCoins(), 12);
  EXPECT_EQ(hub().CointText->text, "12");
}

TEST_F(DailyRewardTest, TheCoinsLandWithTheLabelAndOnlyOnce) {
  ConstantVariable::set_TotalCoins(30);
  LoadOffered(5);
  ASSERT_TRUE(ScreenShown());
  EXPECT_FALSE(ConstantVariable::giveReward) << "the offer is spent at set-up";
  EXPECT_EQ(reward().rewardText->text, "+ 5");

  // A reference, not a copy: the later check sees the colour the button has by then.
  const glm::vec4& face = reward().CollectBtn->gameObject().GetComponent<engine::Image>()->color;
  EXPECT_EQ(face.w, 1.0f);
  TapCollect();
  EXPECT_FALSE(reward().CollectBtn->interactable);
  EXPECT_LT(face.w, 1.0f) << "a button that takes no more presses looks so";
  ASSERT_NE(FlyingLabel("05"), nullptr);
  EXPECT_FALSE(reward().rewardText->gameObject().activeSelf())
      << "the label grows out of the amount, not over it";
  TapCollect();  // a second press during the flight
  Seconds(1.0f);
  EXPECT_EQ(ConstantVariable::TotalCoins(), 30) << "nothing is credited before the label lands";
  EXPECT_EQ(hub().CointText->text, "30");
  // The label lands within this short step. 30 + 5 gives 35; had the second press counted as well,
  // it would be 40.
  Seconds(0.2f);
  EXPECT_EQ(ConstantVariable::TotalCoins(), 35);
  EXPECT_EQ(hub().CointText->text, "35");
  EXPECT_FALSE(ScreenShown());
  EXPECT_EQ(FlyingLabel("05"), nullptr) << "the label is gone on arrival";
  // Waits on to show that no second credit arrives late.
  Seconds(2.0f);
  EXPECT_EQ(ConstantVariable::TotalCoins(), 35);
}

TEST_F(DailyRewardTest, LeavingDuringTheFlightLosesTheDaysRewardAndAReloadDoesNotOfferItAgain) {
  LoadOffered(5);
  TapCollect();
  // Well short of the landing, so the coins are not credited yet, while the flag has been down
  // since set-up. That is why the reload finds neither coins nor an offer.
  Seconds(0.5f);
  engine_->ReloadActiveScene();
  Seconds(2.0f);
  EXPECT_EQ(ConstantVariable::TotalCoins(), 0);
  EXPECT_FALSE(ScreenShown());
  EXPECT_TRUE(reward().CollectBtn->interactable) << "the reloaded screen starts afresh";
}

TEST_F(DailyRewardTest, EnterCollectsAndEscDoesNotReachTheScreensBelow) {
  LoadOffered(5);
  // Back comes first, while the offer is open: it must neither close the offer nor act on the
  // start screen beneath.
  PressDesktopKey(*engine_, DesktopKey::Back);
  Frames(1);
  EXPECT_TRUE(ScreenShown());
  EXPECT_TRUE(hub().StartScreen->activeInHierarchy());
  PressDesktopKey(*engine_, DesktopKey::Main);
  Frames(1);
  EXPECT_TRUE(hub().StartScreen->activeInHierarchy()) << "Enter must not press Play below";
  // Time enough for the label to land, since the coins are credited on arrival and not on the key
  // press.
  Seconds(1.2f);
  EXPECT_EQ(ConstantVariable::TotalCoins(), 5);
}

}  // namespace
}  // namespace tessaro::test
