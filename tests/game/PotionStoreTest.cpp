// The potion store through the real scene: opened from the start screen, one potion per
// press, every purchase stored at once, and its three fixed texts in English.
#include <climits>
#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/art/Palette.h"
#include "game/core/NumberFormat.h"
#include "game/flow/DesktopKeys.h"
#include "game/flow/PotionStoreHandler.h"
#include "tests/game/GameFixture.h"

namespace tessaro::test {
namespace {

// Load writes this into the store, so the sums in these tests do not depend on the price set in
// the scene.
constexpr int kPrice = 20;

class PotionStoreTest : public GameFixture {
 protected:
  // The store is opened through a button on the start screen, so the flag has to be set before
  // Load. Tests that call SetUp again get it set again.
  void SetUp() override {
    GameFixture::SetUp();
    ConstantVariable::needStartScreen = true;
  }
  void Load() {
    LoadGame([&] { store().CoinsNeed = kPrice; });
  }
  // Looked up on each call, so it still finds the right store after a test has torn down the
  // engine and loaded the scene anew.
  PotionStoreHandler& store() const {
    return *hub().PotionStoreScreen->GetComponent<PotionStoreHandler>();
  }
  bool Open() const { return hub().PotionStoreScreen->activeInHierarchy(); }
  // Taps a button by name and runs one frame so that the press takes effect. A failed ASSERT here
  // leaves only this helper; the calling test goes on.
  void Tap(engine::GameObject& screen, const char* name) {
    engine::Button* button = FindButton(screen.transform(), name);
    ASSERT_NE(button, nullptr) << name;
    pointer_->Tap(button->gameObject());
    Frames(1);
  }
  void OpenStore() {
    Tap(*hub().StartScreen, "PotionStoreButton");
    ASSERT_TRUE(Open());
  }
  void Buy() { Tap(*hub().PotionStoreScreen, "BuyButton"); }
};

// One row of the purchase table. For example, 100 coins and 3 presses at 20 each leave 40 coins
// and 3 potions.
struct Purchase {
  const char* name;
  int balance;
  int presses;
  int balanceAfter;
  int potionsAfter;
  const char* lastMessage;  // every press before the last one succeeds
};

class PotionPurchaseTest : public PotionStoreTest,
                           public ::testing::WithParamInterface<Purchase> {};

// Presses the buy button the given number of times and checks the message after each press, then
// the button, the stored values and the texts. With 60 coins and four presses, the first three
// bring the balance to 0 and the fourth is refused, leaving 0 coins and 3 potions.
TEST_P(PotionPurchaseTest, ChargesThePriceOrRefuses) {
  const Purchase& p = GetParam();
  // Stored before the scene loads, so the store opens on this balance.
  ConstantVariable::set_TotalCoins(p.balance);
  Load();
  OpenStore();
  // Reads the colour afresh at each call, as a purchase may change it between the two checks.
  const auto buyFace = [&] {
    return FindButton(hub().PotionStoreScreen->transform(), "BuyButton")
        ->gameObject()
        .GetComponent<engine::Image>()
        ->color;
  };
  EXPECT_EQ(buyFace(), p.balance >= kPrice ? palette::kGoldButton : palette::kMutedButton)
      << "the button looks pressable only while the coins cover a potion";
  for (int i = 0; i < p.presses; ++i) {
    // Only the last press may have another outcome; the earlier ones must all succeed.
    Buy();
    const bool last = i + 1 == p.presses;
    const std::string message = last ? p.lastMessage : "Success.";
    EXPECT_EQ(store().MessageText->text, message) << "press " << i + 1;
    EXPECT_EQ(store().MessageText->color, message == "Success." ? palette::kAccent : palette::kWarm)
        << "a refusal reads as one, press " << i + 1;
  }
  EXPECT_EQ(buyFace(), p.balanceAfter >= kPrice ? palette::kGoldButton : palette::kMutedButton);
  EXPECT_EQ(ConstantVariable::TotalCoins(), p.balanceAfter);
  EXPECT_EQ(ConstantVariable::revivePotion(), p.potionsAfter);
  EXPECT_EQ(store().CoinText->text, Format00(p.balanceAfter));
  EXPECT_EQ(store().postionText->text, "Resurrection potion :- " + Format00(p.potionsAfter));
}

// The first two rows sit on either side of the limit: 20 coins buy a potion, 19 do not.
INSTANTIATE_TEST_SUITE_P(
    Store, PotionPurchaseTest,
    ::testing::Values(Purchase{"ExactlyThePrice", kPrice, 1, 0, 1, "Success."},
                      Purchase{"OneCoinShort", kPrice - 1, 1, kPrice - 1, 0,
                               "Coins is not enough."},
                      Purchase{"ThreeInARow", 100, 3, 100 - 3 * kPrice, 3, "Success."},
                      Purchase{"TheFourthIsRefused", 3 * kPrice, 4, 0, 3, "Coins is not enough."}),
    [](const auto& info) { return std::string(info.param.name); });

// One more than INT_MAX would overflow an int. The count must stay at the limit, while the price
// is still taken: 20 coins become 0.
TEST_F(PotionStoreTest, AFullPotionCountStaysFullInsteadOfWrapping) {
  ConstantVariable::set_TotalCoins(kPrice);
  ConstantVariable::set_revivePotion(INT_MAX);
  Load();
  OpenStore();
  Buy();
  EXPECT_EQ(ConstantVariable::revivePotion(), INT_MAX);
  EXPECT_EQ(ConstantVariable::TotalCoins(), 0);
}

TEST_F(PotionStoreTest, EachOpeningShowsTheStoredValuesAndNoOldMessage) {
  ConstantVariable::set_revivePotion(3);
  ConstantVariable::set_TotalCoins(120);
  Load();
  OpenStore();
  EXPECT_EQ(store().postionText->text, "Resurrection potion :- 03");
  EXPECT_EQ(store().CoinText->text, "120");
  EXPECT_EQ(store().MessageText->text, "");
  Buy();
  ASSERT_EQ(store().MessageText->text, "Success.");
  // 120 less 20 is 100, and the text outside the store must show it before the store is closed.
  EXPECT_EQ(hub().CointText->text, "100")
      << "the balance seen round the store follows the purchase at once";
  Tap(*hub().PotionStoreScreen, "Close");
  EXPECT_FALSE(Open());
  EXPECT_EQ(hub().CointText->text, "100");
  // Reopening must clear the "Success." left by the purchase and show the new count, 3 + 1.
  OpenStore();
  EXPECT_EQ(store().MessageText->text, "");
  EXPECT_EQ(store().postionText->text, "Resurrection potion :- 04");
}

TEST_F(PotionStoreTest, APurchaseOutlivesTheProcess) {
  ConstantVariable::set_TotalCoins(kPrice);
  Load();
  OpenStore();
  Buy();
  // A copy of the path, so it outlives the TearDown below.
  const auto dataDir = dir_.path();
  TearDown();
  SetUp();  // a new engine on the same folder, as after a restart of the game
  EXPECT_EQ(dir_.path(), dataDir);
  EXPECT_EQ(ConstantVariable::TotalCoins(), 0);
  EXPECT_EQ(ConstantVariable::revivePotion(), 1);
}

// Every text of the store in the player's language: the count, both outcomes and the card.
TEST_F(PotionStoreTest, EveryTextOfTheStoreFollowsTheLanguage) {
  struct Case {
    int language;
    const char* count;
    const char* notEnough;
    const char* success;
    const char* title;
  };
  for (const Case& c :
       {Case{0, "Resurrection potion :- ", "Coins is not enough.", "Success.", "Potion store"},
        Case{1, "复活药水：", "金币不足。", "购买成功。", "药水商店"}}) {
    SCOPED_TRACE(c.language);
    // Each language needs its own boot. The data folder survives this pair of calls, which is why
    // the coins and potions are set explicitly for each pass.
    TearDown();
    SetUp();
    ConstantVariable::getLanguage = c.language;
    ConstantVariable::set_TotalCoins(kPrice - 1);
    ConstantVariable::set_revivePotion(0);
    Load();
    OpenStore();
    EXPECT_EQ(store().postionText->text, std::string(c.count) + "00");
    Buy();
    EXPECT_EQ(store().MessageText->text, c.notEnough);
    // Changed while the store is open: the next press must go by the stored balance, not by the 19
    // coins it opened with.
    ConstantVariable::set_TotalCoins(kPrice);
    Buy();
    EXPECT_EQ(store().MessageText->text, c.success);
    EXPECT_EQ(store().postionText->text, std::string(c.count) + "01");
    const engine::Transform& card = *hub().PotionStoreScreen->transform().Find("Card");
    EXPECT_EQ(card.Find("Title")->gameObject().GetComponent<engine::Text>()->text, c.title);
  }
}

TEST_F(PotionStoreTest, EscClosesTheStore) {
  Load();
  OpenStore();
  // Sends the Back key action through the desktop key handling instead of tapping the Close
  // button.
  PressDesktopKey(*engine_, DesktopKey::Back);
  Frames(1);
  EXPECT_FALSE(Open());
  EXPECT_TRUE(hub().StartScreen->activeInHierarchy());
}

}  // namespace
}  // namespace tessaro::test
