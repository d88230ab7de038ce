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
void FillInto(std::string& out, const std::string& format, const Values& values) {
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

std::string Fill(const std::string& format, const std::vector<std::string>& values) {
  std::string out;
  FillInto(out, format, values);
  return out;
}

// A root canvas of its own in the scene that survives loads, drawn after the scene's.
GameObject& Overlay(engine::Engine& engine, const char* name) {
  GameObject& root = engine.persistentScene().CreateObject(name);
  root.AddComponent<engine::Canvas>().PlaceRoot();
  return root;
}

int64_t DaysSinceEpoch(engine::Engine& engine) {
  const auto now = engine.device().clock().Now();
  return std::chrono::duration_cast<std::chrono::hours>(now.time_since_epoch()).count() / 24;
}

}  // namespace

void BreakCard::Begin() {
  left_ = seconds;
  shownSeconds_ = -1;
  begun_ = true;
  wasPaused_ = engine().paused();
  engine().set_paused(true);
  Refresh();
  Silence();
}

void BreakCard::Update() {
  if (!begun_ || done_) return;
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
      FillInto(text->text, countdownFormat, std::initializer_list<std::string_view>{figure});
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
  engine().Destroy(gameObject());
  if (closed.run) closed.run();
}

void LeaderboardScreen::ClickToClose() {
  engine().Destroy(gameObject());
}

void LeaderboardScreen::ClickToSignIn() {
  // Closed first: a successful sign-in opens the board again, with the player signed in.
  ClickToClose();
  if (LeaderBoardManager* board = LeaderBoardManager::Instance.get()) board->LogIn();
}

void OpenBreakCard(engine::Engine& engine, float seconds, const TextTable& texts,
                   const LevelNames& levels, BreakClosed closed) {
  // One break at a time: a second one asked for meanwhile is over at once.
  if (engine.FindObjectOfType<BreakCard>()) {
    if (closed) closed();
    return;
  }
  const TextsIn text{texts, ConstantVariable::getLanguage};
  GameObject& root = Overlay(engine, "BreakCard");
  Scene& scene = root.scene();
  // Opaque enough to hide play and to take every touch meant for it.
  GameObject& shade =
      ui::Picture(scene, "Shade", root.transform(), ui::Stretch(), "", palette::kDim).gameObject();
  shade.GetComponent<engine::Image>()->color.w = 0.85f;
  engine::Image& card =
      ui::Picture(scene, "Card", shade.transform(), {.offset = {0, 40}, .size = {860, 860}}, "",
                  palette::kCard, 44);
  engine::Transform& c = card.transform();
  ui::Label(scene, "Title", c, {.offset = {0, 320}, .size = {780, 110}}, text("BreakTitle"), 76,
            palette::kInk)
      .bold = true;
  const size_t level = static_cast<size_t>(std::max(ConstantVariable::CurrentLevel(), 0));
  if (level < levels.size()) {
    ui::Label(scene, "UpNext", c, {.offset = {0, 215}, .size = {780, 70}},
              Fill(text("BreakUpNext"), {InLanguage(levels[level])}), 44, palette::kAccent);
  }
  ui::Label(scene, "TipTitle", c, {.offset = {0, 100}, .size = {780, 60}}, text("BreakTipTitle"),
            40, palette::kSoftInk);
  if (const int tips = TipCount(texts); tips > 0) {
    const int64_t tip = DaysSinceEpoch(engine) % tips;
    ui::Label(scene, "Tip", c, {.offset = {0, -40}, .size = {720, 220}},
              text("TipOfTheDay" + std::to_string(tip + 1)), 44, palette::kInk);
  }

  auto& breakCard = root.AddComponent<BreakCard>();
  breakCard.seconds = seconds;
  breakCard.countdownFormat = text("BreakCountdown");
  breakCard.closed.run = std::move(closed);
  breakCard.countdown = ui::Label(scene, "Countdown", c, {.offset = {0, -290}, .size = {780, 70}},
                                  "", 42, palette::kSoftInk);
  const engine::Ref<BreakCard> self(breakCard);
  breakCard.closeButton =
      ui::PushButton(scene, "Close", c, {.offset = {0, -290}, .size = {420, 124}}, text("Close"),
                     palette::kAccent, [self] {
                       if (self) self->ClickToClose();
                     });
  breakCard.Begin();
}

void OpenLeaderboardScreen(engine::Engine& engine, const TextTable& texts,
                           const LeaderboardView& view) {
  if (engine.FindObjectOfType<LeaderboardScreen>()) return;  // a second press while it opens
  const TextsIn text{texts, ConstantVariable::getLanguage};
  GameObject& root = Overlay(engine, "LeaderboardScreen");
  Scene& scene = root.scene();
  GameObject& shade =
      ui::Picture(scene, "Shade", root.transform(), ui::Stretch(), "", palette::kDim).gameObject();
  engine::Image& card =
      ui::Picture(scene, "Card", shade.transform(), {.offset = {0, 0}, .size = {940, 1400}}, "",
                  palette::kCard, 44);
  engine::Transform& c = card.transform();
  ui::Label(scene, "Title", c, {.offset = {0, 610}, .size = {860, 100}}, text("LeaderboardTitle"),
            60, palette::kInk)
      .bold = true;
  // Scores are posted only while signed in: an empty board says so rather than ask for a
  // continue screen that would post nothing, and a signed-out one offers the sign-in.
  if (view.rows.empty()) {
    ui::Label(scene, "Empty", c, {.offset = {0, 100}, .size = {760, 200}},
              text(view.signedIn ? "LeaderboardEmpty" : "LeaderboardSignedOut"), 44,
              palette::kSoftInk);
  } else if (!view.signedIn) {
    ui::Label(scene, "SignedOut", c, {.offset = {0, -470}, .size = {860, 70}},
              text("LeaderboardSignedOut"), 38, palette::kSoftInk);
  }
  const engine::Device& device = engine.device();
  for (size_t i = 0; i < view.rows.size(); ++i) {
    const ScoreRow& row = view.rows[i];
    const float y = 480.0f - 92.0f * static_cast<float>(i);
    const bool current = view.highlight && *view.highlight == row.id;
    GameObject& line =
        ui::Picture(scene, "Row" + std::to_string(i + 1), c, {.offset = {0, y}, .size = {860, 80}},
                    "", current ? palette::kGold : palette::kTrack, 20)
            .gameObject();
    const glm::vec4 ink = palette::kInk;
    const std::string when = device.FormatLocalDateTime(
        std::chrono::system_clock::time_point(std::chrono::seconds(row.playedAt)));
    const size_t difficulty = static_cast<size_t>(std::clamp(row.difficulty, 0, 3));
    const auto cell = [&](const char* name, float x, float width, const std::string& text,
                          engine::TextAlign align) {
      ui::Label(scene, name, line.transform(), {.offset = {x, 0}, .size = {width, 70}}, text, 38,
                ink, align)
          .raycastTarget = false;
    };
    cell("Rank", -370, 80, std::to_string(i + 1), engine::TextAlign::MiddleCenter);
    cell("Score", -220, 180, std::to_string(row.score), engine::TextAlign::MiddleRight);
    cell("Difficulty", 20, 220, text(kDifficultyTexts[difficulty]),
         engine::TextAlign::MiddleCenter);
    cell("Date", 290, 260, when.substr(0, 10), engine::TextAlign::MiddleCenter);
  }
  if (view.rank > 0 && view.signedIn) {
    ui::Label(
        scene, "Rank", c, {.offset = {0, -470}, .size = {860, 70}},
        Fill(text("LeaderboardRank"), {std::to_string(view.rank), std::to_string(view.total)}), 42,
        palette::kAccent);
  }
  auto& screen = root.AddComponent<LeaderboardScreen>();
  const engine::Ref<LeaderboardScreen> self(screen);
  // Named "Close" like every closable screen's control, so Esc and the back key find it.
  const float closeX = view.signedIn ? 0.0f : 220.0f;
  screen.closeButton = ui::PushButton(
      scene, "Close", c, {.offset = {closeX, -590}, .size = {400, 124}}, text("Close"),
      view.signedIn ? palette::kAccent : palette::kSoftAccent, [self] {
        if (self) self->ClickToClose();
      });
  if (!view.signedIn) {
    screen.signInButton =
        ui::PushButton(scene, "SignIn", c, {.offset = {-220, -590}, .size = {400, 124}},
                       text("SignIn"), palette::kAccent, [self] {
                         if (self) self->ClickToSignIn();
                       });
  }
}

}  // namespace tessaro
