#include "game/core/ContinueData.h"

#include <limits>

#include "engine/data/Json.h"

namespace tessaro {

namespace {

bool ReadInt(const engine::Json& j, const char* field, int& out) {
  const auto it = j.find(field);
  if (it == j.end() || !it->is_number_integer()) return false;
  const auto v = it->get<long long>();
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
  out = static_cast<int>(v);
  return true;
}

bool ReadString(const engine::Json& j, const char* field, std::string& out) {
  const auto it = j.find(field);
  if (it == j.end() || !it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

bool ReadIntList(const engine::Json& j, const char* field, std::vector<int>& out) {
  const auto it = j.find(field);
  if (it == j.end() || !it->is_array()) return false;
  out.clear();
  for (const auto& v : *it) {
    if (!v.is_number_integer()) return false;
    out.push_back(v.get<int>());
  }
  return true;
}

std::optional<engine::Json> ParseObject(std::string_view text) {
  engine::Json j = engine::Json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  return j;
}

}  // namespace

std::string ToJsonText(const BlockData& block) {
  engine::Json j;
  j["id"] = block.id;
  j["pos"] = block.pos;
  j["DorC"] = block.DorC;
  return engine::ToCompactText(j);
}

std::string ToJsonText(const ContinueData& run) {
  engine::Json j;
  j["blockData"] = run.blockData;
  j["blockDir"] = run.blockDir;
  j["score"] = run.score;
  j["diamond"] = run.diamond;
  j["coins"] = run.coins;
  j["blocksCounter"] = run.blocksCounter;
  j["DiamondBlockList"] = engine::Json::array();
  for (int v : run.DiamondBlockList) j["DiamondBlockList"].push_back(v);
  j["CoinBlockList"] = engine::Json::array();
  for (int v : run.CoinBlockList) j["CoinBlockList"].push_back(v);
  return engine::ToCompactText(j);
}

std::optional<BlockData> ParseBlockData(std::string_view text) {
  const auto j = ParseObject(text);
  BlockData block;
  if (!j || !ReadInt(*j, "id", block.id) || !ReadString(*j, "pos", block.pos) ||
      !ReadString(*j, "DorC", block.DorC)) {
    return std::nullopt;
  }
  return block;
}

std::optional<ContinueData> ParseContinueData(std::string_view text) {
  const auto j = ParseObject(text);
  if (!j) return std::nullopt;
  ContinueData run;
  const auto blocks = j->find("blockData");
  if (blocks == j->end() || !blocks->is_array()) return std::nullopt;
  for (const auto& b : *blocks) {
    if (!b.is_string()) return std::nullopt;
    run.blockData.push_back(b.get<std::string>());
  }
  if (!ReadInt(*j, "blockDir", run.blockDir) || !ReadInt(*j, "score", run.score) ||
      !ReadInt(*j, "diamond", run.diamond) || !ReadInt(*j, "coins", run.coins) ||
      !ReadInt(*j, "blocksCounter", run.blocksCounter) ||
      !ReadIntList(*j, "DiamondBlockList", run.DiamondBlockList) ||
      !ReadIntList(*j, "CoinBlockList", run.CoinBlockList)) {
    return std::nullopt;
  }
  return run;
}

}  // namespace tessaro
