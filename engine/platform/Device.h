#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Log.h"

namespace engine {

// The wall clock. Game code asks the device for the time, so tests can set it.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::chrono::system_clock::time_point Now() const;
};

// A clock that stands still at the time it was last set to.
class FixedClock : public Clock {
 public:
  explicit FixedClock(std::chrono::system_clock::time_point now = {}) : now_(now) {}
  std::chrono::system_clock::time_point Now() const override { return now_; }
  void set(std::chrono::system_clock::time_point now) { now_ = now; }

 private:
  std::chrono::system_clock::time_point now_;
};

// Services of the device the game runs on: the desktop's, or the browser page's in the web
// build (addresses open in a new tab, sharing goes through the page).
class Device {
 public:
  // Without a log, lines go to standard error.
  Device();
  explicit Device(Log& log, std::string applicationIdentifier = {});
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;
  ~Device();

  // The user's language by name: "English", "German", "Chinese", "ChineseSimplified",
  // "ChineseTraditional", ... or "Unknown". On the desktop taken from the environment as GNU
  // programs read it (the first entry of LANGUAGE, then LC_ALL, LC_MESSAGES and LANG, the first
  // set; LANGUAGE is ignored under the "C" locale), in the browser from SDL's preferred
  // locales. A region names no language: en_CN is English.
  std::string systemLanguage() const;

  // The wall clock; null restores the system clock.
  const Clock& clock() const { return *clock_; }
  void set_clock(std::unique_ptr<Clock> clock);

  // Local date and time in ISO 8601, "yyyy-MM-ddTHH:mm:ss", whatever the user's locale, so
  // that text stored under one locale reads back under another. Seconds are whole (rounded
  // down). The text sorts as the times do, for years 1000 to 9999.
  std::string FormatLocalDateTime(std::chrono::system_clock::time_point time) const;
  // The reverse; none for text of another form, a date that does not exist (02-30), or a time
  // the system clock cannot hold.
  std::optional<std::chrono::system_clock::time_point> ParseLocalDateTime(
      std::string_view text) const;

  // What the stores know the application by, as the application configured it; empty when it
  // did not say.
  const std::string& applicationIdentifier() const { return applicationIdentifier_; }

  // Opens an http://, https:// or market:// address in the user's browser or store; any other
  // address, or one holding spaces or control characters, is refused, and so is a market://
  // address where no store app handles it (the desktop, the browser). False when refused or
  // when the opener could not be started.
  bool OpenURL(const std::string& url);
  // Hands the text to the user's share target: on the desktop, the clipboard when SDL video is
  // up, otherwise only the log. Answers whether the text reached a share target.
  bool Share(const std::string& text);

  // Replace how an accepted address is opened and how text is shared (tests record them);
  // an empty function restores the desktop behaviour.
  void set_urlOpener(std::function<bool(const std::string&)> opener);
  void set_sharer(std::function<bool(const std::string&)> sharer);

 private:
  bool SpawnOpener(const std::string& url);
  bool ShareToClipboard(const std::string& text);
  void ReapOpeners();

  Log ownLog_;
  Log* log_;
  std::string applicationIdentifier_;
  std::unique_ptr<Clock> clock_;
  std::function<bool(const std::string&)> urlOpener_;
  std::function<bool(const std::string&)> sharer_;
  // Openers started and not yet seen to exit; reaped without waiting, so none stays a zombie.
  std::vector<pid_t> openers_;
};

}  // namespace engine
