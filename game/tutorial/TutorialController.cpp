#include "game/tutorial/TutorialController.h"

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "game/core/ConstantVariable.h"
#include "game/core/SceneNames.h"

namespace tessaro {

void TutorialController::clickToContinue() {
  leaving_ = true;
  ConstantVariable::set_tutorialComplete(1);
  engine().LoadSceneAsync(kGameScene);
}

void TutorialController::Update() {
  if (!leaving_ && engine().input().backPressed()) clickToContinue();
}

}  // namespace tessaro
