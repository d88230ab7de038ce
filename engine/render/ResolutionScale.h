#pragma once

namespace engine {

// The share of the screen's pixels (per side) that the 3D world is drawn at, picked from the
// measured time between frames: lower when frames come too slowly, higher again when they come
// quickly, never below a floor that keeps the picture sharp nor above 1. The interface is not
// scaled: text and buttons are always drawn at the screen's full density.
class ResolutionScale {
 public:
  // Frames slower than this ask for fewer pixels; quicker than `quickFrame`, for more.
  static constexpr float kSlowFrame = 1.0f / 40.0f;
  static constexpr float kQuickFrame = 1.0f / 55.0f;
  // The frames of this long are averaged before the scale moves again.
  static constexpr float kWindow = 0.5f;
  // A gap this long is a stall (a hidden tab, a page busy elsewhere), not the drawing's cost;
  // shorter ones count, however slow: a screen far too big for the device draws that slowly.
  static constexpr float kStall = 1.0f;

  // `floor` in 0..1: the lowest share allowed; the scale starts at `start` (clamped).
  ResolutionScale(float floor, float start);

  // One frame's interval in seconds on the real clock; answers the scale for the next frame.
  float Observe(float seconds);
  float value() const { return value_; }
  float floor() const { return floor_; }
  // The floor for a screen of `pixelRatio` device pixels per screen unit: the world keeps at
  // least `density` pixels per screen unit.
  static float FloorFor(float pixelRatio, float density);

 private:
  float floor_;
  float value_;
  float sum_ = 0.0f;
  int count_ = 0;
  bool settling_ = true;  // the first frames at a new size pay for its new pictures
};

}  // namespace engine
