#include "game/services/LocalAds.h"

#include <climits>

#include "engine/core/Engine.h"
#include "game/services/AdManager.h"
#include "game/services/ServiceQueue.h"

namespace tessaro {

namespace {

// Handlers may register more handlers; those wait for the next event.
template <class Handler, class... Args>
void CallAll(const engine::SharedList<Handler>& handlers, const Args&... args) {
  handlers.ForEach([&](const Handler& handler) { handler(args...); });
}

}  // namespace

std::optional<AdsMode> ParseAdsMode(std::string_view text) {
  if (text == "normal") return AdsMode::Normal;
  if (text == "fail") return AdsMode::Fail;
  if (text == "none") return AdsMode::None;
  return std::nullopt;
}

// The engine's random source is asked here once, for a seed; later delays and failures draw from
// random_.
LocalAdBase::LocalAdBase(engine::Engine& engine, std::shared_ptr<ServiceQueue> queue, AdsMode mode,
                         LocalAdSettings settings, OpenBreak openBreak,
                         std::shared_ptr<const ScriptedAds> script)
    : engine_(engine),
      queue_(std::move(queue)),
      mode_(mode),
      settings_(settings),
      openBreak_(std::move(openBreak)),
      script_(std::move(script)),
      random_(static_cast<uint32_t>(engine.random().Range(0, INT_MAX))) {}

int LocalAdBase::ScriptedAnswer() const {
  const AdManager* ads = AdManager::Instance.get();
  if (!script_ || !ads || ads->stats().requested == 0) return 0;
  // The count already includes the break being asked for, so the first break has requested at 1
  // and reads entry 0. With a script of {1, 2}, the third break gives index 2, past the end, and
  // gets 0. The test for 0 above keeps this unsigned subtraction from wrapping.
  const uint64_t index = ads->stats().requested - 1;
  return index < script_->size() ? (*script_)[index] : 0;
}

void LocalAdBase::AfterLoadDelay(engine::InlineFunction<void(), 64> task) {
  const float delay = random_.Range(settings_.readyDelayMin, settings_.readyDelayMax);
  // The task holds the token weakly: a shared_ptr here would keep it alive and the check would
  // always pass.
  std::weak_ptr<int> alive = alive_;
  queue_->PostAt(engine_.time().unscaledTime + delay, [alive, task = std::move(task)]() mutable {
    if (!alive.expired()) task();
  });
}

bool LocalAdBase::DrawFailure() {
  // The mode is tested first, so outside Fail no number is drawn and the sequence of delays is
  // unchanged.
  return mode_ == AdsMode::Fail && random_.Range(0, 2) == 0;
}

LocalVideoAds::LocalVideoAds(engine::Engine& engine, std::shared_ptr<ServiceQueue> queue,
                             AdsMode mode, LocalAdSettings settings, OpenBreak openBreak,
                             std::shared_ptr<const ScriptedAds> script)
    : LocalAdBase(engine, std::move(queue), mode, settings, std::move(openBreak),
                  std::move(script)) {}

void LocalVideoAds::Initialize(const std::string& gameId) {
  if (initialized_) return;
  initialized_ = true;
  engine_.log().Print("Video ads (local): started for game ", gameId);
  Load();
}

void LocalVideoAds::Load() {
  // Outside Normal ready_ stays false, so an unscripted Show finds nothing.
  if (mode_ != AdsMode::Normal || loading_ || ready_) return;
  loading_ = true;
  AfterLoadDelay([this] {
    loading_ = false;
    ready_ = true;
  });
}

void LocalVideoAds::Show(const std::string& placementId) {
  if (script_) {
    if (ScriptedAnswer() == 1) openBreak_({});
    return;
  }
  if (!ready_) {
    engine_.log().Print("Video ads (local): nothing to show for ", placementId);
    return;
  }
  // Cleared before the card opens: a second Show meanwhile finds nothing, and the Load on closing
  // would return early if this were still true.
  ready_ = false;
  std::weak_ptr<int> alive = alive_;
  openBreak_([this, alive] {
    if (!alive.expired()) Load();
  });
}

LocalInterstitialAds::LocalInterstitialAds(engine::Engine& engine,
                                           std::shared_ptr<ServiceQueue> queue, AdsMode mode,
                                           LocalAdSettings settings, OpenBreak openBreak,
                                           std::shared_ptr<const ScriptedAds> script)
    : LocalAdBase(engine, std::move(queue), mode, settings, std::move(openBreak),
                  std::move(script)) {}

void LocalInterstitialAds::Start(const Account& account) {
  // In None started_ stays false, which also makes CacheInterstitial ignore its calls.
  if (started_ || mode_ == AdsMode::None) return;
  started_ = true;
  // The signature is a secret of the account: it goes to no log.
  engine_.log().Print("Interstitial ads (local): started for app ", account.appId);
  AfterLoadDelay([this] {
    // The handlers run before autocache_ is read, so one that calls SetAutoCacheAds still decides
    // whether the first load starts.
    CallAll(initialized_, true);
    if (autocache_) CacheInterstitial(kDefaultLocation);
  });
}

void LocalInterstitialAds::AddDidInitialize(InitializedHandler handler) {
  initialized_.Add(std::move(handler));
}
void LocalInterstitialAds::AddDidFailToLoadInterstitial(FailedToLoadHandler handler) {
  failedToLoad_.Add(std::move(handler));
}
void LocalInterstitialAds::AddDidCloseInterstitial(LocationHandler handler) {
  closed_.Add(std::move(handler));
}
void LocalInterstitialAds::AddDidCacheInterstitial(LocationHandler handler) {
  cached_.Add(std::move(handler));
}

void LocalInterstitialAds::CacheInterstitial(const std::string& location) {
  if (!started_) return;
  // A new location gets a value-initialised slot, which is Empty only because Empty is the first
  // enumerator.
  Slot& slot = slots_[location];
  if (slot != Slot::Empty) return;
  slot = Slot::Loading;
  ++loadsStarted_;
  AfterLoadDelay([this, location] {
    if (DrawFailure()) {
      // The slot is settled before the handlers hear of it: one that asks for the ad again finds
      // Empty and starts a new load, where Loading would have it ignored.
      slots_[location] = Slot::Empty;
      CallAll(failedToLoad_, location, kNoFill);
      return;
    }
    slots_[location] = Slot::Cached;
    CallAll(cached_, location);
  });
}

bool LocalInterstitialAds::HasInterstitial(const std::string& location) const {
  if (script_) return ScriptedAnswer() == 2;
  const auto it = slots_.find(location);
  return it != slots_.end() && it->second == Slot::Cached;
}

void LocalInterstitialAds::ShowInterstitial(const std::string& location) {
  if (script_) {
    if (ScriptedAnswer() == 2) openBreak_({});
    return;
  }
  if (!HasInterstitial(location)) return;
  // The ad is used up before the failure draw, so one that fails to show is gone too, with no
  // close reported and no reload started here.
  slots_[location] = Slot::Empty;
  if (DrawFailure()) {
    engine_.log().Print("Interstitial ads (local): the ad for ", location, " failed to show");
    return;
  }
  std::weak_ptr<int> alive = alive_;
  openBreak_([this, alive, location] {
    if (alive.expired()) return;
    // The SDK reports the close after the card has gone, in a later frame.
    queue_->Post([this, alive, location] {
      if (alive.expired()) return;
      CallAll(closed_, location);
      // If a close handler has already asked for this location, its slot is Loading and this call
      // does nothing.
      if (autocache_) CacheInterstitial(location);
    });
  });
}

}  // namespace tessaro
