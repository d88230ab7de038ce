#pragma once

#include <filesystem>
#include <string>

#include "game/services/InterstitialAds.h"
#include "game/services/LocalAds.h"
#include "game/services/LocalGameServices.h"

namespace tessaro {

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
};

// Throws engine::DataError naming the file, the field and what was expected.
ServiceSceneData LoadServiceSceneData(const std::filesystem::path& dir);

}  // namespace tessaro
