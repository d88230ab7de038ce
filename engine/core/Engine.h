#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Routine.h"
#include "engine/platform/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace engine {

class AudioSystem;
class Device;
class Input;
class PhysicsWorld;
class PreferenceStore;
class TweenSystem;
class UiSystem;

struct Time {
  float deltaTime = 0.0f;  // seconds of the current frame
  double time = 0.0;       // seconds since the engine started, at the start of this frame
  uint64_t frameCount = 0;
};

struct EngineConfig {
  std::filesystem::path dataDir;  // the preference database and the log live here
  uint32_t seed = 1;
  bool logToStderr = true;
};

// Drawing of a frame, plugged in by the application when there is a window.
class FrameDrawer {
 public:
  virtual ~FrameDrawer() = default;
  virtual void DrawFrame(Engine& engine) = 0;
};

using SceneBuilder = std::function<void(Scene&)>;
using TemplateBuilder = std::function<void(GameObject& root)>;

class Engine {
 public:
  explicit Engine(EngineConfig config);
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  ~Engine();

  // One frame, in this order:
  //   1 input is sampled;
  //   2 a pending scene load completes; Start runs for components not yet started;
  //   3 physics steps, new trigger contacts are delivered;
  //   4 UI clicks, then Update on every active, enabled component in creation order;
  //   5 routines whose WaitForSeconds elapsed resume;
  //   6 tweens advance and run their completion callbacks;
  //   7 objects destroyed this frame are removed; a requested reload takes effect;
  //   8 UI layout, then the frame is drawn (when there is a drawer);
  //   9 routines waiting for the end of the frame resume.
  void Tick(float dt);
  const Time& time() const { return time_; }

  // Scenes.
  void RegisterScene(std::string name, SceneBuilder builder);
  bool HasScene(const std::string& name) const { return builders_.count(name) > 0; }
  // Replaces the active scene now (for boot and tests); throws for an unknown name.
  void LoadScene(const std::string& name);
  // Replaces the active scene at the start of a later frame.
  void LoadSceneAsync(const std::string& name);
  // Rebuilds the active scene at the end of the current frame.
  void ReloadActiveScene();
  Scene& activeScene() { return *active_; }
  // Moves a root object into the scene that is never unloaded.
  void DontDestroyOnLoad(GameObject& root);
  Scene& persistentScene() { return *persistent_; }

  // Objects.
  // Deep copy of a template (or any object) with its components. With a parent, the copy
  // keeps the template's local placement under it; without, its world placement in the
  // active scene. The copy wakes at once when it lands in a live scene.
  GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr);
  // Takes effect at the end of the frame; until then the object is still there.
  void Destroy(GameObject& object);

  // The first live component of type T (creation order), active or not; none if absent.
  template <class T>
  T* FindObjectOfType() const {
    for (Component* c : components_) {
      if (!c || c->gameObject().destroyPending()) continue;
      if (auto* t = dynamic_cast<T*>(c)) return t;
    }
    return nullptr;
  }

  // Resource templates, built on first load and kept for the life of the engine.
  void DefineResource(std::string name, TemplateBuilder builder);
  // The template named `name`, or none when no such resource exists.
  const GameObject* LoadResource(const std::string& name);

  // Services.
  Random& random() { return random_; }
  Scheduler& scheduler() { return scheduler_; }
  Log& log() { return log_; }
  const EngineConfig& config() const { return config_; }
  Input& input() { return *input_; }
  PhysicsWorld& physics() { return *physics_; }
  TweenSystem& tweens() { return *tweens_; }
  UiSystem& ui() { return *ui_; }
  AudioSystem& audio() { return *audio_; }
  PreferenceStore& prefs() { return *prefs_; }
  Device& device() { return *device_; }
  void set_drawer(FrameDrawer* drawer) { drawer_ = drawer; }

  // Live components in creation order (entries may be none after a removal in this frame).
  const std::vector<Component*>& components() const { return components_; }

 private:
  friend class GameObject;
  friend class Component;

  void Register(Component& component);
  void Unregister(Component& component);
  void Wake(GameObject& root);
  void BuildActive(const std::string& name);
  void UnloadActive();
  void FlushDestroyed();
  void Teardown(GameObject& object);
  GameObject& CopyTree(const GameObject& original, Scene& into, Transform* parent);

  EngineConfig config_;
  Time time_;
  Random random_;
  Scheduler scheduler_;
  Log log_;
  std::unique_ptr<PreferenceStore> prefs_;
  std::unique_ptr<Device> device_;
  std::unique_ptr<Input> input_;
  std::unique_ptr<PhysicsWorld> physics_;
  std::unique_ptr<TweenSystem> tweens_;
  std::unique_ptr<UiSystem> ui_;
  std::unique_ptr<AudioSystem> audio_;
  FrameDrawer* drawer_ = nullptr;

  std::map<std::string, SceneBuilder> builders_;
  std::unique_ptr<Scene> active_;
  std::unique_ptr<Scene> persistent_;
  std::optional<std::string> pendingLoad_;
  bool pendingReload_ = false;

  std::map<std::string, TemplateBuilder> resourceBuilders_;
  std::unique_ptr<Scene> resources_;
  std::map<std::string, GameObject*> loadedResources_;

  std::vector<Component*> components_;
  bool componentsHaveGaps_ = false;
  std::vector<Ref<GameObject>> destroyQueue_;
};

}  // namespace engine
