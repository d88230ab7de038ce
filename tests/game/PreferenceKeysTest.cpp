// The key table is the single list of preference keys: play never writes another.
#include <set>
#include <string>

#include <sqlite3.h>

#include "app/Autoplay.h"
#include "tests/game/GameFixture.h"

namespace tessaro::test {
namespace {

// Reads the key column over a separate read-only connection, which never creates a missing file. A
// failed open or query gives an empty set, which the test below reports as nothing played.
std::set<std::string> StoredKeys(const std::filesystem::path& db) {
  std::set<std::string> stored;
  sqlite3* handle = nullptr;
  if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    // SQLite wants the handle closed even after a failed open.
    sqlite3_close(handle);
    return stored;
  }
  sqlite3_stmt* query = nullptr;
  sqlite3_prepare_v2(handle, "SELECT key FROM preferences", -1, &query, nullptr);
  while (query && sqlite3_step(query) == SQLITE_ROW) {
    // The column text is valid only until the next step, so it is copied into a string at once.
    stored.insert(reinterpret_cast<const char*>(sqlite3_column_text(query, 0)));
  }
  sqlite3_finalize(query);
  sqlite3_close(handle);
  return stored;
}

using PreferenceKeysTest = GameFixture;

TEST_F(PreferenceKeysTest, PlayWritesOnlyKeysOfTheKeyTable) {
  LoadGame();
  app::StartAutoplay(*engine_, 0.6f, 3);
  Seconds(120.0f);  // landings, pickups, continue screens, falls and restarts
  // The allowed names are the union of both key tables.
  std::set<std::string> known;
  for (const PrefKey& key : keys::kAll) known.insert(std::string(key.name));
  for (const PrefKey& key : keys::kIdentity) known.insert(std::string(key.name));
  const std::set<std::string> stored = StoredKeys(dir_.path() / "preferences.db");
  // Without this check an empty store would pass the loop below.
  EXPECT_TRUE(stored.count("HighScore") && stored.count("ContinueData")) << "nothing was played";
  for (const std::string& key : stored) EXPECT_TRUE(known.count(key)) << key;
}

}  // namespace
}  // namespace tessaro::test
