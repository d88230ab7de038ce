/*
 * Adds a world board to the leaderboard screen's card and switches the card between the device's
 * own content and the world's. BuildWorldBoard makes the labels, rows and tabs once, hidden;
 * AttachWorldBoard readies them for one opening of the screen and sends the request, and its
 * answer comes back through Show, which fills the kept parts. The two click handlers only change
 * what is visible, so an answer may arrive while either tab is chosen. The number of the screen's
 * opening ties setup and answer together.
 */
#include "game/screens/WorldBoardScreen.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/core/Engine.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/art/Palette.h"
#include "game/core/ConstantVariable.h"
#include "game/core/TextFormat.h"
#include "game/screens/ServiceScreens.h"
#include "game/screens/UiBuild.h"

namespace tessaro {

namespace {

using engine::GameObject;
using engine::Scene;

constexpr int kRowsPerBoard = WorldBoardTabs::kRowsPerBoard;
constexpr float kRowStep = 80.0f;
// The names of the difficulties by GameDifficulty, as the device's board shows them.
constexpr const char* kDifficultyTexts[] = {"DifficultyNone", "Easy", "Medium", "Hard"};

std::string_view View(const TextTable& texts, std::string_view key) {
  return texts.View(key, ConstantVariable::getLanguage);
}

// A kept label shown with `text`, or hidden.
void Put(engine::Text* label, std::string_view text, bool shown = true) {
  // A hidden label keeps its old text, so each caller must pass the text again when it shows the
  // label.
  if (!label) return;
  label->gameObject().SetActive(shown);
  if (shown) label->text.assign(text);
}

void Recolour(GameObject* button, bool on) {
  if (!button) return;
  if (auto* face = button->GetComponent<engine::Image>()) {
    face->color = on ? palette::kAccent : palette::kSoftAccent;
  }
}

}  // namespace

void WorldBoardTabs::ClickToShowEveryone() {
  GameObject* board = panel.get();
  GameObject* content = card.get();
  // Without the tabs attached there is no world board to show, and a second press must not rebuild
  // hidden_: the card's content is already inactive by then, so the list would come out empty and
  // nothing could be given back.
  if (!attached_ || showingEveryone_ || !board || !content) return;
  showingEveryone_ = true;
  hidden_.clear();
  // The screen's own controls (close, sign in) stay; its board gives way to the world's.
  const LeaderboardScreen* screen = gameObject().GetComponent<LeaderboardScreen>();
  const GameObject* close = screen ? screen->closeButton.get() : nullptr;
  const GameObject* signIn = screen ? screen->signInButton.get() : nullptr;
  for (engine::Transform* child : content->transform().children()) {
    GameObject& object = child->gameObject();
    const bool kept = &object == board || &object == deviceTab.get() ||
                      &object == everyoneTab.get() || &object == close || &object == signIn;
    // Objects that are already inactive are left out of the list, so going back does not switch on
    // something the screen itself had hidden. The plate with the unreachable line is one of these
    // while the tabs are up.
    if (kept || !object.activeSelf()) continue;
    object.SetActive(false);
    hidden_.emplace_back(object);
  }
  board->SetActive(true);
  MarkTabs();
}

void WorldBoardTabs::ClickToShowDevice() {
  if (!showingEveryone_) return;
  showingEveryone_ = false;
  if (GameObject* board = panel.get()) board->SetActive(false);
  // Gives back exactly what ClickToShowEveryone hid. Each reference is tested, as an object may
  // have gone in the meantime.
  for (const auto& object : hidden_) {
    if (GameObject* shown = object.get()) shown->SetActive(true);
  }
  hidden_.clear();
  MarkTabs();
}

void WorldBoardTabs::MarkTabs() {
  Recolour(deviceTab.get(), !showingEveryone_);
  Recolour(everyoneTab.get(), showingEveryone_);
}

// `top` is the heading's height above the panel's centre, and must match the one BuildWorldBoard
// laid this period out with, since only the place line is moved here.
void WorldBoardTabs::FillPeriod(const Period& kept, const char* heading,
                                const WorldBoardPeriod& period, float top) {
  Put(kept.heading.get(), View(*texts, heading));
  Put(kept.empty.get(), View(*texts, "WorldBoardEmpty"), period.top.empty());
  // Entries beyond the kept rows are dropped, and rows beyond the entries are hidden. The cells
  // are children of their line, so hiding the line hides them too.
  const size_t rows = std::min(period.top.size(), static_cast<size_t>(kRowsPerBoard));
  for (size_t i = 0; i < static_cast<size_t>(kRowsPerBoard); ++i) {
    const Row& row = kept.rows[i];
    engine::Image* line = row.line.get();
    if (!line) continue;
    line->gameObject().SetActive(i < rows);
    if (i >= rows) continue;
    const WorldEntry& entry = period.top[i];
    line->color = entry.you ? palette::kGold : palette::kTrack;
    Put(row.rank.get(), std::to_string(entry.rank));
    Put(row.name.get(), entry.name.empty() ? View(*texts, "WorldBoardNoName") : entry.name);
    Put(row.score.get(), std::to_string(entry.score));
  }
  if (engine::Text* place = kept.place.get()) {
    // The place line follows the last row in use. From 530, five rows put it at 530 - 80 * 6 = 50
    // and two rows at 290; an empty board counts as one row, for the line that says so, which
    // gives 370.
    const float y = top - kRowStep * static_cast<float>(std::max<size_t>(rows, 1) + 1);
    ui::Rect(place->gameObject(), {.offset = {0, y}, .size = {860, 60}});
    place->gameObject().SetActive(true);
    if (period.rank) {
      FormatTextInto(place->text, View(*texts, "WorldBoardRank"),
                     std::initializer_list<std::string_view>{std::to_string(*period.rank)});
    } else {
      place->text.assign(View(*texts, "WorldBoardNoRank"));
    }
  }
}

void WorldBoardTabs::Show(const WorldBoardView& view) {
  // Kept before the checks, so view() gives the latest answer even when there is no panel to fill.
  view_ = view;
  if (!panel || !texts) return;
  // The answer replaces whatever the panel showed.
  const size_t difficulty = static_cast<size_t>(std::clamp(view.difficulty, 0, 3));
  if (engine::Text* title = title_.get()) {
    title->gameObject().SetActive(true);
    FormatTextInto(
        title->text, View(*texts, "WorldBoardTitle"),
        std::initializer_list<std::string_view>{View(*texts, kDifficultyTexts[difficulty])});
  }
  const bool ready = view.state == WorldBoardView::State::Ready;
  const bool asking = view.state == WorldBoardView::State::Asking;
  // One label serves both waiting and failure: a state that is neither Ready nor Asking reads as
  // unreachable.
  Put(status_.get(), View(*texts, asking ? "WorldBoardAsking" : "WorldBoardUnreachable"), !ready);
  // Both periods are cleared first, so that no rows of an earlier answer stay under the status
  // line. FillPeriod switches back on what a ready answer needs.
  for (const Period* kept : {&today_, &allTime_}) {
    const auto hide = [](const auto& ref) {
      if (auto* part = ref.get()) part->gameObject().SetActive(false);
    };
    hide(kept->heading);
    hide(kept->empty);
    hide(kept->place);
    for (const Row& row : kept->rows) hide(row.line);
  }
  if (!ready) return;
  FillPeriod(today_, "WorldBoardToday", view.today, 530);
  FillPeriod(allTime_, "WorldBoardAllTime", view.allTime, -10);
}

void BuildWorldBoard(engine::Engine& engine) {
  BuildLeaderboardScreen(engine);
  LeaderboardScreen* screen = engine.FindObjectOfType<LeaderboardScreen>();
  if (!screen) return;
  GameObject& root = screen->gameObject();
  // The component marks the screen as built, so calling this again adds no second set of parts.
  if (root.GetComponent<WorldBoardTabs>()) return;
  engine::Transform* shade = root.transform().Find("Shade");
  engine::Transform* card = shade ? shade->Find("Card") : nullptr;
  if (!card) return;
  Scene& scene = root.scene();
  auto& tabs = root.AddComponent<WorldBoardTabs>();
  // On a plate of its own: the dimmed game behind the card may be light or dark.
  engine::Image& plate =
      ui::Picture(scene, "WorldBoardUnreachable", *card, {.offset = {0, 775}, .size = {940, 100}},
                  "", palette::kInk, 30);
  KeptLabel(scene, "Text", plate.transform(), {.offset = {0, 0}, .size = {900, 90}}, 36,
            palette::kCard)
      .raycastTarget = false;
  // The plate covers the same strip as the tabs, 725 to 825 against their 725 to 835, so only one
  // of the two may be active. AttachWorldBoard picks which.
  plate.gameObject().SetActive(false);
  tabs.unreachable_ = engine::Ref<GameObject>(plate.gameObject());
  tabs.card = engine::Ref<GameObject>(card->gameObject());
  // Room for the card's children and some to spare, taken now so that a press on the tab need not
  // allocate while it fills the list.
  tabs.hidden_.reserve(card->childCount() + 8);

  GameObject& panel = ui::Element(scene, "WorldBoard", *card, ui::Stretch());
  panel.SetActive(false);
  tabs.panel = engine::Ref<GameObject>(panel);
  engine::Transform& p = panel.transform();
  engine::Text& title =
      KeptLabel(scene, "Title", p, {.offset = {0, 610}, .size = {860, 100}}, 52, palette::kInk);
  title.bold = true;
  tabs.title_ = title;
  tabs.status_ = KeptLabel(scene, "Status", p, {.offset = {0, 100}, .size = {760, 200}}, 44,
                           palette::kSoftInk);
  // Lays out one period downwards from its heading. With five rows from 530 the rows sit at 450 to
  // 130 and the place line at 50, its lower edge at 20, just where the heading at -10 has its
  // upper edge. More rows or a larger step would make the two periods overlap.
  const auto period = [&](WorldBoardTabs::Period& kept, const std::string& name, float top) {
    engine::Text& heading =
        KeptLabel(scene, (name + "Heading").c_str(), p, {.offset = {0, top}, .size = {860, 60}}, 42,
                  palette::kAccent);
    heading.bold = true;
    kept.heading = heading;
    kept.empty =
        KeptLabel(scene, (name + "Empty").c_str(), p,
                  {.offset = {0, top - kRowStep}, .size = {860, 70}}, 38, palette::kSoftInk);
    for (int i = 0; i < kRowsPerBoard; ++i) {
      const float y = top - kRowStep * static_cast<float>(i + 1);
      engine::Image& line =
          ui::Picture(scene, name + "Row" + std::to_string(i + 1), p,
                      {.offset = {0, y}, .size = {860, 72}}, "", palette::kTrack, 20);
      // Positions are measured from the middle of a line that runs from -430 to 430: the rank
      // takes -415 to -305, the name -280 to 200 and the score 210 to 410, so the columns do not
      // touch.
      const auto cell = [&](const char* cellName, float x, float width, engine::TextAlign align) {
        engine::Text& text =
            KeptLabel(scene, cellName, line.transform(), {.offset = {x, 0}, .size = {width, 64}},
                      36, palette::kInk, align);
        text.raycastTarget = false;
        return engine::Ref<engine::Text>(text);
      };
      WorldBoardTabs::Row& row = kept.rows[i];
      row.line = line;
      row.rank = cell("Rank", -360, 110, engine::TextAlign::MiddleCenter);
      row.name = cell("Name", -40, 480, engine::TextAlign::MiddleLeft);
      row.score = cell("Score", 310, 200, engine::TextAlign::MiddleRight);
    }
    // Only a first position; FillPeriod moves the label once it knows how many rows are in use.
    kept.place =
        KeptLabel(scene, (name + "Rank").c_str(), p,
                  {.offset = {0, top - kRowStep * 2}, .size = {860, 60}}, 38, palette::kAccent);
  };
  period(tabs.today_, "Today", 530);
  period(tabs.allTime_, "AllTime", -10);

  // The handlers hold a reference they can test, so a press does nothing once the tabs are gone.
  const engine::Ref<WorldBoardTabs> self(tabs);
  tabs.deviceTab = engine::Ref<GameObject>(
      ui::PushButton(scene, "DeviceTab", *card, {.offset = {-225, 780}, .size = {430, 110}}, "",
                     palette::kAccent, [self] {
                       if (self) self->ClickToShowDevice();
                     }));
  tabs.everyoneTab = engine::Ref<GameObject>(
      ui::PushButton(scene, "EveryoneTab", *card, {.offset = {225, 780}, .size = {430, 110}}, "",
                     palette::kSoftAccent, [self] {
                       if (self) self->ClickToShowEveryone();
                     }));
  for (GameObject* tab : {tabs.deviceTab.get(), tabs.everyoneTab.get()}) {
    // The captions are made empty and get their words in AttachWorldBoard, in the language of that
    // moment.
    ui::Caption(*tab).text.reserve(kKeptTextRoom);
    tab->SetActive(false);
  }
}

void AttachWorldBoard(engine::Engine& engine, const TextTable& texts, WorldBoard& world) {
  LeaderboardScreen* screen = ShownLeaderboardScreen(engine);
  // Nothing is set up unless the screen is up, because the setup belongs to one opening of it.
  if (!screen || !screen->gameObject().activeSelf()) return;
  GameObject& root = screen->gameObject();
  if (!root.GetComponent<WorldBoardTabs>()) BuildWorldBoard(engine);
  WorldBoardTabs* kept = root.GetComponent<WorldBoardTabs>();
  if (!kept || kept->attachedTo_ == screen->openings()) return;  // a second press while it is up
  WorldBoardTabs& tabs = *kept;
  // Recorded before the service is looked at, so a repeated call during this opening ends early
  // with or without a service.
  tabs.attachedTo_ = screen->openings();
  tabs.texts = &texts;
  // The screen has just shown its own content afresh: nothing is left to give back.
  tabs.showingEveryone_ = false;
  tabs.hidden_.clear();
  if (GameObject* board = tabs.panel.get()) board->SetActive(false);
  tabs.attached_ = world.configured();
  if (GameObject* plate = tabs.unreachable_.get()) {
    plate->SetActive(!tabs.attached_);
    if (engine::Transform* line = plate->transform().Find("Text")) {
      Put(line->gameObject().GetComponent<engine::Text>(), View(texts, "WorldBoardUnreachable"));
    }
  }
  for (GameObject* tab : {tabs.deviceTab.get(), tabs.everyoneTab.get()}) {
    if (tab) tab->SetActive(tabs.attached_);
  }
  // Without a service the card keeps the device's content, and no request is sent.
  if (!tabs.attached_) return;
  if (GameObject* tab = tabs.deviceTab.get())
    ui::Caption(*tab).text.assign(View(texts, "BoardThisDevice"));
  if (GameObject* tab = tabs.everyoneTab.get())
    ui::Caption(*tab).text.assign(View(texts, "BoardEveryone"));
  tabs.MarkTabs();
  WorldBoardView asking;
  // The request needs a real difficulty, so 0, the entry for none, is asked for as 1, Easy.
  asking.difficulty = std::clamp(static_cast<int>(ConstantVariable::gameDifficulty()), 1, 3);
  // Shown before the request goes out, so that an answer given at once would replace this view and
  // not be overwritten by it.
  tabs.Show(asking);
  // An answer for an earlier opening of the screen is not shown on this one.
  const engine::Ref<WorldBoardTabs> self(tabs);
  world.Fetch(asking.difficulty, kRowsPerBoard,
              [self, opening = tabs.attachedTo_](const WorldBoardView& view) {
                WorldBoardTabs* shown = self.get();
                if (shown && shown->attachedTo_ == opening) shown->Show(view);
              });
}

}  // namespace tessaro
