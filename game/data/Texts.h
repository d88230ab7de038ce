#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/Json.h"

namespace tessaro {

// Every text the player reads on a screen, by key, in each language the game speaks. The
// language index is the one of ConstantVariable::getLanguage: 0 English, 1 Chinese.
class TextTable {
 public:
  static constexpr int kLanguages = 2;
  // The member names of the languages in the texts file, by language index.
  static constexpr std::array<const char*, kLanguages> kLanguageNames{"en", "zh"};

  using Entry = std::array<std::string, kLanguages>;

  void Add(std::string key, Entry entry) { entries_[std::move(key)] = std::move(entry); }

  // The text of `key` in `language`; English for a language the game does not have. A key the
  // table lacks reads as the key itself, so a screen built against older texts shows the gap
  // instead of stopping the game.
  std::string Get(std::string_view key, int language) const;
  // The same, read in place (valid while the table and `key` are).
  std::string_view View(std::string_view key, int language) const;
  // The first key, in order, whose text in `language` is `shown` and fills in no value: the
  // key of a fixed screen text. None when no such text reads so.
  const std::string* FixedKeyOf(std::string_view shown, int language) const;
  bool Has(std::string_view key) const { return entries_.find(key) != entries_.end(); }
  size_t size() const { return entries_.size(); }
  // Every key, in order.
  std::vector<std::string> keys() const {
    std::vector<std::string> all;
    for (const auto& entry : entries_) all.push_back(entry.first);
    return all;
  }

 private:
  std::map<std::string, Entry, std::less<>> entries_;
};

// The texts of one language, for a screen that builds its labels at once:
// `const TextsIn text{texts, ConstantVariable::getLanguage};` then `text("GameOver")`.
struct TextsIn {
  const TextTable& table;
  int language;
  std::string operator()(std::string_view key) const { return table.Get(key, language); }
};

// Every key a screen asks for, so a texts file that lacks one is refused at start-up instead of
// showing the key's name. The tips of the day are not among them: there are as many as the
// file holds.
std::span<const std::string_view> ScreenTextKeys();
// Throws engine::DataError naming `file` and the first screen text `table` lacks.
void RequireScreenTexts(const TextTable& table, const std::string& file);

// The texts file: an object whose members are the keys, each an object with one non-empty text
// per language ({"en": "Game Over", "zh": "游戏结束"}). Members whose names begin with '_' are
// notes for whoever edits the file. Throws engine::DataError naming the file, the key and the
// language that is missing or empty.
TextTable ReadTexts(const engine::Json& root, const std::string& file);
// Reads the file and checks that it holds every screen text.
TextTable LoadTexts(const std::filesystem::path& path);

}  // namespace tessaro
