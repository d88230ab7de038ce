#pragma once

#include "game/core/GameTypes.h"

namespace tessaro {

// The tutorial course's tuning, read from the scene data under "Tutorial.TutorialBlockSpawner";
// the tutorial spawner holds it as its base.
struct TutorialSpawnerTuning {
  BlockDir blockDir = BlockDir::Forward;  // of the first new block; each landing draws it again
  float DistanceVal = 0.0f;  // between the centres of consecutive blocks; equal to chargerMax
};

}  // namespace tessaro
