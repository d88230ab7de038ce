// Esc (or the phone's back key) and Enter on every screen that can be closed, through the
// engine's back event and the desktop keys, as a player presses them.
#include <functional>
#include <string>

#include "engine/platform/Device.h"
#include "engine/ui/Button.h"
#include "game/flow/DesktopKeys.h"
#include "game/flow/SettingsHandler.h"
#include "tests/game/GameFixture.h"

namespace tessaro::test {
namespace {

class ScreenKeysTest : public GameFixture {
 protected:
  SettingsHandler& settings() const { return *engine_->FindObjectOfType<SettingsHandler>(); }
  void Tap(engine::GameObject& screen, const char* name) {
    engine::Button* button = FindButton(screen.transform(), name);
    ASSERT_NE(button, nullptr) << name;
    pointer_->Tap(button->gameObject());
    Frames(1);
  }
};

TEST_F(ScreenKeysTest, EscClosesEveryClosableScreenAndEnterTakesItsHighlightedAction) {
  struct Case {
    const char* screen;
    std::function<void()> open;
    std::function<engine::GameObject&()> shown;
    bool escCloses;    // else Esc does the screen's way back and it stays for the next test
    bool enterCloses;  // Enter's action takes the screen away
  };
  const Case cases[] = {
      {"settings", [this] { Tap(*hub().StartScreen, "SettingsButton"); },
       [this]() -> engine::GameObject& { return *settings().SettingsScreen; }, true, false},
      {"difficulty from the settings",
       [this] {
         Tap(*hub().StartScreen, "SettingsButton");
         Tap(*settings().SettingsScreen, "DifficultyButton");
       },
       [this]() -> engine::GameObject& { return *settings().DifficultyScreen; }, true,
       false},  // Enter takes the difficulty already set: nothing changes
      {"potion store", [this] { Tap(*hub().StartScreen, "PotionStoreButton"); },
       [this]() -> engine::GameObject& { return *hub().PotionStoreScreen; }, true, false},
      {"review prompt", [this] { hub().ReviewScreen->SetActive(true); },
       [this]() -> engine::GameObject& { return *hub().ReviewScreen; }, true, true},
  };
  for (const auto key : {DesktopKey::Back, DesktopKey::Main}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.screen) + (key == DesktopKey::Back ? ", Esc" : ", Enter"));
      TearDown();
      SetUp();
      ConstantVariable::needStartScreen = true;
      engine_->device().set_urlOpener([](const std::string&) { return true; });
      LoadGame();
      Seconds(0.5f);
      c.open();
      ASSERT_TRUE(c.shown().activeInHierarchy());
      if (key == DesktopKey::Back) {
        pointer_->Back();  // the engine's back event: Esc or the phone's back key
      } else {
        PressDesktopKey(*engine_, key);
      }
      Frames(2);
      EXPECT_EQ(c.shown().activeInHierarchy(),
                key == DesktopKey::Back ? !c.escCloses : !c.enterCloses);
      EXPECT_TRUE(hub().StartScreen->activeInHierarchy()) << "only the screen on top answers";
    }
  }
}

}  // namespace
}  // namespace tessaro::test
