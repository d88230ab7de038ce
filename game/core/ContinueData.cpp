/*
 * Turns a saved run and its block records into compact JSON text and back. Writing is done by
 * hand: AppendJsonText passes each member to Field, which picks the Put overload for its type and
 * appends to the caller's string. Reading goes through the JSON library, where one missing or
 * mistyped member rejects the whole record. A block inside a run is itself JSON text held as a
 * string, so its quotes are escaped on writing, and ParseContinueData hands it back still as text.
 */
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
  // Checked while still a long long, because the cast below would change a number beyond int:
  // 3000000000 is refused and `out` keeps its value.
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
    // A fraction form such as 2.0 counts as no integer and fails the list; `out` then holds the
    // elements before it.
    if (!v.is_number_integer()) return false;
    out.push_back(v.get<int>());
  }
  return true;
}

std::optional<engine::Json> ParseObject(std::string_view text) {
  // The last argument turns exceptions off, so bad text comes back as a discarded value. Valid
  // JSON of another kind, such as [1], is refused below, since the readers look members up by
  // name.
  engine::Json j = engine::Json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  return j;
}

// Written as the JSON library writes them, compact. Strings escape the quote, the backslash
// and control characters.
void Put(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  for (const char c : text) {
    // Where char is signed, the bytes of a UTF-8 character are negative and would pass the test
    // below 0x20; as unsigned they are copied through unchanged.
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

void Put(std::string& out, int value) {
  // The longest int, -2147483648, takes 11 characters, so to_chars cannot run out of room.
  std::array<char, 16> digits{};
  const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
  out.append(digits.data(), end);
}

template <class T>
void Put(std::string& out, const std::vector<T>& values) {
  out.push_back('[');
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out.push_back(',');
    Put(out, values[i]);
  }
  out.push_back(']');
}

// A member of the object being written, after a comma unless it is the first.
template <class T>
void Field(std::string& out, const char* name, const T& value) {
  // Needs the opening brace already in `out`. A finished value ends in a quote, a digit or a
  // bracket, so a brace inside a string is not mistaken for the start.
  if (out.back() != '{') out.push_back(',');
  out.push_back('"');
  out += name;
  out += "\":";
  Put(out, value);
}

template <class Record>
std::string TextOf(const Record& record) {
  std::string text;
  AppendJsonText(record, text);
  return text;
}

}  // namespace

void AppendJsonText(const BlockData& block, std::string& out) {
  out.push_back('{');
  Field(out, "id", block.id);
  Field(out, "pos", block.pos);
  Field(out, "DorC", block.DorC);
  out.push_back('}');
}

void AppendJsonText(const ContinueData& run, std::string& out) {
  out.push_back('{');
  Field(out, "blockData", run.blockData);
  Field(out, "blockDir", run.blockDir);
  Field(out, "score", run.score);
  Field(out, "diamond", run.diamond);
  Field(out, "coins", run.coins);
  Field(out, "blocksCounter", run.blocksCounter);
  Field(out, "DiamondBlockList", run.DiamondBlockList);
  Field(out, "CoinBlockList", run.CoinBlockList);
  out.push_back('}');
}

std::string ToJsonText(const BlockData& block) {
  return TextOf(block);
}

std::string ToJsonText(const ContinueData& run) {
  return TextOf(run);
}

std::optional<BlockData> ParseBlockData(std::string_view text) {
  const auto j = ParseObject(text);
  BlockData block;
  // The test of `j` comes first, so an empty result is never dereferenced.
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
    // Only the type is checked here: a string that holds no valid block record still passes.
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
