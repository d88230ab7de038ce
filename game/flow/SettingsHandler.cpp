#include "game/flow/SettingsHandler.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/platform/Device.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/ConstantVariable.h"
#include "game/core/SceneNames.h"
#include "game/core/TextFormat.h"
#include "game/flow/DailyRewardHandler.h"
#include "game/flow/GameController.h"

namespace tessaro {

namespace {

constexpr const char* kShareSubject = "Tessaro";

void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
  if (engine::GameObject* o = object.get()) o->SetActive(shown);
}

bool Shown(const engine::Ref<engine::GameObject>& object) {
  return object && object->activeInHierarchy();
}

// The screen's close control "Close", which sits on its card.
engine::GameObject* CloseControl(const engine::Ref<engine::GameObject>& screen) {
  engine::Button* close = screen ? FindButton(screen->transform(), "Close") : nullptr;
  return close ? &close->gameObject() : nullptr;
}

}  // namespace

void SettingsHandler::Start() {
  // The first launch asks for a difficulty, and the screen stays until one is chosen: a game
  // left on it comes back to it, since without a difficulty no landing scores and no pickup
  // counts. "FirstTime" is stored with the choice, not when the screen is shown, and a store
  // that marked the question asked before the choice was made asks again.
  if (ConstantVariable::GetInt(keys::FirstTime) == 0 ||
      ConstantVariable::gameDifficulty() == GameDifficulty::None) {
    ConstantVariable::set_gameDifficulty(GameDifficulty::None);
    if (engine::GameObject* close = CloseControl(DifficultyScreen)) close->SetActive(false);
    Show(DifficultyScreen, true);
    // After the showing, which gives the label its fixed text.
    if (DifficultyHelp) DifficultyHelp->text = FirstChoiceHelpText;
  }
  SetImageOfSound();
  SetDifficulty();
}

void SettingsHandler::ckickToSetting() {
  // Opened from the settings, the difficulty screen may be left without a choice.
  if (engine::GameObject* close = CloseControl(DifficultyScreen)) close->SetActive(true);
  if (DifficultyHelp) DifficultyHelp->text = ChangeHelpText;
  SetImageOfSound();
  SetDifficulty();
  Show(SettingsScreen, true);
}

void SettingsHandler::SetDifficulty() {
  const int chosen = static_cast<int>(ConstantVariable::gameDifficulty());
  highlightMoved_ = false;
  highlighted_ = highlighted();
  ShowHighlight(engine().input().keyboardLikely());
  if (DifficultyShown && chosen >= 0 && static_cast<size_t>(chosen) < DifficultyNames.size()) {
    DifficultyShown->text = DifficultyNames[static_cast<size_t>(chosen)];
  }
  for (size_t i = 0; i < DifficultyBtns.size(); ++i) {
    engine::Image* button = DifficultyBtns[i].get();
    engine::Transform* mark = button ? button->transform().Find("Selected") : nullptr;
    if (mark) mark->gameObject().SetActive(chosen == static_cast<int>(i) + 1);
  }
}

void SettingsHandler::ClickToDifficulty(int value) {
  if (value == static_cast<int>(ConstantVariable::gameDifficulty())) return;
  // A run saved at one difficulty cannot go on at another; the choice, the dropped run and
  // "FirstTime" (the question is answered) are one change.
  ConstantVariable::Commit(engine::PreferenceBatch()
                               .SetString(keys::ContinueData.name, "")
                               .SetInt(keys::gameDifficulty.name, value)
                               .SetInt(keys::FirstTime.name, 1));
  if (GameController* gc = engine().FindObjectOfType<GameController>()) gc->SetContinueBtn();
  SetDifficulty();
  Show(DifficultyScreen, false);
}

size_t SettingsHandler::highlighted() const {
  if (highlightMoved_) return highlighted_;
  const int chosen = static_cast<int>(ConstantVariable::gameDifficulty());
  return chosen >= 1 && chosen <= 3 ? static_cast<size_t>(chosen - 1) : 1;
}

void SettingsHandler::MoveHighlight(int step) {
  const int last = static_cast<int>(DifficultyBtns.size()) - 1;
  if (last < 0) return;
  const int from = static_cast<int>(highlighted());
  highlighted_ = static_cast<size_t>(std::clamp(from + step, 0, last));
  highlightMoved_ = true;
  ShowHighlight(true);
}

void SettingsHandler::ShowHighlight(bool shown) {
  for (size_t i = 0; i < DifficultyHighlights.size(); ++i) {
    Show(DifficultyHighlights[i], shown && i == highlighted_);
  }
}

void SettingsHandler::ClickToSoundOnOff() {
  const bool wasOn = ConstantVariable::GetInt(keys::Sound) == 0;
  ConstantVariable::SetInt(keys::Sound, wasOn ? 1 : 0);
  SetImageOfSound();
}

void SettingsHandler::SetImageOfSound() {
  if (SoundBtn) SoundBtn->sprite = ConstantVariable::GetInt(keys::Sound) == 0 ? SoundOn : SoundOff;
}

void SettingsHandler::ClickToRate() {
  // The same store page as the review prompt's rating.
  GameController* gc = engine().FindObjectOfType<GameController>();
  if (gc && !gc->OpenStorePage()) ShowNotice(StoreNotOpenedText);
}

void SettingsHandler::ClickToShare() {
  const bool copied =
      engine().device().Share(std::string(kShareSubject) + " " + ConstantVariable::googleStoreUrl);
  // Saying "copied" when nothing reached the clipboard would send the player off to paste
  // nothing.
  ShowNotice(copied ? LinkCopiedText : LinkNotCopiedText);
}

void SettingsHandler::ShowNotice(const std::string& text) {
  if (!ShareNotice) return;
  ShareNotice->text = text;
  ShareNotice->gameObject().SetActive(true);
  StartCoroutine(waitForNotice());
}

engine::Routine SettingsHandler::waitForNotice() {
  const int mine = ++noticeShown_;
  co_await engine::WaitForSeconds{ShareNoticeSeconds};
  if (mine == noticeShown_ && ShareNotice) ShareNotice->gameObject().SetActive(false);
}

void SettingsHandler::ClickToTutorial() {
  engine().LoadSceneAsync(kTutorialScene);
}

namespace {

bool PressIfUp(engine::GameObject* object) {
  if (!object || !object->activeInHierarchy()) return false;
  auto* button = object->GetComponent<engine::Button>();
  if (!button || !button->IsInteractable()) return false;
  button->Click();
  return true;
}

// Enter on the difficulty screen takes the highlighted difficulty: the one already chosen, or
// medium when none is (the first launch, as the bot and most players take), unless the arrows
// moved it.
engine::GameObject* HighlightedDifficulty(const SettingsHandler& settings) {
  const size_t index = settings.highlighted();
  if (index >= settings.DifficultyBtns.size()) return nullptr;
  engine::Image* button = settings.DifficultyBtns[index].get();
  return button ? &button->gameObject() : nullptr;
}

}  // namespace

bool AnswerMenuKey(engine::Engine& engine, DesktopKey key) {
  if (key == DesktopKey::Sound) return false;
  const bool back = key == DesktopKey::Back;
  auto* settings = engine.FindObjectOfType<SettingsHandler>();
  auto* gc = engine.FindObjectOfType<GameController>();
  auto* reward = engine.FindObjectOfType<DailyRewardHandler>();
  // Topmost first, as they are drawn.
  if (settings && Shown(settings->DifficultyScreen)) {
    if (back) {
      PressIfUp(CloseControl(settings->DifficultyScreen));
    } else {
      PressIfUp(HighlightedDifficulty(*settings));
    }
    return true;
  }
  if (settings && Shown(settings->SettingsScreen)) {
    if (back) PressIfUp(CloseControl(settings->SettingsScreen));
    return true;
  }
  if (gc && Shown(gc->PotionStoreScreen)) {
    if (back) PressIfUp(CloseControl(gc->PotionStoreScreen));
    return true;
  }
  if (reward && Shown(reward->DailyRewardScreen)) {
    if (!back && reward->CollectBtn) PressIfUp(&reward->CollectBtn->gameObject());
    return true;
  }
  return false;
}

void MoveMenuHighlight(engine::Engine& engine, int step) {
  auto* settings = engine.FindObjectOfType<SettingsHandler>();
  if (settings && Shown(settings->DifficultyScreen)) settings->MoveHighlight(step);
}

}  // namespace tessaro
