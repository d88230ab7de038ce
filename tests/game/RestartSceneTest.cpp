// A restart builds the scene "Game" again from the objects of the run that ended: what the
// player finds must be exactly what a first load of the scene shows.
#include <cstdio>
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/MeshRenderer.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "tests/game/GameFixture.h"

namespace tessaro::test {
namespace {

class RestartSceneTest : public GameFixture {
 protected:
  // The scene, object by object in creation order, with the values the screens and the course
  // are drawn from.
  std::vector<std::string> Describe() const {
    std::vector<std::string> lines;
    for (const auto& o : engine_->activeScene().objects()) lines.push_back(Line(*o));
    return lines;
  }

  // The course's block templates, each object depth first, with the copies each keeps ready.
  std::vector<std::string> DescribeTemplates() const {
    std::vector<std::string> lines;
    const auto tree = [&](auto& self, const engine::GameObject& o) -> void {
      lines.push_back(Line(o));
      for (const engine::Transform* child : o.transform().children()) {
        self(self, child->gameObject());
      }
    };
    for (const auto& t : spawner().blockTemplates) {
      tree(tree, *t);
      lines.push_back("ready " + std::to_string(t->spareCopies()));
    }
    return lines;
  }

  // One object with the values the screens and the course are drawn from.
  static std::string Line(const engine::GameObject& object) {
    auto add = [](std::string& line, std::initializer_list<float> values) {
      for (float v : values) {
        char figure[32];
        std::snprintf(figure, sizeof figure, " %.5g", static_cast<double>(v));
        line += figure;
      }
    };
    const engine::Transform& t = object.transform();
    std::string line = object.name() + " " + object.tag() + (object.activeSelf() ? " on" : " off");
    line += " under " + (t.parent() ? t.parent()->gameObject().name() : std::string("none"));
    add(line, {t.localPosition().x, t.localPosition().y, t.localPosition().z, t.localRotation().w,
               t.localRotation().x, t.localRotation().y, t.localRotation().z, t.localScale().x,
               t.localScale().y, t.localScale().z});
    for (const auto& c : object.components()) {
      const engine::Component& component = *c;
      line += std::string(" | ") + typeid(component).name() + (c->enabled() ? " on" : " off");
      if (const auto* text = dynamic_cast<const engine::Text*>(&component)) {
        line += " '" + text->text + "'";
        add(line, {text->fontSize, text->color.x, text->color.y, text->color.z, text->color.w});
      } else if (const auto* image = dynamic_cast<const engine::Image*>(&component)) {
        line += " " + image->sprite;
        add(line,
            {image->color.x, image->color.y, image->color.z, image->color.w, image->fillAmount});
      } else if (const auto* rect = dynamic_cast<const engine::RectTransform*>(&component)) {
        add(line, {rect->anchorMin.x, rect->anchorMin.y, rect->anchorMax.x, rect->anchorMax.y,
                   rect->pivot.x, rect->pivot.y, rect->sizeDelta.x, rect->sizeDelta.y});
      } else if (const auto* group = dynamic_cast<const engine::CanvasGroup*>(&component)) {
        add(line, {group->alpha, group->interactable ? 1.0f : 0.0f});
      } else if (const auto* mesh = dynamic_cast<const engine::MeshRenderer*>(&component)) {
        add(line, {mesh->color.x, mesh->color.y, mesh->color.z, mesh->topColor.x, mesh->topColor.y,
                   mesh->topColor.z});
      }
    }
    return line;
  }

  // The scene as a first load builds it now, through a scene that holds nothing.
  std::vector<std::string> FirstLoad() {
    engine_->LoadScene("Nothing");
    engine_->LoadScene(kGameScene);
    return Describe();
  }
};

TEST_F(RestartSceneTest, ARestartOrAnExitBuildsTheSceneAsAFirstLoadWould) {
  engine_->RegisterScene("Nothing", [](engine::Scene&) {});
  LoadGame();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    // A run that changed the screens, the course and the counters.
    JumpToNext();
    JumpToNext();
    progress().set_Coins(3);
    const engine::Ref<engine::GameObject> oldBlock(newestBlock());
    const engine::Ref<PlayerController> oldPlayer(player());
    if (round == 0) {
      hub().ClickToRestart();
    } else {
      hub().ClickToExit();
    }
    Frames(1);  // rebuilt at the end of the frame, woken, not yet started
    EXPECT_FALSE(oldBlock);
    EXPECT_FALSE(oldPlayer);
    const std::vector<std::string> rebuilt = Describe();
    EXPECT_EQ(rebuilt, FirstLoad());
    Frames(1);
    EXPECT_EQ(progress().Coins(), 0);
  }
}

// What a restart sets up again from the run that ended, out of sight: the course's templates
// and the copies they keep ready, and the room the saved run is written in.
TEST_F(RestartSceneTest, ARestartsTemplatesAndSavedRunAreAFirstLoads) {
  engine_->RegisterScene("Nothing", [](engine::Scene&) {});
  LoadGame();
  for (int i = 0; i < 3; ++i) JumpToNext();
  ASSERT_GT(spawner().transform().childCount(), 2u);
  hub().ClickToRestart();
  Frames(1);
  const std::vector<std::string> templates = DescribeTemplates();
  const std::string saved = player().SnapshotText();
  FirstLoad();
  EXPECT_EQ(DescribeTemplates(), templates);
  EXPECT_EQ(player().SnapshotText(), saved);
}

}  // namespace
}  // namespace tessaro::test
