/*
 * Loads the table of screen texts and answers lookups in it. LoadTexts parses the file, has
 * ReadTexts build the table with each language present, then has RequireScreenTexts compare it
 * with the fixed list of keys below. Lookups afterwards do not throw for an unknown key or
 * language but fall back to the key itself or to English.
 */
#include "game/data/Texts.h"

#include "engine/data/DataError.h"
#include "game/data/DataReader.h"

namespace tessaro {

namespace {

// RequireScreenTexts walks this list in order and reports the first key missing. A key a screen
// uses but this list lacks is not caught at start-up; the screen would show the key's name.
constexpr std::string_view kScreenTexts[] = {
    "GameOver",
    "PlayAgain",
    "Continue",
    "NewBest",
    "NotEnoughCoinsToRevive",
    "Title",
    "Best",
    "Play",
    "Potions",
    "Help",
    "HelpKeys",
    "Paused",
    "Exit",
    "ReviveCoins",
    "RevivePotion",
    "ScoreBesideBest",
    "ReviewTitle",
    "ReviewBody",
    "Rate",
    "Later",
    "DailyReward",
    "RewardBody",
    "Collect",
    "PotionStore",
    "PotionHelp",
    "PotionPrice",
    "Buy",
    "PotionCount",
    "PotionBought",
    "PotionNotEnoughCoins",
    "Settings",
    "Difficulty",
    "Sound",
    "RateGame",
    "Share",
    "HowToPlay",
    "LinkCopied",
    "LinkNotCopied",
    "ChooseDifficulty",
    "DifficultyHelp",
    "DifficultyFirstHelp",
    "Easy",
    "Medium",
    "Hard",
    "TutorialCaption",
    "TutorialStart",
    "TutorialReleaseFinger",
    "TutorialFingerEarly",
    "TutorialWellDone",
    "TutorialReady",
    "TutorialSkip",
    "BreakTitle",
    "BreakUpNext",
    "BreakTipTitle",
    "BreakCountdown",
    "Close",
    "LeaderboardTitle",
    "LeaderboardRank",
    "LeaderboardEmpty",
    "DifficultyNone",
    "HudScoreBest",
    "HudBlocksLeft",
    "HudThisRun",
    "HudBalance",
    "StoreNotOpened",
    "LeaderboardSignedOut",
    "SignIn",
    "MediumOrHarder",
    "GoalNeeds",
    "NoStarDifficulty",
    "NoStarGoal",
    "BoardThisDevice",
    "BoardEveryone",
    "WorldBoardTitle",
    "WorldBoardToday",
    "WorldBoardAllTime",
    "WorldBoardRank",
    "WorldBoardNoRank",
    "WorldBoardNoName",
    "WorldBoardEmpty",
    "WorldBoardAsking",
    "WorldBoardUnreachable",
};

}  // namespace

// The span points at a constant array with static lifetime, so it may be kept.
std::span<const std::string_view> ScreenTextKeys() {
  return kScreenTexts;
}

void RequireScreenTexts(const TextTable& table, const std::string& file) {
  for (std::string_view key : kScreenTexts) {
    if (!table.Has(key)) {
      throw engine::DataError(file, std::string(key),
                              "a text the screens show, in \"en\" and \"zh\"");
    }
  }
}

// Copies what View finds, so the result stays valid after the table or `key` is gone.
std::string TextTable::Get(std::string_view key, int language) const {
  return std::string(View(key, language));
}

namespace {

// The range is tested before the cast, since -1 would turn into a huge index; -1 and 2 both read
// entry 0, English.
const std::string& TextIn(const TextTable::Entry& entry, int language) {
  const bool known = language >= 0 && language < TextTable::kLanguages;
  return entry[static_cast<size_t>(known ? language : 0)];
}

}  // namespace

std::string_view TextTable::View(std::string_view key, int language) const {
  const auto it = entries_.find(key);
  // Returns the caller's own characters, so this view lasts only as long as they do.
  if (it == entries_.end()) return key;
  return TextIn(it->second, language);
}

// Scans the whole table, as it is ordered by key and not by text. A text containing '{' is passed
// over even when it matches. The pointer refers to the key inside the map and stays valid while
// that entry exists.
const std::string* TextTable::FixedKeyOf(std::string_view shown, int language) const {
  for (const auto& [key, entry] : entries_) {
    const std::string& text = TextIn(entry, language);
    if (text == shown && text.find('{') == std::string::npos) return &key;
  }
  return nullptr;
}

TextTable ReadTexts(const engine::Json& root, const std::string& file) {
  if (!root.is_object()) throw engine::DataError(file, "", "an object of texts by key");
  const DataReader in(root, file);
  TextTable table;
  for (const auto& [key, value] : root.items()) {
    // Skipped before any check, so a note may hold any kind of value.
    if (key.starts_with('_')) continue;
    // Keys are written into field paths of messages, and looked up by screens as plain names.
    if (key.empty() || key.find_first_of(".[") != std::string::npos) {
      // A key "a.b" would be taken as a path to member "b" of "a", and the reads below would look
      // in the wrong place.
      throw engine::DataError(file, key, "a key that is not empty, without '.' or '['");
    }
    in.Object(key);
    TextTable::Entry entry;
    for (size_t language = 0; language < entry.size(); ++language) {
      // Reads paths such as "GameOver.en" and "GameOver.zh"; Name refuses an empty text, so each
      // stored entry is complete.
      entry[language] = in.Name(key + "." + TextTable::kLanguageNames[language]);
    }
    table.Add(key, std::move(entry));
  }
  return table;
}

TextTable LoadTexts(const std::filesystem::path& path) {
  try {
    TextTable table = ReadTexts(ReadDataFile(path), path.string());
    RequireScreenTexts(table, path.string());
    return table;
  } catch (const engine::Json::exception& error) {
    // Gives a stray library exception the same form as other broken data, with the file's path.
    throw engine::DataError(path.string(), "",
                            std::string("readable texts (") + error.what() + ")");
  }
}

}  // namespace tessaro
