/*
 * Decides at each break in play whether to ask for a full-screen ad, and which kind. Awake settles
 * whether this is the one instance, OnEnable hooks up the interstitial callbacks and Start sets up
 * the SDKs and the running-time counter. Update and FirstAdTimer then advance the two clocks that
 * ShowVideoAds checks, while the callbacks keep an interstitial requested for later.
 */
#include "game/services/AdManager.h"

#include "engine/core/Engine.h"
#include "game/core/ConstantVariable.h"
#include "game/services/InterstitialAds.h"
#include "game/services/SingleInstance.h"
#include "game/services/VideoAds.h"

namespace tessaro {

namespace {
constexpr float kFirstAdStep = 3.0f;  // seconds of running time per step of the counter
// Past this many times the first-ad delay, the counter has nothing left to decide.
constexpr float kFirstAdCounterEnd = 10.0f;
}  // namespace

// Must run before OnEnable and Start, which both leave a duplicate idle by this flag.
void AdManager::Awake() {
  duplicate_ = !ClaimInstance(Instance, *this);
}

void AdManager::OnEnable() {
  // The copy is on its way out; its handlers would only double every request.
  if (duplicate_) return;
  SetupDelegates();
}

void AdManager::Start() {
  if (duplicate_) return;
  if (videoAds) videoAds->Initialize(AndroidVideoGameID);
  if (interstitialAds) {
    interstitialAds->SetConsent(InterstitialAds::kConsentBehavioural);
    interstitialAds->SetAutoCacheAds(autocache);
  }
  // Loaded before the timer starts, which would otherwise count from 0 and write over the saved
  // total.
  FirstAdsTimeCalculate = ConstantVariable::GetFloat(keys::FirstAdTime);
  StartCoroutine(FirstAdTimer());
}

void AdManager::Update() {
  timeCalculate += engine().time().deltaTime;
}

engine::Routine AdManager::FirstAdTimer() {
  // With a delay of 60 the loop ends at 603, the first step past 600. The total is saved at each
  // step, so a quit loses only the unfinished one.
  while (!(FirstAdsTimeCalculate > kFirstAdCounterEnd * MaxFirstAdsTime)) {
    co_await engine::WaitForSeconds{kFirstAdStep};
    FirstAdsTimeCalculate += kFirstAdStep;
    ConstantVariable::SetFloat(keys::FirstAdTime, FirstAdsTimeCalculate);
  }
}

void AdManager::ShowVideoAds() {
  ++stats_.requested;
  // Reaching a limit exactly is enough to pass. The first clock starts at 0 in each launch, so
  // `AdsTime` must also run out before a launch's first ad.
  if (timeCalculate < AdsTime || FirstAdsTimeCalculate < MaxFirstAdsTime) {
    ++stats_.skippedByGates;
    return;
  }
  const std::string& location = InterstitialAds::kDefaultLocation;
  if (videoAds && videoAds->IsReady()) {
    timeCalculate = 0.0f;
    ++stats_.videosShown;
    videoAds->Show(VideoAdsPlacement);
    // The video left the interstitial unused, so one is requested only if none is waiting.
    if (interstitialAds && !interstitialAds->HasInterstitial(location)) CacheDefaultInterstitial();
    return;
  }
  if (interstitialAds && interstitialAds->HasInterstitial(location)) {
    timeCalculate = 0.0f;
    ++stats_.interstitialsShown;
    interstitialAds->ShowInterstitial(location);
    return;
  }
  // Nothing was ready: the clock is not reset, so the next break may try again at once. Such a
  // call counts only as requested.
  CacheDefaultInterstitial();
}

void AdManager::ShowVideoAdsIfPresent(engine::Engine& engine) {
  if (AdManager* ads = Instance.get()) {
    ads->ShowVideoAds();
    return;
  }
  static bool told = false;
  if (!told) engine.log().Write("AdManager: no instance is up, so no ad breaks are shown");
  told = true;
}

void AdManager::SetupDelegates() {
  // The interstitial SDK has to be set before OnEnable runs, or no callbacks are added.
  if (!interstitialAds) return;
  const engine::Ref<AdManager> self(this);
  interstitialAds->AddDidInitialize([self](bool status) {
    if (AdManager* ads = self.get()) ads->didInitialize(status);
  });
  interstitialAds->AddDidFailToLoadInterstitial([self](const std::string& location, int error) {
    if (AdManager* ads = self.get()) ads->didFailToLoadInterstitial(location, error);
  });
  interstitialAds->AddDidCloseInterstitial([self](const std::string& location) {
    if (AdManager* ads = self.get()) ads->didCloseInterstitial(location);
  });
  interstitialAds->AddDidCacheInterstitial([self](const std::string& location) {
    if (AdManager* ads = self.get()) ads->didCacheInterstitial(location);
  });
}

void AdManager::CacheDefaultInterstitial() {
  if (interstitialAds) interstitialAds->CacheInterstitial(InterstitialAds::kDefaultLocation);
}

void AdManager::didInitialize(bool /*status*/) {
  engine().log().Write("didInitialize -------------->");
  CacheDefaultInterstitial();
}

// No retry here; a later break that finds nothing ready asks again.
void AdManager::didFailToLoadInterstitial(const std::string& /*location*/, int /*error*/) {
  engine().log().Write("didFailToLoadInterstitial -------------->");
}

void AdManager::didCloseInterstitial(const std::string& /*location*/) {
  engine().log().Write("didCloseInterstitial -------------->");
  CacheDefaultInterstitial();
}

void AdManager::didCacheInterstitial(const std::string& /*location*/) {
  engine().log().Write("didCacheInterstitial -------------->");
}

}  // namespace tessaro
