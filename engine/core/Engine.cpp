#include "engine/core/Engine.h"

#include "engine/base/Scratch.h"

#include <algorithm>
#include <stdexcept>
#include <typeinfo>

#include "engine/audio/AudioSystem.h"
#include "engine/base/PrivateFolder.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Device.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {

// The roots of `scene` as they are now, into a list the caller keeps.
void ListRoots(const Scene& scene, std::vector<GameObject*>& roots) {
  roots.clear();
  for (GameObject* root : scene.rootObjects()) roots.push_back(root);
}

// Notes how an object and its components end, for the handles that outlive them.
void NoteEnd(const GameObject& object, ObjectEnd end, std::source_location where) {
  object.NoteEnd(end, where);
  for (const auto& c : object.components()) c->NoteEnd(end, where);
}

}  // namespace

Engine::Engine(EngineConfig config) : config_(std::move(config)), random_(config_.seed) {
  log_.set_echo(config_.logToStderr);
  log_.set_verbose(config_.verbose);
  if (!config_.dataDir.empty()) {
    std::error_code ec;
    if (!CreatePrivateFolders(config_.dataDir, ec)) {
      log_.Warn("cannot make the data folder ", config_.dataDir.string(), ": ", ec.message());
    }
    log_.OpenFile(config_.dataDir / config_.logFileName);
  }
  // Without a data folder the preferences live in memory, not in the working directory.
  prefs_ = std::make_unique<PreferenceStore>(
      config_.dataDir.empty() ? std::filesystem::path() : config_.dataDir / "preferences.db", log_);
  device_ = std::make_unique<Device>(log_, config_.applicationIdentifier);
  input_ = std::make_unique<Input>();
  physics_ = std::make_unique<PhysicsWorld>(log_);
  tweens_ = std::make_unique<TweenSystem>(random_);
  ui_ = std::make_unique<UiSystem>(*this, *input_);
  audio_ = std::make_unique<AudioSystem>();
  // What the engine's own components reach: colliders and bodies their physics, audio
  // sources the sound backend, canvases the screen size.
  Offer(*physics_);
  Offer(*ui_);
  Offer(*audio_);
  active_ = std::make_unique<Scene>(*this, "", true);
  persistent_ = std::make_unique<Scene>(*this, "DontDestroyOnLoad", true);
  resources_ = std::make_unique<Scene>(*this, "Resources", false);
  // Room for the objects a frame of play removes (a block and its markers, a pickup, a label).
  constexpr size_t kRemovedInAFrame = 64;
  destroyQueue_.reserve(kRemovedInAFrame);
  flushScratch_.reserve(kRemovedInAFrame);
  teardownScratch_.reserve(kRemovedInAFrame);
  markScratch_.reserve(kRemovedInAFrame);
}

Engine::~Engine() {
  // Hooks run below may still ask for scene loads: none is taken any more.
  HookScope closing(*this);
  UnloadActive(ObjectEnd::EngineClosed);
  unloaded_.reset();
  persistent_->live_ = false;
  for (auto roots = persistent_->rootObjects().copy(); !roots.empty();
       roots = persistent_->rootObjects().copy()) {
    for (GameObject* root : roots) Teardown(*root, ObjectEnd::EngineClosed);
  }
  FlushDestroyed();
  for (const auto& o : resources_->objects()) NoteEnd(*o, ObjectEnd::EngineClosed, {});
  // Tweens may hold callbacks into components: drop them before the other modules.
  tweens_.reset();
}

void Engine::Tick(float dt) {
  if (!(dt >= 0.0f)) dt = 0.0f;
  HookScope frame(*this);
  const bool paused = paused_;
  time_.paused = paused;
  time_.unscaledDeltaTime = dt;
  time_.deltaTime = paused ? 0.0f : dt;
  ++time_.frameCount;
  scheduler_.set_now(time_.time);
  // What was said of this frame is spent; its parts say it again for the next one.
  keepMoving_ = false;
  shownOrHidden_ = false;
  dueAt_.reset();
  woken_.store(false);
  frameEndUnscaled_ = time_.unscaledTime + dt;

  input_->BeginFrame();

  if (pendingLoad_) {
    const std::string name = *pendingLoad_;
    pendingLoad_.reset();
    SwapScene(name);
  }
  // Components created by a Start wait for the next frame, like any made during play.
  const size_t toStart = components_.size();
  for (size_t i = 0; i < toStart && i < components_.size(); ++i) {
    Component* c = components_[i];
    if (!c || c->started_ || !c->enabledNotified_ || c->gameObject().destroyPending()) continue;
    c->started_ = true;
    c->Start();
  }

  if (!paused) physics_->Step(dt);

  ui_->DispatchPointer();
  const size_t toUpdate = components_.size();
  for (size_t i = 0; i < toUpdate && i < components_.size(); ++i) {
    Component* c = components_[i];
    if (!c || !c->started_ || !c->enabledNotified_ || c->gameObject().destroyPending()) continue;
    c->Update();
  }

  if (!paused) scheduler_.ResumeElapsed();
  tweens_->Advance(dt, paused);
  audio_->Advance(dt);

  FlushDestroyed();
  if (pendingSwap_) {
    const std::string name = *pendingSwap_;
    pendingSwap_.reset();
    SwapScene(name);
  }

  ui_->Layout();
  if (drawer_) drawer_->DrawFrame(*this);

  if (!paused) scheduler_.ResumeEndOfFrame();
  time_.time += time_.deltaTime;
  time_.unscaledTime += dt;
  scheduler_.set_now(time_.time);
}

void Engine::DueAt(double unscaledTime) {
  if (!dueAt_ || unscaledTime < *dueAt_) dueAt_ = unscaledTime;
}

void Engine::Wake() {
  woken_.store(true);
  if (wakeSignal_) wakeSignal_();
}

Activity Engine::activity() const {
  Activity a;
  const bool held =
      input_->GetMouseButton(0) || input_->GetMouseButton(1) || input_->GetMouseButton(2);
  a.moving = keepMoving_ || shownOrHidden_ || woken_.load() || pendingLoad_ || pendingSwap_ ||
             held || input_->anyQueued() || tweens_->anyAdvancing(paused_);
  a.nextDue = dueAt_;
  // A pause holds routines, bodies and particles where they stand.
  if (a.moving || paused_) return a;
  if (const std::optional<double> wake = scheduler_.nextWakeTime()) {
    // Unpaused, game time runs with unscaled time, so the wait ends as far ahead in both.
    const double due = time_.unscaledTime + std::max(*wake - time_.time, 0.0);
    if (!a.nextDue || due < *a.nextDue) a.nextDue = due;
  }
  a.moving = scheduler_.waitsForAFrame() || physics_->anyBodyMoving();
  if (a.moving) return a;
  for (const Component* c : components_) {
    const auto* particles = dynamic_cast<const ParticleSystem*>(c);
    if (particles && particles->isPlaying() && particles->isActiveAndEnabled()) {
      a.moving = true;
      break;
    }
  }
  return a;
}

// The engine is the only scene host, so every scene's host is an engine.
Engine& Scene::engine() const {
  return static_cast<Engine&>(*host_);
}

Engine& GameObject::engine() const {
  return scene().engine();
}

Engine& Component::engine() const {
  return gameObject().engine();
}

void Engine::RegisterScene(std::string name, SceneBuilder builder) {
  builders_[std::move(name)] = std::move(builder);
}

void Engine::RequireScene(const std::string& name) const {
  if (!builders_.count(name)) throw std::invalid_argument("no scene named \"" + name + "\"");
}

void Engine::LoadScene(const std::string& name, std::source_location asked) {
  RequireScene(name);
  loadAsked_ = asked;
  if (hookDepth_ > 0) {
    pendingSwap_ = name;
    return;
  }
  pendingSwap_.reset();
  SwapScene(name);
}

void Engine::LoadSceneAsync(const std::string& name, std::source_location asked) {
  RequireScene(name);
  loadAsked_ = asked;
  pendingLoad_ = name;
}

void Engine::ReloadActiveScene(std::source_location asked) {
  if (!active_->live() || !HasScene(active_->name())) {
    log_.Warn("engine: no scene is loaded, so there is nothing to reload");
    return;
  }
  loadAsked_ = asked;
  pendingSwap_ = active_->name();
}

void Engine::SwapScene(const std::string& name) {
  UnloadActive(ObjectEnd::SceneUnloaded);
  BuildActive(name);
}

void Engine::BuildActive(const std::string& name) {
  ++scenesBuilt_;
  // The scene unloaded last, built again, takes its own objects again (Scene::CreateObject);
  // another scene frees them.
  std::unique_ptr<Scene> former = std::move(unloaded_);
  standIn_ = std::move(active_);
  standIn_->objects_.clear();
  standIn_->templates_.reset();
  if (former && former->name_ == name) {
    active_ = std::move(former);
    active_->live_ = true;
    active_->reusing_ = true;
    // Its templates are built again in their own store, which keeps their spare copies.
    if (formerTemplates_) RecycleTemplates(std::move(formerTemplates_));
  } else {
    former.reset();
    active_ = std::make_unique<Scene>(*this, name, true);
  }
  active_->building_ = true;
  try {
    HookScope building(*this);
    builders_.at(name)(*active_);
  } catch (...) {
    active_->building_ = false;
    active_->EndReuse();
    EndTemplateReuse();
    throw;
  }
  active_->building_ = false;
  active_->EndReuse();
  EndTemplateReuse();
  KeepRoomOfTheScene();
  // Every object of the scene exists before the first Awake, so FindObjectOfType works there.
  // Objects the builder marked to survive loads have moved out and are woken there.
  // Waking may create objects: the roots are walked as they were.
  std::vector<GameObject*> roots = TakeScratch(rootScratch_);
  ListRoots(*active_, roots);
  for (GameObject* root : roots) root->RefreshActivation();
  ListRoots(*persistent_, roots);
  for (GameObject* root : roots) root->RefreshActivation();
  GiveBackScratch(rootScratch_, roots);
}

void Engine::RecycleTemplates(std::unique_ptr<Scene> store) {
  // The templates are recycled as the scene's own objects are; the spare copies, the only
  // objects of the store made as copies, stay where they are with their templates' lists.
  std::vector<std::unique_ptr<GameObject>>& objects = store->objects_;
  size_t templates = 0;
  size_t components = 0;
  for (size_t i = 0; i < objects.size(); ++i) {
    GameObject& o = *objects[i];
    o.builtAt_ = i;
    if (o.copyRoot_) continue;
    ++templates;
    components += o.components_.size();
  }
  store->recycled_.reserve(templates);
  store->recycledComponents_.reserve(components);
  size_t spares = 0;
  for (std::unique_ptr<GameObject>& o : objects) {
    if (o->copyRoot_) {
      objects[spares++] = std::move(o);
    } else {
      store->Recycle(std::move(o));
    }
  }
  objects.erase(objects.begin() + static_cast<std::ptrdiff_t>(spares), objects.end());
  store->SortRecycled();
  store->reusing_ = true;
  active_->templates_ = std::move(store);
}

void Engine::EndTemplateReuse() {
  if (!active_->templates_ || !active_->templates_->reusing_) return;
  Scene& store = *active_->templates_;
  // The spare copies of a template the build did not make again go with it.
  std::vector<GameObject*> dropped = TakeScratch(teardownScratch_);
  for (const std::unique_ptr<GameObject>& o : store.recycled_) {
    if (!o) continue;
    for (GameObject* spare : o->spares_) spare->SelfAndDescendants(dropped);
    o->spares_.clear();
  }
  for (GameObject* o : dropped) store.Release(*o);
  GiveBackScratch(teardownScratch_, dropped);
  store.EndReuse();
  for (size_t i = 0; i < store.objects_.size(); ++i) DropMisfitSpares(*store.objects_[i]);
}

void Engine::DropMisfitSpares(const GameObject& original) {
  if (original.spares_.empty()) return;
  Scene& store = original.scene();
  const bool serves = original.reusesCopies_ && !original.transform().parent();
  std::vector<GameObject*> dropped = TakeScratch(markScratch_);
  std::erase_if(original.spares_, [&](GameObject* spare) {
    if (serves && KeepsShape(*spare, original, *spare)) return false;
    spare->SelfAndDescendants(dropped);
    return true;
  });
  for (GameObject* o : dropped) store.Release(*o);
  GiveBackScratch(markScratch_, dropped);
}

void Engine::KeepRoomOfTheScene() {
  // Every object kept out of play may come into it as a copy: the scene's list of objects and
  // the frame's update order have room for all of them, so a new high of blocks, pickups and
  // labels in play goes to the heap for neither.
  size_t objects = active_->objects_.size();
  size_t components = components_.size();
  const auto count = [&](const Scene& store) {
    objects += store.objects_.size();
    for (const auto& o : store.objects_) components += o->components_.size();
  };
  count(*resources_);
  if (active_->templates_) count(*active_->templates_);
  active_->objects_.reserve(objects);
  components_.reserve(components);
  // An unload takes all of it apart for the next build of the scene, in lists that have their
  // room now rather than at the first restart.
  active_->recycled_.reserve(objects);
  active_->recycledComponents_.reserve(components);
  teardownScratch_.reserve(objects);
  markScratch_.reserve(objects);
  if (Scene* store = active_->templates_.get()) {
    store->recycled_.reserve(store->objects_.size());
    size_t inStore = 0;
    for (const auto& o : store->objects_) inStore += o->components_.size();
    store->recycledComponents_.reserve(inStore);
  }
}

void Engine::UnloadActive(ObjectEnd end) {
  // Objects that the hooks below create in the old scene stay out of play and go with it.
  active_->live_ = false;
  const std::source_location asked =
      end == ObjectEnd::SceneUnloaded ? loadAsked_ : std::source_location();
  // For a build of the same scene next, which takes them again in the order they were made.
  if (end == ObjectEnd::SceneUnloaded) {
    size_t components = 0;
    for (size_t i = 0; i < active_->objects_.size(); ++i) {
      active_->objects_[i]->builtAt_ = i;
      components += active_->objects_[i]->components_.size();
    }
    active_->recycled_.reserve(active_->objects_.size());
    active_->recycledComponents_.reserve(components);
  }
  std::vector<GameObject*> roots = TakeScratch(rootScratch_);
  for (ListRoots(*active_, roots); !roots.empty(); ListRoots(*active_, roots)) {
    for (GameObject* root : roots) Teardown(*root, end);
  }
  GiveBackScratch(rootScratch_, roots);
  FlushDestroyed();
  active_->SortRecycled();
  if (active_->templates_) {
    for (const auto& o : active_->templates_->objects()) NoteEnd(*o, end, asked);
  }
  // The templates go with their scene, but their kept copies may serve the next scene's
  // templates of the same name and shape (a restart builds the same course again): the store
  // stays, out of reach, until the next load.
  formerTemplates_.reset();
  if (active_->templates_ && end == ObjectEnd::SceneUnloaded) {
    for (const auto& o : active_->templates_->objects()) {
      o->Retire();
      for (const auto& c : o->components()) c->Retire();
    }
    formerTemplates_ = std::move(active_->templates_);
  }
  unloaded_ = std::move(active_);
  // Until the next build the engine has no scene: an empty one stands in.
  active_ = standIn_ ? std::move(standIn_) : std::make_unique<Scene>(*this, "", false);
}

void Engine::DontDestroyOnLoad(GameObject& root) {
  if (&root.scene() == persistent_.get()) return;
  if (root.transform().parent()) {
    log_.Warn("engine: only a root object can survive scene loads, not \"", root.name(), "\"");
    return;
  }
  if (!root.scene().live()) {
    log_.Warn("engine: \"", root.name(), "\" is not in play, so it cannot survive scene loads");
    return;
  }
  for (GameObject* o : root.SelfAndDescendants()) persistent_->Adopt(o->scene().Release(*o));
}

GameObject& Engine::CopyTree(const GameObject& original, Scene& into, Transform* parent) {
  // The tree is listed before anything is made, so a copy placed under its own original
  // copies what was there, never the copy in progress.
  constexpr size_t kNone = static_cast<size_t>(-1);
  std::vector<CopyNode> nodes = TakeScratch(copyNodesScratch_);
  auto list = [&nodes](auto& self, const GameObject& o, size_t parentIndex) -> void {
    const size_t index = nodes.size();
    nodes.push_back({&o, parentIndex});
    for (Transform* child : o.transform().children()) self(self, child->gameObject(), index);
  };
  list(list, original, kNone);

  std::vector<GameObject*> made = TakeScratch(copyMadeScratch_);
  made.reserve(nodes.size());
  for (const CopyNode& node : nodes) {
    Transform* under = node.parent == kNone ? parent : &made[node.parent]->transform();
    GameObject& copy = into.CreateObject(node.from->name(), under);
    copy.tag_ = node.from->tag_;
    copy.active_ = node.from->active_;
    const Transform& from = node.from->transform();
    copy.transform().set_localPosition(from.localPosition());
    copy.transform().set_localRotation(from.localRotation());
    copy.transform().set_localScale(from.localScale());
    // With the room its original has for children: what play puts under a copy (a pickup on
    // a block) joins it in place.
    copy.transform().ReserveChildren(from.children_.capacity());
    for (const auto& c : node.from->components()) {
      std::unique_ptr<Component> clone = c->Clone();
      Component& ref = *clone;
      copy.Append(std::move(clone));
      if (copy.scene().live()) Register(ref);
    }
    copy.copyRoot_ = made.empty() ? &copy : made.front();
    made.push_back(&copy);
  }
  GameObject& root = *made.front();
  if (original.reusesCopies_) root.copyOf_ = &original;
  GiveBackScratch(copyNodesScratch_, nodes);
  GiveBackScratch(copyMadeScratch_, made);
  return root;
}

bool Engine::KeepsShape(const GameObject& copy, const GameObject& original,
                        const GameObject& root) {
  if (copy.components_.size() != original.components_.size()) return false;
  for (size_t i = 0; i < copy.components_.size(); ++i) {
    const Component& mine = *copy.components_[i];
    const Component& theirs = *original.components_[i];
    if (typeid(mine) != typeid(theirs)) return false;
  }
  // Its own children, in order, against the original's; what was put under it is not its own.
  const std::vector<Transform*>& from = original.transform().children();
  size_t matched = 0;
  for (Transform* child : copy.transform().children()) {
    GameObject& c = child->gameObject();
    if (c.copyRoot_ != &root) continue;
    if (matched == from.size() || !KeepsShape(c, from[matched]->gameObject(), root)) return false;
    ++matched;
  }
  return matched == from.size();
}

void Engine::MarkKept(GameObject& node, GameObject& root) {
  node.kept_ = true;
  for (Transform* child : node.transform().children()) {
    if (child->gameObject().copyRoot_ == &root) MarkKept(child->gameObject(), root);
  }
}

void Engine::ResetCopy(GameObject& copy, const GameObject& original, Scene& into) {
  // In the order CopyTree makes a copy: objects join the scene, and components the frame's
  // update order, as they would in a fresh copy.
  copy.Renew();
  into.Adopt(copy.scene().Release(copy));
  copy.name_ = original.name_;
  copy.tag_ = original.tag_;
  copy.active_ = original.active_;
  copy.destroyPending_ = false;
  copy.gathered_ = false;
  copy.kept_ = false;
  copy.remembered_ = {};
  copy.nextRemembered_ = 0;
  const Transform& from = original.transform();
  copy.transform().set_localPosition(from.localPosition());
  copy.transform().set_localRotation(from.localRotation());
  copy.transform().set_localScale(from.localScale());
  for (size_t i = 0; i < copy.components_.size(); ++i) {
    std::unique_ptr<Component>& c = copy.components_[i];
    const Component& itsOriginal = *original.components_[i];
    c->Renew();
    if (!c->ResetFrom(itsOriginal)) {
      c = itsOriginal.Clone();
      c->owner_ = &copy;
    }
    if (into.live()) Register(*c);
  }
  const std::vector<Transform*>& children = copy.transform().children();
  for (size_t i = 0; i < children.size(); ++i) {
    ResetCopy(children[i]->gameObject(), original.transform().children()[i]->gameObject(), into);
  }
}

GameObject* Engine::SpareCopyOf(const GameObject& original) {
  if (!original.reusesCopies_ || original.scene().live()) return nullptr;
  // A template being built again may have changed its shape since its copies were kept.
  if (original.scene().reusing_) DropMisfitSpares(original);
  if (!original.spares_.empty()) {
    GameObject* spare = original.spares_.back();
    original.spares_.pop_back();
    return spare;
  }
  return FormerSpareOf(original);
}

GameObject* Engine::FormerSpareOf(const GameObject& original) {
  if (!formerTemplates_ || original.transform().parent()) return nullptr;
  for (const auto& o : formerTemplates_->objects()) {
    const GameObject& former = *o;
    if (former.spares_.empty() || former.transform().parent() || former.name_ != original.name_) {
      continue;
    }
    GameObject* spare = former.spares_.back();
    if (!KeepsShape(*spare, original, *spare)) continue;
    former.spares_.pop_back();
    return spare;
  }
  return nullptr;
}

void Engine::KeepCopiesReady(const GameObject& original, size_t count) {
  if (!original.reusesCopies_ || original.scene().live()) return;
  Scene& store = original.scene();
  if (store.reusing_) DropMisfitSpares(original);
  original.spares_.reserve(count);
  std::vector<GameObject*> tree = TakeScratch(markScratch_);
  while (original.spares_.size() < count) {
    GameObject* spare = FormerSpareOf(original);
    if (spare) {
      // Into this template's store: the former one goes, with its store, at the next load.
      tree.clear();
      spare->SelfAndDescendants(tree);
      for (GameObject* o : tree) store.Adopt(o->scene().Release(*o));
    } else {
      // Made in the store, out of play: nothing is registered and no hook runs.
      spare = &CopyTree(original, store, nullptr);
    }
    spare->copyOf_ = &original;
    original.spares_.push_back(spare);
  }
  GiveBackScratch(markScratch_, tree);
}

GameObject& Engine::ReuseCopy(GameObject& copy, const GameObject& original, Scene& into,
                              Transform* parent) {
  ResetCopy(copy, original, into);
  copy.copyOf_ = &original;
  if (parent) copy.transform().SetParent(parent, false);
  return copy;
}

GameObject& Engine::Instantiate(const GameObject& original, Transform* parent) {
  Scene& into = parent ? parent->gameObject().scene() : *active_;
  // Build the whole copy first, then wake it, so its components see each other in Awake.
  const bool wasBuilding = into.building_;
  into.building_ = true;
  GameObject* spare = SpareCopyOf(original);
  GameObject& copy =
      spare ? ReuseCopy(*spare, original, into, parent) : CopyTree(original, into, parent);
  if (!parent) {
    copy.transform().set_position(original.transform().position());
    copy.transform().set_rotation(original.transform().rotation());
    copy.transform().set_localScale(original.transform().lossyScale());
  }
  into.building_ = wasBuilding;
  if (!wasBuilding) copy.RefreshActivation();
  return copy;
}

void Engine::Destroy(GameObject& object, std::source_location asked) {
  object.NoteEnd(ObjectEnd::Destroyed, asked);
  MarkDoomed(object);
}

void Engine::MarkDoomed(GameObject& top) {
  // An object put under a destroyed parent ends as the parent does.
  const Transform* parent = top.transform().parent();
  const Liveness& note = top.lifeToken()->end == ObjectEnd::None && parent
                             ? *parent->gameObject().lifeToken()
                             : *top.lifeToken();
  const ObjectEnd end = note.end;
  const std::source_location where = note.where;
  // Each object is queued on its own, so one taken out from under a destroyed parent still goes.
  std::vector<GameObject*> subtree = TakeScratch(markScratch_);
  top.SelfAndDescendants(subtree);
  for (GameObject* o : subtree) {
    if (end != ObjectEnd::None) NoteEnd(*o, end, where);
    if (o->destroyPending_) continue;
    o->destroyPending_ = true;
    destroyQueue_.emplace_back(*o);
    for (const auto& c : o->components_) scheduler_.StopOwner(c.get());
  }
  GiveBackScratch(markScratch_, subtree);
}

void Engine::Teardown(GameObject& root, ObjectEnd end) {
  HookScope hooks(*this);
  // Hooks of the whole subtree first, then removal, so OnDestroy may still look at relatives.
  // Objects a hook puts under the subtree are torn down too.
  std::vector<GameObject*> doomed = TakeScratch(teardownScratch_);
  std::vector<GameObject*> subtree = TakeScratch(markScratch_);
  auto gather = [&](GameObject& top) {
    subtree.clear();
    top.SelfAndDescendants(subtree);
    for (GameObject* o : subtree) {
      if (o->gathered_) continue;
      o->gathered_ = true;
      o->destroyPending_ = true;
      doomed.push_back(o);
    }
  };
  gather(root);
  for (size_t i = 0; i < doomed.size(); ++i) {
    GameObject& o = *doomed[i];
    NoteEnd(o, end, end == ObjectEnd::SceneUnloaded ? loadAsked_ : std::source_location());
    for (size_t k = 0; k < o.components_.size(); ++k) {
      Component& c = *o.components_[k];
      scheduler_.StopOwner(&c);
      if (c.enabledNotified_) {
        c.enabledNotified_ = false;
        c.OnDisable();
      }
      if (c.awoken_) c.OnDestroy();
      Unregister(c);
    }
    if (i + 1 < doomed.size()) continue;
    for (size_t j = 0; j <= i; ++j) {
      for (Transform* child : doomed[j]->transform().children()) gather(child->gameObject());
    }
  }
  for (GameObject* o : doomed) {
    Transform* parent = o->transform().parent();
    if (!parent || parent->gameObject().gathered_) continue;
    auto& siblings = parent->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), &o->transform()), siblings.end());
  }
  if (end != ObjectEnd::EngineClosed) KeepWholeCopies(doomed);
  for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
    GameObject* o = *it;
    if (o->kept_) {
      Keep(*o);
      continue;
    }
    o->transform().children_.clear();
    o->transform().parent_ = nullptr;
    Scene& scene = o->scene();
    if (end == ObjectEnd::SceneUnloaded) {
      scene.Recycle(scene.Release(*o));
    } else {
      scene.Release(*o);  // the released owner goes out of scope here
    }
  }
  GiveBackScratch(teardownScratch_, doomed);
  GiveBackScratch(markScratch_, subtree);
}

void Engine::KeepWholeCopies(const std::vector<GameObject*>& doomed) {
  for (GameObject* o : doomed) {
    if (o->copyRoot_ != o) continue;
    const GameObject* original = o->copyOf_.get();
    if (!original || !original->reusesCopies_ || original->scene().live()) continue;
    if (KeepsShape(*o, *original, *o)) MarkKept(*o, *o);
  }
  // A kept copy keeps only its own children: the rest are freed, or kept as copies of their own.
  for (GameObject* o : doomed) {
    if (!o->kept_) continue;
    GameObject* root = o->copyRoot_;
    std::erase_if(o->transform().children_, [root](Transform* child) {
      return !child->gameObject().kept_ || child->gameObject().copyRoot_ != root;
    });
    if (o == root) o->transform().parent_ = nullptr;
  }
}

void Engine::Keep(GameObject& object) {
  object.Retire();
  for (const auto& c : object.components_) c->Retire();
  const GameObject& original = *object.copyRoot_->copyOf_;
  original.scene().Adopt(object.scene().Release(object));
  if (object.copyRoot_ == &object) original.spares_.push_back(&object);
}

void Engine::FlushDestroyed() {
  // Entries are looked up again: an object may already be gone with a destroyed parent.
  while (!destroyQueue_.empty()) {
    std::vector<Ref<GameObject>> queue = TakeScratch(flushScratch_);
    queue.swap(destroyQueue_);
    for (const Ref<GameObject>& ref : queue) {
      if (GameObject* o = ref.get()) Teardown(*o, ObjectEnd::Destroyed);
    }
    GiveBackScratch(flushScratch_, queue);
  }
  if (componentsHaveGaps_) {
    components_.erase(std::remove(components_.begin(), components_.end(), nullptr),
                      components_.end());
    componentsHaveGaps_ = false;
  }
}

void Engine::Register(Component& component) {
  components_.push_back(&component);
  ++registered_;
}

void Engine::Unregister(Component& component) {
  auto it = std::find(components_.begin(), components_.end(), &component);
  if (it == components_.end()) return;
  *it = nullptr;
  componentsHaveGaps_ = true;
  ++unregistered_;
}

void Engine::DefineResource(std::string name, TemplateBuilder builder) {
  resourceBuilders_[std::move(name)] = std::move(builder);
}

const GameObject* Engine::LoadResource(const std::string& name) {
  if (auto it = loadedResources_.find(name); it != loadedResources_.end() && it->second) {
    return it->second.get();
  }
  auto builder = resourceBuilders_.find(name);
  if (builder == resourceBuilders_.end()) return nullptr;
  GameObject& root = resources_->CreateObject(name);
  builder->second(root);
  loadedResources_[name] = Ref<GameObject>(root);
  return &root;
}

}  // namespace engine
