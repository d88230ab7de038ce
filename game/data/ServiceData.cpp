/*
 * Reads services.json into one ServiceSceneData, field by field through a DataReader that checks
 * each value against the ranges below. The first failure throws, so a half-filled record is never
 * returned.
 */
#include "game/data/ServiceData.h"

#include "engine/data/Json.h"
#include "game/data/DataReader.h"

namespace tessaro {

namespace {
constexpr NumberRange kGap{0.0, 3600.0, false, "a time in seconds"};
// Reaches ten hours, where kGap stops at one.
constexpr NumberRange kFirstAdDelay{0.0, 36000.0, false, "a time in seconds"};
constexpr NumberRange kDelay{0.0, 60.0, false, "a delay in seconds"};
// Zero is refused here, though kDelay accepts it: a delay may be nothing, a countdown may not.
constexpr NumberRange kCountdown{0.0, 60.0, true, "a countdown in seconds"};
}  // namespace

ServiceSceneData LoadServiceSceneData(const std::filesystem::path& dir) {
  // Has to outlive `in`, which holds a reference to it.
  const engine::Json root = ReadDataFile(dir / "services.json");
  const DataReader in(root, (dir / "services.json").string());

  ServiceSceneData d;
  d.AndroidVideoGameID = in.Name("AdManager.AndroidVideoGameID");
  d.IosVideoGameID = in.Name("AdManager.IosVideoGameID");
  d.VideoAdsPlacement = in.Name("AdManager.VideoAdsPlacement");
  d.AdsTime = in.Number("AdManager.AdsTime", kGap);
  d.MaxFirstAdsTime = in.Number("AdManager.MaxFirstAdsTime", kFirstAdDelay);
  d.interstitialAccount.appId = in.Name("InterstitialAds.appId");
  d.interstitialAccount.appSignature = in.Name("InterstitialAds.appSignature");
  d.leaderboardID = in.Name("LeaderBoardManager.leaderboardID");
  // The other platform's id may stay empty until there is an account for it.
  d.leaderboardIdIos =
      engine::RequireString(root, "LeaderBoardManager.leaderboardIdIos", in.file());

  d.localAds.readyDelayMin = in.Number("LocalServices.readyDelayMin", kDelay);
  d.localAds.readyDelayMax = in.Number("LocalServices.readyDelayMax", kDelay);
  // Needs both delays, so it follows their reads. Equal values pass and leave a single fixed
  // delay: 2 and 2 is accepted, 3 and 2 throws.
  in.AtLeast("LocalServices.readyDelayMax", d.localAds.readyDelayMax, d.localAds.readyDelayMin,
             "readyDelayMin");
  d.breakSeconds = in.Number("LocalServices.breakSeconds", kCountdown);
  d.localGameServices.signInDelay = in.Number("LocalServices.signInDelay", kDelay);
  d.localGameServices.reportDelay = in.Number("LocalServices.reportDelay", kDelay);
  return d;
}

}  // namespace tessaro
