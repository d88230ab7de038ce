/*
 * Checks what Device takes from the machine around it: the language named by the locale variables,
 * local date text under the TZ zone, a replaceable clock, and the handing over of addresses and
 * shared text. The language, date and address checks run from tables of cases, each with a printer
 * for failure messages. Tests set the environment before the code under test reads it. Openers and
 * sharers are either callbacks that record what they receive or, for the real launch path, a
 * script found through PATH.
 */
#include "engine/platform/Device.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/Environment.h"
#include "tests/support/TempDir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;
using std::chrono::system_clock;
using tessaro::test::Environment;
using tessaro::test::TempDir;

// Refusals and failures are logged; the tests keep them off the console.
Log& QuietLog() {
  // Built on the first call and alive until the program exits, so every device in these tests can
  // share it.
  static Log log = [] {
    Log quiet;
    quiet.set_echo(false);
    return quiet;
  }();
  return log;
}

// A null pointer stands for a variable that is unset, and "" for one that is set but empty; both
// occur as inputs. The language field comes last with a default, so rows that do not involve
// LANGUAGE can leave it out.
struct LanguageCase {
  const char* lcAll;
  const char* lcMessages;
  const char* lang;
  const char* want;
  const char* language = nullptr;  // LANGUAGE, the GNU list of languages
};

// GoogleTest finds PrintTo by argument-dependent lookup, so it must stay in the namespace of the
// type it prints.
void PrintTo(const LanguageCase& c, std::ostream* out) {
  // Streaming a null char pointer is undefined, hence the check; the quotes tell an empty value
  // from an unset one.
  const auto show = [](const char* v) { return v ? std::string("\"") + v + "\"" : "unset"; };
  *out << "LC_ALL=" << show(c.lcAll) << " LC_MESSAGES=" << show(c.lcMessages)
       << " LANG=" << show(c.lang) << " LANGUAGE=" << show(c.language);
}

class DeviceLanguageTest : public ::testing::TestWithParam<LanguageCase> {};

// All four variables are given a value or a null for each case, so the locale of the machine
// running the test does not decide the result.
TEST_P(DeviceLanguageTest, NamesTheLanguageOfTheLocale) {
  Environment env;
  env.Set("LC_ALL", GetParam().lcAll);
  env.Set("LC_MESSAGES", GetParam().lcMessages);
  env.Set("LANG", GetParam().lang);
  env.Set("LANGUAGE", GetParam().language);
  EXPECT_EQ(Device().systemLanguage(), GetParam().want);
}

// A script in the tag outweighs its region: zh-Hant-CN is Traditional although CN alone means
// Simplified, and zh_Hans_HK is the reverse. A region tied to neither script, as in zh_US, gives
// plain Chinese. Letter case does not matter, and an encoding or @ suffix is ignored.
INSTANTIATE_TEST_SUITE_P(
    Locales, DeviceLanguageTest,
    ::testing::Values(
        LanguageCase{nullptr, nullptr, "zh_CN.UTF-8", "ChineseSimplified"},
        LanguageCase{nullptr, nullptr, "zh_SG", "ChineseSimplified"},
        LanguageCase{nullptr, nullptr, "zh-Hans", "ChineseSimplified"},
        LanguageCase{nullptr, nullptr, "zh_Hans_HK", "ChineseSimplified"},
        LanguageCase{nullptr, nullptr, "zh_TW.Big5", "ChineseTraditional"},
        LanguageCase{nullptr, nullptr, "zh_HK.UTF-8", "ChineseTraditional"},
        LanguageCase{nullptr, nullptr, "zh_MO", "ChineseTraditional"},
        LanguageCase{nullptr, nullptr, "zh-Hant-CN", "ChineseTraditional"},
        LanguageCase{nullptr, nullptr, "ZH_tw", "ChineseTraditional"},
        LanguageCase{nullptr, nullptr, "zh", "Chinese"},
        LanguageCase{nullptr, nullptr, "zh_US.UTF-8", "Chinese"},
        LanguageCase{nullptr, nullptr, "en_US.UTF-8", "English"},
        LanguageCase{nullptr, nullptr, "de_DE@euro", "German"},
        LanguageCase{nullptr, nullptr, "ja_JP.UTF-8", "Japanese"},
        LanguageCase{nullptr, nullptr, "ko_KR", "Korean"},
        LanguageCase{nullptr, nullptr, "C.UTF-8", "Unknown"},
        LanguageCase{nullptr, nullptr, "POSIX", "Unknown"},
        LanguageCase{nullptr, nullptr, "xx_YY", "Unknown"},
        LanguageCase{nullptr, nullptr, nullptr, "Unknown"},
        // LC_ALL overrides LC_MESSAGES, which overrides LANG; an empty one counts as unset.
        LanguageCase{"zh_TW", "de_DE", "en_US", "ChineseTraditional"},
        LanguageCase{nullptr, "de_DE", "en_US", "German"},
        LanguageCase{"", "", "zh_CN", "ChineseSimplified"},
        // A region without the language is the language's: English spoken in China.
        LanguageCase{nullptr, nullptr, "en_CN.UTF-8", "English"},
        LanguageCase{nullptr, nullptr, "en_TW", "English"},
        // The GNU list in LANGUAGE comes first, its first entry most wanted.
        LanguageCase{nullptr, nullptr, "en_US.UTF-8", "ChineseSimplified", "zh_CN:zh"},
        LanguageCase{"de_DE", nullptr, "en_US.UTF-8", "ChineseTraditional", "zh_TW"},
        LanguageCase{nullptr, nullptr, "zh_CN.UTF-8", "English", "en_GB:en:zh"},
        LanguageCase{nullptr, nullptr, "en_US.UTF-8", "English", "en_CN:zh"},
        LanguageCase{nullptr, nullptr, "en_US.UTF-8", "ChineseSimplified", ":zh_CN"},
        LanguageCase{nullptr, nullptr, "zh_CN.UTF-8", "ChineseSimplified", ""},
        // As in gettext, the list means nothing where messages are untranslated.
        LanguageCase{nullptr, nullptr, "C.UTF-8", "Unknown", "zh_CN"},
        LanguageCase{nullptr, nullptr, nullptr, "Unknown", "zh_CN"}));

// The zone is a POSIX TZ string, whose sign runs opposite to the usual one: CST-8 is eight hours
// ahead of UTC. The text is the local time there.
struct DateCase {
  const char* zone;
  long long epochSeconds;
  const char* text;
};

void PrintTo(const DateCase& c, std::ostream* out) {
  *out << c.zone << " " << c.text;
}

class DeviceDateTest : public ::testing::TestWithParam<DateCase> {};

TEST_P(DeviceDateTest, WritesLocalTimeAndReadsItBack) {
  Environment env;
  env.Set("TZ", GetParam().zone);
  const Device device;
  const system_clock::time_point time{seconds(GetParam().epochSeconds)};

  EXPECT_EQ(device.FormatLocalDateTime(time), GetParam().text);
  // Fractions are dropped towards the past, not rounded. For the case at -1 the time is then
  // -0.001 s, which must still read 23:59:59; truncating towards zero would give 00:00:00.
  EXPECT_EQ(device.FormatLocalDateTime(time + std::chrono::milliseconds(999)), GetParam().text);
  EXPECT_EQ(device.ParseLocalDateTime(GetParam().text), std::optional(time));
}

// 1700000000 is 22:13:20 UTC on 14 November, so CST-8 moves it to 06:13:20 the next day and New
// York's winter time back to 17:13:20. The June case falls within the rule's summer time, four
// hours behind UTC instead of five.
INSTANTIATE_TEST_SUITE_P(
    Zones, DeviceDateTest,
    ::testing::Values(DateCase{"UTC0", 0, "1970-01-01T00:00:00"},
                      // -1 is also what mktime answers for a time it cannot make.
                      DateCase{"UTC0", -1, "1969-12-31T23:59:59"},
                      DateCase{"UTC0", 1709208000, "2024-02-29T12:00:00"},
                      DateCase{"UTC0", 4102444799, "2099-12-31T23:59:59"},
                      DateCase{"CST-8", 1700000000, "2023-11-15T06:13:20"},
                      DateCase{"EST5EDT,M3.2.0,M11.1.0", 1688000000, "2023-06-28T20:53:20"},
                      DateCase{"EST5EDT,M3.2.0,M11.1.0", 1700000000, "2023-11-14T17:13:20"}));

TEST(DeviceDateText, UnreadableTextGivesNone) {
  Environment env;
  env.Set("TZ", "UTC0");
  const Device device;
  // Field widths, separators and surrounding spaces must match exactly. Days such as 2024-02-30
  // must be refused, although mktime would turn that one into 1 March. The last two are real
  // dates, but a system_clock counting nanoseconds in 64 bits only spans about 1677 to 2262.
  for (const char* text : {"",
                           "garbage",
                           "2024-1-05T03:04:05",
                           "2024-01-05T3:04:05",
                           "2024-01-05T03:04:05 ",
                           " 2024-01-05T03:04:05",
                           "2024/01/05T03:04:05",
                           "2024-01-05 03:04:05",
                           "+024-01-05T03:04:05",
                           "2024-13-01T00:00:00",
                           "2024-00-10T00:00:00",
                           "2024-02-30T10:00:00",
                           "2023-02-29T10:00:00",
                           "2024-04-31T10:00:00",
                           "2024-01-00T10:00:00",
                           "2024-01-01T24:00:00",
                           "2024-01-01T00:60:00",
                           "2024-01-01T00:00:60",
                           "01/05/2024 03:04:05",
                           "9999-12-31T23:59:59",
                           "0001-01-01T00:00:00"}) {
    EXPECT_EQ(device.ParseLocalDateTime(text), std::nullopt) << '"' << text << '"';
  }
}

TEST(DeviceClock, FixedClockStandsWhereSetAndNullBringsBackTheWallClock) {
  Device device;
  const system_clock::time_point noon{seconds(1709208000)};
  auto fixed = std::make_unique<FixedClock>(noon);
  // Taken before ownership moves to the device, so the test can still turn the clock; not to be
  // used once another clock is set.
  FixedClock& clock = *fixed;
  device.set_clock(std::move(fixed));
  EXPECT_EQ(device.clock().Now(), noon);
  clock.set(noon + std::chrono::hours(24));
  EXPECT_EQ(device.clock().Now(), noon + std::chrono::hours(24));

  device.set_clock(nullptr);
  // The two readings are taken at different moments, so they are compared with a tolerance.
  EXPECT_LT(std::chrono::abs(device.clock().Now() - system_clock::now()), std::chrono::minutes(1));
}

// The accepted flag is both the expected return value and whether the opener is to be called at
// all.
struct UrlCase {
  const char* url;
  bool accepted;
};

void PrintTo(const UrlCase& c, std::ostream* out) {
  *out << '"' << c.url << '"';
}

class DeviceUrlTest : public ::testing::TestWithParam<UrlCase> {};

TEST_P(DeviceUrlTest, OpensOnlyWebAndStoreAddresses) {
  Device device(QuietLog());
  std::vector<std::string> opened;
  // This opener succeeds whenever it is called, so a false result can only come from the device's
  // own check of the address.
  device.set_urlOpener([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  EXPECT_EQ(device.OpenURL(GetParam().url), GetParam().accepted);
  EXPECT_EQ(opened, GetParam().accepted ? std::vector<std::string>{GetParam().url}
                                        : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, DeviceUrlTest,
    ::testing::Values(
        UrlCase{"https://play.example.com/store/apps?id=com.tessaro.game", true},
        UrlCase{"http://example.com", true}, UrlCase{"market://details?id=com.tessaro.game", true},
        UrlCase{"HTTPS://EXAMPLE.COM/", true}, UrlCase{"ftp://example.com", false},
        UrlCase{"file:///etc/passwd", false}, UrlCase{"javascript:alert(1)", false},
        UrlCase{"https:example.com", false}, UrlCase{"https://", false}, UrlCase{"", false},
        UrlCase{" https://example.com", false}, UrlCase{"https://example.com/a b", false},
        UrlCase{"https://example.com/\n--help", false}, UrlCase{"-https://example.com", false},
        UrlCase{"marketing://example.com", false}));

// The address itself is acceptable, so the false here is the opener's own answer passed on.
TEST(DeviceUrl, AFailingOpenerIsReported) {
  Device device;
  device.set_urlOpener([](const std::string&) { return false; });
  EXPECT_FALSE(device.OpenURL("https://example.com"));
}

class DeviceOpenerTest : public ::testing::Test {
 protected:
  // A stand-in xdg-open that writes how many arguments it got, then each one on a line.
  void InstallOpener() {
    const fs::path script = dir_.path() / "xdg-open";
    // The script writes to args.tmp and then renames it within the same folder, so whoever waits
    // for args never reads a half-written file. The stream is a temporary that closes at the end
    // of this statement, leaving the script complete before it is run.
    std::ofstream(script) << "#!/bin/sh\n"
                          << "{ echo $#; for a in \"$@\"; do echo \"$a\"; done; } > \""
                          << (dir_.path() / "args.tmp").string() << "\"\n"
                          << "mv \"" << (dir_.path() / "args.tmp").string() << "\" \""
                          << args_.string() << "\"\n";
    fs::permissions(script, fs::perms::owner_all);
  }

  // Polls for up to 500 times 10 ms, five seconds, so the test does not rely on OpenURL waiting
  // for the script. If the file never appears, the result is an empty string and the comparison
  // fails instead of hanging.
  std::string WaitForArguments() const {
    for (int i = 0; i < 500 && !fs::exists(args_); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::ifstream in(args_);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // Members are initialised in order of declaration, and args_ is built from dir_, so dir_ must
  // stay first.
  TempDir dir_;
  fs::path args_ = dir_.path() / "args";
  Environment env_;
};

TEST_F(DeviceOpenerTest, HandsTheAddressOverAsOneArgumentUntouched) {
  InstallOpener();
  env_.Set("PATH", (dir_.path().string() + ":/usr/bin:/bin").c_str());
  // Full of characters a shell would expand, split on or run. The script must report one argument
  // with the same text, so any pass through a shell shows up as a different count or address.
  const std::string url = "https://example.com/?q=$(touch${IFS}pwned);x='1'&y=`id`|z\"w";
  EXPECT_TRUE(Device(QuietLog()).OpenURL(url));
  EXPECT_EQ(WaitForArguments(), "1\n" + url + "\n");
}

TEST_F(DeviceOpenerTest, MissingOpenerIsReported) {
  // The folder is the whole search path and no script was installed in it, so the lookup finds
  // nothing.
  env_.Set("PATH", dir_.path().c_str());
  EXPECT_FALSE(Device(QuietLog()).OpenURL("https://example.com"));
}

TEST(DeviceShare, GoesToTheSharerOrWithoutAWindowOnlyToTheLog) {
  TempDir dir;
  Log log;
  log.set_echo(false);
  log.OpenFile(dir.path() / "log");
  Device device(log);

  EXPECT_FALSE(device.Share("https://example.com/tessaro"));
  // The log is still open here, so the check holds only if the line has reached the file by the
  // time Share returns.
  std::ifstream in(dir.path() / "log");
  const std::string logged{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_NE(logged.find("https://example.com/tessaro"), std::string::npos) << logged;

  std::vector<std::string> shared;
  device.set_sharer([&](const std::string& text) {
    shared.push_back(text);
    return true;
  });
  EXPECT_TRUE(device.Share("Tessaro"));
  EXPECT_EQ(shared, std::vector<std::string>{"Tessaro"});
}

}  // namespace
}  // namespace engine
