// A list of callbacks changed in place when no run holds it, and copied when one does: a run
// always sees the list as it was when it began, and copies of a list never see each other's
// changes.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/SharedList.h"

namespace tessaro::test {
namespace {

using Calls = std::vector<std::string>;
using List = engine::SharedList<std::function<void(Calls&)>>;

Calls RunAll(const List& list) {
  Calls calls;
  list.ForEach([&](const auto& f) { f(calls); });
  return calls;
}

TEST(SharedListTest, ARunSeesTheListAsItWasWhenItBegan) {
  List list;
  // Each listener grows or clears the list it runs from: made in place, the additions would
  // move the items under the run, and the clearing would end the callable that is running.
  list.Add([&](Calls& calls) {
    calls.push_back("first");
    for (int i = 0; i < 16; ++i) list.Add([](Calls& c) { c.push_back("added"); });
  });
  list.Add([&](Calls& calls) {
    calls.push_back("second");
    list.Clear();
    list.Add([](Calls& c) { c.push_back("after clear"); });
  });
  EXPECT_EQ(RunAll(list), (Calls{"first", "second"}));
  EXPECT_EQ(RunAll(list), (Calls{"after clear"}));
}

TEST(SharedListTest, ClearedAndFilledAgainItRunsOnlyTheNewItems) {
  List list;
  list.Add([](Calls& c) { c.push_back("old"); });
  list.Clear();
  EXPECT_TRUE(RunAll(list).empty());
  list.Add([](Calls& c) { c.push_back("new"); });
  list.Add([](Calls& c) { c.push_back("newer"); });
  EXPECT_EQ(RunAll(list), (Calls{"new", "newer"}));
}

TEST(SharedListTest, ACopyAndItsOriginalChangeApart) {
  List original;
  original.Add([](Calls& c) { c.push_back("shared"); });
  List copy = original;
  copy.Add([](Calls& c) { c.push_back("copy only"); });
  original.Clear();
  original.Add([](Calls& c) { c.push_back("original only"); });
  EXPECT_EQ(RunAll(copy), (Calls{"shared", "copy only"}));
  EXPECT_EQ(RunAll(original), (Calls{"original only"}));
}

}  // namespace
}  // namespace tessaro::test
