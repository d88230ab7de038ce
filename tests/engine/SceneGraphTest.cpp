/*
 * Checks the object tree of a scene: weak handles, templates and their copies, component lookup,
 * and the arithmetic of transforms. Tests act on the fixture's engine directly and call Tick where
 * something takes effect with the frame, such as removal after Destroy or the first Start. Objects
 * under templates() or from LoadResource are sources for Instantiate and stay out of play; the
 * probes' notes, read with Take, show which components really woke. TransformTest adds a parent
 * that is moved, turned and scaled at once, so that a step left out or taken in the wrong order
 * changes the numbers.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <type_traits>
#include <utility>

#include <glm/gtc/quaternion.hpp>

#include "tests/engine/EngineFixture.h"

namespace engine_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr float kTol = 1e-4f;

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected) {
  EXPECT_NEAR(actual.x, expected.x, kTol);
  EXPECT_NEAR(actual.y, expected.y, kTol);
  EXPECT_NEAR(actual.z, expected.z, kTol);
}

// Same rotation: q and -q turn every vector alike.
void ExpectSameRotation(const glm::quat& a, const glm::quat& b) {
  // For unit quaternions the dot product is the cosine of half the angle between the rotations, so
  // staying within 1e-4 of 1 means they differ by less than about 1.7 degrees.
  EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, kTol);
}

using SceneGraphTest = EngineTest;

// --- Weak references ---------------------------------------------------------------------

// A handle converts up to a base type, never down to a guessed derived one.
static_assert(std::is_constructible_v<engine::Ref<engine::Component>, engine::Ref<Marker>>);
static_assert(!std::is_constructible_v<engine::Ref<Marker>, engine::Ref<engine::Component>>);

TEST_F(SceneGraphTest, RefsReadAsNoneOnceTheObjectIsRemovedAtTheEndOfTheFrame) {
  engine::Scene& scene = engine().activeScene();
  engine::GameObject& object = scene.CreateObject("Block");
  Marker& marker = object.AddComponent<Marker>();
  const engine::Ref<engine::GameObject> toObject(object);
  const engine::Ref<engine::Transform> toTransform(object.transform());
  const engine::Ref<Marker> toMarker(marker);
  const engine::Ref<engine::Component> toComponent(toMarker);

  engine().Destroy(object);
  // Destroy only marks the object; until the frame ends it can still be reached through its
  // handles.
  EXPECT_TRUE(toObject && toTransform && toMarker && toComponent);
  EXPECT_EQ(toTransform.get(), &object.transform());

  Tick();
  EXPECT_FALSE(toObject);
  EXPECT_FALSE(toTransform);
  EXPECT_FALSE(toMarker);
  EXPECT_FALSE(toComponent);
  EXPECT_EQ(toObject.get(), nullptr);
  EXPECT_FALSE(engine::Ref<Marker>());
}

TEST_F(SceneGraphTest, RefsIntoAnUnloadedSceneReadAsNone) {
  engine::Ref<Marker> inScene;
  engine::Ref<engine::Transform> survivor;
  Load("A", [&](engine::Scene& s) {
    inScene = s.CreateObject("Local").AddComponent<Marker>();
    engine::GameObject& kept = s.CreateObject("Kept");
    survivor = kept.transform();
    // Asked for while A is still being built, which must be enough to keep the object when B
    // replaces A.
    s.engine().DontDestroyOnLoad(kept);
  });
  Load("B", [](engine::Scene& s) { s.CreateObject("Other"); });
  // No Tick lies between: outside a frame, the old scene is gone when Load returns.
  EXPECT_FALSE(inScene);
  EXPECT_TRUE(survivor);
}

TEST_F(SceneGraphTest, CopyOfATemplateHasItsOwnIdentity) {
  engine::GameObject& tmpl = engine().activeScene().templates().CreateObject("Coin");
  const engine::Ref<Marker> original(tmpl.AddComponent<Marker>());
  engine::GameObject& copy = engine().Instantiate(tmpl);
  const engine::Ref<Marker> copied(copy.GetComponent<Marker>());
  ASSERT_TRUE(copied);
  // Handles compare by the component they point to, not by its values, which are equal here.
  EXPECT_FALSE(copied == original);

  engine().Destroy(copy);
  Tick();
  EXPECT_FALSE(copied);
  EXPECT_TRUE(original);
}

// --- Templates and Instantiate ----------------------------------------------------------

TEST_F(SceneGraphTest, InstantiateCopiesTheTreeWithComponentValuesAndWakesOnlyTheCopy) {
  engine::Scene& templates = engine().activeScene().templates();
  engine::GameObject& tmpl = templates.CreateObject("Block");
  tmpl.set_tag("Cube");
  Marker& value = tmpl.AddComponent<Marker>();
  value.value = 7;
  value.text = "box";
  AddProbe(tmpl, "T");
  engine::GameObject& top = templates.CreateObject("TopPos", &tmpl.transform());
  top.transform().set_localPosition({0, 0.5f, 0});
  engine::GameObject& hidden = templates.CreateObject("Hidden", &tmpl.transform());
  hidden.SetActive(false);
  AddProbe(hidden, "H");
  EXPECT_THAT(Take(), IsEmpty());

  engine::GameObject& copy = engine().Instantiate(tmpl);
  // H is missing because its object is copied as inactive, and an active parent does not change
  // that.
  EXPECT_THAT(Take(), ElementsAre("T.Awake", "T.OnEnable"));
  EXPECT_EQ(copy.name(), "Block");
  EXPECT_TRUE(copy.CompareTag("Cube"));
  ASSERT_EQ(copy.transform().childCount(), 2u);
  EXPECT_EQ(copy.transform().GetChild(0)->gameObject().name(), "TopPos");
  ExpectNear(copy.transform().GetChild(0)->localPosition(), {0, 0.5f, 0});
  EXPECT_FALSE(copy.transform().Find("Hidden")->gameObject().activeSelf());
  EXPECT_EQ(&copy.scene(), &engine().activeScene());

  Marker* copied = copy.GetComponent<Marker>();
  ASSERT_NE(copied, nullptr);
  EXPECT_NE(copied, &value);
  EXPECT_EQ(copied->value, 7);
  EXPECT_EQ(copied->text, "box");
  // The copied component must belong to the copy; an owner carried over from the source would tie
  // it to the template.
  EXPECT_EQ(&copied->gameObject(), &copy);
  copied->value = 9;
  // Writing to the copy must not reach the template, or later copies would start with 9.
  EXPECT_EQ(value.value, 7);

  Tick();
  EXPECT_THAT(Take(), ElementsAre("T.Start", "T.Update"));
}

TEST_F(SceneGraphTest, InstantiateKeepsLocalPlacementUnderAParentAndWorldPlacementWithout) {
  engine::Scene& templates = engine().activeScene().templates();
  engine::GameObject& holder = templates.CreateObject("Holder");
  holder.transform().set_localPosition({10, 0, 0});
  // With the holder at x 10 and scale 2, the label's local (1, 2, 3) is (10 + 2, 4, 6) in the
  // world.
  holder.transform().set_localScale(glm::vec3(2.0f));
  engine::GameObject& tmpl = templates.CreateObject("Label", &holder.transform());
  tmpl.transform().set_localPosition({1, 2, 3});
  tmpl.transform().set_localEulerAngles({0, 90, 0});

  engine::GameObject& canvas = engine().activeScene().CreateObject("Canvas");
  canvas.transform().set_localPosition({0, 5, 0});
  engine::GameObject& under = engine().Instantiate(tmpl, &canvas.transform());
  EXPECT_EQ(under.transform().parent(), &canvas.transform());
  ExpectNear(under.transform().localPosition(), {1, 2, 3});
  // The canvas adds its (0, 5, 0) to the kept local (1, 2, 3); the holder plays no part.
  ExpectNear(under.transform().position(), {1, 7, 3});

  engine::GameObject& loose = engine().Instantiate(tmpl);
  EXPECT_EQ(loose.transform().parent(), nullptr);
  // Without a parent the copy takes over the label's world placement, so the holder's offset and
  // scale end up in the copy's own local values.
  ExpectNear(loose.transform().position(), {12, 4, 6});
  ExpectNear(loose.transform().localScale(), glm::vec3(2.0f));
  ExpectSameRotation(loose.transform().rotation(), tmpl.transform().rotation());
}

TEST_F(SceneGraphTest, TemplatesAreReadableWithoutCopyingAndStayOutOfPlay) {
  engine::GameObject& tmpl = engine().activeScene().templates().CreateObject("Block");
  tmpl.AddComponent<Marker>().value = 3;
  AddProbe(tmpl, "T");
  Tick(2);
  ASSERT_NE(tmpl.GetComponent<Marker>(), nullptr);
  EXPECT_EQ(tmpl.GetComponent<Marker>()->value, 3);
  // Searches skip the template scene, so the marker can be read through tmpl but not found in
  // play.
  EXPECT_EQ(engine().FindObjectOfType<Marker>(), nullptr);
  EXPECT_THAT(Take(), IsEmpty());
}

TEST_F(SceneGraphTest, ResourceTemplatesAreBuiltOnceAndLoadedByName) {
  int builds = 0;
  engine().DefineResource("scoreLable", [&](engine::GameObject& root) {
    ++builds;
    root.AddComponent<Marker>().text = "+1";
    AddProbe(root, "R");
    root.scene().CreateObject("Text", &root.transform());
  });
  const engine::GameObject* first = engine().LoadResource("scoreLable");
  ASSERT_NE(first, nullptr);
  // The same pointer again: a second load hands out the template already built.
  EXPECT_EQ(engine().LoadResource("scoreLable"), first);
  EXPECT_EQ(builds, 1);
  EXPECT_EQ(first->transform().childCount(), 1u);
  // Names must match to the letter; an unknown one gives null rather than an exception.
  EXPECT_EQ(engine().LoadResource("scoreLabel"), nullptr);
  EXPECT_THAT(Take(), IsEmpty());

  engine::GameObject& copy = engine().Instantiate(*first);
  EXPECT_EQ(copy.GetComponent<Marker>()->text, "+1");
  EXPECT_THAT(Take(), ElementsAre("R.Awake", "R.OnEnable"));
}

TEST_F(SceneGraphTest, InstantiatingAnObjectUnderItsOwnChildCopiesTheOriginalTreeOnly) {
  engine::Scene& scene = engine().activeScene();
  engine::GameObject& root = scene.CreateObject("Root");
  engine::GameObject& child = scene.CreateObject("Child", &root.transform());
  // The new parent lies inside the tree being copied. If the copy were attached before its
  // children were gathered, it would come across itself below Child and copy that too.
  engine::GameObject& copy = engine().Instantiate(root, &child.transform());
  ASSERT_EQ(copy.transform().childCount(), 1u);
  EXPECT_EQ(copy.transform().GetChild(0)->childCount(), 0u);
  // Root, Child and a copy of each.
  EXPECT_EQ(scene.objects().size(), 4u);
}

// --- Component lookups -------------------------------------------------------------------

// A marker of a kind of its own, found as a Marker too.
class SpecialMarker : public engine::Behaviour<SpecialMarker, Marker> {};
// Kinds looked for and never added, enough to push older answers out of memory.
template <int N>
class Unused : public engine::Behaviour<Unused<N>> {};

template <int... N>
int LookForUnused(const engine::GameObject& object, std::integer_sequence<int, N...>) {
  // Counts the kinds that were found; the leading 0 keeps the fold valid for an empty pack.
  return (0 + ... + (object.GetComponent<Unused<N>>() != nullptr));
}

// Lookups are remembered per object: what was looked for before a component came must still
// find it after, however many other kinds were looked for in between.
TEST_F(SceneGraphTest, LookupsFindComponentsAddedAfterAnEarlierLookup) {
  engine::GameObject& object = engine().activeScene().CreateObject("Label");
  EXPECT_EQ(object.GetComponent<Marker>(), nullptr);
  // Both answers are none now and must not be remembered past the additions below.
  EXPECT_EQ(object.GetComponent<SpecialMarker>(), nullptr);

  Marker& plain = object.AddComponent<Marker>();
  EXPECT_EQ(object.GetComponent<Marker>(), &plain);
  EXPECT_EQ(object.GetComponent<SpecialMarker>(), nullptr);

  SpecialMarker& special = object.AddComponent<SpecialMarker>();
  // A SpecialMarker is a Marker as well, but the component added first keeps answering.
  EXPECT_EQ(object.GetComponent<Marker>(), &plain);
  EXPECT_EQ(object.GetComponent<SpecialMarker>(), &special);
  EXPECT_THAT(object.GetComponents<Marker>(), ElementsAre(&plain, &special));
  EXPECT_EQ(object.GetComponent<engine::Component>(), &plain);

  EXPECT_EQ(LookForUnused(object, std::make_integer_sequence<int, 12>()), 0);
  Probe& probe = AddProbe(object, "P");
  EXPECT_EQ(object.GetComponent<Probe>(), &probe);
  EXPECT_EQ(object.GetComponent<SpecialMarker>(), &special);

  // A copy answers with its own components.
  engine::GameObject& copy = engine().Instantiate(object);
  ASSERT_NE(copy.GetComponent<SpecialMarker>(), nullptr);
  EXPECT_NE(copy.GetComponent<SpecialMarker>(), &special);
  EXPECT_EQ(&copy.GetComponent<SpecialMarker>()->gameObject(), &copy);
}

TEST_F(SceneGraphTest, LookupsOnAnObjectWithVeryManyComponentsFindTheLastOne) {
  engine::GameObject& object = engine().activeScene().CreateObject("Crowd");
  // Puts 70 markers in front of the SpecialMarker, so a lookup has to get past them to find it.
  for (int i = 0; i < 70; ++i) object.AddComponent<Marker>().value = i;
  EXPECT_EQ(object.GetComponent<SpecialMarker>(), nullptr);
  SpecialMarker& last = object.AddComponent<SpecialMarker>();
  EXPECT_EQ(object.GetComponent<SpecialMarker>(), &last);
  EXPECT_EQ(object.GetComponent<Marker>()->value, 0);
  EXPECT_EQ(object.GetComponents<Marker>().size(), 71u);
}

// --- Transform ---------------------------------------------------------------------------

class TransformTest : public SceneGraphTest {
 protected:
  // Parent at (1, 2, 3), turned 90 degrees about y (its +x points to world -z), scale 2.
  engine::GameObject& Parent() {
    engine::GameObject& p = engine().activeScene().CreateObject("Parent");
    p.transform().set_localPosition({1, 2, 3});
    p.transform().set_localEulerAngles({0, 90, 0});
    p.transform().set_localScale(glm::vec3(2.0f));
    return p;
  }
};

TEST_F(TransformTest, WorldAndLocalPositionsThroughAScaledRotatedParent) {
  engine::GameObject& parent = Parent();
  engine::Transform& child =
      engine().activeScene().CreateObject("Child", &parent.transform()).transform();
  child.set_localPosition({1, 0, 0});
  // (1, 0, 0) is scaled to (2, 0, 0), turned to (0, 0, -2) and moved by (1, 2, 3).
  ExpectNear(child.position(), {1, 2, 1});

  child.set_position({3, 2, 3});
  // The way back: (3, 2, 3) lies (2, 0, 0) from the parent, which is (0, 0, 2) before the turn and
  // (0, 0, 1) before scaling.
  ExpectNear(child.localPosition(), {0, 0, 1});
  ExpectNear(parent.transform().InverseTransformPoint({1, 4, 3}), {0, 1, 0});
  ExpectNear(parent.transform().TransformPoint({0, 1, 0}), {1, 4, 3});
  ExpectNear(child.lossyScale(), glm::vec3(2.0f));

  child.set_rotation(glm::quat(1, 0, 0, 0));
  // World rotation is the parent's times the local one, so a world identity needs the parent's
  // inverse.
  ExpectSameRotation(child.localRotation(), glm::inverse(parent.transform().rotation()));
}

TEST_F(TransformTest, SetParentKeepsTheWorldPlacementUnlessToldOtherwise) {
  engine::GameObject& parent = Parent();
  engine::Transform& t = engine().activeScene().CreateObject("Loose").transform();
  t.set_localPosition({5, 0, 0});
  t.set_localEulerAngles({0, 0, 30});
  const glm::quat world = t.rotation();

  t.SetParent(&parent.transform());
  ExpectNear(t.position(), {5, 0, 0});
  ExpectSameRotation(t.rotation(), world);
  // Under a parent of scale 2 the local scale has to become 0.5 for this to hold.
  ExpectNear(t.lossyScale(), glm::vec3(1.0f));
  EXPECT_EQ(parent.transform().GetChild(0), &t);

  t.SetParent(nullptr);
  ExpectNear(t.localPosition(), {5, 0, 0});

  t.SetParent(&parent.transform(), false);
  ExpectNear(t.localPosition(), {5, 0, 0});
  // The local (5, 0, 0) now goes through the parent: scaled to 10, turned to (0, 0, -10), moved to
  // z 3 - 10 = -7.
  ExpectNear(t.position(), {1, 2, -7});
}

TEST_F(TransformTest, SetParentRefusesCyclesAndTemplateMixing) {
  engine::Scene& scene = engine().activeScene();
  engine::GameObject& a = scene.CreateObject("A");
  engine::GameObject& b = scene.CreateObject("B", &a.transform());
  // B is already below A, so this would close a loop. The call is refused without an exception and
  // both parents stay as they were.
  a.transform().SetParent(&b.transform());
  EXPECT_EQ(a.transform().parent(), nullptr);
  EXPECT_EQ(b.transform().parent(), &a.transform());

  engine::GameObject& tmpl = scene.templates().CreateObject("Template");
  // Both directions are refused: an object in play under a template, and a template under an
  // object in play.
  b.transform().SetParent(&tmpl.transform());
  tmpl.transform().SetParent(&a.transform());
  EXPECT_EQ(b.transform().parent(), &a.transform());
  EXPECT_EQ(tmpl.transform().parent(), nullptr);
  EXPECT_EQ(&tmpl.scene(), &scene.templates());
}

TEST_F(TransformTest, ChildrenAreFoundByNameAndIndex) {
  engine::Scene& scene = engine().activeScene();
  engine::Transform& block = scene.CreateObject("Block").transform();
  for (const char* name : {"TopPos", "ForwardPos", "LeftPos"}) scene.CreateObject(name, &block);
  // A grandchild, to show that Find looks at direct children and no deeper.
  scene.CreateObject("Deep", block.GetChild(0));

  EXPECT_EQ(block.childCount(), 3u);
  EXPECT_EQ(block.Find("LeftPos"), block.GetChild(2));
  EXPECT_EQ(block.Find("ForwardPos")->GetSiblingIndex(), 1u);
  EXPECT_EQ(block.Find("Deep"), nullptr);
  EXPECT_EQ(block.Find("RightPos"), nullptr);
  EXPECT_EQ(block.GetChild(3), nullptr);
}

class EulerRoundTripTest : public ::testing::TestWithParam<glm::vec3> {};

TEST_P(EulerRoundTripTest, AnglesComeBackAsGiven) {
  const glm::vec3 degrees = GetParam();
  // Angles are expected back as positive values below 360, so 300 must not return as -60.
  const glm::vec3 back = engine::QuatToEuler(engine::EulerToQuat(degrees));
  // A hundredth of a degree: near a quarter turn about x, float rounding allows no better.
  EXPECT_NEAR(back.x, degrees.x, 0.01f);
  EXPECT_NEAR(back.y, degrees.y, 0.01f);
  EXPECT_NEAR(back.z, degrees.z, 0.01f);
}

// At x 90 or 270 a turn about y and one about z share an axis, and only their combination can be
// recovered. Those cases therefore use z 0, and the conversion has to put the whole turn into y.
INSTANTIATE_TEST_SUITE_P(Angles, EulerRoundTripTest,
                         ::testing::Values(glm::vec3(0, 0, 0), glm::vec3(30, 45, 60),
                                           glm::vec3(0, 270, 0), glm::vec3(300, 10, 200),
                                           glm::vec3(89.5f, 30, 40), glm::vec3(271, 100, 5),
                                           glm::vec3(90, 30, 0), glm::vec3(270, 45, 0),
                                           glm::vec3(0, 0, 359)));

TEST(EulerTest, AnglesApplyAboutZThenXThenY) {
  // Forward (+z) pitched 90 about x points down, then yawed 90 about y stays down; a roll
  // about z first leaves forward alone.
  ExpectNear(engine::EulerToQuat({90, 90, 45}) * glm::vec3(0, 0, 1), {0, -1, 0});
  // Single turns fix the signs: positive yaw takes forward to +x, positive roll takes +x to +y.
  ExpectNear(engine::EulerToQuat({0, 90, 0}) * glm::vec3(0, 0, 1), {1, 0, 0});
  ExpectNear(engine::EulerToQuat({0, 0, 90}) * glm::vec3(1, 0, 0), {0, 1, 0});
}

TEST_F(TransformTest, RotateTurnsAboutTheObjectsOwnAxes) {
  engine::Transform& t = engine().activeScene().CreateObject("Pawn").transform();
  t.set_localEulerAngles({0, 90, 0});
  // Turning about the object's own axis means current rotation times new turn; the other order
  // would use the parent's axes.
  t.Rotate({90, 0, 0});
  // About its own x (world -z after the yaw), its forward (world +x) turns to point down;
  // about the world x it would not have moved.
  ExpectNear(t.rotation() * glm::vec3(0, 0, 1), {0, -1, 0});
  // Read at x 90, where y and z share an axis: the turn is reported in y, with z 0.
  ExpectNear(t.localEulerAngles(), {90, 90, 0});
}

}  // namespace
}  // namespace engine_test
