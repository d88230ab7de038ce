#include "game/screens/WorldBoardScreen.h"

#include <algorithm>
#include <string>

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

constexpr int kRowsPerBoard = 5;
constexpr float kRowStep = 80.0f;
// The names of the difficulties by GameDifficulty, as the device's board shows them.
constexpr const char* kDifficultyTexts[] = {"DifficultyNone", "Easy", "Medium", "Hard"};

// One board: its heading, its best runs and the player's place, from `top` down.
void AddPeriod(Scene& scene, engine::Transform& panel, const TextsIn& text, const char* name,
               const char* heading, const WorldBoardPeriod& period, float top) {
  ui::Label(scene, std::string(name) + "Heading", panel, {.offset = {0, top}, .size = {860, 60}},
            text(heading), 42, palette::kAccent)
      .bold = true;
  if (period.top.empty()) {
    ui::Label(scene, std::string(name) + "Empty", panel,
              {.offset = {0, top - kRowStep}, .size = {860, 70}}, text("WorldBoardEmpty"), 38,
              palette::kSoftInk);
  }
  const size_t rows = std::min(period.top.size(), static_cast<size_t>(kRowsPerBoard));
  for (size_t i = 0; i < rows; ++i) {
    const WorldEntry& entry = period.top[i];
    const float y = top - kRowStep * static_cast<float>(i + 1);
    GameObject& line = ui::Picture(scene, std::string(name) + "Row" + std::to_string(i + 1), panel,
                                   {.offset = {0, y}, .size = {860, 72}}, "",
                                   entry.you ? palette::kGold : palette::kTrack, 20)
                           .gameObject();
    const auto cell = [&](const char* cellName, float x, float width, const std::string& value,
                          engine::TextAlign align) {
      ui::Label(scene, cellName, line.transform(), {.offset = {x, 0}, .size = {width, 64}}, value,
                36, palette::kInk, align)
          .raycastTarget = false;
    };
    cell("Rank", -360, 110, std::to_string(entry.rank), engine::TextAlign::MiddleCenter);
    cell("Name", -40, 480, entry.name.empty() ? text("WorldBoardNoName") : entry.name,
         engine::TextAlign::MiddleLeft);
    cell("Score", 310, 200, std::to_string(entry.score), engine::TextAlign::MiddleRight);
  }
  const float rankY = top - kRowStep * static_cast<float>(std::max<size_t>(rows, 1) + 1);
  const std::string place = period.rank
                                ? FormatText(text("WorldBoardRank"), {std::to_string(*period.rank)})
                                : text("WorldBoardNoRank");
  ui::Label(scene, std::string(name) + "Rank", panel, {.offset = {0, rankY}, .size = {860, 60}},
            place, 38, palette::kAccent);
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
  if (showingEveryone_ || !board || !content) return;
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

void WorldBoardTabs::Show(const WorldBoardView& view) {
  view_ = view;
  GameObject* board = panel.get();
  if (!board || !texts) return;
  // The answer replaces whatever the panel showed: the old content goes at the end of the frame.
  for (engine::Transform* child : board->transform().children())
    engine().Destroy(child->gameObject());
  Scene& scene = board->scene();
  engine::Transform& p = board->transform();
  const TextsIn text{*texts, ConstantVariable::getLanguage};
  const size_t difficulty = static_cast<size_t>(std::clamp(view.difficulty, 0, 3));
  ui::Label(scene, "Title", p, {.offset = {0, 610}, .size = {860, 100}},
            FormatText(text("WorldBoardTitle"), {text(kDifficultyTexts[difficulty])}), 52,
            palette::kInk)
      .bold = true;
  if (view.state != WorldBoardView::State::Ready) {
    const bool asking = view.state == WorldBoardView::State::Asking;
    ui::Label(scene, "Status", p, {.offset = {0, 100}, .size = {760, 200}},
              text(asking ? "WorldBoardAsking" : "WorldBoardUnreachable"), 44, palette::kSoftInk);
    return;
  }
  AddPeriod(scene, p, text, "Today", "WorldBoardToday", view.today, 530);
  AddPeriod(scene, p, text, "AllTime", "WorldBoardAllTime", view.allTime, -10);
}

void AttachWorldBoard(engine::Engine& engine, const TextTable& texts, WorldBoard& world) {
  LeaderboardScreen* screen = engine.FindObjectOfType<LeaderboardScreen>();
  if (!screen) return;
  GameObject& root = screen->gameObject();
  if (root.GetComponent<WorldBoardTabs>()) return;  // a second press while it is up
  engine::Transform* shade = root.transform().Find("Shade");
  engine::Transform* card = shade ? shade->Find("Card") : nullptr;
  if (!card) return;
  Scene& scene = root.scene();
  const TextsIn text{texts, ConstantVariable::getLanguage};
  if (!world.configured()) {
    // On a plate of its own: the dimmed game behind the card may be light or dark.
    engine::Image& plate =
        ui::Picture(scene, "WorldBoardUnreachable", *card, {.offset = {0, 775}, .size = {940, 100}},
                    "", palette::kInk, 30);
    ui::Label(scene, "Text", plate.transform(), {.offset = {0, 0}, .size = {900, 90}},
              text("WorldBoardUnreachable"), 36, palette::kCard)
        .raycastTarget = false;
    return;
  }
  auto& tabs = root.AddComponent<WorldBoardTabs>();
  tabs.texts = &texts;
  tabs.card = engine::Ref<GameObject>(card->gameObject());
  GameObject& panel = ui::Element(scene, "WorldBoard", *card, ui::Stretch());
  panel.SetActive(false);
  tabs.panel = engine::Ref<GameObject>(panel);
  const engine::Ref<WorldBoardTabs> self(tabs);
  tabs.deviceTab = engine::Ref<GameObject>(
      ui::PushButton(scene, "DeviceTab", *card, {.offset = {-225, 780}, .size = {430, 110}},
                     text("BoardThisDevice"), palette::kAccent, [self] {
                       if (self) self->ClickToShowDevice();
                     }));
  tabs.everyoneTab = engine::Ref<GameObject>(
      ui::PushButton(scene, "EveryoneTab", *card, {.offset = {225, 780}, .size = {430, 110}},
                     text("BoardEveryone"), palette::kSoftAccent, [self] {
                       if (self) self->ClickToShowEveryone();
                     }));
  WorldBoardView asking;
  asking.difficulty = std::clamp(static_cast<int>(ConstantVariable::gameDifficulty()), 1, 3);
  tabs.Show(asking);
  world.Fetch(asking.difficulty, kRowsPerBoard, [self](const WorldBoardView& view) {
    if (WorldBoardTabs* shown = self.get()) shown->Show(view);
  });
}

}  // namespace tessaro
