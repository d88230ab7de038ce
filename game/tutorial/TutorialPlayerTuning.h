#pragma once

namespace tessaro {

// The tutorial character's tuning, read from the scene data under "Tutorial.TutorialPlayer";
// the tutorial player holds it as its base.
struct TutorialPlayerTuning {
  float increaseDevider = 0.0f;  // charge per second held
  float shrinkDevider = 0.0f;    // the squash loses frame time / shrinkDevider of scale y a frame
  float jumpPower = 0.0f;
  float jumpDuration = 0.0f;  // of the arc and of the spin
  float chargerMax = 0.0f;    // the full charge, and the length of every jump
};

}  // namespace tessaro
