/*
 * Runs the window's loop for a few frames in a small scene and checks what a screenshot run leaves
 * behind: the PNG, the summary on standard output and the exit status. The fixture first tries
 * whether a window can be made at all, then loads the scene into the engine that each test hands
 * to RunWindowed. That engine's frame count afterwards tells how far the run got.
 */
#include "app/Windowed.h"

#include <filesystem>
#include <stdexcept>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PngFile.h"
#include "tests/support/TempDir.h"

namespace tessaro::app {
namespace {

class WindowedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    try {
      engine::Window probe({.width = 16, .height = 16, .offscreen = true});
    } catch (const std::exception& e) {
      // The skip also returns from SetUp, so no scene is loaded and the test's body does not run.
      GTEST_SKIP() << "no EGL/GL device for off-screen drawing: " << e.what();
    }
    engine_.RegisterScene("T", [](engine::Scene& s) {
      s.CreateObject("Camera").AddComponent<engine::Camera>().transform().set_position({0, 1, 5});
      s.CreateObject("Box").AddComponent<engine::MeshRenderer>();
    });
    engine_.LoadScene("T");
  }

  // Declared before the engine, whose data folder lies inside it, and so destroyed after it.
  test::TempDir tmp_;
  engine::Engine engine_{{.dataDir = tmp_.path() / "data", .seed = 1, .logToStderr = false}};
};

TEST_F(WindowedTest, AScreenshotRunWritesThePictureAtTheWindowsSize) {
  const auto file = tmp_.path() / "shot.png";
  testing::internal::CaptureStdout();
  Options options;
  options.frames = 3;
  options.screenshot = file;
  const int status = RunWindowed(options, engine_);
  const std::string summary = testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(engine_.time().frameCount, 3u);
  const engine::RgbaImage image = engine::ReadPng(file);
  EXPECT_EQ(image.width, 540);
  EXPECT_EQ(image.height, 960);
  // Only the labels are looked for, since the figures differ from machine to machine.
  for (const char* line : {"time to first frame", "main thread in the renderer per frame (median",
                           "draw calls per frame: median", "peak resident memory"}) {
    EXPECT_NE(summary.find(line), std::string::npos) << line << " missing from:\n" << summary;
  }
}

TEST_F(WindowedTest, AScreenshotIntoAMissingFolderFailsBeforeAnyFrame) {
  Options options;
  options.frames = 3;
  options.screenshot = tmp_.path() / "no" / "such" / "shot.png";
  // The inner handler checks the message, then rethrows so that EXPECT_THROW still sees the
  // exception.
  EXPECT_THROW(
      {
        try {
          RunWindowed(options, engine_);
        } catch (const std::runtime_error& e) {
          EXPECT_NE(std::string(e.what()).find("does not exist"), std::string::npos) << e.what();
          throw;
        }
      },
      std::runtime_error);
  // No frame counted means the folder was checked before the loop, not when the picture was due.
  EXPECT_EQ(engine_.time().frameCount, 0u);
  EXPECT_FALSE(std::filesystem::exists(options.screenshot));
}

}  // namespace
}  // namespace tessaro::app
