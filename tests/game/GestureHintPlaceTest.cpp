// The tutorial's pointing hand shows the gesture beside the character, never over it and
// never under the instruction panel, on a portrait, a landscape and a narrow window.
#include <array>

#include "engine/render/Camera.h"
#include "engine/render/WorldRenderer.h"
#include "engine/ui/UiSystem.h"
#include "game/tutorial/GestureHint.h"
#include "tests/game/TutorialFixture.h"

namespace tessaro::test {
namespace {

using GestureHintPlaceTest = TutorialFixture;

// The character's place on the canvas is worked out once per window, and the hand's pieces are
// then checked against it and against the panel all through the gesture.
TEST_F(GestureHintPlaceTest, TheHandNeverCoversTheCharacterNorTheInstruction) {
  for (const glm::ivec2 window :
       {glm::ivec2(540, 960), glm::ivec2(960, 540), glm::ivec2(360, 800)}) {
    SCOPED_TRACE(std::to_string(window.x) + "x" + std::to_string(window.y));
    // The size is set before the tutorial loads, so the scene starts up in the window under test.
    // The camera view below is built from the same size, which keeps the projected point and the
    // canvas corners comparable.
    engine_->ui().set_screenSize(window.x, window.y);
    LoadTutorial();
    const engine::ViewSetup view = engine::MakeViewSetup(*tutor().mainCam, window);
    const glm::vec4 clip =
        view.projection * view.view * glm::vec4(tutor().transform().position(), 1.0f);
    // Dividing by w gives coordinates from -1 to 1, and the next line maps them to the canvas: 0
    // becomes half its width or height, 1 the full extent.
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    const glm::vec2 character = (ndc + 1.0f) * 0.5f * engine_->ui().canvasSize();
    // Through a whole cycle of the gesture: down, hold, up.
    engine::GameObject& hand = named("Hand");
    glm::vec2 panelMin, panelMax;
    named("InstructionPanel")
        .GetComponent<engine::RectTransform>()
        ->GetWorldCorners(panelMin, panelMax);
    // The loop steps by the same six frames that it plays at its end, so it samples one full
    // cycle.
    for (int frame = 0; frame < static_cast<int>(GestureHint::kCycleSeconds / kDt); frame += 6) {
      for (size_t i = 0; i < hand.transform().childCount(); ++i) {
        glm::vec2 min, max;
        hand.transform()
            .GetChild(i)
            ->gameObject()
            .GetComponent<engine::RectTransform>()
            ->GetWorldCorners(min, max);
        // The comparisons are strict, so a piece that merely touches the character's point does
        // not count as covering it.
        const bool covers = character.x > min.x && character.x < max.x && character.y > min.y &&
                            character.y < max.y;
        ASSERT_FALSE(covers) << "frame " << frame;
        const bool underPanel =
            min.x < panelMax.x && max.x > panelMin.x && min.y < panelMax.y && max.y > panelMin.y;
        ASSERT_FALSE(underPanel) << hand.transform().GetChild(i)->gameObject().name()
                                 << " under the instruction, frame " << frame;
      }
      Frames(6);
    }
  }
}

}  // namespace
}  // namespace tessaro::test
