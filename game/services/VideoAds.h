#pragma once

#include <string>

namespace tessaro {

// The video advertising SDK, as the advertising manager uses it. Every call is made on the main
// thread and returns at once; what a shown video does afterwards is the SDK's own business.
class VideoAds {
 public:
  virtual ~VideoAds() = default;

  // Starts the SDK for the game registered under `gameId`; readiness follows later.
  virtual void Initialize(const std::string& gameId) = 0;
  // True when the default placement has a video loaded and can show it now.
  virtual bool IsReady() const = 0;
  // Shows the placement `placementId`. The outcome is not reported: a video that fails to play
  // is indistinguishable, for the caller, from one that played.
  virtual void Show(const std::string& placementId) = 0;
};

}  // namespace tessaro
