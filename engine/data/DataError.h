#pragma once

#include <stdexcept>
#include <string>

namespace engine {

// Scene data that cannot be used: names the file, the field and what the field should hold.
// The application catches it at the top, prints it and stops.
class DataError : public std::runtime_error {
 public:
  // An empty `field` stands for the file as a whole (text that is not JSON at all).
  DataError(std::string file, std::string field, std::string expected);

  const std::string& file() const { return file_; }
  const std::string& field() const { return field_; }
  const std::string& expected() const { return expected_; }

 private:
  std::string file_;
  std::string field_;
  std::string expected_;
};

}  // namespace engine
