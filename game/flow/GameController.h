#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/base/Routine.h"
#include "engine/prefs/PreferenceBatch.h"
#include "engine/scene/GameObject.h"
#include "game/core/ContinueData.h"
#include "game/core/GameHub.h"
#include "game/flow/ControllerTuning.h"
#include "game/flow/SnapshotCheck.h"

namespace engine {
class Button;
class CanvasGroup;
class Image;
class Text;
}  // namespace engine

namespace tessaro {

class DailyRewardHandler;
class LevelProgressManager;

// The flow around a run: the start screen, the start of a run, restart and exit, the pause
// behind the back button, the revive after a fall and the resume of a saved run. It is the
// scene's hub (`GameHub`): the character, the shared widgets and the play events live in that
// record; the run counters are reached here.
class GameController : public engine::Behaviour<GameController, GameHub>, public ControllerTuning {
 public:
  // Texts in every language, one for each, kept in their room when the scene is built again.
  using Languages = std::array<std::string, 2>;  // English, Chinese
  Languages ReviveCoinTextL;                     // per language; {0} = the price in coins
  // Per language: the revive label while a potion is held (it costs no coins then).
  Languages RevivePotionTextL;
  // Per language: the game-over panel's "{0} = score, {1} = best" line.
  Languages ScoreBesideBestL;
  engine::Ref<LevelProgressManager> levelProgressManager;
  engine::Ref<engine::Transform> StarsHome;
  engine::Ref<engine::GameObject> ReviewScreen;
  engine::Ref<engine::GameObject> DontTouchHere;
  engine::Ref<engine::GameObject> PotionStoreScreen;  // wired by the potion store
  engine::Ref<engine::GameObject> StartScreen;
  engine::Ref<engine::GameObject> backBtn;
  // The panel behind the back button; its continue gives input back.
  engine::Ref<engine::GameObject> PausePanel;
  engine::Ref<engine::Text> BestScoreText;
  engine::Ref<engine::Text> CurrentLvlName;
  engine::Ref<engine::Text> CurrentTaskDes;
  engine::Ref<engine::Text> ReviveCoinText;
  // The revive button's face: its colour while the revive is paid for (a potion held, or
  // enough coins), and the muted one while a tap would only say the coins fall short.
  engine::Ref<engine::Image> ReviveButtonFace;
  glm::vec4 ReviveColor{1.0f};
  glm::vec4 ReviveShortColor{1.0f};
  // The play screen's read-outs, hidden behind the start screen and shown with the run.
  engine::Ref<engine::CanvasGroup> PlayReadOuts;
  engine::Ref<engine::Text> GameOverScoreText;
  engine::Ref<engine::Button> continueBtn;
  // The review prompt's message line, and what it says when no store page could be opened.
  engine::Ref<engine::Text> ReviewMessage;
  std::string StoreNotOpenedText;
  // Play begins: a start, a restart, or (true) a revive that lets the fallen run go on.
  Signal<bool /*revived*/> runBegan;

  void SetContinueBtn();
  void RewardCollected();

  // Button handlers.
  void ClickToStart();
  void ClickToRestart();
  void ClickToExit();
  void ClickToBack();
  void ClickToContinue();
  void ClickToLeaderBoard();
  void ClickToRevive();
  void ClickToRate();
  void ClickToPreviousGame();
  // The review prompt's "later": the prompt closes and asks again only on a new request.
  void ClickToLater();

  // Opens this game's page in the store app, or else in the web store (a desktop or a browser
  // has no store app). False when neither could be opened.
  bool OpenStorePage();

  // The revive price at the chosen difficulty; None costs nothing.
  int GetNeedCoin() const;
  // Fills the game-over panel's price label and its score beside the best.
  void SetGameOverTexts();
  bool paused() const { return paused_; }

 protected:
  void Awake() override;
  void Start() override;
  // A pause belongs to this scene: a load that replaces it while paused lets time run again.
  void OnDestroy() override;

 private:
  void SetData();
  engine::Routine waitForCanJump();
  // Puts the fallen character back and stores, as one change, its price and the run.
  void Revive(engine::PreferenceBatch price = {});
  void SetPlayerPosition();
  // Goes on with the run kept in `resumed_`.
  engine::Routine waitForContinue();
  // The run begins on the course as it stands; a new run clears the saved one first, a resumed
  // run keeps it until its own snapshot replaces it in the same write.
  void BeginRun();
  // A saved run that cannot be rebuilt: dropped with one log line, and a new run starts.
  void RefuseSnapshot(const std::string& why);
  const std::string& Localised(std::span<const std::string> list) const;

  engine::Ref<DailyRewardHandler> dailyRewardHandler;  // found at creation
  bool paused_ = false;
  bool inputBeforeBack_ = false;
  // The resume's room, made with the scene: the saved run's text, the templates' ids, the run
  // as read and its counters kept for the frame after.
  // All of it is written before it is read, so a controller set up again as a fresh one keeps
  // the room it has, and a copy makes room of its own.
  struct ResumeRoom {
    ResumeRoom();
    ResumeRoom(const ResumeRoom&) : ResumeRoom() {}
    ResumeRoom& operator=(const ResumeRoom&) { return *this; }
    std::string text;
    std::vector<int> templateIds;
    SavedRunReader reader;
    ContinueData resumed;
  };
  ResumeRoom resume_;
  static constexpr size_t kPriceTextRoom = 128;  // of the texts written at a run's start and end
};

}  // namespace tessaro
