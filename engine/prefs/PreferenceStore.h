#pragma once

#include <filesystem>

namespace engine {

class Log;

// Typed key-value preferences in one SQLite database.
class PreferenceStore {
 public:
  PreferenceStore(const std::filesystem::path& /*file*/, Log& /*log*/) {}
};

}  // namespace engine
