#pragma once

#include <filesystem>
#include <string>

#include "engine/data/Json.h"

namespace tessaro {

// The menus' tuning, read from data/menus.json and checked at start-up.
struct MenuData {
  int RewardAmount = 0;        // coins of the daily reward, at least 1
  int CoinsNeed = 0;           // price of one revive potion, at least 1
  std::string googleStoreUrl;  // an https:// address
};

// Throws engine::DataError naming the file, the field and what was expected.
MenuData ReadMenuData(const engine::Json& root, const std::string& file);
MenuData LoadMenuData(const std::filesystem::path& dir);

}  // namespace tessaro
