#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace {

using namespace engine;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kBlocks = 16;
constexpr int kPickups = 4;
constexpr float kGap = 2.5f;

// A course as the game lays it out: 16 blocks (boxes and cylinders, each a root with a tagged
// surface child) in a row, 4 of them carrying a pickup trigger, and the character's body.
class Course {
 public:
  Course()
      : dir_(std::filesystem::temp_directory_path() /
             ("tessaro-physics-bench-" + std::to_string(getpid()))),
        engine_({.dataDir = dir_, .seed = 1, .logToStderr = false}) {
    engine_.RegisterScene("Bench", [](Scene&) {});
    engine_.LoadScene("Bench");
    Scene& scene = engine_.activeScene();
    for (int i = 0; i < kBlocks; ++i) {
      GameObject& block = scene.CreateObject("Block");
      block.transform().set_position({0, 0, kGap * float(i)});
      GameObject& surface = scene.CreateObject("Surface", &block.transform());
      surface.set_tag("Block");
      if (i % 2 == 0) {
        surface.AddComponent<BoxCollider>().size = {1.2f, 1, 1.2f};
      } else {
        surface.AddComponent<CylinderCollider>().radius = 0.6f;
      }
      if (i % (kBlocks / kPickups) != 1) continue;
      GameObject& pickup = scene.CreateObject("Coin", &block.transform());
      pickup.transform().set_localPosition({0, 1, 0});
      GameObject& trigger = scene.CreateObject("CoinTrigger", &pickup.transform());
      trigger.set_tag("Coin");
      auto& sphere = trigger.AddComponent<SphereCollider>();
      sphere.radius = 0.3f;
      sphere.isTrigger = true;
    }
    GameObject& player = scene.CreateObject("Player");
    player.transform().set_position({0, 1, 0});
    auto& capsule = player.AddComponent<CapsuleCollider>();
    capsule.radius = 0.25f;
    capsule.height = 1.0f;
    body_ = &player.AddComponent<Rigidbody>();
    using enum RigidbodyConstraints;
    body_->set_constraints(FreezePositionX | FreezePositionZ | FreezeRotation);
  }
  ~Course() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  Engine& engine() { return engine_; }
  Transform& player() { return body_->transform(); }

 private:
  std::filesystem::path dir_;
  Engine engine_;
  Rigidbody* body_;
};

// The character jumps from block to block along an arc set by code every frame (as the jump
// tween does), and the landing check casts a ray straight down.
void BM_PhysicsFrameJumping(benchmark::State& state) {
  Course course;
  PhysicsWorld& physics = course.engine().physics();
  int frame = 0;
  for (auto _ : state) {
    const int jump = (frame / 30) % (kBlocks - 1);
    const float t = float(frame % 30) / 30.0f;
    const glm::vec3 at{0, 1.0f + 4.0f * t * (1 - t), kGap * (float(jump) + t)};
    course.player().set_position(at);
    physics.Step(kFrame);
    benchmark::DoNotOptimize(physics.Raycast(at, {0, -1, 0}, 10));
    ++frame;
  }
}
BENCHMARK(BM_PhysicsFrameJumping)->Unit(benchmark::kMicrosecond);

// The character falls and rests on a block under physics alone, with the same ray cast.
void BM_PhysicsFrameFalling(benchmark::State& state) {
  Course course;
  PhysicsWorld& physics = course.engine().physics();
  course.player().set_position({0, 3, 0});
  for (auto _ : state) {
    physics.Step(kFrame);
    benchmark::DoNotOptimize(physics.Raycast(course.player().position(), {0, -1, 0}, 10));
  }
}
BENCHMARK(BM_PhysicsFrameFalling)->Unit(benchmark::kMicrosecond);

}  // namespace
