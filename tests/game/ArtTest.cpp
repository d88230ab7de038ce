#include "game/scenes/Art.h"

#include <functional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiSystem.h"
#include "tests/engine/MeshChecks.h"
#include "tests/game/GameFixture.h"
#include "tests/support/TempDir.h"

namespace tessaro::test {
namespace {

struct ArtCase {
  const char* name;
  std::function<const engine::Mesh&()> mesh;
};

class ArtMeshTest : public ::testing::TestWithParam<ArtCase> {};

// The scene places the pawn and the pickups by the engine's unit size, and every one is a
// closed solid lit from outside.
TEST_P(ArtMeshTest, IsAClosedUnitSolid) {
  const engine::Mesh& mesh = GetParam().mesh();
  ASSERT_TRUE(mesh);
  EXPECT_EQ(mesh.get(), GetParam().mesh().get()) << "made once and shared";
  engine::testing::ExpectCentredAndOneUnitAcross(mesh->triangles);
  engine::testing::ExpectNormalsAgreeWithWinding(mesh->triangles);
  engine::testing::ExpectClosedAndWoundOutward(mesh->triangles);
}

INSTANTIATE_TEST_SUITE_P(Pieces, ArtMeshTest,
                         ::testing::Values(ArtCase{"PawnBase", art::PawnBase},
                                           ArtCase{"PawnHead", art::PawnHead},
                                           ArtCase{"Diamond", art::Diamond},
                                           ArtCase{"Coin", art::Coin}),
                         [](const auto& info) { return std::string(info.param.name); });

class ArtSpritesTest : public GameFixture {};

// An image whose sprite name nobody registered draws a plain rectangle: every name the game's
// screens, templates and star row use must be known.
TEST_F(ArtSpritesTest, EverySpriteTheGameShowsIsRegistered) {
  LoadGame();
  std::set<std::string> names{progress().CompleteStar};
  auto collect = [&](const engine::Scene& scene) {
    for (const auto& object : scene.objects()) {
      for (const auto* image : object->GetComponents<engine::Image>()) {
        if (!image->sprite.empty()) names.insert(image->sprite);
      }
    }
  };
  collect(engine_->activeScene());
  collect(engine_->activeScene().templates());
  const engine::GameObject* star = engine_->LoadResource("Star");
  ASSERT_NE(star, nullptr);
  names.insert(star->GetComponent<engine::Image>()->sprite);
  EXPECT_GE(names.size(), 3u) << "the play screen, the star row and the earned star";
  for (const std::string& name : names) {
    EXPECT_TRUE(engine_->ui().FindSprite(name)) << "\"" << name << "\" is not registered";
  }
}

TEST(ArtEngineTest, TheEngineKnowsNoSpriteNameByItself) {
  TempDir dir;
  engine::Engine engine({.dataDir = dir.path(), .seed = 1, .logToStderr = false});
  EXPECT_FALSE(engine.ui().FindSprite("star"));
  EXPECT_FALSE(engine.ui().FindSprite(""));
}

}  // namespace
}  // namespace tessaro::test
