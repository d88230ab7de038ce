/*
 * Builds the game's services once, keeps them on a host object in the persistent scene and ties
 * play to them. EnsureLocalServices makes the host, and SetPlayerName and RunSinkOf find it again
 * through the engine. The services share one queue: a post wakes the engine, and the host's pump
 * delivers it. ConnectScoreService needs the outbox to exist, so it comes last in the setup.
 * AddServiceManagers hands the ad and leaderboard services to a scene's managers, and
 * ConnectServices routes play's requests to those managers through the engine.
 */
#include "game/scenes/ServiceSetup.h"

#include "engine/core/Engine.h"
#include "engine/data/Json.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/core/PlayEvents.h"
#include "game/progression/LevelProgressManager.h"
#include "game/replay/RunOutbox.h"
#include "game/screens/ServiceScreens.h"
#include "game/screens/WorldBoardScreen.h"
#include "game/services/AdManager.h"
#include "game/services/HttpClient.h"
#include "game/services/LeaderBoardManager.h"
#include "game/services/LocalGameServices.h"
#include "game/services/PlayerIdentity.h"
#include "game/services/ScoreBook.h"
#include "game/services/ServiceQueue.h"
#include "game/services/WorldBoard.h"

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
                                   std::shared_ptr<const LevelNames> levels,
                                   std::shared_ptr<const ScriptedAds> scriptedAds) {
  // Once a host exists the arguments are ignored, so a later call with another ads mode or other
  // data changes nothing.
  if (auto* host = engine.FindObjectOfType<LocalServiceHost>()) return host->services;
  auto& host = engine.persistentScene().CreateObject("Services").AddComponent<LocalServiceHost>();
  LocalServices& s = host.services;
  s.queue = std::make_shared<ServiceQueue>();
  engine::Engine* e = &engine;
  // Without the wake, an event posted while the engine rests could wait there for the next frame.
  s.queue->set_onPost([e] { e->Wake(); });
  host.queue = s.queue;
  // The screens the services open, made now and hidden until then: the break card last, so
  // that it is drawn over the board.
  BuildLeaderboardScreen(engine);
  BuildWorldBoard(engine);
  BuildBreakCard(engine);
  // Shared by both kinds of ad. The length is copied now, and the captured pointers keep the texts
  // and level names alive for as long as a break can be opened.
  const OpenBreak openBreak = [e, seconds = data->breakSeconds, texts, levels](BreakClosed closed) {
    OpenBreakCard(*e, seconds, *texts, *levels, std::move(closed));
  };
  s.scriptedAds = scriptedAds;
  s.video =
      std::make_shared<LocalVideoAds>(engine, s.queue, ads, data->localAds, openBreak, scriptedAds);
  s.interstitial = std::make_shared<LocalInterstitialAds>(engine, s.queue, ads, data->localAds,
                                                          openBreak, scriptedAds);
  s.interstitial->Start(data->interstitialAccount);
  const std::filesystem::path folder = engine.config().dataDir;
  // An empty folder is passed on as it is: joined with the name it would become the relative path
  // "leaderboard.db", a file in the working directory.
  s.book = std::make_shared<ScoreBook>(folder.empty() ? folder : folder / "leaderboard.db",
                                       engine.log());
  // The leaderboard callback reads the world board through this pointer when it runs. The board is
  // not made yet at this point, and ConnectScoreService may replace it later; a copy taken here
  // would stay null.
  LocalServices* services = &s;  // lives with the host, which outlives every service in it
  const bool replay = scriptedAds != nullptr;
  s.games = std::make_shared<LocalGameServices>(
      engine, s.queue, s.book, data->localGameServices,
      [e, texts, services, replay](const LeaderboardView& view) {
        if (replay) return;
        OpenLeaderboardScreen(*e, *texts, view);
        AttachWorldBoard(*e, *texts, *services->world);
      });
  s.outbox =
      std::make_shared<RunOutbox>(folder.empty() ? folder : folder / "outbox.db", engine.log(),
                                  s.queue, [e] { return e->time().unscaledTime; });
  // Runs reach the board only from a signed-in player, as the score reports do.
  std::weak_ptr<LocalGameServices> games = s.games;
  // The weak pointer lets the outbox ask about the sign-in without keeping the game services
  // alive; once they are gone the answer is no.
  s.outbox->set_accepting([games] {
    const auto platform = games.lock();
    return platform && platform->IsAuthenticated();
  });
  // A replay (on the score service) talks to no service.
  const std::string address = replay                       ? ""
                              : data->scoreService.empty() ? DefaultScoreServiceAddress()
                                                           : data->scoreService;
  // An empty address goes with a null client, which ConnectScoreService takes as offline. In a
  // replay the address is "" even when the data names a service.
  ConnectScoreService(engine, s, address, address.empty() ? nullptr : MakeHttpClient(s.queue));
  return s;
}

// Sets or changes the score service. An address without a client, or a client without an address,
// counts as neither, so the board and the outbox are given both or none. The outbox must already
// exist.
void ConnectScoreService(engine::Engine& engine, LocalServices& services, std::string address,
                         std::shared_ptr<HttpClient> http) {
  if (address.empty() || !http) {
    address.clear();
    http.reset();
  } else if (!services.identity) {
    // An identity made earlier, here or by SetPlayerName, is kept, so changing the address does
    // not change the player.
    services.identity = std::make_shared<PlayerIdentity>(engine.prefs());
  }
  if (!address.empty()) engine.log().Print("Score service: ", address);
  services.http = http;
  services.world = std::make_shared<WorldBoard>(address, http, services.identity);
  services.outbox->Connect(address, http, services.identity);
}

// True means the name was accepted here, not that the score service took it: that answer comes
// later and is only logged. False means there is no host yet or the name was refused.
bool SetPlayerName(engine::Engine& engine, std::string_view name) {
  auto* host = engine.FindObjectOfType<LocalServiceHost>();
  if (!host) return false;
  LocalServices& s = host->services;
  if (!s.identity) s.identity = std::make_shared<PlayerIdentity>(engine.prefs());
  const std::optional<std::string> taken = s.identity->SetName(name);
  if (!taken) {
    engine.log().Warn(
        "Score service: a display name is 1 to 16 letters, digits, spaces, '_' or "
        "'-'; the name stays as it was");
    return false;
  }
  // Offline, or with an accepted but empty name, there is nothing to send and the call still
  // succeeds.
  if (!s.http || !s.world || !s.world->configured() || taken->empty()) return true;
  const engine::Json body = {
      {"installId", s.identity->installId()}, {"token", s.identity->token()}, {"name", *taken}};
  engine::Log* log = &engine.log();
  s.http->Send({"PUT", s.world->address() + "/v1/players/name", engine::ToCompactText(body)},
               [log, shown = *taken](const HttpResponse& answer) {
                 if (answer.status == 200) {
                   log->Print("Score service: the world board shows this player as ", shown);
                 } else {
                   log->Print("Score service: the name was not taken (",
                              answer.status ? std::to_string(answer.status) : answer.error,
                              "); runs carry it when they are posted");
                 }
               });
  return true;
}

// Null until EnsureLocalServices has run. The host keeps ownership, so the caller must not delete
// the sink.
RunSink* RunSinkOf(engine::Engine& engine) {
  auto* host = engine.FindObjectOfType<LocalServiceHost>();
  return host ? host->services.outbox.get() : nullptr;
}

void AddServiceManagers(engine::Scene& scene, const ServiceSceneData& data,
                        const LocalServices& services) {
  auto& ads = scene.CreateObject("AdManager").AddComponent<AdManager>();
  ads.AndroidVideoGameID = data.AndroidVideoGameID;
  ads.IosVideoGameID = data.IosVideoGameID;
  ads.VideoAdsPlacement = data.VideoAdsPlacement;
  // Scripted ads set both times to 0, whatever the scene data holds.
  ads.AdsTime = services.scriptedAds ? 0.0f : data.AdsTime;
  ads.MaxFirstAdsTime = services.scriptedAds ? 0.0f : data.MaxFirstAdsTime;
  ads.videoAds = services.video;
  ads.interstitialAds = services.interstitial;

  auto& board = scene.CreateObject("LeaderBoardManager").AddComponent<LeaderBoardManager>();
  board.leaderboardSetting = data.leaderboardID;
  board.leaderboardIdIos = data.leaderboardIdIos;
  board.gameServices = services.games;
}

// The handlers keep a plain pointer to the engine, which must outlive both objects. They look for
// the managers when called, so the managers need not exist yet.
void ConnectServices(engine::Engine& engine, PlayEvents& events, LevelProgressManager& progress) {
  engine::Engine* e = &engine;
  events.breakWanted.Connect([e] { AdManager::ShowVideoAdsIfPresent(*e); });
  progress.requestAdBreak = [e] { AdManager::ShowVideoAdsIfPresent(*e); };
  // Every best-score call reports, a new best or not: the platform keeps the best itself.
  progress.reportScore = [e](int score) { LeaderBoardManager::ReportScoreIfPresent(*e, score); };
}

}  // namespace tessaro
