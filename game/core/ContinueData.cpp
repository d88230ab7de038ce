#include "game/core/ContinueData.h"

#include <array>
#include <charconv>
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

void AppendString(std::string_view text, std::string& out) {
  // Escaped as the JSON library writes strings: quote, backslash and control characters.
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (byte < 0x20) {
          out += "\\u00";
          out.push_back(kHex[byte >> 4]);
          out.push_back(kHex[byte & 0xf]);
        } else {
          out.push_back(c);
        }
    }
  }
  out.push_back('"');
}

void AppendInt(int value, std::string& out) {
  std::array<char, 16> digits{};
  const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
  out.append(digits.data(), end);
}

void AppendField(const char* name, std::string& out) {
  if (out.back() != '{') out.push_back(',');
  out.push_back('"');
  out += name;
  out += "\":";
}

void AppendIntList(const std::vector<int>& values, std::string& out) {
  out.push_back('[');
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out.push_back(',');
    AppendInt(values[i], out);
  }
  out.push_back(']');
}

}  // namespace

void AppendJsonText(const BlockData& block, std::string& out) {
  out.push_back('{');
  AppendField("id", out);
  AppendInt(block.id, out);
  AppendField("pos", out);
  AppendString(block.pos, out);
  AppendField("DorC", out);
  AppendString(block.DorC, out);
  out.push_back('}');
}

void AppendJsonText(const ContinueData& run, std::string& out) {
  out.push_back('{');
  AppendField("blockData", out);
  out.push_back('[');
  for (size_t i = 0; i < run.blockData.size(); ++i) {
    if (i > 0) out.push_back(',');
    AppendString(run.blockData[i], out);
  }
  out.push_back(']');
  AppendField("blockDir", out);
  AppendInt(run.blockDir, out);
  AppendField("score", out);
  AppendInt(run.score, out);
  AppendField("diamond", out);
  AppendInt(run.diamond, out);
  AppendField("coins", out);
  AppendInt(run.coins, out);
  AppendField("blocksCounter", out);
  AppendInt(run.blocksCounter, out);
  AppendField("DiamondBlockList", out);
  AppendIntList(run.DiamondBlockList, out);
  AppendField("CoinBlockList", out);
  AppendIntList(run.CoinBlockList, out);
  out.push_back('}');
}

std::string ToJsonText(const BlockData& block) {
  std::string text;
  AppendJsonText(block, text);
  return text;
}

std::string ToJsonText(const ContinueData& run) {
  std::string text;
  AppendJsonText(run, text);
  return text;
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
