// The play screen: read-outs at the top, the game-over panel and the continue screen.
#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/ConstantVariable.h"
#include "game/flow/GameController.h"
#include "game/progression/LevelProgressManager.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/Layout.h"
#include "game/scenes/Palette.h"
#include "game/scenes/Texts.h"
#include "game/scenes/UiBuild.h"

namespace tessaro {

namespace {

using engine::GameObject;
using engine::Scene;
using engine::TextAlign;
using engine::Transform;
using ui::Place;
using namespace layout;

// Builds the read-outs straight on the canvas and stores a handle to each changing one in the
// progress manager or the controller, which is how they reach them during play. The texts given
// here, such as "0/0" and "00", are only what the labels hold until something writes to them.
void BuildReadOuts(Scene& scene, Transform& canvas, GameController& gc,
                   LevelProgressManager& progress) {
  progress.LevelNameProgress =
      ui::Label(scene, "LevelNameProgress", canvas,
                {.anchor = kTop, .offset = {0, -80}, .size = {800, 56}}, "", 38, palette::kSoftInk);
  progress.ScoreText = ui::Label(scene, "ScoreText", canvas,
                                 {.anchor = kTop, .offset = {0, -178}, .size = {900, 140}}, "0/0",
                                 118, palette::kInk);
  progress.ScoreText->bold = true;
  progress.RemainBlock = ui::Label(scene, "RemainBlock", canvas,
                                   {.anchor = kTop, .offset = {0, -280}, .size = {400, 48}}, "", 34,
                                   palette::kSoftInk);
  ui::Picture(scene, "ProgressTrack", canvas,
              {.anchor = kTop, .offset = {0, -330}, .size = {560, 20}}, "", palette::kTrack, 10);
  // Same anchor, offset and size as the track, so a full bar covers it exactly. A change to one
  // rectangle has to be made to the other too. Only the fill is handed to the progress manager;
  // the track stays as built.
  engine::Image& fill = ui::Picture(scene, "Fill_Img", canvas,
                                    {.anchor = kTop, .offset = {0, -330}, .size = {560, 20}}, "",
                                    palette::kAccent, 10);
  fill.filled = true;
  progress.Fill_Img = fill;

  ui::Picture(scene, "DiamondIcon", canvas,
              {.anchor = kTopLeft, .offset = layout::kDiamondIcon, .size = {64, 64}}, "diamond",
              palette::kDiamond);
  // The left-middle pivot and left alignment pin the start of the number 48 units right of the
  // icon's offset, so a longer count grows away from the icon. The coin counter below is laid out
  // the same way.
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

  // The coin and its number are children of one element, so the pair can be moved or hidden as a
  // unit. The number's box takes the right 180 of the 260 units, which leaves 80 on the left for
  // the coin.
  GameObject& balance = ui::Element(
      scene, "CoinsLableInGame", canvas,
      {.anchor = kTopRight, .offset = {-60, -80}, .size = {260, 72}, .pivot = kRightMiddle});
  ui::Picture(scene, "Coin", balance.transform(),
              {.anchor = kLeftMiddle, .offset = {36, 0}, .size = {56, 56}}, "coin", palette::kCoin);
  gc.CoinsTextInGame = ui::Label(
      scene, "CoinsTextInGame", balance.transform(),
      {.anchor = kRightMiddle, .offset = {0, 0}, .size = {180, 64}, .pivot = kRightMiddle}, "0", 44,
      palette::kInk, TextAlign::MiddleRight);
  // The handles are split: the progress manager holds the whole element, while the controller
  // holds only the number inside it.
  progress.CoinsLableInGame = balance;
}

// Builds the card shown between levels in its resting state. The screen itself stays active but
// transparent, while the emoji, the best score and the button start inactive and each has to be
// switched on separately.
void BuildContinueScreen(Scene& scene, Transform& canvas, LevelProgressManager& progress,
                         const TextsIn& text) {
  GameObject& screen =
      ui::Picture(scene, "ContinueScreen", canvas, ui::Stretch(), "", palette::kDim).gameObject();
  auto& group = screen.AddComponent<engine::CanvasGroup>();
  // Both settings matter: zero alpha hides the screen, and turning off blocksRaycasts lets touches
  // through to what lies beneath. Code that shows the screen has to turn both back, or its button
  // cannot be pressed.
  group.alpha = 0.0f;
  group.blocksRaycasts = false;
  progress.ContinueScreen = screen;

  engine::Image& card =
      ui::Picture(scene, "Card", screen.transform(), {.offset = {0, 0}, .size = {860, 1000}}, "",
                  palette::kCard, 48);
  Transform& c = card.transform();
  progress.LevelName = ui::Label(scene, "LevelName", c, {.offset = {0, 390}, .size = {780, 90}}, "",
                                 62, palette::kInk);
  progress.LevelName->bold = true;
  progress.CongratulationText =
      ui::Label(scene, "CongratulationText", c, {.offset = {0, 280}, .size = {780, 120}}, "", 44,
                palette::kSoftInk);
  GameObject& row = ui::Element(scene, "StartsCong", c, {.offset = {0, 110}, .size = {720, 140}});
  auto& layout = row.AddComponent<engine::HorizontalLayoutGroup>();
  layout.spacing = 26.0f;
  // The row is still empty, so its layout starts switched off and arranges nothing until it is
  // enabled.
  layout.set_enabled(false);
  progress.StartsCong = row;
  // Takes the same offset as the row of stars, so the two would overlap if shown together. The
  // emoji starts inactive for that reason.
  progress.Emoji = ui::Picture(scene, "Emoji", c, {.offset = {0, 110}, .size = {170, 170}}, "smile",
                               palette::kGold)
                       .gameObject();
  progress.Emoji->SetActive(false);

  engine::Text& best =
      ui::Label(scene, "HighScoreLbl", c, {.offset = {0, -110}, .size = {500, 100}}, "00", 80,
                palette::kAccent);
  best.bold = true;
  // A child of the score label, so switching that label off below hides the caption as well, and
  // the progress manager needs only the one handle.
  ui::Label(scene, "Caption", best.transform(), {.offset = {0, 80}, .size = {500, 50}},
            text("NewBest"), 36, palette::kSoftInk);
  best.gameObject().SetActive(false);
  progress.HighScoreLbl = best;

  // The button keeps its own copy of this handle and tests it on each press, so a press does
  // nothing once the handle is empty.
  engine::Ref<LevelProgressManager> manager(progress);
  progress.ContinueBtn =
      ui::PushButton(scene, "ContinueBtn", c, {.offset = {0, -340}, .size = {480, 124}},
                     text("Continue"), palette::kAccent, [manager] {
                       if (manager) manager->ClickToContinue();
                     });
  progress.ContinueBtn->SetActive(false);

  // Hangs from the screen and not from the card, so it can be moved without the card. Its offset
  // puts it 560 units above the card's own position.
  engine::Image& star =
      ui::Picture(scene, "starImg", screen.transform(), {.offset = {0, 560}, .size = {240, 240}},
                  "star", palette::kGold);
  // The star is decoration, so it must not catch touches meant for whatever it lies over.
  star.raycastTarget = false;
  progress.starImg = star.gameObject().GetComponent<engine::RectTransform>();
}

}  // namespace

// The canvas comes first because the other parts hang from it. The read-outs are built before the
// continue screen, so that screen's full-size dim is the later sibling and lies over them.
void BuildPlayScreen(Scene& scene, GameController& gc, LevelProgressManager& progress,
                     const TextTable& texts) {
  // In the language chosen at boot.
  const TextsIn text{texts, ConstantVariable::getLanguage};
  GameObject& root = scene.CreateObject("Canvas");
  root.AddComponent<engine::Canvas>().PlaceRoot();
  // BuildFlowScreens is handed the controller but no canvas, so this is set before that call.
  // BuildGameScene reads it too, once this function has returned.
  gc.Canvas = root.transform();

  BuildReadOuts(scene, root.transform(), gc, progress);
  BuildContinueScreen(scene, root.transform(), progress, text);
  BuildFlowScreens(scene, gc, texts);
}

}  // namespace tessaro
