#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"

namespace engine_test {

// Records every hook it receives as "<label>.<Hook>" into a journal that tests read, and
// runs an optional action inside the hook (to act from within the frame).
class Probe : public engine::Behaviour<Probe> {
 public:
  using Action = std::function<void(Probe&)>;

  std::string label;
  std::vector<std::string>* journal = nullptr;
  Action onAwake, onEnable, onStart, onUpdate, onDisable, onDestroy;

  // Adds an entry of the probe's own making ("A.found B").
  void Note(const std::string& what) const {
    if (journal) journal->push_back(label + "." + what);
  }

 protected:
  void Awake() override { Hook("Awake", onAwake); }
  void OnEnable() override { Hook("OnEnable", onEnable); }
  void Start() override { Hook("Start", onStart); }
  void Update() override { Hook("Update", onUpdate); }
  void OnDisable() override { Hook("OnDisable", onDisable); }
  void OnDestroy() override { Hook("OnDestroy", onDestroy); }

 private:
  void Hook(const char* name, const Action& action) {
    Note(name);
    if (action) action(*this);
  }
};

// A component with plain values and no hooks, to look for and to copy.
class Marker : public engine::Behaviour<Marker> {
 public:
  int value = 0;
  std::string text;
};

// A fresh engine per test in its own data folder, with a hook journal.
class EngineTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  EngineTest();
  ~EngineTest() override;

  engine::Engine& engine() { return *engine_; }
  const std::filesystem::path& dataDir() const { return dataDir_; }

  // Registers `builder` under `name` (once) and loads it now.
  void Load(const std::string& name, engine::SceneBuilder builder);
  Probe& AddProbe(engine::GameObject& object, std::string label);
  void Tick(int frames = 1, float dt = kFrame);
  // The journal so far, emptied for the next step.
  std::vector<std::string> Take();

  std::vector<std::string> journal;

 private:
  std::filesystem::path dataDir_;
  std::unique_ptr<engine::Engine> engine_;
};

}  // namespace engine_test
