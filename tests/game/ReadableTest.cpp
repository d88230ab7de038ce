// Readable by everyone: every text colour against what lies behind it reaches 4.5:1 (WCAG AA),
// and every button of the play screen is at least 48 points across both ways.
#include <cmath>
#include <string>

#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/art/Palette.h"
#include "tests/game/GameFixture.h"

namespace tessaro::test {
namespace {

float Channel(float c) {
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
float Luminance(glm::vec4 c) {
  return 0.2126f * Channel(c.x) + 0.7152f * Channel(c.y) + 0.0722f * Channel(c.z);
}
float Contrast(glm::vec4 a, glm::vec4 b) {
  const float la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

TEST(ReadableTest, EveryTextStandsOutFromWhatLiesBehindIt) {
  using namespace palette;
  const glm::vec4 white(1.0f);
  // The read-outs and floating labels stand on the ground or, far off, on its haze.
  const glm::vec4 haze = engine::Camera{}.skyBottom;
  struct Pair {
    const char* what;
    glm::vec4 text, behind;
  };
  for (const Pair& p :
       {Pair{"main text on the ground", kInk, kGround}, Pair{"main text on the haze", kInk, haze},
        Pair{"level name and blocks left on the ground", kSoftInk, kGround},
        Pair{"level name and blocks left on the haze", kSoftInk, haze},
        Pair{"a floating score on the ground", kAccent, kGround},
        Pair{"a floating score on the haze", kAccent, haze}, Pair{"texts on a card", kInk, kCard},
        Pair{"captions on a card", kSoftInk, kCard},
        Pair{"the best score on a card", kAccent, kCard}, Pair{"a warning on a card", kWarm, kCard},
        Pair{"texts on the start screen's veil", kSoftInk, kVeil},
        Pair{"a button's caption", white, kAccent},
        Pair{"a second button's caption", white, kSoftAccent},
        Pair{"a paid button's caption", white, kGoldButton}}) {
    EXPECT_GE(Contrast(p.text, p.behind), 4.5f) << p.what;
  }
}

using ReadableScreenTest = GameFixture;

TEST_F(ReadableScreenTest, EveryButtonIsAtLeast48PointsBothWays) {
  LoadGame();
  Frames(2);
  // At the interface's own scale; only a window too small for the layout shrinks it.
  constexpr float kUnits = 48.0f / engine::Canvas::kPointsPerUnit;
  int buttons = 0;
  for (engine::GameObject* root : engine_->activeScene().rootObjects()) {
    std::vector<engine::GameObject*> open{root};
    while (!open.empty()) {
      engine::GameObject* at = open.back();
      open.pop_back();
      for (engine::Transform* child : at->transform().children()) {
        open.push_back(&child->gameObject());
      }
      if (!at->GetComponent<engine::Button>()) continue;
      const auto* rect = at->GetComponent<engine::RectTransform>();
      ASSERT_NE(rect, nullptr) << at->name();
      ++buttons;
      EXPECT_GE(rect->rectSize().x, kUnits) << at->name();
      EXPECT_GE(rect->rectSize().y, kUnits) << at->name();
    }
  }
  EXPECT_GT(buttons, 3);
}

}  // namespace
}  // namespace tessaro::test
