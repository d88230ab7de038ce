#include "game/replay/RunRecorder.h"

#include <bit>
#include <chrono>
#include <climits>
#include <random>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/platform/Device.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Canvas.h"
#include "game/core/ConstantVariable.h"
#include "game/core/PreferenceKeys.h"
#include "game/progression/LevelProgressManager.h"
#include "game/replay/RunOutbox.h"
#include "game/screens/ServiceScreens.h"
#include "game/services/AdManager.h"

namespace tessaro {

namespace {

// A run id comes from the operating system, not from the game's random source: drawing it
// there would change the course of every run after it.
// Written into `id`, which keeps its room.
void NewRunId(std::string& id) {
  std::random_device device;
  static constexpr char kHex[] = "0123456789abcdef";
  id.clear();
  for (int i = 0; i < 32; i += 8) {
    uint32_t word = device();
    for (int j = 0; j < 8; ++j, word >>= 4) id.push_back(kHex[word & 15]);
  }
}

bool IsStandardStep(float seconds) {
  return std::bit_cast<uint32_t>(seconds) == std::bit_cast<uint32_t>(RunRecord::kStepSeconds);
}

}  // namespace

RunRecord TakeRunStart(engine::Engine& engine, const std::string& dataVersion) {
  RunRecord start;
  start.buildVersion = TESSARO_VERSION;
  start.dataVersion = dataVersion;
  start.seed = static_cast<uint32_t>(engine.random().Range(0, INT_MAX));
  start.language = ConstantVariable::getLanguage;
  start.needStartScreen = ConstantVariable::needStartScreen;
  start.needToShowReview = ConstantVariable::needToShowReview;
  start.giveReward = ConstantVariable::giveReward;
  const engine::PreferenceStore& prefs = engine.prefs();
  for (uint32_t i = 0; i < keys::kAll.size(); ++i) {
    const PrefKey& key = keys::kAll[i];
    StoredValue v;
    v.key = i;
    v.present = prefs.HasKey(key.name);
    if (v.present && key.type == PrefType::Int) v.number = prefs.GetInt(key.name);
    if (v.present && key.type == PrefType::Float) {
      v.number = std::bit_cast<uint32_t>(prefs.GetFloat(key.name));
    }
    if (v.present && key.type == PrefType::Text) v.text = prefs.GetString(key.name);
    start.store.push_back(std::move(v));
  }
  return start;
}

void ApplyRunStart(engine::Engine& engine, const RunRecord& start) {
  ConstantVariable::getLanguage = start.language;
  ConstantVariable::needStartScreen = start.needStartScreen;
  ConstantVariable::needToShowReview = start.needToShowReview;
  ConstantVariable::giveReward = start.giveReward;
  engine::PreferenceStore& prefs = engine.prefs();
  for (const StoredValue& v : start.store) {
    if (!v.present || v.key >= keys::kAll.size()) continue;
    const PrefKey& key = keys::kAll[v.key];
    if (key.type == PrefType::Int) prefs.SetInt(key.name, static_cast<int>(v.number));
    if (key.type == PrefType::Float) {
      prefs.SetFloat(key.name, std::bit_cast<float>(static_cast<uint32_t>(v.number)));
    }
    if (key.type == PrefType::Text) prefs.SetString(key.name, v.text);
  }
}

void RunRecorder::Begin(RunRecord start) {
  record_ = std::move(start);
  record_.stepCount = 0;
  record_.inputs.clear();
  record_.lengths.clear();
  record_.adOutcomes.clear();
}

void RunRecorder::Awake() {
  awakeFrame_ = engine().time().frameCount;
  // Room for the touches of a long stay, made with the scene: a press during play then adds
  // to the record without going to the heap.
  constexpr size_t kInputsOfAStay = 8192;
  record_.inputs.reserve(kInputsOfAStay);
  // Steps that are not 1/60 s are rare (a slow frame, a window that slept); room for as many as
  // a record may hold keeps them off the heap. Past it the record still grows, exact.
  record_.lengths.reserve(RunRecordLimits{}.maxLengths);
  // The ad answers likewise: a byte each, as many as a record may hold.
  record_.adOutcomes.reserve(RunRecordLimits{}.maxAdOutcomes);
  // And for a finished run's record, as large as the outbox takes one: most of that room is
  // never written, so it costs little memory.
  record_.runId.reserve(kRunIdLength);
  finished_.runId.reserve(kRunIdLength);
  finished_.record.reserve(RunOutboxSettings{}.maxRecordBytes);
  // And for the runs of a long stay with their ids, so that a run's start adds none.
  runs_.reserve(kRunsOfAStay);
  spareIds_.resize(kRunsOfAStay);
  for (std::string& id : spareIds_) id.reserve(kRunIdLength);
  if (AdManager* ads = AdManager::Instance.get()) {
    adsRequested_ = ads->stats().requested;
    videosShown_ = ads->stats().videosShown;
    interstitialsShown_ = ads->stats().interstitialsShown;
  }
}

void RunRecorder::Start() {
  // Built by an asynchronous load, the scene starts in the frame that built it.
  record_.builtAsync = engine().time().frameCount == awakeFrame_;
}

void RunRecorder::Update() {
  const uint32_t step = record_.stepCount;
  const float seconds = engine().time().unscaledDeltaTime;
  if (!IsStandardStep(seconds)) record_.lengths.push_back({step, seconds});
  RecordInputs();
  NoteAdRequests();
  if (checkResume_ && !runs_.empty()) {
    // A resumed run has its counters back from the store by now; a new one starts at zero.
    const LevelProgressManager* p = progress.get();
    runs_.back().resumed = p && (p->Score() != 0 || p->Diamonds() != 0 || p->Coins() != 0);
    checkResume_ = false;
  }
  ++record_.stepCount;
}

bool RunRecorder::OutsideScreenUp() const {
  // Screens over the game that no replay shows (the leaderboard): the game sees no touch
  // while one is up. The break card is replayed from the ad answers, so its touches count.
  for (const engine::GameObject* root : engine().persistentScene().rootObjects()) {
    if (OverlayUp(*root) && root->GetComponent<engine::Canvas>() && root->name() != "BreakCard") {
      return true;
    }
  }
  return false;
}

void RunRecorder::RecordInputs() {
  engine::Input& input = engine().input();
  const uint32_t step = record_.stepCount;
  const bool outside = OutsideScreenUp();
  using Kind = StepInput::Kind;
  bool movedLast = false;
  glm::vec2 last{0.0f};
  for (const engine::PointerEvent& e : input.frameEvents()) {
    if (e.button != 0) continue;
    movedLast = false;
    if (e.kind == engine::PointerEvent::Kind::Move) {
      movedLast = true;
      last = e.position;
      continue;
    }
    const bool down = e.kind == engine::PointerEvent::Kind::Down;
    // Behind an outside screen only the release of a press the game saw is kept.
    if (outside && (down || !held_)) continue;
    record_.inputs.push_back({step, down ? Kind::Down : Kind::Up, e.position.x, e.position.y});
    held_ = down;
  }
  // Where a held pointer ends the step matters (is it over a button now?); a free one's not.
  if (movedLast && held_ && !outside) record_.inputs.push_back({step, Kind::Move, last.x, last.y});
  if (input.backPressed() && !outside) record_.inputs.push_back({step, Kind::Back, 0.0f, 0.0f});
}

void RunRecorder::NoteAdRequests() {
  const AdManager* ads = AdManager::Instance.get();
  if (!ads) return;
  const AdManager::Stats& s = ads->stats();
  uint64_t videos = s.videosShown - videosShown_;
  uint64_t interstitials = s.interstitialsShown - interstitialsShown_;
  for (uint64_t i = adsRequested_; i < s.requested; ++i) {
    AdOutcome o = AdOutcome::Nothing;
    if (videos > 0) {
      o = AdOutcome::Video;
      --videos;
    } else if (interstitials > 0) {
      o = AdOutcome::Interstitial;
      --interstitials;
    }
    record_.adOutcomes.push_back(o);
  }
  adsRequested_ = s.requested;
  videosShown_ = s.videosShown;
  interstitialsShown_ = s.interstitialsShown;
}

void RunRecorder::OnRunBegan(bool revived) {
  const bool resumedBefore = !runs_.empty() && runs_.back().resumed;
  Run& run = runs_.emplace_back();
  if (!spareIds_.empty()) {
    run.runId = std::move(spareIds_.back());
    spareIds_.pop_back();
  }
  if (replaying) {
    run.runId.clear();
  } else {
    NewRunId(run.runId);
  }
  run.beganStep = record_.stepCount;
  run.difficulty = static_cast<int>(ConstantVariable::gameDifficulty());
  // A revive goes on with the fallen run's counters: from a resumed run, they are the store's.
  run.resumed = revived && resumedBefore;
  checkResume_ = !revived;
  if (sink && !replaying) sink->RunBegan(run.runId, run.difficulty);
}

void RunRecorder::OnGameOver() {
  if (runs_.empty() || runs_.back().ended) return;
  NoteAdRequests();
  Run& run = runs_.back();
  run.ended = true;
  run.endedStep = record_.stepCount;
  run.score = progress ? progress->Score() : 0;
  if (replaying || !sink || run.resumed) return;
  // The record of this run is the scene's with the run's own fields: set in place, and encoded
  // into the room kept for it, so a game over copies nothing to the heap.
  record_.runId.assign(run.runId);
  record_.difficulty = run.difficulty;
  record_.runBeganStep = run.beganStep;
  finished_.runId.assign(run.runId);
  finished_.difficulty = run.difficulty;
  finished_.score = run.score;
  finished_.endedAtUnix = std::chrono::duration_cast<std::chrono::seconds>(
                              engine().device().clock().Now().time_since_epoch())
                              .count();
  EncodeRunRecord(record_, finished_.record);
  sink->RunEnded(finished_);
}

}  // namespace tessaro
