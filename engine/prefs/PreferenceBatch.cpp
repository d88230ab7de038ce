#include "engine/prefs/PreferenceBatch.h"

namespace engine {

PreferenceBatch& PreferenceBatch::SetInt(std::string_view key, int value) {
  writes_.push_back({std::string(key), value});
  return *this;
}

PreferenceBatch& PreferenceBatch::SetFloat(std::string_view key, float value) {
  writes_.push_back({std::string(key), value});
  return *this;
}

PreferenceBatch& PreferenceBatch::SetString(std::string_view key, std::string_view value) {
  writes_.push_back({std::string(key), std::string(value)});
  return *this;
}

}  // namespace engine
