/*
 * Gives the game static access to its stored preferences and converts vectors to and from the text
 * used in saves. Named getters and setters go through GetInt, GetFloat, GetString and their
 * setters, which reach the store of the one engine held in engine_. Bind must come before any of
 * them, or bound() throws. Numbers are checked against their key's range on reading, not on
 * writing. The vector functions need no engine.
 */
#include "game/core/ConstantVariable.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <set>
#include <stdexcept>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/UiSystem.h"
#include "game/core/ContinueData.h"

namespace tessaro {

// Reads the stored difficulty afresh at each call, so a changed setting takes effect at once.
int ByDifficulty(int easy, int medium, int hard) {
  switch (ConstantVariable::gameDifficulty()) {
    case GameDifficulty::EASY:
      return easy;
    case GameDifficulty::MEDIUM:
      return medium;
    case GameDifficulty::HARD:
      return hard;
    default:
      return 0;
  }
}

void ConstantVariable::Bind(engine::Engine& engine) {
  // Room set aside here lets HasContinueData read a saved run of up to that length without growing
  // the string.
  engine_ = &engine;
  // The start screen asks after every game over whether a saved run is there.
  readRoom_.reserve(kRunTextRoom);
}

void ConstantVariable::Unbind(engine::Engine& engine) {
  // Only the engine that is bound can unbind itself; one shut down after another was bound leaves
  // the newer binding alone.
  if (engine_ == &engine) engine_ = nullptr;
}

// Touches the in-memory flags only; stored preferences keep their values.
void ConstantVariable::ResetFlags() {
  getLanguage = 0;
  needToShowReview = false;
  needStartScreen = true;
  giveReward = false;
}

engine::Engine& ConstantVariable::bound() {
  if (!engine_) throw std::logic_error("ConstantVariable used before an engine was bound");
  return *engine_;
}

namespace {

// Each key whose stored value is beyond what the game writes is said once a process.
void SayOnce(engine::Engine& engine, const PrefKey& key, const std::string& stored,
             const std::string& read) {
  // Holds views, not copies, so a key's name must live as long as the process.
  static std::set<std::string_view> said;
  if (!said.insert(key.name).second) return;
  engine.log().Warn("Preferences: \"", key.name, "\" holds ", stored,
                    ", which the game never stores; reading it as ", read);
}

}  // namespace

// A value out of range falls back to the default for a choice and to the nearest bound for a
// quantity: with a range of 0 to 2 and default 1, a stored 7 reads as 1 for a choice and 2
// otherwise. The store itself is not rewritten.
int ConstantVariable::GetInt(const PrefKey& key) {
  const int stored = bound().prefs().GetInt(key.name, key.intDefault);
  if (stored >= key.intMin && stored <= key.intMax) return stored;
  const int read = key.choice ? key.intDefault : std::clamp(stored, key.intMin, key.intMax);
  SayOnce(bound(), key, std::to_string(stored), std::to_string(read));
  return read;
}
// Stored as given; a value outside the key's range is corrected by GetInt when read.
void ConstantVariable::SetInt(const PrefKey& key, int value) {
  bound().prefs().SetInt(key.name, value);
}
float ConstantVariable::GetFloat(const PrefKey& key) {
  const float stored = bound().prefs().GetFloat(key.name, key.floatDefault);
  if (stored >= key.floatMin && stored <= key.floatMax) return stored;  // false for a NaN
  // A timer of inf or NaN is no count at all: it starts again from its default.
  const float read =
      std::isfinite(stored) ? std::clamp(stored, key.floatMin, key.floatMax) : key.floatDefault;
  SayOnce(bound(), key, std::to_string(stored), std::to_string(read));
  return read;
}
void ConstantVariable::SetFloat(const PrefKey& key, float value) {
  bound().prefs().SetFloat(key.name, value);
}
// A key that was never stored reads as empty, the same as one holding an empty text.
std::string ConstantVariable::GetString(const PrefKey& key) {
  return bound().prefs().GetString(key.name, "");
}
void ConstantVariable::SetString(const PrefKey& key, const std::string& value) {
  bound().prefs().SetString(key.name, value);
}

void ConstantVariable::Commit(const engine::PreferenceBatch& change) {
  bound().prefs().Commit(change);
}

std::string ConstantVariable::ContinueData() {
  return GetString(keys::ContinueData);
}
// An empty text counts as no saved run. The text is read into the shared readRoom_, whose contents
// are replaced at each call.
bool ConstantVariable::HasContinueData() {
  bound().prefs().ReadString(keys::ContinueData.name, readRoom_);
  return !readRoom_.empty();
}
// Reads into the caller's string, so its capacity can be reused, unlike ContinueData, which
// returns a new one.
void ConstantVariable::ReadContinueData(std::string& into) {
  bound().prefs().ReadString(keys::ContinueData.name, into);
}
void ConstantVariable::set_ContinueData(const std::string& v) {
  SetString(keys::ContinueData, v);
}
GameDifficulty ConstantVariable::gameDifficulty() {
  // The cast relies on GetInt having already brought the number into the key's range.
  return static_cast<GameDifficulty>(GetInt(keys::gameDifficulty));
}
void ConstantVariable::set_gameDifficulty(GameDifficulty v) {
  SetInt(keys::gameDifficulty, static_cast<int>(v));
}
int ConstantVariable::tutorialComplete() {
  return GetInt(keys::tutorialComplete);
}
void ConstantVariable::set_tutorialComplete(int v) {
  SetInt(keys::tutorialComplete, v);
}
int ConstantVariable::TotalCoins() {
  return GetInt(keys::TotalCoins);
}
void ConstantVariable::set_TotalCoins(int v) {
  SetInt(keys::TotalCoins, v);
}
int ConstantVariable::revivePotion() {
  return GetInt(keys::revivePotion);
}
void ConstantVariable::set_revivePotion(int v) {
  SetInt(keys::revivePotion, v);
}
int ConstantVariable::CurrentLevel() {
  return GetInt(keys::Level);
}
void ConstantVariable::set_CurrentLevel(int v) {
  SetInt(keys::Level, v);
}
int ConstantVariable::CurrentStar() {
  return GetInt(keys::Star);
}
void ConstantVariable::set_CurrentStar(int v) {
  SetInt(keys::Star, v);
}

bool ConstantVariable::IsPointerOverUIObject() {
  return bound().ui().IsPointerOverUI();
}

void ConstantVariable::playSound(engine::AudioSource& source,
                                 const std::shared_ptr<const engine::AudioClip>& clip) {
  // Zero means sound is on. When it is off, the source keeps its earlier clip as well as staying
  // silent.
  if (GetInt(keys::Sound) != 0) return;
  source.clip = clip;
  source.Play();
}

namespace {

// One coordinate as C's "%.7G" writes it in the "C" locale.
void AppendCoordinate(std::string& out, float value) {
  // Seven significant digits, a sign, a point and an exponent fit easily: -1.234568e+07 takes 13
  // characters.
  std::array<char, 32> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                                    static_cast<double>(value), std::chars_format::general, 7);
  // Only the exponent letter is raised, so 12345678 becomes 1.234568E+07.
  for (char* p = buffer.data(); p != result.ptr; ++p) out.push_back(*p == 'e' ? 'E' : *p);
}

std::string_view Trim(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

std::optional<float> ParseCoordinate(std::string_view piece) {
  piece = Trim(piece);
  // from_chars accepts a minus but no plus, so one leading plus is dropped here.
  if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
  float value = 0.0f;
  const auto result = std::from_chars(piece.data(), piece.data() + piece.size(), value);
  // The whole piece must be a number: "1.5x" stops at the x and is refused, as are an empty piece
  // and a value too large for a float.
  if (result.ec != std::errc() || result.ptr != piece.data() + piece.size()) return std::nullopt;
  return value;
}

}  // namespace

std::string ConstantVariable::Vecter3Tostring(const glm::vec3& pos) {
  std::string text;
  AppendVecter3Text(pos, text);
  return text;
}

// Appends without clearing, so a longer text can be built up in one string.
void ConstantVariable::AppendVecter3Text(const glm::vec3& pos, std::string& out) {
  AppendCoordinate(out, pos.x);
  out.push_back(',');
  AppendCoordinate(out, pos.y);
  out.push_back(',');
  AppendCoordinate(out, pos.z);
}

std::optional<glm::vec3> ConstantVariable::TryStringToVecter3(const std::string& target) {
  glm::vec3 v{0.0f};
  std::string_view rest = target;
  for (int i = 0; i < 3; ++i) {
    const size_t comma = rest.find(',');
    // Only the last coordinate may end without a comma. Text after a third comma is ignored:
    // "1,2,3,4" reads as 1, 2, 3.
    if (comma == std::string_view::npos && i < 2) return std::nullopt;
    const auto value = ParseCoordinate(rest.substr(0, comma));
    if (!value) return std::nullopt;
    v[i] = *value;
    rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
  }
  return v;
}

// Unreadable text and a true "0,0,0" both give zero; a caller that must tell them apart needs
// TryStringToVecter3.
glm::vec3 ConstantVariable::stringToVecter3(const std::string& target) {
  return TryStringToVecter3(target).value_or(glm::vec3(0.0f));
}

}  // namespace tessaro
