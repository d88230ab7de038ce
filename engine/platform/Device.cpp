#include "engine/platform/Device.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

namespace engine {

namespace {

using TimePoint = std::chrono::system_clock::time_point;

// Two-letter language codes and the names the game knows languages by.
constexpr std::pair<std::string_view, std::string_view> kLanguages[] = {
    {"af", "Afrikaans"},  {"ar", "Arabic"},    {"be", "Belarusian"}, {"bg", "Bulgarian"},
    {"ca", "Catalan"},    {"cs", "Czech"},     {"da", "Danish"},     {"de", "German"},
    {"el", "Greek"},      {"en", "English"},   {"es", "Spanish"},    {"et", "Estonian"},
    {"eu", "Basque"},     {"fi", "Finnish"},   {"fo", "Faroese"},    {"fr", "French"},
    {"he", "Hebrew"},     {"hi", "Hindi"},     {"hu", "Hungarian"},  {"id", "Indonesian"},
    {"is", "Icelandic"},  {"it", "Italian"},   {"ja", "Japanese"},   {"ko", "Korean"},
    {"lt", "Lithuanian"}, {"lv", "Latvian"},   {"nb", "Norwegian"},  {"nl", "Dutch"},
    {"nn", "Norwegian"},  {"no", "Norwegian"}, {"pl", "Polish"},     {"pt", "Portuguese"},
    {"ro", "Romanian"},   {"ru", "Russian"},   {"sk", "Slovak"},     {"sl", "Slovenian"},
    {"sv", "Swedish"},    {"th", "Thai"},      {"tr", "Turkish"},    {"uk", "Ukrainian"},
    {"vi", "Vietnamese"},
};

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// Subtags of a locale name: "zh_TW.UTF-8" and "zh-Hant-TW" give {"zh", "tw"} and
// {"zh", "hant", "tw"}, in lower case.
std::vector<std::string> Subtags(std::string_view locale) {
  locale = locale.substr(0, locale.find_first_of(".@"));
  std::vector<std::string> subtags;
  while (!locale.empty()) {
    const size_t end = std::min(locale.find_first_of("_-"), locale.size());
    if (end > 0) subtags.push_back(Lower(locale.substr(0, end)));
    locale.remove_prefix(std::min(end + 1, locale.size()));
  }
  return subtags;
}

// Chinese is told apart by its script where the locale names one, else by its region.
std::string ChineseVariant(const std::vector<std::string>& subtags) {
  const auto has = [&](std::initializer_list<std::string_view> any) {
    return std::any_of(subtags.begin() + 1, subtags.end(), [&](const std::string& subtag) {
      return std::find(any.begin(), any.end(), subtag) != any.end();
    });
  };
  if (has({"hans"})) return "ChineseSimplified";
  if (has({"hant"})) return "ChineseTraditional";
  if (has({"cn", "sg"})) return "ChineseSimplified";
  if (has({"tw", "hk", "mo"})) return "ChineseTraditional";
  return "Chinese";
}

std::string LanguageName(std::string_view locale) {
  const std::vector<std::string> subtags = Subtags(locale);
  if (subtags.empty()) return "Unknown";
  if (subtags[0] == "zh") return ChineseVariant(subtags);
  for (const auto& [code, name] : kLanguages) {
    if (subtags[0] == code) return std::string(name);
  }
  return "Unknown";
}

// The locale the C library takes messages in: LC_ALL, LC_MESSAGES, then LANG, the first set.
std::string MessagesLocale() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return value;
  }
  return {};
}

// The user's languages as GNU programs read them: the list in LANGUAGE ("zh_CN:zh:en") comes
// first, its first entry being the one wanted most, unless messages are untranslated ("C" or
// "POSIX" locale, where gettext ignores the list too); then the messages locale.
std::string EnvironmentLocale() {
  const std::string messages = MessagesLocale();
  const std::string base = messages.substr(0, messages.find_first_of(".@"));
  const bool untranslated = base == "C" || base == "POSIX";
  if (const char* list = std::getenv("LANGUAGE"); list && !messages.empty() && !untranslated) {
    std::string_view entries = list;
    while (!entries.empty()) {
      const size_t end = std::min(entries.find(':'), entries.size());
      if (end > 0) return std::string(entries.substr(0, end));
      entries.remove_prefix(std::min(end + 1, entries.size()));
    }
  }
  return messages;
}

std::string PreferredLocale() {
#ifndef __EMSCRIPTEN__
  // On the desktop SDL reads the same variables but puts LANG before LANGUAGE, so a user who
  // set LANGUAGE=zh_CN:zh with LANG=en_US.UTF-8 would be spoken to in English.
  if (std::string locale = EnvironmentLocale(); !locale.empty()) return locale;
#endif
  if (SDL_WasInit(0) != 0) {
    if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
      std::string locale;
      if (locales[0].language) {
        locale = locales[0].language;
        if (locales[0].country) locale += std::string("_") + locales[0].country;
      }
      SDL_free(locales);
      if (!locale.empty()) return locale;
    }
  }
  return EnvironmentLocale();
}

bool IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && Lower(text.substr(0, prefix.size())) == prefix;
}

// Only web and store addresses, with something after the scheme and nothing that a program
// reading its arguments could take for a separator.
bool IsOpenableUrl(std::string_view url) {
  for (std::string_view scheme : {"http://", "https://", "market://"}) {
    if (!StartsWithNoCase(url, scheme) || url.size() == scheme.size()) continue;
    return std::none_of(url.begin(), url.end(), [](char c) {
      const auto byte = static_cast<unsigned char>(c);
      return byte <= 0x20 || byte == 0x7f;
    });
  }
  return false;
}

}  // namespace

std::chrono::system_clock::time_point Clock::Now() const {
  return std::chrono::system_clock::now();
}

Device::Device() : log_(&ownLog_), clock_(std::make_unique<Clock>()) {}

Device::Device(Log& log, std::string applicationIdentifier)
    : log_(&log),
      applicationIdentifier_(std::move(applicationIdentifier)),
      clock_(std::make_unique<Clock>()) {}

Device::~Device() {
  ReapOpeners();
}

std::string Device::systemLanguage() const {
  return LanguageName(PreferredLocale());
}

void Device::set_clock(std::unique_ptr<Clock> clock) {
  clock_ = clock ? std::move(clock) : std::make_unique<Clock>();
}

std::string Device::FormatLocalDateTime(TimePoint time) const {
  const std::time_t seconds =
      std::chrono::floor<std::chrono::seconds>(time).time_since_epoch().count();
  // The zone is read again each time, so a change of the user's time zone shows at once.
  ::tzset();
  std::tm local{};
  if (!::localtime_r(&seconds, &local)) return {};
  char text[80];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

std::optional<TimePoint> Device::ParseLocalDateTime(std::string_view text) const {
  constexpr std::string_view kShape = "0000-00-00T00:00:00";
  if (text.size() != kShape.size()) return std::nullopt;
  for (size_t i = 0; i < kShape.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (kShape[i] == '0' ? !digit : text[i] != kShape[i]) return std::nullopt;
  }
  const auto number = [&](size_t at, size_t length) {
    int value = 0;
    for (size_t i = at; i < at + length; ++i) value = value * 10 + (text[i] - '0');
    return value;
  };
  const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
  const int hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return std::nullopt;
  if (hour > 23 || minute > 59 || second > 59) return std::nullopt;

  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1;  // let the zone's rules say whether summer time applies
  local.tm_wday = -1;   // mktime sets it on success; -1 is also a valid time_t
  ::tzset();
  const std::time_t stamp = std::mktime(&local);
  if (local.tm_wday < 0) return std::nullopt;

  using std::chrono::duration_cast;
  using std::chrono::seconds;
  const auto earliest = duration_cast<seconds>(TimePoint::min().time_since_epoch()).count();
  const auto latest = duration_cast<seconds>(TimePoint::max().time_since_epoch()).count();
  // Compared as 64 bits: where time_t is 32 bits (the browser) every stamp fits.
  const long long wide = stamp;
  if (wide < earliest || wide > latest) return std::nullopt;
  return TimePoint(duration_cast<TimePoint::duration>(seconds(stamp)));
}

bool Device::OpenURL(const std::string& url) {
  if (!IsOpenableUrl(url)) {
    log_->Write("OpenURL: refused an address that is not a plain http, https or market address");
    return false;
  }
  if (urlOpener_) return urlOpener_(url);
  // A store app's own scheme: a phone has the app; a desktop and a browser page have none, and
  // their openers would accept the address and then show nothing.
  if (StartsWithNoCase(url, "market://")) {
    log_->Print("OpenURL: no store app here to open ", url);
    return false;
  }
  return SpawnOpener(url);
}

bool Device::Share(const std::string& text) {
  return sharer_ ? sharer_(text) : ShareToClipboard(text);
}

void Device::set_urlOpener(std::function<bool(const std::string&)> opener) {
  urlOpener_ = std::move(opener);
}

void Device::set_sharer(std::function<bool(const std::string&)> sharer) {
  sharer_ = std::move(sharer);
}

#ifdef __EMSCRIPTEN__

// In the browser the page opens addresses (a new tab, never this one: the game keeps running)
// and shares through the Web Share API where the browser has it, else through the clipboard.
// Both answer at once; what the browser then does is the browser's, and is only logged.
// clang-format off
EM_JS(int, engine_open_url, (const char* url), {
  const w = window.open(UTF8ToString(url), "_blank");
  if (w === null) return 0;
  w.opener = null;  // the opened page gets no hold on the game's
  return 1;
});
// clang-format on

// clang-format off
EM_JS(int, engine_share, (const char* text), {
  const t = UTF8ToString(text);
  if (navigator.share) {
    navigator.share({text : t}).catch(e => console.log("Share: " + e));
    return 1;
  }
  if (navigator.clipboard && navigator.clipboard.writeText) {
    navigator.clipboard.writeText(t).catch(e => console.log("Share: " + e));
    return 1;
  }
  return 0;
});
// clang-format on

bool Device::SpawnOpener(const std::string& url) {
  // A page may be refused a new tab outside a click (pop-up blocking): null comes back then.
  if (engine_open_url(url.c_str()) != 0) return true;
  log_->Print("OpenURL: the browser did not open ", url);
  return false;
}

bool Device::ShareToClipboard(const std::string& text) {
  if (engine_share(text.c_str()) != 0) {
    log_->Print("Share: handed to the browser: ", text);
    return true;
  }
  log_->Print("Share: ", text);
  return false;
}

void Device::ReapOpeners() {}

#else

bool Device::SpawnOpener(const std::string& url) {
  ReapOpeners();
  // The address is one argument of its own and no shell ever sees it.
  std::string program = "xdg-open";
  std::string argument = url;
  char* const argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  const int rc = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
  if (rc != 0) {
    log_->Print("OpenURL: cannot start xdg-open: ", std::strerror(rc));
    return false;
  }
  openers_.push_back(pid);
  return true;
}

bool Device::ShareToClipboard(const std::string& text) {
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_SetClipboardText(text.c_str()) == 0) {
    log_->Print("Share: copied to the clipboard: ", text);
    return true;
  }
  log_->Print("Share: ", text);
  return false;
}

void Device::ReapOpeners() {
  std::erase_if(openers_, [](pid_t pid) {
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) != 0;
  });
}

#endif

}  // namespace engine
