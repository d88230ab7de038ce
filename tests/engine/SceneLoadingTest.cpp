/*
 * Pins down when a scene change takes effect and which hooks run around it. Register defines
 * scenes of two probes whose names carry a build number, so the notes tell an old build from a new
 * one; an action passed to it can ask for the change from inside Update. Asked for during a frame,
 * LoadScene and ReloadActiveScene act at the end of that frame and LoadSceneAsync at the start of
 * the next, while LoadScene between frames is done when it returns.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <stdexcept>

#include "tests/engine/EngineFixture.h"

namespace engine_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

engine::Routine AtEndOfFrame(Probe& p) {
  co_await engine::WaitForEndOfFrame{};
  p.Note("end of frame");
}

class SceneLoadingTest : public EngineTest {
 protected:
  // Registers a scene of two probes, "<name><build>" and "W<build>" (a witness after it);
  // the first one runs `action` in its Update.
  void Register(const std::string& name, Probe::Action action = {}) {
    // The name and action are copied into the builder, which runs after Register has returned and
    // again on a reload.
    engine().RegisterScene(name, [this, name, action](engine::Scene& s) {
      const std::string build = std::to_string(++builds[name]);
      AddProbe(s.CreateObject(name), name + build).onUpdate = action;
      AddProbe(s.CreateObject("Witness"), "W" + build);
    });
  }

  std::map<std::string, int> builds;
};

// Runs `what` in the first frame only.
Probe::Action InFrameOne(Probe::Action what) {
  // frameCount belongs to the engine, not the scene: a rebuilt A first updates in frame 2 and so
  // does not ask for yet another reload.
  return [what](Probe& self) {
    if (self.engine().time().frameCount == 1) what(self);
  };
}

TEST_F(SceneLoadingTest, LoadSceneAsyncCompletesAtTheStartOfTheNextFrame) {
  Register("A", InFrameOne([](Probe& self) { self.engine().LoadSceneAsync("B"); }));
  Register("B");
  engine().LoadScene("A");
  Take();

  Tick();
  EXPECT_EQ(engine().activeScene().name(), "A");
  EXPECT_THAT(Take(), ElementsAre("A1.Start", "W1.Start", "A1.Update", "W1.Update"));

  Tick();
  EXPECT_EQ(engine().activeScene().name(), "B");
  // The old scene is taken down completely before B1 wakes, and the new one gets Start and Update
  // in the same frame.
  EXPECT_THAT(Take(), ElementsAre("A1.OnDisable", "A1.OnDestroy", "W1.OnDisable", "W1.OnDestroy",
                                  "B1.Awake", "B1.OnEnable", "W1.Awake", "W1.OnEnable", "B1.Start",
                                  "W1.Start", "B1.Update", "W1.Update"));
}

TEST_F(SceneLoadingTest, ReloadActiveSceneRebuildsTheSceneAtTheEndOfTheFrame) {
  // The routine of the old scene never sees the end of the frame.
  Register("A", InFrameOne([](Probe& self) {
             self.engine().ReloadActiveScene();
             self.StartCoroutine(AtEndOfFrame(self));
           }));
  engine().LoadScene("A");
  // Not made by the builder, so it must be gone after the reload.
  engine().activeScene().CreateObject("Added by play");
  Take();

  Tick();
  // The rebuilt scene wakes within this Tick but waits for the next one to get Start.
  EXPECT_THAT(Take(), ElementsAre("A1.Start", "W1.Start", "A1.Update", "W1.Update", "A1.OnDisable",
                                  "A1.OnDestroy", "W1.OnDisable", "W1.OnDestroy", "A2.Awake",
                                  "A2.OnEnable", "W2.Awake", "W2.OnEnable"));
  EXPECT_EQ(builds["A"], 2);
  EXPECT_EQ(engine().activeScene().objects().size(), 2u);

  Tick();
  EXPECT_THAT(Take(), ElementsAre("A2.Start", "W2.Start", "A2.Update", "W2.Update"));
}

TEST_F(SceneLoadingTest, LoadSceneFromAHookWaitsForTheEndOfTheFrame) {
  Register("A", InFrameOne([](Probe& self) {
             self.engine().LoadScene("B");
             // Still in the same Update: the call has returned, but the scene is unchanged and W1
             // has yet to update.
             self.Note(self.engine().activeScene().name() == "A" ? "still in A" : "moved on");
           }));
  Register("B");
  engine().LoadScene("A");
  Take();

  Tick();
  EXPECT_THAT(Take(), ElementsAre("A1.Start", "W1.Start", "A1.Update", "A1.still in A", "W1.Update",
                                  "A1.OnDisable", "A1.OnDestroy", "W1.OnDisable", "W1.OnDestroy",
                                  "B1.Awake", "B1.OnEnable", "W1.Awake", "W1.OnEnable"));
  EXPECT_EQ(engine().activeScene().name(), "B");
}

TEST_F(SceneLoadingTest, ObjectsMarkedToSurviveKeepTheirStateAndKeepTicking) {
  engine::Ref<engine::GameObject> child;
  engine::Ref<engine::GameObject> refused;
  int updates = 0;
  engine().RegisterScene("A", [&](engine::Scene& s) {
    Probe& keeper = AddProbe(s.CreateObject("Keeper"), "K");
    // Set after AddProbe and still in time, since the components wake once the builder has
    // returned.
    keeper.onAwake = [](Probe& self) { self.engine().DontDestroyOnLoad(self.gameObject()); };
    keeper.onUpdate = [&updates](Probe&) { ++updates; };
    child = s.CreateObject("Child", &keeper.transform());
    child->AddComponent<Marker>().value = 5;
    // Not a root object, so the request for it is refused without an exception and it goes away
    // with A.
    engine::GameObject& nested = s.CreateObject("Nested", &s.CreateObject("Root").transform());
    refused = nested;
    s.engine().DontDestroyOnLoad(nested);
  });
  Register("B");
  engine().LoadScene("A");
  Tick(2);
  engine().LoadScene("B");
  Tick(3);

  // K gets no OnDisable at the change and no second Start, and its Update comes before those of B.
  EXPECT_THAT(Take(), ElementsAre("K.Awake", "K.OnEnable", "K.Start", "K.Update", "K.Update",
                                  "B1.Awake", "B1.OnEnable", "W1.Awake", "W1.OnEnable", "B1.Start",
                                  "W1.Start", "K.Update", "B1.Update", "W1.Update", "K.Update",
                                  "B1.Update", "W1.Update", "K.Update", "B1.Update", "W1.Update"));
  EXPECT_EQ(updates, 5);
  ASSERT_TRUE(child);
  // The child moved along with its parent and kept its Marker.
  EXPECT_EQ(&child->scene(), &engine().persistentScene());
  EXPECT_EQ(engine().FindObjectOfType<Marker>()->value, 5);
  EXPECT_FALSE(refused);
}

struct UnloadCase {
  bool active;
  bool enabled;
  std::vector<std::string> hooks;  // what the component receives when its scene goes
};

void PrintTo(const UnloadCase& c, std::ostream* os) {
  *os << (c.active ? "active" : "inactive") << ", " << (c.enabled ? "enabled" : "disabled");
}

class UnloadHooksTest : public EngineTest, public ::testing::WithParamInterface<UnloadCase> {};

TEST_P(UnloadHooksTest, ComponentsOfTheOldSceneAreToldOnlyWhatUndoesTheirState) {
  const UnloadCase c = GetParam();
  Load("Old", [&](engine::Scene& s) {
    engine::GameObject& o = s.CreateObject("O");
    // Set before the probe is added, so in the inactive cases the probe does not wake.
    o.SetActive(c.active);
    AddProbe(o, "P").set_enabled(c.enabled);
  });
  Tick();
  Take();
  Load("New", [](engine::Scene& s) { s.CreateObject("Empty"); });
  EXPECT_EQ(Take(), c.hooks);
}

// OnDisable answers OnEnable, and OnDestroy answers Awake: a disabled component has woken but is
// not enabled, and one on an inactive object has not woken at all, so it is told nothing.
INSTANTIATE_TEST_SUITE_P(States, UnloadHooksTest,
                         ::testing::Values(UnloadCase{true, true, {"P.OnDisable", "P.OnDestroy"}},
                                           UnloadCase{true, false, {"P.OnDestroy"}},
                                           UnloadCase{false, true, {}},
                                           UnloadCase{false, false, {}}));

TEST_F(SceneLoadingTest, BadLoadRequestsFailAtTheCallAndLeaveTheSceneAsItWas) {
  Register("A");
  engine().LoadScene("A");
  Take();
  EXPECT_THROW(engine().LoadScene("Nope"), std::invalid_argument);
  EXPECT_THROW(engine().LoadSceneAsync("Nope"), std::invalid_argument);
  // A frame after the failed calls shows that no load was left pending.
  Tick();
  EXPECT_EQ(engine().activeScene().name(), "A");
  EXPECT_THAT(Take(), ElementsAre("A1.Start", "W1.Start", "A1.Update", "W1.Update"));
}

TEST_F(SceneLoadingTest, ReloadWithNoSceneLoadedDoesNothing) {
  engine::GameObject& loose = engine().activeScene().CreateObject("Loose");
  AddProbe(loose, "L");
  // No registered scene has been loaded yet, so there is no builder to run again.
  engine().ReloadActiveScene();
  Tick();
  EXPECT_THAT(Take(), ElementsAre("L.Start", "L.Update"));
  EXPECT_EQ(&engine().activeScene(), &loose.scene());
}

TEST_F(SceneLoadingTest, ABuilderErrorReachesTheCallerAndTheEngineLoadsOnAfterIt) {
  engine().RegisterScene("Broken", [this](engine::Scene& s) {
    AddProbe(s.CreateObject("Half"), "H");
    // Thrown before Half's probe has woken, which is why no H note appears below.
    throw std::runtime_error("Leveldata: starCount must be at least 1");
  });
  Register("A");
  EXPECT_THROW(engine().LoadScene("Broken"), std::runtime_error);
  engine().LoadScene("A");
  Tick();
  EXPECT_THAT(Take(), ElementsAre("A1.Awake", "A1.OnEnable", "W1.Awake", "W1.OnEnable", "A1.Start",
                                  "W1.Start", "A1.Update", "W1.Update"));
}

}  // namespace
}  // namespace engine_test
