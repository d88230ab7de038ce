#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro {

// One block of a saved run.
struct BlockData {
  int id = 0;        // the block template's id
  std::string pos;   // world position as vector text "x,y,z"
  std::string DorC;  // "Diamond" or "Coin" on the newest block, else empty
};

// The snapshot of an unfinished run, stored as compact JSON under "ContinueData".
struct ContinueData {
  std::vector<std::string> blockData;  // the JSON text of each BlockData, oldest block first
  int blockDir = 0;
  int score = 0;
  int diamond = 0;
  int coins = 0;
  int blocksCounter = 0;
  std::vector<int> DiamondBlockList;
  std::vector<int> CoinBlockList;
};

// Room for the text of a saved run: some ten block records of some sixty characters each, the
// counters and the pickup lists, twice over.
inline constexpr size_t kRunTextRoom = 4096;

// Compact JSON, members in declaration order.
std::string ToJsonText(const BlockData& block);
std::string ToJsonText(const ContinueData& run);
// The same texts written onto the end of `out`, which keeps its room from call to call: the
// snapshot saved at every landing allocates nothing once its text has grown to the run's size.
void AppendJsonText(const BlockData& block, std::string& out);
void AppendJsonText(const ContinueData& run, std::string& out);

// The records back from their text; none for text that is not such a record.
std::optional<BlockData> ParseBlockData(std::string_view text);
std::optional<ContinueData> ParseContinueData(std::string_view text);

}  // namespace tessaro
