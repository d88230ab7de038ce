#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Values that belong together (the coins and the potion they bought, the balance and the
// saved run whose coins went into it), handed to the preference store to be written as one
// change: a process killed at any moment leaves all of them or none.
//
// A batch is built and committed within one call: it holds the texts it is given by view, never
// by copy, since the saved run that goes into most of them is kilobytes long and written at
// every landing. A text must live until the batch is committed; one that is about to die (a
// returned std::string) is refused when the program is compiled. Keys are copied: the game's
// are short enough to stay inside the batch.
// The writes of a change live inside the batch (a change is a few values); a longer one
// goes on in a list of its own.
class PreferenceBatch {
 public:
  PreferenceBatch& SetInt(std::string_view key, int value);
  PreferenceBatch& SetFloat(std::string_view key, float value);
  PreferenceBatch& SetString(std::string_view key, std::string_view value);
  PreferenceBatch& SetString(std::string_view key, const char* value) {
    return SetString(key, std::string_view(value));
  }
  PreferenceBatch& SetString(std::string_view key, std::string&& value) = delete;
  bool empty() const { return count_ == 0; }
  size_t size() const { return count_; }

  enum class Kind : unsigned char { Int, Float, Text };
  struct Write {
    std::string key;
    Kind kind = Kind::Int;
    int integer = 0;
    float real = 0.0f;
    std::string_view text;
  };
  // In the order given; a later write of a key wins.
  const Write& operator[](size_t i) const { return i < kInline ? inline_[i] : more_[i - kInline]; }

 private:
  static constexpr size_t kInline = 6;
  Write& Add();

  std::array<Write, kInline> inline_{};
  std::vector<Write> more_;
  size_t count_ = 0;
};

}  // namespace engine
