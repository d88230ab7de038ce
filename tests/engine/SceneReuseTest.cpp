// A scene built again after its own unload (a restart) takes the objects and components of the
// last load back instead of making new ones: what the builder makes must come out exactly as a
// fresh build would, and nothing of the old scene's life may reach the new one.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/tween/TweenSystem.h"
#include "engine/ui/Button.h"
#include "tests/engine/EngineFixture.h"

namespace engine_test {
namespace {

using engine::GameObject;
using engine::Ref;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Shapes of a builder that changed between loads.
enum class Shape { AsBefore, ObjectInFront, ObjectRenamed, ComponentsSwapped, ObjectLeftOut };

class SceneReuseTest : public EngineTest {
 protected:
  SceneReuseTest() {
    engine().RegisterScene("Course", [this](engine::Scene& s) { Build(s, shape); });
    engine().RegisterScene("Other", [this](engine::Scene& s) { Build(s, shape); });
    engine().RegisterScene("Empty", [](engine::Scene&) {});
  }

  // A root with a tag, values and a probe; a child placed under it with a marker; an inactive
  // grandchild; a disabled marker on a second root.
  void Build(engine::Scene& s, Shape how) {
    if (how == Shape::ObjectInFront) s.CreateObject("Newcomer").AddComponent<Marker>().value = 5;
    GameObject& hud = s.CreateObject(how == Shape::ObjectRenamed ? "Display" : "Hud");
    hud.set_tag("Player");
    if (how == Shape::ComponentsSwapped) {
      AddProbe(hud, "hud");
      hud.AddComponent<Marker>().value = 7;
    } else {
      hud.AddComponent<Marker>().value = 7;
      AddProbe(hud, "hud");
    }
    hud.transform().set_localScale({2.0f, 1.0f, 2.0f});
    hud.AddComponent<engine::Button>().AddListener([this] { journal.push_back("click"); });
    GameObject& label = s.CreateObject("Label", &hud.transform());
    label.transform().set_localPosition({0.0f, 1.5f, 0.0f});
    label.AddComponent<Marker>().text = "a label with a long text, longer than any short string";
    GameObject& deep = s.CreateObject("Deep", &label.transform());
    deep.SetActive(false);
    if (how == Shape::ObjectLeftOut) return;
    GameObject& side = s.CreateObject("Side");
    side.transform().set_localEulerAngles({0.0f, 90.0f, 0.0f});
    side.AddComponent<Marker>().set_enabled(false);
  }

  // The active scene, object by object in creation order, component by component.
  std::vector<std::string> Describe() {
    std::vector<std::string> lines;
    for (const auto& o : engine().activeScene().objects()) {
      const engine::Transform& t = o->transform();
      std::string line = o->name() + " " + o->tag() + (o->activeSelf() ? " on" : " off");
      line += " under " + (t.parent() ? t.parent()->gameObject().name() : std::string("none"));
      for (float v : {t.localPosition().x, t.localPosition().y, t.localPosition().z,
                      t.localRotation().w, t.localRotation().x, t.localRotation().y,
                      t.localRotation().z, t.localScale().x, t.localScale().y, t.localScale().z}) {
        line += " " + std::to_string(v);
      }
      line += " children " + std::to_string(t.childCount());
      for (const auto& c : o->components()) {
        const engine::Component& component = *c;
        line += std::string(" | ") + typeid(component).name() + (c->enabled() ? " on" : " off");
        if (const auto* m = dynamic_cast<const Marker*>(&component)) {
          line += " " + std::to_string(m->value) + " '" + m->text + "'";
        }
        if (const auto* b = dynamic_cast<const engine::Button*>(&component)) {
          line += b->interactable ? " interactable" : " not interactable";
        }
        if (const auto* p = dynamic_cast<const Probe*>(&component)) {
          line += " " + p->label + (p->onUpdate ? " acts" : "");
        }
      }
      lines.push_back(line);
    }
    return lines;
  }

  // Changes the scene in every way play does: values, names, placement, activity, hierarchy,
  // an added component and object, a routine and a tween.
  void Wear() {
    GameObject* found = nullptr;
    for (const auto& o : engine().activeScene().objects()) {
      if (!found && o->GetComponent<Probe>()) found = o.get();
    }
    ASSERT_NE(found, nullptr);
    GameObject& hud = *found;
    hud.GetComponent<Marker>()->value = 99;
    hud.GetComponent<engine::Button>()->interactable = false;
    hud.GetComponent<engine::Button>()->AddListener([this] { journal.push_back("old click"); });
    hud.set_tag("Finish");
    hud.GetComponent<Probe>()->onUpdate = [](Probe& p) { p.Note("old update"); };
    GameObject& label = hud.transform().GetChild(0)->gameObject();
    label.GetComponent<Marker>()->text = "worn";
    label.set_tag("Worn");
    label.transform().set_localPosition({4.0f, 5.0f, 6.0f});
    label.transform().GetChild(0)->gameObject().SetActive(true);
    label.AddComponent<Marker>().value = 3;
    label.transform().SetParent(nullptr);
    GameObject& extra = engine().activeScene().CreateObject("Extra", &hud.transform());
    extra.AddComponent<Marker>();
    hud.SetActive(false);
    hud.SetActive(true);
    hud.GetComponent<Probe>()->StartCoroutine(Later(*hud.GetComponent<Probe>()));
    engine().tweens().Scale(label.transform(), {9.0f, 9.0f, 9.0f}, 1.0f);
  }

  static engine::Routine Later(Probe& p) {
    co_await engine::WaitForSeconds{0.05f};
    p.Note("old routine");
  }

  // Reloads from inside a frame, as the restart button does, and runs the frame after it.
  void Reload() {
    AddProbe(engine().activeScene().CreateObject("Restart"), "restart").onUpdate = [](Probe& p) {
      if (!p.journal) return;
      p.journal = nullptr;
      p.engine().ReloadActiveScene();
    };
    Tick(2);
  }

  // The scene as a fresh build of `how` makes it, through a scene that never ran before.
  std::vector<std::string> FreshBuild(Shape how) {
    shape = how;
    engine().LoadScene("Other");
    std::vector<std::string> fresh = Describe();
    engine().LoadScene("Empty");
    return fresh;
  }

  Shape shape = Shape::AsBefore;
};

TEST_F(SceneReuseTest, AReloadedSceneIsTheSceneAsBuiltAndTheOldOneIsGone) {
  const std::vector<std::string> fresh = FreshBuild(Shape::AsBefore);
  engine().LoadScene("Course");
  EXPECT_EQ(Describe(), fresh);
  Tick();
  // Handles of every kind into the old scene.
  GameObject& hud = *engine().activeScene().objects()[0];
  const Ref<GameObject> oldHud(hud);
  const Ref<Marker> oldMarker(hud.GetComponent<Marker>());
  const Ref<engine::Transform> oldLabel(hud.transform().GetChild(0));
  std::vector<uintptr_t> memory;
  for (const auto& o : engine().activeScene().objects()) {
    memory.push_back(reinterpret_cast<uintptr_t>(o.get()));
  }
  Wear();
  Take();

  Reload();
  EXPECT_EQ(Describe(), fresh);
  EXPECT_FALSE(oldHud);
  EXPECT_FALSE(oldMarker);
  EXPECT_FALSE(oldLabel);
  GameObject& newHud = *engine().activeScene().objects()[0];
  EXPECT_TRUE(Ref<GameObject>(newHud));
  EXPECT_TRUE(Ref<Marker>(newHud.GetComponent<Marker>()));
  // A button keeps none of the listeners play gave it, only those of the builder.
  newHud.GetComponent<engine::Button>()->Click();
  // The old probe went as at any unload; the new one woke and started as in a fresh build.
  EXPECT_THAT(Take(), ElementsAre("restart.Start", "hud.Update", "hud.old update", "restart.Update",
                                  "hud.OnDisable", "hud.OnDestroy", "hud.Awake", "hud.OnEnable",
                                  "hud.Start", "hud.Update", "click"));
  // Neither the old routine nor the old tween reaches the objects that took the old memory.
  Tick(90);
  EXPECT_THAT(Take(), ::testing::Not(::testing::Contains("hud.old routine")));
  EXPECT_EQ(Describe(), fresh) << "a tween of the old scene moved the new one";
  // The builder made what it made last time: the objects are the old ones, in the same order.
  std::vector<uintptr_t> again;
  for (const auto& o : engine().activeScene().objects()) {
    again.push_back(reinterpret_cast<uintptr_t>(o.get()));
  }
  EXPECT_EQ(again, memory);
}

TEST_F(SceneReuseTest, ABuilderThatChangedShapeBuildsWhatAFreshBuildWould) {
  for (Shape how : {Shape::ObjectInFront, Shape::ObjectRenamed, Shape::ComponentsSwapped,
                    Shape::ObjectLeftOut, Shape::AsBefore}) {
    SCOPED_TRACE(static_cast<int>(how));
    const std::vector<std::string> fresh = FreshBuild(how);
    shape = Shape::AsBefore;
    engine().LoadScene("Course");
    Tick();
    Wear();
    shape = how;
    Reload();
    EXPECT_EQ(Describe(), fresh);
    // Built once more the same way, from the reused objects of the changed shape.
    Wear();
    Reload();
    EXPECT_EQ(Describe(), fresh);
    engine().LoadScene("Empty");
    EXPECT_THAT(engine().activeScene().objects(), IsEmpty());
  }
}

}  // namespace
}  // namespace engine_test
