// Copies of a template that reuses them: a removed copy is set up again for the next copy, as
// a fresh one would be made, and nothing from its earlier life reaches the new one.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/tween/TweenSystem.h"
#include "tests/engine/EngineFixture.h"

namespace engine_test {
namespace {

using engine::GameObject;
using engine::Ref;

class CopyReuseTest : public EngineTest {
 protected:
  // A root with a marker and a probe, a child with a marker, and an inactive grandchild.
  GameObject& BuildTemplate(bool reuses) {
    engine::Scene& store = engine().activeScene().templates();
    GameObject& root = store.CreateObject("Block");
    root.set_tag("Cube");
    root.set_reusesCopies(reuses);
    root.AddComponent<Marker>().value = 7;
    AddProbe(root, "copy");
    root.transform().set_localScale({2.0f, 1.0f, 2.0f});
    GameObject& child = store.CreateObject("TopPos", &root.transform());
    child.transform().set_localPosition({0.0f, 1.0f, 0.0f});
    child.AddComponent<Marker>().text = "top";
    GameObject& grandchild = store.CreateObject("Deep", &child.transform());
    grandchild.SetActive(false);
    return root;
  }

  // Changes a live copy in every way play does: values, placement, names, activity.
  static void Wear(GameObject& copy) {
    copy.GetComponent<Marker>()->value = 99;
    copy.set_name("Coin");
    copy.transform().set_localPosition({5.0f, 6.0f, 7.0f});
    copy.transform().set_localScale({3.0f, 0.5f, 3.0f});
    GameObject& child = copy.transform().GetChild(0)->gameObject();
    child.GetComponent<Marker>()->text = "worn";
    child.transform().set_localPosition({1.0f, 2.0f, 3.0f});
    child.transform().GetChild(0)->gameObject().SetActive(true);
  }

  // What a copy shows of itself, object by object, depth first.
  static std::vector<std::string> Describe(const GameObject& object) {
    std::vector<std::string> lines;
    const auto add = [&lines](auto& self, const GameObject& o) -> void {
      const auto& t = o.transform();
      std::string line = o.name() + " " + o.tag() + (o.activeSelf() ? " on" : " off");
      for (float v : {t.localPosition().x, t.localPosition().y, t.localPosition().z,
                      t.localScale().x, t.localScale().y, t.localScale().z}) {
        line += " " + std::to_string(v);
      }
      line += " components " + std::to_string(o.components().size());
      if (const Marker* m = o.GetComponent<Marker>()) {
        line += " marker " + std::to_string(m->value) + " '" + m->text + "'";
      }
      if (const Probe* p = o.GetComponent<Probe>()) line += p->enabled() ? " probe on" : " off";
      lines.push_back(line);
      for (const engine::Transform* child : t.children()) self(self, child->gameObject());
    };
    add(add, object);
    return lines;
  }
};

TEST_F(CopyReuseTest, ARemovedCopyComesBackAsAFreshCopyWouldBe) {
  GameObject& reusing = BuildTemplate(true);
  GameObject& plain = BuildTemplate(false);
  GameObject& spawner = engine().activeScene().CreateObject("Spawner");

  GameObject& first = engine().Instantiate(reusing, &spawner.transform());
  Tick();
  Wear(first);
  engine().Destroy(first);
  Tick();
  EXPECT_EQ(reusing.spareCopies(), 1u);
  EXPECT_EQ(spawner.transform().childCount(), 0u);
  Take();

  GameObject& again = engine().Instantiate(reusing, &spawner.transform());
  EXPECT_EQ(&again, &first);  // the removed one, not a new one
  EXPECT_EQ(reusing.spareCopies(), 0u);
  // It wakes as a new copy does, and starts in the next frame.
  EXPECT_EQ(Take(), (std::vector<std::string>{"copy.Awake", "copy.OnEnable"}));
  Tick();
  EXPECT_EQ(Take(), (std::vector<std::string>{"copy.Start", "copy.Update"}));

  const GameObject& fresh = engine().Instantiate(plain, &spawner.transform());
  EXPECT_EQ(Describe(again), Describe(fresh));
  EXPECT_EQ(spawner.transform().GetChild(0), &again.transform());
  EXPECT_EQ(&again.scene(), &engine().activeScene());
}

TEST_F(CopyReuseTest, HandlesTotheEarlierLifeStayNoneAndItsMotionsEnd) {
  GameObject& tmpl = BuildTemplate(true);
  GameObject& first = engine().Instantiate(tmpl);
  Tick();
  const Ref<GameObject> object(first);
  const Ref<Marker> marker(first.GetComponent<Marker>());
  const Ref<engine::Transform> child(first.transform().GetChild(0));
  // A slow slide still running when the copy is removed.
  engine().tweens().Move(first.transform(), {100.0f, 0.0f, 0.0f}, 10.0f);
  Tick();
  engine().Destroy(first);
  Tick();

  GameObject& again = engine().Instantiate(tmpl);
  ASSERT_EQ(&again, &first);
  EXPECT_FALSE(object);
  EXPECT_FALSE(marker);
  EXPECT_FALSE(child);
  EXPECT_TRUE(Ref<GameObject>(again));
  EXPECT_TRUE(Ref<Marker>(again.GetComponent<Marker>()));
  const glm::vec3 placed = again.transform().position();
  Tick(30);
  EXPECT_EQ(again.transform().position(), placed);  // the old slide does not move the new one
}

TEST_F(CopyReuseTest, OnlyWholeCopiesAreKeptAndWhatWasPutUnderOneGoesItsOwnWay) {
  GameObject& block = BuildTemplate(true);
  GameObject& pickup = engine().activeScene().templates().CreateObject("Pickup");
  pickup.set_reusesCopies(true);
  pickup.AddComponent<Marker>();

  // Grown by a component: freed as usual.
  GameObject& grown = engine().Instantiate(block);
  grown.AddComponent<Marker>();
  // Lost an object of its own: freed as usual.
  GameObject& cut = engine().Instantiate(block);
  engine().Destroy(cut.transform().GetChild(0)->gameObject());
  Tick();
  // Carries a pickup and a plain object: each kept on its own, the plain one freed.
  GameObject& carrier = engine().Instantiate(block);
  GameObject& coin = engine().Instantiate(pickup, &carrier.transform());
  GameObject& plainChild = engine().activeScene().CreateObject("Plain", &carrier.transform());
  const Ref<GameObject> plainRef(plainChild);
  for (GameObject* o : {&grown, &cut, &carrier}) engine().Destroy(*o);
  Tick();

  EXPECT_EQ(block.spareCopies(), 1u);
  EXPECT_EQ(pickup.spareCopies(), 1u);
  EXPECT_FALSE(plainRef);
  GameObject& again = engine().Instantiate(block);
  EXPECT_EQ(&again, &carrier);
  EXPECT_EQ(again.transform().childCount(), block.transform().childCount());
  EXPECT_EQ(&engine().Instantiate(pickup), &coin);
  EXPECT_EQ(coin.transform().parent(), nullptr);
}

TEST_F(CopyReuseTest, AReloadHandsTheCopiesOnToTheNewTemplatesOfTheSameNameAndShape) {
  std::vector<GameObject*> made;
  std::vector<const GameObject*> templates;
  Load("Course", [&](engine::Scene& scene) {
    GameObject& tmpl = BuildTemplate(true);
    GameObject& other = scene.templates().CreateObject("Block");  // same name, other shape
    other.set_reusesCopies(true);
    templates = {&tmpl, &other};
    GameObject& copy = scene.engine().Instantiate(tmpl);
    made.push_back(&copy);
  });
  Tick();
  GameObject* inPlay = made.front();
  Wear(*inPlay);
  const Ref<GameObject> oldLife(*inPlay);
  const Ref<const GameObject> oldTemplate(templates.front());

  made.clear();
  engine().ReloadActiveScene();
  Tick();
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made.front(), inPlay);  // the copy that was in play, set up again
  EXPECT_FALSE(oldLife);
  EXPECT_FALSE(oldTemplate);
  GameObject& plain = BuildTemplate(false);
  EXPECT_EQ(Describe(*made.front()), Describe(engine().Instantiate(plain)));
  // The template of the other shape found nothing to take over.
  EXPECT_NE(&engine().Instantiate(*templates[1]), inPlay);
}

// Copies made ready ahead: play takes them as it takes removed ones, and asking for more than
// are ready still gives fresh copies.
TEST_F(CopyReuseTest, CopiesMadeReadyComeAsFreshCopiesAndMoreAreStillMade) {
  GameObject& reusing = BuildTemplate(true);
  GameObject& plain = BuildTemplate(false);
  engine::Scene& store = engine().activeScene().templates();
  const size_t storeBefore = store.objects().size();
  engine().KeepCopiesReady(reusing, 3);
  EXPECT_EQ(reusing.spareCopies(), 3u);
  // Out of play: in the template's store, woken by nothing.
  EXPECT_EQ(store.objects().size(), storeBefore + 3 * 3);
  EXPECT_TRUE(Take().empty());
  std::vector<const GameObject*> ready;
  for (const auto& o : store.objects()) {
    const bool aTemplate = o.get() == &reusing || o.get() == &plain;
    if (!aTemplate && !o->transform().parent()) ready.push_back(o.get());
  }
  ASSERT_EQ(ready.size(), 3u);
  engine().KeepCopiesReady(reusing, 2);  // as many are ready: nothing more is made
  EXPECT_EQ(store.objects().size(), storeBefore + 3 * 3);

  GameObject& spawner = engine().activeScene().CreateObject("Spawner");
  std::vector<GameObject*> copies;
  for (int i = 0; i < 4; ++i)
    copies.push_back(&engine().Instantiate(reusing, &spawner.transform()));
  for (int i = 0; i < 3; ++i) {
    EXPECT_NE(std::find(ready.begin(), ready.end(), copies[i]), ready.end()) << i;
  }
  EXPECT_EQ(std::find(ready.begin(), ready.end(), copies[3]), ready.end());
  EXPECT_EQ(reusing.spareCopies(), 0u);
  EXPECT_EQ(store.objects().size(), storeBefore);
  // Each wakes as a new copy does, and starts in the next frame.
  const std::vector<std::string> woken = Take();
  EXPECT_EQ(woken.size(), 4u * 2u);
  for (size_t i = 0; i + 1 < woken.size(); i += 2) {
    EXPECT_EQ(woken[i], "copy.Awake");
    EXPECT_EQ(woken[i + 1], "copy.OnEnable");
  }
  const GameObject& fresh = engine().Instantiate(plain, &spawner.transform());
  for (GameObject* copy : copies) {
    EXPECT_EQ(Describe(*copy), Describe(fresh));
    EXPECT_EQ(&copy->scene(), &engine().activeScene());
    EXPECT_EQ(copy->transform().parent(), &spawner.transform());
  }
  Tick();
  for (GameObject* copy : copies) engine().Destroy(*copy);
  Tick();
  EXPECT_EQ(reusing.spareCopies(), 4u);  // the one made in play is kept with the rest
}

TEST_F(CopyReuseTest, CopiesMadeReadyAtABuildAreHandedOnToTheNextBuildNotMadeAgain) {
  std::vector<const GameObject*> templates;
  std::vector<size_t> storeSizes;
  std::vector<GameObject*> inPlay;
  std::vector<const GameObject*> made;  // the copies the first build made
  Load("Course", [&](engine::Scene& scene) {
    GameObject& tmpl = BuildTemplate(true);
    templates.push_back(&tmpl);
    scene.engine().KeepCopiesReady(tmpl, 3);
    storeSizes.push_back(scene.templates().objects().size());
    if (made.empty()) {
      for (const auto& o : scene.templates().objects()) {
        if (o.get() != &tmpl && !o->transform().parent()) made.push_back(o.get());
      }
    }
    inPlay.push_back(&scene.engine().Instantiate(tmpl));
  });
  Tick();
  Wear(*inPlay.front());  // still in play at the reload: kept, set up again
  engine().ReloadActiveScene();
  Tick();
  ASSERT_EQ(templates.size(), 2u);
  // The new template took over the three copies, the one in play among them: none made.
  EXPECT_EQ(storeSizes[1], storeSizes[0]);
  EXPECT_EQ(templates[1]->spareCopies(), 2u);
  ASSERT_EQ(made.size(), 3u);
  EXPECT_NE(std::find(made.begin(), made.end(), inPlay[1]), made.end());
  GameObject& plain = BuildTemplate(false);
  EXPECT_EQ(Describe(*inPlay[1]), Describe(engine().Instantiate(plain)));
  // The copies live with the new template: a further reload finds them again.
  engine().ReloadActiveScene();
  Tick();
  ASSERT_EQ(templates.size(), 3u);
  EXPECT_EQ(storeSizes[2], storeSizes[0]);
  EXPECT_NE(std::find(made.begin(), made.end(), inPlay[2]), made.end());
}

// A rebuild takes its templates back, and with them the copies they kept; a template built in
// another shape makes copies of its new shape, and one no longer built leaves nothing behind.
TEST_F(CopyReuseTest, ARebuildKeepsTheCopiesOfItsTemplatesOnlyWhileTheyFit) {
  enum class Shape { AsBefore, WithAnotherMarker, NotBuilt };
  Shape shape = Shape::AsBefore;
  const GameObject* tmpl = nullptr;
  std::vector<const GameObject*> ready;  // the copies kept out of play after each build
  size_t storeSize = 0;
  Load("Course", [&](engine::Scene& scene) {
    tmpl = nullptr;
    if (shape != Shape::NotBuilt) {
      GameObject& t = BuildTemplate(true);
      if (shape == Shape::WithAnotherMarker) t.AddComponent<Marker>().value = 3;
      scene.engine().KeepCopiesReady(t, 2);
      tmpl = &t;
    }
  });
  const auto look = [&] {
    ready.clear();
    const engine::Scene& store = engine().activeScene().templates();
    storeSize = store.objects().size();
    for (const auto& o : store.objects()) {
      if (o.get() != tmpl && !o->transform().parent()) ready.push_back(o.get());
    }
  };
  look();
  const std::vector<const GameObject*> first = ready;
  const Ref<const GameObject> firstTemplate(tmpl);
  ASSERT_EQ(first.size(), 2u);

  engine().ReloadActiveScene();
  Tick();
  look();
  EXPECT_FALSE(firstTemplate);
  EXPECT_EQ(ready, first);  // taken back, none made
  EXPECT_EQ(storeSize, 3u + 2u * 3u);

  shape = Shape::WithAnotherMarker;
  engine().ReloadActiveScene();
  Tick();
  look();
  ASSERT_EQ(ready.size(), 2u);
  EXPECT_EQ(storeSize, 3u + 2u * 3u);  // the copies of the old shape are gone
  GameObject& plain = BuildTemplate(false);
  plain.AddComponent<Marker>().value = 3;
  const std::vector<std::string> fresh = Describe(engine().Instantiate(plain));
  EXPECT_EQ(Describe(engine().Instantiate(*tmpl)), fresh);
  EXPECT_EQ(Describe(engine().Instantiate(*tmpl)), fresh);

  shape = Shape::NotBuilt;
  engine().ReloadActiveScene();
  Tick();
  EXPECT_TRUE(engine().activeScene().templates().objects().empty());
}

}  // namespace
}  // namespace engine_test
