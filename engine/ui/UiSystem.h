#pragma once

namespace engine {

class Engine;

// The UI event system and layout of the live scenes' canvases.
class UiSystem {
 public:
  explicit UiSystem(Engine& engine) : engine_(&engine) {}
  // Frame step 4, before the components' Update: button clicks from the pointer.
  void DispatchPointer() {}
  // Frame step 8: layout groups place their children.
  void Layout() {}

 private:
  Engine* engine_;
};

}  // namespace engine
