// The callable kept inside its holder: it runs what it was given, moves it along, and ends
// what it holds exactly once.
#include "engine/base/InlineFunction.h"

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

using engine::InlineFunction;

// The shared counter doubles as a life check: each live copy of the capture adds one owner, so
// use_count tells whether a holder still keeps its callable.
TEST(InlineFunctionTest, HoldsRunsAndEndsItsCallableOnceThroughMoves) {
  auto counted = std::make_shared<int>(0);
  {
    InlineFunction<int(int)> f = [counted](int x) { return ++*counted + x; };
    EXPECT_EQ(counted.use_count(), 2);
    InlineFunction<int(int)> g = std::move(f);
    EXPECT_FALSE(f);
    ASSERT_TRUE(g);
    // The counter goes from 0 to 1 before x is added, so 1 + 10 is 11; the call through h then
    // gives 2 + 10.
    EXPECT_EQ(g(10), 11);
    InlineFunction<int(int)> h;
    h = std::move(g);
    EXPECT_EQ(h(10), 12);
    EXPECT_EQ(counted.use_count(), 2) << "moves hand the capture over, never copy it";
    h = nullptr;
    EXPECT_FALSE(h);
    EXPECT_EQ(counted.use_count(), 1) << "emptying ends the capture";
    // Filled again so that the closing brace has a live capture to end; after the nullptr
    // assignment the count was already back to 1.
    h = [counted](int) { return 0; };
  }
  EXPECT_EQ(counted.use_count(), 1) << "the holder's end ends what it holds";
}

TEST(InlineFunctionTest, AnEmptyStdFunctionOrNullPointerGivesAnEmptyHolder) {
  // A std::function without a target is still an object that could be stored, but calling it would
  // throw, so the holder must look inside and come out empty.
  const InlineFunction<void()> fromEmpty = std::function<void()>();
  void (*none)() = nullptr;
  const InlineFunction<void()> fromNull = none;
  EXPECT_FALSE(fromEmpty);
  EXPECT_FALSE(fromNull);
  int calls = 0;
  InlineFunction<void()> fromFull = std::function<void()>([&] { ++calls; });
  ASSERT_TRUE(fromFull);
  fromFull();
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace tessaro::test
