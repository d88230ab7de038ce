#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/base/Routine.h"
#include "engine/prefs/PreferenceBatch.h"
#include "engine/scene/GameObject.h"
#include "game/core/GameTypes.h"
#include "game/core/PlayEvents.h"
#include "game/progression/PickupSchedule.h"
#include "game/progression/ProgressTuning.h"

namespace engine {
class AudioSource;
class Image;
class RectTransform;
class Text;
struct AudioClip;
}  // namespace engine

namespace tessaro {

class GameHub;
class LevelHandler;
struct Leveldata;
struct StarAchivement;

// The run's counters and their read-outs, the current star goal with its segment of blocks
// and pickup schedule, the goal test, and the continue screens that follow a segment.
class LevelProgressManager : public engine::Behaviour<LevelProgressManager>, public ProgressTuning {
 public:
  // The goal's wording beyond its description, in the player's language: what a star that
  // counts only on a harder difficulty needs ("{0}" = `DifficultyNeeded` of its difficulty),
  // and why the no-star card gave none: the difficulty ("{0}" the same), or the goal itself
  // ("{0}" = its description). `DifficultyNeeded` is by GameDifficulty; empty up to EASY.
  std::string GoalNeedsText;
  std::string NoStarDifficultyText;
  std::string NoStarGoalText;
  std::vector<std::string> DifficultyNeeded;
  engine::Ref<engine::Text> StarReason;  // on the no-star card, under the level's place
  engine::Ref<engine::AudioSource> levelCompleteAudioSource;
  std::shared_ptr<const engine::AudioClip> levelCompleteAudioClip;
  engine::Ref<engine::GameObject> ContinueScreen;
  engine::Ref<engine::GameObject> ContinueBtn;
  engine::Ref<engine::GameObject> Emoji;
  // Asked when the player continues: the advertising manager's `ShowVideoAds`, connected by
  // the scene. Unset, no break is asked for.
  std::function<void()> requestAdBreak;
  engine::Ref<GameHub> gameController;
  engine::Ref<LevelHandler> levelHandler;
  engine::Ref<engine::Text> LevelNameProgress;
  engine::Ref<engine::Text> LevelName;
  engine::Ref<engine::Text> RemainBlock;
  engine::Ref<engine::Text> DiamondCounter;
  engine::Ref<engine::Text> CoinsCounter;
  engine::Ref<engine::Text> ScoreText;
  engine::Ref<engine::Text> CongratulationText;
  engine::Ref<engine::Text> HighScoreLbl;
  engine::Ref<engine::Image> Fill_Img;
  engine::Ref<engine::RectTransform> starImg;
  engine::Ref<engine::GameObject> StartsCong;
  engine::Ref<engine::GameObject> CoinsLableInGame;
  std::vector<int> DiamondBlockList;
  std::vector<int> CoinBlockList;
  glm::vec2 starImgPosConst{0.0f};
  glm::vec2 starImgSizeConst{0.0f};
  float reviewTimeCalculate = 0.0f;
  bool nextAchive = false;
  int ConstBlock = 0;
  int ConstDiamond = 0;
  int ConstCoins = 0;
  int ConstScore = 0;
  bool checkBlocks = false;
  GameDifficulty gameDifficulty = GameDifficulty::None;
  // Where each score is reported: the leaderboard's `OnAddScoreToLeaderBorad` once that
  // service exists. Unset, nothing is reported.
  std::function<void(int score)> reportScore;

  // Listens to the character and the spawner: counts landings, credits pickups, records the
  // best score at game over, and answers what they ask of the run.
  void ListenTo(PlayEvents& events);

  // Counters; each setter stores the value, then refreshes its read-out.
  int blocksCounter() const { return _blocksCounter; }
  void set_blocksCounter(int value);
  int Score() const { return _Score; }
  void set_Score(int value);
  int Diamonds() const { return _Diamonds; }
  void set_Diamonds(int value);
  int Coins() const { return _coins; }
  void set_Coins(int value);

  // Goals.
  bool CheckForNewAchivement() const;
  // The current goal as the start screen shows it: its description and, when it counts only
  // on a harder difficulty than easy, which one. Empty once every star is earned.
  std::string CurrentGoalText() const;
  // The same, written over `out` in the room it has.
  void WriteCurrentGoalText(std::string& out) const;
  // The longest goal text of `levels` with what it may say of the difficulty.
  size_t GoalTextRoom(const std::vector<Leveldata>& levels) const;
  void SetNewAchivements();
  void SetDiamondAndBlockList();
  // The goal test; `_score` includes the points of a landing whose label is still flying.
  void CheckAchivement(int _score);
  void Progress(int _score) { CheckAchivement(_score); }

  // Continue screens.
  void ClickToContinue();
  void ArrangeStar(engine::GameObject& parent);
  bool continueScreenUp() const { return continueScreenUp_; }

 protected:
  void Awake() override;
  void Start() override;

 private:
  void RepairPlace();
  void SetBlocksOnly();
  const std::string& Localised(const std::vector<std::string>& list) const;

  void OnLandedOnNewBlock(int points, bool pickupInFlight);
  void OnPickedUp(PickupKind kind, int amount, int pendingPoints);
  void OnGameOver();
  void RecordRun(ContinueData& run) const;
  bool RunHasFallen() const;
  // Room for the pickup schedule of the catalogue's longest segment, and for the star card's
  // texts, made with the scene.
  void MakeScheduleRoom();
  static constexpr size_t kCardTextRoom = 256;

  // Stores a better score with what else `change` holds, in one commit.
  void SetHighScore(engine::PreferenceBatch change = {});
  void ShowCoins(int value, glm::vec3 targetPos);
  void ShowDiamondScore(int value, glm::vec3 targetPos);
  engine::GameObject* CreateFloatingLabel(engine::GameObject& from, int value);

  void ContinueScreenWithStar();
  void ContinueScreenWithoutStar();
  void IncrementLevel();
  // Why the no-star card gave no star, written over `out` (the card's label) in the room it
  // has; empty once every star is earned.
  void NoStarReason(std::string& out) const;
  const StarAchivement* CurrentGoal() const;
  const std::string& DifficultyNeededFor(GameDifficulty goal) const;
  size_t LongestDifficultyNeeded() const;
  engine::Routine waitForContinuEnable(float wait, glm::vec2 _currentStarSize,
                                       glm::vec2 currentStarPos);
  engine::Routine waitForContnueWS(float wait);
  void ActiveContinueBtn();
  engine::Routine waitForCanJump();
  void setStar();
  engine::Routine wait();
  float SpawnCongratulationEffect();
  void StartTimerForReviewScreen();
  engine::Routine ReviewTimer();

  int _blocksCounter = 0;
  int _Score = 0;
  int _Diamonds = 0;
  int _coins = 0;
  bool continueScreenUp_ = false;
  // Draws each segment's schedule; kept, with its room, from one segment to the next.
  CounterValuePool pickupPool_;
};

}  // namespace tessaro
