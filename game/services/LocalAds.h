#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/InlineFunction.h"
#include "engine/base/Random.h"
#include "engine/base/SharedList.h"
#include "game/services/InterstitialAds.h"
#include "game/services/VideoAds.h"

namespace engine {
class Engine;
}

namespace tessaro {

class ServiceQueue;

// How the desktop's stand-ins for the ad SDKs behave (`--ads`):
//   Normal  videos and interstitials load after a short delay and show the break card;
//   Fail    no video ever loads, half the interstitial loads fail and half the shows fail, so
//           that every fallback of the advertising manager runs;
//   None    nothing ever loads: no break is ever shown.
enum class AdsMode { Normal, Fail, None };
std::optional<AdsMode> ParseAdsMode(std::string_view text);

struct LocalAdSettings {
  float readyDelayMin = 0.0f;  // unscaled engine seconds before a load completes, drawn
  float readyDelayMax = 0.0f;  // from the engine's random source
};

// The ad networks' answers played back in a replay of a run: the i-th break the advertising
// manager asks for gets 1 a video, 2 an interstitial, anything else nothing.
using ScriptedAds = std::vector<uint8_t>;

// Runs once when the player has closed the break card: kept inside the card, never on the heap.
using BreakClosed = engine::InlineFunction<void(), 64>;
// Puts the break card up; `closed` runs once when the player has closed it.
using OpenBreak = std::function<void(BreakClosed closed)>;

// Shared by the two stand-ins: the engine's clock and random source, the queue that delivers
// their events, and a token that keeps queued events from outliving the stand-in.
class LocalAdBase {
 protected:
  LocalAdBase(engine::Engine& engine, std::shared_ptr<ServiceQueue> queue, AdsMode mode,
              LocalAdSettings settings, OpenBreak openBreak,
              std::shared_ptr<const ScriptedAds> script);

  // The scripted answer to the break being asked for now (0 without a script).
  int ScriptedAnswer() const;

  // Runs `task` after a load delay, unless the stand-in is gone by then.
  // Loads come back after every break: the task is kept in the queue's own room.
  void AfterLoadDelay(engine::InlineFunction<void(), 64> task);
  // True for a draw that fails, in the failing mode only.
  bool DrawFailure();

  engine::Engine& engine_;
  std::shared_ptr<ServiceQueue> queue_;
  AdsMode mode_;
  LocalAdSettings settings_;
  OpenBreak openBreak_;
  std::shared_ptr<const ScriptedAds> script_;
  // The stand-ins draw their delays from a source of their own: when an ad happens to load
  // must not change the course of a run, which draws from the engine's.
  engine::Random random_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// The video SDK on the desktop: one video at a time, loaded again after each show.
class LocalVideoAds final : public VideoAds, private LocalAdBase {
 public:
  LocalVideoAds(engine::Engine& engine, std::shared_ptr<ServiceQueue> queue, AdsMode mode,
                LocalAdSettings settings, OpenBreak openBreak,
                std::shared_ptr<const ScriptedAds> script = nullptr);

  void Initialize(const std::string& gameId) override;
  bool IsReady() const override { return script_ ? ScriptedAnswer() == 1 : ready_; }
  void Show(const std::string& placementId) override;

 private:
  void Load();

  bool initialized_ = false;
  bool loading_ = false;
  bool ready_ = false;
};

// The interstitial SDK on the desktop: one cached ad per location.
class LocalInterstitialAds final : public InterstitialAds, private LocalAdBase {
 public:
  LocalInterstitialAds(engine::Engine& engine, std::shared_ptr<ServiceQueue> queue, AdsMode mode,
                       LocalAdSettings settings, OpenBreak openBreak,
                       std::shared_ptr<const ScriptedAds> script = nullptr);

  void Start(const Account& account) override;
  void SetConsent(int consent) override { consent_ = consent; }
  void SetAutoCacheAds(bool autocache) override { autocache_ = autocache; }
  void AddDidInitialize(InitializedHandler handler) override;
  void AddDidFailToLoadInterstitial(FailedToLoadHandler handler) override;
  void AddDidCloseInterstitial(LocationHandler handler) override;
  void AddDidCacheInterstitial(LocationHandler handler) override;
  void CacheInterstitial(const std::string& location) override;
  bool HasInterstitial(const std::string& location) const override;
  void ShowInterstitial(const std::string& location) override;

  int consent() const { return consent_; }
  bool autoCache() const { return autocache_; }
  // Cache requests taken (not those ignored because one is loaded or loading).
  int loadsStarted() const { return loadsStarted_; }

 private:
  enum class Slot { Empty, Loading, Cached };
  static constexpr int kNoFill = 1;  // the error code of a load that found no ad

  engine::SharedList<InitializedHandler> initialized_;
  engine::SharedList<FailedToLoadHandler> failedToLoad_;
  engine::SharedList<LocationHandler> closed_;
  engine::SharedList<LocationHandler> cached_;
  std::map<std::string, Slot> slots_;
  bool started_ = false;
  int consent_ = kConsentNotGiven;
  bool autocache_ = false;
  int loadsStarted_ = 0;
};

}  // namespace tessaro
