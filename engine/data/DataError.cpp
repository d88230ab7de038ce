/*
 * Composes the one-line message of a data error and keeps its three parts for separate reading.
 */
#include "engine/data/DataError.h"

#include <utility>

namespace engine {

namespace {
std::string Message(const std::string& file, const std::string& field,
                    const std::string& expected) {
  if (field.empty()) return file + ": expected " + expected;
  return file + ": field \"" + field + "\": expected " + expected;
}
}  // namespace

// The base class is initialised before the members, so Message reads the strings before they are
// moved from.
DataError::DataError(std::string file, std::string field, std::string expected)
    : std::runtime_error(Message(file, field, expected)),
      file_(std::move(file)),
      field_(std::move(field)),
      expected_(std::move(expected)) {}

}  // namespace engine
