/*
 * Checks when the engine resumes a coroutine, and when it drops one instead. Small routines write
 * notes through a Probe, many with the frame number attached by At; a test starts them, advances
 * the engine with Tick, and compares what Take returns with an expected sequence. Since Take also
 * hands over the probe's own hook notes, such as R.Update, the sequences show where in a frame a
 * routine ran. Host has to come first in the tests that use it, as it loads the scene and discards
 * the notes made while loading.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <ostream>
#include <stdexcept>

#include "tests/engine/EngineFixture.h"

namespace engine_test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Each step of a routine notes the frame it runs in, so the expected sequence shows timing.
std::string At(const Probe& p, const std::string& what) {
  return what + "@" + std::to_string(p.engine().time().frameCount);
}

engine::Routine WaitSeconds(Probe& p, float seconds) {
  p.Note(At(p, "wait"));
  co_await engine::WaitForSeconds{seconds};
  p.Note(At(p, "resumed"));
}

// The handle is passed by value, so it lives in the coroutine and can still be asked after the
// object is gone.
engine::Routine WaitEndOfFrame(Probe& p, engine::Ref<engine::GameObject> watched) {
  co_await engine::WaitForEndOfFrame{};
  p.Note(At(p, watched ? "end, still there" : "end, gone"));
  co_await engine::WaitForEndOfFrame{};
  p.Note(At(p, "next end"));
}

// Has no end of its own: it runs until the engine stops it.
engine::Routine Ticker(Probe& p) {
  for (;;) {
    co_await engine::WaitForSeconds{0.0f};
    p.Note(At(p, "tick"));
  }
}

engine::Routine DeactivateSelf(Probe& p) {
  p.gameObject().SetActive(false);
  p.Note("after SetActive");
  co_await engine::WaitForEndOfFrame{};
  p.Note("resumed after deactivation");
}

engine::Routine Inner(Probe& p) {
  p.Note(At(p, "inner begins"));
  co_await engine::WaitForSeconds{0.1f};
  p.Note(At(p, "inner resumed"));
}

engine::Routine Outer(Probe& p) {
  p.Note(At(p, "outer begins"));
  p.StartCoroutine(Inner(p));
  p.Note(At(p, "outer goes on"));
  co_await engine::WaitForEndOfFrame{};
  p.Note(At(p, "outer resumed"));
}

engine::Routine Throws(Probe& p) {
  co_await engine::WaitForEndOfFrame{};
  p.Note("throwing");
  throw std::runtime_error("the landing went wrong");
}

class RoutineTest : public EngineTest {
 protected:
  // One probe "R" on a root object "Host", started before the first frame.
  Probe& Host() {
    Load("T", [this](engine::Scene& s) { host_ = &AddProbe(s.CreateObject("Host"), "R"); });
    // Drops the notes of loading, so that a test's sequence does not begin with the probe waking.
    Take();
    return *host_;
  }

 private:
  Probe* host_ = nullptr;
};

struct WaitCase {
  float dt;
  float seconds;
  uint64_t frame;  // the frame whose time first reaches the wait (frame 1 has time 0)
};

void PrintTo(const WaitCase& c, std::ostream* os) {
  *os << "dt " << c.dt << ", wait " << c.seconds << " s, frame " << c.frame;
}

class WaitForSecondsTest : public RoutineTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(WaitForSecondsTest, ResumesAtTheFirstFrameWhoseTimeReachesTheWait) {
  const WaitCase c = GetParam();
  Probe& r = Host();
  r.onUpdate = [c](Probe& self) {
    // Started at time 0, so the wait measures from there: with steps of 0.1 s, frame 4 has time
    // 0.3 and is the first to reach 0.25.
    if (self.engine().time().frameCount == 1) self.StartCoroutine(WaitSeconds(self, c.seconds));
  };
  // Runs three frames past the expected one, so that a second resumption would show.
  for (uint64_t f = 0; f < c.frame + 3; ++f) engine().Tick(c.dt);
  std::vector<std::string> steps;
  for (const std::string& entry : Take()) {
    if (entry.find('@') != std::string::npos) steps.push_back(entry);
  }
  EXPECT_THAT(steps, ElementsAre("R.wait@1", "R.resumed@" + std::to_string(c.frame)));
}

// A wait equal to a whole number of steps must end on that step despite float rounding: 0.3 s at
// 0.1 is frame 4, 1.1 s is frame 12. A wait of 0 begun in Update ends in frame 1 itself.
INSTANTIATE_TEST_SUITE_P(Waits, WaitForSecondsTest,
                         ::testing::Values(WaitCase{0.1f, 0.25f, 4}, WaitCase{0.1f, 0.3f, 4},
                                           WaitCase{1.0f / 60, 0.5f, 31}, WaitCase{0.1f, 0.0f, 1},
                                           WaitCase{0.5f, 0.1f, 2}, WaitCase{0.1f, 1.1f, 12}));

TEST_F(RoutineTest, WaitForSecondsResumesAfterUpdateAndZeroWaitsAFrame) {
  Probe& r = Host();
  r.StartCoroutine(Ticker(r));
  // A zero wait begun while waits are being resumed must hold until the next frame, or Ticker
  // would loop within frame 1 forever.
  Tick(2);
  EXPECT_THAT(Take(), ElementsAre("R.Start", "R.Update", "R.tick@1", "R.Update", "R.tick@2"));
}

TEST_F(RoutineTest, WaitForEndOfFrameResumesInTheSameFrameAfterRemoval) {
  Probe& r = Host();
  engine::GameObject& victim = engine().activeScene().CreateObject("Victim");
  r.onUpdate = [&victim](Probe& self) {
    // After frame 1 victim refers to a removed object, so this return has to come before any use
    // of it.
    if (self.engine().time().frameCount != 1) return;
    self.StartCoroutine(WaitEndOfFrame(self, engine::Ref<engine::GameObject>(victim)));
    self.engine().Destroy(victim);
  };
  Tick(3);
  EXPECT_THAT(Take(), ElementsAre("R.Start", "R.Update", "R.end, gone@1", "R.Update",
                                  "R.next end@2", "R.Update"));
}

enum class Ending { DestroyObject, DeactivateObject, DeactivateParent, UnloadScene };

void PrintTo(Ending e, std::ostream* os) {
  // Indexed by the enum's value, so the names must keep the order of Ending.
  constexpr const char* kNames[] = {"destroy object", "deactivate object", "deactivate parent",
                                    "unload scene"};
  *os << kNames[static_cast<int>(e)];
}

class RoutineEndingTest : public RoutineTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(RoutineEndingTest, RoutineEndsWithItsComponentAndNeverResumes) {
  engine::GameObject* parent = nullptr;
  Probe* r = nullptr;
  Load("T", [&](engine::Scene& s) {
    parent = &s.CreateObject("Parent");
    r = &AddProbe(s.CreateObject("Host", &parent->transform()), "R");
  });
  engine().RegisterScene("Other", [](engine::Scene& s) { s.CreateObject("Empty"); });
  r->StartCoroutine(Ticker(*r));
  r->StartCoroutine(WaitSeconds(*r, 0.05f));
  // Frame 1 has time 0, which leaves the 0.05 s wait pending when the ending comes.
  Tick();
  Take();

  switch (GetParam()) {
    case Ending::DestroyObject:
      engine().Destroy(r->gameObject());
      break;
    case Ending::DeactivateObject:
      r->gameObject().SetActive(false);
      break;
    case Ending::DeactivateParent:
      parent->SetActive(false);
      break;
    case Ending::UnloadScene:
      engine().LoadScene("Other");
      break;
  }
  Tick(10);
  for (const std::string& entry : Take()) {
    // The routines' notes carry an @ and hook notes do not, so R.OnDisable or R.Update may appear
    // here.
    EXPECT_EQ(entry.find('@'), std::string::npos) << entry;
  }
  // Coming back into play does not revive a stopped routine.
  if (GetParam() == Ending::DeactivateObject) r->gameObject().SetActive(true);
  if (GetParam() == Ending::DeactivateParent) parent->SetActive(true);
  Tick(10);
  for (const std::string& entry : Take()) {
    EXPECT_EQ(entry.find('@'), std::string::npos) << entry;
  }
  // Stopped routines must leave the scheduler, not just stay silent.
  EXPECT_EQ(engine().scheduler().count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Endings, RoutineEndingTest,
                         ::testing::Values(Ending::DestroyObject, Ending::DeactivateObject,
                                           Ending::DeactivateParent, Ending::UnloadScene));

TEST_F(RoutineTest, DisabledComponentKeepsItsRoutines) {
  Probe& r = Host();
  r.StartCoroutine(WaitSeconds(r, 0.05f));
  r.set_enabled(false);
  Tick(5);
  // Disabled before its first frame, the probe gets no Start or Update, yet the wait runs out in
  // frame 4.
  EXPECT_THAT(Take(), ElementsAre("R.wait@0", "R.OnDisable", "R.resumed@4"));
}

TEST_F(RoutineTest, RoutineThatDeactivatesItsOwnObjectRunsToItsWaitAndStops) {
  Probe& r = Host();
  r.StartCoroutine(DeactivateSelf(r));
  Tick(3);
  // SetActive calls OnDisable before it returns, and the routine then goes on to its co_await.
  EXPECT_THAT(Take(), ElementsAre("R.OnDisable", "R.after SetActive"));
  EXPECT_EQ(engine().scheduler().count(), 0u);
}

TEST_F(RoutineTest, RoutineStartedFromAnotherRunsAtOnceAndKeepsItsOwnWait) {
  Probe& r = Host();
  r.StartCoroutine(Outer(r));
  // Frame 5 has time 4 * 0.025 = 0.1, where Inner's wait ends.
  Tick(8, 0.025f);
  EXPECT_THAT(Take(),
              ElementsAre("R.outer begins@0", "R.inner begins@0", "R.outer goes on@0", "R.Start",
                          "R.Update", "R.outer resumed@1", "R.Update", "R.Update", "R.Update",
                          "R.Update", "R.inner resumed@5", "R.Update", "R.Update", "R.Update"));
}

TEST_F(RoutineTest, RoutineOnAnInactiveObjectIsRefused) {
  Probe& r = Host();
  r.gameObject().SetActive(false);
  Take();
  r.StartCoroutine(WaitSeconds(r, 0.0f));
  Tick(2);
  // The body must not even begin, or R.wait@0 would be here.
  EXPECT_THAT(Take(), IsEmpty());
}

TEST_F(RoutineTest, RoutineThatThrowsEndsAndIsLogged) {
  Probe& r = Host();
  r.StartCoroutine(Throws(r));
  Tick(3);
  // The exception must not leave Tick: the probe's updates go on in frames 2 and 3.
  EXPECT_THAT(Take(), ElementsAre("R.Start", "R.Update", "R.throwing", "R.Update", "R.Update"));
  std::ifstream log(dataDir() / "engine.log");
  const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_THAT(text, HasSubstr("the landing went wrong"));
}

}  // namespace
}  // namespace engine_test
