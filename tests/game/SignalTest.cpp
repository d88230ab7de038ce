// A play signal calls its listeners in the order they connected; a controller reset from its
// fresh state (a restart) takes none of the last run's listeners along, so nothing is heard twice.
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "game/core/PlayEvents.h"

namespace tessaro::test {
namespace {

TEST(SignalTest, ListenersAreCalledInTheOrderTheyConnected) {
  Signal<int> landed;
  std::vector<int> heard;
  landed.Connect([&](int points) { heard.push_back(points); });
  landed.Connect([&](int points) { heard.push_back(points * 10); });
  landed.Connect(std::function<void(int)>());  // an empty listener is not kept
  landed(2);
  EXPECT_EQ(heard, (std::vector<int>{2, 20}));
}

TEST(SignalTest, ASignalResetFromAFreshOneOrCopiedStartsWithoutListeners) {
  const Signal<> fresh;
  Signal<> gameOver;
  int calls = 0;
  gameOver.Connect([&] { ++calls; });
  const Signal<> copy = gameOver;
  copy();
  EXPECT_EQ(calls, 0);
  gameOver = fresh;
  gameOver();
  EXPECT_EQ(calls, 0);
  gameOver.Connect([&] { calls += 10; });
  gameOver();
  EXPECT_EQ(calls, 10);
}

}  // namespace
}  // namespace tessaro::test
