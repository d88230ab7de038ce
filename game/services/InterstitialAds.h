#pragma once

#include <functional>
#include <string>

namespace tessaro {

// The interstitial advertising SDK, as the advertising manager uses it. It keeps its ads per
// location and tells what happened through handlers, which it calls on the main thread (an
// SDK that calls back on a thread of its own hands its events to the ServiceQueue first).
class InterstitialAds {
 public:
  // The location the game always uses.
  static inline const std::string kDefaultLocation = "Default";

  // Personal-data-use consent as the SDK knows it.
  static constexpr int kConsentNotGiven = -1;
  static constexpr int kConsentNoBehavioural = 0;
  static constexpr int kConsentBehavioural = 1;

  using InitializedHandler = std::function<void(bool status)>;
  using FailedToLoadHandler = std::function<void(const std::string& location, int error)>;
  using LocationHandler = std::function<void(const std::string& location)>;

  // The account the SDK runs under. The signature is a secret: it is handed to the SDK and
  // never written anywhere else.
  struct Account {
    std::string appId;
    std::string appSignature;
  };

  virtual ~InterstitialAds() = default;

  // Starts the SDK under `account`; "initialised" is reported to the handlers when it is up.
  // Called once by whoever installs the services, not by the advertising manager.
  virtual void Start(const Account& account) = 0;

  virtual void SetConsent(int consent) = 0;
  virtual void SetAutoCacheAds(bool autocache) = 0;

  // Handlers add up: each registration is kept for the life of the SDK and every one of them
  // is called for each event.
  virtual void AddDidInitialize(InitializedHandler handler) = 0;
  virtual void AddDidFailToLoadInterstitial(FailedToLoadHandler handler) = 0;
  virtual void AddDidCloseInterstitial(LocationHandler handler) = 0;
  virtual void AddDidCacheInterstitial(LocationHandler handler) = 0;

  // Loads an interstitial for `location` ahead of time; "cached" or "failed to load" follows.
  virtual void CacheInterstitial(const std::string& location) = 0;
  virtual bool HasInterstitial(const std::string& location) const = 0;
  // Shows the cached interstitial of `location`; "closed" follows when the player closes it.
  // Without one nothing is shown, and nothing is reported.
  virtual void ShowInterstitial(const std::string& location) = 0;
};

}  // namespace tessaro
