#pragma once

#include <memory>

#include "game/data/ServiceData.h"
#include "game/screens/ServiceScreens.h"
#include "game/services/LocalAds.h"

namespace engine {
class Engine;
class Scene;
}  // namespace engine

namespace tessaro {

class LevelProgressManager;
class LocalGameServices;
class LocalInterstitialAds;
class LocalVideoAds;
struct PlayEvents;
class ScoreBook;
class ServiceQueue;

// The desktop's services: the stand-ins for the three SDKs, the score book behind the local
// leaderboard, and the queue through which their events reach the game.
struct LocalServices {
  std::shared_ptr<ServiceQueue> queue;
  std::shared_ptr<LocalVideoAds> video;
  std::shared_ptr<LocalInterstitialAds> interstitial;
  std::shared_ptr<ScoreBook> book;
  std::shared_ptr<LocalGameServices> games;
};

// Starts the stand-ins once per engine and puts the pump that delivers their events on an
// object that survives scene loads; later calls answer the same services. The score book is
// "leaderboard.db" in the engine's data folder (in memory when the engine has none).
LocalServices& EnsureLocalServices(engine::Engine& engine, AdsMode ads,
                                   std::shared_ptr<const ServiceSceneData> data,
                                   std::shared_ptr<const TextTable> texts,
                                   std::shared_ptr<const LevelNames> levels);

// The objects "AdManager" and "LeaderBoardManager" in `scene`, set from the settings and
// wired to the services; each moves to the surviving scene when it wakes.
void AddServiceManagers(engine::Scene& scene, const ServiceSceneData& data,
                        const LocalServices& services);

// The breaks and the score reports that play asks for, sent to the managers' single instances.
// A missing instance (a scene loaded without the boot scene) is logged once and skipped.
void ConnectServices(engine::Engine& engine, PlayEvents& events, LevelProgressManager& progress);

}  // namespace tessaro
