/*
 * Times one UI raycast against a canvas of 200 elements, with a point that lies over a panel and
 * one of its items. The tree is built once through AddElement, ticked for one frame and then left
 * unchanged, so the timed loop repeats the same query.
 */
#include <unistd.h>

#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace {

using engine::GameObject;

GameObject& AddElement(GameObject& parent, const std::string& name, glm::vec2 position,
                       glm::vec2 size) {
  GameObject& o = parent.scene().CreateObject(name, &parent.transform());
  auto& rect = o.AddComponent<engine::RectTransform>();
  rect.sizeDelta = size;
  rect.set_anchoredPosition(position);
  return o;
}

// A game screen's worth of UI: 20 panels (a canvas group and a background image each) of
// 9 elements, every third a button with a caption: 200 elements that take hits.
void RaycastAllOver200Elements(benchmark::State& state) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("tessaro-bench-" + std::to_string(::getpid()));
  {
    engine::Engine e({.dataDir = dir, .seed = 1, .logToStderr = false});
    GameObject& canvas = e.activeScene().CreateObject("Canvas");
    canvas.AddComponent<engine::Canvas>();
    int elements = 0;
    for (int p = 0; p < 20; ++p) {
      // Two columns 540 apart and ten rows 170 apart leave gaps between the 500 by 160 panels;
      // panel 3 sits at (270, -630).
      const glm::vec2 at(-270.0f + 540.0f * float(p % 2), -800.0f + 170.0f * float(p / 2));
      GameObject& panel = AddElement(canvas, "Panel", at, {500, 160});
      panel.AddComponent<engine::CanvasGroup>();
      panel.AddComponent<engine::Image>();
      ++elements;
      for (int i = 0; i < 9 && elements < 200; ++i) {
        GameObject& item = AddElement(panel, "Item", {-200.0f + 50.0f * float(i), 0}, {40, 40});
        // Items 0, 3 and 6 get an image and a button, the other six a text.
        if (i % 3 == 0) {
          item.AddComponent<engine::Image>();
          item.AddComponent<engine::Button>();
        } else {
          item.AddComponent<engine::Text>().text = "00";
        }
        ++elements;
      }
    }
    e.Tick(1.0f / 60);
    // Adds the panel's and the item's offsets to a screen centre of (540, 960), giving (70, 160);
    // it must follow any change to the layout above.
    const glm::vec2 point(540 - 270 - 200, 960 - 800);  // over the first panel's first item
    // An untimed first query keeps any one-time work out of the figure.
    benchmark::DoNotOptimize(e.ui().RaycastAll(point));
    for (auto _ : state) benchmark::DoNotOptimize(e.ui().RaycastAll(point));
    state.counters["elements"] = elements;
    state.counters["hits"] = static_cast<double>(e.ui().RaycastAll(point).size());
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(RaycastAllOver200Elements)->Unit(benchmark::kMicrosecond);

}  // namespace
