// tessaro-server: the world leaderboard, where every score is a run replayed here.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>

#include <httplib.h>
#include <CLI/CLI.hpp>

#include "game/data/SceneData.h"
#include "server/ScoreService.h"
#include "server/ScoreStore.h"
#include "server/StaticFiles.h"

namespace {

// How the signal handler reaches the server, which is local to main. Null until the server is set
// up.
std::atomic<httplib::Server*> running{nullptr};

// Stopping makes listen_after_bind return in main, which then ends normally.
void Stop(int) {
  if (httplib::Server* server = running.load()) server->stop();
}

}  // namespace

// Opens the store, builds the service on it, sets up the routes, then binds and listens. Returns 0
// after a normal stop and 2 when a setup step fails; CLI11_PARSE returns its own codes for bad
// options or --help.
int main(int argc, char** argv) {
  using namespace tessaro::server;
  std::string host = "127.0.0.1";
  int port = 8088;
  std::string database = "tessaro-scores.db";
  std::string postgres;
  std::string data;
  std::string web;
  int threads = 8;
  int clientTimeout = 5;
  // Negative means not given, since 0 is a usable slack: the config's own default then stays.
  double paceSlack = -1;
  CLI::App cli{"tessaro-server - the world leaderboard: every score is a replayed run."};
  cli.add_option("--host", host, "Address to listen on");
  cli.add_option("--port", port, "Port to listen on (0: any free port, printed)")
      ->check(CLI::Range(0, 65535));
  cli.add_option("--client-timeout", clientTimeout, "Seconds a client may take to send or read")
      ->check(CLI::Range(1, 300));
  cli.add_option("--pace-slack", paceSlack,
                 "Seconds of game time a run may be ahead of the time seen between its start "
                 "and its post (load tests only)");
  cli.add_option("--database", database, "SQLite file of the scores (made when absent)");
  cli.add_option("--postgres", postgres,
                 "PostgreSQL connection string (libpq), instead of the SQLite file; "
                 "a password is better kept in PGPASSWORD or ~/.pgpass than here");
  cli.add_option("--data", data, "The game's data folder the runs are replayed with");
  cli.add_option("--web", web, "A folder served at / (the browser build), same origin as the API");
  cli.add_option("--threads", threads, "Requests handled at once")->check(CLI::Range(1, 256));
  CLI11_PARSE(cli, argc, argv);

  if (data.empty()) data = tessaro::DataDir().string();
  std::unique_ptr<ScoreStore> store;
  try {
    // The store is declared before the service, which keeps a reference to it, and so outlives it.
    store = postgres.empty() ? OpenSqliteStore(database) : OpenPostgresStore(postgres);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tessaro-server: %s\n", e.what());
    return 2;
  }
  ServiceConfig config;
  config.dataFolder = data;
  // Only runs of the version this server was built as are taken.
  config.buildVersions = {TESSARO_VERSION};
  if (paceSlack >= 0) config.slowClockSlackSeconds = paceSlack;
  ScoreService service(*store, config);

  httplib::Server server;
  // Called when listening starts; the HTTP server owns the pool and deletes it.
  server.new_task_queue = [threads] {
    return new httplib::ThreadPool(static_cast<size_t>(threads));
  };
  // Slow clients are cut off, and no body may be larger than the service reads.
  server.set_read_timeout(clientTimeout, 0);
  server.set_write_timeout(clientTimeout, 0);
  // Seconds, then microseconds: a tenth of a second.
  server.set_idle_interval(0, 100000);
  server.set_keep_alive_max_count(100);
  server.set_keep_alive_timeout(5);
  // The same limit as the service's, 256 * 1024 bytes by default. A larger body gets status 413
  // before a handler sees it, and the error handler below words the answer.
  server.set_payload_max_length(config.maxBodyBytes);
  const auto handle = [&service](const httplib::Request& req, httplib::Response& res) {
    HttpRequest request{req.method, req.path, {}, req.body};
    // emplace keeps the first value of a repeated key: ?a=1&a=2 reaches the service as a=1.
    for (const auto& [key, value] : req.params) request.query.emplace(key, value);
    const HttpResponse response = service.Handle(request);
    res.status = response.status;
    res.set_content(response.body, "application/json");
  };
  server.Get(R"(/v1/.*)", handle);
  server.Post(R"(/v1/.*)", handle);
  server.Put(R"(/v1/.*)", handle);
  server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    // Also called for the service's own refusals, whose JSON body has to stay as it is.
    if (!res.body.empty()) return;
    const bool tooLarge = res.status == 413;
    res.set_content(
        tooLarge ? R"({"error":"too_large","reason":"the body is larger than the service takes"})"
                 : R"({"error":"not_found","reason":"no such call"})",
        "application/json");
  });
  if (!web.empty()) {
    std::error_code ec;
    // Checked at the start, so a mistyped folder stops the server instead of turning each page
    // into a 404.
    if (!std::filesystem::is_directory(web, ec)) {
      std::fprintf(stderr, "tessaro-server: no folder %s to serve\n", web.c_str());
      return 2;
    }
    // After the API's routes, which match first: every other GET is a file of the page.
    server.Get(R"(/.*)", [web](const httplib::Request& req, httplib::Response& res) {
      const bool gzip = req.get_header_value("Accept-Encoding").find("gzip") != std::string::npos;
      StaticAnswer file = ServeStaticFile(web, req.path, gzip);
      res.status = file.status;
      if (file.status != 200) return;  // the error handler answers
      if (!file.contentEncoding.empty()) res.set_header("Content-Encoding", file.contentEncoding);
      // The same URL can answer packed or plain, so a cache has to tell clients apart by this
      // header.
      res.set_header("Vary", "Accept-Encoding");
      // A cache may keep the file but has to ask again before using it, so a new build is picked
      // up.
      res.set_header("Cache-Control", "no-cache");
      res.set_content(std::move(file.body), file.contentType);
    });
  }
  // Set before the handlers are installed, so that a signal arriving right after finds the server.
  running = &server;
  std::signal(SIGINT, Stop);
  std::signal(SIGTERM, Stop);
  // Both cases end as the bound port or a value that is not positive. With --port 0 the system
  // picks the port, and bound, not port, holds it.
  const int bound =
      port == 0 ? server.bind_to_any_port(host) : (server.bind_to_port(host, port) ? port : -1);
  if (bound <= 0) {
    std::fprintf(stderr, "tessaro-server: cannot listen on %s:%d\n", host.c_str(), port);
    return 2;
  }
  // Names just the kind of database for PostgreSQL, as its connection string can hold a password.
  std::printf("tessaro-server on http://%s:%d/ (data %s, %s)\n", host.c_str(), bound,
              service.dataVersion().c_str(), postgres.empty() ? database.c_str() : "PostgreSQL");
  // Output to a pipe or file is buffered, and listening blocks: without the flush, a script
  // waiting for the port would not see this line.
  std::fflush(stdout);
  // Blocks until the server is stopped.
  return server.listen_after_bind() ? 0 : 2;
}
