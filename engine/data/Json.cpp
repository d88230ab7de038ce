/*
 * Turns text into Json values and reads typed fields out of them, reporting unusable data as a
 * DataError. The Require readers share one route: Steps splits the field path, Find follows it
 * through the value, and Require adds the errors for a missing or wrong value. RequireInt and
 * RequireFloat then check the range themselves, since a JSON number can be wider than the C++
 * type. ParseJson stands apart and walks the text a second time only when a number is too large
 * for a double.
 */
#include "engine/data/Json.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

namespace engine {

namespace {

// One step of a field path: a member name or an array index. `end` is where the step's text
// ends in the path, so the path up to it names the value reached.
struct Step {
  // A view into the path given to Steps, so a step must not outlive that text.
  std::string_view name;
  size_t index = 0;
  bool isIndex = false;
  size_t end = 0;
};

[[noreturn]] void Malformed(std::string_view path) {
  throw std::invalid_argument("malformed field path \"" + std::string(path) + "\"");
}

// Splits a path from left to right. "levels[2].Stars" gives the name "levels" with end 6, the
// index 2 with end 9 and the name "Stars" with end 15.
std::vector<Step> Steps(std::string_view path) {
  std::vector<Step> steps;
  size_t pos = 0;
  // Remembers that a dot was just passed, so a step must follow. It makes "a." run the loop once
  // more and fail on an empty name, and it keeps "a.[0]" from being read as an index.
  bool afterDot = false;
  // The body runs at least once, so an empty path is rejected as malformed instead of giving no
  // steps.
  do {
    if (pos < path.size() && path[pos] == '[' && !afterDot) {
      const size_t close = path.find(']', pos);
      if (close == std::string_view::npos || close == pos + 1) Malformed(path);
      Step step{.name = {}, .index = 0, .isIndex = true, .end = close + 1};
      const auto [stop, ec] =
          std::from_chars(path.data() + pos + 1, path.data() + close, step.index);
      // The digits must fill the brackets: "[2x]" stops early, "[-1]" does not parse as unsigned,
      // and an index too large for size_t sets ec.
      if (ec != std::errc() || stop != path.data() + close) Malformed(path);
      steps.push_back(step);
      pos = close + 1;
      if (pos < path.size() && path[pos] != '.' && path[pos] != '[') Malformed(path);
    } else {
      const size_t end = std::min(path.find_first_of(".[", pos), path.size());
      if (end == pos) Malformed(path);
      steps.push_back(
          {.name = path.substr(pos, end - pos), .index = 0, .isIndex = false, .end = end});
      pos = end;
    }
    afterDot = pos < path.size() && path[pos] == '.';
    if (afterDot) ++pos;
  } while (pos < path.size() || afterDot);
  return steps;
}

// Ends an error message with what was there instead. Objects and arrays are only named, as their
// text could be very long.
std::string Found(const Json& value) {
  if (value.is_object()) return ", found an object";
  if (value.is_array()) return ", found an array";
  constexpr size_t kLongest = 40;
  std::string text = ToCompactText(value);
  if (text.size() > kLongest) {
    // Steps back over UTF-8 continuation bytes so that no character is split. If a two-byte
    // character fills bytes 39 and 40, the cut moves from 40 to 39.
    size_t cut = kLongest;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text = text.substr(0, cut) + "...";
  }
  return ", found " + text;
}

const char* KindOf(const Step& step) {
  return step.isIndex ? "an array" : "an object";
}

// The value at `path`, or none when only its last step is missing.
const Json* Find(const Json& root, std::string_view path, std::string_view file) {
  const std::vector<Step> steps = Steps(path);
  const Json* at = &root;
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    // A value of the wrong kind is reported under the path that led to it. For the first step that
    // path is empty, so the error is about the file as a whole.
    const std::string parent(path.substr(0, i == 0 ? 0 : steps[i - 1].end));
    const Json* next = nullptr;
    if (step.isIndex) {
      if (!at->is_array()) throw DataError(std::string(file), parent, "an array" + Found(*at));
      if (step.index < at->size()) next = &(*at)[step.index];
    } else {
      if (!at->is_object()) throw DataError(std::string(file), parent, "an object" + Found(*at));
      const auto it = at->find(step.name);
      if (it != at->end()) next = &*it;
    }
    if (!next) {
      // Require reports a missing last step, because only it knows the type wanted. A gap earlier
      // on is reported here by what the next step needs: with no b in a, "a.b[2].c" gives field
      // "a.b", expected an array, but it is missing.
      if (i + 1 == steps.size()) return nullptr;
      throw DataError(std::string(file), std::string(path.substr(0, step.end)),
                      std::string(KindOf(steps[i + 1])) + ", but it is missing");
    }
    at = next;
  }
  return at;
}

// The value at `field`, checked with `fits`; throws naming `expected` otherwise.
template <class Fits>
const Json& Require(const Json& obj, std::string_view field, std::string_view file,
                    const char* expected, Fits&& fits) {
  const Json* value = Find(obj, field, file);
  if (!value) {
    throw DataError(std::string(file), std::string(field),
                    std::string(expected) + ", but it is missing");
  }
  // A JSON null is a present value, so it fails here as "found null" and not as missing.
  if (!fits(*value)) {
    throw DataError(std::string(file), std::string(field), expected + Found(*value));
  }
  return *value;
}

// Walks the text again, only to learn where the parser stopped: the path of the value it was
// reading ("PlayerController.jumpDuration", "levels[2].Stars[0]") and the text of that token.
class WhereItStopped final : public nlohmann::json_sax<Json> {
 public:
  std::string path;
  std::string token;

  bool null() override { return Value(); }
  bool boolean(bool) override { return Value(); }
  bool number_integer(number_integer_t) override { return Value(); }
  bool number_unsigned(number_unsigned_t) override { return Value(); }
  bool number_float(number_float_t, const string_t&) override { return Value(); }
  bool string(string_t&) override { return Value(); }
  bool binary(binary_t&) override { return Value(); }
  bool start_object(std::size_t) override { return Open(false); }
  bool key(string_t& name) override {
    frames_.back().key = name;
    return true;
  }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return Open(true); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t, const std::string& last,
                   const nlohmann::detail::exception&) override {
    token = last;
    // The open frames, from the outermost in, spell the path. An object frame whose key is still
    // empty adds nothing, and the dot is left out at the start of the path.
    for (const Frame& frame : frames_) {
      if (frame.isArray) {
        path += "[" + std::to_string(frame.index) + "]";
      } else if (!frame.key.empty()) {
        path += (path.empty() ? "" : ".") + frame.key;
      }
    }
    return false;
  }

 private:
  struct Frame {
    bool isArray = false;
    size_t index = 0;  // of the element being read
    std::string key;   // of the member being read
  };
  // Counts a finished value, so index already points at the next element when that one fails. In
  // [1, [2, 3], 1e400] the outer index is 2 when the parser stops, which gives "[2]".
  bool Value() {
    if (!frames_.empty() && frames_.back().isArray) ++frames_.back().index;
    return true;
  }
  bool Open(bool isArray) {
    frames_.push_back({.isArray = isArray, .index = 0, .key = {}});
    return true;
  }
  // The frame must go first: the closed container then counts as one finished value of its parent.
  bool Close() {
    frames_.pop_back();
    return Value();
  }
  std::vector<Frame> frames_;
};

}  // namespace

std::string ToCompactText(const Json& value) {
  return value.dump();
}

Json ParseJson(std::string_view text, std::string_view what) {
  // The out_of_range handler has to come before the general one, because that type derives from
  // Json::exception and would otherwise be reported as a syntax error.
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const Json::out_of_range&) {
    // A number beyond the range of a double (1e400): name the field that holds it.
    WhereItStopped where;
    // The result is not needed: this walk stops at the same number, and parse_error has by then
    // filled in path and token.
    Json::sax_parse(text.begin(), text.end(), &where);
    throw DataError(std::string(what), where.path,
                    "a number within the range of a double, found " + where.token);
  } catch (const Json::exception& error) {
    // A syntax error. Drop the library's "[json.exception.parse_error.101] " tag, keep where
    // and why.
    std::string_view detail = error.what();
    if (const size_t tag = detail.find("] "); tag != std::string_view::npos) {
      detail.remove_prefix(tag + 2);
    }
    throw DataError(std::string(what), "", "JSON text (" + std::string(detail) + ")");
  }
}

int RequireInt(const Json& obj, std::string_view field, std::string_view file) {
  const Json& value =
      Require(obj, field, file, "an integer", [](const Json& v) { return v.is_number_integer(); });
  // Unsigned values are compared as unsigned, since 18446744073709551615 read as int64_t would
  // become -1 and pass. A number written as 2.0 never gets here, because it is stored as a float
  // and fails the integer check.
  const bool fits = value.is_number_unsigned()
                        ? value.get<uint64_t>() <= uint64_t{std::numeric_limits<int>::max()}
                        : value.get<int64_t>() >= std::numeric_limits<int>::min() &&
                              value.get<int64_t>() <= std::numeric_limits<int>::max();
  if (!fits) {
    throw DataError(std::string(file), std::string(field),
                    "an integer from -2147483648 to 2147483647" + Found(value));
  }
  return value.get<int>();
}

float RequireFloat(const Json& obj, std::string_view field, std::string_view file) {
  const Json& value =
      Require(obj, field, file, "a number", [](const Json& v) { return v.is_number(); });
  // Compared as a double, before narrowing, because converting a value beyond the float range is
  // undefined. 1e39 is refused, while a tiny 1e-60 passes and becomes 0.
  if (std::fabs(value.get<double>()) > std::numeric_limits<float>::max()) {
    throw DataError(std::string(file), std::string(field),
                    "a number within the float range" + Found(value));
  }
  return value.get<float>();
}

std::string RequireString(const Json& obj, std::string_view field, std::string_view file) {
  return Require(obj, field, file, "a string", [](const Json& v) { return v.is_string(); })
      .get<std::string>();
}

bool RequireBool(const Json& obj, std::string_view field, std::string_view file) {
  return Require(obj, field, file, "true or false", [](const Json& v) { return v.is_boolean(); })
      .get<bool>();
}

// The result refers into obj and is not a copy, so it lasts only while obj lives and the
// containers along the path are not changed.
const Json& RequireArray(const Json& obj, std::string_view field, std::string_view file) {
  return Require(obj, field, file, "an array", [](const Json& v) { return v.is_array(); });
}

const Json& RequireObject(const Json& obj, std::string_view field, std::string_view file) {
  return Require(obj, field, file, "an object", [](const Json& v) { return v.is_object(); });
}

}  // namespace engine
