/*
 * Gathers pointer and back events as they arrive and turns them into the state that one frame
 * reads. The Queue methods only fill queued_ and backQueued_; BeginFrame replays them and empties
 * both. down_, up_, frame_ and back_ are rebuilt each time, while held_ and position_ carry over.
 */
#include "engine/input/Input.h"

namespace engine {

namespace {
// Events of one frame before the lists grow: a tap and a few moves, with room to spare.
constexpr size_t kEventsRoom = 32;
}  // namespace

Input::Input() {
  queued_.reserve(kEventsRoom);
  frame_.reserve(kEventsRoom);
}

void Input::BeginFrame() {
  down_.fill(false);
  up_.fill(false);
  frame_.clear();
  for (const PointerEvent& e : queued_) {
    position_ = e.position;
    const auto b = static_cast<size_t>(e.button);
    if (e.kind == PointerEvent::Kind::Down) {
      // A dropped event has still moved position_, which was set above.
      if (held_[b]) continue;
      held_[b] = down_[b] = true;
    } else if (e.kind == PointerEvent::Kind::Up) {
      if (!held_[b]) continue;
      // down_ is left set, so a tap queued whole shows as down and up in one frame while
      // GetMouseButton reads false.
      held_[b] = false;
      up_[b] = true;
    }
    frame_.push_back(e);
  }
  queued_.clear();
  back_ = backQueued_;
  backQueued_ = false;
}

bool Input::GetMouseButtonDown(int button) const {
  // Known has to be tested first, as it keeps a negative or too large button from indexing the
  // array.
  return Known(button) && down_[static_cast<size_t>(button)];
}

bool Input::GetMouseButton(int button) const {
  return Known(button) && held_[static_cast<size_t>(button)];
}

bool Input::GetMouseButtonUp(int button) const {
  return Known(button) && up_[static_cast<size_t>(button)];
}

void Input::QueuePointerDown(glm::vec2 pos, int button) {
  if (Known(button)) queued_.push_back({PointerEvent::Kind::Down, pos, button});
}

void Input::QueuePointerUp(glm::vec2 pos, int button) {
  if (Known(button)) queued_.push_back({PointerEvent::Kind::Up, pos, button});
}

void Input::QueuePointerMove(glm::vec2 pos) {
  queued_.push_back({PointerEvent::Kind::Move, pos, 0});
}

}  // namespace engine
