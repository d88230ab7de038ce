// The level catalogue a scene reads is the one list read at start-up: shared by every load of
// the scene "Game", kept alive while a scene holds it, and checked at every look-up by index.
#include <memory>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "game/progression/LevelHandler.h"
#include "tests/game/GameFixture.h"

namespace tessaro::test {
namespace {

std::shared_ptr<const std::vector<Leveldata>> TwoLevels() {
  auto levels = std::make_shared<std::vector<Leveldata>>(2);
  (*levels)[0].LevelName = {"First", "Yi"};
  (*levels)[1].LevelName = {"Second", "Er"};
  (*levels)[1].Stars.resize(3);
  return levels;
}

TEST(LevelCatalogueTest, EveryLookUpPastTheEndThrowsRatherThanReadingPastTheList) {
  const LevelCatalogue two(TwoLevels());
  EXPECT_EQ(two[1].LevelName[0], "Second");
  EXPECT_EQ(two.at(0).LevelName[0], "First");
  EXPECT_EQ(two.front().LevelName[0], "First");
  EXPECT_EQ(two.back().Stars.size(), 3u);
  EXPECT_THROW(static_cast<void>(two[2]), std::out_of_range);
  EXPECT_THROW(static_cast<void>(two.at(2)), std::out_of_range);

  // A handler that was never given a catalogue reads as an empty one.
  const LevelCatalogue none;
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(none.begin(), none.end());
  EXPECT_THROW(static_cast<void>(none[0]), std::out_of_range);
  EXPECT_THROW(static_cast<void>(none.front()), std::out_of_range);
  EXPECT_THROW(static_cast<void>(none.back()), std::out_of_range);
}

TEST(LevelCatalogueTest, ReadsTheSharedListAndKeepsItAliveWithoutCopyingIt) {
  auto levels = TwoLevels();
  const Leveldata* first = &levels->front();
  const std::weak_ptr<const std::vector<Leveldata>> watch = levels;
  LevelCatalogue catalogue(std::move(levels));
  EXPECT_FALSE(watch.expired());
  EXPECT_EQ(&catalogue[0], first);
  const std::vector<Leveldata>& asList = catalogue;
  EXPECT_EQ(asList.data(), first);
  catalogue = LevelCatalogue();
  EXPECT_TRUE(watch.expired());
}

class SceneCatalogueTest : public GameFixture {};

TEST_F(SceneCatalogueTest, ARestartReadsTheSameCatalogueAsTheRunBefore) {
  LoadGame();
  const LevelHandler* handler = engine_->FindObjectOfType<LevelHandler>();
  ASSERT_NE(handler, nullptr);
  ASSERT_FALSE(handler->leveldatas.empty());
  const Leveldata* before = &handler->leveldatas.front();
  const size_t count = handler->leveldatas.size();
  hub().ClickToRestart();
  Frames(1);
  handler = engine_->FindObjectOfType<LevelHandler>();
  ASSERT_NE(handler, nullptr);
  EXPECT_EQ(handler->leveldatas.size(), count);
  EXPECT_EQ(&handler->leveldatas.front(), before);
}

}  // namespace
}  // namespace tessaro::test
