#pragma once

namespace tessaro {

// What the difficulty curve says about the next block; used once by the spawner.
class CalculatedDifficulty {
 public:
  CalculatedDifficulty(int smCubeProb, int mdCubeprob, int bgCubeProb, float cyMin, float cyMax,
                       float minDist, float maxDist)
      : smallCubeProb(smCubeProb),
        mediumCubeProb(mdCubeprob),
        bigCubeProb(bgCubeProb),
        cylinderMinRadius(cyMin),
        cylinderMaxRadius(cyMax),
        minDistance(minDist),
        maxDistance(maxDist) {}

  int smallCubeProb;   // weight of a small box among 101 draws
  int mediumCubeProb;  // weight of a medium box
  // Carried along only: a big box takes whatever the small and medium weights leave.
  int bigCubeProb;
  float cylinderMinRadius;  // lowest change of a cylinder's width and depth (local scale)
  float cylinderMaxRadius;  // highest change of a cylinder's width and depth
  float minDistance;        // shortest gap between facing edges (world units)
  float maxDistance;        // longest gap
};

}  // namespace tessaro
