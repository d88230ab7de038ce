// The play screen: read-outs at the top, the game-over panel and the continue screen.
#include "game/screens/PlayScreen.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/art/Palette.h"
#include "game/core/ConstantVariable.h"
#include "game/data/Texts.h"
#include "game/flow/GameController.h"
#include "game/progression/LevelHandler.h"
#include "game/progression/LevelProgressManager.h"
#include "game/screens/FlowScreens.h"
#include "game/screens/Layout.h"
#include "game/screens/UiBuild.h"

namespace tessaro {

namespace {

using engine::GameObject;
using engine::Scene;
using engine::TextAlign;
using engine::Transform;
using ui::Place;
using namespace layout;

// The current star goal's description, small under the level name while a run is played, so
// a star never comes out of nowhere. It follows the goal as stars are won, from the continue
// on (with the level name): while the star card is up it still names the goal being
// celebrated. With every goal of the ladder won it is empty.
class GoalLine final : public engine::Behaviour<GoalLine> {
 public:
  // Both references are filled in by BuildReadOuts after the component is added. Awake and Update
  // resolve them anew and do nothing with the label when either is empty.
  engine::Ref<LevelProgressManager> progress;
  engine::Ref<engine::Text> line;

 protected:
  void Awake() override {
    // Room for the longest goal of the catalogue, so that a new goal is written in place.
    const LevelProgressManager* p = progress.get();
    engine::Text* text = line.get();
    // Skipping this loses only the reserved room: Update can still write the goal later, and the
    // string then grows on assignment.
    if (p && text && p->levelHandler) {
      text->text.reserve(LongestCatalogueText(p->levelHandler->leveldatas));
    }
  }
  void Update() override {
    // The goal changes only at a landing; twice a second is soon enough and costs nothing.
    wait_ -= engine().time().unscaledDeltaTime;
    // wait_ starts at zero, so the first Update passes here at once and the line need not wait
    // half a second for its first goal.
    if (wait_ > 0.0f) return;
    // The overshoot is dropped: 0.010 left minus a frame of 0.016 gives -0.006, and the next wait
    // is still a full 0.5. Because the reset comes before the checks below, a pass that returns
    // early also waits the whole interval, so the new goal can appear up to about half a second
    // after the continue screen goes.
    wait_ = 0.5f;
    LevelProgressManager* p = progress.get();
    engine::Text* text = line.get();
    // Returning here keeps the text as it stands instead of blanking it.
    if (!p || !text || !p->levelHandler || p->continueScreenUp()) return;
    // Points at kNone or at a string inside leveldatas, so choosing a goal copies nothing. The
    // pointer is used only within this call.
    const std::string* goal = &kNone;
    if (p->CheckForNewAchivement()) {
      const auto& levels = p->levelHandler->leveldatas;
      // A negative level or star turns into a huge size_t, fails the range test below and leaves
      // the line empty.
      const auto level = static_cast<size_t>(ConstantVariable::CurrentLevel());
      const auto star = static_cast<size_t>(ConstantVariable::CurrentStar());
      // The order of the two tests matters: levels[level] may be read only once level is known to
      // be in range.
      if (level < levels.size() && star < levels[level].Stars.size()) {
        const std::vector<std::string>& in = levels[level].Stars[star].DescriptionL;
        const auto language = static_cast<size_t>(ConstantVariable::getLanguage);
        // A language without its own description falls back to the first one: with two
        // descriptions, language 1 takes index 1 and language 5 takes index 0. An empty list
        // leaves kNone chosen.
        if (!in.empty()) goal = &in[language < in.size() ? language : 0];
      }
    }
    // Compared first, so an unchanged goal leaves the label untouched.
    if (text->text != *goal) text->text = *goal;
  }

 private:
  static inline const std::string kNone;
  float wait_ = 0.0f;
};

// A read-out's small caption, in the player's language, so it explains itself.
engine::Text& Caption(Scene& scene, const char* name, Transform& parent, const ui::Place& place,
                      const std::string& text, TextAlign align = TextAlign::MiddleCenter) {
  engine::Text& caption = ui::Label(scene, name, parent, place, text, 26, palette::kSoftInk, align);
  // A caption is only read, so touches are left to whatever lies beneath it.
  caption.raycastTarget = false;
  return caption;
}

// Builds the read-outs from the top down and hands each changing one to the component that will
// write it. Offsets count from the anchor, so under kTop a more negative y stands lower: level
// name at -64, score at -200, bar at -400.
void BuildReadOuts(Scene& scene, Transform& canvas, GameController& gc,
                   LevelProgressManager& progress, const TextsIn& text) {
  progress.LevelNameProgress =
      ui::Label(scene, "LevelNameProgress", canvas,
                {.anchor = kTop, .offset = {0, -64}, .size = {800, 52}}, "", 36, palette::kSoftInk);
  GameObject& goal = scene.CreateObject("GoalLine", &canvas);
  auto& goalLine = goal.AddComponent<GoalLine>();
  goalLine.progress = progress;
  goalLine.line =
      ui::Label(scene, "GoalText", canvas, {.anchor = kTop, .offset = {0, -108}, .size = {760, 40}},
                "", 26, palette::kSoftInk);
  progress.ScoreText = ui::Label(scene, "ScoreText", canvas,
                                 {.anchor = kTop, .offset = {0, -200}, .size = {900, 130}}, "0/0",
                                 110, palette::kInk);
  progress.ScoreText->bold = true;
  Caption(scene, "ScoreCaption", canvas, {.anchor = kTop, .offset = {0, -280}, .size = {600, 36}},
          text("HudScoreBest"));
  Caption(scene, "BlocksCaption", canvas, {.anchor = kTop, .offset = {0, -322}, .size = {600, 36}},
          text("HudBlocksLeft"));
  progress.RemainBlock = ui::Label(scene, "RemainBlock", canvas,
                                   {.anchor = kTop, .offset = {0, -360}, .size = {400, 44}}, "", 32,
                                   palette::kSoftInk);
  ui::Picture(scene, "ProgressTrack", canvas,
              {.anchor = kTop, .offset = {0, -400}, .size = {560, 20}}, "", palette::kTrack, 10);
  // Has the same place and size as ProgressTrack and is made after it, so it lies over the track.
  // Change both places together.
  engine::Image& fill = ui::Picture(scene, "Fill_Img", canvas,
                                    {.anchor = kTop, .offset = {0, -400}, .size = {560, 20}}, "",
                                    palette::kAccent, 10);
  fill.filled = true;
  progress.Fill_Img = fill;

  ui::Picture(scene, "DiamondIcon", canvas,
              {.anchor = kTopLeft, .offset = layout::kDiamondIcon, .size = {64, 64}}, "diamond",
              palette::kDiamond);
  // The left pivot and left alignment fix the number's start 48 units right of the icon's offset,
  // so more digits grow away from the icon. Both follow kDiamondIcon when it moves.
  progress.DiamondCounter = ui::Label(scene, "DiamondCounter", canvas,
                                      {.anchor = kTopLeft,
                                       .offset = layout::kDiamondIcon + glm::vec2(48, 0),
                                       .size = {140, 64},
                                       .pivot = kLeftMiddle},
                                      "00", 46, palette::kInk, TextAlign::MiddleLeft);
  ui::Picture(scene, "CoinIcon", canvas,
              {.anchor = kTopLeft, .offset = layout::kCoinIcon, .size = {60, 60}}, "coin",
              palette::kCoin);
  progress.CoinsCounter = ui::Label(scene, "CoinsCounter", canvas,
                                    {.anchor = kTopLeft,
                                     .offset = layout::kCoinIcon + glm::vec2(48, 0),
                                     .size = {140, 64},
                                     .pivot = kLeftMiddle},
                                    "00", 46, palette::kInk, TextAlign::MiddleLeft);
  // The pickups of this run, apart from the balance at the right.
  Caption(scene, "RunCaption", canvas,
          {.anchor = kTopLeft,
           .offset = layout::kCoinIcon + glm::vec2(-32, -58),
           .size = {260, 36},
           .pivot = kLeftMiddle},
          text("HudThisRun"), TextAlign::MiddleLeft);

  GameObject& balance = ui::Element(
      scene, "CoinsLableInGame", canvas,
      {.anchor = kTopRight, .offset = {-60, -80}, .size = {260, 72}, .pivot = kRightMiddle});
  ui::Picture(scene, "Coin", balance.transform(),
              {.anchor = kLeftMiddle, .offset = {36, 0}, .size = {56, 56}}, "coin", palette::kCoin);
  // The balance goes to the GameController, while the run's own counters above go to the
  // LevelProgressManager. The label reaches 180 units in from the right edge of a 260 wide panel,
  // so it starts at 80, clear of the coin placed at 36.
  gc.CoinsTextInGame = ui::Label(
      scene, "CoinsTextInGame", balance.transform(),
      {.anchor = kRightMiddle, .offset = {0, 0}, .size = {180, 64}, .pivot = kRightMiddle}, "0", 44,
      palette::kInk, TextAlign::MiddleRight);
  // The panel is 72 high, so its lower edge is 36 below the middle; at -50 the caption stands
  // under the panel yet still belongs to it.
  Caption(scene, "BalanceCaption", balance.transform(),
          {.anchor = kRightMiddle, .offset = {0, -50}, .size = {260, 36}, .pivot = kRightMiddle},
          text("HudBalance"), TextAlign::MiddleRight);
  // The whole panel is handed over, so hiding it takes the coin, the number and the caption along.
  progress.CoinsLableInGame = balance;
}

void BuildContinueScreen(Scene& scene, Transform& canvas, LevelProgressManager& progress,
                         const TextsIn& text) {
  GameObject& screen =
      ui::Picture(scene, "ContinueScreen", canvas, ui::Stretch(), "", palette::kDim).gameObject();
  auto& group = screen.AddComponent<engine::CanvasGroup>();
  // The screen stays active but unseen. Blocking must be off as well, or the invisible full-screen
  // dim picture would take the touches meant for play.
  group.alpha = 0.0f;
  group.blocksRaycasts = false;
  progress.ContinueScreen = screen;

  engine::Image& card = ui::Picture(scene, "Card", screen.transform(),
                                    {.offset = {0, 0}, .size = {860, 800}}, "", palette::kCard, 48);
  Transform& c = card.transform();
  progress.LevelName = ui::Label(scene, "LevelName", c, {.offset = {0, 300}, .size = {780, 90}}, "",
                                 62, palette::kInk);
  progress.LevelName->bold = true;
  progress.CongratulationText =
      ui::Label(scene, "CongratulationText", c, {.offset = {0, 195}, .size = {780, 110}}, "", 44,
                palette::kSoftInk);
  // Where the level's name stands on the star card: the no-star card says there why.
  engine::Text& reason = ui::Label(scene, "StarReason", c, {.offset = {0, 305}, .size = {780, 110}},
                                   "", 36, palette::kWarm);
  // StarReason and LevelName overlap, at 305 and 300, so whatever shows one must hide the other.
  reason.gameObject().SetActive(false);
  progress.StarReason = reason;
  // These texts are fetched once, at build, in the language held by text. GoalLine, by contrast,
  // reads the language again at each refresh.
  progress.GoalNeedsText = text("GoalNeeds");
  progress.NoStarDifficultyText = text("NoStarDifficulty");
  progress.NoStarGoalText = text("NoStarGoal");
  // The two empty entries hold places 0 and 1, so that index 2 reads medium or harder and index 3
  // reads hard, the same order as the game's difficulties.
  progress.DifficultyNeeded = {"", "", text("MediumOrHarder"), text("Hard")};
  GameObject& row = ui::Element(scene, "StartsCong", c, {.offset = {0, 40}, .size = {720, 140}});
  auto& layout = row.AddComponent<engine::HorizontalLayoutGroup>();
  layout.spacing = 26.0f;
  layout.set_enabled(false);
  progress.StartsCong = row;
  // Stands in the same spot as the StartsCong row, so it starts switched off and the two are meant
  // to take turns.
  progress.Emoji = ui::Picture(scene, "Emoji", c, {.offset = {0, 40}, .size = {170, 170}}, "smile",
                               palette::kGold)
                       .gameObject();
  progress.Emoji->SetActive(false);

  engine::Text& best =
      ui::Label(scene, "HighScoreLbl", c, {.offset = {0, -140}, .size = {500, 100}}, "00", 80,
                palette::kAccent);
  best.bold = true;
  // A child of the score label, so switching that label off hides both. Its offset counts from the
  // label: -140 plus 80 puts it at -60 on the card.
  ui::Label(scene, "Caption", best.transform(), {.offset = {0, 80}, .size = {500, 50}},
            text("NewBest"), 36, palette::kSoftInk);
  best.gameObject().SetActive(false);
  progress.HighScoreLbl = best;

  // The button keeps this reference by value and tests it at each click, so a click after the
  // manager is gone does nothing.
  engine::Ref<LevelProgressManager> manager(progress);
  progress.ContinueBtn =
      ui::PushButton(scene, "ContinueBtn", c, {.offset = {0, -290}, .size = {480, 124}},
                     text("Continue"), palette::kAccent, [manager] {
                       if (manager) manager->ClickToContinue();
                     });
  // Off separately from the group: raising the group's alpha alone does not bring the button up.
  progress.ContinueBtn->SetActive(false);

  // Hangs on the screen, not on the card, so moving the card leaves it behind. At 560 it stands
  // above the card, whose half height is 400.
  engine::Image& star =
      ui::Picture(scene, "starImg", screen.transform(), {.offset = {0, 560}, .size = {240, 240}},
                  "star", palette::kGold);
  star.raycastTarget = false;
  progress.starImg = star.gameObject().GetComponent<engine::RectTransform>();
}

}  // namespace

void BuildPlayScreen(Scene& scene, GameController& gc, LevelProgressManager& progress,
                     const TextTable& texts) {
  // In the language chosen at boot.
  const TextsIn text{texts, ConstantVariable::getLanguage};
  GameObject& root = scene.CreateObject("Canvas");
  root.AddComponent<engine::Canvas>().PlaceRoot();
  gc.Canvas = root.transform();
  // The group sits on the root canvas, so it also covers the continue screen, which has a group of
  // its own below it.
  gc.PlayReadOuts = root.AddComponent<engine::CanvasGroup>();

  // The read-outs come first because later siblings are drawn over earlier ones, and the continue
  // screen must dim them.
  BuildReadOuts(scene, root.transform(), gc, progress, text);
  BuildContinueScreen(scene, root.transform(), progress, text);
  BuildFlowScreens(scene, gc, texts);
}

}  // namespace tessaro
