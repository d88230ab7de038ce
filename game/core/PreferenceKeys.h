#pragma once

#include <array>
#include <climits>
#include <limits>
#include <string_view>

namespace tessaro {

enum class PrefType { Int, Float, Text };

struct PrefKey {
  std::string_view name;
  PrefType type;
  // Defaults as the readers assume them when the key is absent; texts default to "".
  int intDefault = 0;
  float floatDefault = 0.0f;
  // The values the game can have written; a stored value beyond them reads as the nearest one
  // of them (a float that is no number as its default), or as the default for a choice.
  int intMin = INT_MIN;
  int intMax = INT_MAX;
  float floatMin = std::numeric_limits<float>::lowest();
  float floatMax = std::numeric_limits<float>::infinity();
  bool choice = false;
};

inline constexpr float kNoMore = std::numeric_limits<float>::max();  // finite, no more

// The single list of preference keys. No other key is ever written.
namespace keys {
inline constexpr PrefKey ContinueData{"ContinueData", PrefType::Text};
inline constexpr PrefKey gameDifficulty{.name = "gameDifficulty",
                                        .type = PrefType::Int,
                                        .intDefault = 1,
                                        .intMin = 0,
                                        .intMax = 3,
                                        .choice = true};
inline constexpr PrefKey tutorialComplete{"tutorialComplete", PrefType::Int, 0};
inline constexpr PrefKey TotalCoins{"TotalCoins", PrefType::Int, 0, 0.0f, 0};
inline constexpr PrefKey revivePotion{"revivePotion", PrefType::Int, 0, 0.0f, 0};
inline constexpr PrefKey Level{"Level", PrefType::Int, 0, 0.0f, 0};
inline constexpr PrefKey Star{"Star", PrefType::Int, 0, 0.0f, 0};
inline constexpr PrefKey HighScore{"HighScore", PrefType::Int, 0, 0.0f, 0};
inline constexpr PrefKey Sound{"Sound", PrefType::Int, 0};  // 0 on, anything else off
inline constexpr PrefKey ShowReview{"ShowReview", PrefType::Int, 0};
inline constexpr PrefKey ReviewTimer{
    .name = "ReviewTimer", .type = PrefType::Float, .floatMin = 0.0f, .floatMax = kNoMore};
inline constexpr PrefKey FirstAdTime{
    .name = "FirstAdTime", .type = PrefType::Float, .floatMin = 0.0f, .floatMax = kNoMore};
inline constexpr PrefKey FirstTime{"FirstTime", PrefType::Int, 0};
inline constexpr PrefKey PlayDate{"PlayDate", PrefType::Text};

inline constexpr std::array kAll{
    ContinueData, gameDifficulty, tutorialComplete, TotalCoins,  revivePotion, Level,     Star,
    HighScore,    Sound,          ShowReview,       ReviewTimer, FirstAdTime,  FirstTime, PlayDate};
}  // namespace keys

}  // namespace tessaro
