#pragma once

#include "engine/core/Engine.h"

namespace tessaro {

// The single-instance rule of the services: the first component to wake becomes `instance` and
// its object survives scene loads; a later copy (a scene holding one loaded again) destroys its
// own object. False for such a copy, which then takes no part in anything.
template <class T>
bool ClaimInstance(engine::Ref<T>& instance, T& self) {
  if (instance && instance.get() != &self) {
    self.engine().Destroy(self.gameObject());
    return false;
  }
  instance = &self;
  self.engine().DontDestroyOnLoad(self.gameObject());
  return true;
}

}  // namespace tessaro
