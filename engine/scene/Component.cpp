/*
 * Ties a component to its owner's scene: an enabled change goes through the owner, which delivers
 * the hooks, and routines go to the host's scheduler with this component as their owner.
 */
#include "engine/scene/Component.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneHost.h"

namespace engine {

Component::~Component() = default;

Transform& Component::transform() const {
  return owner_->transform();
}

SceneHost& Component::host() const {
  return owner_->scene().host();
}

void Component::set_enabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  // The flag is stored first because RefreshActivation reads it to choose between OnEnable and
  // OnDisable.
  owner_->RefreshActivation();
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && owner_->activeInHierarchy();
}

void Component::StartCoroutine(Routine routine) {
  if (!owner_->scene().live() || !owner_->activeInHierarchy() || owner_->destroyPending()) {
    host().log().Print("engine: a routine of \"", owner_->name(),
                       "\" was not started: the object is not in play");
    return;
  }
  SceneHost::HookScope hooks(host());
  host().scheduler().Start(std::move(routine), this, life());
}

void Component::StopAllCoroutines() {
  host().scheduler().StopOwner(this);
}

}  // namespace engine
