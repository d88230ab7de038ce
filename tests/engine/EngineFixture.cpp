/*
 * Gives each test an engine over an emptied data folder and steps it frame by frame. Probes write
 * to the fixture's journal, which Take empties, so each step sees only what came after the last.
 */
#include "tests/engine/EngineFixture.h"

#include <unistd.h>

#include <algorithm>

namespace engine_test {

EngineTest::EngineTest() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  // Parameterised test names contain slashes, which would nest folders.
  std::replace(name.begin(), name.end(), '/', '_');
  // A death test's child runs this fixture again and dies without its destructor, so its
  // folder is named after the parent, which removes it with its own.
  const bool dyingChild = !GTEST_FLAG_GET(internal_run_death_test).empty();
  dataDir_ = std::filesystem::path(::testing::TempDir()) /
             ("tessaro-" + name + "-" + std::to_string(dyingChild ? getppid() : getpid()) +
              (dyingChild ? "-child" : ""));
  std::filesystem::remove_all(dataDir_);
  engine_ = std::make_unique<engine::Engine>(
      engine::EngineConfig{.dataDir = dataDir_, .seed = 1, .logToStderr = false});
}

EngineTest::~EngineTest() {
  // The engine goes before the folder it uses.
  engine_.reset();
  // With an error code, a failed removal does not throw out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(dataDir_, ec);
  std::filesystem::remove_all(dataDir_.string() + "-child", ec);
}

void EngineTest::Load(const std::string& name, engine::SceneBuilder builder) {
  // For a name already registered, the new builder is ignored.
  if (!engine_->HasScene(name)) engine_->RegisterScene(name, std::move(builder));
  engine_->LoadScene(name);
}

Probe& EngineTest::AddProbe(engine::GameObject& object, std::string label) {
  Probe& probe = object.AddComponent<Probe>();
  probe.label = std::move(label);
  probe.journal = &journal;
  return probe;
}

void EngineTest::Tick(int frames, float dt) {
  for (int i = 0; i < frames; ++i) engine_->Tick(dt);
}

std::vector<std::string> EngineTest::Take() {
  std::vector<std::string> taken;
  // Swapping keeps the journal object in place, so the probes' pointers stay valid.
  taken.swap(journal);
  return taken;
}

}  // namespace engine_test
