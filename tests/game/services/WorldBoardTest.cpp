// The leaderboard screen with the world board beside this device's, through a fake service.
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/data/Json.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/art/Palette.h"
#include "game/replay/RunOutbox.h"
#include "game/replay/RunRecorder.h"
#include "game/screens/WorldBoardScreen.h"
#include "game/services/PlayerIdentity.h"
#include "game/services/ScoreServiceAddress.h"
#include "game/services/WorldBoard.h"
#include "tests/game/services/FakeHttpClient.h"
#include "tests/game/services/ServiceFixture.h"

namespace tessaro::test {
namespace {

constexpr const char* kAddress = "http://scores.test";

class WorldBoardTest : public ServiceFixture {
 protected:
  // The service answers every request as `respond` says.
  std::shared_ptr<FakeHttpClient> Online(std::function<HttpResponse(const HttpRequest&)> respond) {
    auto http = std::make_shared<FakeHttpClient>(services().queue);
    http->respond = std::move(respond);
    ConnectScoreService(*engine_, services(), kAddress, http);
    return http;
  }
  void OpenBoard() {
    LeaderBoardManager::OpenFromButton(*engine_);
    ASSERT_TRUE(Until([&] { return leaderboardScreen() != nullptr; }));
    Frames(2);
  }
  engine::Transform& Card() const {
    return *leaderboardScreen()->gameObject().transform().Find("Shade")->Find("Card");
  }
  // The tabs while they are up on the screen.
  WorldBoardTabs* tabs() const {
    auto* tabs = leaderboardScreen()->gameObject().GetComponent<WorldBoardTabs>();
    return tabs && tabs->attached() ? tabs : nullptr;
  }
  // The text of the label at `path` under `from`, "" when there is none.
  static std::string TextAt(engine::Transform& from, std::initializer_list<const char*> path) {
    engine::Transform* at = &from;
    for (const char* name : path) {
      at = at ? at->Find(name) : nullptr;
    }
    const auto* text = at ? at->gameObject().GetComponent<engine::Text>() : nullptr;
    return text ? text->text : "";
  }
  std::string Text(const char* key) const { return texts_->Get(key, 0); }
  std::string LogText() const {
    std::ifstream in(dir_.path() / "tessaro.log");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

TEST_F(WorldBoardTest, WithoutAnAddressTheDeviceBoardSaysTheWorldBoardIsOutOfReach) {
  Build();
  OpenBoard();
  EXPECT_EQ(tabs(), nullptr);
  EXPECT_EQ(TextAt(Card(), {"WorldBoardUnreachable", "Text"}), Text("WorldBoardUnreachable"));
  EXPECT_EQ(TextAt(Card(), {"Title"}), Text("LeaderboardTitle"));
  EXPECT_EQ(services().identity, nullptr) << "an identity drawn with no service to show it to";
}

TEST_F(WorldBoardTest, EveryoneShowsTodayAndAllTimeWithThePlayersPlaceAndGivesTheDeviceBack) {
  Build();
  const std::string board = BoardName(static_cast<int>(ConstantVariable::gameDifficulty()));
  auto http = Online([&](const HttpRequest& r) -> HttpResponse {
    const std::string base = std::string(kAddress) + "/v1/boards/" + board;
    if (r.url == base + "/today?top=5") {
      return Reply(200, R"({"entries":[{"rank":1,"name":"Ada","score":900},)"
                        R"({"rank":2,"name":"","score":800}]})");
    }
    if (r.url.rfind(base + "/today/around?", 0) == 0) {
      return Reply(200, R"({"rank":2,"entries":[{"rank":2,"name":"","score":800,"you":true}]})");
    }
    if (r.url == base + "/all?top=5") {
      return Reply(200, R"({"entries":[{"rank":1,"name":"<b>evil</b>","score":5000}]})");
    }
    if (r.url.rfind(base + "/all/around?", 0) == 0) return Reply(200, R"({"rank":7,"entries":[]})");
    return Reply(404, R"({"error":"not_found"})");
  });
  OpenBoard();
  ASSERT_NE(tabs(), nullptr);
  EXPECT_EQ(http->sent.size(), 4u);
  for (const HttpRequest& r : http->sent) {
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.url.find(services().identity->token()), std::string::npos) << r.url;
  }
  // The card opens on this device's board.
  EXPECT_FALSE(tabs()->showingEveryone());
  engine::GameObject& title = Card().Find("Title")->gameObject();
  EXPECT_TRUE(title.activeSelf());

  pointer_->Tap(*tabs()->everyoneTab);
  Frames(2);
  ASSERT_TRUE(tabs()->showingEveryone());
  EXPECT_FALSE(title.activeSelf());
  EXPECT_TRUE(leaderboardScreen()->closeButton->activeSelf()) << "no way out of the world board";
  engine::Transform& panel = tabs()->panel->transform();
  EXPECT_TRUE(panel.gameObject().activeSelf());
  EXPECT_EQ(TextAt(panel, {"TodayRow1", "Name"}), "Ada");
  EXPECT_EQ(TextAt(panel, {"TodayRow2", "Name"}), Text("WorldBoardNoName"));
  EXPECT_EQ(TextAt(panel, {"TodayRow2", "Score"}), "800");
  EXPECT_EQ(TextAt(panel, {"TodayRank"}), "Your place: 2");
  EXPECT_EQ(TextAt(panel, {"AllTimeRank"}), "Your place: 7");
  // A name the service should never have taken is not shown as it came.
  EXPECT_EQ(TextAt(panel, {"AllTimeRow1", "Name"}), Text("WorldBoardNoName"));
  const auto* mine = panel.Find("TodayRow2")->gameObject().GetComponent<engine::Image>();
  const auto* theirs = panel.Find("TodayRow1")->gameObject().GetComponent<engine::Image>();
  EXPECT_EQ(mine->color, palette::kGold);
  EXPECT_NE(theirs->color, palette::kGold);

  pointer_->Tap(*tabs()->deviceTab);
  Frames(2);
  EXPECT_FALSE(tabs()->showingEveryone());
  EXPECT_TRUE(title.activeSelf());
  EXPECT_FALSE(panel.gameObject().activeSelf());
}

TEST_F(WorldBoardTest, EveryoneSaysSoWhenTheServiceCannotBeReached) {
  Build();
  for (const int status : {0, 503}) {
    SCOPED_TRACE(status);
    Online([status](const HttpRequest&) -> HttpResponse { return Reply(status, ""); });
    OpenBoard();
    ASSERT_NE(tabs(), nullptr);
    pointer_->Tap(*tabs()->everyoneTab);
    Frames(2);
    EXPECT_EQ(tabs()->view().state, WorldBoardView::State::Unreachable);
    EXPECT_EQ(TextAt(tabs()->panel->transform(), {"Status"}), Text("WorldBoardUnreachable"));
    pointer_->Tap(*leaderboardScreen()->closeButton);
    Frames(2);
    ASSERT_EQ(leaderboardScreen(), nullptr);
  }
}

TEST_F(WorldBoardTest, ABoardOpenedAgainShowsTheDeviceAndOnlyItsOwnAnswer) {
  Build();
  const std::string base = std::string(kAddress) + "/v1/boards/" +
                           BoardName(static_cast<int>(ConstantVariable::gameDifficulty()));
  // Today's best runs are the names given, one row each.
  const auto answer = [&](const std::string& url, std::vector<std::string> names) {
    if (url.rfind(base + "/today?", 0) != 0) return Reply(200, R"({"rank":3,"entries":[]})");
    std::string entries;
    for (size_t i = 0; i < names.size(); ++i) {
      entries += (i ? "," : "") + std::string(R"({"rank":)") + std::to_string(i + 1) +
                 R"(,"name":")" + names[i] + R"(","score":)" + std::to_string(900 - i) + "}";
    }
    return Reply(200, R"({"entries":[)" + entries + "]}");
  };
  std::vector<std::string> names = {"Ada", "Bea"};
  auto http = Online([&](const HttpRequest& r) { return answer(r.url, names); });
  OpenBoard();
  pointer_->Tap(*tabs()->everyoneTab);
  Frames(2);
  engine::Transform& panel = tabs()->panel->transform();
  ASSERT_EQ(TextAt(panel, {"TodayRow2", "Name"}), "Bea");
  // Closed on the world board, the screen opens again on the device's.
  pointer_->Tap(*leaderboardScreen()->closeButton);
  Frames(2);
  names = {"Cy"};
  OpenBoard();
  EXPECT_FALSE(tabs()->showingEveryone());
  EXPECT_TRUE(Card().Find("Title")->gameObject().activeSelf());
  EXPECT_FALSE(panel.gameObject().activeSelf());
  pointer_->Tap(*tabs()->everyoneTab);
  Frames(2);
  EXPECT_EQ(TextAt(panel, {"TodayRow1", "Name"}), "Cy");
  EXPECT_FALSE(panel.Find("TodayRow2")->gameObject().activeInHierarchy())
      << "a row of the last answer shows";
  pointer_->Tap(*leaderboardScreen()->closeButton);
  Frames(2);

  // An answer that comes after its screen was closed and opened again is not shown on it.
  http->respond = nullptr;
  const size_t first = http->sent.size();
  OpenBoard();
  pointer_->Tap(*leaderboardScreen()->closeButton);
  Frames(2);
  OpenBoard();
  const size_t second = http->sent.size();
  ASSERT_EQ(http->unanswered(), second - first);
  for (size_t i = first; i < second; ++i) {
    const bool late = i < first + (second - first) / 2;
    http->AnswerNext(answer(http->sent[i].url, {late ? "Old" : "New"}));
    if (i + 1 == first + (second - first) / 2) {
      Frames(2);
      pointer_->Tap(*tabs()->everyoneTab);
      Frames(2);
      EXPECT_EQ(TextAt(panel, {"Status"}), Text("WorldBoardAsking"));
      EXPECT_FALSE(panel.Find("TodayRow1")->gameObject().activeInHierarchy());
    }
  }
  Frames(2);
  EXPECT_EQ(TextAt(panel, {"TodayRow1", "Name"}), "New");
}

TEST_F(WorldBoardTest, TheTokenGoesOnlyToTheServiceNeverToTheLog) {
  Build();
  int answered = 0;
  auto http = Online([&](const HttpRequest& r) -> HttpResponse {
    ++answered;
    // Every kind of answer the outbox logs: taken, refused, none.
    if (r.url.ends_with("/v1/runs/start")) return answered % 2 ? Reply(202) : Reply(0);
    if (answered % 3 == 0) return Reply(422, R"({"error":"score_mismatch","reason":"no"})");
    return answered % 3 == 1 ? Reply(201, R"({"score":1,"rank":{"allTime":1,"today":1}})")
                             : Reply(500, "oops");
  });
  OpenBoard();  // signs in
  RunSink* sink = RunSinkOf(*engine_);
  ASSERT_NE(sink, nullptr);
  for (int i = 0; i < 4; ++i) {
    std::string id = std::string(31, 'b') + std::to_string(i);
    sink->RunBegan(id, 2);
    sink->RunEnded({id, 2, 10 * i, 1767000000, "record"});
  }
  Seconds(60.0f);
  const std::string token = services().identity->token();
  bool sentToService = false;
  for (const HttpRequest& r : http->sent) sentToService |= r.body.find(token) != std::string::npos;
  EXPECT_TRUE(sentToService);
  const std::string log = LogText();
  EXPECT_NE(log.find("Score service"), std::string::npos) << "the outbox logged nothing";
  EXPECT_EQ(log.find(token), std::string::npos);
  EXPECT_EQ(log.find(token.substr(0, 16)), std::string::npos);
}

TEST_F(WorldBoardTest, ANameGivenIsStoredSentToTheServiceAndCarriedByEveryPost) {
  Build();
  EXPECT_FALSE(SetPlayerName(*engine_, "<b>Ada</b>"));
  auto http = Online([](const HttpRequest& r) {
    return r.method == "PUT" ? Reply(200, R"({"name":"Ada"})") : Reply(201);
  });
  ASSERT_TRUE(SetPlayerName(*engine_, "  Ada "));
  ASSERT_EQ(http->sent.size(), 1u);
  EXPECT_EQ(http->sent[0].method, "PUT");
  EXPECT_EQ(http->sent[0].url, std::string(kAddress) + "/v1/players/name");
  EXPECT_EQ(engine::Json::parse(http->sent[0].body)["name"], "Ada");
  EXPECT_FALSE(SetPlayerName(*engine_, "Ada\nAdmin"));
  EXPECT_EQ(services().identity->name(), "Ada");
  OpenBoard();  // signs in
  RunSinkOf(*engine_)->RunEnded({std::string(32, 'c'), 1, 40, 1767000000, "record"});
  Frames(2);
  ASSERT_EQ(http->sent.size(), 6u);  // the name, the four boards, the run
  EXPECT_EQ(engine::Json::parse(http->sent.back().body)["name"], "Ada");
}

TEST_F(WorldBoardTest, ARunsRecordCarriesTheGamesStateButNeverTheIdentity) {
  Build();
  Online([](const HttpRequest&) { return Reply(0); });
  ASSERT_TRUE(SetPlayerName(*engine_, "Ada"));
  const PlayerIdentity& identity = *services().identity;
  const RunRecord start = TakeRunStart(*engine_, "data");
  ASSERT_FALSE(start.store.empty());
  for (const StoredValue& value : start.store) {
    EXPECT_NE(value.text, identity.token());
    EXPECT_NE(value.text, identity.installId());
    EXPECT_NE(value.text, "Ada");
  }
}

TEST(ScoreServiceAddressTest, TakesHttpAndHttpsAddressesOnly) {
  struct Case {
    const char* given;
    const char* taken;  // null: refused
  };
  const Case cases[] = {
      {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
      {"https://scores.example.org/", "https://scores.example.org"},
      {"https://example.org/tessaro/api//", "https://example.org/tessaro/api"},
      {"http://[::1]:8080", "http://[::1]:8080"},
      {"ftp://example.org", nullptr},
      {"file:///etc/passwd", nullptr},
      {"javascript:alert(1)", nullptr},
      {"http://", nullptr},
      {"http:///path", nullptr},
      {"https://user:secret@example.org", nullptr},
      {"https://example.org/?q=1", nullptr},
      {"https://example.org/#top", nullptr},
      {"https://exa mple.org", nullptr},
      {"https://example.org:99999x", nullptr},
      {"HTTP://EXAMPLE.ORG", nullptr},
      {"example.org", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    const auto taken = ScoreServiceAddress(c.given);
    if (c.taken) {
      ASSERT_TRUE(taken);
      EXPECT_EQ(*taken, c.taken);
    } else {
      EXPECT_FALSE(taken) << *taken;
    }
  }
}

}  // namespace
}  // namespace tessaro::test
