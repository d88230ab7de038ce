// The screens of the local service stand-ins: the break card and the device's leaderboard.
#include "game/screens/ServiceScreens.h"

#include <chrono>
#include <cmath>
#include <initializer_list>
#include <string_view>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/platform/Device.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/art/Palette.h"
#include "game/core/ConstantVariable.h"
#include "game/screens/UiBuild.h"
#include "game/services/LeaderBoardManager.h"

namespace tessaro {

namespace {

using engine::GameObject;
using engine::Scene;
using ui::Place;

// A level's name in the language being shown; English when the language has none.
const std::string& InLanguage(const std::vector<std::string>& text) {
  const size_t language = static_cast<size_t>(std::max(ConstantVariable::getLanguage, 0));
  return language < text.size() ? text[language] : text.front();
}

// The tips of the day, "TipOfTheDay1" on, as many as the texts file holds.
int TipCount(const TextTable& texts) {
  int count = 0;
  while (texts.Has("TipOfTheDay" + std::to_string(count + 1))) ++count;
  return count;
}

// The names of the difficulties by GameDifficulty: None, EASY, MEDIUM, HARD.
constexpr const char* kDifficultyTexts[] = {"DifficultyNone", "Easy", "Medium", "Hard"};

// Puts `values` in place of "{0}", "{1}", ... of `format`, over `out` in the room it has: the
// break card's countdown is written again every second it shows.
template <class Values>
void FillInto(std::string& out, std::string_view format, const Values& values) {
  out.assign(format);
  size_t i = 0;
  for (const auto& value : values) {
    const std::string mark = "{" + std::to_string(i++) + "}";
    for (size_t at = out.find(mark); at != std::string::npos; at = out.find(mark, at)) {
      out.replace(at, mark.size(), value);
      at += std::string_view(value).size();
    }
  }
}

using Values = std::initializer_list<std::string_view>;

// Writes the text of `key` in the language shown over a kept label, and shows it or not.
void Put(engine::Text* label, const TextTable& texts, std::string_view key, bool shown = true) {
  if (!label) return;
  label->gameObject().SetActive(shown);
  if (shown) label->text.assign(texts.View(key, ConstantVariable::getLanguage));
}

// A kept button's caption, written again at each opening.
void PutCaption(engine::GameObject* button, const TextTable& texts, std::string_view key) {
  if (button) Put(&ui::Caption(*button), texts, key);
}

// A root canvas of its own in the scene that survives loads, drawn after the scene's; hidden
// until its screen opens.
GameObject& Overlay(engine::Engine& engine, const char* name) {
  GameObject& root = engine.persistentScene().CreateObject(name);
  root.AddComponent<engine::Canvas>().PlaceRoot();
  root.SetActive(false);
  return root;
}

// The overlay's dim layer over the whole screen, which takes every touch, and the card on it.
engine::Transform& ShadeAndCard(GameObject& root, const ui::Place& card) {
  Scene& scene = root.scene();
  GameObject& shade =
      ui::Picture(scene, "Shade", root.transform(), ui::Stretch(), "", palette::kDim).gameObject();
  return ui::Picture(scene, "Card", shade.transform(), card, "", palette::kCard, 44).transform();
}

uint64_t FrameOf(const engine::Component& component) {
  return component.engine().time().frameCount;
}

int64_t DaysSinceEpoch(engine::Engine& engine) {
  const auto now = engine.device().clock().Now();
  return std::chrono::duration_cast<std::chrono::hours>(now.time_since_epoch()).count() / 24;
}

BreakCard& KeptBreakCard(engine::Engine& engine) {
  if (BreakCard* card = engine.FindObjectOfType<BreakCard>()) return *card;
  BuildBreakCard(engine);
  return *engine.FindObjectOfType<BreakCard>();
}

LeaderboardScreen& KeptLeaderboardScreen(engine::Engine& engine) {
  if (LeaderboardScreen* screen = engine.FindObjectOfType<LeaderboardScreen>()) return *screen;
  BuildLeaderboardScreen(engine);
  return *engine.FindObjectOfType<LeaderboardScreen>();
}

}  // namespace

engine::Text& KeptLabel(Scene& scene, const char* name, engine::Transform& parent,
                        const Place& place, float fontSize, glm::vec4 color,
                        engine::TextAlign align) {
  engine::Text& label = ui::Label(scene, name, parent, place, "", fontSize, color, align);
  label.text.reserve(kKeptTextRoom);
  return label;
}

void BreakCard::Begin() {
  left_ = seconds;
  shownSeconds_ = -1;
  begun_ = true;
  done_ = false;
  ++openings_;
  openedInFrame_ = FrameOf(*this);
  wasPaused_ = engine().paused();
  engine().set_paused(true);
  Refresh();
  Silence();
}

bool BreakCard::up() const {
  return gameObject().activeSelf() || (closedInFrame_ != 0 && closedInFrame_ == FrameOf(*this));
}

void BreakCard::Update() {
  // A card that opened in this frame counts from the next, as one made in it would.
  if (!begun_ || done_ || openedInFrame_ == FrameOf(*this)) return;
  Silence();
  if (left_ > 0.0f) {
    // Game time stands still under the card; its own countdown runs on the clock.
    left_ -= engine().time().unscaledDeltaTime;
    Refresh();
  }
  // The figure drops at every whole second, and the close control comes at zero: a still
  // card must wake for each.
  if (left_ > 0.0f) engine().DueIn(left_ - (std::ceil(left_) - 1.0f));
}

void BreakCard::GiveTimeBack() {
  if (!begun_) return;
  begun_ = false;
  engine().set_paused(wasPaused_);
}

void BreakCard::OnDestroy() {
  GiveTimeBack();
}

void BreakCard::Refresh() {
  const bool open = closable();
  if (engine::Text* text = countdown.get()) {
    text->gameObject().SetActive(!open);
    const int whole = static_cast<int>(std::ceil(std::max(left_, 0.0f)));
    // Written again only when the figure drops: every frame between makes nothing new.
    if (whole != shownSeconds_) {
      const std::string figure = std::to_string(whole);
      FillInto(text->text, countdownFormat, Values{figure});
      shownSeconds_ = whole;
    }
  }
  if (GameObject* button = closeButton.get()) button->SetActive(open);
}

void BreakCard::Silence() {
  // The game keeps running underneath; only its sound is held back.
  for (engine::Component* c : engine().components()) {
    auto* source = dynamic_cast<engine::AudioSource*>(c);
    if (source && source->isPlaying()) source->Stop();
  }
}

void BreakCard::ClickToClose() {
  if (!closable() || done_) return;
  done_ = true;
  GiveTimeBack();
  gameObject().SetActive(false);
  closedInFrame_ = FrameOf(*this);
  // Taken out first: the callback may open the next break on this same card.
  BreakClosed run = std::move(closed.run);
  closed.run = nullptr;
  if (run) run();
}

void LeaderboardScreen::ClickToClose() {
  if (!gameObject().activeSelf()) return;
  gameObject().SetActive(false);
  closedInFrame_ = FrameOf(*this);
}

void LeaderboardScreen::ClickToSignIn() {
  // Closed first: a successful sign-in opens the board again, with the player signed in.
  ClickToClose();
  if (LeaderBoardManager* board = LeaderBoardManager::Instance.get()) board->LogIn();
}

bool LeaderboardScreen::up() const {
  return gameObject().activeSelf() || (closedInFrame_ != 0 && closedInFrame_ == FrameOf(*this));
}

BreakCard* ShownBreakCard(engine::Engine& engine) {
  BreakCard* card = engine.FindObjectOfType<BreakCard>();
  return card && card->up() ? card : nullptr;
}

LeaderboardScreen* ShownLeaderboardScreen(engine::Engine& engine) {
  LeaderboardScreen* screen = engine.FindObjectOfType<LeaderboardScreen>();
  return screen && screen->up() ? screen : nullptr;
}

bool OverlayUp(const GameObject& root) {
  if (root.activeSelf()) return true;
  if (const auto* card = root.GetComponent<BreakCard>()) return card->up();
  if (const auto* screen = root.GetComponent<LeaderboardScreen>()) return screen->up();
  return false;
}

void BuildBreakCard(engine::Engine& engine) {
  if (engine.FindObjectOfType<BreakCard>()) return;
  GameObject& root = Overlay(engine, "BreakCard");
  Scene& scene = root.scene();
  engine::Transform& c = ShadeAndCard(root, {.offset = {0, 40}, .size = {860, 860}});
  // Opaque enough to hide play and to take every touch meant for it.
  c.parent()->gameObject().GetComponent<engine::Image>()->color.w = 0.85f;
  auto& breakCard = root.AddComponent<BreakCard>();
  engine::Text& title =
      KeptLabel(scene, "Title", c, {.offset = {0, 320}, .size = {780, 110}}, 76, palette::kInk);
  title.bold = true;
  breakCard.title = title;
  breakCard.upNext =
      KeptLabel(scene, "UpNext", c, {.offset = {0, 215}, .size = {780, 70}}, 44, palette::kAccent);
  breakCard.tipTitle = KeptLabel(scene, "TipTitle", c, {.offset = {0, 100}, .size = {780, 60}}, 40,
                                 palette::kSoftInk);
  breakCard.tip =
      KeptLabel(scene, "Tip", c, {.offset = {0, -40}, .size = {720, 220}}, 44, palette::kInk);
  breakCard.countdownFormat.reserve(kKeptTextRoom);
  breakCard.countdown = KeptLabel(scene, "Countdown", c, {.offset = {0, -290}, .size = {780, 70}},
                                  42, palette::kSoftInk);
  const engine::Ref<BreakCard> self(breakCard);
  breakCard.closeButton = ui::PushButton(
      scene, "Close", c, {.offset = {0, -290}, .size = {420, 124}}, "", palette::kAccent, [self] {
        if (self) self->ClickToClose();
      });
  ui::Caption(*breakCard.closeButton).text.reserve(kKeptTextRoom);
}

void OpenBreakCard(engine::Engine& engine, float seconds, const TextTable& texts,
                   const LevelNames& levels, BreakClosed closed) {
  BreakCard& card = KeptBreakCard(engine);
  // One break at a time: a second one asked for meanwhile is over at once.
  if (card.up()) {
    if (closed) closed();
    return;
  }
  Put(card.title.get(), texts, "BreakTitle");
  const size_t level = static_cast<size_t>(std::max(ConstantVariable::CurrentLevel(), 0));
  if (engine::Text* upNext = card.upNext.get()) {
    upNext->gameObject().SetActive(level < levels.size());
    if (level < levels.size()) {
      FillInto(upNext->text, texts.View("BreakUpNext", ConstantVariable::getLanguage),
               Values{InLanguage(levels[level])});
    }
  }
  Put(card.tipTitle.get(), texts, "BreakTipTitle");
  const int tips = TipCount(texts);
  const std::string tipKey =
      tips > 0 ? "TipOfTheDay" + std::to_string(DaysSinceEpoch(engine) % tips + 1) : "";
  Put(card.tip.get(), texts, tipKey, tips > 0);
  PutCaption(card.closeButton.get(), texts, "Close");
  card.seconds = seconds;
  card.countdownFormat.assign(texts.View("BreakCountdown", ConstantVariable::getLanguage));
  card.closed.run = std::move(closed);
  card.gameObject().SetActive(true);
  card.Begin();
}

void BuildLeaderboardScreen(engine::Engine& engine) {
  if (engine.FindObjectOfType<LeaderboardScreen>()) return;
  GameObject& root = Overlay(engine, "LeaderboardScreen");
  Scene& scene = root.scene();
  engine::Transform& c = ShadeAndCard(root, {.offset = {0, 0}, .size = {940, 1400}});
  auto& screen = root.AddComponent<LeaderboardScreen>();
  engine::Text& title =
      KeptLabel(scene, "Title", c, {.offset = {0, 610}, .size = {860, 100}}, 60, palette::kInk);
  title.bold = true;
  screen.title_ = title;
  screen.empty_ =
      KeptLabel(scene, "Empty", c, {.offset = {0, 100}, .size = {760, 200}}, 44, palette::kSoftInk);
  screen.signedOut_ = KeptLabel(scene, "SignedOut", c, {.offset = {0, -470}, .size = {860, 70}}, 38,
                                palette::kSoftInk);
  screen.rows_.reserve(LeaderboardView::kMostRows);
  std::string name;
  for (size_t i = 0; i < LeaderboardView::kMostRows; ++i) {
    const float y = 480.0f - 92.0f * static_cast<float>(i);
    name = "Row" + std::to_string(i + 1);
    engine::Image& line =
        ui::Picture(scene, name, c, {.offset = {0, y}, .size = {860, 80}}, "", palette::kTrack, 20);
    const auto cell = [&](const char* cellName, float x, float width, engine::TextAlign align) {
      engine::Text& text =
          KeptLabel(scene, cellName, line.transform(), {.offset = {x, 0}, .size = {width, 70}}, 38,
                    palette::kInk, align);
      text.raycastTarget = false;
      return engine::Ref<engine::Text>(text);
    };
    LeaderboardScreen::Row& row = screen.rows_.emplace_back();
    row.line = line;
    row.rank = cell("Rank", -370, 80, engine::TextAlign::MiddleCenter);
    row.score = cell("Score", -220, 180, engine::TextAlign::MiddleRight);
    row.difficulty = cell("Difficulty", 20, 220, engine::TextAlign::MiddleCenter);
    row.date = cell("Date", 290, 260, engine::TextAlign::MiddleCenter);
  }
  screen.rankLine_ =
      KeptLabel(scene, "Rank", c, {.offset = {0, -470}, .size = {860, 70}}, 42, palette::kAccent);
  const engine::Ref<LeaderboardScreen> self(screen);
  // Named "Close" like every closable screen's control, so Esc and the back key find it.
  screen.closeButton = ui::PushButton(scene, "Close", c, {.offset = {0, -590}, .size = {400, 124}},
                                      "", palette::kAccent, [self] {
                                        if (self) self->ClickToClose();
                                      });
  ui::Caption(*screen.closeButton).text.reserve(kKeptTextRoom);
  screen.signIn_ = ui::PushButton(scene, "SignIn", c, {.offset = {-220, -590}, .size = {400, 124}},
                                  "", palette::kAccent, [self] {
                                    if (self) self->ClickToSignIn();
                                  });
  ui::Caption(*screen.signIn_).text.reserve(kKeptTextRoom);
}

void OpenLeaderboardScreen(engine::Engine& engine, const TextTable& texts,
                           const LeaderboardView& view) {
  LeaderboardScreen& screen = KeptLeaderboardScreen(engine);
  if (screen.up()) return;  // a second press while it opens
  Put(screen.title_.get(), texts, "LeaderboardTitle");
  // Scores are posted only while signed in: an empty board says so rather than ask for a
  // continue screen that would post nothing, and a signed-out one offers the sign-in.
  Put(screen.empty_.get(), texts, view.signedIn ? "LeaderboardEmpty" : "LeaderboardSignedOut",
      view.rows.empty());
  Put(screen.signedOut_.get(), texts, "LeaderboardSignedOut", !view.rows.empty() && !view.signedIn);
  const engine::Device& device = engine.device();
  const int language = ConstantVariable::getLanguage;
  for (size_t i = 0; i < screen.rows_.size(); ++i) {
    const LeaderboardScreen::Row& kept = screen.rows_[i];
    engine::Image* line = kept.line.get();
    if (!line) continue;
    // Rows past the board's end stay hidden: nothing of an earlier opening shows.
    line->gameObject().SetActive(i < view.rows.size());
    if (i >= view.rows.size()) continue;
    const ScoreRow& row = view.rows[i];
    const bool current = view.highlight && *view.highlight == row.id;
    line->color = current ? palette::kGold : palette::kTrack;
    const std::string when = device.FormatLocalDateTime(
        std::chrono::system_clock::time_point(std::chrono::seconds(row.playedAt)));
    const size_t difficulty = static_cast<size_t>(std::clamp(row.difficulty, 0, 3));
    const auto put = [](engine::Text* cell, std::string_view text) {
      if (cell) cell->text.assign(text);
    };
    put(kept.rank.get(), std::to_string(i + 1));
    put(kept.score.get(), std::to_string(row.score));
    put(kept.difficulty.get(), texts.View(kDifficultyTexts[difficulty], language));
    put(kept.date.get(), std::string_view(when).substr(0, 10));
  }
  if (engine::Text* rank = screen.rankLine_.get()) {
    const bool shown = view.rank > 0 && view.signedIn;
    rank->gameObject().SetActive(shown);
    if (shown) {
      FillInto(rank->text, texts.View("LeaderboardRank", language),
               Values{std::to_string(view.rank), std::to_string(view.total)});
    }
  }
  if (GameObject* close = screen.closeButton.get()) {
    ui::Rect(*close, {.offset = {view.signedIn ? 0.0f : 220.0f, -590}, .size = {400, 124}});
    close->GetComponent<engine::Image>()->color =
        view.signedIn ? palette::kAccent : palette::kSoftAccent;
    PutCaption(close, texts, "Close");
  }
  screen.signInButton = view.signedIn ? engine::Ref<GameObject>() : screen.signIn_;
  if (GameObject* signIn = screen.signIn_.get()) {
    signIn->SetActive(!view.signedIn);
    PutCaption(signIn, texts, "SignIn");
  }
  ++screen.openings_;
  screen.gameObject().SetActive(true);
}

}  // namespace tessaro
