#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/data/DataError.h"

namespace engine {

// Objects keep their members in the order they were written or read.
using Json = nlohmann::ordered_json;

// No spaces, no line breaks, members in order, text other than ASCII kept as UTF-8.
// Throws nlohmann's type_error for a string that is not valid UTF-8 (parsed text never holds one).
std::string ToCompactText(const Json& value);

// Throws DataError naming `what` (usually the file name) when `text` is not one JSON value; a
// number too large for a double also names the field that holds it.
Json ParseJson(std::string_view text, std::string_view what);

// Checked readers for scene data. `field` is a member of `obj`, or a path to one through
// nested objects and arrays: "PlayerController.EasyScore", "LevelHandler.levels[2].LevelName"
// (so a member name cannot itself hold '.' or '['). Each throws DataError naming `file`, the
// field and what was expected when the member is missing or holds something else; a malformed
// path is a fault of the caller and throws std::invalid_argument.
int RequireInt(const Json& obj, std::string_view field, std::string_view file);
// Accepts integers too; rejects numbers beyond the float range.
float RequireFloat(const Json& obj, std::string_view field, std::string_view file);
std::string RequireString(const Json& obj, std::string_view field, std::string_view file);
bool RequireBool(const Json& obj, std::string_view field, std::string_view file);
const Json& RequireArray(const Json& obj, std::string_view field, std::string_view file);
const Json& RequireObject(const Json& obj, std::string_view field, std::string_view file);

}  // namespace engine
