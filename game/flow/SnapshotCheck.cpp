/*
 * Decides whether the text of a saved run can be resumed, by two routes that apply the same rules.
 * CheckSnapshot parses with the JSON library and names the first problem it meets. SavedRunReader
 * scans the text in place, reuses its strings and blocks from one reading to the next, and answers
 * with the run or null. Null is no proof of a bad run, as the reader also gives up on texts the
 * library may accept, such as one with a repeated member. Both routes share CounterBeyond and
 * FinitePosition; the other rules are written out in each and must change together.
 */
#include "game/flow/SnapshotCheck.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/data/Json.h"
#include "game/core/ConstantVariable.h"

namespace tessaro {

namespace {

bool IsInt(const engine::Json& value) {
  if (!value.is_number_integer()) return false;
  const auto v = value.get<long long>();
  // The unsigned test is needed because a value above long long's range wraps when read as signed:
  // 18446744073709551615 would read as -1 and pass the first test.
  return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max() &&
         (!value.is_number_unsigned() ||
          value.get<unsigned long long>() <= std::numeric_limits<int>::max());
}

// The first member that is missing or of another kind than the snapshot writes, if any.
std::optional<std::string> WrongMember(const engine::Json& j) {
  const auto has = [&](const char* name) { return j.contains(name); };
  // Presence comes first, because j is const and looking up an absent member below would be
  // undefined.
  for (const char* name : {"blockData", "blockDir", "score", "diamond", "coins", "blocksCounter",
                           "DiamondBlockList", "CoinBlockList"}) {
    if (!has(name)) return std::string("the member \"") + name + "\" is missing";
  }
  const auto& blocks = j["blockData"];
  if (!blocks.is_array() ||
      !std::all_of(blocks.begin(), blocks.end(), [](const auto& b) { return b.is_string(); })) {
    return std::string("\"blockData\" is not a list of texts");
  }
  for (const char* name : {"blockDir", "score", "diamond", "coins", "blocksCounter"}) {
    if (!IsInt(j[name])) return std::string("\"") + name + "\" is not a whole number";
  }
  for (const char* name : {"DiamondBlockList", "CoinBlockList"}) {
    const auto& list = j[name];
    if (!list.is_array() || !std::all_of(list.begin(), list.end(), IsInt)) {
      return std::string("\"") + name + "\" is not a list of whole numbers";
    }
  }
  return std::nullopt;
}

// Both routes read a block's position through here, so they agree on what counts as one. Infinity
// and NaN are refused even where the text itself parses.
std::optional<glm::vec3> FinitePosition(const std::string& text) {
  const auto pos = ConstantVariable::TryStringToVecter3(text);
  if (!pos || !std::isfinite(pos->x) || !std::isfinite(pos->y) || !std::isfinite(pos->z)) {
    return std::nullopt;
  }
  return pos;
}

SnapshotCheck Refused(std::string problem) {
  return {std::nullopt, std::move(problem)};
}

// The first counter beyond what a run can reach, if any.
std::optional<std::string> CounterBeyond(const ContinueData& run, const RunLimits& limits) {
  const auto beyond = [](const char* name, long long value, long long high) {
    return std::string("\"") + name + "\" is " + std::to_string(value) + ", outside 0 to " +
           std::to_string(high);
  };
  // Each row pairs a counter with its highest allowed value. Both ends are allowed: a score equal
  // to limits.score passes, -1 does not.
  const std::pair<const char*, std::pair<int, int>> counters[] = {
      {"score", {run.score, limits.score}},
      {"diamond", {run.diamond, limits.diamonds}},
      {"coins", {run.coins, limits.coins}},
      {"blocksCounter", {run.blocksCounter, limits.segment}}};
  for (const auto& [name, counter] : counters) {
    if (counter.first < 0 || counter.first > counter.second) {
      return beyond(name, counter.first, counter.second);
    }
  }
  for (const auto* list : {&run.DiamondBlockList, &run.CoinBlockList}) {
    // The cast cannot meet a negative segment: no blocksCounter lies between 0 and a negative
    // limit, so the loop above has already refused the run.
    if (list->size() > static_cast<size_t>(limits.segment)) {
      return std::string("a pickup schedule lists ") + std::to_string(list->size()) +
             " blocks, more than a segment holds";
    }
    for (int at : *list) {
      if (at < 0 || at > limits.segment)
        return beyond("a pickup schedule's block", at, limits.segment);
    }
  }
  return std::nullopt;
}

}  // namespace

// Each step relies on the one before: the members' kinds are settled before the record is built,
// and the counts before the blocks are walked. The first failure ends the check, so the problem
// names one fault even when there are several.
SnapshotCheck CheckSnapshot(std::string_view text, const std::vector<int>& templateIds,
                            const RunLimits& limits) {
  // The last argument turns exceptions off; a text that does not parse comes back as a discarded
  // value instead.
  const engine::Json j = engine::Json::parse(text, nullptr, false);
  if (j.is_discarded()) return Refused("the text is not readable JSON");
  if (!j.is_object()) return Refused("the text is not a JSON object");
  if (auto wrong = WrongMember(j)) return Refused(*wrong);
  auto record = ParseContinueData(text);
  if (!record) return Refused("the record cannot be read");
  if (record->blockDir != 0 && record->blockDir != 1) {
    return Refused("\"blockDir\" is " + std::to_string(record->blockDir) + ", not 0 or 1");
  }
  if (record->blockData.size() < 2) {
    return Refused("it holds " + std::to_string(record->blockData.size()) +
                   " blocks, fewer than the two a run stands on");
  }
  // Refused before a block is read: a course of thousands of blocks would hang the resume.
  if (record->blockData.size() > limits.blocks) {
    return Refused("it holds " + std::to_string(record->blockData.size()) +
                   " blocks, more than the " + std::to_string(limits.blocks) +
                   " a course can hold");
  }
  if (auto beyond = CounterBeyond(*record, limits)) return Refused(*beyond);
  ResumableRun run;
  for (size_t i = 0; i < record->blockData.size(); ++i) {
    const std::string at = "block " + std::to_string(i);
    auto block = ParseBlockData(record->blockData[i]);
    if (!block) return Refused(at + " cannot be read");
    if (std::find(templateIds.begin(), templateIds.end(), block->id) == templateIds.end()) {
      return Refused(at + " has the id " + std::to_string(block->id) + ", which no template has");
    }
    // An empty DorC passes: the block carries no pickup.
    if (!block->DorC.empty() && block->DorC != "Diamond" && block->DorC != "Coin") {
      return Refused(at + " carries \"" + block->DorC + "\", neither a diamond nor a coin");
    }
    const auto pos = FinitePosition(block->pos);
    if (!pos) return Refused(at + " stands at \"" + block->pos + "\", not three finite numbers");
    // The two lists grow together, so blocks[i] and positions[i] belong to the same block.
    run.blocks.push_back(std::move(*block));
    run.positions.push_back(*pos);
  }
  // Moved only after the loop, which still reads the texts in record->blockData.
  run.record = std::move(*record);
  return {std::move(run), {}};
}

namespace {

// Deeper nesting in a member the game does not write is left to the JSON reading.
constexpr size_t kMostDepth = 64;
// Room of a block's text and of its position's text, as the snapshot writes them.
constexpr size_t kBlockTextRoom = 128;
constexpr size_t kPositionRoom = 48;
// Starting room for each pickup list, not a limit: a longer list makes its vector grow.
constexpr size_t kPickupRoom = 64;

// Unlike std::isdigit, this ignores the locale and is defined for negative char values too.
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Expects a code up to 0x10FFFF that is no surrogate, which Escape ensures. Each byte after the
// first carries six bits: 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
void AppendUtf8(std::string& out, unsigned code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

// The length of the well-formed UTF-8 sequence at `p`, or 0.
size_t Utf8Length(const char* p, const char* end) {
  const auto at = [&](size_t i) { return static_cast<unsigned char>(p[i]); };
  const auto within = [&](size_t i, unsigned low, unsigned high) {
    return p + i < end && at(i) >= low && at(i) <= high;
  };
  // The first byte is read without a bounds check, so p must lie before end; the later ones are
  // checked by `within`.
  const unsigned lead = at(0);
  if (lead >= 0xC2 && lead <= 0xDF) return within(1, 0x80, 0xBF) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    // After 0xE0 a second byte below 0xA0 would spell a character that fits in two bytes; after
    // 0xED one above 0x9F would spell a surrogate. Both are malformed.
    const unsigned low = lead == 0xE0 ? 0xA0 : 0x80;
    const unsigned high = lead == 0xED ? 0x9F : 0xBF;
    return within(1, low, high) && within(2, 0x80, 0xBF) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    // After 0xF0 a second byte below 0x90 would spell a character that fits in three bytes; after
    // 0xF4 one above 0x8F would pass 0x10FFFF, the last code point.
    const unsigned low = lead == 0xF0 ? 0x90 : 0x80;
    const unsigned high = lead == 0xF4 ? 0x8F : 0xBF;
    return within(1, low, high) && within(2, 0x80, 0xBF) && within(3, 0x80, 0xBF) ? 4 : 0;
  }
  return 0;
}

// JSON read in place, as strictly as the JSON library reads it. Every reading returns false
// where the text is not what it expects; the caller then leaves the text to that library.
class Scanner {
 public:
  // Keeps pointers into the text and copies nothing, so the text must outlive the scanner.
  explicit Scanner(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

  // When c is not next, only blanks have been passed, so the caller can go on to try another
  // character.
  bool Take(char c) {
    SkipBlank();
    if (p_ == end_ || *p_ != c) return false;
    ++p_;
    return true;
  }

  bool AtEnd() {
    SkipBlank();
    return p_ == end_;
  }

  // A string, unescaped into `out` unless it is null.
  bool String(std::string* out) {
    if (!Take('"')) return false;
    if (out) out->clear();
    while (p_ != end_) {
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        ++p_;
        return true;
      }
      // JSON allows control characters in a string only as escapes, so a raw line break or tab
      // ends the reading.
      if (c < 0x20) return false;
      if (c == '\\') {
        if (!Escape(out)) return false;
      } else if (c < 0x80) {
        if (out) out->push_back(*p_);
        ++p_;
      } else {
        const size_t n = Utf8Length(p_, end_);
        if (n == 0) return false;
        if (out) out->append(p_, n);
        p_ += n;
      }
    }
    // The text ended before the closing quote.
    return false;
  }

  // A number; `whole` holds it when it is written as an integer within int's range.
  bool Number(std::optional<int>& whole) {
    SkipBlank();
    const char* start = p_;
    if (p_ != end_ && *p_ == '-') ++p_;
    if (p_ == end_ || !IsDigit(*p_)) return false;
    // A leading zero stands alone. Of "012" only the 0 is taken, and the caller then fails on the
    // 1, where it expects a comma, a closing bracket or the end.
    if (*p_ == '0') {
      ++p_;
    } else {
      SkipDigits();
    }
    bool integer = true;
    if (p_ != end_ && *p_ == '.') {
      ++p_;
      if (p_ == end_ || !IsDigit(*p_)) return false;
      SkipDigits();
      integer = false;
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      ++p_;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (p_ == end_ || !IsDigit(*p_)) return false;
      SkipDigits();
      integer = false;
    }
    // True with `whole` empty means a valid number that is no int, such as 1.5, 1e3 or 3000000000.
    // Skip passes over it; ReadWhole refuses it.
    whole.reset();
    if (integer) {
      long long value = 0;
      const auto read = std::from_chars(start, p_, value);
      if (read.ec == std::errc() && read.ptr == p_) {
        if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max())
          whole = static_cast<int>(value);
        return true;
      }
    }
    // A fraction, an exponent or an integer beyond 64 bits is a double to the JSON library,
    // which refuses one beyond a double's range. A number too close to zero for a double is
    // left to it as well.
    double value = 0;
    const auto read = std::from_chars(start, p_, value);
    return read.ec == std::errc() && read.ptr == p_;
  }

  // Any value, checked and passed over.
  bool Skip() {
    // The open brackets are kept in a fixed array instead of by recursion, so nesting cannot
    // exhaust the call stack. For {"a":[1]} the brace is pushed and the name read, the bracket is
    // pushed and the 1 read, then "]" and "}" bring the depth back to 0.
    std::array<char, kMostDepth> open{};
    size_t depth = 0;
    for (;;) {
      SkipBlank();
      if (p_ == end_) return false;
      const char c = *p_;
      bool closed = false;
      if (c == '{' || c == '[') {
        if (depth == open.size()) return false;
        ++p_;
        open[depth++] = c;
        // An empty container is a finished value at once and goes on to the loop below; otherwise
        // the next round reads its first element.
        if (Take(c == '{' ? '}' : ']')) {
          --depth;
          closed = true;
        } else if (c == '{' && !MemberName()) {
          return false;
        }
        if (!closed) continue;
      } else if (c == '"') {
        if (!String(nullptr)) return false;
      } else if (c == '-' || IsDigit(c)) {
        std::optional<int> ignored;
        if (!Number(ignored)) return false;
      } else if (!Literal("true") && !Literal("false") && !Literal("null")) {
        return false;
      }
      // After a value: the next element, or the end of one container after another.
      for (;;) {
        if (depth == 0) return true;
        const bool object = open[depth - 1] == '{';
        if (Take(',')) {
          // In an object the next name is read here, so each round of the outer loop starts at a
          // value. A comma before a closing bracket fails, as no name or value starts there.
          if (object && !MemberName()) return false;
          break;
        }
        if (!Take(object ? '}' : ']')) return false;
        --depth;
      }
    }
  }

 private:
  void SkipBlank() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r')) ++p_;
  }

  void SkipDigits() {
    while (p_ != end_ && IsDigit(*p_)) ++p_;
  }

  bool MemberName() { return String(nullptr) && Take(':'); }

  // Does not look past the word: of "truex" the x is left over, and the caller's next Take or
  // AtEnd fails on it.
  bool Literal(std::string_view word) {
    if (static_cast<size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word) {
      return false;
    }
    p_ += word.size();
    return true;
  }

  bool Hex4(unsigned& code) {
    if (end_ - p_ < 4) return false;
    code = 0;
    for (int i = 0; i < 4; ++i) {
      const int digit = HexDigit(*p_++);
      if (digit < 0) return false;
      code = code * 16 + static_cast<unsigned>(digit);
    }
    return true;
  }

  // The escape at p_, a backslash; a surrogate pair is one character.
  bool Escape(std::string* out) {
    ++p_;
    if (p_ == end_) return false;
    const char e = *p_++;
    char plain = 0;
    switch (e) {
      case '"':
      case '\\':
      case '/':
        plain = e;
        break;
      case 'b':
        plain = '\b';
        break;
      case 'f':
        plain = '\f';
        break;
      case 'n':
        plain = '\n';
        break;
      case 'r':
        plain = '\r';
        break;
      case 't':
        plain = '\t';
        break;
      case 'u': {
        unsigned code = 0;
        if (!Hex4(code)) return false;
        // The low half of a surrogate pair cannot come first, and a high half must be followed at
        // once by an escaped low half.
        if (code >= 0xDC00 && code <= 0xDFFF) return false;
        if (code >= 0xD800 && code <= 0xDBFF) {
          unsigned low = 0;
          if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
          p_ += 2;
          if (!Hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
          // Each half carries ten bits: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 =
          // 0x1F600.
          code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        if (out) AppendUtf8(*out, code);
        return true;
      }
      default:
        return false;
    }
    if (out) out->push_back(plain);
    return true;
  }

  const char* p_;
  const char* end_;
};

// Each member once, in any order, among others the game does not write.
template <class Read>
bool ReadObject(Scanner& in, std::string& key, std::span<const std::string_view> names,
                Read&& read) {
  if (!in.Take('{')) return false;
  // One bit for each name, so `names` must hold fewer than 32.
  unsigned seen = 0;
  if (!in.Take('}')) {
    do {
      if (!in.String(&key) || !in.Take(':')) return false;
      const auto named = std::find(names.begin(), names.end(), key);
      if (named == names.end()) {
        if (!in.Skip()) return false;
        // In a do-while this jumps to the condition, so the comma after the skipped member is
        // still taken.
        continue;
      }
      const auto bit = 1u << (named - names.begin());
      // A repeated member fails before `read` could overwrite the first value.
      if ((seen & bit) != 0 || !read(static_cast<size_t>(named - names.begin()))) return false;
      seen |= bit;
    } while (in.Take(','));
    if (!in.Take('}')) return false;
  }
  // With three names the full mask is 7, so a missing member leaves a gap and fails. Text after
  // the closing brace fails too.
  return seen == (1u << names.size()) - 1 && in.AtEnd();
}

bool ReadWhole(Scanner& in, int& out) {
  std::optional<int> whole;
  if (!in.Number(whole) || !whole) return false;
  out = *whole;
  return true;
}

// A list read element by element: `element` reads one.
template <class Element>
bool ReadList(Scanner& in, Element&& element) {
  if (!in.Take('[')) return false;
  if (in.Take(']')) return true;
  // An element must follow each comma, so "[1,]" fails.
  do {
    if (!element()) return false;
  } while (in.Take(','));
  return in.Take(']');
}

bool ReadWholes(Scanner& in, std::vector<int>& out) {
  // Clearing keeps the capacity, so a later list that fits needs no new memory.
  out.clear();
  return ReadList(in, [&] {
    int value = 0;
    if (!ReadWhole(in, value)) return false;
    out.push_back(value);
    return true;
  });
}

// Moves the last spare over together with its reserved storage. The list of spares must not be
// empty, and the element still holds its old contents until the caller overwrites them.
template <class T>
T& Reuse(std::vector<T>& into, std::vector<T>& spares) {
  into.push_back(std::move(spares.back()));
  spares.pop_back();
  return into.back();
}

// Moves the elements back instead of clearing the list, which would free the storage they carry.
template <class T>
void GiveBack(std::vector<T>& from, std::vector<T>& spares) {
  while (!from.empty()) {
    spares.push_back(std::move(from.back()));
    from.pop_back();
  }
}

}  // namespace

// `blocks` is the most blocks a reading can take. The storage is set aside here, so that readings
// within these sizes reuse it.
SavedRunReader::SavedRunReader(size_t blocks) : room_(blocks) {
  run_.record.blockData.reserve(room_);
  run_.record.DiamondBlockList.reserve(kPickupRoom);
  run_.record.CoinBlockList.reserve(kPickupRoom);
  run_.blocks.reserve(room_);
  run_.positions.reserve(room_);
  spareTexts_.reserve(room_);
  spareBlocks_.reserve(room_);
  for (size_t i = 0; i < room_; ++i) {
    spareTexts_.emplace_back().reserve(kBlockTextRoom);
    spareBlocks_.emplace_back().pos.reserve(kPositionRoom);
  }
  key_.reserve(32);
}

// Also collects what a failed reading left behind. The counters and pickup lists may stay, as
// ReadRecord succeeds only after overwriting each of them.
void SavedRunReader::Empty() {
  GiveBack(run_.record.blockData, spareTexts_);
  GiveBack(run_.blocks, spareBlocks_);
  run_.positions.clear();
}

bool SavedRunReader::ReadRecord(std::string_view text) {
  // A name's place here is its case number in the switch below, so the two must change together.
  static constexpr std::array<std::string_view, 8> kMembers{
      "blockData",     "blockDir",         "score",        "diamond", "coins",
      "blocksCounter", "DiamondBlockList", "CoinBlockList"};
  // The JSON library reads a NUL as the end of its text.
  if (std::memchr(text.data(), '\0', text.size())) return false;
  Scanner in(text);
  ContinueData& run = run_.record;
  return ReadObject(in, key_, kMembers, [&](size_t member) {
    switch (member) {
      case 0:
        return ReadList(in, [&] {
          // When the spares run out, the record has more blocks than the reader has room for, and
          // the reading fails.
          return !spareTexts_.empty() && in.String(&Reuse(run.blockData, spareTexts_));
        });
      case 1:
        return ReadWhole(in, run.blockDir);
      case 2:
        return ReadWhole(in, run.score);
      case 3:
        return ReadWhole(in, run.diamond);
      case 4:
        return ReadWhole(in, run.coins);
      case 5:
        return ReadWhole(in, run.blocksCounter);
      case 6:
        return ReadWholes(in, run.DiamondBlockList);
      default:
        return ReadWholes(in, run.CoinBlockList);
    }
  });
}

bool SavedRunReader::ReadBlocks(std::span<const int> templateIds) {
  static constexpr std::array<std::string_view, 3> kMembers{"id", "pos", "DorC"};
  for (const std::string& text : run_.record.blockData) {
    if (text.find('\0') != std::string::npos) return false;
    // A spare is at hand here: ReadRecord took at most room_ texts, and Empty had returned all
    // room_ blocks. Old contents cannot survive a success, since ReadObject demands all three
    // members.
    BlockData& block = Reuse(run_.blocks, spareBlocks_);
    Scanner in(text);
    const bool read = ReadObject(in, key_, kMembers, [&](size_t member) {
      if (member == 0) return ReadWhole(in, block.id);
      return in.String(member == 1 ? &block.pos : &block.DorC);
    });
    if (!read || std::find(templateIds.begin(), templateIds.end(), block.id) == templateIds.end() ||
        (!block.DorC.empty() && block.DorC != "Diamond" && block.DorC != "Coin")) {
      return false;
    }
    const auto pos = FinitePosition(block.pos);
    if (!pos) return false;
    run_.positions.push_back(*pos);
  }
  return true;
}

const ResumableRun* SavedRunReader::Read(std::string_view text, std::span<const int> templateIds,
                                         const RunLimits& limits) {
  // The result lies inside the reader and is overwritten by the next Read, so a caller that needs
  // it longer must copy it.
  Empty();
  const ContinueData& record = run_.record;
  // ReadRecord must run first, as the other tests look at what it filled in. ReadBlocks comes
  // last, so blocks are parsed only once their number is within the limits.
  if (!ReadRecord(text) || (record.blockDir != 0 && record.blockDir != 1) ||
      record.blockData.size() < 2 || record.blockData.size() > limits.blocks ||
      CounterBeyond(record, limits) || !ReadBlocks(templateIds)) {
    return nullptr;
  }
  return &run_;
}

}  // namespace tessaro
