// Checks the browser build's fill-ins for libc++ 13 (compat/) against what the standard
// library gives on the desktop; run under node by `make web`. Exit status 1 on any difference.
#include <bit>
#include <charconv>
#include <coroutine>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>

namespace {

// A count rather than an early exit, so one failed check does not hide the ones after it; main
// turns it into the exit status.
int failures = 0;

void Expect(bool ok, const char* what) {
  if (!ok) {
    std::printf("compat check FAILED: %s\n", what);
    ++failures;
  }
}

// Without a precision, to_chars writes the fewest digits that read back as the same float. It adds
// no terminating zero, so the string is built from the returned end pointer. A failure becomes
// "error", which matches no expected text.
std::string Text(float value, std::chars_format format) {
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, format);
  return ec == std::errc() ? std::string(buffer, end) : "error";
}

std::string Text(double value, std::chars_format format, int precision) {
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
  return ec == std::errc() ? std::string(buffer, end) : "error";
}

struct Parsed {
  std::errc ec;
  size_t used;
  float value;
};
Parsed Parse(std::string_view text) {
  // A marker that no parsed text here produces: if it is still there after a failed parse,
  // from_chars left its output alone.
  float value = -7.0f;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return {ec, static_cast<size_t>(ptr - text.data()), value};
}

struct Task {
  struct promise_type {
    int value = 0;
    Task get_return_object() {
      return Task{std::coroutine_handle<promise_type>::from_promise(*this)};
    }
    // The body does not start until the first resume, so creating the task yields nothing yet.
    std::suspend_always initial_suspend() noexcept { return {}; }
    // Stopping at the end keeps the frame alive, which makes done() valid after the last resume
    // and leaves destroy() to the caller.
    std::suspend_always final_suspend() noexcept { return {}; }
    std::suspend_always yield_value(int v) {
      value = v;
      return {};
    }
    void return_void() {}
    void unhandled_exception() {}
  };
  std::coroutine_handle<promise_type> handle;
};

Task Count() {
  for (int i = 1; i <= 3; ++i) co_yield i;
}

}  // namespace

int main() {
  // Shortest round trip, as the data files are written back.
  Expect(Text(4.6f, std::chars_format::fixed) == "4.6", "4.6 fixed");
  Expect(Text(0.1f, std::chars_format::fixed) == "0.1", "0.1 fixed");
  Expect(Text(100.0f, std::chars_format::fixed) == "100", "100 fixed");
  Expect(Text(1.0f / 3.0f, std::chars_format::fixed) == "0.33333334", "1/3 fixed");
  // "%.7G"-like coordinates of the saved run.
  Expect(Text(1234567.0, std::chars_format::general, 7) == "1234567", "1234567 general 7");
  // The exponent -5 is below -4, so the general format switches to scientific and drops trailing
  // zeros; 1234567 has exponent 6, below the precision of 7, and stays plain.
  Expect(Text(0.00001, std::chars_format::general, 7) == "1e-05", "1e-05 general 7");
  Expect(Text(-2.5, std::chars_format::general, 7) == "-2.5", "-2.5 general 7");
  // from_chars takes no blanks, no '+' and no hex prefix; stops at the first character it cannot
  // use.
  Parsed p = Parse("1.5");
  Expect(p.ec == std::errc() && p.used == 3 && p.value == 1.5f, "1.5 parses");
  p = Parse("1.5x");
  Expect(p.ec == std::errc() && p.used == 3, "1.5x stops at x");
  Expect(Parse(" 1").ec == std::errc::invalid_argument, "a blank is refused");
  Expect(Parse("+1").ec == std::errc::invalid_argument, "a plus sign is refused");
  p = Parse("0x10");
  Expect(p.ec == std::errc() && p.used == 1 && p.value == 0.0f, "0x10 reads as 0, stopping at x");
  p = Parse("abc");
  Expect(p.ec == std::errc::invalid_argument && p.value == -7.0f, "abc is refused untouched");
  Expect(Parse("1e50").ec == std::errc::result_out_of_range, "1e50 is out of a float's range");
  // bit_cast and coroutines.
  Expect(std::bit_cast<uint32_t>(1.0f) == 0x3f800000u, "bit_cast of 1.0f");
  // Checked while compiling, so bit_cast must also work in constant expressions; a mismatch stops
  // the build instead of counting as a failure.
  static_assert(std::bit_cast<uint64_t>(1.0) == 0x3ff0000000000000ull);
  Task task = Count();
  int sum = 0;
  while (!task.handle.done()) {
    task.handle.resume();
    // The fourth resume leaves the loop in Count without yielding, and the promise still holds 3.
    // Without this second test the sum would be 1 + 2 + 3 + 3 = 9.
    if (!task.handle.done()) sum += task.handle.promise().value;
  }
  // Task has no destructor, so the frame has to be released by hand.
  task.handle.destroy();
  Expect(sum == 6, "a coroutine yields 1, 2, 3");
  std::printf("compat check: %s\n", failures ? "failed" : "passed");
  return failures ? 1 : 0;
}
