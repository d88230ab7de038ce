#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Routine.h"
#include "engine/base/Time.h"
#include "engine/base/TypeKey.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneHost.h"

namespace engine {

class AudioSystem;
class Device;
class Input;
class PhysicsWorld;
class PreferenceStore;
class TweenSystem;
class UiSystem;

// What the coming frames hold, for a loop that lets the machine sleep while nothing moves:
// the one report of what is due. Whatever changes the state or the picture on its own says
// so here, through the engine's own systems or through KeepMoving / DueAt; nothing may
// count on input arriving to make time pass.
struct Activity {
  // True when the next frame may differ even without input: a tween runs, a routine resumes
  // at the end of every frame, a particle effect plays, a pointer button is held, a body that
  // physics moves is in motion, a scene load is pending, a part asked for the next frame
  // (KeepMoving) or another thread woke the engine (Wake). While paused, routines, bodies
  // and particles stand still and do not count.
  bool moving = false;
  // The unscaled time (Time::unscaledTime) by which a frame must have run for the earliest
  // change that is due on its own: a routine's wait ending (while not paused), a countdown's
  // next figure, a service's delayed answer. None when nothing waits for time. A frame that
  // ends at or after it brings the change, or the one after it for a routine (which resumes
  // in the first frame that starts at or after its time).
  std::optional<double> nextDue;
};

struct EngineConfig {
  std::filesystem::path dataDir;  // the preference database and the log live here
  uint32_t seed = 1;
  bool logToStderr = true;  // warnings and errors on the console
  bool verbose = false;     // debug lines on the console too
  // What the stores know the application by (Device::applicationIdentifier); the application
  // says, the engine has no name of its own.
  std::string applicationIdentifier{};
  // The log's file in dataDir (it moves to "<name>.1" when full); the application names it
  // after itself.
  std::string logFileName = "engine.log";
};

// Drawing of a frame, plugged in by the application when there is a window.
class FrameDrawer {
 public:
  virtual ~FrameDrawer() = default;
  virtual void DrawFrame(Engine& engine) = 0;
};

using SceneBuilder = std::function<void(Scene&)>;
using TemplateBuilder = std::function<void(GameObject& root)>;

// The top of the engine: owns the subsystems, the scenes and the frame loop, and offers the
// subsystems its own components need (physics, UI, audio) through the scene host.
class Engine final : public SceneHost {
 public:
  explicit Engine(EngineConfig config);
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  ~Engine() override;

  // One frame, in this order:
  //   1 input is sampled: the pointer and the back event (Esc, the phone's back key);
  //   2 a pending asynchronous load completes; Start runs for the components that are
  //     enabled on active objects and have not started (not those created during Start);
  //   3 physics steps, new trigger contacts are delivered;
  //   4 UI clicks, then Update on every started, enabled component on an active object, in
  //     creation order (not on objects destroyed this frame, nor on ones created in it);
  //   5 routines whose WaitForSeconds has been reached resume;
  //   6 tweens advance and run their completion callbacks;
  //   7 objects destroyed this frame are removed; a reload or a load requested from inside
  //     the frame takes effect;
  //   8 UI layout, then the frame is drawn (when there is a drawer);
  //   9 routines waiting for the end of the frame resume.
  // A negative or not-a-number dt counts as 0.
  //
  // Pause stops game time and leaves the UI running. Whether a frame is paused is decided
  // at its step 1, so a pause asked for during a frame starts with the next one. In a paused
  // frame:
  //   - Time::deltaTime is 0 and Time::time stands still; unscaledDeltaTime and
  //     unscaledTime run on;
  //   - physics does not step, so bodies stand where they are and no contact is delivered;
  //   - no routine resumes, neither after WaitForSeconds nor at the end of the frame;
  //   - only tweens set to ignore a pause advance (Tween::SetIgnoresPause);
  //   - particles, which move by deltaTime, stand still.
  // Everything else runs as in any frame: input and the back event are sampled, scene loads
  // complete, Start runs, UI clicks are delivered, Update runs on every component (reading a
  // deltaTime of 0), routines still start and run up to their first wait, destroyed objects
  // are removed, audio plays on in unscaled time, layout runs and the frame is drawn. On
  // resuming, every wait and tween goes on from exactly where it stood.
  void Tick(float dt);
  const Time& time() const override { return time_; }
  void set_paused(bool paused) { paused_ = paused; }
  bool paused() const { return paused_; }

  // Asked between frames. When nothing is `moving`, ticking again only changes the picture
  // through input or at `nextTimedEvent`, so the caller may sleep until one of them comes.
  // Motion a component makes in Update on its own (a spin driven by the frame time) is not
  // seen here: a caller that draws compares the pictures too. A body resting with no speed
  // reads as still even when it is about to fall, so a caller waits for two still frames.
  Activity activity() const;
  // For changes the engine cannot see, such as a countdown kept in Update or a queue of
  // answers: said during a frame, they hold for the report that follows it.
  //   KeepMoving: the coming frame changes on its own (a spin, a growing figure);
  //   DueAt: a change is due at this unscaled time; DueIn: this many seconds after the end
  //   of the current frame (between frames: after now).
  void KeepMoving() { keepMoving_ = true; }
  void DueAt(double unscaledTime);
  void DueIn(double seconds) { DueAt(frameEndUnscaled_ + seconds); }
  // Safe from any thread: something arrived that the next frame must see (a service's
  // answer). The report says moving until a frame has run, and the loop's own signal, if it
  // set one, breaks its sleep at once.
  void Wake();
  void set_wakeSignal(std::function<void()> signal) { wakeSignal_ = std::move(signal); }

  // Scenes. Every load throws std::invalid_argument at the call for a name never registered.
  void RegisterScene(std::string name, SceneBuilder builder);
  bool HasScene(const std::string& name) const { return builders_.count(name) > 0; }
  // Replaces the active scene: at once when called from outside the frame loop, its hooks
  // and scene builders (boot, tests); from inside them at step 7 of the current frame (of the
  // next one outside a frame), so no running component is freed under its own feet.
  void LoadScene(const std::string& name,
                 std::source_location asked = std::source_location::current());
  // Replaces the active scene at step 2 of the next frame.
  void LoadSceneAsync(const std::string& name,
                      std::source_location asked = std::source_location::current());
  // Rebuilds the active scene at step 7 of the current frame (of the next one when called
  // between frames). Nothing happens, but a log line, when no scene was loaded.
  void ReloadActiveScene(std::source_location asked = std::source_location::current());
  Scene& activeScene() { return *active_; }
  // Scenes built so far: it moves in a frame that loaded one (a new scene may take the
  // room, and so the address, of the one it replaced).
  uint64_t scenesBuilt() const { return scenesBuilt_; }
  // Moves a root object, with everything under it, into the scene that is never unloaded; its
  // components keep their state and keep ticking. Other objects are refused with a log line.
  void DontDestroyOnLoad(GameObject& root);
  Scene& persistentScene() { return *persistent_; }

  // Objects.
  // Deep copy of a template (or any object) with its components. With a parent, the copy
  // keeps the template's local placement under it and lives in the parent's scene; without,
  // it takes the template's world placement as a root of the active scene. The copy wakes at
  // once (Awake, OnEnable) when it lands in a live scene, and starts in the next frame.
  GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr);
  // For a template that reuses its copies (GameObject::set_reusesCopies) and that play copies
  // at most `count` times at once: takes over the spare copies that a template of the same name
  // and shape in the last unloaded scene kept, and makes copies out of play for the rest, until
  // `count` wait as its spares. Play then takes them and makes none (more are still made should
  // it ask for more). Meant for where the template is built, a scene's build or a resource's
  // first load, which allocates anyway; a rebuilt course finds its copies handed on and makes
  // none either.
  void KeepCopiesReady(const GameObject& original, size_t count);
  // Takes effect at the end of the frame (step 7); until then the object is still there:
  // still a child, still found, its handles valid, but given no further Start or Update, and
  // its routines are ended. Everything under it goes with it, including what is put under it
  // later in the frame. Handles used after it say where the destruction was asked.
  void Destroy(GameObject& object, std::source_location asked = std::source_location::current());

  // The first component of type T of the live scenes, in creation order, on an active object
  // or not; objects destroyed this frame are still found. None if absent. Asked every frame
  // (is a break card up?), so answers are remembered: a component that comes can only be the
  // answer when there was none, and one that goes only when it was the answer.
  template <class T>
  T* FindObjectOfType() const {
    const void* type = TypeKeyOf<std::remove_cv_t<T>>();
    FoundObject* slot = nullptr;
    for (FoundObject& f : foundObjects_) {
      if (f.type == type) slot = &f;
    }
    size_t from = 0;  // components_ from here on are looked at
    if (slot && slot->found && slot->unregistered == unregistered_) {
      return static_cast<T*>(const_cast<void*>(slot->found));
    }
    if (slot && !slot->found) {
      // Newcomers are at the end: no more of them than were registered since.
      const uint64_t since = registered_ - slot->registered;
      from = since < components_.size() ? components_.size() - since : 0;
    }
    T* found = nullptr;
    for (size_t i = from; i < components_.size() && !found; ++i) {
      found = dynamic_cast<T*>(components_[i]);
    }
    if (!slot) {
      slot = &foundObjects_[nextFoundObject_];
      nextFoundObject_ = (nextFoundObject_ + 1) % foundObjects_.size();
    }
    *slot = {type, found, registered_, unregistered_};
    return found;
  }

  // Resource templates, built on first load and kept for the life of the engine (built again
  // should one be destroyed). Their components receive no hooks.
  void DefineResource(std::string name, TemplateBuilder builder);
  // The template named `name`, or none when no such resource exists.
  const GameObject* LoadResource(const std::string& name);
  // The resource templates built so far, with their spare copies, out of play.
  const Scene& resources() const { return *resources_; }

  // Services.
  Random& random() { return random_; }
  Scheduler& scheduler() override { return scheduler_; }
  Log& log() override { return log_; }
  const EngineConfig& config() const { return config_; }
  Input& input() { return *input_; }
  PhysicsWorld& physics() { return *physics_; }
  TweenSystem& tweens() { return *tweens_; }
  UiSystem& ui() { return *ui_; }
  AudioSystem& audio() { return *audio_; }
  PreferenceStore& prefs() { return *prefs_; }
  Device& device() { return *device_; }
  void set_drawer(FrameDrawer* drawer) { drawer_ = drawer; }
  // The active scene, then the persistent one.
  const std::vector<Scene*>& liveScenes() override {
    // Asked several times a frame: the list is kept, not built.
    liveScenes_[0] = active_.get();
    liveScenes_[1] = persistent_.get();
    return liveScenes_;
  }

  // Components of the live scenes in creation order (entries may be none after a removal in
  // this frame).
  const std::vector<Component*>& components() const { return components_; }
  // Components that joined or left the live scenes so far: it moves in a frame that made or
  // removed an object, even when as many went as came.
  uint64_t componentComings() const { return registered_ + unregistered_; }

 private:
  void RequireScene(const std::string& name) const;
  void Register(Component& component) override;
  void Unregister(Component& component);
  void SwapScene(const std::string& name);
  void BuildActive(const std::string& name);
  // For a build of the scene unloaded last: its templates' store, to be built again, the
  // templates recycled and their spare copies kept.
  void RecycleTemplates(std::unique_ptr<Scene> store);
  // After such a build: frees the spare copies of the templates not made again, and of those
  // made in another shape.
  void EndTemplateReuse();
  // Frees the spare copies of `original` that no longer fit it, from its store.
  void DropMisfitSpares(const GameObject& original);
  // After a build: room in the scene and the update order for every copy kept out of play,
  // and room to take the scene apart at its unload.
  void KeepRoomOfTheScene();
  void UnloadActive(ObjectEnd end);
  // Flags `top` and everything under it for removal at step 7.
  void MarkDoomed(GameObject& top) override;
  void FlushDestroyed();
  // Delivers OnDisable/OnDestroy to `root`'s subtree, then frees it; what was not yet noted
  // as ending otherwise ends as `end`, for the handles that outlive it.
  void Teardown(GameObject& root, ObjectEnd end);
  GameObject& CopyTree(const GameObject& original, Scene& into, Transform* parent);
  // An object of the tree CopyTree copies, with the index of its parent among them.
  struct CopyNode {
    const GameObject* from;
    size_t parent;
  };
  // Reuse of removed copies (GameObject::set_reusesCopies).
  // Whether `copy` (part of the copy rooted at `root`) still has its original's shape.
  static bool KeepsShape(const GameObject& copy, const GameObject& original,
                         const GameObject& root);
  static void MarkKept(GameObject& node, GameObject& root);
  // Marks the whole copies among `doomed` to be kept, and cuts them loose from the rest.
  void KeepWholeCopies(const std::vector<GameObject*>& doomed);
  // Ends the life of a kept object and puts it next to its template, out of play.
  void Keep(GameObject& object);
  // Sets a kept copy up again as CopyTree would make it.
  void ResetCopy(GameObject& copy, const GameObject& original, Scene& into);
  // A kept copy for Instantiate: one of the template's own, or one that a template of the same
  // name and shape in the last unloaded scene kept; none when there is neither.
  GameObject* SpareCopyOf(const GameObject& original);
  // A spare copy kept by a template of the same name and shape in the last unloaded scene,
  // taken from it; none when there is none.
  GameObject* FormerSpareOf(const GameObject& original);
  GameObject& ReuseCopy(GameObject& copy, const GameObject& original, Scene& into,
                        Transform* parent);

  EngineConfig config_;
  Time time_;
  // What parts said of the coming frames during the last one (KeepMoving, DueAt).
  bool keepMoving_ = false;
  std::optional<double> dueAt_;
  double frameEndUnscaled_ = 0.0;  // unscaled time at the end of the current frame
  std::atomic<bool> woken_{false};
  std::function<void()> wakeSignal_;
  bool paused_ = false;
  Random random_;
  Log log_;
  Scheduler scheduler_{&log_};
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
  // The scene unloaded last, with its recycled objects, until the next build takes it again
  // or frees it.
  std::unique_ptr<Scene> unloaded_;
  // The empty scene that is active between an unload and the next build, kept for the next.
  std::unique_ptr<Scene> standIn_;
  std::unique_ptr<Scene> persistent_;
  std::vector<Scene*> liveScenes_{nullptr, nullptr};
  std::optional<std::string> pendingLoad_;  // asynchronous: taken at step 2
  std::optional<std::string> pendingSwap_;  // reload, or a load from a hook: taken at step 7
  std::source_location loadAsked_{};        // where the latest load was asked for
  uint64_t scenesBuilt_ = 0;

  std::map<std::string, TemplateBuilder> resourceBuilders_;
  std::unique_ptr<Scene> resources_;
  // The templates of the scene last unloaded, kept for their kept copies (see UnloadActive).
  std::unique_ptr<Scene> formerTemplates_;
  std::map<std::string, Ref<GameObject>> loadedResources_;

  std::vector<Component*> components_;
  bool componentsHaveGaps_ = false;
  // Components registered and unregistered so far, against which remembered answers of
  // FindObjectOfType are checked.
  uint64_t registered_ = 0;
  uint64_t unregistered_ = 0;
  struct FoundObject {
    const void* type = nullptr;
    const void* found = nullptr;
    uint64_t registered = 0;
    uint64_t unregistered = 0;
  };
  mutable std::array<FoundObject, 8> foundObjects_{};
  mutable size_t nextFoundObject_ = 0;
  std::vector<Ref<GameObject>> destroyQueue_;
  // Lists the removal of objects works in (see TakeScratch): a frame that removes a block
  // makes none.
  std::vector<Ref<GameObject>> flushScratch_;
  std::vector<GameObject*> teardownScratch_;
  std::vector<GameObject*> markScratch_;
  // The lists CopyTree works in: a template without spares enough copies without them.
  std::vector<CopyNode> copyNodesScratch_;
  std::vector<GameObject*> copyMadeScratch_;
  // The roots a scene load walks as they were (see TakeScratch): a restart lists them again
  // in the room of the last load.
  std::vector<GameObject*> rootScratch_;
};

}  // namespace engine
