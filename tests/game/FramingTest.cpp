// What the camera frames: the block the character stands on and the one it jumps to, on every
// window shape from a tall narrow phone to a wide monitor, and a fall until the run ends.
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/data/DataError.h"
#include "engine/data/Json.h"
#include "engine/render/WorldRenderer.h"
#include "engine/ui/Canvas.h"
#include "game/core/DifficultyCalculator.h"
#include "game/data/SceneData.h"
#include "tests/game/GameFixture.h"
#include "tests/support/TempDir.h"

namespace tessaro::test {
namespace {

using FramingTest = GameFixture;

struct Shape {
  const char* name;
  glm::ivec2 size;
};
// 9:21 and 21:9 are the ends the game promises; the rest are common windows.
constexpr std::array<Shape, 6> kShapes{{{"portrait 9:16", {540, 960}},
                                        {"narrow 2:5", {360, 900}},
                                        {"tall 9:21", {450, 1050}},
                                        {"landscape 16:9", {1280, 720}},
                                        {"short 16:9", {1200, 675}},
                                        {"wide 21:9", {1680, 720}}}};

glm::vec2 Ndc(const engine::ViewSetup& view, glm::vec3 world) {
  const glm::vec4 clip = view.projection * view.view * glm::vec4(world, 1.0f);
  return glm::vec2(clip) / clip.w;
}

// The eight corners of a block: one unit across and tall before its scale, on its origin.
std::array<glm::vec3, 8> Corners(const engine::GameObject& block) {
  std::array<glm::vec3, 8> corners{};
  int i = 0;
  for (float x : {-0.5f, 0.5f}) {
    for (float y : {0.0f, 1.0f}) {
      for (float z : {-0.5f, 0.5f}) corners[i++] = block.transform().TransformPoint({x, y, z});
    }
  }
  return corners;
}

// The share of the screen's height the read-outs at the top take, in normalised units from the
// top edge: the level name, score, blocks left and bar reach 420 canvas units down.
float HudBottom(glm::ivec2 screen) {
  const glm::vec2 canvas =
      engine::Canvas::SizeFor(engine::Canvas::kDefaultReferenceResolution, screen);
  return 1.0f - 2.0f * 420.0f / canvas.y;
}

void ExpectFramed(const engine::Camera& camera, const engine::GameObject& current,
                  const engine::GameObject& next, BlockDir dir) {
  constexpr float kSideMargin = 0.06f;  // of the half width, each side
  constexpr float kBottomMargin = 0.06f;
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(std::string(shape.name) + (dir == BlockDir::Forward ? ", forward" : ", left"));
    const engine::ViewSetup view = engine::MakeViewSetup(camera, shape.size);
    const float hud = HudBottom(shape.size);
    for (const engine::GameObject* block : {&current, &next}) {
      for (const glm::vec3& corner : Corners(*block)) {
        const glm::vec2 p = Ndc(view, corner);
        EXPECT_GT(p.x, -1.0f + kSideMargin);
        EXPECT_LT(p.x, 1.0f - kSideMargin);
        EXPECT_GT(p.y, -1.0f + kBottomMargin);
        EXPECT_LT(p.y, hud) << "under the read-outs";
      }
    }
    // The farthest block the course ever places: the widest gap between two of the largest
    // blocks, its top corners.
    const glm::vec3 top = current.transform().Find("TopPos")->position();
    const glm::vec3 ahead = dir == BlockDir::Forward ? glm::vec3(0, 0, 1) : glm::vec3(-1, 0, 0);
    const glm::vec3 side(ahead.z, 0.0f, -ahead.x);
    constexpr float kLargestHalf = 0.5f * 1.6f * 1.5f;
    const glm::vec3 farthest =
        top + ahead * (2.0f * kLargestHalf + DifficultyCalculator::maxDistEnd);
    for (float a : {-1.0f, 1.0f}) {
      for (float b : {-1.0f, 1.0f}) {
        const glm::vec2 p = Ndc(view, farthest + (a * ahead + b * side) * kLargestHalf);
        EXPECT_TRUE(p.x > -1.0f && p.x < 1.0f && p.y < hud) << "the farthest block is cut";
      }
    }
    // The current block in the lower middle, the next one above it.
    const glm::vec2 here = Ndc(view, top);
    const glm::vec2 there = Ndc(view, next.transform().Find("TopPos")->position());
    EXPECT_LT(here.y, -0.2f);
    EXPECT_GT(here.y, -0.6f);
    EXPECT_LT(std::abs(here.x), 0.5f);
    EXPECT_GT(there.y, here.y + 0.1f);
  }
}

TEST_F(FramingTest, BothBlocksStayInViewOnEveryWindowShapeInBothDirections) {
  LoadGame();
  bool seen[2] = {false, false};
  for (int jump = 0; jump < 16 && !(seen[0] && seen[1]); ++jump) {
    ASSERT_TRUE(Until([&] { return player().canJump; }));
    Seconds(0.6f);  // the camera has followed and the new block has slid in
    const BlockDir dir = spawner().blockDir;
    ExpectFramed(*player().mainCam, *spawner().CurrentBlock, newestBlock(), dir);
    seen[static_cast<int>(dir)] = true;
    JumpToNext();
    ASSERT_FALSE(player().fallen());
  }
  EXPECT_TRUE(seen[0] && seen[1]) << "the course never turned";
}

TEST_F(FramingTest, AnOvershootStaysInViewUntilTheGameOverCardShows) {
  LoadGame();
  Seconds(0.6f);
  HoldFrames(FramesFor(DistanceToNext() + 2.5f));
  for (int frame = 0; frame < 600 && !hub().GameOverPanel->activeSelf(); ++frame) {
    Frames(1);
    for (const Shape& shape : kShapes) {
      const engine::ViewSetup view = engine::MakeViewSetup(*player().mainCam, shape.size);
      const glm::vec2 p = Ndc(view, player().transform().position());
      ASSERT_TRUE(p.x > -1.0f && p.x < 1.0f && p.y > -1.0f && p.y < 1.0f)
          << shape.name << ": the falling character leaves the view at frame " << frame;
    }
  }
  EXPECT_TRUE(hub().GameOverPanel->activeSelf());
}

// Camera tuning that would show a fresh course off screen stops the game at start-up, naming
// the file and the camera's field; the shipped tuning starts.
TEST(CameraDataTest, TuningThatHidesTheCourseIsRefusedAtStartUp) {
  struct Case {
    const char* what;
    const char* member;
    engine::Json value;
    const char* field;  // "" when the data is accepted
  };
  const Case cases[] = {
      {"the shipped tuning", "height", 12.0, ""},
      {"no height", "height", 0.0, "Camera.height"},
      {"looking level", "rotation", engine::Json::array({0.0, 0.0, 0.0}), "Camera.rotation"},
      {"looking nearly level", "rotation", engine::Json::array({-1.0, -1.0, -1.0}),
       "Camera.rotation"},
      {"looking away from the course", "rotation", engine::Json::array({-58.0, -52.0, 0.0}),
       "Camera"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir folder;
    for (const char* name : {"game.json", "levels.json", "texts.json", "services.json"}) {
      std::filesystem::copy_file(DataDir() / name, folder.path() / name);
    }
    engine::Json game = engine::Json::parse(std::ifstream(DataDir() / "game.json"));
    game["Camera"][c.member] = c.value;
    std::ofstream(folder.path() / "game.json") << game.dump();
    TempDir store;
    engine::Engine engine(
        engine::EngineConfig{.dataDir = store.path(), .seed = 7, .logToStderr = false});
    try {
      RegisterScenes(engine, {.dataFolder = folder.path()});
      EXPECT_STREQ(c.field, "") << "accepted";
    } catch (const engine::DataError& e) {
      EXPECT_EQ(e.file(), (folder.path() / "game.json").string());
      EXPECT_EQ(e.field(), c.field) << e.what();
    }
    ConstantVariable::Unbind(engine);
  }
}

}  // namespace
}  // namespace tessaro::test
