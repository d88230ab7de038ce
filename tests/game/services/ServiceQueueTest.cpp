#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "game/services/ServiceQueue.h"

namespace tessaro::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// An ad's completion and a break's timer share the queue: each runs once, when due, in the
// order it was posted, and what is not due yet keeps its place for a later frame.
TEST(ServiceQueueTest, RunsWhatIsDueInPostOrderAndKeepsTheRest) {
  ServiceQueue queue;
  std::vector<std::string> ran;
  queue.PostAt(5.0, [&] { ran.push_back("timer at 5"); });
  queue.Post([&] { ran.push_back("first"); });
  queue.PostAt(3.0, [&] { ran.push_back("timer at 3"); });
  queue.Post([&] {
    ran.push_back("second");
    // Posted while draining: waits for the next drain.
    queue.Post([&] { ran.push_back("posted by second"); });
  });

  queue.Drain(1.0);
  EXPECT_THAT(ran, ElementsAre("first", "second"));
  EXPECT_EQ(queue.pending(), 3u);

  ran.clear();
  queue.Drain(1.5);
  EXPECT_THAT(ran, ElementsAre("posted by second"));
  queue.Drain(2.0);
  EXPECT_EQ(queue.pending(), 2u);

  ran.clear();
  queue.Drain(6.0);
  EXPECT_THAT(ran, ElementsAre("timer at 5", "timer at 3"));
  EXPECT_EQ(queue.pending(), 0u);
  ran.clear();
  queue.Drain(7.0);
  EXPECT_THAT(ran, IsEmpty());
}

}  // namespace
}  // namespace tessaro::test
