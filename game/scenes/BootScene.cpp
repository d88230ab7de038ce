// The scene "Boot": the game's title on the sky while the next scene loads.
#include "game/scenes/BootScene.h"
#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "game/art/Palette.h"
#include "game/core/ConstantVariable.h"
#include "game/data/Texts.h"
#include "game/flow/StartHandler.h"
#include "game/screens/UiBuild.h"

namespace tessaro {

void BuildBootScene(engine::Scene& scene, std::optional<int> language, const TextTable& texts) {
  engine::GameObject& boot = scene.CreateObject("StartHandler");
  boot.AddComponent<StartHandler>().languageOverride = language;
  BuildTitleCard(scene, texts);
}

void BuildTitleCard(engine::Scene& scene, const TextTable& texts) {
  engine::GameObject& canvas = scene.CreateObject("Canvas");
  canvas.AddComponent<engine::Canvas>().PlaceRoot();
  // With no camera the sky is drawn in its own colours: the title stands on it alone.
  ui::Label(scene, "Title", canvas.transform(), {.size = {1000, 220}},
            texts.Get("Title", ConstantVariable::getLanguage), 168, palette::kInk)
      .bold = true;
}

}  // namespace tessaro
