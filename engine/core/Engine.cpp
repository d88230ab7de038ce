#include "engine/core/Engine.h"

#include <algorithm>
#include <stdexcept>

#include "engine/audio/AudioSystem.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Device.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/UiSystem.h"

namespace engine {

Engine::Engine(EngineConfig config) : config_(std::move(config)), random_(config_.seed) {
  log_.set_echo(config_.logToStderr);
  if (!config_.dataDir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(config_.dataDir, ec);
    std::filesystem::permissions(config_.dataDir, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, ec);
    log_.OpenFile(config_.dataDir / "tessaro.log");
  }
  // Without a data folder the preferences live in memory, not in the working directory.
  prefs_ = std::make_unique<PreferenceStore>(
      config_.dataDir.empty() ? std::filesystem::path() : config_.dataDir / "preferences.db", log_);
  device_ = std::make_unique<Device>(log_);
  input_ = std::make_unique<Input>();
  physics_ = std::make_unique<PhysicsWorld>(*this);
  tweens_ = std::make_unique<TweenSystem>(random_);
  ui_ = std::make_unique<UiSystem>(*this);
  audio_ = std::make_unique<AudioSystem>();
  active_ = std::make_unique<Scene>(*this, "", true);
  persistent_ = std::make_unique<Scene>(*this, "DontDestroyOnLoad", true);
  resources_ = std::make_unique<Scene>(*this, "Resources", false);
}

Engine::~Engine() {
  UnloadActive();
  for (GameObject* root : persistent_->rootObjects()) Teardown(*root);
  persistent_.reset();
  // Tweens and routines may hold callbacks into components: drop them before the modules.
  tweens_.reset();
}

void Engine::Tick(float dt) {
  time_.deltaTime = dt;
  ++time_.frameCount;
  scheduler_.BeginFrame(time_.time);

  input_->BeginFrame();

  if (pendingLoad_) {
    const std::string name = *pendingLoad_;
    pendingLoad_.reset();
    LoadScene(name);
  }
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i];
    if (!c || c->started_ || !c->enabledNotified_ || c->gameObject().destroyPending()) continue;
    c->started_ = true;
    c->Start();
  }

  physics_->Step(dt);

  ui_->DispatchPointer();
  const size_t count = components_.size();
  for (size_t i = 0; i < count; ++i) {
    Component* c = components_[i];
    if (!c || !c->started_ || !c->enabledNotified_ || c->gameObject().destroyPending()) continue;
    c->Update();
  }

  scheduler_.ResumeElapsed(time_.time + dt);
  tweens_->Advance(dt);
  audio_->Advance(dt);

  FlushDestroyed();
  if (pendingReload_) {
    pendingReload_ = false;
    LoadScene(active_->name());
  }

  ui_->Layout();
  if (drawer_) drawer_->DrawFrame(*this);

  scheduler_.ResumeEndOfFrame();
  time_.time += dt;
}

void Engine::RegisterScene(std::string name, SceneBuilder builder) {
  builders_[std::move(name)] = std::move(builder);
}

void Engine::LoadScene(const std::string& name) {
  if (!builders_.count(name)) throw std::invalid_argument("no scene named \"" + name + "\"");
  UnloadActive();
  BuildActive(name);
}

void Engine::LoadSceneAsync(const std::string& name) { pendingLoad_ = name; }

void Engine::ReloadActiveScene() { pendingReload_ = true; }

void Engine::BuildActive(const std::string& name) {
  active_ = std::make_unique<Scene>(*this, name, true);
  active_->building_ = true;
  builders_.at(name)(*active_);
  active_->building_ = false;
  // Every object of the scene exists before the first Awake, so FindObjectOfType works there.
  for (GameObject* root : active_->rootObjects()) root->RefreshActivation();
}

void Engine::UnloadActive() {
  if (!active_) return;
  for (GameObject* root : active_->rootObjects()) Teardown(*root);
  active_.reset();
  componentsHaveGaps_ = true;
  FlushDestroyed();
}

void Engine::DontDestroyOnLoad(GameObject& root) {
  if (root.transform().parent() || &root.scene() == persistent_.get()) return;
  if (!root.scene().live()) return;
  std::vector<GameObject*> subtree{&root};
  for (size_t i = 0; i < subtree.size(); ++i) {
    for (Transform* child : subtree[i]->transform().children()) {
      subtree.push_back(&child->gameObject());
    }
  }
  for (GameObject* o : subtree) persistent_->Adopt(o->scene().Release(*o));
}

GameObject& Engine::CopyTree(const GameObject& original, Scene& into, Transform* parent) {
  GameObject& copy = into.CreateObject(original.name());
  copy.tag_ = original.tag_;
  copy.active_ = original.active_;
  if (parent) copy.transform().SetParent(parent, false);
  const Transform& from = original.transform();
  copy.transform().set_localPosition(from.localPosition());
  copy.transform().set_localRotation(from.localRotation());
  copy.transform().set_localScale(from.localScale());
  for (const auto& c : original.components()) {
    std::unique_ptr<Component> clone = c->Clone();
    clone->awoken_ = clone->started_ = clone->enabledNotified_ = false;
    Component& ref = *clone;
    ref.owner_ = &copy;
    copy.components_.push_back(std::move(clone));
    if (into.live()) Register(ref);
  }
  for (Transform* child : from.children()) CopyTree(child->gameObject(), into, &copy.transform());
  return copy;
}

GameObject& Engine::Instantiate(const GameObject& original, Transform* parent) {
  Scene& into = parent ? parent->gameObject().scene() : *active_;
  // Build the whole copy first, then wake it, so its components see each other in Awake.
  const bool wasBuilding = into.building_;
  into.building_ = true;
  GameObject& copy = CopyTree(original, into, parent);
  if (!parent) {
    copy.transform().set_position(original.transform().position());
    copy.transform().set_rotation(original.transform().rotation());
    copy.transform().set_localScale(original.transform().lossyScale());
  }
  into.building_ = wasBuilding;
  if (!wasBuilding) copy.RefreshActivation();
  return copy;
}

void Engine::Destroy(GameObject& object) {
  if (object.destroyPending_) return;
  std::vector<GameObject*> subtree{&object};
  for (size_t i = 0; i < subtree.size(); ++i) {
    subtree[i]->destroyPending_ = true;
    for (Transform* child : subtree[i]->transform().children()) {
      subtree.push_back(&child->gameObject());
    }
  }
  destroyQueue_.emplace_back(object);
}

void Engine::Teardown(GameObject& root) {
  // Hooks of the whole subtree first, then removal, so OnDestroy may still look at relatives.
  std::vector<GameObject*> subtree{&root};
  for (size_t i = 0; i < subtree.size(); ++i) {
    subtree[i]->destroyPending_ = true;
    for (Transform* child : subtree[i]->transform().children()) {
      subtree.push_back(&child->gameObject());
    }
  }
  for (GameObject* o : subtree) {
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component& c = *o->components_[i];
      scheduler_.StopOwner(&c);
      if (c.enabledNotified_) {
        c.enabledNotified_ = false;
        c.OnDisable();
      }
      if (c.awoken_) c.OnDestroy();
      Unregister(c);
    }
  }
  if (Transform* parent = root.transform().parent()) {
    auto& siblings = parent->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), &root.transform()),
                   siblings.end());
    root.transform().parent_ = nullptr;
  }
  for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
    GameObject* o = *it;
    o->transform().children_.clear();
    o->scene().Release(*o);  // the released owner goes out of scope here
  }
}

void Engine::FlushDestroyed() {
  // Entries are looked up again: an object may already be gone with a destroyed parent.
  while (!destroyQueue_.empty()) {
    std::vector<Ref<GameObject>> queue;
    queue.swap(destroyQueue_);
    for (const Ref<GameObject>& ref : queue) {
      if (GameObject* o = ref.get()) Teardown(*o);
    }
  }
  if (componentsHaveGaps_) {
    components_.erase(std::remove(components_.begin(), components_.end(), nullptr),
                      components_.end());
    componentsHaveGaps_ = false;
  }
}

void Engine::Register(Component& component) { components_.push_back(&component); }

void Engine::Unregister(Component& component) {
  auto it = std::find(components_.begin(), components_.end(), &component);
  if (it != components_.end()) *it = nullptr;
  componentsHaveGaps_ = true;
}

void Engine::DefineResource(std::string name, TemplateBuilder builder) {
  resourceBuilders_[std::move(name)] = std::move(builder);
}

const GameObject* Engine::LoadResource(const std::string& name) {
  if (auto it = loadedResources_.find(name); it != loadedResources_.end()) return it->second;
  auto builder = resourceBuilders_.find(name);
  if (builder == resourceBuilders_.end()) return nullptr;
  GameObject& root = resources_->CreateObject(name);
  builder->second(root);
  loadedResources_[name] = &root;
  return &root;
}

}  // namespace engine
