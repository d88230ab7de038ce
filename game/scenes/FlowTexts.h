#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tessaro::texts {

// The screens' texts by key, one entry per language index (0 English, 1 Chinese). An unknown
// key is a fault of the scene builder and throws std::out_of_range.
const std::vector<std::string>& Localised(std::string_view key);
// Every key of the table, in order.
std::vector<std::string> Keys();
// The entry for the display language.
const std::string& Text(std::string_view key);

}  // namespace tessaro::texts
