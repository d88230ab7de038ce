/*
 * Answers the score service's HTTP calls: announcing a run, posting a finished one, renaming a
 * player and reading boards. Handle routes a request to one method, which checks the JSON or query
 * first; the posting calls then pass Admit for the rate limit and token. A posted run is accepted
 * only after its record has been decoded, matched to known versions, timed and replayed to the
 * claimed score. The rate buckets and the replay each have their own mutex, while lasting state
 * lives in the store.
 */
#include "server/ScoreService.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "game/replay/DataVersion.h"
#include "game/replay/RunRecord.h"
#include "game/verify/RunReplay.h"

namespace tessaro::server {

namespace {

using nlohmann::json;

// Dividing epoch milliseconds by this gives a UTC day number, so the daily board turns over at
// midnight UTC.
constexpr int64_t kDayMs = 86400000;

HttpResponse Error(int status, const std::string& code, const std::string& reason) {
  return {status, json{{"error", code}, {"reason", reason}}.dump()};
}

HttpResponse Ok(int status, const json& body) {
  return {status, body.dump()};
}

// Uppercase digits are refused, so an id has just one accepted spelling.
bool IsHex32(const std::string& s) {
  return s.size() == 32 && std::all_of(s.begin(), s.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

bool IsInstallId(const std::string& s) {
  return !s.empty() && s.size() <= 64 && std::all_of(s.begin(), s.end(), [](char c) {
    // The cast matters: isalnum is undefined for negative values, which a plain char may hold.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
  });
}

// The fields every authenticated body carries, checked for type and shape.
struct Caller {
  std::string installId;
  std::string token;
};

std::optional<json> ParseObject(const std::string& body) {
  // The false argument turns parse exceptions off; bad input comes back as a discarded value
  // instead.
  json parsed = json::parse(body, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
  return parsed;
}

// The pointer reaches into body, so the parsed object must outlive it. An absent field and one of
// another type both give null.
const std::string* Text(const json& body, const char* field) {
  const auto it = body.find(field);
  return it != body.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
}

// A number written with a fraction, such as 3.0, is parsed as floating point and refused.
std::optional<int64_t> Integer(const json& body, const char* field) {
  const auto it = body.find(field);
  if (it == body.end() || !it->is_number_integer()) return std::nullopt;
  return it->get<int64_t>();
}

std::optional<Caller> CallerOf(const json& body) {
  const std::string* id = Text(body, "installId");
  const std::string* token = Text(body, "token");
  if (!id || !token || !IsInstallId(*id) || token->size() < 16 || token->size() > 128) {
    return std::nullopt;
  }
  return Caller{*id, *token};
}

// These numbers are the same 1 to 3 that posted runs carry as their difficulty.
std::optional<int> DifficultyOf(const std::string& name) {
  if (name == "easy") return 1;
  if (name == "medium") return 2;
  if (name == "hard") return 3;
  return std::nullopt;
}

// Code points of valid UTF-8, or none. Controls, invisible marks and punctuation outside the
// allowed three are refused; letters of any script are taken.
std::optional<std::vector<uint32_t>> CodePoints(const std::string& s) {
  std::vector<uint32_t> points;
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The lead byte's top bits tell how many continuation bytes follow: 0xC3 >> 5 is 6, so one
    // follows. A stray continuation byte matches no case and gives -1.
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) return std::nullopt;
    // The mask keeps the lead byte's payload: 0x1f, 0x0f or 0x07 for one, two or three extra
    // bytes. For C3 A9, 0xC3 & 0x1f is 3, and 3 << 6 | 0x29 gives 0xE9.
    uint32_t point = extra == 0 ? c : c & (0x3f >> extra);
    for (int k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(s[i + k]);
      if ((next >> 6) != 2) return std::nullopt;
      point = point << 6 | (next & 0x3f);
    }
    // The smallest point each length may encode. C0 80 would decode to 0, below 0x80, so such
    // overlong forms are refused, as are surrogates and values past 0x10ffff.
    const uint32_t least[] = {0, 0x80, 0x800, 0x10000};
    if (point < least[extra] || point > 0x10ffff || (point >= 0xd800 && point <= 0xdfff)) {
      return std::nullopt;
    }
    points.push_back(point);
    i += static_cast<size_t>(extra) + 1;
  }
  return points;
}

bool NameCharacter(uint32_t p) {
  if (p < 0x80) return std::isalnum(static_cast<int>(p)) || p == ' ' || p == '_' || p == '-';
  if (p < 0xc0 || p == 0xd7 || p == 0xf7) return false;  // Latin-1 signs
  if (p >= 0x2000 && p <= 0x2bff) return false;          // punctuation, symbols, marks
  if (p >= 0x3000 && p <= 0x303f) return false;          // CJK punctuation
  if (p >= 0xfe00 && p <= 0xfe0f) return false;          // variation selectors
  if (p >= 0xfff0) return false;                         // specials, beyond the BMP
  return true;
}

// With a null you the entries carry no "you" field; otherwise each one says whether it belongs to
// that install. The install ids themselves stay out of the answer.
json Entries(const std::vector<BoardEntry>& entries, const std::string* you) {
  json list = json::array();
  for (const BoardEntry& e : entries) {
    json item{{"rank", e.rank}, {"name", e.name}, {"score", e.score}};
    if (you) item["you"] = e.installId == *you;
    list.push_back(std::move(item));
  }
  return list;
}

}  // namespace

// Outer spaces are trimmed before counting, inner ones are kept. The limit of 16 is in code
// points, not bytes, so an accented letter of two bytes counts once. The caller must store the
// returned text, not its input.
std::optional<std::string> ValidName(const std::string& name) {
  const size_t first = name.find_first_not_of(' ');
  if (first == std::string::npos) return std::nullopt;
  const std::string trimmed = name.substr(first, name.find_last_not_of(' ') - first + 1);
  const auto points = CodePoints(trimmed);
  if (!points || points->empty() || points->size() > 16) return std::nullopt;
  if (!std::all_of(points->begin(), points->end(), NameCharacter)) return std::nullopt;
  return trimmed;
}

// Each byte becomes two lowercase digits, high half first, so the 32-byte digest gives 64
// characters.
std::string Sha256Hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < size; ++i) {
    hex.push_back(kHex[digest[i] >> 4]);
    hex.push_back(kHex[digest[i] & 15]);
  }
  return hex;
}

std::optional<std::string> DecodeBase64(const std::string& text, size_t maxBytes) {
  // Padding can make this estimate up to two bytes too high, hence the + 2. With maxBytes 4, eight
  // characters ending in "==" estimate 6 and pass, then decode to 4; the exact check follows the
  // loop.
  if (text.size() % 4 != 0 || text.size() / 4 * 3 > maxBytes + 2) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  uint32_t buffer = 0;
  int bits = 0;
  size_t padding = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    int value;
    if (c >= 'A' && c <= 'Z')
      value = c - 'A';
    else if (c >= 'a' && c <= 'z')
      value = c - 'a' + 26;
    else if (c >= '0' && c <= '9')
      value = c - '0' + 52;
    else if (c == '+')
      value = 62;
    else if (c == '/')
      value = 63;
    else if (c == '=' && i + 2 >= text.size()) {
      // Only the last two positions can get here, so at most two padding signs are accepted.
      ++padding;
      continue;
    } else
      return std::nullopt;
    if (padding > 0) return std::nullopt;  // data after padding
    // Bits already written out drift off the top of the unsigned buffer and the mask below ignores
    // them. For "TWE=", T and W make 1238 with 12 bits; shifting by 4 gives 77, 'M'. E then makes
    // 10 bits and yields 'a', and the two left over are dropped.
    buffer = buffer << 6 | static_cast<uint32_t>(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((buffer >> bits) & 0xff));
    }
  }
  if (out.size() > maxBytes) return std::nullopt;
  return out;
}

// The version is computed once, from the stored config rather than the moved-from parameter, so
// config_ has to be initialised before dataVersion_. A clock supplied in the config is kept; the
// system clock is only the default.
ScoreService::ScoreService(ScoreStore& store, ServiceConfig config)
    : store_(store), config_(std::move(config)), dataVersion_(DataVersion(config_.dataFolder)) {
  if (!config_.nowMs) {
    config_.nowMs = [] {
      return std::chrono::duration_cast<std::chrono::milliseconds>(
                 std::chrono::system_clock::now().time_since_epoch())
          .count();
    };
  }
}

bool ScoreService::Allow(const std::string& installId) {
  std::lock_guard lock(rateMutex_);
  const int64_t now = config_.nowMs();
  // A first call starts with a full bucket; for a known install try_emplace leaves the existing
  // bucket as it is.
  auto [it, fresh] = buckets_.try_emplace(installId, Bucket{config_.rateBurst, now});
  Bucket& b = it->second;
  // Refills for the time since the last call, capped at the burst. At a rate of 0.5, three seconds
  // add 1.5 tokens.
  b.tokens =
      std::min(config_.rateBurst, b.tokens + double(now - b.atMs) / 1000.0 * config_.ratePerSecond);
  b.atMs = now;
  // Full buckets say nothing: forget them, so a crowd of one-off players costs no memory.
  if (buckets_.size() > 100000) {
    std::erase_if(buckets_, [&](const auto& e) { return e.second.tokens >= config_.rateBurst; });
  }
  if (b.tokens < 1.0) return false;
  b.tokens -= 1.0;
  return true;
}

// An empty result means the call may go on; otherwise the caller returns the response as it is.
// The rate limit comes first, so a throttled call never reaches the store.
std::optional<HttpResponse> ScoreService::Admit(const std::string& installId,
                                                const std::string& token,
                                                const std::optional<std::string>& name) {
  if (!Allow(installId)) {
    return Error(429, "too_many", "too many calls from this player; wait a little");
  }
  // A new install is registered by its first call; the store keeps the token's hash only.
  const std::string shown = name.value_or("Player " + installId.substr(0, 4));
  if (store_.CheckOrRegister(installId, Sha256Hex(token), shown, config_.nowMs()) ==
      ScoreStore::TokenCheck::Mismatch) {
    return Error(401, "bad_token", "this install is registered with another token");
  }
  return std::nullopt;
}

// The size limit applies before any parsing. Exceptions from the handlers end here and become a
// 503, so they need no handling of their own for store failures.
HttpResponse ScoreService::Handle(const HttpRequest& request) {
  try {
    if (request.body.size() > config_.maxBodyBytes) {
      return Error(413, "too_large", "the body is larger than the service takes");
    }
    const std::string& p = request.path;
    if (request.method == "GET" && p == "/v1/health") {
      return Ok(200, {{"ok", true}, {"dataVersion", dataVersion_}});
    }
    if (request.method == "POST" && p == "/v1/runs/start") return PostStart(request.body);
    if (request.method == "POST" && p == "/v1/runs") return PostRun(request.body);
    if (request.method == "PUT" && p == "/v1/players/name") return PutName(request.body);
    // rfind from position 0 can match only at the start, which makes this a prefix test.
    if (request.method == "GET" && p.rfind("/v1/boards/", 0) == 0)
      return GetBoard(p, request.query);
    return Error(404, "not_found", "no such call");
  } catch (const std::exception& e) {
    // The store failed (disk, connection): nothing was acknowledged, the client posts again.
    return Error(503, "unavailable", "the service cannot store or read scores just now");
  }
}

HttpResponse ScoreService::PostStart(const std::string& body) {
  const std::optional<json> parsed = ParseObject(body);
  if (!parsed) return Error(400, "bad_json", "the body is not a JSON object");
  const std::optional<Caller> caller = CallerOf(*parsed);
  const std::string* runId = Text(*parsed, "runId");
  const std::optional<int64_t> difficulty = Integer(*parsed, "difficulty");
  if (!caller || !runId || !IsHex32(*runId) || !difficulty || *difficulty < 1 || *difficulty > 3) {
    return Error(400, "bad_json",
                 "installId, token, runId (32 hex digits) and difficulty (1-3) are needed");
  }
  const int64_t now = config_.nowMs();
  if (auto refused = Admit(caller->installId, caller->token, std::nullopt)) return *refused;
  // The reply carries the time the store returns, which need not be this call's now.
  const int64_t startedAt =
      store_.AnnounceStart(*runId, caller->installId, static_cast<int>(*difficulty), now);
  return Ok(202, {{"startedAt", startedAt}});
}

// Checks run from cheap to costly: fields, name, admission, an already stored run, decoding,
// versions and timing, and only then the replay. Nothing about the run is stored until all of them
// have passed.
HttpResponse ScoreService::PostRun(const std::string& body) {
  const std::optional<json> parsed = ParseObject(body);
  if (!parsed) return Error(400, "bad_json", "the body is not a JSON object");
  const std::optional<Caller> caller = CallerOf(*parsed);
  const std::string* runId = Text(*parsed, "runId");
  const std::string* record64 = Text(*parsed, "record");
  const std::optional<int64_t> difficulty = Integer(*parsed, "difficulty");
  const std::optional<int64_t> score = Integer(*parsed, "score");
  const std::string* name = Text(*parsed, "name");
  // The name is optional, but a name field that is not a string is an error rather than treated as
  // absent.
  if (!caller || !runId || !IsHex32(*runId) || !record64 || !difficulty || *difficulty < 1 ||
      *difficulty > 3 || !score || *score < 0 || (parsed->contains("name") && !name)) {
    return Error(400, "bad_json",
                 "installId, token, runId, difficulty (1-3), score and record (base64) are needed");
  }
  std::optional<std::string> validName;
  // The assignment inside the condition keeps the trimmed name for later. A bad name is turned
  // away before admission, so it uses up no rate token.
  if (name && !(validName = ValidName(*name))) {
    return Error(422, "bad_name", "a name is 1 to 16 letters, digits, spaces, '_' or '-'");
  }
  // Taken once, before the replay, so a run that arrives just before midnight keeps that day
  // however long the replay takes.
  const int64_t now = config_.nowMs();
  if (auto refused = Admit(caller->installId, caller->token, std::nullopt)) return *refused;
  // The hash covers the base64 text as sent, so a repeated post is recognised only if that text is
  // identical.
  const std::string recordHash = Sha256Hex(*record64);
  const auto answer = [&](int status, const StoredRun& run) {
    // -1 is the all-time board's day. Today's board follows this post's time, not the stored run's
    // day, so a repeat sent a day later asks about the new day.
    const BoardKey all{run.difficulty, -1}, today{run.difficulty, now / kDayMs};
    const auto rank = [&](const BoardKey& board) {
      const std::optional<int64_t> r =
          run.ranked ? store_.Rank(board, caller->installId) : std::nullopt;
      return r ? json(*r) : json(nullptr);
    };
    return Ok(status, {{"score", run.score},
                       {"ranked", run.ranked},
                       {"rank", {{"allTime", rank(all)}, {"today", rank(today)}}}});
  };
  // No result means the id is free. The same install with the same record gets the stored run back
  // with 200, which lets a client that missed the reply post again; anything else is a conflict.
  const auto stored = [&]() -> std::optional<HttpResponse> {
    const std::optional<StoredRun> run = store_.FindRun(*runId);
    if (!run) return std::nullopt;
    if (run->installId == caller->installId && run->recordHash == recordHash)
      return answer(200, *run);
    return Error(409, "replayed_twice", "this run id is already stored with another record");
  };
  // Looking here first spares a repeated post the decoding and the replay.
  if (auto known = stored()) return *known;

  const std::optional<std::string> bytes = DecodeBase64(*record64, config_.maxBodyBytes);
  if (!bytes) return Error(422, "malformed_record", "the record is not base64");
  const DecodeResult decoded = DecodeRunRecord(*bytes);
  if (!decoded.record) {
    if (decoded.error == "too_long")
      return Error(422, "too_long", "the record holds more steps than a run may have");
    return Error(422, "malformed_record", "the record cannot be read");
  }
  const RunRecord& record = *decoded.record;
  // Without this match one record could be filed under several run ids, since the lookup above
  // goes by the id in the body.
  if (record.runId != *runId)
    return Error(422, "malformed_record", "the record belongs to another run id");
  // A replay can repeat a run only with the same rules and scene data, so both versions must match
  // before it is tried.
  if (!config_.buildVersions.count(record.buildVersion) || record.dataVersion != dataVersion_) {
    return Error(422, "unknown_version",
                 "the run was played with a game or data version this service does not replay");
  }
  const double simulated = record.SecondsFrom(record.runBeganStep);
  // Time on a still screen before the run costs a replay one step; the run's own time counts.
  if (simulated > config_.maxRunSeconds) {
    return Error(422, "too_long", "the run is longer than the service replays");
  }
  // A run announced when it began is timed from there: one that claims more game time than
  // passed since is refused. A run played offline was never announced: its replay proves the
  // score, but nothing shows it was played at the game's own pace, so it is kept unranked.
  const std::optional<int64_t> startedAt = store_.StartedAt(*runId, caller->installId);
  if (startedAt) {
    // The factor and slack allow for clock differences. With a factor of 1.1 and 5 seconds of
    // slack, 60 witnessed seconds would permit up to 71 simulated ones.
    const double witnessed = double(now - *startedAt) / 1000.0;
    if (simulated > witnessed * config_.slowClockFactor + config_.slowClockSlackSeconds) {
      return Error(422, "slow_clock",
                   "the run took more game time than passed between its start and this post");
    }
  }
  ReplayOutcome outcome;
  {
    // ReplayRun uses process-wide game state, so replays go one at a time. The block frees the
    // mutex before the store is written.
    std::lock_guard lock(replayMutex_);
    outcome = ReplayRun(record, config_.dataFolder);
  }
  // The error has to be tested first: when it is set, the outcome's other fields still hold their
  // defaults, and a claimed score of 0 would seem to match.
  if (!outcome.error.empty())
    return Error(422, "score_mismatch", "the replay did not end the run: " + outcome.error);
  if (outcome.resumed)
    return Error(422, "resumed_run", "a run resumed from a saved one cannot be proven");
  if (outcome.difficulty != *difficulty)
    return Error(422, "score_mismatch", "the run was played on another difficulty");
  if (outcome.score != *score) {
    return Error(
        422, "score_mismatch",
        "the replay scores " + std::to_string(outcome.score) + ", not " + std::to_string(*score));
  }
  // Set only after the replay has agreed, so a refused run leaves the player's name alone.
  if (validName) store_.SetName(caller->installId, *validName);
  // The last field is the ranked flag: only a run with a known start time competes on the boards.
  const StoredRun run{*runId,     caller->installId,    static_cast<int>(*difficulty),
                      *score,     now / kDayMs,         now,
                      recordHash, startedAt.has_value()};
  // Two posts of one run can both pass the earlier lookup while neither is stored, so the insert
  // decides. The loser looks again and gets the winner's run or a conflict.
  if (store_.InsertRun(run) == ScoreStore::Insert::AlreadyStored) {
    if (auto known = stored()) return *known;  // a twin post won the race
  }
  // 201 marks a newly stored run, where a repeated post gets 200.
  return answer(201, run);
}

HttpResponse ScoreService::PutName(const std::string& body) {
  const std::optional<json> parsed = ParseObject(body);
  if (!parsed) return Error(400, "bad_json", "the body is not a JSON object");
  const std::optional<Caller> caller = CallerOf(*parsed);
  const std::string* name = Text(*parsed, "name");
  if (!caller || !name) return Error(400, "bad_json", "installId, token and name are needed");
  const std::optional<std::string> valid = ValidName(*name);
  if (!valid)
    return Error(422, "bad_name", "a name is 1 to 16 letters, digits, spaces, '_' or '-'");
  // Passing the name lets a first call register the install under it; the SetName that follows
  // covers installs that were already registered.
  if (auto refused = Admit(caller->installId, caller->token, *valid)) return *refused;
  store_.SetName(caller->installId, *valid);
  return Ok(200, {{"name", *valid}});
}

HttpResponse ScoreService::GetBoard(const std::string& path,
                                    const std::map<std::string, std::string>& query) {
  // /v1/boards/<difficulty>/<all|today>[/around]
  const std::string rest = path.substr(std::string("/v1/boards/").size());
  const size_t slash = rest.find('/');
  if (slash == std::string::npos) return Error(404, "not_found", "no such board");
  const std::optional<int> difficulty = DifficultyOf(rest.substr(0, slash));
  std::string period = rest.substr(slash + 1);
  // For "hard/today/around" the period starts as "today/around", and cutting seven characters
  // leaves "today". The size test demands something before the suffix.
  const bool around = period.size() > 7 && period.ends_with("/around");
  if (around) period.resize(period.size() - 7);
  if (!difficulty || (period != "all" && period != "today"))
    return Error(404, "not_found", "no such board");
  // Day numbers count up from the epoch, so -1 cannot collide with a real day.
  const BoardKey board{*difficulty, period == "all" ? -1 : config_.nowMs() / kDayMs};
  // An absent key gives the fallback, while a malformed or out-of-range value gives nothing and
  // leads to a 400; values are not clamped. The four-character limit keeps stoi within int.
  const auto number = [&query](const char* key, int fallback, int max) -> std::optional<int> {
    const auto it = query.find(key);
    if (it == query.end()) return fallback;
    const std::string& s = it->second;
    if (s.empty() || s.size() > 4 || !std::all_of(s.begin(), s.end(), ::isdigit))
      return std::nullopt;
    const int n = std::stoi(s);
    if (n < 1 || n > max) return std::nullopt;
    return n;
  };
  if (!around) {
    const std::optional<int> top = number("top", 10, 100);
    if (!top) return Error(400, "bad_query", "top is a number from 1 to 100");
    return Ok(200, {{"entries", Entries(store_.Top(board, *top), nullptr)}});
  }
  const auto id = query.find("installId");
  const std::optional<int> span = number("span", 5, 25);
  if (id == query.end() || !IsInstallId(id->second) || !span) {
    return Error(400, "bad_query", "installId and a span from 1 to 25 are needed");
  }
  // A player without a rank on this board gets null, and the entries around them are still asked
  // for.
  const std::optional<int64_t> rank = store_.Rank(board, id->second);
  return Ok(200, {{"rank", rank ? json(*rank) : json(nullptr)},
                  {"entries", Entries(store_.Around(board, id->second, *span), &id->second)}});
}

}  // namespace tessaro::server
