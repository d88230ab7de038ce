#include "game/scenes/ServiceSetup.h"

#include "engine/core/Engine.h"
#include "game/core/PlayEvents.h"
#include "game/progression/LevelProgressManager.h"
#include "game/services/AdManager.h"
#include "game/services/LeaderBoardManager.h"
#include "game/services/LocalGameServices.h"
#include "game/services/ScoreBook.h"
#include "game/services/ServiceQueue.h"

namespace tessaro {

namespace {

// Holds the services for as long as the engine lives, and drains their queue every frame.
class LocalServiceHost : public engine::Behaviour<LocalServiceHost, ServiceQueuePump> {
 public:
  LocalServices services;
};

}  // namespace

LocalServices& EnsureLocalServices(engine::Engine& engine, AdsMode ads,
                                   std::shared_ptr<const ServiceSceneData> data,
                                   std::shared_ptr<const TextTable> texts,
                                   std::shared_ptr<const LevelNames> levels) {
  if (auto* host = engine.FindObjectOfType<LocalServiceHost>()) return host->services;
  auto& host = engine.persistentScene().CreateObject("Services").AddComponent<LocalServiceHost>();
  LocalServices& s = host.services;
  s.queue = std::make_shared<ServiceQueue>();
  engine::Engine* e = &engine;
  s.queue->set_onPost([e] { e->Wake(); });
  host.queue = s.queue;
  const OpenBreak openBreak = [e, seconds = data->breakSeconds, texts,
                               levels](std::function<void()> closed) {
    OpenBreakCard(*e, seconds, *texts, *levels, std::move(closed));
  };
  s.video = std::make_shared<LocalVideoAds>(engine, s.queue, ads, data->localAds, openBreak);
  s.interstitial =
      std::make_shared<LocalInterstitialAds>(engine, s.queue, ads, data->localAds, openBreak);
  s.interstitial->Start(data->interstitialAccount);
  const std::filesystem::path folder = engine.config().dataDir;
  s.book = std::make_shared<ScoreBook>(folder.empty() ? folder : folder / "leaderboard.db",
                                       engine.log());
  s.games = std::make_shared<LocalGameServices>(
      engine, s.queue, s.book, data->localGameServices,
      [e, texts](const LeaderboardView& view) { OpenLeaderboardScreen(*e, *texts, view); });
  return s;
}

void AddServiceManagers(engine::Scene& scene, const ServiceSceneData& data,
                        const LocalServices& services) {
  auto& ads = scene.CreateObject("AdManager").AddComponent<AdManager>();
  ads.AndroidVideoGameID = data.AndroidVideoGameID;
  ads.IosVideoGameID = data.IosVideoGameID;
  ads.VideoAdsPlacement = data.VideoAdsPlacement;
  ads.AdsTime = data.AdsTime;
  ads.MaxFirstAdsTime = data.MaxFirstAdsTime;
  ads.videoAds = services.video;
  ads.interstitialAds = services.interstitial;

  auto& board = scene.CreateObject("LeaderBoardManager").AddComponent<LeaderBoardManager>();
  board.leaderboardSetting = data.leaderboardID;
  board.leaderboardIdIos = data.leaderboardIdIos;
  board.gameServices = services.games;
}

void ConnectServices(engine::Engine& engine, PlayEvents& events, LevelProgressManager& progress) {
  engine::Engine* e = &engine;
  events.breakWanted.Connect([e] { AdManager::ShowVideoAdsIfPresent(*e); });
  progress.requestAdBreak = [e] { AdManager::ShowVideoAdsIfPresent(*e); };
  // Every best-score call reports, a new best or not: the platform keeps the best itself.
  progress.reportScore = [e](int score) { LeaderBoardManager::ReportScoreIfPresent(*e, score); };
}

}  // namespace tessaro
