#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro {

// One preference value as the scene found it when it was built. `present` false: the key was
// absent, so its readers took their default.
struct StoredValue {
  uint32_t key = 0;  // index into keys::kAll; recorded by the key's name
  bool present = false;
  int64_t number = 0;  // an integer key's value, or a float key's bits
  std::string text;
};

// What the player did in one simulation step that the game reads: pointer presses and
// releases (with where), the last position of a held pointer, and the back key.
struct StepInput {
  enum class Kind : uint8_t { Down = 0, Up = 1, Move = 2, Back = 3 };
  uint32_t step = 0;
  Kind kind = Kind::Down;
  float x = 0.0f;  // canvas units; unused for Back
  float y = 0.0f;
};

// A step whose length is not the standard 1/60 s (a window that slept, a slow frame).
struct StepLength {
  uint32_t step = 0;
  float seconds = 0.0f;
};

// What each request for an ad break came to, in the order they were asked for. The ad
// networks are outside the game, so their answers are inputs like the player's presses.
enum class AdOutcome : uint8_t { Nothing = 0, Video = 1, Interstitial = 2 };

// Everything a run of the scene "Game" depends on, from the build of the scene that held it:
// the random source's seed (set when the scene is built), the stored values and the
// launch-wide flags the scene read, and then, step by step, the inputs. Replaying it with
// the same build and data gives every landing, pickup and the score again.
struct RunRecord {
  static constexpr uint32_t kFormat = 1;
  std::string buildVersion;  // the game's version
  std::string dataVersion;   // DataVersion() of the data folder it ran with
  std::string runId;         // 32 lowercase hex digits
  uint32_t seed = 0;
  int difficulty = 0;       // at the run's start
  bool builtAsync = false;  // the scene came by an asynchronous load (from boot or tutorial)
  int language = 0;
  bool needStartScreen = true;
  bool needToShowReview = false;
  bool giveReward = false;
  std::vector<StoredValue> store;
  uint32_t runBeganStep = 0;        // the step in which play began (start, restart or revive)
  uint32_t stepCount = 0;           // steps simulated, the run's last one included
  std::vector<StepInput> inputs;    // by step, in order
  std::vector<StepLength> lengths;  // only the steps that are not 1/60 s
  std::vector<AdOutcome> adOutcomes;

  // The standard step and the seconds the steps from `from` up to the end cover.
  static constexpr float kStepSeconds = 1.0f / 60.0f;
  double SecondsFrom(uint32_t from) const;
};

// Limits of the decoder: beyond them a record is refused before anything is allocated for it.
struct RunRecordLimits {
  uint32_t maxSteps = 60 * 60 * 60;  // an hour of standard steps
  uint32_t maxInputs = 200000;
  uint32_t maxLengths = 20000;
  uint32_t maxAdOutcomes = 1000;
  uint32_t maxText = 64 * 1024;
};

std::string EncodeRunRecord(const RunRecord& record);
// The same bytes into `out`, replacing what it held, in the room it already has.
void EncodeRunRecord(const RunRecord& record, std::string& out);

struct DecodeResult {
  std::optional<RunRecord> record;
  // Why it was refused: "malformed" (not a record, truncated, inconsistent) or "too_long".
  std::string error;
};
// Safe on any bytes: never reads past `bytes`, never allocates more than the limits allow.
DecodeResult DecodeRunRecord(std::string_view bytes, const RunRecordLimits& limits = {});

}  // namespace tessaro
