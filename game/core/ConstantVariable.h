#pragma once

#include <memory>
#include <optional>
#include <string>

#include <glm/vec3.hpp>

#include "engine/prefs/PreferenceBatch.h"
#include "game/core/GameTypes.h"
#include "game/core/PreferenceKeys.h"

namespace engine {
class AudioSource;
class Engine;
struct AudioClip;
}  // namespace engine

namespace tessaro {

// The amount that goes with the chosen difficulty; None (and any other value) earns nothing.
int ByDifficulty(int easy, int medium, int hard);

// The game's shared state: process-wide flags that carry decisions across scene loads, typed
// properties over the preference store (every read and write goes to the store, nothing is
// cached), and a few helpers used everywhere. The services behind it come from the engine
// that `Bind` names; tests bind their own engine.
class ConstantVariable {
 public:
  ConstantVariable() = delete;

  static void Bind(engine::Engine& engine);
  static void Unbind(engine::Engine& engine);
  // Puts the process-wide flags back to their values at process start (tests only).
  static void ResetFlags();

  // Process-wide flags.
  static inline int getLanguage = 0;  // 0 English, 1 Chinese
  static inline bool needToShowReview = false;
  static inline bool needStartScreen = true;
  static inline std::string googleStoreUrl =
      "https://play.google.com/store/apps/details?id=com.tessaro.game";
  static inline std::string appleStoreUrl;
  static inline bool giveReward = false;

  // Persisted properties.
  static std::string ContinueData();
  // Whether a run is saved, without a copy of it: asked at landings and on the start screen.
  static bool HasContinueData();
  // The saved run written into `into`, which keeps its room: the resume reads it so.
  static void ReadContinueData(std::string& into);
  static void set_ContinueData(const std::string& value);
  static GameDifficulty gameDifficulty();
  static void set_gameDifficulty(GameDifficulty value);
  static int tutorialComplete();
  static void set_tutorialComplete(int value);
  static int TotalCoins();
  static void set_TotalCoins(int value);
  static int revivePotion();
  static void set_revivePotion(int value);
  static int CurrentLevel();
  static void set_CurrentLevel(int value);
  static int CurrentStar();
  static void set_CurrentStar(int value);

  // Typed access to the keys that other parts of the game read and write directly.
  static int GetInt(const PrefKey& key);
  static void SetInt(const PrefKey& key, int value);
  static float GetFloat(const PrefKey& key);
  static void SetFloat(const PrefKey& key, float value);
  static std::string GetString(const PrefKey& key);
  static void SetString(const PrefKey& key, const std::string& value);

  // Values of several keys that change together (coins and what they bought, the balance and
  // the saved run), stored as one change: a kill leaves all of them or none.
  static void Commit(const engine::PreferenceBatch& change);

  // True while the pointer is over any UI element that takes hits.
  static bool IsPointerOverUIObject();
  // Plays `clip` on `source` from the start, only while the sound setting is on ("Sound" 0).
  static void playSound(engine::AudioSource& source,
                        const std::shared_ptr<const engine::AudioClip>& clip);

  // "x,y,z", each coordinate like C's %.7G, always with a point as the decimal separator.
  static std::string Vecter3Tostring(const glm::vec3& pos);
  // The same text written onto the end of `out`, in the room it already has.
  static void AppendVecter3Text(const glm::vec3& pos, std::string& out);
  // The first three comma-separated numbers; (0,0,0) for text that does not hold three.
  static glm::vec3 stringToVecter3(const std::string& target);
  static std::optional<glm::vec3> TryStringToVecter3(const std::string& target);

 private:
  static engine::Engine& bound();
  static inline engine::Engine* engine_ = nullptr;
  // Room for texts read only to be looked at, kept from one read to the next.
  static inline std::string readRoom_;
};

}  // namespace tessaro
