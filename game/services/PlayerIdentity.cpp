#include "game/services/PlayerIdentity.h"

#include <array>
#include <cstdint>
#include <random>

#include "engine/prefs/PreferenceStore.h"
#include "game/core/PreferenceKeys.h"

namespace tessaro {

namespace {

constexpr size_t kMaxNameLength = 16;

// Decodes one UTF-8 character at `at`, moving past it; none for a malformed, overlong or
// surrogate sequence.
std::optional<char32_t> NextCodePoint(std::string_view text, size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  size_t extra = 0;
  char32_t point = 0;
  if (lead < 0x80) {
    ++at;
    return lead;
  } else if ((lead & 0xe0) == 0xc0) {
    extra = 1;
    point = lead & 0x1f;
  } else if ((lead & 0xf0) == 0xe0) {
    extra = 2;
    point = lead & 0x0f;
  } else if ((lead & 0xf8) == 0xf0) {
    extra = 3;
    point = lead & 0x07;
  } else {
    return std::nullopt;
  }
  if (at + extra >= text.size()) return std::nullopt;
  for (size_t i = 1; i <= extra; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xc0) != 0x80) return std::nullopt;
    point = (point << 6) | (next & 0x3f);
  }
  constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
  if (point < kLeast[extra] || point > 0x10ffff || (point >= 0xd800 && point <= 0xdfff)) {
    return std::nullopt;
  }
  at += extra + 1;
  return point;
}

// Letters of the scripts a name may use, by block; marks, symbols and punctuation of those
// blocks are left out where they sit apart.
bool IsLetter(char32_t c) {
  struct Span {
    char32_t first, last;
  };
  static constexpr std::array kLetters{
      Span{'A', 'Z'},       Span{'a', 'z'},         Span{0x00c0, 0x00d6},
      Span{0x00d8, 0x00f6},  // Latin-1, without × and ÷
      Span{0x00f8, 0x024f},  // Latin extended
      Span{0x0370, 0x0373}, Span{0x0376, 0x0377},   Span{0x037b, 0x037d},
      Span{0x0386, 0x0386}, Span{0x0388, 0x03ff},    // Greek
      Span{0x0400, 0x0481}, Span{0x048a, 0x052f},    // Cyrillic
      Span{0x0531, 0x0556}, Span{0x0561, 0x0587},    // Armenian
      Span{0x05d0, 0x05ea},                          // Hebrew
      Span{0x0620, 0x064a}, Span{0x0671, 0x06d3},    // Arabic
      Span{0x0904, 0x0939},                          // Devanagari
      Span{0x0e01, 0x0e30},                          // Thai
      Span{0x10a0, 0x10ff},                          // Georgian
      Span{0x1e00, 0x1fff},                          // Latin and Greek extended
      Span{0x3041, 0x3096}, Span{0x30a1, 0x30fa},    // Hiragana, Katakana
      Span{0x3400, 0x4dbf}, Span{0x4e00, 0x9fff},    // CJK ideographs
      Span{0xac00, 0xd7a3},                          // Hangul syllables
      Span{0xf900, 0xfaff}, Span{0x20000, 0x2fa1f},  // CJK compatibility, more
  };
  for (const Span& span : kLetters) {
    if (c >= span.first && c <= span.last) return true;
  }
  return false;
}

bool Allowed(char32_t c) {
  return IsLetter(c) || (c >= '0' && c <= '9') || c == ' ' || c == '_' || c == '-';
}

// The id and token keep their form: anything else in the store (edited, damaged) is replaced.
bool IsHex(std::string_view text, size_t length) {
  if (text.size() != length) return false;
  for (const char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

std::string Stored(engine::PreferenceStore& prefs, const PrefKey& key, size_t bytes) {
  std::string value = prefs.GetString(key.name);
  if (IsHex(value, bytes * 2)) return value;
  value = SecureRandomHex(bytes);
  prefs.SetString(key.name, value);
  return value;
}

}  // namespace

std::string SecureRandomHex(size_t bytes) {
  // The system's source (getrandom on Linux, crypto.getRandomValues in the browser).
  std::random_device source;
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes * 2);
  uint32_t word = 0;
  for (size_t i = 0; i < bytes; ++i) {
    if (i % 4 == 0) word = source();
    const auto byte = static_cast<uint8_t>(word >> (8 * (i % 4)));
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0x0f];
  }
  return out;
}

std::optional<std::string> ValidDisplayName(std::string_view name) {
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  if (name.empty()) return std::nullopt;
  size_t characters = 0;
  for (size_t at = 0; at < name.size();) {
    const std::optional<char32_t> c = NextCodePoint(name, at);
    if (!c || !Allowed(*c) || ++characters > kMaxNameLength) return std::nullopt;
  }
  return std::string(name);
}

PlayerIdentity::PlayerIdentity(engine::PreferenceStore& prefs)
    : prefs_(prefs),
      installId_(Stored(prefs, keys::ScoreInstallId, 16)),
      token_(Stored(prefs, keys::ScoreToken, 32)) {}

std::string PlayerIdentity::name() const {
  // A name edited into the store is not sent as it is.
  const std::string stored = prefs_.GetString(keys::ScoreName.name);
  return ValidDisplayName(stored).value_or("");
}

std::optional<std::string> PlayerIdentity::SetName(std::string_view name) {
  if (name.find_first_not_of(' ') == std::string_view::npos) {
    prefs_.SetString(keys::ScoreName.name, "");
    return std::string();
  }
  std::optional<std::string> valid = ValidDisplayName(name);
  if (valid) prefs_.SetString(keys::ScoreName.name, *valid);
  return valid;
}

}  // namespace tessaro
