// The menus over the start screen: the daily reward, the potion store, the settings and the
// difficulty screen, wired to the start screen's buttons.
#include "game/screens/MenuScreens.h"

#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/art/Palette.h"
#include "game/core/ConstantVariable.h"
#include "game/data/SceneData.h"
#include "game/data/Texts.h"
#include "game/flow/DailyRewardHandler.h"
#include "game/flow/DesktopKeys.h"
#include "game/flow/GameController.h"
#include "game/flow/PotionStoreHandler.h"
#include "game/flow/SettingsHandler.h"
#include "game/screens/Localise.h"
#include "game/screens/UiBuild.h"

namespace tessaro {

namespace {

using engine::GameObject;
using engine::Scene;
using engine::TextAlign;
using engine::Transform;

// Fractions of the parent's rect, with x running left to right and y upward: {1, 0.5} is the
// middle of the right edge. They serve as anchors and also as pivots.
constexpr glm::vec2 kRightMiddle{1.0f, 0.5f};
constexpr glm::vec2 kLeftMiddle{0.0f, 0.5f};

// T is deduced from both arguments, so the target and the handler must name the same class; a
// handler inherited from a base class would not compile. The target is held through a Ref, and a
// click after it is gone does nothing.
template <class T>
std::function<void()> Call(T& target, void (T::*handler)()) {
  return [ref = engine::Ref<T>(target), handler] {
    if (T* t = ref.get()) (t->*handler)();
  };
}

// Sets a fixed state instead of toggling, so a second click changes nothing. The same helper opens
// a screen with true and closes it with false.
std::function<void()> ShowOnClick(GameObject& screen, bool shown) {
  return [ref = engine::Ref<GameObject>(screen), shown] {
    if (GameObject* s = ref.get()) s->SetActive(shown);
  };
}

using ui::Caption;
using ui::Panel;

// On the card's corner, so that it shrinks with the card.
GameObject& CloseControl(Scene& scene, GameObject& panel, Transform& card) {
  // Anchored to the card's top-right corner, so the same offset fits cards of different heights.
  // Callers add it after the card's other contents, which keeps it on top of them.
  GameObject& close = ui::PushButton(scene, "Close", card,
                                     {.anchor = {1, 1}, .offset = {-44, -44}, .size = {112, 112}},
                                     "×", palette::kSoftAccent, ShowOnClick(panel, false));
  Caption(close).fontSize = 64;
  return close;
}

// The label is built empty and Localise then writes it, which also gives it a LanguageHandler.
// LocaliseFixedLabels skips labels that have one, so the title is not handled twice.
engine::Text& Title(Scene& scene, const TextTable& texts, Transform& card, float y,
                    std::string_view key) {
  engine::Text& title = ui::Label(scene, "Title", card, {.offset = {0, y}, .size = {760, 100}}, "",
                                  68, palette::kInk);
  title.bold = true;
  Localise(title, texts, key);
  return title;
}

// Without a key the label stays empty and has no LanguageHandler; that form is for text a handler
// writes at run time, such as the reward amount. With a key, `args` fill the placeholders in both
// languages alike.
engine::Text& Line(Scene& scene, const TextTable& texts, Transform& card, const char* name, float y,
                   glm::vec2 size, float fontSize, glm::vec4 color, std::string_view key = {},
                   const std::vector<std::string>& args = {}) {
  engine::Text& line =
      ui::Label(scene, name, card, {.offset = {0, y}, .size = size}, "", fontSize, color);
  if (!key.empty()) Localise(line, texts, key, args);
  return line;
}

// The text belongs to the caption inside the button, so the caption is what gets localised, not
// the button object. An empty onClick is for a button whose target is built later.
GameObject& Button(Scene& scene, const TextTable& texts, Transform& card, const char* name, float y,
                   glm::vec2 size, std::string_view key, glm::vec4 color,
                   std::function<void()> onClick) {
  GameObject& button = ui::PushButton(scene, name, card, {.offset = {0, y}, .size = size}, "",
                                      color, std::move(onClick));
  Localise(Caption(button), texts, key);
  return button;
}

// Decoration only: with raycasts off it cannot take a press meant for something beneath it.
void Coin(Scene& scene, Transform& parent, glm::vec2 at, float size) {
  ui::Picture(scene, "Coin", parent, {.offset = at, .size = {size, size}}, "coin", palette::kCoin)
      .raycastTarget = false;
}

// Builds the reward card and joins it to its handler and the controller. It has no close control,
// unlike the other menus, so the collect button is the only control on it.
void BuildDailyReward(Scene& scene, const TextTable& texts, Transform& canvas, GameController& gc,
                      const GameSceneData& data) {
  constexpr glm::vec2 kCard{800, 820};
  GameObject* panel = nullptr;
  Transform& card = Panel(scene, canvas, "DailyRewardScreen", kCard, panel);
  // On an object of its own: the screen starts hidden, and the handler decides whether to show it.
  auto& handler =
      scene.CreateObject("DailyRewardHandler", &canvas).AddComponent<DailyRewardHandler>();
  handler.gameController = gc;
  handler.DailyRewardScreen = *panel;
  Tune(handler, data.dailyReward);
  Title(scene, texts, card, 300, "DailyReward");
  Coin(scene, card, {0, 135}, 170);
  engine::Text& amount =
      Line(scene, texts, card, "rewardText", -30, {600, 130}, 104, palette::kGoldButton);
  amount.bold = true;
  handler.rewardText = amount;
  // Read from the label instead of naming the colour again, so the flying label keeps the amount's
  // colour if that is changed.
  handler.flyingLabelColor = amount.color;
  Line(scene, texts, card, "Body", -150, {720, 70}, 36, palette::kSoftInk, "RewardBody");
  GameObject& collect =
      Button(scene, texts, card, "CollectButton", -290, {520, 130}, "Collect", palette::kAccent,
             Call(handler, &DailyRewardHandler::ClickToCollect));
  handler.CollectBtn = collect.GetComponent<engine::Button>();
  panel->SetActive(false);
}

// A round flask in the warm colour of paid actions, with a neck and a cork.
void Potion(Scene& scene, Transform& card, float y) {
  // Adds the flask's height to each part, so the drawing moves as one: with y at 260 the neck sits
  // at 348 and the cork at 386.
  const auto part = [&](const char* name, glm::vec2 offset, glm::vec2 size, const char* sprite,
                        glm::vec4 color, float radius) {
    ui::Picture(scene, name, card, {.offset = {offset.x, y + offset.y}, .size = size}, sprite,
                color, radius)
        .raycastTarget = false;
  };
  // Drawn from back to front. The neck spans 53 to 123 above the flask's centre and the flask
  // reaches 85, so the flask, drawn later, hides the neck's lower end. The cork starts at 111 and
  // covers the neck's top.
  part("Neck", {0, 88}, {56, 70}, "", palette::kSoftAccent, 10);
  part("Cork", {0, 126}, {74, 30}, "", palette::kGoldButton, 8);
  part("Flask", {0, 0}, {170, 170}, "circle", palette::kWarm, 0);
  part("Shine", {-34, 30}, {36, 36}, "circle", palette::kCard, 0);
}

// The handler sits on the screen object itself, so it is hidden and shown together with the store.
// The controller receives the screen, which WireStartScreen needs to connect the start screen's
// button.
void BuildPotionStore(Scene& scene, const TextTable& texts, Transform& canvas, GameController& gc,
                      const GameSceneData& data) {
  constexpr glm::vec2 kCard{860, 1120};
  GameObject* panel = nullptr;
  Transform& card = Panel(scene, canvas, "PotionStoreScreen", kCard, panel);
  Title(scene, texts, card, 460, "PotionStore");
  Potion(scene, card, 260);
  auto& store = panel->AddComponent<PotionStoreHandler>();
  Tune(store, data.potionStore);
  const TextsIn text{texts, ConstantVariable::getLanguage};
  store.PotionFormat = text("PotionCount");
  store.SuccessText = text("PotionBought");
  store.NotEnoughText = text("PotionNotEnoughCoins");
  engine::Text& count = Line(scene, texts, card, "postionText", 80, {780, 80}, 46, palette::kInk);
  count.bold = true;
  // Written at every visit: room for the format with any count (some ten digits).
  constexpr size_t kCountRoom = 16;
  count.text.reserve(store.PotionFormat.size() + kCountRoom);
  store.postionText = count;
  Coin(scene, card, {-60, -20}, 64);
  // The coin spans -92 to -28 and the label's left edge is fixed at -10, which leaves a gap of 18.
  // Left alignment lets a longer balance grow away from the coin.
  store.CoinText = ui::Label(scene, "CoinText", card,
                             {.offset = {-10, -20}, .size = {260, 80}, .pivot = kLeftMiddle}, "",
                             52, palette::kInk, TextAlign::MiddleLeft);
  // The price is written once, at build, from the same tuning that the handler was given above, so
  // the two have one source.
  Line(scene, texts, card, "Price", -105, {760, 60}, 38, palette::kSoftInk, "PotionPrice",
       {std::to_string(data.potionStore.CoinsNeed)});
  GameObject& buy =
      Button(scene, texts, card, "BuyButton", -230, {600, 130}, "Buy", palette::kGoldButton,
             Call(store, &PotionStoreHandler::ClickToBuyPotion));
  store.BuyButtonFace = *buy.GetComponent<engine::Image>();
  // The same colour the button was built with, so returning from the short colour restores its
  // first look.
  store.BuyColor = palette::kGoldButton;
  store.BuyShortColor = palette::kMutedButton;
  // Starts empty. The handler gets one colour for success and one for refusal, so this single line
  // serves both outcomes.
  store.MessageText =
      Line(scene, texts, card, "MessageText", -345, {760, 60}, 40, palette::kAccent);
  store.SuccessColor = palette::kAccent;
  store.RefusalColor = palette::kWarm;
  Line(scene, texts, card, "Help", -445, {760, 80}, 32, palette::kSoftInk, "PotionHelp");
  // The start screen's balance, seen round the store's card, shows what each purchase left.
  store.purchased = [hub = engine::Ref<GameController>(gc)] {
    // The controller and its label are checked separately, since either may be gone. The balance
    // is read anew at each call and not carried in the closure.
    if (GameController* g = hub.get(); g && g->CointText) {
      g->CointText->text = std::to_string(ConstantVariable::TotalCoins());
    }
  };
  CloseControl(scene, *panel, card);
  panel->SetActive(false);
  gc.PotionStoreScreen = *panel;
}

// Fills the settings card and gives the handler its screen. It must run before BuildDifficulty,
// which reaches into that screen to wire the difficulty button.
void BuildSettings(Scene& scene, const TextTable& texts, Transform& canvas,
                   SettingsHandler& settings) {
  constexpr glm::vec2 kCard{860, 1060};
  GameObject* panel = nullptr;
  Transform& card = Panel(scene, canvas, "SettingsScreen", kCard, panel);
  settings.SettingsScreen = *panel;
  Title(scene, texts, card, 425, "Settings");
  // Rows sit 160 apart, so at a height of 124 they leave 36 between them. The last step is 195,
  // from -215 to -410, which makes room for the share notice between the two buttons.
  constexpr glm::vec2 kRow{620, 124};
  // Opens the difficulty screen, which is built next so that it is drawn on top.
  GameObject& difficulty =
      Button(scene, texts, card, "DifficultyButton", 265, kRow, "Difficulty", palette::kAccent, {});
  // The difficulty set, at the button's right end like the sound switch's picture; the caption
  // moves left to make room.
  Caption(difficulty)
      .gameObject()
      .GetComponent<engine::RectTransform>()
      ->set_anchoredPosition({-90, 0});
  // Covers the strip from 20 to 220 inside the button's right edge and starts empty. Raycasts are
  // off so that a press on it still reaches the button.
  engine::Text& shown = ui::Label(scene, "DifficultyShown", difficulty.transform(),
                                  {.anchor = kRightMiddle, .offset = {-120, 0}, .size = {200, 70}},
                                  "", 36, palette::kCard);
  shown.raycastTarget = false;
  settings.DifficultyShown = shown;
  const TextsIn text{texts, ConstantVariable::getLanguage};
  // The order follows the values the difficulty buttons pass on: 1 easy, 2 medium, 3 hard. Index 0
  // stands for no choice yet, so a value can index this list directly.
  settings.DifficultyNames = {text("DifficultyNone"), text("Easy"), text("Medium"), text("Hard")};
  GameObject& sound =
      Button(scene, texts, card, "SoundButton", 105, kRow, "Sound", palette::kSoftAccent,
             Call(settings, &SettingsHandler::ClickToSoundOnOff));
  engine::Image& icon = ui::Picture(scene, "SoundIcon", sound.transform(),
                                    {.anchor = kRightMiddle, .offset = {-80, 0}, .size = {76, 76}},
                                    "", palette::kCard);
  icon.raycastTarget = false;
  // Despite its name this is the icon's Image, not the button. It is built without a picture, and
  // the two names below are the ones to choose from.
  settings.SoundBtn = icon;
  settings.SoundOn = "sound_on";
  settings.SoundOff = "sound_off";
  Button(scene, texts, card, "RateButton", -55, kRow, "RateGame", palette::kSoftAccent,
         Call(settings, &SettingsHandler::ClickToRate));
  Button(scene, texts, card, "ShareButton", -215, kRow, "Share", palette::kSoftAccent,
         Call(settings, &SettingsHandler::ClickToShare));
  engine::Text& notice =
      Line(scene, texts, card, "ShareNotice", -313, {700, 56}, 36, palette::kAccent);
  notice.gameObject().SetActive(false);
  settings.ShareNotice = notice;
  // Finished strings in the display language at the time of building. The notice label they belong
  // with starts empty and hidden.
  settings.LinkCopiedText = texts.Get("LinkCopied", ConstantVariable::getLanguage);
  settings.LinkNotCopiedText = texts.Get("LinkNotCopied", ConstantVariable::getLanguage);
  settings.StoreNotOpenedText = texts.Get("StoreNotOpened", ConstantVariable::getLanguage);
  Button(scene, texts, card, "TutorialButton", -410, kRow, "HowToPlay", palette::kSoftAccent,
         Call(settings, &SettingsHandler::ClickToTutorial));
  CloseControl(scene, *panel, card);
  panel->SetActive(false);
}

// Builds three choices in one loop and leaves their frames and faces in the handler's lists. The
// settings screen must already be stored in `settings`, since its button is looked up at the end.
void BuildDifficulty(Scene& scene, const TextTable& texts, Transform& canvas,
                     SettingsHandler& settings) {
  // The settings' size, so that opened from the settings it covers their card whole, close
  // control included: one close control shows, not two one above the other.
  constexpr glm::vec2 kCard{860, 1060};
  GameObject* panel = nullptr;
  Transform& card = Panel(scene, canvas, "DifficultyScreen", kCard, panel);
  settings.DifficultyScreen = *panel;
  Title(scene, texts, card, 425, "ChooseDifficulty");
  settings.DifficultyHelp =
      Line(scene, texts, card, "Help", 290, {760, 130}, 34, palette::kSoftInk, "DifficultyHelp");
  // Two wordings for the one help label: one for a first choice, one for a later change. The label
  // is built with the second.
  settings.FirstChoiceHelpText = texts.Get("DifficultyFirstHelp", ConstantVariable::getLanguage);
  settings.ChangeHelpText = texts.Get("DifficultyHelp", ConstantVariable::getLanguage);
  // The colour is used twice, for the button's face and for the tick on its mark, so the tick
  // matches the button it sits on.
  struct Choice {
    const char* name;
    const char* key;
    glm::vec4 color;
  };
  // The position decides the value passed on: the first entry becomes 1, the last 3. Reordering
  // them would change what each button sets, and would no longer match DifficultyNames.
  constexpr Choice kChoices[] = {{"EasyButton", "Easy", palette::kAccent},
                                 {"MediumButton", "Medium", palette::kGoldButton},
                                 {"HardButton", "Hard", palette::kWarm}};
  // The centres fall at 110, -85 and -280. With a step of 195 and frames 164 high, 31 remains
  // between neighbouring frames.
  float y = 110;
  for (int i = 0; i < 3; ++i) {
    const Choice& c = kChoices[i];
    const int value = i + 1;
    // Built before its button, so that it is drawn behind it as a frame.
    engine::Image& frame =
        ui::Picture(scene, "Highlight", card,
                    {.offset = {0, y}, .size = glm::vec2(620, 140) + 24.0f}, "", palette::kInk, 82);
    // The frame measures 644 by 164, so it shows 12 beyond the button on every side, and its
    // radius of 82 is half its height. It takes no presses, so that rim is not clickable.
    frame.raycastTarget = false;
    frame.gameObject().SetActive(false);
    // Frames and faces are added in the same pass, so index i in both lists belongs to difficulty
    // i + 1.
    settings.DifficultyHighlights.emplace_back(frame.gameObject());
    // Call takes only handlers without arguments, so this closure is written out. It copies
    // `value`, since the loop's variables are gone by the time of a click.
    GameObject& button = Button(scene, texts, card, c.name, y, {620, 140}, c.key, c.color,
                                [ref = engine::Ref<SettingsHandler>(settings), value] {
                                  if (SettingsHandler* s = ref.get()) s->ClickToDifficulty(value);
                                });
    // The mark is a child of the button and the tick a child of the mark, so hiding the mark hides
    // the tick too. The handler is given the button's Image, not the mark, which has only its name
    // "Selected".
    GameObject& mark = ui::Picture(scene, "Selected", button.transform(),
                                   {.anchor = kRightMiddle, .offset = {-76, 0}, .size = {72, 72}},
                                   "circle", palette::kCard)
                           .gameObject();
    mark.GetComponent<engine::Image>()->raycastTarget = false;
    engine::Text& tick =
        ui::Label(scene, "Tick", mark.transform(), ui::Stretch(), "✓", 48, c.color);
    tick.bold = true;
    tick.raycastTarget = false;
    mark.SetActive(false);
    settings.DifficultyBtns.emplace_back(*button.GetComponent<engine::Image>());
    y -= 195;
  }
  CloseControl(scene, *panel, card);
  panel->SetActive(false);
  // Wired here because this panel did not exist when the settings were built. The search starts at
  // the settings screen and goes by the button's object name; if the name does not match, no
  // listener is added.
  if (engine::Button* open = FindButton(settings.SettingsScreen->transform(), "DifficultyButton")) {
    open->AddListener(ShowOnClick(*panel, true));
  }
}

// The start screen's settings and store buttons were built without a target.
void WireStartScreen(GameController& gc, SettingsHandler& settings) {
  // Without a start screen there is nothing to wire, and the menus stay built but unconnected to
  // it.
  engine::GameObject* start = gc.StartScreen.get();
  if (!start) return;
  if (engine::Button* button = FindButton(start->transform(), "SettingsButton")) {
    button->AddListener(Call(settings, &SettingsHandler::ckickToSetting));
  }
  if (engine::Button* button = FindButton(start->transform(), "PotionStoreButton")) {
    // The handle is set by BuildPotionStore; were it still empty, the button would get no listener
    // at all.
    if (GameObject* store = gc.PotionStoreScreen.get())
      button->AddListener(ShowOnClick(*store, true));
  }
}

}  // namespace

// Expects the start screen in the controller, so BuildFlowScreens comes first. The builders share
// one SettingsHandler and pass screens to one another through it and the controller, so their
// order matters.
void BuildMenuScreens(Scene& scene, GameController& gc, const GameSceneData& data,
                      const TextTable& texts) {
  // A canvas of their own, drawn after the start screen's: the menus open over it.
  GameObject& root = scene.CreateObject("MenusCanvas");
  root.AddComponent<engine::Canvas>().PlaceRoot();
  Transform& canvas = root.transform();
  // On an object of its own under the canvas, so it stays active while both of the screens it
  // serves are hidden.
  GameObject& settingsObject = scene.CreateObject("SettingsHandler", &canvas);
  auto& settings = settingsObject.AddComponent<SettingsHandler>();
  // Screens built later are drawn on top: the reward lies lowest, and the difficulty screen covers
  // the settings it is opened from.
  BuildDailyReward(scene, texts, canvas, gc, data);
  BuildPotionStore(scene, texts, canvas, gc, data);
  BuildSettings(scene, texts, canvas, settings);
  BuildDifficulty(scene, texts, canvas, settings);
  // Comes last because it needs the store's screen, which the controller holds only after
  // BuildPotionStore.
  WireStartScreen(gc, settings);
}

}  // namespace tessaro
