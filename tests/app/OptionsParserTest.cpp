// The one parser of the game's options, as the desktop's command line and a page's address
// (web/pre.js turns ?seed=7&autoplay into --seed=7 --autoplay) both use it.
#include <cmath>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/CommandLine.h"

namespace tessaro::test {
namespace {

using app::CommandLineSource;
using app::ParseCommandLine;
using ::testing::HasSubstr;

// Each case must hold for the desktop and the page alike, since the test below runs it through
// both; an option name that only one of them refuses cannot go in this table.
struct Case {
  std::vector<std::string> args;
  const char* refusal;  // nullptr: taken; else a part of the message that refuses it
};

// googletest wants one fixture class per suite name. The cases run as Cases/OptionsParserTest, so
// the plain TESTs further down can use OptionsParserTest without this fixture.
class OptionsParserTest : public ::testing::TestWithParam<Case> {};

TEST_P(OptionsParserTest, RefusesWhatCannotRunAndNamesWhy) {
  const Case& c = GetParam();
  for (const auto source : {CommandLineSource::kDesktop, CommandLineSource::kPage}) {
    const auto parsed = ParseCommandLine(c.args, source);
    if (c.refusal) {
      // Fatal on purpose: the next line dereferences the optional, which is empty when the line
      // was taken.
      ASSERT_TRUE(parsed.exitCode.has_value());
      EXPECT_NE(*parsed.exitCode, 0);
      EXPECT_THAT(parsed.message, HasSubstr(c.refusal));
    } else {
      EXPECT_FALSE(parsed.exitCode.has_value()) << parsed.message;
    }
  }
}

// The seed's cases sit on the edge of 32 unsigned bits: 4294967295 is taken, one more is refused,
// and -1 must not wrap round to a large seed. A number with a tail, such as 12x, is refused whole
// rather than read as 12. NaN needs its own cases because it compares false with both ends of a
// range, so a plain range check can let it through.
INSTANTIATE_TEST_SUITE_P(
    Cases, OptionsParserTest,
    ::testing::Values(Case{{}, nullptr}, Case{{"--seed=7", "--autoplay"}, nullptr},
                      Case{{"--headless", "--frames=1200", "--autoplay"}, nullptr},
                      // The store's kill trials open it and stop: a headless run of no frame.
                      Case{{"--headless", "--frames=0"}, nullptr}, Case{{"--headless"}, "--frames"},
                      Case{{"--headless", "--frames=-1"}, "--frames"},
                      Case{{"--frames=0"}, "only with --headless"},
                      Case{{"--frames=12x"}, "--frames"}, Case{{"--seed=-1"}, "--seed"},
                      Case{{"--seed=4294967296"}, "--seed"}, Case{{"--seed=4294967295"}, nullptr},
                      Case{{"--autoplay-skill=0.5"}, nullptr},
                      Case{{"--autoplay-skill=nan"}, "finite"},
                      Case{{"--autoplay-skill=NaN"}, "finite"},
                      Case{{"--autoplay-skill=inf"}, "finite"},
                      Case{{"--autoplay-skill=1.5"}, "--autoplay-skill"},
                      Case{{"--autoplay-difficulty=hard"}, nullptr},
                      Case{{"--autoplay-difficulty=extreme"}, "--autoplay-difficulty"},
                      Case{{"--language=zh"}, nullptr}, Case{{"--language=en"}, nullptr},
                      Case{{"--language=fr"}, "--language"}, Case{{"--language="}, "--language"},
                      Case{{"--seed="}, "--seed"}));

// "--frames", "30" gives the value as an argument of its own, while the others join it with an
// equals sign; both spellings must work in one line.
TEST(OptionsParserTest, TakesTheValuesItIsGiven) {
  const auto parsed =
      ParseCommandLine({"--seed=7", "--frames", "30", "--headless", "--autoplay-skill=0.25",
                        "--language=zh", "--autoplay-difficulty=easy", "--autoplay-skip-tutorial"},
                       CommandLineSource::kPage);
  ASSERT_FALSE(parsed.exitCode.has_value()) << parsed.message;
  EXPECT_EQ(parsed.options.seed, 7u);
  EXPECT_EQ(parsed.options.frames, 30u);
  EXPECT_TRUE(parsed.options.headless);
  EXPECT_FLOAT_EQ(parsed.options.autoplaySkill, 0.25f);
  EXPECT_EQ(parsed.options.language, "zh");
  EXPECT_EQ(parsed.options.autoplayDifficulty, GameDifficulty::EASY);
  EXPECT_TRUE(parsed.options.autoplaySkipTutorial);
}

TEST(OptionsParserTest, APageIgnoresNamesItDoesNotKnowWhereTheDesktopRefusesThem) {
  const std::vector<std::string> args{"--seed=3", "--utm_source=mail"};
  const auto page = ParseCommandLine(args, CommandLineSource::kPage);
  ASSERT_FALSE(page.exitCode.has_value()) << page.message;
  EXPECT_EQ(page.options.seed, 3u);
  // The ignored list holds the argument whole, value included, while the desktop's message need
  // only contain the name.
  EXPECT_THAT(page.ignored, ::testing::ElementsAre("--utm_source=mail"));
  const auto desktop = ParseCommandLine(args, CommandLineSource::kDesktop);
  ASSERT_TRUE(desktop.exitCode.has_value());
  EXPECT_THAT(desktop.message, HasSubstr("--utm_source"));
}

TEST(OptionsParserTest, HelpAndVersionEndTheProcessWell) {
  const auto help = ParseCommandLine({"--help"});
  // An optional holding 0 is not an empty one: 0 ends the process with success, empty means the
  // game should run. An empty optional would fail this comparison.
  ASSERT_EQ(help.exitCode, 0);
  EXPECT_THAT(help.message, HasSubstr("--autoplay-skill"));
  const auto version = ParseCommandLine({"--version"});
  ASSERT_EQ(version.exitCode, 0);
  EXPECT_THAT(version.message, HasSubstr("tessaro "));
}

}  // namespace
}  // namespace tessaro::test
