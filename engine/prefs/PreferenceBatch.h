#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

// Values that belong together (the coins and the potion they bought, the balance and the
// saved run whose coins went into it), handed to the preference store to be written as one
// change: a process killed at any moment leaves all of them or none.
class PreferenceBatch {
 public:
  PreferenceBatch& SetInt(std::string_view key, int value);
  PreferenceBatch& SetFloat(std::string_view key, float value);
  PreferenceBatch& SetString(std::string_view key, std::string_view value);
  bool empty() const { return writes_.empty(); }

  struct Write {
    std::string key;
    std::variant<int, float, std::string> value;
  };
  // In the order given; a later write of a key wins.
  const std::vector<Write>& writes() const { return writes_; }

 private:
  std::vector<Write> writes_;
};

}  // namespace engine
