/*
 * Serves the screens' wording from one table held in the code, keyed by name, with English and
 * Chinese side by side. Localised finds the whole list for a key, Text picks one entry from that
 * list by the current language setting, and Keys walks the table so that callers can go through
 * it. All of them read the same table, which is built on first use and not changed afterwards.
 * Placeholders such as {0} come back unfilled, so the caller has to format them.
 */
#include "game/scenes/FlowTexts.h"

#include <map>
#include <stdexcept>

#include "game/core/ConstantVariable.h"

namespace tessaro::texts {

namespace {

using Table = std::map<std::string, std::vector<std::string>, std::less<>>;

const Table& All() {
  // Static, so the references handed out by Localised and Text stay valid after those calls
  // return. A new entry needs both languages: Localise() reads index 1 with at(), which throws on
  // a shorter list.
  static const Table table{
      {"Title", {"Tessaro", "Tessaro"}},
      {"Best", {"Best", "最高分"}},
      {"Play", {"Play", "开始"}},
      {"Continue", {"Continue", "继续"}},
      {"Potions", {"Potions", "药水"}},
      {"Help",
       {"Hold to charge, release to jump · Esc pause · M sound · Enter play",
        "按住蓄力，松开跳跃 · Esc 暂停 · M 声音 · Enter 开始"}},
      {"Paused", {"Paused", "已暂停"}},
      {"Exit", {"Exit", "退出"}},
      {"GameOver", {"Game Over", "游戏结束"}},
      {"ReviveCoins", {"Revive · {0} coins", "复活 · {0} 金币"}},
      {"RevivePotion", {"Revive · potion", "复活 · 药水"}},
      {"PlayAgain", {"Play again", "再玩一次"}},
      {"NotEnoughCoins", {"Not enough coins to revive.", "金币不足，无法复活。"}},
      {"ScoreBesideBest", {"Score {0}   Best {1}", "得分 {0}   最高分 {1}"}},
      {"ReviewTitle", {"Enjoying Tessaro?", "喜欢 Tessaro 吗？"}},
      {"ReviewBody",
       {"A rating in the store helps others find the game.",
        "在商店里评个分，让更多人发现这款游戏。"}},
      {"Rate", {"Rate", "评分"}},
      {"Later", {"Later", "以后再说"}},
      {"DailyReward", {"Daily reward", "每日奖励"}},
      {"RewardBody", {"Come back tomorrow for more coins.", "明天再来领取更多金币。"}},
      {"Collect", {"Collect", "领取"}},
      {"PotionStore", {"Potion store", "药水商店"}},
      {"PotionHelp", {"A potion revives you for free after a fall.", "坠落后可用药水免费复活。"}},
      {"PotionPrice", {"Price · {0} coins", "价格 · {0} 金币"}},
      {"Buy", {"Buy", "购买"}},
      {"Close", {"Close", "关闭"}},
      {"Settings", {"Settings", "设置"}},
      {"Difficulty", {"Difficulty", "难度"}},
      {"Sound", {"Sound", "声音"}},
      {"RateGame", {"Rate the game", "给游戏评分"}},
      {"Share", {"Share", "分享"}},
      {"HowToPlay", {"How to play", "玩法教学"}},
      {"LinkCopied", {"Link copied", "链接已复制"}},
      {"LinkNotCopied", {"Could not copy the link", "无法复制链接"}},
      {"ChooseDifficulty", {"Choose a difficulty", "选择难度"}},
      {"DifficultyHelp",
       {"Harder courses score more per block. A change ends the saved run.",
        "难度越高，每块得分越多。更改难度会结束已保存的进度。"}},
      {"Easy", {"Easy", "简单"}},
      {"Medium", {"Medium", "中等"}},
      {"Hard", {"Hard", "困难"}},
  };
  return table;
}

}  // namespace

const std::vector<std::string>& Localised(std::string_view key) {
  const auto it = All().find(key);
  if (it == All().end()) throw std::out_of_range("no screen text \"" + std::string(key) + "\"");
  return it->second;
}

// The map keeps its keys sorted, so they come out in that order and not as written above: "Best"
// comes before "Title".
std::vector<std::string> Keys() {
  std::vector<std::string> keys;
  for (const auto& entry : All()) keys.push_back(entry.first);
  return keys;
}

const std::string& Text(std::string_view key) {
  const auto& list = Localised(key);
  // A negative setting becomes a huge index in this cast, so -1 fails the size test below just as
  // 2 does, and both fall back to the first entry, English.
  const auto index = static_cast<size_t>(ConstantVariable::getLanguage);
  return index < list.size() ? list[index] : list.front();
}

}  // namespace tessaro::texts
