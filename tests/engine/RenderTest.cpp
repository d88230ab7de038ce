#include "engine/render/Renderer.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/fx/ParticleSystem.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/WorldRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "tests/support/TempDir.h"

namespace engine {
namespace {

void LookAt(Transform& t, glm::vec3 eye, glm::vec3 target, glm::vec3 up = {0, 1, 0}) {
  t.set_position(eye);
  t.set_rotation(glm::conjugate(glm::quat_cast(glm::lookAt(eye, target, up))));
}

MeshRenderer& AddMesh(Scene& scene, const Mesh& shape, glm::vec3 position, glm::vec3 scale,
                      glm::vec4 color) {
  GameObject& o = scene.CreateObject("mesh");
  o.transform().set_position(position);
  o.transform().set_localScale(scale);
  auto& mesh = o.AddComponent<MeshRenderer>();
  mesh.mesh = shape;
  mesh.color = color;
  return mesh;
}
MeshRenderer& AddMesh(Scene& scene, MeshKind kind, glm::vec3 position, glm::vec3 scale,
                      glm::vec4 color) {
  return AddMesh(scene, PrimitiveMesh(kind), position, scale, color);
}

glm::vec3 PixelAt(const RgbaImage& image, glm::ivec2 p) {
  EXPECT_TRUE(p.x >= 0 && p.y >= 0 && p.x < image.width && p.y < image.height);
  p = glm::clamp(p, glm::ivec2(0), glm::ivec2(image.width - 1, image.height - 1));
  const size_t i = (static_cast<size_t>(p.y) * image.width + p.x) * 4;
  return glm::vec3(image.pixels[i], image.pixels[i + 1], image.pixels[i + 2]) / 255.0f;
}

// Draws scenes built by each test off screen, the way the game is drawn in a window.
class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    try {
      window_ =
          std::make_unique<Window>(WindowDesc{.width = 270, .height = 480, .offscreen = true});
    } catch (const std::exception& e) {
      GTEST_SKIP() << "no EGL/GL device for off-screen drawing: " << e.what();
    }
    renderer_ = std::make_unique<Renderer>();
    renderer_->set_viewportSize(window_->drawableSize());
    engine_.set_drawer(renderer_.get());
  }
  void TearDown() override { engine_.set_drawer(nullptr); }

  RgbaImage Draw(SceneBuilder builder) {
    engine_.RegisterScene("T", std::move(builder));
    engine_.LoadScene("T");
    engine_.Tick(1.0f / 60.0f);
    return renderer_->ReadPixels();
  }

  // The pixel (rows from the top) where a world point shows.
  glm::ivec2 Project(glm::vec3 world) {
    const Camera* camera = engine_.FindObjectOfType<Camera>();
    const ViewSetup view = MakeViewSetup(*camera, renderer_->viewportSize());
    const glm::vec4 clip = view.projection * view.view * glm::vec4(world, 1.0f);
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    return {static_cast<int>((ndc.x * 0.5f + 0.5f) * view.viewport.x),
            static_cast<int>((0.5f - ndc.y * 0.5f) * view.viewport.y)};
  }

  tessaro::test::TempDir tmp_;
  Engine engine_{{.dataDir = tmp_.path(), .seed = 1, .logToStderr = false}};
  std::unique_ptr<Window> window_;
  std::unique_ptr<Renderer> renderer_;
};

TEST_F(RenderTest, SkyRunsFromItsBottomColourAtTheHorizonToItsTopColourOverhead) {
  const glm::vec3 top{0.2f, 0.45f, 0.9f}, bottom{0.98f, 0.85f, 0.7f};
  auto scene = [&](float pitch) {
    return [=](Scene& s) {
      auto& camera = s.CreateObject("Camera").AddComponent<Camera>();
      camera.skyTop = glm::vec4(top, 1.0f);
      camera.skyBottom = glm::vec4(bottom, 1.0f);
      camera.transform().set_eulerAngles({pitch, 0, 0});
    };
  };
  auto near = [](glm::vec3 a, glm::vec3 b) { return glm::length(a - b) < 0.05f; };
  const RgbaImage level = Draw(scene(0.0f));
  EXPECT_TRUE(near(PixelAt(level, {level.width / 2, level.height / 2}), bottom));
  EXPECT_TRUE(near(PixelAt(level, {level.width / 2, level.height - 2}), bottom))
      << "below the horizon the sky stays the haze colour";
  const glm::vec3 levelTop = PixelAt(level, {level.width / 2, 1});
  EXPECT_FALSE(near(levelTop, bottom));
  EXPECT_FALSE(near(levelTop, top));
  const RgbaImage overhead = Draw(scene(70.0f));
  EXPECT_TRUE(near(PixelAt(overhead, {overhead.width / 2, 1}), top));
}

// The sky is not drawn behind a flat ground that fills the whole view; wherever the ground
// leaves a gap, it is. A sky left out over a gap would leave the last frame's pixels there.
TEST_F(RenderTest, TheSkyIsLeftOutOnlyWhereAGroundFillsTheWholeView) {
  const glm::vec3 sky{0.2f, 0.4f, 0.9f}, ground{0.3f, 0.8f, 0.3f}, stale{1.0f, 0.0f, 1.0f};
  struct Case {
    const char* what;
    float scale, height, pitch, farClip;
    bool skyShows;
  };
  const Case cases[] = {
      {"a ground that fills the view", 400.0f, 5.0f, -50.0f, 200.0f, false},
      {"a ground too small for the view", 6.0f, 5.0f, -50.0f, 200.0f, true},
      {"a ground seen from below, whose faces look away", 400.0f, -5.0f, 50.0f, 200.0f, true},
      {"a ground beyond the far plane", 400.0f, 5.0f, -50.0f, 4.0f, true},
  };
  auto near = [](glm::vec3 a, glm::vec3 b) { return glm::length(a - b) < 0.03f; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Something else on the screen first: any pixel the frame leaves undrawn still shows it.
    Draw([&](Scene& s) {
      auto& camera = s.CreateObject("Camera").AddComponent<Camera>();
      camera.skyTop = camera.skyBottom = glm::vec4(stale, 1.0f);
    });
    const RgbaImage image = Draw([&](Scene& s) {
      auto& camera = s.CreateObject("Camera").AddComponent<Camera>();
      camera.skyTop = camera.skyBottom = glm::vec4(sky, 1.0f);
      camera.farClip = c.farClip;
      camera.fogStart = camera.fogEnd = 1000.0f;
      camera.transform().set_position({0, c.height, 0});
      camera.transform().set_eulerAngles({c.pitch, 0, 0});
      AddMesh(s, MeshKind::Plane, {0, 0, 0}, {c.scale, 1, c.scale}, glm::vec4(ground, 1.0f));
    });
    int skyPixels = 0, stalePixels = 0, groundPixels = 0;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        const glm::vec3 p = PixelAt(image, {x, y});
        skyPixels += near(p, sky);
        stalePixels += near(p, stale);
        groundPixels += near(p, ground);
      }
    }
    EXPECT_EQ(stalePixels, 0);
    EXPECT_EQ(skyPixels + groundPixels, image.width * image.height);
    EXPECT_EQ(skyPixels > 0, c.skyShows);
    EXPECT_EQ(renderer_->lastFrame().skyDrawn, c.skyShows);
  }
}

// A ground that fills the view hides the sky for a long time, but the sky's program is drawn
// once, behind it, in the second frame: the driver makes it ready there, not in the frame that
// first shows the sky. That drawing leaves no trace, and is not repeated.
TEST_F(RenderTest, TheHiddenSkyIsDrawnOnceEarlyBehindTheGroundAndChangesNoPixel) {
  const auto groundFillingTheView = [](Scene& s) {
    auto& camera = s.CreateObject("Camera").AddComponent<Camera>();
    camera.skyTop = camera.skyBottom = glm::vec4(1.0f, 0.0f, 1.0f, 1.0f);
    camera.transform().set_position({0, 5, 0});
    camera.transform().set_eulerAngles({-50.0f, 0, 0});
    AddMesh(s, MeshKind::Plane, {0, 0, 0}, {400, 1, 400}, {0.3f, 0.8f, 0.3f, 1.0f});
  };
  std::vector<RgbaImage> frames;
  std::vector<int> readied;
  for (int frame = 0; frame < 4; ++frame) {
    frames.push_back(Draw(groundFillingTheView));
    EXPECT_FALSE(renderer_->lastFrame().skyDrawn);
    if (renderer_->lastFrame().skyReadied) readied.push_back(frame);
  }
  EXPECT_EQ(readied, std::vector<int>{1});
  for (int frame = 1; frame < 4; ++frame) {
    EXPECT_EQ(frames[frame].pixels, frames[0].pixels) << "frame " << frame;
  }
}

TEST_F(RenderTest, AnObjectShowsItsOwnColourWhereItStands) {
  auto scene = [](bool withCharacter) {
    return [withCharacter](Scene& s) {
      auto& camera = s.CreateObject("Camera");
      auto& lens = camera.AddComponent<Camera>();
      lens.skyBottom = lens.skyTop;
      LookAt(camera.transform(), {0, 2, 6}, {0, 0.5f, 0});
      s.CreateObject("Light").AddComponent<Light>().transform().set_eulerAngles({-60, 20, 0});
      if (!withCharacter) return;
      // A shape of the caller's making (a faceted lathe) beside one of the engine's.
      const Mesh body = MakeMesh(
          BuildLathe({{0, -0.5f}, {0.5f, -0.5f}, {0.3f, 0.2f}, {0.25f, 0.5f}, {0, 0.5f}}, 12));
      AddMesh(s, body, {0, 0.35f, 0}, {0.6f, 0.7f, 0.6f}, {0.85f, 0.2f, 0.2f, 1});
      AddMesh(s, MeshKind::Sphere, {0, 0.95f, 0}, glm::vec3(0.45f), {0.85f, 0.2f, 0.2f, 1});
    };
  };
  const RgbaImage empty = Draw(scene(false));
  const RgbaImage drawn = Draw(scene(true));
  for (glm::vec3 point : {glm::vec3(0, 0.3f, 0), glm::vec3(0, 0.95f, 0)}) {
    const glm::ivec2 p = Project(point);
    const glm::vec3 sky = PixelAt(empty, p);
    const glm::vec3 body = PixelAt(drawn, p);
    EXPECT_LT(sky.x, sky.z) << "the sky is blue where the character will stand";
    EXPECT_GT(body.x, body.y + 0.25f) << "the character is red at " << p.x << "," << p.y;
    EXPECT_GT(body.x, body.z + 0.25f);
  }
}

TEST_F(RenderTest, AFloatingBlockShadowsTheBlockBelowIt) {
  // Seen from straight above, lit from the side: the upper block's shadow falls beside it.
  auto scene = [](bool casts) {
    return [casts](Scene& s) {
      auto& camera = s.CreateObject("Camera");
      camera.AddComponent<Camera>();
      LookAt(camera.transform(), {0, 12, 0}, {0, 0, 0}, {0, 0, -1});
      s.CreateObject("Light").AddComponent<Light>().transform().set_eulerAngles({-45, 90, 0});
      AddMesh(s, MeshKind::Box, {0, -0.5f, 0}, {6, 1, 6}, {0.9f, 0.9f, 0.9f, 1});
      AddMesh(s, MeshKind::Box, {0, 1.5f, 0}, {1, 1, 1}, {0.9f, 0.9f, 0.9f, 1}).castShadows = casts;
    };
  };
  const RgbaImage lit = Draw(scene(false));
  // Light along -x and down at 45 degrees: the shadow of a block 1.5 up lands 1.5 toward -x.
  const glm::ivec2 p = Project({-1.5f, 0.0f, 0.0f});
  const RgbaImage shadowed = Draw(scene(true));
  const float before = glm::dot(PixelAt(lit, p), glm::vec3(1.0f / 3.0f));
  const float after = glm::dot(PixelAt(shadowed, p), glm::vec3(1.0f / 3.0f));
  EXPECT_LT(after, before - 0.08f);
  const glm::ivec2 aside = Project({1.5f, 0.0f, 1.5f});
  EXPECT_NEAR(glm::dot(PixelAt(shadowed, aside), glm::vec3(1.0f / 3.0f)), before, 0.02f)
      << "only the ground under the block is darkened";
}

// Pixels that no caster's shadow can reach are shaded without the shadow map's taps; the
// picture must be the one taking the taps everywhere gives, or a shadow would be cut short
// where the zone under its caster ends: on the ground far below, on a block's side, under a
// turned box and a sphere.
TEST_F(RenderTest, ShadingTheTapsOnlyWhereShadowsCanFallGivesTheSamePicture) {
  auto scene = [](Scene& s) {
    auto& camera = s.CreateObject("Camera");
    camera.AddComponent<Camera>();
    LookAt(camera.transform(), {4, 9, 10}, {1, -2, -0.5f});
    s.CreateObject("Light").AddComponent<Light>().transform().set_eulerAngles({-55, 30, 0});
    AddMesh(s, MeshKind::Plane, {0, -6, 0}, {60, 1, 60}, {0.9f, 0.88f, 0.85f, 1}).castShadows =
        false;
    AddMesh(s, MeshKind::Box, {0, -0.5f, 0}, {2, 1, 2}, {0.9f, 0.9f, 0.9f, 1});
    AddMesh(s, MeshKind::Cylinder, {2.5f, -0.5f, -1}, {1.6f, 1, 1.6f}, {0.8f, 0.7f, 0.5f, 1});
    AddMesh(s, MeshKind::Box, {0.3f, 1.2f, 0.2f}, {0.8f, 0.8f, 0.8f}, {0.4f, 0.4f, 0.9f, 1})
        .transform()
        .set_eulerAngles({20, 40, 10});
    AddMesh(s, MeshKind::Sphere, {2.4f, 0.8f, -1}, glm::vec3(0.6f), {0.9f, 0.3f, 0.2f, 1});
  };
  Draw(scene);
  engine_.Tick(1.0f / 60.0f);  // the first frame takes the taps everywhere
  const RgbaImage zones = renderer_->ReadPixels();
  renderer_->set_shadowZones(false);
  engine_.Tick(1.0f / 60.0f);
  const RgbaImage everywhere = renderer_->ReadPixels();
  int differing = 0, shadowed = 0;
  const glm::vec3 ground = PixelAt(everywhere, {2, everywhere.height - 2});
  for (int y = 0; y < zones.height; ++y) {
    for (int x = 0; x < zones.width; ++x) {
      const glm::vec3 a = PixelAt(zones, {x, y}), b = PixelAt(everywhere, {x, y});
      if (glm::length(a - b) > 1.5f / 255.0f) ++differing;
      if (glm::length(b - ground) < 0.2f && glm::dot(ground - b, glm::vec3(1)) > 0.05f) ++shadowed;
    }
  }
  EXPECT_EQ(differing, 0);
  EXPECT_GT(shadowed, 50) << "shadows darken the ground below the blocks";
}

// The shadow map is drawn again only when a caster moved by more than one of its texels, and
// then only around the casters that moved: the picture must be the one a renderer drawing the
// whole map afresh gives, or a shadow would be left behind where a caster was.
TEST_F(RenderTest, TheShadowMapIsDrawnAgainOnlyAroundACasterThatMoved) {
  MeshRenderer* mover = nullptr;
  Transform* eye = nullptr;
  Draw([&](Scene& s) {
    auto& camera = s.CreateObject("Camera");
    camera.AddComponent<Camera>();
    LookAt(camera.transform(), {0, 9, 6}, {0, 0, 0});
    eye = &camera.transform();
    s.CreateObject("Light").AddComponent<Light>().transform().set_eulerAngles({-50, 30, 0});
    AddMesh(s, MeshKind::Box, {0, -0.5f, 0}, {12, 1, 12}, {0.9f, 0.9f, 0.9f, 1}).castShadows =
        false;
    AddMesh(s, MeshKind::Cylinder, {2.0f, 0.5f, -1.0f}, {1, 1, 1}, {0.8f, 0.6f, 0.4f, 1});
    mover = &AddMesh(s, MeshKind::Box, {-1.0f, 1.5f, 0}, {1, 1, 1}, {0.5f, 0.6f, 0.9f, 1});
  });
  EXPECT_EQ(renderer_->lastFrame().shadowPasses, 1) << "the first frame draws the map";
  struct Step {
    const char* what;
    glm::vec3 moverAt;
    glm::vec3 eyeAt;
    int passes;
  };
  const Step steps[] = {
      {"nothing moved", {-1.0f, 1.5f, 0}, {0, 9, 6}, 0},
      {"the camera glided", {-1.0f, 1.5f, 0}, {0.05f, 9, 6.05f}, 0},
      {"the caster moved by a hair", {-1.0001f, 1.5f, 0}, {0.05f, 9, 6.05f}, 0},
      {"the caster moved", {-0.4f, 1.2f, 0.3f}, {0.05f, 9, 6.05f}, 1},
      {"the caster moved on", {0.3f, 1.0f, 0.6f}, {0.05f, 9, 6.05f}, 1},
  };
  for (const Step& step : steps) {
    mover->transform().set_position(step.moverAt);
    eye->set_position(step.eyeAt);
    engine_.Tick(1.0f / 60.0f);
    EXPECT_EQ(renderer_->lastFrame().shadowPasses, step.passes) << step.what;
  }
  const RgbaImage kept = renderer_->ReadPixels();
  Renderer fresh;
  fresh.set_viewportSize(window_->drawableSize());
  fresh.DrawFrame(engine_);
  fresh.DrawFrame(engine_);  // the first frame that smooths its edges
  const RgbaImage whole = fresh.ReadPixels();
  int differing = 0;
  for (int y = 0; y < kept.height; ++y) {
    for (int x = 0; x < kept.width; ++x) {
      if (glm::length(PixelAt(kept, {x, y}) - PixelAt(whole, {x, y})) > 3.0f / 255.0f) ++differing;
    }
  }
  EXPECT_EQ(differing, 0) << "the map drawn in parts shows what the whole map shows";
}

// A linked program is kept in the data folder and loaded on the next launch instead of being
// compiled; a kept file the driver refuses (damaged here) is compiled anew and replaced.
TEST_F(RenderTest, ALinkedProgramIsKeptAndADamagedOneIsBuiltAnew) {
  GLint formats = 0;
  glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
  if (formats <= 0) GTEST_SKIP() << "this driver offers no program binaries";
  const std::filesystem::path folder = tmp_.path() / "programs";
  ShaderProgram::set_binaryFolder(folder);
  const char* vertex =
      "#version 300 es\nuniform vec2 uAt;\nvoid main() { gl_Position = vec4(uAt, 0.0, 1.0); }\n";
  const char* fragment =
      "#version 300 es\nprecision mediump float;\nuniform vec4 uInk;\nout vec4 c;\nvoid main() { c "
      "= uInk; }\n";
  auto build = [&] {
    ShaderProgram program("kept test", vertex, fragment);
    EXPECT_GE(program.Uniform("uInk"), 0) << "the program works, however it was built";
    return ShaderProgram::lastLoadedFromBinary();
  };
  EXPECT_FALSE(build()) << "nothing kept yet: compiled";
  ASSERT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
  const std::filesystem::path file = std::filesystem::directory_iterator(folder)->path();
  EXPECT_TRUE(build()) << "loaded from the kept binary";
  std::ofstream(file, std::ios::binary | std::ios::trunc) << "TSPB\x01\x02\x03\x04not a program";
  EXPECT_FALSE(build()) << "a refused binary is compiled";
  EXPECT_TRUE(build()) << "and replaced by a good one";
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  ShaderProgram::set_binaryFolder({});
}

// Only the pixels near the world's marked edges are smoothed, which must give the picture that
// smoothing every pixel gives: an edge left unmarked would stay jagged.
TEST_F(RenderTest, SmoothingTheMarkedEdgesGivesThePictureSmoothingEverywhereGives) {
  if (!renderer_->set_edgeMarks(true)) GTEST_SKIP() << "this screen has no stencil to mark";
  const glm::vec4 sky{0.15f, 0.2f, 0.35f, 1.0f};
  Draw([&](Scene& s) {
    auto& camera = s.CreateObject("Camera");
    auto& lens = camera.AddComponent<Camera>();
    lens.skyTop = lens.skyBottom = sky;
    LookAt(camera.transform(), {0, 3, 7}, {0, 0.5f, 0});
    s.CreateObject("Light").AddComponent<Light>().transform().set_eulerAngles({-60, 20, 0});
    AddMesh(s, MeshKind::Box, {-0.9f, 0.5f, 0}, {1.2f, 1.2f, 1.2f}, {0.95f, 0.9f, 0.8f, 1})
        .transform()
        .set_eulerAngles({10, 35, 25});
    AddMesh(s, MeshKind::Sphere, {1.0f, 0.6f, 0}, glm::vec3(1.1f), {0.9f, 0.5f, 0.2f, 1});
  });
  // A renderer's first frame leaves the edges for the next: the smoothing is built then.
  const RgbaImage first = renderer_->ReadPixels();
  engine_.Tick(1.0f / 60.0f);
  const RgbaImage marked = renderer_->ReadPixels();
  ASSERT_FALSE(renderer_->set_edgeMarks(false));
  engine_.Tick(1.0f / 60.0f);
  const RgbaImage everywhere = renderer_->ReadPixels();
  int differing = 0, blended = 0, leftForTheNext = 0;
  const glm::vec3 box = PixelAt(marked, Project({-0.9f, 0.5f, 0}));
  for (int y = 0; y < marked.height; ++y) {
    for (int x = 0; x < marked.width; ++x) {
      const glm::vec3 a = PixelAt(marked, {x, y}), b = PixelAt(everywhere, {x, y});
      if (glm::length(a - b) > 2.0f / 255.0f) ++differing;
      if (glm::length(a - PixelAt(first, {x, y})) > 2.0f / 255.0f) ++leftForTheNext;
      // Part sky, part box: a pixel the smoothing blended on the box's outline.
      const glm::vec3 across = box - glm::vec3(sky);
      const float t = glm::dot(a - glm::vec3(sky), across) / glm::dot(across, across);
      const glm::vec3 onLine = glm::vec3(sky) + t * across;
      if (t > 0.2f && t < 0.8f && glm::length(a - onLine) < 0.03f) ++blended;
    }
  }
  EXPECT_EQ(differing, 0);
  EXPECT_GT(blended, 0) << "the outlines are blended into the sky";
  EXPECT_GT(leftForTheNext, 0) << "the first frame's outlines were left as drawn";
}

// A world drawn at a share of the screen's pixels is stretched onto the whole screen: the same
// picture, only softer, with the interface still drawn at full size over it.
TEST_F(RenderTest, AWorldDrawnAtAScaleFillsTheScreenWithTheSamePicture) {
  Draw([&](Scene& s) {
    auto& camera = s.CreateObject("Camera");
    auto& lens = camera.AddComponent<Camera>();
    lens.skyTop = lens.skyBottom = {0.15f, 0.2f, 0.35f, 1.0f};
    LookAt(camera.transform(), {0, 3, 7}, {0, 0.5f, 0});
    s.CreateObject("Light").AddComponent<Light>().transform().set_eulerAngles({-60, 20, 0});
    AddMesh(s, MeshKind::Box, {-0.9f, 0.5f, 0}, {1.2f, 1.2f, 1.2f}, {0.95f, 0.9f, 0.8f, 1});
    AddMesh(s, MeshKind::Sphere, {1.0f, 0.6f, 0}, glm::vec3(1.1f), {0.9f, 0.5f, 0.2f, 1});
  });
  const RgbaImage full = renderer_->ReadPixels();
  renderer_->set_worldScale(0.5f);
  EXPECT_EQ(renderer_->worldSize(), glm::ivec2(135, 240));
  engine_.Tick(1.0f / 60.0f);
  const RgbaImage half = renderer_->ReadPixels();
  ASSERT_EQ(half.width, full.width);
  ASSERT_EQ(half.height, full.height);
  // Away from the outlines the two agree; the outlines themselves may shift by a pixel.
  int far = 0;
  for (int y = 0; y < full.height; ++y) {
    for (int x = 0; x < full.width; ++x) {
      if (glm::length(PixelAt(full, {x, y}) - PixelAt(half, {x, y})) > 0.15f) ++far;
    }
  }
  EXPECT_LT(far, full.width * full.height / 50);
  for (const glm::vec3 point : {glm::vec3(-0.9f, 0.5f, 0), glm::vec3(1.0f, 0.6f, 0)}) {
    const glm::ivec2 p = Project(point);
    EXPECT_LT(glm::length(PixelAt(full, p) - PixelAt(half, p)), 0.05f);
  }
  // The right half and the bottom of the screen are drawn too, not left as they were.
  const glm::ivec2 corner{full.width - 2, full.height - 2};
  EXPECT_LT(glm::length(PixelAt(full, corner) - PixelAt(half, corner)), 0.05f);
  renderer_->set_worldScale(1.0f);
}

// A window keeps showing its last picture, so a frame that would draw the same one is skipped;
// anything that moves, or a window that lost its picture, draws again.
TEST_F(RenderTest, DrawingOnlyChangesSkipsAFrameThatWouldShowTheSamePicture) {
  renderer_->set_drawOnlyChanges(true);
  MeshRenderer* box = nullptr;
  Draw([&](Scene& s) {
    auto& camera = s.CreateObject("Camera");
    camera.AddComponent<Camera>();
    LookAt(camera.transform(), {0, 3, 7}, {0, 0.5f, 0});
    box = &AddMesh(s, MeshKind::Box, {0, 0.5f, 0}, {1, 1, 1}, {0.9f, 0.5f, 0.2f, 1});
  });
  EXPECT_TRUE(renderer_->lastFrame().drawn) << "a new scene is drawn";
  engine_.Tick(1.0f / 60.0f);
  EXPECT_TRUE(renderer_->lastFrame().drawn) << "the renderer's first frame is smoothed in the next";
  engine_.Tick(1.0f / 60.0f);
  EXPECT_FALSE(renderer_->lastFrame().drawn) << "nothing moved";
  EXPECT_EQ(renderer_->lastFrame().drawCalls, 0);
  box->transform().set_position({0.3f, 0.5f, 0});
  engine_.Tick(1.0f / 60.0f);
  EXPECT_TRUE(renderer_->lastFrame().drawn) << "the box moved";
  engine_.Tick(1.0f / 60.0f);
  EXPECT_FALSE(renderer_->lastFrame().drawn);
  renderer_->Invalidate();
  engine_.Tick(1.0f / 60.0f);
  EXPECT_TRUE(renderer_->lastFrame().drawn) << "the window lost its picture";
}

// A canvas over a plain sky, with one element at its centre.
GameObject& AddCanvas(Scene& s) {
  auto& camera = s.CreateObject("Camera").AddComponent<Camera>();
  camera.skyTop = camera.skyBottom = {0.2f, 0.3f, 0.5f, 1.0f};
  GameObject& root = s.CreateObject("Canvas");
  root.AddComponent<Canvas>();
  root.AddComponent<RectTransform>().sizeDelta = Canvas::kDefaultReferenceResolution;
  return root;
}

GameObject& AddElement(Scene& s, GameObject& parent, glm::vec2 size) {
  GameObject& o = s.CreateObject("Element", &parent.transform());
  o.AddComponent<RectTransform>().sizeDelta = size;
  return o;
}

// Share of the pixels in a region that differ from the background colour.
float Ink(const RgbaImage& image, glm::ivec2 from, glm::ivec2 to, glm::vec3 background) {
  int inked = 0, all = 0;
  for (int y = from.y; y < to.y; ++y) {
    for (int x = from.x; x < to.x; ++x, ++all) {
      if (glm::length(PixelAt(image, {x, y}) - background) > 0.15f) ++inked;
    }
  }
  return all ? static_cast<float>(inked) / static_cast<float>(all) : 0.0f;
}

constexpr glm::vec3 kBackground{0.2f, 0.3f, 0.5f};

// The canvas is 1080 x 1920 units over a 270 x 480 window: four units to a pixel.
glm::ivec2 CanvasToPixel(glm::vec2 p) {
  return {static_cast<int>(p.x / 4), static_cast<int>(480 - p.y / 4)};
}

TEST_F(RenderTest, ParticlesShowFromTheirFirstFrameAlsoBeyondTheRoomMadeForThem) {
  // How many pixels a burst of `count` red dots changes over a plain sky.
  const auto changed = [this](int count) {
    const RgbaImage image = Draw([count](Scene& s) {
      auto& camera = s.CreateObject("Camera");
      auto& lens = camera.AddComponent<Camera>();
      lens.skyBottom = lens.skyTop;
      LookAt(camera.transform(), {0, 2, 6}, {0, 0.5f, 0});
      auto& fx = s.CreateObject("Effect").AddComponent<ParticleSystem>();
      fx.colors = {{1, 0, 0, 1}};
      fx.count = count;
      fx.size = 0.4f;
    });
    const glm::vec3 sky = PixelAt(image, {0, 0});
    int n = 0;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) n += glm::length(PixelAt(image, {x, y}) - sky) > 0.1f;
    }
    return n;
  };
  EXPECT_EQ(changed(0), 0);
  const int few = changed(24);
  EXPECT_GT(few, 100) << "the first burst drew nothing";
  EXPECT_GE(changed(2000), few) << "a burst larger than the kept room drew less";
}

TEST_F(RenderTest, ALabelInksItsRectangleAndNothingOutsideIt) {
  auto scene = [](std::string text) {
    return [text](Scene& s) {
      GameObject& label = AddElement(s, AddCanvas(s), {800, 200});
      auto& t = label.AddComponent<Text>();
      t.text = text;
      t.fontSize = 120;
      t.color = {1, 1, 1, 1};
    };
  };
  const RgbaImage drawn = Draw(scene("Game Over"));
  const glm::ivec2 rectMin = CanvasToPixel({140, 1060}), rectMax = CanvasToPixel({940, 860});
  EXPECT_GT(Ink(drawn, {rectMin.x, rectMin.y}, {rectMax.x, rectMax.y}, kBackground), 0.1f);
  EXPECT_EQ(Ink(drawn, {0, 0}, {270, rectMin.y - 2}, kBackground), 0.0f);
  EXPECT_EQ(Ink(drawn, {0, rectMax.y + 2}, {270, 480}, kBackground), 0.0f);
  const RgbaImage blank = Draw(scene("   "));
  EXPECT_EQ(Ink(blank, {0, 0}, {270, 480}, kBackground), 0.0f);
}

TEST_F(RenderTest, TextDrawnAfterTheShadowPassKeepsItsGlyphShapes) {
  // The shadow pass leaves a depth-compare sampler behind unless it tidies up; on the atlas
  // that sampler makes every glyph a solid box (WebGL) or blurs it (desktop drivers).
  auto scene = [](bool world) {
    return [world](Scene& s) {
      GameObject& label = AddElement(s, AddCanvas(s), {800, 200});
      auto& t = label.AddComponent<Text>();
      t.text = "Game Over";
      t.fontSize = 120;
      t.color = {1, 1, 1, 1};
      if (!world) return;
      s.CreateObject("Light").AddComponent<Light>().transform().set_eulerAngles({-60, 20, 0});
      AddMesh(s, MeshKind::Box, {0, 0, -8}, {1, 1, 1}, {0.2f, 0.3f, 0.5f, 1});
    };
  };
  const RgbaImage plain = Draw(scene(false));
  const RgbaImage afterShadows = Draw(scene(true));
  for (GLuint unit = 0; unit < 4; ++unit) {
    GLint sampler = -1;
    glActiveTexture(GL_TEXTURE0 + unit);
    glGetIntegerv(GL_SAMPLER_BINDING, &sampler);
    EXPECT_EQ(sampler, 0) << "a sampler is left on texture unit " << unit;
  }
  glActiveTexture(GL_TEXTURE0);
  const glm::ivec2 from = CanvasToPixel({140, 1060}), to = CanvasToPixel({940, 860});
  const float ink = Ink(afterShadows, from, to, kBackground);
  EXPECT_GT(ink, 0.1f);
  EXPECT_LT(ink, 0.6f) << "the glyphs came out as filled boxes";
  int differing = 0;
  for (int y = from.y; y < to.y; ++y) {
    for (int x = from.x; x < to.x; ++x) {
      if (glm::length(PixelAt(plain, {x, y}) - PixelAt(afterShadows, {x, y})) > 0.2f) ++differing;
    }
  }
  EXPECT_LT(differing, 10) << "the label looks different once the world casts shadows";
}

TEST_F(RenderTest, ChineseLabelsDrawTheirOwnGlyphsNotBoxes) {
  auto scene = [](std::string text) {
    return [text](Scene& s) {
      GameObject& label = AddElement(s, AddCanvas(s), {1000, 300});
      auto& t = label.AddComponent<Text>();
      t.text = text;
      t.fontSize = 200;
    };
  };
  // Without a Chinese font every character would come out as the same empty box.
  const RgbaImage coins = Draw(scene("金币"));
  const RgbaImage level = Draw(scene("等级"));
  const RgbaImage boxes = Draw(scene("\uE000\uE001"));
  const glm::ivec2 from = CanvasToPixel({40, 1110}), to = CanvasToPixel({1040, 810});
  const float inkCoins = Ink(coins, from, to, kBackground);
  const float inkLevel = Ink(level, from, to, kBackground);
  const float inkBoxes = Ink(boxes, from, to, kBackground);
  EXPECT_GT(inkCoins, 0.05f);
  EXPECT_GT(inkLevel, 0.05f);
  int differing = 0;
  for (int y = from.y; y < to.y; ++y) {
    for (int x = from.x; x < to.x; ++x) {
      if (glm::length(PixelAt(coins, {x, y}) - PixelAt(level, {x, y})) > 0.3f) ++differing;
    }
  }
  EXPECT_GT(differing, 200) << "two different words look alike";
  EXPECT_GT(std::abs(inkCoins - inkBoxes), 0.01f);
}

struct ImageCase {
  const char* name;
  std::string sprite;
  float fillAmount;  // below 1: a filled image
  float groupAlpha;
  glm::vec2 probe;  // in the image's rectangle, 0..1 from its lower-left corner
  bool coloured;
};

class RenderImageTest : public RenderTest, public ::testing::WithParamInterface<ImageCase> {};

TEST_P(RenderImageTest, ShowsItsColourOnlyWhereItsShapeIs) {
  const ImageCase& c = GetParam();
  engine_.ui().RegisterSprite("circle", SpriteShape().Disc({0.0f, 0.0f}, 0.95f));
  engine_.ui().RegisterSprite("star", SpriteShape().Star({0.0f, -0.06f}, 5, 0.9f, 0.48f, 0.06f));
  const RgbaImage image = Draw([&c](Scene& s) {
    GameObject& root = AddCanvas(s);
    root.AddComponent<CanvasGroup>().alpha = c.groupAlpha;
    auto& picture = AddElement(s, root, {600, 600}).AddComponent<Image>();
    picture.sprite = c.sprite;
    picture.color = {1.0f, 0.9f, 0.2f, 1.0f};
    picture.cornerRadius = 60;
    picture.filled = c.fillAmount < 1.0f;
    picture.fillAmount = c.fillAmount;
  });
  const glm::ivec2 p = CanvasToPixel(glm::vec2(240, 660) + c.probe * 600.0f);
  const glm::vec3 seen = PixelAt(image, p);
  if (c.coloured) {
    EXPECT_GT(seen.x, 0.8f);
    EXPECT_LT(seen.z, 0.35f);
  } else {
    EXPECT_LT(glm::length(seen - kBackground), 0.05f);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RenderImageTest,
    ::testing::Values(ImageCase{"PlainCentre", "", 1, 1, {0.5f, 0.5f}, true},
                      ImageCase{"PlainRoundedCorner", "", 1, 1, {0.01f, 0.01f}, false},
                      ImageCase{"PlainNearCorner", "", 1, 1, {0.12f, 0.5f}, true},
                      ImageCase{
                          "UnknownSpriteIsARectangle", "no_such_sprite", 1, 1, {0.12f, 0.5f}, true},
                      ImageCase{"CircleLeavesItsCornersOut", "circle", 1, 1, {0.1f, 0.1f}, false},
                      ImageCase{"CircleCentre", "circle", 1, 1, {0.5f, 0.5f}, true},
                      ImageCase{"StarCentre", "star", 1, 1, {0.5f, 0.45f}, true},
                      ImageCase{"StarBetweenItsArms", "star", 1, 1, {0.5f, 0.06f}, false},
                      ImageCase{"FilledShowsItsLeftPart", "", 0.5f, 1, {0.3f, 0.5f}, true},
                      ImageCase{"FilledHidesItsRightPart", "", 0.5f, 1, {0.7f, 0.5f}, false},
                      ImageCase{"FadedGroupHidesIt", "", 1, 0, {0.5f, 0.5f}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// One sprite with every kind of part, each in a cell of its own.
SpriteShape EveryPart() {
  SpriteShape s;
  s.Disc({-0.6f, 0.6f}, 0.25f);
  s.Ring({0.0f, 0.6f}, 0.2f, 0.06f);
  s.Star({0.6f, 0.6f}, 5, 0.27f, 0.45f, 0.01f);
  s.Polygon({{-0.85f, -0.2f}, {-0.6f, 0.25f}, {-0.35f, -0.2f}});  // clockwise
  s.RoundBox({0.0f, 0.0f}, {0.22f, 0.15f}, 0.05f);
  s.Segment({0.4f, -0.15f}, {0.8f, 0.15f}, 0.05f);
  s.Arc({-0.6f, -0.6f}, 0.2f, 0.05f, 1.57f, 1.0f);
  s.Disc({0.0f, -0.6f}, 0.25f);
  s.Disc({0.0f, -0.6f}, 0.12f, {.mode = ShapeMode::Cut});
  s.Star({0.6f, -0.6f}, 6, 0.27f, 0.6f, 0.0f, {.outline = 0.08f});
  return s;
}

// The shader draws each part where SpriteShape::At says it is: away from the edges, every
// point sampled inside is in the tint and every point outside shows the background.
TEST_F(RenderTest, ASpriteIsDrawnWhereItsShapeSamplesInside) {
  const SpriteShape shape = EveryPart();
  engine_.ui().RegisterSprite("parts", shape);
  constexpr float kSize = 1000.0f;  // canvas units; 250 pixels
  const RgbaImage image = Draw([](Scene& s) {
    auto& picture = AddElement(s, AddCanvas(s), {kSize, kSize}).AddComponent<Image>();
    picture.sprite = "parts";
    picture.color = {1.0f, 0.9f, 0.2f, 1.0f};
  });
  int inside = 0, outside = 0;
  for (float y = -0.975f; y < 1.0f; y += 0.05f) {
    for (float x = -0.975f; x < 1.0f; x += 0.05f) {
      const glm::vec2 p(x, y);
      const float here = shape.At(p).coverage;
      constexpr float kNear = 0.03f;  // a few pixels: points this close to an edge are skipped
      bool clear = true;
      for (glm::vec2 step :
           {glm::vec2(kNear, 0), glm::vec2(-kNear, 0), glm::vec2(0, kNear), glm::vec2(0, -kNear)}) {
        clear = clear && shape.At(p + step).coverage == here;
      }
      if (!clear) continue;
      SCOPED_TRACE(testing::Message() << "at (" << x << ", " << y << ")");
      const glm::vec3 seen = PixelAt(image, CanvasToPixel(glm::vec2(540, 960) + p * kSize * 0.5f));
      if (here > 0.0f) {
        ++inside;
        EXPECT_GT(seen.x, 0.8f);
        EXPECT_LT(seen.z, 0.35f);
      } else {
        ++outside;
        EXPECT_LT(glm::length(seen - kBackground), 0.05f);
      }
    }
  }
  EXPECT_GT(inside, 100);
  EXPECT_GT(outside, 100);
}

}  // namespace
}  // namespace engine
