// The menus as the window shows them, drawn off screen in both languages at the default
// window, a landscape one and the smallest one: each screen's title is inked. With
// TESSARO_LOOK_DIR set, every picture is written there as a PNG to look at.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/platform/Window.h"
#include "engine/render/PngFile.h"
#include "engine/render/Renderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/art/Palette.h"
#include "game/flow/DailyRewardHandler.h"
#include "game/flow/SettingsHandler.h"
#include "tests/game/GameFixture.h"

namespace tessaro::test {
namespace {

// Draws four menus of the real game scene into an off-screen window and measures how much of each
// title's rectangle has the ink colour. SetUp makes the window first, then the game, then the
// renderer that the engine draws with; TearDown takes them apart from the other end. Draw shows
// one menu, runs frames, reads the pixels and hides the menu again, so the next picture holds only
// its own.
struct Look {
  glm::ivec2 window;
  // 1 is Chinese and 0 is English.
  int language;
};

class SettingsLookTest : public GameFixture, public ::testing::WithParamInterface<Look> {
 protected:
  void SetUp() override {
    const Look& look = GetParam();
    try {
      window_ = std::make_unique<engine::Window>(
          engine::WindowDesc{.width = look.window.x, .height = look.window.y, .offscreen = true});
    } catch (const std::exception& e) {
      // Skipping returns from SetUp at once, but TearDown still runs, with no renderer made and
      // GameFixture::SetUp not called.
      GTEST_SKIP() << "no EGL/GL device for off-screen drawing: " << e.what();
    }
    GameFixture::SetUp();
    renderer_ = std::make_unique<engine::Renderer>();
    renderer_->set_viewportSize(window_->drawableSize());
    // The UI is laid out in window units while the renderer works in drawable pixels. Draw
    // converts by ratio, so the two sizes may differ.
    engine_->ui().set_screenSize(look.window.x, look.window.y);
    engine_->set_drawer(renderer_.get());
    ConstantVariable::getLanguage = look.language;
    ConstantVariable::needStartScreen = true;
  }
  void TearDown() override {
    // The engine holds a plain pointer to the renderer, so it is cleared before the renderer goes.
    // After a skip there may be no engine.
    if (engine_) engine_->set_drawer(nullptr);
    renderer_.reset();
    GameFixture::TearDown();
  }

  // Shows `screen` alone over the start screen, draws it, and answers how much of its title's
  // rectangle the title's ink covers.
  float Draw(engine::GameObject& screen, const std::string& name) {
    screen.SetActive(true);
    Frames(3);
    const engine::RgbaImage image = renderer_->ReadPixels();
    // An unset or empty variable writes nothing. A file name comes out as "store_zh_540x960.png".
    if (const char* dir = std::getenv("TESSARO_LOOK_DIR"); dir && *dir) {
      const Look& look = GetParam();
      engine::WritePng(
          std::filesystem::path(dir) /
              (name + "_" + (look.language == 1 ? "zh" : "en") + "_" +
               std::to_string(look.window.x) + "x" + std::to_string(look.window.y) + ".png"),
          image);
    }
    const engine::Transform* title = screen.transform().Find("Card")->Find("Title");
    glm::vec2 min, max;
    title->gameObject().GetComponent<engine::RectTransform>()->GetWorldCorners(min, max);
    const glm::vec2 canvas = engine_->ui().canvasSize();
    int inked = 0, seen = 0;
    // Samples a grid with steps of 3 canvas units instead of reading every pixel; the result is a
    // share, so the step hardly matters.
    for (float x = min.x; x < max.x; x += 3.0f) {
      for (float y = min.y; y < max.y; y += 3.0f) {
        const int px = static_cast<int>(x / canvas.x * image.width);
        // Canvas y grows upwards and image rows grow downwards, hence the flip: with both heights
        // 960, y = 900 lands on row 60.
        const int py = static_cast<int>((1.0f - y / canvas.y) * image.height);
        // Points outside the picture are left out of both counts, so they do not dilute the share.
        if (px < 0 || py < 0 || px >= image.width || py >= image.height) continue;
        // Four bytes per pixel, row by row: px 10, py 2 in a picture 540 wide gives (1080 + 10) *
        // 4 = 4360.
        const size_t i = (static_cast<size_t>(py) * image.width + px) * 4;
        const glm::vec3 c =
            glm::vec3(image.pixels[i], image.pixels[i + 1], image.pixels[i + 2]) / 255.0f;
        ++seen;
        // The tolerance takes in softened letter edges: a pixel off by 0.14 in all three channels
        // is about 0.24 away and still counts.
        if (glm::length(c - glm::vec3(palette::kInk)) < 0.25f) ++inked;
      }
    }
    screen.SetActive(false);
    // A title wholly outside the picture yields 0, which fails the caller's lower bound.
    return seen > 0 ? static_cast<float>(inked) / static_cast<float>(seen) : 0.0f;
  }

  std::unique_ptr<engine::Window> window_;
  std::unique_ptr<engine::Renderer> renderer_;
};

TEST_P(SettingsLookTest, EveryMenuDrawsItsTitle) {
  ConstantVariable::SetInt(keys::FirstTime, 0);  // the first launch's difficulty screen
  ConstantVariable::giveReward = true;
  LoadGame();
  SettingsHandler& settings = *engine_->FindObjectOfType<SettingsHandler>();
  DailyRewardHandler& reward = *engine_->FindObjectOfType<DailyRewardHandler>();
  engine::GameObject& difficulty = *settings.DifficultyScreen;
  engine::GameObject& daily = *reward.DailyRewardScreen;
  // Both are hidden after loading, whether or not they opened by themselves, so that no picture
  // has a second menu on top.
  difficulty.SetActive(false);
  daily.SetActive(false);
  for (const auto& [screen, name] :
       {std::pair{&difficulty, "difficulty"}, std::pair{&daily, "reward"},
        std::pair{hub().PotionStoreScreen.get(), "store"},
        std::pair{settings.SettingsScreen.get(), "settings"}}) {
    const float ink = Draw(*screen, name);
    EXPECT_GT(ink, 0.03f) << name << ": its title draws no text";
    EXPECT_LT(ink, 0.9f) << name << ": its title is a block of ink, not letters";
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, SettingsLookTest,
                         ::testing::Values(Look{{540, 960}, 0}, Look{{540, 960}, 1},
                                           Look{{960, 540}, 0}, Look{{960, 540}, 1},
                                           Look{{360, 640}, 0}, Look{{360, 640}, 1}),
                         [](const auto& info) {
                           return std::to_string(info.param.window.x) + "x" +
                                  std::to_string(info.param.window.y) +
                                  (info.param.language == 1 ? "Chinese" : "English");
                         });

}  // namespace
}  // namespace tessaro::test
