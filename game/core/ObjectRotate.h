#pragma once

#include "engine/scene/GameObject.h"
#include "game/core/PickupSpinTuning.h"

namespace tessaro {

// Spins its object about its own axes, independent of the frame rate.
class ObjectRotate : public engine::Behaviour<ObjectRotate>, public PickupSpinTuning {
 protected:
  void Update() override;
};

// Diagnostic probe: logs the name of whatever lies below its object, every frame.
class CheckRayCat : public engine::Behaviour<CheckRayCat> {
 protected:
  void Update() override;
};

}  // namespace tessaro
