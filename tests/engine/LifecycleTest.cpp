/*
 * Pins down the order in which the engine calls components, and when created or destroyed objects
 * appear and vanish. Probes note each callback under their label; a test builds a scene with Load,
 * advances frames with Tick, and compares what Take returns since it was last called. Hooks on the
 * probes create, copy or destroy objects from inside a callback, where the order matters most.
 * Several tests call Take once just to drop the notes of building or of the first frame.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/engine/EngineFixture.h"

namespace engine_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

using LifecycleTest = EngineTest;

TEST_F(LifecycleTest, BuildWakesEveryActiveComponentBeforeAnyStart) {
  engine::GameObject* sleeper = nullptr;
  Load("T", [&](engine::Scene& s) {
    engine::GameObject& a = s.CreateObject("A");
    AddProbe(a, "A");
    AddProbe(s.CreateObject("B", &a.transform()), "B");
    sleeper = &s.CreateObject("C");
    // Made inactive before it gets its probe, so neither adding the component nor finishing the
    // build wakes it.
    sleeper->SetActive(false);
    AddProbe(*sleeper, "C");
  });
  // Waking goes object by object: Awake and OnEnable of A both come before Awake of B.
  EXPECT_THAT(Take(), ElementsAre("A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable"));

  Tick();
  // All starts come before the first update, so an Update may rely on what another component's
  // Start prepared.
  EXPECT_THAT(Take(), ElementsAre("A.Start", "B.Start", "A.Update", "B.Update"));

  // An inactive object wakes when activated, and starts in the next frame.
  sleeper->SetActive(true);
  EXPECT_THAT(Take(), ElementsAre("C.Awake", "C.OnEnable"));
  Tick();
  EXPECT_THAT(Take(), ElementsAre("C.Start", "A.Update", "B.Update", "C.Update"));
}

TEST_F(LifecycleTest, FindObjectOfTypeInAwakeFindsEveryComponentOfTheScene) {
  bool foundLater = false;
  bool foundInactive = false;
  Load("T", [&](engine::Scene& s) {
    Probe& first = AddProbe(s.CreateObject("First"), "First");
    first.onAwake = [&](Probe& self) {
      // The marker belongs to an inactive object created after this one. Finding it here shows
      // that waking waits until the scene is fully built, and that the search covers inactive
      // objects.
      foundLater = self.engine().FindObjectOfType<Marker>() != nullptr;
      // The search also accepts a base class: asking for Component has to find something.
      foundInactive = self.engine().FindObjectOfType<Probe>() == &self &&
                      self.engine().FindObjectOfType<engine::Component>() != nullptr;
    };
    engine::GameObject& hidden = s.CreateObject("Hidden");
    hidden.SetActive(false);
    hidden.AddComponent<Marker>();
  });
  EXPECT_TRUE(foundLater);
  EXPECT_TRUE(foundInactive);
}

// Screens ask every frame whether an overlay is up: the answer follows what comes and goes.
TEST_F(LifecycleTest, FindObjectOfTypeFollowsComponentsThatComeAndGo) {
  Load("T", [](engine::Scene& s) { s.CreateObject("Empty"); });
  EXPECT_EQ(engine().FindObjectOfType<Marker>(), nullptr);
  engine::GameObject& first = engine().activeScene().CreateObject("First");
  Marker& older = first.AddComponent<Marker>();
  EXPECT_EQ(engine().FindObjectOfType<Marker>(), &older);
  Marker& newer = engine().activeScene().CreateObject("Second").AddComponent<Marker>();
  // With two matches the older one is still the answer, so a newcomer does not change what callers
  // hold.
  EXPECT_EQ(engine().FindObjectOfType<Marker>(), &older);
  // Destroy takes effect at the end of a frame, hence the Tick before the newer marker is
  // expected.
  engine().Destroy(first);
  Tick();
  EXPECT_EQ(engine().FindObjectOfType<Marker>(), &newer);
  // Loading again replaces the scene and its objects, so the remaining marker must drop out of the
  // search as well.
  Load("T", [](engine::Scene& s) { s.CreateObject("Empty"); });
  EXPECT_EQ(engine().FindObjectOfType<Marker>(), nullptr);
}

TEST_F(LifecycleTest, StartRunsOnceBeforeTheFirstUpdateAndOnlyWhenEnabled) {
  Probe* probe = nullptr;
  Load("T", [&](engine::Scene& s) {
    probe = &AddProbe(s.CreateObject("A"), "A");
    // Disabling the component, unlike deactivating its object, still lets Awake run; OnEnable and
    // Start wait until it is enabled.
    probe->set_enabled(false);
  });
  EXPECT_THAT(Take(), ElementsAre("A.Awake"));
  Tick(2);
  EXPECT_THAT(Take(), IsEmpty());

  probe->set_enabled(true);
  Tick();
  EXPECT_THAT(Take(), ElementsAre("A.OnEnable", "A.Start", "A.Update"));

  probe->gameObject().SetActive(false);
  Tick();
  probe->gameObject().SetActive(true);
  Tick();
  // Switching the object off and on repeats OnDisable and OnEnable, but not Start; the frame in
  // between brings no Update.
  EXPECT_THAT(Take(), ElementsAre("A.OnDisable", "A.OnEnable", "A.Update"));
}

TEST_F(LifecycleTest, ObjectInstantiatedDuringPlayWakesAtOnceAndStartsNextFrame) {
  Load("T", [&](engine::Scene& s) {
    // The template's own probe takes no part in the frames: the S notes below come from the single
    // copy.
    engine::GameObject& tmpl = s.templates().CreateObject("Spawned");
    AddProbe(tmpl, "S");
    Probe& spawner = AddProbe(s.CreateObject("Spawner"), "P");
    spawner.onUpdate = [&tmpl](Probe& self) {
      // The count is 1 during the first Tick, so exactly one copy is made.
      if (self.engine().time().frameCount == 1) self.engine().Instantiate(tmpl);
    };
  });
  Take();
  Tick();
  // The copy wakes inside the call to Instantiate, but gets neither Start nor Update in the frame
  // that made it.
  EXPECT_THAT(Take(), ElementsAre("P.Start", "P.Update", "S.Awake", "S.OnEnable"));
  Tick();
  EXPECT_THAT(Take(), ElementsAre("S.Start", "P.Update", "S.Update"));
}

TEST_F(LifecycleTest, ObjectCreatedDuringStartStartsNextFrame) {
  Load("T", [&](engine::Scene& s) {
    Probe& maker = AddProbe(s.CreateObject("Maker"), "M");
    maker.onStart = [this](Probe& self) {
      // Made inactive so the probe is labelled before it wakes.
      engine::GameObject& late = self.engine().activeScene().CreateObject("Late");
      late.SetActive(false);
      AddProbe(late, "L");
      late.SetActive(true);
    };
  });
  Take();
  Tick();
  // L wakes in the middle of M.Start, yet the round of starts already under way does not pick it
  // up.
  EXPECT_THAT(Take(), ElementsAre("M.Start", "L.Awake", "L.OnEnable", "M.Update"));
  Tick();
  EXPECT_THAT(Take(), ElementsAre("L.Start", "M.Update", "L.Update"));
}

TEST_F(LifecycleTest, UpdateRunsInCreationOrder) {
  Load("T", [&](engine::Scene& s) {
    engine::GameObject& root = s.CreateObject("Root");
    engine::GameObject& child = s.CreateObject("Child", &root.transform());
    // The child gets its probe before the root, and a second one at the very end: the expected
    // order 1 to 4 follows when components were added, not the hierarchy.
    AddProbe(child, "1");
    AddProbe(root, "2");
    AddProbe(s.CreateObject("Other"), "3");
    AddProbe(child, "4");
  });
  Tick();
  Take();
  Tick();
  EXPECT_THAT(Take(), ElementsAre("1.Update", "2.Update", "3.Update", "4.Update"));
}

TEST_F(LifecycleTest, DestructionIsVisibleOnlyAtTheEndOfTheFrame) {
  engine::GameObject* parent = nullptr;
  Load("T", [&](engine::Scene& s) {
    Probe& killer = AddProbe(s.CreateObject("Killer"), "K");
    parent = &s.CreateObject("Parent");
    engine::GameObject& victim = s.CreateObject("Victim", &parent->transform());
    victim.AddComponent<Marker>();
    AddProbe(victim, "V");
    Probe& witness = AddProbe(s.CreateObject("Witness"), "W");
    killer.onUpdate = [&victim](Probe& self) {
      // Waits for frame 2, because the notes of frame 1, with its starts, are thrown away.
      if (self.engine().time().frameCount == 2) self.engine().Destroy(victim);
    };
    witness.onUpdate = [&parent](Probe& self) {
      self.Note(parent->transform().Find("Victim") ? "sees child" : "no child");
      self.Note(self.engine().FindObjectOfType<Marker>() ? "finds" : "cannot find");
    };
  });
  // A Ref turns false once its object is gone, so it can be tested after the Tick, when a plain
  // pointer would dangle.
  engine::Ref<engine::GameObject> victim(parent->transform().GetChild(0)->gameObject());
  Tick();
  Take();

  Tick();
  // The witness updates after the killer in the same frame and still sees the victim in the
  // hierarchy and in the search; OnDisable and OnDestroy follow after the last update.
  EXPECT_THAT(Take(), ElementsAre("K.Update", "W.Update", "W.sees child", "W.finds", "V.OnDisable",
                                  "V.OnDestroy"));
  EXPECT_FALSE(victim);
  EXPECT_EQ(parent->transform().childCount(), 0u);
  EXPECT_EQ(engine().FindObjectOfType<Marker>(), nullptr);
}

TEST_F(LifecycleTest, ObjectDestroyedInAwakeNeverStarts) {
  Load("T", [&](engine::Scene& s) {
    Probe& copy = AddProbe(s.CreateObject("Duplicate"), "D");
    copy.onAwake = [](Probe& self) { self.engine().Destroy(self.gameObject()); };
  });
  Tick(2);
  // Destroying itself in Awake does not cut the pairing short: OnEnable still runs and is answered
  // by OnDisable, but there is no Start.
  EXPECT_THAT(Take(), ElementsAre("D.Awake", "D.OnEnable", "D.OnDisable", "D.OnDestroy"));
}

// A destroyed object takes with it what is under it at the end of the frame, and what was
// under it when it was destroyed.
TEST_F(LifecycleTest, DestroyedSubtreeIncludesChildrenAddedOrMovedOutDuringTheFrame) {
  engine::GameObject* doomed = nullptr;
  engine::GameObject* keeper = nullptr;
  engine::GameObject* leaver = nullptr;
  engine::GameObject* joiner = nullptr;
  Load("T", [&](engine::Scene& s) {
    doomed = &s.CreateObject("Doomed");
    keeper = &s.CreateObject("Keeper");
    leaver = &s.CreateObject("Leaver", &doomed->transform());
    joiner = &s.CreateObject("Joiner");
    AddProbe(*leaver, "L");
    AddProbe(*joiner, "J");
  });
  const engine::Ref<engine::GameObject> leaverRef(*leaver), joinerRef(*joiner), keeperRef(*keeper);
  Tick();
  Take();

  engine().Destroy(*doomed);
  // Both moves come after Destroy: the leaver is doomed because it was below at the call, the
  // joiner because it is below at the end of the frame.
  leaver->transform().SetParent(&keeper->transform());
  joiner->transform().SetParent(&doomed->transform());
  Tick();
  // Only the set of notes is fixed here; the order between the two objects is left open.
  EXPECT_THAT(Take(),
              UnorderedElementsAre("L.OnDisable", "L.OnDestroy", "J.OnDisable", "J.OnDestroy"));
  EXPECT_FALSE(leaverRef);
  EXPECT_FALSE(joinerRef);
  ASSERT_TRUE(keeperRef);
  // The leaver had become the keeper's child, so its end must also take it off the keeper's list.
  EXPECT_EQ(keeper->transform().childCount(), 0u);
}

TEST_F(LifecycleTest, ObjectsMadeInOnDestroyUnderTheDyingObjectGoWithIt) {
  engine::Ref<engine::GameObject> late;
  Load("T", [&](engine::Scene& s) {
    Probe& dying = AddProbe(s.CreateObject("Dying"), "D");
    dying.onDestroy = [&](Probe& self) {
      late = self.engine().activeScene().CreateObject("Late", &self.transform());
      AddProbe(*late, "L");
    };
  });
  // Dying is the only root object, so the front of the list is the one to destroy.
  engine().Destroy(*engine().activeScene().rootObjects().front());
  Tick();
  // No note comes from L: the late object is swept away without its probe ever waking.
  EXPECT_THAT(Take(), ElementsAre("D.Awake", "D.OnEnable", "D.OnDisable", "D.OnDestroy"));
  EXPECT_FALSE(late);
  EXPECT_TRUE(engine().activeScene().objects().empty());
  EXPECT_EQ(engine().FindObjectOfType<Probe>(), nullptr);
}

}  // namespace
}  // namespace engine_test
