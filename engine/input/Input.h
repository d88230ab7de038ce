#pragma once

#include <array>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

// One change of a pointer button, in canvas units (origin bottom-left, y up).
struct PointerEvent {
  enum class Kind { Down, Up, Move };
  Kind kind = Kind::Move;
  glm::vec2 position{0.0f};
  int button = 0;  // 0 is the primary pointer: the left mouse button or the first touch
};

// The pointer and the back event, sampled once per frame. The window layer (or a script) queues
// events at any time; they take effect together at the start of the next frame, so every component
// of one frame sees the same state.
class Input {
 public:
  static constexpr int kButtonCount = 3;

  Input();

  // Frame step 1: applies the queued events in order. A down on a held button and an up on a
  // released one are dropped, so the frame's events always alternate per button.
  void BeginFrame();

  // A button outside 0..kButtonCount-1 reads as never pressed.
  bool GetMouseButtonDown(int button = 0) const;  // went down this frame
  bool GetMouseButton(int button = 0) const;      // is held after this frame's events
  bool GetMouseButtonUp(int button = 0) const;    // went up this frame
  // Where the last event put the pointer; it stays there after a release.
  glm::vec2 mousePosition() const { return position_; }

  // The events applied at the start of this frame, in the order they happened. A down and
  // an up queued before the same frame both show (the click of a quick tap is not lost).
  const std::vector<PointerEvent>& frameEvents() const { return frame_; }

  // True in the frame whose step 1 applied a back event (Esc, the phone's back key, or a
  // script); several queued before one frame count as one.
  bool backPressed() const { return back_; }

  // The event seam, positions in canvas units. Events for unknown buttons are ignored.
  void QueuePointerDown(glm::vec2 pos, int button = 0);
  void QueuePointerUp(glm::vec2 pos, int button = 0);
  void QueuePointerMove(glm::vec2 pos);
  void QueueBack() { backQueued_ = true; }
  // Events queued for the next frame: it will differ from this one.
  bool anyQueued() const { return !queued_.empty() || backQueued_; }

  // Whether the player has a keyboard at hand, so that key hints help: the last input came from
  // keys or a mouse rather than a touch screen. Before any input it is the platform's guess
  // (a desktop: yes; a page: whether its main pointer is a fine one, a mouse or a trackpad).
  bool keyboardLikely() const { return keyboardLikely_; }
  void set_keyboardLikely(bool likely) { keyboardLikely_ = likely; }

 private:
  static bool Known(int button) { return button >= 0 && button < kButtonCount; }

  std::vector<PointerEvent> queued_;
  std::vector<PointerEvent> frame_;
  std::array<bool, kButtonCount> held_{};
  std::array<bool, kButtonCount> down_{};
  std::array<bool, kButtonCount> up_{};
  glm::vec2 position_{0.0f};
  bool backQueued_ = false;
  bool back_ = false;
  bool keyboardLikely_ = true;
};

}  // namespace engine
