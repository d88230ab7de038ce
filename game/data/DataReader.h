#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/data/Json.h"

namespace tessaro {

// The values a tuning field may hold; `what` says what the number means ("a duration in
// seconds"), so a message reads "expected a duration in seconds more than 0 and at most 60".
struct IntRange {
  int min;
  int max;
  const char* what;
};

struct NumberRange {
  double min;
  double max;
  bool minExcluded;  // "more than min" rather than "at least min"
  const char* what;
};

// The text of a data file as JSON. Throws engine::DataError naming the file when it cannot be
// read or is not JSON, and the field too when a number in it is beyond a double.
engine::Json ReadDataFile(const std::filesystem::path& path);

// Checked reads from one data file. Fields are paths as engine::RequireInt takes them; every
// failure throws engine::DataError naming the file, the field, the value found and what was
// expected.
class DataReader {
 public:
  DataReader(const engine::Json& root, std::string file);

  const std::string& file() const { return file_; }

  const engine::Json& Object(const std::string& field) const;
  const engine::Json& List(const std::string& field, size_t minimumSize) const;
  int Int(const std::string& field, IntRange range) const;
  float Number(const std::string& field, NumberRange range) const;
  glm::vec3 Vec3(const std::string& field, NumberRange range) const;
  bool Flag(const std::string& field) const;
  // A text that may not be empty.
  std::string Name(const std::string& field) const;
  std::string OneOf(const std::string& field, std::initializer_list<const char*> choices) const;
  // One text per language: 0 English, 1 Chinese, neither empty.
  std::vector<std::string> Localised(const std::string& field) const;
  // `value` read from `field` may not be below `minimum`, read from its sibling `minimumName`.
  void AtLeast(const std::string& field, float value, float minimum, const char* minimumName) const;

  [[noreturn]] void Fail(const std::string& field, const std::string& expected, int found) const;
  [[noreturn]] void Fail(const std::string& field, const std::string& expected, float found) const;
  [[noreturn]] void Fail(const std::string& field, const std::string& expected,
                         const engine::Json& found) const;

 private:
  const engine::Json& root_;
  std::string file_;
};

}  // namespace tessaro
