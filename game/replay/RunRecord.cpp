/*
 * Turns a run record into a compact byte string and back. The encoder writes the fields through a
 * small varint writer in one fixed order, and the decoder must read them in exactly that order,
 * since apart from the magic text and format number up front nothing in the bytes names a field.
 * The decoder rebuilds the running state the encoder kept (last step, last position) and checks
 * each value against the limits and the values before it. Read failures are sticky, so several
 * reads can be made before one check, and a record is handed out only when the input was consumed
 * exactly.
 */
#include "game/replay/RunRecord.h"

#include <bit>
#include <cmath>

#include "game/core/PreferenceKeys.h"

namespace tessaro {

namespace {

constexpr std::string_view kMagic = "TSRR";

uint32_t Bits(float value) {
  return std::bit_cast<uint32_t>(value);
}
float FromBits(uint32_t bits) {
  return std::bit_cast<float>(bits);
}

// Folds the sign into the lowest bit so small negatives stay short as varints: 0, -1, 1, -2 become
// 0, 1, 2, 3. The shift is done unsigned because shifting out the top bit must not depend on the
// sign.
uint64_t ZigZag(int64_t v) {
  return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63);
}
int64_t UnZigZag(uint64_t v) {
  return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1);
}

// Writes into the caller's string, which keeps its room from one record to the next.
class Writer {
 public:
  explicit Writer(std::string& out) : out_(out) { out_.clear(); }
  // Seven bits per byte, lowest first, with the top bit set while more follow: 300 becomes 0xAC
  // 0x02. A full 64-bit value takes ten bytes, the most the reader's loop accepts.
  void Varint(uint64_t v) {
    while (v >= 0x80) {
      out_.push_back(static_cast<char>(v | 0x80));
      v >>= 7;
    }
    out_.push_back(static_cast<char>(v));
  }
  void Text(std::string_view text) {
    Varint(text.size());
    out_.append(text);
  }

 private:
  std::string& out_;
};

// Every read checks what is left; the first failure sticks and every later read gives 0.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : in_(bytes) {}
  uint64_t Varint() {
    uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      if (pos_ >= in_.size()) return Fail();
      const auto byte = static_cast<uint8_t>(in_[pos_++]);
      v |= uint64_t(byte & 0x7f) << shift;
      if (!(byte & 0x80)) return v;
    }
    return Fail();
  }
  // A count no larger than `limit`: larger marks the record too long.
  uint32_t Count(uint32_t limit) {
    const uint64_t n = Varint();
    if (n > limit) {
      tooLong_ = true;
      return Fail();
    }
    return static_cast<uint32_t>(n);
  }
  std::string Text(uint32_t limit) {
    const uint64_t n = Varint();
    // Compares with what is left instead of adding `n` to `pos_`, which a huge length could wrap;
    // `pos_` never exceeds the size, so the subtraction cannot.
    if (n > limit || n > in_.size() - pos_) {
      Fail();
      return {};
    }
    std::string text(in_.substr(pos_, n));
    pos_ += n;
    return text;
  }
  bool Literal(std::string_view expected) {
    if (in_.substr(pos_, expected.size()) != expected) return Fail(), false;
    pos_ += expected.size();
    return true;
  }
  bool ok() const { return ok_; }
  bool tooLong() const { return tooLong_; }
  bool atEnd() const { return pos_ == in_.size(); }

 private:
  uint64_t Fail() {
    ok_ = false;
    // Jumping to the end is what makes a failure stick: the next Varint finds no byte and fails
    // too. It also makes atEnd() true, so atEnd() alone proves nothing without ok().
    pos_ = in_.size();
    return 0;
  }
  std::string_view in_;
  size_t pos_ = 0;
  bool ok_ = true;
  bool tooLong_ = false;
};

constexpr uint64_t kFlagAsync = 1, kFlagStartScreen = 2, kFlagReview = 4, kFlagReward = 8;

}  // namespace

// Counts every step as standard, then corrects the listed ones. With 120 steps, `from` 60 and step
// 70 lasting 0.5 s: 1.0 + (0.5 - 1/60), about 1.483 s.
double RunRecord::SecondsFrom(uint32_t from) const {
  double seconds = from < stepCount ? double(stepCount - from) * kStepSeconds : 0.0;
  for (const StepLength& l : lengths) {
    if (l.step >= from) seconds += double(l.seconds) - kStepSeconds;
  }
  return seconds;
}

std::string EncodeRunRecord(const RunRecord& record) {
  std::string bytes;
  EncodeRunRecord(record, bytes);
  return bytes;
}

void EncodeRunRecord(const RunRecord& r, std::string& out) {
  Writer w(out);
  w.Text(kMagic);
  w.Varint(RunRecord::kFormat);
  w.Text(r.buildVersion);
  w.Text(r.dataVersion);
  w.Text(r.runId);
  w.Varint(r.seed);
  w.Varint(ZigZag(r.difficulty));
  w.Varint(ZigZag(r.language));
  w.Varint((r.builtAsync ? kFlagAsync : 0) | (r.needStartScreen ? kFlagStartScreen : 0) |
           (r.needToShowReview ? kFlagReview : 0) | (r.giveReward ? kFlagReward : 0));
  // Keys by name: a build that lists its keys in another order still reads the record.
  w.Varint(r.store.size());
  for (const StoredValue& v : r.store) {
    w.Text(v.key < keys::kAll.size() ? keys::kAll[v.key].name : "");
    w.Varint(v.present ? 1 : 0);
    if (!v.present) continue;
    if (v.key < keys::kAll.size() && keys::kAll[v.key].type == PrefType::Text) {
      w.Text(v.text);
    } else {
      w.Varint(ZigZag(v.number));
    }
  }
  w.Varint(r.runBeganStep);
  w.Varint(r.stepCount);
  // Steps as differences, positions as the bits that changed since the last position, so a
  // run of presses in one place costs a few bytes each.
  w.Varint(r.inputs.size());
  uint32_t step = 0, lastX = 0, lastY = 0;
  for (const StepInput& in : r.inputs) {
    // The kind sits in the low two bits under the step difference: an Up five steps after the last
    // input is 5 << 2 | 1 = 21, one byte. Inputs must be in step order, or the unsigned difference
    // wraps.
    w.Varint(uint64_t(in.step - step) << 2 | static_cast<uint8_t>(in.kind));
    step = in.step;
    // A Back carries no position and leaves lastX and lastY alone; the decoder skips the same
    // reads, or every later position would come out wrong.
    if (in.kind == StepInput::Kind::Back) continue;
    w.Varint(Bits(in.x) ^ lastX);
    w.Varint(Bits(in.y) ^ lastY);
    lastX = Bits(in.x);
    lastY = Bits(in.y);
  }
  w.Varint(r.lengths.size());
  // The lengths count their differences from step 0 again, independent of the inputs.
  step = 0;
  for (const StepLength& l : r.lengths) {
    w.Varint(l.step - step);
    step = l.step;
    w.Varint(Bits(l.seconds));
  }
  w.Varint(r.adOutcomes.size());
  for (AdOutcome o : r.adOutcomes) w.Varint(static_cast<uint8_t>(o));
}

DecodeResult DecodeRunRecord(std::string_view bytes, const RunRecordLimits& limits) {
  Reader in(bytes);
  RunRecord r;
  // Asks the reader at the moment of refusal, so a count over its limit is reported as "too_long"
  // even when a later check is the one that gives up.
  const auto refuse = [&in] {
    return DecodeResult{std::nullopt, in.tooLong() ? "too_long" : "malformed"};
  };
  if (in.Text(16) != kMagic || in.Varint() != RunRecord::kFormat) return refuse();
  r.buildVersion = in.Text(64);
  r.dataVersion = in.Text(64);
  r.runId = in.Text(64);
  const uint64_t seed = in.Varint();
  // Checked at 64 bits before narrowing; a cast first would silently turn an oversized seed into
  // another one.
  if (seed > UINT32_MAX) return refuse();
  r.seed = static_cast<uint32_t>(seed);
  r.difficulty = static_cast<int>(UnZigZag(in.Varint()) & 0xff);
  r.language = static_cast<int>(UnZigZag(in.Varint()) & 0xff);
  const uint64_t flags = in.Varint();
  r.builtAsync = flags & kFlagAsync;
  r.needStartScreen = flags & kFlagStartScreen;
  r.needToShowReview = flags & kFlagReview;
  r.giveReward = flags & kFlagReward;
  const uint32_t values = in.Count(keys::kAll.size());
  for (uint32_t i = 0; i < values && in.ok(); ++i) {
    StoredValue v;
    const std::string name = in.Text(64);
    v.key = 0;
    while (v.key < keys::kAll.size() && keys::kAll[v.key].name != name) ++v.key;
    const uint64_t present = in.Varint();
    v.present = present == 1;
    if (v.key >= keys::kAll.size() || present > 1) return refuse();
    if (v.present && keys::kAll[v.key].type == PrefType::Text) {
      v.text = in.Text(limits.maxText);
    } else if (v.present) {
      v.number = UnZigZag(in.Varint());
      // A float key holds its 32 bits as an unsigned number (1.0f is 0x3f800000), an integer key a
      // signed 32-bit value. Staying in these ranges lets ApplyRunStart narrow the number without
      // loss.
      const bool fits = keys::kAll[v.key].type == PrefType::Float
                            ? (v.number >= 0 && v.number <= INT64_C(0xffffffff))
                            : (v.number >= INT32_MIN && v.number <= INT32_MAX);
      if (!fits) return refuse();
    }
    r.store.push_back(std::move(v));
  }
  const uint64_t began = in.Varint();
  r.stepCount = in.Count(limits.maxSteps);
  if (!in.ok()) return refuse();
  // Also refuses a record of zero steps, which the step checks below rely on: `step` starts at 0
  // and must stay below stepCount for `stepCount - step` not to wrap.
  if (began >= r.stepCount) return refuse();
  r.runBeganStep = static_cast<uint32_t>(began);

  const uint32_t inputs = in.Count(limits.maxInputs);
  r.inputs.reserve(inputs);
  uint64_t step = 0;
  uint32_t lastX = 0, lastY = 0;
  for (uint32_t i = 0; i < inputs && in.ok(); ++i) {
    const uint64_t head = in.Varint();
    // Each difference is checked before it is added, so a huge one cannot wrap the step.
    if ((head >> 2) >= r.stepCount - step) return refuse();
    // With 100 steps and `step` at 90, a difference of 9 reaches 99, the last step; 10 was
    // refused. Zero is fine here, as one step may hold several inputs.
    step += head >> 2;
    StepInput s{.step = static_cast<uint32_t>(step), .kind = StepInput::Kind(head & 3)};
    if (s.kind != StepInput::Kind::Back) {
      const uint64_t dx = in.Varint(), dy = in.Varint();
      if (dx > UINT32_MAX || dy > UINT32_MAX) return refuse();
      lastX ^= static_cast<uint32_t>(dx);
      lastY ^= static_cast<uint32_t>(dy);
      s.x = FromBits(lastX);
      s.y = FromBits(lastY);
      if (!std::isfinite(s.x) || !std::isfinite(s.y)) return refuse();
    }
    r.inputs.push_back(s);
  }
  const uint32_t lengths = in.Count(limits.maxLengths);
  r.lengths.reserve(lengths);
  step = 0;
  for (uint32_t i = 0; i < lengths && in.ok(); ++i) {
    const uint64_t delta = in.Varint();
    // Only the first entry may have a zero difference, for step 0 itself. Later ones must move on,
    // so no step is listed twice and SecondsFrom corrects each at most once.
    if ((i > 0 && delta == 0) || delta >= r.stepCount - step) return refuse();
    step += delta;
    const uint64_t bits = in.Varint();
    if (bits > UINT32_MAX) return refuse();
    // The range test below is written as a negated "inside", so a NaN, which fails both
    // comparisons, is refused too.
    const float seconds = FromBits(static_cast<uint32_t>(bits));
    // A step is never negative; a long one is a still screen the loop slept through.
    if (!(seconds >= 0.0f && seconds <= 86400.0f)) return refuse();
    r.lengths.push_back({static_cast<uint32_t>(step), seconds});
  }
  const uint32_t ads = in.Count(limits.maxAdOutcomes);
  for (uint32_t i = 0; i < ads && in.ok(); ++i) {
    const uint64_t o = in.Varint();
    if (o > 2) return refuse();
    r.adOutcomes.push_back(static_cast<AdOutcome>(o));
  }
  // Catches a failure that merely ended one of the loops early, and refuses bytes left over after
  // the last field.
  if (!in.ok() || !in.atEnd()) return refuse();
  return {std::move(r), ""};
}

}  // namespace tessaro
