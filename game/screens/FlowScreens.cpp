// The screens around a run: the start screen, the back button with its pause panel, the
// game-over panel and the review prompt.
#include "game/screens/FlowScreens.h"
#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/art/Palette.h"
#include "game/core/ConstantVariable.h"
#include "game/data/Texts.h"
#include "game/flow/DesktopKeys.h"
#include "game/flow/GameController.h"
#include "game/flow/KeyHintLine.h"
#include "game/screens/Layout.h"
#include "game/screens/UiBuild.h"

namespace tessaro {

namespace {

using engine::GameObject;
using engine::Scene;
using engine::TextAlign;
using engine::Transform;
using namespace layout;

// Every handler goes through a handle: a button outliving the controller does nothing.
std::function<void()> Call(GameController& gc, void (GameController::*handler)()) {
  // The Ref is captured by value and asked again at each click, so the raw pointer lives only for
  // that one call.
  return [hub = engine::Ref<GameController>(gc), handler] {
    if (GameController* g = hub.get()) (g->*handler)();
  };
}

// A round button showing one of the renderer's icons.
GameObject& IconButton(Scene& scene, const std::string& name, Transform& parent,
                       const ui::Place& place, const std::string& icon,
                       std::function<void()> onClick) {
  // The radius is half the place's height: a square place of 120 by 120 gets 60 and becomes a full
  // circle, while a wider one would become a pill.
  engine::Image& face =
      ui::Picture(scene, name, parent, place, "", palette::kCard, place.size.y / 2);
  GameObject& button = face.gameObject();
  engine::Button& b = button.AddComponent<engine::Button>();
  // An empty function adds no listener, which leaves the button free for a later builder to wire,
  // as the menus do with the settings button.
  if (onClick) b.AddListener(std::move(onClick));
  engine::Image& glyph = ui::Picture(scene, "Icon", button.transform(),
                                     {.size = place.size * 0.56f}, icon, palette::kInk);
  // The glyph lies over the face, so it is taken out of raycasts and the press lands on the object
  // that holds the Button.
  glyph.raycastTarget = false;
  return button;
}

using ui::Caption;
using ui::Panel;

// Builds the screen and hands the controller handles to the parts that change: balance, best
// score, level name, stars, task and continue button. Labels built with "", "0" or "00" only hold
// a place for a value. The menus are built later and look up two of the buttons here by object
// name, so renaming "SettingsButton" or "PotionStoreButton" leaves them without a target.
void BuildStartScreen(Scene& scene, Transform& canvas, GameController& gc, const TextsIn& text) {
  engine::Image& backdrop =
      ui::Picture(scene, "StartScreen", canvas, ui::Stretch(), "", palette::kVeil);
  GameObject& screen = backdrop.gameObject();
  screen.AddComponent<engine::CanvasGroup>();
  // The menus start their search for the settings and store buttons from this handle, so it must
  // be set before they are built.
  gc.StartScreen = screen;
  // Laid out on the portrait canvas; a landscape window shows the column whole, smaller.
  GameObject& column = ui::Element(scene, "Column", screen.transform(), {.size = layout::kCanvas});
  column.AddComponent<ui::FitToCanvasHeight>().height = layout::kCanvas.y;
  // The contents hang under the column and scale with it, while the backdrop stays stretched over
  // the whole canvas.
  Transform& s = column.transform();

  // With the pivot on its right edge, the pill ends 50 inside the column's right side and spans 32
  // to 128 below the top (80 less and plus half of 96). The radius of 48 is half the height, so
  // the ends are round.
  GameObject& balance =
      ui::Picture(
          scene, "Balance", s,
          {.anchor = kTopRight, .offset = {-50, -80}, .size = {280, 96}, .pivot = kRightMiddle}, "",
          palette::kCard, 48)
          .gameObject();
  ui::Picture(scene, "Coin", balance.transform(),
              {.anchor = kLeftMiddle, .offset = {50, 0}, .size = {60, 60}}, "coin", palette::kCoin);
  // The right edge is fixed 30 inside the pill and the text is right-aligned, so a longer balance
  // grows left toward the coin.
  gc.CointText = ui::Label(
      scene, "CointText", balance.transform(),
      {.anchor = kRightMiddle, .offset = {-30, 0}, .size = {180, 70}, .pivot = kRightMiddle}, "0",
      46, palette::kInk, TextAlign::MiddleRight);

  engine::Text& title =
      ui::Label(scene, "Title", s, {.anchor = kTop, .offset = {0, -380}, .size = {1000, 200}},
                text("Title"), 168, palette::kInk);
  title.bold = true;
  ui::Label(scene, "BestCaption", s, {.anchor = kTop, .offset = {0, -540}, .size = {600, 56}},
            text("Best"), 42, palette::kSoftInk);
  gc.BestScoreText = ui::Label(scene, "BestScoreText", s,
                               {.anchor = kTop, .offset = {0, -630}, .size = {600, 120}}, "00", 110,
                               palette::kAccent);
  gc.BestScoreText->bold = true;

  // The level name, the stars and the task are children of this card, so moving the card moves the
  // three together.
  Transform& card = ui::Picture(scene, "GoalCard", s, {.offset = {0, -30}, .size = {900, 470}}, "",
                                palette::kCard, 48)
                        .transform();
  gc.CurrentLvlName = ui::Label(scene, "CurrentLvlName", card,
                                {.offset = {0, 160}, .size = {820, 80}}, "", 58, palette::kInk);
  gc.CurrentLvlName->bold = true;
  GameObject& stars =
      ui::Element(scene, "StarsHome", card, {.offset = {0, 40}, .size = {820, 120}});
  // The row is built empty; the group sets out whatever is put under StarsHome, with 22 between
  // neighbours.
  stars.AddComponent<engine::HorizontalLayoutGroup>().spacing = 22.0f;
  gc.StarsHome = stars.transform();
  gc.CurrentTaskDes =
      ui::Label(scene, "CurrentTaskDes", card, {.offset = {0, -125}, .size = {800, 150}}, "", 40,
                palette::kSoftInk);

  ui::PushButton(scene, "PlayButton", s,
                 {.anchor = kBottom, .offset = {0, 560}, .size = {560, 150}}, text("Play"),
                 palette::kAccent, Call(gc, &GameController::ClickToStart));
  // The pause panel has a "ContinueButton" too, so a search by name has to start from the right
  // screen. The controller is given this one's Button component directly.
  GameObject& resume = ui::PushButton(
      scene, "ContinueButton", s, {.anchor = kBottom, .offset = {0, 390}, .size = {560, 124}},
      text("Continue"), palette::kSoftAccent, Call(gc, &GameController::ClickToPreviousGame));
  gc.continueBtn = resume.GetComponent<engine::Button>();

  // Settings and the potion store are wired by their own screens.
  IconButton(scene, "SettingsButton", s,
             {.anchor = kBottom, .offset = {-250, 210}, .size = {120, 120}}, "settings", {});
  GameObject& store = ui::PushButton(scene, "PotionStoreButton", s,
                                     {.anchor = kBottom, .offset = {0, 210}, .size = {280, 120}},
                                     text("Potions"), palette::kCard, {});
  // The face is card-coloured here, unlike the accent buttons above, so the caption is set to the
  // dark ink colour.
  Caption(store).color = palette::kInk;
  IconButton(scene, "LeaderBoardButton", s,
             {.anchor = kBottom, .offset = {250, 210}, .size = {120, 120}}, "leaderboard",
             Call(gc, &GameController::ClickToLeaderBoard));

  // Its text in both languages and both forms is KeyHintLine's, not a LanguageHandler's.
  engine::Text& help =
      ui::Label(scene, "HelpLine", s, {.anchor = kBottom, .offset = {0, 80}, .size = {1040, 90}},
                "", 29, palette::kSoftInk);
  auto& hints = help.gameObject().AddComponent<KeyHintLine>();
  // Into the room the texts have from the last build of the scene.
  hints.EnglishText.assign(text.table.View("Help", 0));
  // Index 0 is English and 1 is Chinese, the same order Localise uses.
  hints.ChinesText.assign(text.table.View("Help", 1));
  hints.EnglishKeys.assign(text.table.View("HelpKeys", 0));
  hints.ChinesKeys.assign(text.table.View("HelpKeys", 1));
}

// Both objects start inactive and reach the controller as handles, which is how they are switched
// on later.
void BuildBackButton(Scene& scene, Transform& canvas, GameController& gc) {
  GameObject& back = IconButton(scene, "backBtn", canvas,
                                {.anchor = kTopRight, .offset = {-110, -200}, .size = {110, 110}},
                                "back", Call(gc, &GameController::ClickToBack));
  back.SetActive(false);
  gc.backBtn = back;
  // Stretched over the whole canvas and created after the back button, so it lies above that
  // button but below the panels, which are built later.
  GameObject& guard = ui::Element(scene, "DontTouchHere", canvas, ui::Stretch());
  guard.SetActive(false);
  gc.DontTouchHere = guard;
}

// Panel returns the card to build on and sets `panel` to the outer object that holds it, so the
// pointer may be dereferenced only after that call. Hiding the outer object hides the contents
// with it, and one SetActive shows them again.
void BuildPausePanel(Scene& scene, Transform& canvas, GameController& gc, const TextsIn& text) {
  GameObject* panel = nullptr;
  Transform& card = Panel(scene, canvas, "PausePanel", {760, 560}, panel);
  ui::Label(scene, "Title", card, {.offset = {0, 170}, .size = {700, 110}}, text("Paused"), 80,
            palette::kInk)
      .bold = true;
  ui::PushButton(scene, "ContinueButton", card, {.offset = {0, 10}, .size = {480, 124}},
                 text("Continue"), palette::kAccent, Call(gc, &GameController::ClickToContinue));
  ui::PushButton(scene, "ExitButton", card, {.offset = {0, -160}, .size = {480, 124}}, text("Exit"),
                 palette::kSoftInk, Call(gc, &GameController::ClickToExit));
  panel->SetActive(false);
  gc.PausePanel = *panel;
}

void BuildGameOverPanel(Scene& scene, Transform& canvas, GameController& gc, const TextsIn& text) {
  GameObject* panel = nullptr;
  Transform& card = Panel(scene, canvas, "GameOverPanel", {800, 900}, panel);
  ui::Label(scene, "Title", card, {.offset = {0, 330}, .size = {740, 110}}, text("GameOver"), 84,
            palette::kInk)
      .bold = true;
  // Starts empty: the score line is formatted later from ScoreBesideBestL, which BuildFlowScreens
  // fills.
  gc.GameOverScoreText =
      ui::Label(scene, "ScoreBesideBest", card, {.offset = {0, 220}, .size = {740, 70}}, "", 46,
                palette::kSoftInk);
  engine::Text& message =
      ui::Label(scene, "MessageText", card, {.offset = {0, 130}, .size = {740, 70}},
                text("NotEnoughCoinsToRevive"), 40, palette::kWarm);
  // The message already holds its text and is only hidden, separately from the panel, so opening
  // the panel does not show it.
  message.gameObject().SetActive(false);
  gc.MessageText = message;
  // The caption is empty because the price is formatted later, from the coin or the potion text
  // that BuildFlowScreens stores in both languages.
  GameObject& revive =
      ui::PushButton(scene, "ReviveButton", card, {.offset = {0, -10}, .size = {600, 130}}, "",
                     palette::kGoldButton, Call(gc, &GameController::ClickToRevive));
  gc.ReviveCoinText = Caption(revive);
  gc.ReviveButtonFace = *revive.GetComponent<engine::Image>();
  // Must equal the colour the button was built with above, or the face would change shade the
  // first time the controller sets it back to normal.
  gc.ReviveColor = palette::kGoldButton;
  gc.ReviveShortColor = palette::kMutedButton;
  ui::PushButton(scene, "RestartButton", card, {.offset = {0, -180}, .size = {600, 124}},
                 text("PlayAgain"), palette::kAccent, Call(gc, &GameController::ClickToRestart));
  ui::PushButton(scene, "ExitButton", card, {.offset = {0, -330}, .size = {600, 110}}, text("Exit"),
                 palette::kSoftInk, Call(gc, &GameController::ClickToExit));
  panel->SetActive(false);
  gc.GameOverPanel = *panel;
}

void BuildReviewScreen(Scene& scene, Transform& canvas, GameController& gc, const TextsIn& text) {
  GameObject* panel = nullptr;
  Transform& card = Panel(scene, canvas, "ReviewScreen", {820, 640}, panel);
  ui::Label(scene, "Title", card, {.offset = {0, 210}, .size = {760, 100}}, text("ReviewTitle"), 66,
            palette::kInk)
      .bold = true;
  gc.ReviewMessage = ui::Label(scene, "Body", card, {.offset = {0, 80}, .size = {760, 140}},
                               text("ReviewBody"), 38, palette::kSoftInk);
  // Kept beside the body label as a ready text, looked up now in the display language.
  gc.StoreNotOpenedText = text("StoreNotOpened");
  ui::PushButton(scene, "RateButton", card, {.offset = {0, -80}, .size = {480, 124}}, text("Rate"),
                 palette::kAccent, Call(gc, &GameController::ClickToRate));
  ui::PushButton(scene, "LaterButton", card, {.offset = {0, -230}, .size = {480, 110}},
                 text("Later"), palette::kSoftInk, Call(gc, &GameController::ClickToLater));
  panel->SetActive(false);
  gc.ReviewScreen = *panel;
}

// Both languages of a text, for a label that formats it later, written into the room `all`
// has from the last build of the scene.
static_assert(std::tuple_size_v<GameController::Languages> == TextTable::kLanguages);
void BothLanguages(const TextTable& texts, std::string_view key, GameController::Languages& all) {
  // The static_assert above ties the array's size to kLanguages, so the index stays in range; the
  // cast only turns the signed counter into an array index.
  for (int language = 0; language < TextTable::kLanguages; ++language) {
    all[static_cast<size_t>(language)].assign(texts.View(key, language));
  }
}

}  // namespace

// Has to run before BuildMenuScreens, which wires its screens to the start screen stored in the
// controller here.
void BuildFlowScreens(Scene& scene, GameController& gc, const TextTable& texts) {
  const TextsIn text{texts, ConstantVariable::getLanguage};
  // A canvas of their own, drawn after the play screen's: floating labels made during play
  // stay under the panels.
  GameObject& root = scene.CreateObject("ScreensCanvas");
  root.AddComponent<engine::Canvas>().PlaceRoot();
  // Sits on the root, which stays active while the panels below it are hidden, so it does not
  // depend on which screen is open.
  root.AddComponent<BackKeyListener>();
  Transform& canvas = root.transform();
  // These three texts carry values known only during play, so the controller gets the formats in
  // both languages instead of a finished label.
  BothLanguages(texts, "ReviveCoins", gc.ReviveCoinTextL);
  BothLanguages(texts, "RevivePotion", gc.RevivePotionTextL);
  BothLanguages(texts, "ScoreBesideBest", gc.ScoreBesideBestL);
  // Later siblings are drawn over earlier ones: the back button lies lowest, the start screen
  // covers the game-over and pause panels, and the review prompt comes on top.
  BuildBackButton(scene, canvas, gc);
  BuildGameOverPanel(scene, canvas, gc, text);
  BuildPausePanel(scene, canvas, gc, text);
  BuildStartScreen(scene, canvas, gc, text);
  BuildReviewScreen(scene, canvas, gc, text);
}

}  // namespace tessaro
