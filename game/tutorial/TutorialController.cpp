/*
 * Ends the tutorial by storing its completion, then loads the game scene in the background.
 */
#include "game/tutorial/TutorialController.h"

#include "engine/core/Engine.h"
#include "game/core/ConstantVariable.h"
#include "game/core/SceneNames.h"

namespace tessaro {

void TutorialController::clickToContinue() {
  ConstantVariable::set_tutorialComplete(1);
  engine().LoadSceneAsync(kGameScene);
}

}  // namespace tessaro
