#include "engine/scene/Component.h"

#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"

namespace engine {

Component::~Component() = default;

Transform& Component::transform() const {
  return owner_->transform();
}

Engine& Component::engine() const {
  return owner_->engine();
}

void Component::set_enabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  owner_->RefreshActivation();
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && owner_->activeInHierarchy();
}

void Component::StartCoroutine(Routine routine) {
  if (!owner_->scene().live() || !owner_->activeInHierarchy() || owner_->destroyPending()) {
    engine().log().Print("engine: a routine of \"", owner_->name(),
                         "\" was not started: the object is not in play");
    return;
  }
  Engine::HookScope hooks(engine());
  engine().scheduler().Start(std::move(routine), this, lifeToken());
}

void Component::StopAllCoroutines() {
  engine().scheduler().StopOwner(this);
}

}  // namespace engine
