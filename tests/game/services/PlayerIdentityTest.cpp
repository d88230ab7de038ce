// Who this install is to the score service, and the names a player may show on the board.
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/core/PreferenceKeys.h"
#include "game/services/PlayerIdentity.h"
#include "tests/support/TempDir.h"

namespace tessaro::test {
namespace {

// The search also finds nothing wrong with an empty text, so it is the length that refuses one.
bool IsLowerHex(const std::string& text, size_t length) {
  return text.size() == length && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

class PlayerIdentityTest : public ::testing::Test {
 protected:
  void SetUp() override { log_.set_echo(false); }
  TempDir dir_;
  engine::Log log_;
};

TEST_F(PlayerIdentityTest, IsDrawnOnceAndKeptAcrossLaunches) {
  std::string id;
  std::string token;
  {
    // The inner block closes this store before the next one opens the same file, so the values
    // have to come from disk.
    engine::PreferenceStore prefs(dir_.path() / "preferences.db", log_);
    const PlayerIdentity identity(prefs);
    id = identity.installId();
    token = identity.token();
    // Two digits a byte: 16 bytes of id, 32 of token.
    EXPECT_TRUE(IsLowerHex(id, 32)) << id;
    EXPECT_TRUE(IsLowerHex(token, 64));
  }
  engine::PreferenceStore again(dir_.path() / "preferences.db", log_);
  const PlayerIdentity later(again);
  EXPECT_EQ(later.installId(), id);
  EXPECT_EQ(later.token(), token);
  // Another install draws its own, whatever seed its game was given.
  engine::PreferenceStore other("", log_);
  const PlayerIdentity stranger(other);
  EXPECT_NE(stranger.installId(), id);
  EXPECT_NE(stranger.token(), token);
}

TEST_F(PlayerIdentityTest, AnIdOrTokenEditedInTheStoreIsDrawnAgain) {
  engine::PreferenceStore prefs("", log_);
  // The id fails by length and letters; the token has the right length, so only its letters can
  // give it away.
  prefs.SetString(keys::ScoreInstallId.name, "not an id");
  prefs.SetString(keys::ScoreToken.name, std::string(64, 'Z'));
  const PlayerIdentity identity(prefs);
  EXPECT_TRUE(IsLowerHex(identity.installId(), 32));
  EXPECT_TRUE(IsLowerHex(identity.token(), 64));
  // The new token is written back, or the next launch would draw yet another.
  EXPECT_EQ(prefs.GetString(keys::ScoreToken.name), identity.token());
}

TEST(DisplayNameTest, TakesLettersOfAnyScriptDigitsSpaceUnderscoreAndHyphen) {
  struct Case {
    const char* given;
    const char* taken;  // null: refused
  };
  // The limit counts characters and not bytes: sixteen Chinese ones pass with 48 bytes, while
  // seventeen Latin ones are refused with 17.
  const Case cases[] = {
      {"Ada", "Ada"},
      {"  Ada  ", "Ada"},  // trimmed
      {"jump_king-7", "jump_king-7"},
      {"Zoë Ångström", "Zoë Ångström"},
      {"小明", "小明"},
      {"Алёна", "Алёна"},
      {"abcdefghijklmnop", "abcdefghijklmnop"},                                  // 16
      {"一二三四五六七八九十一二三四五六", "一二三四五六七八九十一二三四五六"},  // 16, 48 bytes
      {"abcdefghijklmnopq", nullptr},                                            // 17
      {"", nullptr},
      {"    ", nullptr},
      {"a\tb", nullptr},
      {"<script>", nullptr},
      {"Robert'); DROP", nullptr},
      {"a\nb", nullptr},
      {"x\xc3", nullptr},                  // cut off
      {"\xc0\xafx", nullptr},              // overlong '/'
      {"\xed\xa0\x80", nullptr},           // a lone surrogate
      {"smile\xf0\x9f\x98\x80", nullptr},  // not a letter
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    const auto taken = ValidDisplayName(c.given);
    if (c.taken) {
      ASSERT_TRUE(taken);
      EXPECT_EQ(*taken, c.taken);
    } else {
      EXPECT_FALSE(taken) << *taken;
    }
  }
}

TEST_F(PlayerIdentityTest, AnInvalidNameKeepsTheOldOneAndAnEmptyOneClearsIt) {
  engine::PreferenceStore prefs("", log_);
  PlayerIdentity identity(prefs);
  EXPECT_EQ(identity.name(), "");
  // What comes back is the name as kept, here without its spaces; a refusal comes back as no
  // value.
  EXPECT_EQ(identity.SetName(" Ada "), "Ada");
  EXPECT_FALSE(identity.SetName("<b>Ada</b>"));
  EXPECT_EQ(identity.name(), "Ada");
  // A name edited into the store is never sent as it is.
  prefs.SetString(keys::ScoreName.name, "Ada\x01");
  // The store changed after SetName had accepted "Ada", so name() has to look there again and
  // check what it finds, not repeat what it was given.
  EXPECT_EQ(identity.name(), "");
  // An empty name is an accepted value and clears the entry; a refusal would be no value at all
  // and would not equal "".
  EXPECT_EQ(identity.SetName(""), "");
  EXPECT_EQ(prefs.GetString(keys::ScoreName.name), "");
}

}  // namespace
}  // namespace tessaro::test
