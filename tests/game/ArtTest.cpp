/*
 * Checks the game's art, both the solid pieces and the flat sprites. The mesh tests need no
 * engine: they ask each piece function for its mesh and run the shared geometry checks on the
 * triangles. The sprite tests work on the engine GameFixture sets up. One loads the game, gathers
 * the sprite names its images use and looks each of them up; the other samples the registered
 * shapes at hand-picked points. A last test builds a bare engine and finds no "star" there, so the
 * names the other tests find come from the game's own registration.
 */
#include "game/art/Art.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiSystem.h"
#include "tests/engine/MeshChecks.h"
#include "tests/game/GameFixture.h"
#include "tests/support/TempDir.h"

namespace tessaro::test {
namespace {

// The name becomes the end of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct ArtCase {
  const char* name;
  // Held as a function, not as a mesh, so that the test can ask twice and compare what comes back.
  std::function<const engine::Mesh&()> mesh;
};

class ArtMeshTest : public ::testing::TestWithParam<ArtCase> {};

// The scene places the pawn and the pickups by the engine's unit size, and every one is a
// closed solid lit from outside.
TEST_P(ArtMeshTest, IsAClosedUnitSolid) {
  const engine::Mesh& mesh = GetParam().mesh();
  // Stops here on a null mesh, since the checks below dereference it.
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
  // collect() reads Image components only, so a sprite name held in a plain field has to be put in
  // by hand.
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
  // Loaded by name as a resource, so its image is added apart from the two scenes walked above.
  const engine::GameObject* star = engine_->LoadResource("Star");
  ASSERT_NE(star, nullptr);
  names.insert(star->GetComponent<engine::Image>()->sprite);
  // Guards the loop below, which would pass without checking much if collect() had found no
  // images.
  EXPECT_GE(names.size(), 3u) << "the play screen, the star row and the earned star";
  for (const std::string& name : names) {
    EXPECT_TRUE(engine_->ui().FindSprite(name)) << "\"" << name << "\" is not registered";
  }
}

// A shaded point is tested for coverage as well, so it need not be repeated under inside.
struct SpriteCase {
  const char* name;
  std::vector<glm::vec2> inside;  // on the square from -1 to 1, y up
  std::vector<glm::vec2> outside;
  std::vector<glm::vec2> shaded;  // inside, and darker than the tint
};

const SpriteCase kSprites[] = {
    {"star", {{0, 0}, {0, 0.8f}, {-0.7f, 0.2f}}, {{0, -0.9f}, {0.9f, 0.9f}}, {{0.05f, 0.6f}}},
    {"star_empty", {{0, -0.46f}, {0, 0.8f}}, {{0, -0.9f}, {0.9f, 0.9f}}, {}},
    {"coin", {{0, 0}, {0.85f, 0}}, {{0.97f, 0}, {0.9f, 0.9f}}, {{0.85f, 0}, {0, -0.56f}}},
    {"diamond", {{0, 0}, {0, 0.5f}, {0.8f, 0.25f}}, {{0, 0.7f}, {-0.8f, -0.5f}}, {{-0.3f, -0.2f}}},
    {"sound_on", {{-0.6f, 0}, {0.35f, 0}, {0.68f, 0}}, {{0.1f, 0}, {0.5f, 0}, {0.68f, 0.75f}}, {}},
    {"sound_off",
     {{-0.6f, 0}, {0.52f, 0}, {0.7f, 0.2f}},
     {{0.52f, 0.2f}, {0.68f, 0}, {0.1f, 0}},
     {}},
    {"settings", {{0.45f, 0}, {0.8f, 0}, {0, -0.8f}}, {{0, 0}, {0.69f, 0.29f}, {0.95f, 0}}, {}},
    {"leaderboard", {{0, 0.4f}, {-0.6f, -0.5f}, {0.6f, -0.5f}}, {{0.6f, 0}, {-0.3f, 0}}, {}},
    {"back", {{0, 0}, {-0.5f, 0}, {-0.2f, 0.3f}}, {{0.3f, 0.4f}, {0.3f, -0.4f}, {-0.75f, 0}}, {}},
    {"play", {{0, 0}, {0.6f, 0}}, {{-0.7f, 0}, {0.5f, 0.5f}}, {}},
    {"smile", {{0, 0}, {0, -0.4f}}, {{0.97f, 0.2f}, {0.9f, 0.9f}}, {{-0.32f, 0.25f}, {0, -0.4f}}},
    {"circle", {{0, 0}, {0.9f, 0}}, {{0.9f, 0.9f}, {0, -0.97f}}, {}},
};

// GameFixture already is a ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ArtSpriteShapeTest : public GameFixture, public ::testing::WithParamInterface<SpriteCase> {};

// The game composes its pictures from the engine's primitives: each covers its own outline.
TEST_P(ArtSpriteShapeTest, CoversItsPictureAndLeavesTheRestOut) {
  const SpriteCase& c = GetParam();
  const engine::SpriteShape* shape = engine_->ui().FindSprite(c.name);
  ASSERT_NE(shape, nullptr) << c.name << " is not registered";
  for (glm::vec2 p : c.inside) {
    EXPECT_GT(shape->At(p).coverage, 0.5f) << "(" << p.x << ", " << p.y << ") left out";
  }
  // Outside means exactly zero while inside means more than half, so a point on a soft edge with a
  // coverage of 0.3 fits neither list. Keep new points clear of the outline.
  for (glm::vec2 p : c.outside) {
    EXPECT_EQ(shape->At(p).coverage, 0.0f) << "(" << p.x << ", " << p.y << ") covered";
  }
  // Coverage is checked first because the shade of an uncovered point says nothing about the
  // picture.
  for (glm::vec2 p : c.shaded) {
    EXPECT_GT(shape->At(p).coverage, 0.5f) << "(" << p.x << ", " << p.y << ") left out";
    EXPECT_LT(shape->At(p).shade, 0.95f) << "(" << p.x << ", " << p.y << ") not shaded";
  }
}

INSTANTIATE_TEST_SUITE_P(Sprites, ArtSpriteShapeTest, ::testing::ValuesIn(kSprites),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ArtEngineTest, TheEngineKnowsNoSpriteNameByItself) {
  TempDir dir;
  engine::Engine engine({.dataDir = dir.path(), .seed = 1, .logToStderr = false});
  EXPECT_FALSE(engine.ui().FindSprite("star"));
  EXPECT_FALSE(engine.ui().FindSprite(""));
}

}  // namespace
}  // namespace tessaro::test
