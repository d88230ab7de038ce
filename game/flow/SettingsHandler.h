#pragma once

#include <string>
#include <vector>

#include "engine/base/Routine.h"
#include "engine/scene/GameObject.h"
#include "game/flow/DesktopKeys.h"

namespace engine {
class Engine;
class Image;
class Text;
}  // namespace engine

namespace tessaro {

class GameController;

// The settings screen and the difficulty screen: the difficulty, asked for once on the first
// launch and changeable later (a change ends the saved run), the sound switch, rating,
// sharing the game and replaying the tutorial.
class SettingsHandler : public engine::Behaviour<SettingsHandler> {
 public:
  // Easy, medium, hard: button i stands for the difficulty i + 1; each has a child "Selected".
  std::vector<engine::Ref<engine::Image>> DifficultyBtns;
  engine::Ref<engine::GameObject> SettingsScreen;
  engine::Ref<engine::GameObject> DifficultyScreen;  // with its close control, the child "Close"
  engine::Ref<engine::Image> SoundBtn;
  // On the settings' difficulty button: the difficulty set, by GameDifficulty (None first).
  engine::Ref<engine::Text> DifficultyShown;
  std::vector<std::string> DifficultyNames;
  std::string SoundOn;   // sprite while sound is on
  std::string SoundOff;  // sprite while sound is off
  // The short line under the share button that says whether the link reached the clipboard,
  // or that no store page could be opened for rating; its texts are in the player's language.
  engine::Ref<engine::Text> ShareNotice;
  std::string LinkCopiedText;
  std::string LinkNotCopiedText;
  std::string StoreNotOpenedText;
  float ShareNoticeSeconds = 2.0f;
  // The difficulty screen's line under its title: on the first launch there is no saved run a
  // change could end, so it says where to change the choice later instead.
  engine::Ref<engine::Text> DifficultyHelp;
  std::string FirstChoiceHelpText;
  std::string ChangeHelpText;
  // A frame round each difficulty button, in their order, shown round the one Enter takes
  // where a keyboard is at hand: the difficulty set, else medium; the arrows move it.
  std::vector<engine::Ref<engine::GameObject>> DifficultyHighlights;

  void ckickToSetting();
  void ClickToDifficulty(int value);
  void ClickToSoundOnOff();
  void ClickToRate();
  void ClickToShare();
  void ClickToTutorial();

  // The difficulty button that Enter takes, 0 easy to 2 hard; `step` moves it, within the row.
  size_t highlighted() const;
  void MoveHighlight(int step);

 protected:
  void Start() override;

 private:
  void SetDifficulty();
  void SetImageOfSound();
  void ShowNotice(const std::string& text);
  engine::Routine waitForNotice();

  void ShowHighlight(bool shown);

  int noticeShown_ = 0;  // counts notices, so only the latest one hides the line
  size_t highlighted_ = 1;
  bool highlightMoved_ = false;  // by the arrows, since the difficulty was last set
};

// Answers a desktop key while one of the menu screens is on top: Esc closes it where it has a
// close control (the first-launch difficulty screen has none), Enter collects the daily
// reward. True when a menu screen took the key, so the screens under it see nothing.
bool AnswerMenuKey(engine::Engine& engine, DesktopKey key);
// The arrows on the difficulty screen move its highlight; elsewhere they do nothing.
void MoveMenuHighlight(engine::Engine& engine, int step);

}  // namespace tessaro
