#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "game/services/InterstitialAds.h"
#include "game/services/LocalAds.h"
#include "game/services/LocalGameServices.h"

namespace tessaro {

// A text in both languages: entry 0 English, entry 1 Chinese.
using LocalisedText = std::vector<std::string>;

// Everything the players of the breaks and of the leaderboard read.
struct ServiceTexts {
  LocalisedText BreakTitle, BreakUpNext, BreakTipTitle, BreakCountdown, BreakClose;
  std::vector<LocalisedText> Tips;
  LocalisedText LeaderboardTitle, LeaderboardRank, LeaderboardEmpty, LeaderboardClose;
  std::vector<LocalisedText> Difficulty;  // by GameDifficulty: None, EASY, MEDIUM, HARD
};

// The services' settings, read from data/services.json and checked.
struct ServiceSceneData {
  std::string AndroidVideoGameID;
  std::string IosVideoGameID;
  std::string VideoAdsPlacement;
  float AdsTime = 0.0f;
  float MaxFirstAdsTime = 0.0f;
  InterstitialAds::Account interstitialAccount;
  std::string leaderboardID;
  std::string leaderboardIdIos;
  LocalAdSettings localAds;
  float breakSeconds = 0.0f;
  LocalGameServicesSettings localGameServices;
  ServiceTexts texts;
};

// Throws engine::DataError naming the file, the field and what was expected.
ServiceSceneData LoadServiceSceneData(const std::filesystem::path& dir);

}  // namespace tessaro
