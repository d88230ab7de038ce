#include "game/flow/SnapshotCheck.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/data/Json.h"
#include "game/core/ConstantVariable.h"

namespace tessaro {

namespace {

bool IsInt(const engine::Json& value) {
  if (!value.is_number_integer()) return false;
  const auto v = value.get<long long>();
  return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max() &&
         (!value.is_number_unsigned() ||
          value.get<unsigned long long>() <= std::numeric_limits<int>::max());
}

// The first member that is missing or of another kind than the snapshot writes, if any.
std::optional<std::string> WrongMember(const engine::Json& j) {
  const auto has = [&](const char* name) { return j.contains(name); };
  for (const char* name : {"blockData", "blockDir", "score", "diamond", "coins", "blocksCounter",
                           "DiamondBlockList", "CoinBlockList"}) {
    if (!has(name)) return std::string("the member \"") + name + "\" is missing";
  }
  const auto& blocks = j["blockData"];
  if (!blocks.is_array() ||
      !std::all_of(blocks.begin(), blocks.end(), [](const auto& b) { return b.is_string(); })) {
    return std::string("\"blockData\" is not a list of texts");
  }
  for (const char* name : {"blockDir", "score", "diamond", "coins", "blocksCounter"}) {
    if (!IsInt(j[name])) return std::string("\"") + name + "\" is not a whole number";
  }
  for (const char* name : {"DiamondBlockList", "CoinBlockList"}) {
    const auto& list = j[name];
    if (!list.is_array() || !std::all_of(list.begin(), list.end(), IsInt)) {
      return std::string("\"") + name + "\" is not a list of whole numbers";
    }
  }
  return std::nullopt;
}

std::optional<glm::vec3> FinitePosition(const std::string& text) {
  const auto pos = ConstantVariable::TryStringToVecter3(text);
  if (!pos || !std::isfinite(pos->x) || !std::isfinite(pos->y) || !std::isfinite(pos->z)) {
    return std::nullopt;
  }
  return pos;
}

SnapshotCheck Refused(std::string problem) {
  return {std::nullopt, std::move(problem)};
}

// The first counter beyond what a run can reach, if any.
std::optional<std::string> CounterBeyond(const ContinueData& run, const RunLimits& limits) {
  const auto beyond = [](const char* name, long long value, long long high) {
    return std::string("\"") + name + "\" is " + std::to_string(value) + ", outside 0 to " +
           std::to_string(high);
  };
  const std::pair<const char*, std::pair<int, int>> counters[] = {
      {"score", {run.score, limits.score}},
      {"diamond", {run.diamond, limits.diamonds}},
      {"coins", {run.coins, limits.coins}},
      {"blocksCounter", {run.blocksCounter, limits.segment}}};
  for (const auto& [name, counter] : counters) {
    if (counter.first < 0 || counter.first > counter.second) {
      return beyond(name, counter.first, counter.second);
    }
  }
  for (const auto* list : {&run.DiamondBlockList, &run.CoinBlockList}) {
    if (list->size() > static_cast<size_t>(limits.segment)) {
      return std::string("a pickup schedule lists ") + std::to_string(list->size()) +
             " blocks, more than a segment holds";
    }
    for (int at : *list) {
      if (at < 0 || at > limits.segment)
        return beyond("a pickup schedule's block", at, limits.segment);
    }
  }
  return std::nullopt;
}

}  // namespace

SnapshotCheck CheckSnapshot(std::string_view text, const std::vector<int>& templateIds,
                            const RunLimits& limits) {
  const engine::Json j = engine::Json::parse(text, nullptr, false);
  if (j.is_discarded()) return Refused("the text is not readable JSON");
  if (!j.is_object()) return Refused("the text is not a JSON object");
  if (auto wrong = WrongMember(j)) return Refused(*wrong);
  auto record = ParseContinueData(text);
  if (!record) return Refused("the record cannot be read");
  if (record->blockDir != 0 && record->blockDir != 1) {
    return Refused("\"blockDir\" is " + std::to_string(record->blockDir) + ", not 0 or 1");
  }
  if (record->blockData.size() < 2) {
    return Refused("it holds " + std::to_string(record->blockData.size()) +
                   " blocks, fewer than the two a run stands on");
  }
  // Refused before a block is read: a course of thousands of blocks would hang the resume.
  if (record->blockData.size() > limits.blocks) {
    return Refused("it holds " + std::to_string(record->blockData.size()) +
                   " blocks, more than the " + std::to_string(limits.blocks) +
                   " a course can hold");
  }
  if (auto beyond = CounterBeyond(*record, limits)) return Refused(*beyond);
  ResumableRun run;
  for (size_t i = 0; i < record->blockData.size(); ++i) {
    const std::string at = "block " + std::to_string(i);
    auto block = ParseBlockData(record->blockData[i]);
    if (!block) return Refused(at + " cannot be read");
    if (std::find(templateIds.begin(), templateIds.end(), block->id) == templateIds.end()) {
      return Refused(at + " has the id " + std::to_string(block->id) + ", which no template has");
    }
    if (!block->DorC.empty() && block->DorC != "Diamond" && block->DorC != "Coin") {
      return Refused(at + " carries \"" + block->DorC + "\", neither a diamond nor a coin");
    }
    const auto pos = FinitePosition(block->pos);
    if (!pos) return Refused(at + " stands at \"" + block->pos + "\", not three finite numbers");
    run.blocks.push_back(std::move(*block));
    run.positions.push_back(*pos);
  }
  run.record = std::move(*record);
  return {std::move(run), {}};
}

}  // namespace tessaro
