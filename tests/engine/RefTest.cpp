// A handle used after its object died stops the process and says which handle it was and how
// its object ended, whichever way the handle went dead.
#include <functional>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "tests/engine/EngineFixture.h"

namespace engine_test {
namespace {

// Holds a handle into its own object tree; a copy keeps pointing where the original did.
class Holder : public engine::Behaviour<Holder> {
 public:
  // Copying the component copies this handle as it is, so it isn't redirected to the matching
  // child of the copy.
  engine::Ref<engine::GameObject> part;
};

struct DeadCase {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // characters GoogleTest accepts there.
  const char* way;
  // Makes a handle go dead that way, then dereferences it.
  std::function<void(engine::Engine&)> useDead;
  const char* message;  // a regular expression for what the process says as it stops
};

// Leaves out the handle's type so that cases with different Ref types can share it. The
// parentheses are escaped to match literally, and the path and line number are patterns, so moving
// code within the file doesn't break the match.
constexpr const char* kDestroyedHere =
    "after its object was destroyed \\(Destroy asked at [^ ]*RefTest\\.cpp:[0-9]+ in ";

const DeadCase kCases[] = {
    {"NeverSet",
     [](engine::Engine&) {
       const engine::Ref<Marker> never;
       never->value = 1;
     },
     "an empty Ref<engine_test::Marker> was dereferenced: it was never set, or was reset"},
    {"Reset",
     [](engine::Engine& e) {
       engine::Ref<Marker> marker(e.activeScene().CreateObject("A").AddComponent<Marker>());
       // The component is still alive here; only the handle is emptied, so the message speaks of
       // an empty Ref and not of a destroyed object.
       marker.reset();
       (*marker).value = 1;
     },
     "an empty Ref<engine_test::Marker> was dereferenced"},
    {"DestroyedObject",
     [](engine::Engine& e) {
       engine::GameObject& object = e.activeScene().CreateObject("Block");
       const engine::Ref<engine::GameObject> handle(object);
       e.Destroy(object);
       // Destroy only asks; the object is gone once the tick has run. Without this step the handle
       // would not yet be dead.
       e.Tick(1.0f / 60.0f);
       handle->SetActive(false);
     },
     "a Ref<engine::GameObject> was dereferenced after its object was destroyed \\(Destroy asked "
     "at [^ ]*RefTest\\.cpp:[0-9]+ in "},
    {"DestroyedComponent",
     [](engine::Engine& e) {
       engine::GameObject& object = e.activeScene().CreateObject("Block");
       // The handle is to the component, while Destroy is given the object that owns it, so the
       // component must end along with its owner.
       const engine::Ref<Marker> handle(object.AddComponent<Marker>());
       e.Destroy(object);
       e.Tick(1.0f / 60.0f);
       handle->value = 2;
     },
     "a Ref<engine_test::Marker> was dereferenced after its object was destroyed"},
    {"ChildOfADestroyedObject",
     [](engine::Engine& e) {
       engine::Scene& scene = e.activeScene();
       engine::GameObject& parent = scene.CreateObject("Parent");
       const engine::Ref<engine::Transform> child(
           scene.CreateObject("Child", &parent.transform()).transform());
       // Only the parent is named, yet the child's handle must report this Destroy call as the
       // cause.
       e.Destroy(parent);
       e.Tick(1.0f / 60.0f);
       child->set_localPosition({1.0f, 0.0f, 0.0f});
     },
     kDestroyedHere},
    {"PutUnderADestroyedObjectLater",
     [](engine::Engine& e) {
       engine::Scene& scene = e.activeScene();
       engine::GameObject& parent = scene.CreateObject("Parent");
       engine::GameObject& late = scene.CreateObject("Late");
       const engine::Ref<engine::GameObject> handle(late);
       e.Destroy(parent);
       // The order matters: the parent is already due for destruction but still usable until the
       // tick, so an object attached in between must go with it and report the same Destroy call.
       late.transform().SetParent(&parent.transform());
       e.Tick(1.0f / 60.0f);
       handle->SetActive(false);
     },
     kDestroyedHere},
    {"DestroyedThenSetUpAgainAsANewCopy",
     [](engine::Engine& e) {
       engine::GameObject& tmpl = e.activeScene().templates().CreateObject("Block");
       // Lets the second Instantiate hand back the object destroyed below. The old handle must
       // stay dead even though its object is in use again, and the message must mention the new
       // life.
       tmpl.set_reusesCopies(true);
       engine::GameObject& copy = e.Instantiate(tmpl);
       const engine::Ref<engine::GameObject> handle(copy);
       e.Destroy(copy);
       e.Tick(1.0f / 60.0f);
       e.Instantiate(tmpl);  // the same object, in a new life
       handle->SetActive(false);
     },
     "a Ref<engine::GameObject> was dereferenced after its object was destroyed \\(Destroy asked "
     "at [^ ]*RefTest\\.cpp:[0-9]+ in .*\\), and the object has since been set up again as a "
     "new copy"},
    {"SceneUnloaded",
     [](engine::Engine& e) {
       engine::Ref<Marker> handle;
       // The handle is captured by reference because the component is only made when the scene's
       // setup function runs, during the load of "A".
       e.RegisterScene(
           "A", [&](engine::Scene& s) { handle = s.CreateObject("Local").AddComponent<Marker>(); });
       e.RegisterScene("B", [](engine::Scene&) {});
       e.LoadScene("A");
       // Loading "B" unloads "A", so this is the call whose place the message reports.
       e.LoadScene("B");
       handle->value = 3;
     },
     "a Ref<engine_test::Marker> was dereferenced after its scene was unloaded \\(the load asked "
     "at [^ ]*RefTest\\.cpp:[0-9]+ in "},
    {"CopyPointingIntoItsTemplate",
     [](engine::Engine& e) {
       engine::Ref<Holder> copied;
       e.RegisterScene("A", [&](engine::Scene& s) {
         engine::GameObject& tmpl = s.templates().CreateObject("Template");
         // The part is a child of the template, and the template belongs to scene "A".
         tmpl.AddComponent<Holder>().part = s.templates().CreateObject("Part", &tmpl.transform());
         engine::GameObject& copy = s.engine().Instantiate(tmpl);
         // Keeps the copy through the load of "B". Otherwise the outer handle would be dead too,
         // and the message would name Ref<engine_test::Holder> instead of Ref<engine::GameObject>.
         s.engine().DontDestroyOnLoad(copy);
         copied = *copy.GetComponent<Holder>();
       });
       e.RegisterScene("B", [](engine::Scene&) {});
       e.LoadScene("A");
       e.LoadScene("B");
       // The copy lives on; the template part it still points to went with scene "A".
       copied->part->SetActive(false);
     },
     "a Ref<engine::GameObject> was dereferenced after its scene was unloaded"},
    {"EngineShutDown",
     [](engine::Engine&) {
       // Uses an engine of its own, held in an optional so that it can be shut down in mid-case
       // while the fixture's engine keeps running.
       std::optional<engine::Engine> own(
           engine::EngineConfig{.dataDir = {}, .seed = 1, .logToStderr = false});
       engine::GameObject& kept = own->activeScene().CreateObject("Kept");
       // Surviving scene loads doesn't mean outliving the engine, so the message must blame the
       // shutdown and not a scene.
       own->DontDestroyOnLoad(kept);
       const engine::Ref<engine::GameObject> handle(kept);
       own.reset();
       handle->SetActive(false);
     },
     "a Ref<engine::GameObject> was dereferenced after the engine that owned its object was "
     "shut down"},
};

// WithParamInterface adds only the parameter, since the GoogleTest base class already comes
// through EngineTest.
class DeadRefTest : public EngineTest, public ::testing::WithParamInterface<DeadCase> {};

TEST_P(DeadRefTest, StopsNamingTheHandleAndHowItsObjectEnded) {
  // In this style the child process runs the test again from the start instead of continuing from
  // a bare fork, which matters if the process has other threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Passes only if the child process dies and its stderr matches the pattern; a case that returns
  // normally fails. The parent's own engine isn't touched by the case.
  EXPECT_DEATH(GetParam().useDead(engine()), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Ways, DeadRefTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.way); });

}  // namespace
}  // namespace engine_test
