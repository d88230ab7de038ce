#pragma once

#include "game/core/GameTypes.h"

namespace tessaro {

// The course's tuning, read from the scene data under "BlockSpawner"; the spawner holds it as
// its base. Every value comes from the data: none has a default of its own.
struct SpawnerTuning {
  float DiamondMargin = 0.0f;  // a pickup keeps this far from its block's edges
  float MaxCylinderRadiusRange = 0.0f;
  float MinCylinderRadiusRange = 0.0f;
  float smallSizeProb = 0.0f;
  float mediumSizeProb = 0.0f;
  float bigSizeProb = 0.0f;
  float smallSize = 0.0f;  // width and depth of a small box-shaped block
  float mediumSize = 0.0f;
  float bigSize = 0.0f;
  BlockDir blockDir = BlockDir::Forward;  // of the first new block; each landing draws it again
  float MaxDistance = 0.0f;
  float MinDistance = 0.0f;
  float MinScaleCube = 0.0f;  // heights of box-shaped blocks
  float MaxScaleCube = 0.0f;
  float MinScaleCylinder = 0.0f;  // heights of cylindrical blocks
  float MaxScaleCylinder = 0.0f;
};

}  // namespace tessaro
