#pragma once

#include <utility>
#include <vector>

namespace engine {

// Lists a step of the frame works in, kept with their room from one frame to the next, so
// that a frame of play does not go to the heap for them. A call made while the list is out
// (a hook that runs the same step again) takes it empty and builds its own; the larger room
// is kept when both come back.
template <class T>
std::vector<T> TakeScratch(std::vector<T>& kept) {
  std::vector<T> list = std::move(kept);
  kept = {};
  list.clear();
  return list;
}

template <class T>
void GiveBackScratch(std::vector<T>& kept, std::vector<T>& list) {
  list.clear();
  if (list.capacity() > kept.capacity()) kept = std::move(list);
}

}  // namespace engine
