/*
 * Measures what one engine tick costs with 1000 objects in the scene, a quarter of them running a
 * per-frame Update, and 200 tweens in flight. The benchmark builds the scene in a registered
 * callback, starts the tweens, then times Tick alone. Each tween's completion calls Run again with
 * the same kind, so the load does not fade as tweens end.
 */
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/tween/TweenSystem.h"

namespace {

constexpr int kObjects = 1000;
constexpr int kWorkers = 250;  // objects that carry a component with a per-frame Update
constexpr int kTweens = 200;
constexpr float kFrame = 1.0f / 60.0f;

// A little per-frame work, like a spinning pickup or a bobbing label.
class Bobber : public engine::Behaviour<Bobber> {
 protected:
  void Update() override {
    phase_ += engine().time().deltaTime;
    glm::vec3 p = transform().localPosition();
    p.y = 0.25f * std::sin(phase_ * 3.0f);
    transform().set_localPosition(p);
  }

 private:
  float phase_ = 0.0f;
};

// Starts tween number `kind` on `t` again each time it completes, so kTweens keep running.
void Run(engine::TweenSystem& tweens, engine::Transform& t, int kind) {
  // Eight lengths from 0.3 s to 1.0 s spread the restarts over different frames; kind 10 gets 0.5
  // s and, as 10 % 9 is 1, a LocalMove.
  const float duration = 0.3f + 0.1f * static_cast<float>(kind % 8);
  // Holds references, so the tween system and the transform must outlive every tween started here.
  auto again = [&tweens, &t, kind] { Run(tweens, t, kind); };
  const glm::vec3 at = t.localPosition();
  switch (kind % 9) {
    case 0:
      tweens.Move(t, t.position() + glm::vec3(1, 0, 0), duration).OnComplete(again);
      break;
    case 1:
      tweens.LocalMove(t, at + glm::vec3(0, 0, 1), duration).OnComplete(again);
      break;
    case 2:
      tweens.LocalMoveY(t, at.y > 1.0f ? 0.0f : 2.0f, duration).OnComplete(again);
      break;
    case 3:
      tweens.Scale(t, t.localScale().x > 1.0f ? glm::vec3(1) : glm::vec3(1.5f), duration)
          .OnComplete(again);
      break;
    case 4:
      tweens.PunchScale(t, {0, 0.4f, 0}, duration).OnComplete(again);
      break;
    case 5:
      tweens.ShakePosition(t, duration, 0.5f).OnComplete(again);
      break;
    case 6:
      tweens.LocalRotateAdd(t, {360, 0, 0}, duration).OnComplete(again);
      break;
    case 7:
      tweens.Jump(t, t.position() + glm::vec3(0, 0, 2), 2.0f, 1, duration)
          .SetEase(engine::Ease::Linear)
          .OnComplete(again);
      break;
    default:
      tweens.To(t, duration, [&t](float e) { t.set_localScale(glm::vec3(1.0f + 0.2f * e)); })
          .OnComplete(again);
      break;
  }
}

void BM_TickWithTweens(benchmark::State& state) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("tessaro-bench-" + std::to_string(::getpid()));
  {
    engine::Engine e({.dataDir = dir, .seed = 1, .logToStderr = false});
    e.RegisterScene("Bench", [](engine::Scene& scene) {
      // Groups of ten under a parent, like blocks under the spawner.
      engine::Transform* parent = nullptr;
      for (int i = 0; i < kObjects; ++i) {
        const bool root = i % 10 == 0;
        engine::GameObject& o =
            scene.CreateObject("o" + std::to_string(i), root ? nullptr : parent);
        o.transform().set_localPosition({static_cast<float>(i % 10), 0.0f, 0.0f});
        if (root) parent = &o.transform();
        // 1000 / 250 is 4, so objects 0, 4, 8 and so on get one; kWorkers must divide kObjects
        // evenly for the count to hold.
        if (i % (kObjects / kWorkers) == 0) o.AddComponent<Bobber>();
      }
    });
    e.LoadScene("Bench");
    const auto& objects = e.activeScene().objects();
    for (int i = 0; i < kTweens; ++i) {
      // The step is 1000 / 200 = 5: indexes 1, 6, 11 up to 996. With objects in creation order,
      // the + 1 misses the group parents at multiples of ten.
      Run(e.tweens(), objects[static_cast<size_t>(i * (kObjects / kTweens) + 1)]->transform(), i);
    }
    for (auto _ : state) e.Tick(kFrame);
    state.counters["tweens"] = static_cast<double>(e.tweens().activeCount());
  }
  // The scope above has already destroyed the engine that used this directory.
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_TickWithTweens)->Unit(benchmark::kMicrosecond);

}  // namespace
