#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "game/data/ServiceData.h"
#include "game/screens/ServiceScreens.h"
#include "game/services/LocalAds.h"

namespace engine {
class Engine;
class Scene;
}  // namespace engine

namespace tessaro {

class HttpClient;
class LevelProgressManager;
class LocalGameServices;
class LocalInterstitialAds;
class LocalVideoAds;
class PlayerIdentity;
struct PlayEvents;
class RunOutbox;
class RunSink;
class ScoreBook;
class ServiceQueue;
class WorldBoard;

// The desktop's services: the stand-ins for the three SDKs, the score book behind the local
// leaderboard, and the queue through which their events reach the game.
struct LocalServices {
  std::shared_ptr<ServiceQueue> queue;
  std::shared_ptr<LocalVideoAds> video;
  std::shared_ptr<LocalInterstitialAds> interstitial;
  std::shared_ptr<ScoreBook> book;
  std::shared_ptr<LocalGameServices> games;
  // The world board: who this install is, the runs waiting to be posted and the boards. The
  // identity and the client exist only while a score service is configured.
  std::shared_ptr<PlayerIdentity> identity;
  std::shared_ptr<HttpClient> http;
  std::shared_ptr<RunOutbox> outbox;
  std::shared_ptr<WorldBoard> world;
  // In a replay: the ads follow the record and the gates never hold a break back.
  std::shared_ptr<const ScriptedAds> scriptedAds;
};

// Starts the stand-ins once per engine and puts the pump that delivers their events on an
// object that survives scene loads; later calls answer the same services. The score book is
// "leaderboard.db" in the engine's data folder (in memory when the engine has none). With
// `scriptedAds` (a replay) the breaks follow the script and the leaderboard shows no screen.
LocalServices& EnsureLocalServices(engine::Engine& engine, AdsMode ads,
                                   std::shared_ptr<const ServiceSceneData> data,
                                   std::shared_ptr<const TextTable> texts,
                                   std::shared_ptr<const LevelNames> levels,
                                   std::shared_ptr<const ScriptedAds> scriptedAds = nullptr);

// Points the outbox and the world board at the score service at `address` through `http`
// ("" and null: this device's board only). The player's identity is drawn when first needed.
void ConnectScoreService(engine::Engine& engine, LocalServices& services, std::string address,
                         std::shared_ptr<HttpClient> http);

// The player's display name for the world board: stored when valid (an empty one clears it)
// and, with a service configured, sent to it. False, with a log line, for a name refused here.
bool SetPlayerName(engine::Engine& engine, std::string_view name);

// Where the game hands its runs as they begin and end: the outbox, or none when the services
// are not up (a scene loaded without the boot scene).
RunSink* RunSinkOf(engine::Engine& engine);

// The objects "AdManager" and "LeaderBoardManager" in `scene`, set from the settings and
// wired to the services; each moves to the surviving scene when it wakes.
void AddServiceManagers(engine::Scene& scene, const ServiceSceneData& data,
                        const LocalServices& services);

// The breaks and the score reports that play asks for, sent to the managers' single instances.
// A missing instance (a scene loaded without the boot scene) is logged once and skipped.
void ConnectServices(engine::Engine& engine, PlayEvents& events, LevelProgressManager& progress);

}  // namespace tessaro
