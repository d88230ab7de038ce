#include "game/flow/DesktopKeys.h"

#include <vector>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/core/ConstantVariable.h"
#include "game/flow/GameController.h"
#include "game/flow/SettingsHandler.h"
#include "game/progression/LevelProgressManager.h"

namespace tessaro {

namespace {

bool Shown(const engine::Ref<engine::GameObject>& object) {
  return object && object->activeInHierarchy();
}

// False while a canvas group above stops touches (a screen not yet faded in).
bool TakesTouches(engine::GameObject& object) {
  for (engine::Transform* t = &object.transform(); t; t = t->parent()) {
    const auto* group = t->gameObject().GetComponent<engine::CanvasGroup>();
    if (group && group->enabled() && !group->blocksRaycasts) return false;
  }
  return true;
}

// True when a tap on the middle of the button would land on it, not on a screen over it.
bool OnTop(engine::Button& button) {
  const auto* rect = button.gameObject().GetComponent<engine::RectTransform>();
  if (!rect) return false;
  glm::vec2 min{0.0f}, max{0.0f};
  rect->GetWorldCorners(min, max);
  const std::vector<engine::GameObject*> hits = button.engine().ui().RaycastAll((min + max) * 0.5f);
  if (hits.empty()) return false;
  for (engine::Transform* t = &hits.front()->transform(); t; t = t->parent()) {
    if (&t->gameObject() == &button.gameObject()) return true;
  }
  return false;
}

// A button takes a key press only when a tap could reach it: shown, interactable, on a screen
// that takes touches, and not covered by another screen.
bool Press(engine::Button* button) {
  if (!button || !button->gameObject().activeInHierarchy() || !button->IsInteractable() ||
      !TakesTouches(button->gameObject()) || !OnTop(*button)) {
    return false;
  }
  button->Click();
  return true;
}

bool Press(const engine::Ref<engine::GameObject>& screen, std::string_view name) {
  return Shown(screen) && Press(FindButton(screen->transform(), name));
}

bool InPlay(const GameController& gc) {
  return Shown(gc.backBtn) && !Shown(gc.StartScreen) && !Shown(gc.PausePanel) &&
         !Shown(gc.GameOverPanel) && !Shown(gc.ReviewScreen);
}

// Presses the first button named `name` that a tap could reach, on any canvas.
bool PressAnyReachable(engine::Transform& root, std::string_view name) {
  for (size_t i = 0; i < root.childCount(); ++i) {
    engine::Transform& child = *root.GetChild(i);
    if (child.gameObject().name() == name &&
        Press(child.gameObject().GetComponent<engine::Button>())) {
      return true;
    }
    if (PressAnyReachable(child, name)) return true;
  }
  return false;
}

// The menus opened from the start screen (settings, store, reward) close with their "Close".
bool CloseMenuOnTop(engine::Engine& engine) {
  for (engine::Canvas* canvas : engine.ui().canvases()) {
    if (PressAnyReachable(canvas->transform(), "Close")) return true;
  }
  return false;
}

// The screens over everything else, in the scene that survives loads (the break card, the
// leaderboard), answer first, and while one is up no key reaches the screens under it. Esc
// closes one that has its close control up; Enter signs in where that is offered, else closes.
bool AnswerOverlayKey(engine::Engine& engine, DesktopKey key) {
  bool up = false;
  for (engine::Canvas* canvas : engine.ui().canvases()) {
    engine::GameObject& root = canvas->gameObject();
    if (&root.scene() != &engine.persistentScene() || !root.activeInHierarchy() ||
        root.destroyPending()) {
      continue;
    }
    up = true;
    engine::Transform& t = root.transform();
    if (key == DesktopKey::Main && PressAnyReachable(t, "SignIn")) return true;
    if (PressAnyReachable(t, "Close")) return true;
  }
  return up;
}

void PressBack(GameController& gc) {
  if (CloseMenuOnTop(gc.engine())) return;
  if (Shown(gc.ReviewScreen)) {
    Press(gc.ReviewScreen, "LaterButton");
  } else if (Shown(gc.PausePanel)) {
    Press(gc.PausePanel, "ContinueButton");
  } else if (Shown(gc.GameOverPanel)) {
    Press(gc.GameOverPanel, "ExitButton");
  } else if (LevelProgressManager* progress = gc.levelProgressManager.get();
             progress && progress->continueScreenUp()) {
    Press(progress->ContinueBtn ? progress->ContinueBtn->GetComponent<engine::Button>() : nullptr);
  } else if (InPlay(gc)) {
    Press(gc.backBtn->GetComponent<engine::Button>());
  }
}

void PressMain(GameController& gc) {
  if (Shown(gc.ReviewScreen)) {
    Press(gc.ReviewScreen, "RateButton");
  } else if (Shown(gc.PausePanel)) {
    Press(gc.PausePanel, "ContinueButton");
  } else if (Shown(gc.GameOverPanel)) {
    Press(gc.GameOverPanel, "RestartButton");
  } else if (Shown(gc.StartScreen)) {
    Press(gc.StartScreen, "PlayButton");
  } else if (LevelProgressManager* progress = gc.levelProgressManager.get();
             progress && progress->continueScreenUp()) {
    Press(progress->ContinueBtn ? progress->ContinueBtn->GetComponent<engine::Button>() : nullptr);
  }
}

void ToggleSound(engine::Engine& engine) {
  // Through the settings' switch where there is one, so its picture follows the key.
  if (auto* settings = engine.FindObjectOfType<SettingsHandler>()) {
    settings->ClickToSoundOnOff();
  } else {
    ConstantVariable::SetInt(keys::Sound, ConstantVariable::GetInt(keys::Sound) == 0 ? 1 : 0);
  }
  engine.log().Print("Sound ", ConstantVariable::GetInt(keys::Sound) == 0 ? "on" : "off");
}

}  // namespace

engine::Button* FindButton(engine::Transform& root, std::string_view name) {
  for (size_t i = 0; i < root.childCount(); ++i) {
    engine::Transform& child = *root.GetChild(i);
    if (child.gameObject().name() == name) {
      if (auto* button = child.gameObject().GetComponent<engine::Button>()) return button;
    }
    if (engine::Button* found = FindButton(child, name)) return found;
  }
  return nullptr;
}

void PressDesktopKey(engine::Engine& engine, DesktopKey key) {
  if (key == DesktopKey::Sound) {
    ToggleSound(engine);
    return;
  }
  if (key == DesktopKey::Previous || key == DesktopKey::Next) {
    MoveMenuHighlight(engine, key == DesktopKey::Next ? 1 : -1);
    return;
  }
  if (AnswerOverlayKey(engine, key) || AnswerMenuKey(engine, key)) return;
  GameController* gc = engine.FindObjectOfType<GameController>();
  if (!gc) {
    // The tutorial: Enter takes the continue control of its last card once it is up (the back
    // key skips on its own, through the tutorial's controller).
    if (key == DesktopKey::Main) {
      for (engine::Canvas* canvas : engine.ui().canvases()) {
        if (PressAnyReachable(canvas->transform(), "ContinueBtn")) return;
      }
    }
    return;
  }
  if (key == DesktopKey::Back) {
    PressBack(*gc);
  } else {
    PressMain(*gc);
  }
}

void OnFocusLost(engine::Engine& engine) {
  GameController* gc = engine.FindObjectOfType<GameController>();
  if (gc && InPlay(*gc)) Press(gc->backBtn->GetComponent<engine::Button>());
}

}  // namespace tessaro

namespace tessaro {

void BackKeyListener::Update() {
  if (engine().input().backPressed()) PressDesktopKey(engine(), DesktopKey::Back);
}

}  // namespace tessaro
