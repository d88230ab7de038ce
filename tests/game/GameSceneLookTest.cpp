/*
 * Draws the game scene into an off-screen window and reads the pixels back, to prove that the
 * character and the score are really visible. The fixture hands a renderer to the engine as its
 * drawer, so ticking frames produces the picture. World points are projected through the camera to
 * find their pixel, while the score is found through its rectangle on the canvas.
 */
#include <memory>

#include <gtest/gtest.h>

#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"
#include "engine/render/WorldRenderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/art/Palette.h"
#include "tests/game/GameFixture.h"

namespace tessaro::test {
namespace {

// The real scene "Game", drawn off screen as the window would show it.
class GameSceneLookTest : public GameFixture {
 protected:
  void SetUp() override {
    try {
      window_ = std::make_unique<engine::Window>(engine::WindowDesc{.offscreen = true});
    } catch (const std::exception& e) {
      GTEST_SKIP() << "no EGL/GL device for off-screen drawing: " << e.what();
    }
    GameFixture::SetUp();
    renderer_ = std::make_unique<engine::Renderer>();
    renderer_->set_viewportSize(window_->drawableSize());
    engine_->set_drawer(renderer_.get());
  }
  void TearDown() override {
    // The engine holds only a plain pointer to the renderer, so it is taken back before the
    // renderer is destroyed.
    if (engine_) engine_->set_drawer(nullptr);
    renderer_.reset();
    GameFixture::TearDown();
  }

  // Projects a world point to a pixel and returns its colour from 0 to 1, without alpha. Image
  // rows run downwards while normalised y runs upwards, so y is flipped: y = 1 is row 0.
  glm::vec3 PixelOf(const engine::RgbaImage& image, glm::vec3 world) const {
    const auto* camera = engine_->FindObjectOfType<engine::Camera>();
    const engine::ViewSetup view = engine::MakeViewSetup(*camera, renderer_->viewportSize());
    const glm::vec4 clip = view.projection * view.view * glm::vec4(world, 1.0f);
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    const glm::ivec2 p((ndc.x * 0.5f + 0.5f) * image.width, (0.5f - ndc.y * 0.5f) * image.height);
    EXPECT_TRUE(p.x >= 0 && p.y >= 0 && p.x < image.width && p.y < image.height)
        << "off screen at " << p.x << "," << p.y;
    // The expectation above does not stop the test, so the position is clamped to keep the read
    // inside the image.
    const glm::ivec2 at =
        glm::clamp(p, glm::ivec2(0), glm::ivec2(image.width - 1, image.height - 1));
    // Four bytes per pixel, row by row: in an image 100 wide, the pixel (2, 1) starts at (1 * 100
    // + 2) * 4 = 408.
    const size_t i = (static_cast<size_t>(at.y) * image.width + at.x) * 4;
    return glm::vec3(image.pixels[i], image.pixels[i + 1], image.pixels[i + 2]) / 255.0f;
  }

  std::unique_ptr<engine::Window> window_;
  std::unique_ptr<engine::Renderer> renderer_;
};

TEST_F(GameSceneLookTest, TheCharacterAndTheScoreShow) {
  LoadGame();
  Frames(30);
  const engine::RgbaImage image = renderer_->ReadPixels();
  const engine::Transform* body = player().ScaleObj.get();
  ASSERT_NE(body, nullptr);
  const glm::vec3 seen = PixelOf(image, body->TransformPoint({0.0f, 0.3f, 0.0f}));
  // The character's ink blue, lit or in shade: darker than anything around it and bluish.
  EXPECT_LT(seen.x + seen.y + seen.z, 1.4f);
  EXPECT_GT(seen.z, seen.x);

  const engine::Text* score = progress().ScoreText.get();
  ASSERT_NE(score, nullptr);
  glm::vec2 min, max;
  score->gameObject().GetComponent<engine::RectTransform>()->GetWorldCorners(min, max);
  const glm::vec2 canvas = engine_->ui().canvasSize();
  // Samples the score's rectangle every 4 canvas units, scaling each point to the image and
  // flipping y as PixelOf does.
  int inked = 0;
  for (float x = min.x; x < max.x; x += 4.0f) {
    for (float y = min.y; y < max.y; y += 4.0f) {
      const int px = static_cast<int>(x / canvas.x * image.width);
      const int py = static_cast<int>((1.0f - y / canvas.y) * image.height);
      const size_t i = (static_cast<size_t>(py) * image.width + px) * 4;
      const glm::vec3 c =
          glm::vec3(image.pixels[i], image.pixels[i + 1], image.pixels[i + 2]) / 255.0f;
      // Close to the ink colour only, so blended glyph edges and the background are not counted.
      if (glm::length(c - glm::vec3(palette::kInk)) < 0.2f) ++inked;
    }
  }
  EXPECT_GT(inked, 20) << "the score is written in ink";
}

}  // namespace
}  // namespace tessaro::test
