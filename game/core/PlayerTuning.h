#pragma once

namespace tessaro {

// The character's tuning, read from the scene data under "PlayerController"; the controller
// holds it as its base, so the scene applies it in one assignment. Every value comes from the
// data: none has a default of its own.
struct PlayerTuning {
  int EasyScore = 0;  // points for a landing on a new block, by difficulty
  int MidiumScore = 0;
  int HardScore = 0;
  int EasyCoins = 0;  // coins a coin pickup credits, by difficulty
  int MidiumCoins = 0;
  int HardCoins = 0;
  int EasyDiamond = 0;  // diamonds a diamond pickup credits, by difficulty
  int MidiumDiamond = 0;
  int HardDiamond = 0;
  float shrinkDevider = 0.0f;    // the squash loses frame time / shrinkDevider of scale y a frame
  float increaseDevider = 0.0f;  // charge per second held
  float jumpPower = 0.0f;        // height of the jump arc
  float jumpDuration = 0.0f;     // of the arc and of the spin
};

}  // namespace tessaro
