#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace engine::testing {

// Placement of a test element, in the order a scene builder sets it.
struct RectPlace {
  glm::vec2 anchorMin{0.5f};
  glm::vec2 anchorMax{0.5f};
  glm::vec2 pivot{0.5f};
  glm::vec2 size{100.0f};
  glm::vec2 position{0.0f};  // anchored position
};

// A fresh data folder, removed again with the test.
class ScratchDir {
 protected:
  ScratchDir() : dir_(std::filesystem::path(::testing::TempDir()) / Name()) {
    std::filesystem::remove_all(dir_);
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  const std::filesystem::path& dir() const { return dir_; }

 private:
  static std::string Name() {
    static int count = 0;
    return "tessaro-test-" + std::to_string(::getpid()) + "-" + std::to_string(++count);
  }
  std::filesystem::path dir_;
};

// A headless engine whose active scene holds one canvas at the default 1080 x 1920.
class UiTestWorld : private ScratchDir {
 public:
  UiTestWorld() : engine({.dataDir = dir(), .seed = 1, .logToStderr = false}) {
    canvas = &scene().CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
  }

  Scene& scene() { return engine.activeScene(); }

  RectTransform& AddRect(const std::string& name, GameObject& parent, const RectPlace& place) {
    GameObject& o = parent.scene().CreateObject(name, &parent.transform());
    auto& rect = o.AddComponent<RectTransform>();
    rect.anchorMin = place.anchorMin;
    rect.anchorMax = place.anchorMax;
    rect.pivot = place.pivot;
    rect.sizeDelta = place.size;
    rect.set_anchoredPosition(place.position);
    return rect;
  }
  // An element that takes hits.
  GameObject& AddImage(const std::string& name, GameObject& parent, const RectPlace& place) {
    GameObject& o = AddRect(name, parent, place).gameObject();
    o.AddComponent<Image>();
    return o;
  }
  GameObject& AddImage(const std::string& name, const RectPlace& place) {
    return AddImage(name, *canvas, place);
  }

  Engine engine;
  GameObject* canvas = nullptr;
};

}  // namespace engine::testing
