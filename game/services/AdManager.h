#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/base/Routine.h"
#include "engine/scene/GameObject.h"

namespace engine {
class Engine;
}

namespace tessaro {

class InterstitialAds;
class VideoAds;

// Full-screen ads at the breaks in play: a video first, a cached interstitial when no video is
// ready. Two gates keep them rare: `AdsTime` seconds since the last ad, and no ad at all until
// the player has spent `MaxFirstAdsTime` seconds in the game, counted over every launch.
// One instance lives for the whole process; a copy made by a later scene removes itself.
class AdManager : public engine::Behaviour<AdManager> {
 public:
  // Reads as none until the first AdManager wakes (and again once its engine is gone).
  static inline engine::Ref<AdManager> Instance;

  std::string AndroidVideoGameID;
  std::string IosVideoGameID;  // for the other phone platform; read by nothing here
  std::string VideoAdsPlacement;
  float AdsTime = 0.0f;
  float MaxFirstAdsTime = 0.0f;

  // The SDKs, set by the scene that holds the manager.
  std::shared_ptr<VideoAds> videoAds;
  std::shared_ptr<InterstitialAds> interstitialAds;

  // What the breaks came to in this process, for the autoplay summary.
  struct Stats {
    uint64_t requested = 0;           // calls of ShowVideoAds
    uint64_t skippedByGates = 0;      // calls that the two gates turned away
    uint64_t videosShown = 0;         // shown or not, as far as the SDK was asked
    uint64_t interstitialsShown = 0;  // the same for interstitials
  };

  // Returns at once; the callers neither wait for the ad nor learn whether one was shown.
  void ShowVideoAds();

  // For callers that must not fail when the boot scene did not put a manager up (a scene
  // loaded on its own, in a tool or a test): asks the instance, or logs once and skips.
  static void ShowVideoAdsIfPresent(engine::Engine& engine);

  float timeSinceLastAd() const { return timeCalculate; }
  float firstAdSeconds() const { return FirstAdsTimeCalculate; }
  const Stats& stats() const { return stats_; }

 protected:
  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void Update() override;

 private:
  void SetupDelegates();
  void didInitialize(bool status);
  void didFailToLoadInterstitial(const std::string& location, int error);
  void didCloseInterstitial(const std::string& location);
  void didCacheInterstitial(const std::string& location);
  engine::Routine FirstAdTimer();
  void CacheDefaultInterstitial();

  float timeCalculate = 0.0f;
  bool autocache = true;
  bool ageGate = false;  // read by nothing here
  float FirstAdsTimeCalculate = 0.0f;
  bool duplicate_ = false;  // a later copy: it removes itself and takes no part
  Stats stats_;
};

}  // namespace tessaro
