#include "game/scenes/MenuData.h"

#include <fstream>
#include <sstream>

#include "engine/data/DataError.h"

namespace tessaro {

namespace {

int RequirePositive(const engine::Json& root, const char* field, const std::string& file) {
  const int value = engine::RequireInt(root, field, file);
  if (value < 1) throw engine::DataError(file, field, "an integer of at least 1");
  return value;
}

}  // namespace

MenuData ReadMenuData(const engine::Json& root, const std::string& file) {
  MenuData data;
  // A reward of nothing or a free potion would be a typo, never a choice.
  data.RewardAmount = RequirePositive(root, "DailyRewardHandler.RewardAmount", file);
  data.CoinsNeed = RequirePositive(root, "PotionStoreHandler.CoinsNeed", file);
  data.googleStoreUrl = engine::RequireString(root, "ConstantVariable.googleStoreUrl", file);
  // The link is handed to other people: only a web address of the store goes out.
  const std::string& url = data.googleStoreUrl;
  if (!url.starts_with("https://") || url.size() <= 8 ||
      url.find_first_of(" \t\r\n") != std::string::npos) {
    throw engine::DataError(file, "ConstantVariable.googleStoreUrl",
                            "an https:// address without spaces");
  }
  return data;
}

MenuData LoadMenuData(const std::filesystem::path& dir) {
  const std::filesystem::path path = dir / "menus.json";
  std::ifstream in(path, std::ios::binary);
  if (!in) throw engine::DataError(path.string(), "", "a readable file");
  std::ostringstream text;
  text << in.rdbuf();
  return ReadMenuData(engine::ParseJson(text.str(), path.string()), path.string());
}

}  // namespace tessaro
