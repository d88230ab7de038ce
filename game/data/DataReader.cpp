/*
 * Loads a data file as JSON and hands out its fields after checking them, so that a wrong value
 * stops with an error instead of reaching the caller. ReadDataFile vets, reads and parses the
 * file; a DataReader over the parsed root then looks fields up by name and tests them against the
 * range, size or choices the caller gives. Failed tests meet in the Fail overloads, which throw a
 * DataError naming the file, the field, what was expected and what was found.
 */
#include "game/data/DataReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>

#include "engine/data/DataError.h"

namespace tessaro {

namespace {

// The shortest text that reads back as `value`: 4.6 rather than 4.5999999.
std::string NumberText(float value, std::chars_format format) {
  std::array<char, 64> buffer{};
  const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, format);
  return ec == std::errc() ? std::string(buffer.data(), end) : std::to_string(value);
}

// Narrowed back to float so that a limit of 4.6f prints as 4.6; as a double it would show the
// digits of its rounding error.
std::string NumberText(double value) {
  return NumberText(static_cast<float>(value), std::chars_format::fixed);
}

std::string Describe(IntRange range) {
  return std::string(range.what) + " from " + std::to_string(range.min) + " to " +
         std::to_string(range.max);
}

std::string Describe(NumberRange range) {
  return std::string(range.what) + (range.minExcluded ? " more than " : " at least ") +
         NumberText(range.min) + " and at most " + NumberText(range.max);
}

bool Within(double value, NumberRange range) {
  // A NaN fails these comparisons and so counts as out of range. With a minimum of 0, the value 0
  // passes unless minExcluded is set.
  const bool aboveMin = range.minExcluded ? value > range.min : value >= range.min;
  return aboveMin && value <= range.max;
}

}  // namespace

engine::Json ReadDataFile(const std::filesystem::path& path) {
  // Opened without waiting (a FIFO would block the start until a writer came) and read only
  // when it is a regular file of a size that data can have (/dev/zero never ends).
  constexpr off_t kMaxBytes = 16 << 20;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) throw engine::DataError(path.string(), "", "a readable file");
  struct stat info {};
  // Asked of the open descriptor rather than the path, so the answer is about the very file that
  // is read below. A folder can be opened for reading too, and is turned away here.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    throw engine::DataError(path.string(), "", "a regular file, not a pipe, device or folder");
  }
  if (info.st_size > kMaxBytes) {
    ::close(fd);
    throw engine::DataError(path.string(), "", "a file of at most 16 MB");
  }
  std::string text(static_cast<size_t>(info.st_size), '\0');
  size_t done = 0;
  // A read may return fewer bytes than asked for, so the loop goes on from where the last one
  // stopped. A signal causes a retry; an error or an early end leaves done short, which is
  // reported after the close.
  while (done < text.size()) {
    const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  if (done != text.size()) throw engine::DataError(path.string(), "", "a readable file");
  return engine::ParseJson(text, path.string());
}

DataReader::DataReader(const engine::Json& root, std::string file)
    : root_(root), file_(std::move(file)) {}

const engine::Json& DataReader::Object(const std::string& field) const {
  return engine::RequireObject(root_, field, file_);
}

// The size is checked here so that a caller may index the first minimumSize entries without a test
// of its own.
const engine::Json& DataReader::List(const std::string& field, size_t minimumSize) const {
  const engine::Json& list = engine::RequireArray(root_, field, file_);
  if (list.size() < minimumSize) {
    Fail(field, "a list of at least " + std::to_string(minimumSize) + " entries", list);
  }
  return list;
}

int DataReader::Int(const std::string& field, IntRange range) const {
  const int value = engine::RequireInt(root_, field, file_);
  if (value < range.min || value > range.max) Fail(field, Describe(range), value);
  return value;
}

float DataReader::Number(const std::string& field, NumberRange range) const {
  const float value = engine::RequireFloat(root_, field, file_);
  if (!Within(value, range)) Fail(field, Describe(range), value);
  return value;
}

glm::vec3 DataReader::Vec3(const std::string& field, NumberRange range) const {
  const engine::Json& list = engine::RequireArray(root_, field, file_);
  // Comes before the loop, so that the three indexed lookups have an entry to find.
  if (list.size() != 3) Fail(field, "a list of three numbers", list);
  glm::vec3 v;
  // The indexed name, such as "offset[1]", serves both as the lookup and in the error, which thus
  // points at the one bad number.
  for (int i = 0; i < 3; ++i) v[i] = Number(field + "[" + std::to_string(i) + "]", range);
  return v;
}

bool DataReader::Flag(const std::string& field) const {
  return engine::RequireBool(root_, field, file_);
}

std::string DataReader::Name(const std::string& field) const {
  std::string text = engine::RequireString(root_, field, file_);
  if (text.empty()) Fail(field, "a text that is not empty", engine::Json(text));
  return text;
}

std::string DataReader::OneOf(const std::string& field,
                              std::initializer_list<const char*> choices) const {
  std::string text = engine::RequireString(root_, field, file_);
  std::string listed;
  // The match is exact, case included. The list for the error grows along the way: choices a and b
  // give "a" or "b" in quotes.
  for (const char* choice : choices) {
    if (text == choice) return text;
    listed += (listed.empty() ? "\"" : " or \"") + std::string(choice) + "\"";
  }
  // Fail throws, so no value is needed after it.
  Fail(field, listed, engine::Json(text));
}

std::vector<std::string> DataReader::Localised(const std::string& field) const {
  const engine::Json& list = engine::RequireArray(root_, field, file_);
  const char* expected = "a list of texts with an English and a Chinese entry, neither empty";
  if (list.size() < 2) Fail(field, expected, list);
  std::vector<std::string> texts;
  // Entries past the second are neither checked nor returned; the result has exactly two texts.
  for (size_t i = 0; i < 2; ++i) {
    const engine::Json& entry = list[i];
    // The type is tested first because get_ref throws an error of its own on an entry that is not
    // a string.
    if (!entry.is_string() || entry.get_ref<const std::string&>().empty()) {
      Fail(field + "[" + std::to_string(i) + "]", expected, entry);
    }
    texts.push_back(entry.get<std::string>());
  }
  return texts;
}

// Checks one field against another value, named by minimumName. Equal values pass; 1.5 against a
// minimum of 2 fails, and the message gives both the name and the 2.
void DataReader::AtLeast(const std::string& field, float value, float minimum,
                         const char* minimumName) const {
  if (value < minimum) {
    Fail(field,
         std::string("a number no smaller than ") + minimumName + " (" + NumberText(minimum) + ")",
         value);
  }
}

// The type of the found value picks the overload, so whole numbers, floats and JSON values each
// print in their own form.
void DataReader::Fail(const std::string& field, const std::string& expected, int found) const {
  throw engine::DataError(file_, field, expected + ", found " + std::to_string(found));
}

// The general format keeps a stray huge value short: 1e+20 instead of 21 digits.
void DataReader::Fail(const std::string& field, const std::string& expected, float found) const {
  throw engine::DataError(file_, field,
                          expected + ", found " + NumberText(found, std::chars_format::general));
}

void DataReader::Fail(const std::string& field, const std::string& expected,
                      const engine::Json& found) const {
  constexpr size_t kLongest = 40;
  // Lists and objects are summed up rather than printed, as their full text could bury the
  // message.
  std::string text = found.is_array()    ? "a list of " + std::to_string(found.size()) + " entries"
                     : found.is_object() ? std::string("an object")
                                         : engine::ToCompactText(found);
  if (text.size() > kLongest) {
    // Steps back while the first byte to be dropped is a UTF-8 continuation byte, so no character
    // is split. For a three-byte character at bytes 39 to 41, the cut moves from 40 to 39 and the
    // whole character goes.
    size_t cut = kLongest;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text = text.substr(0, cut) + "...";
  }
  throw engine::DataError(file_, field, expected + ", found " + text);
}

}  // namespace tessaro
