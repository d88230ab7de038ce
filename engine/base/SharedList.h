#pragma once

#include <memory>
#include <vector>

namespace engine {

// A list of callbacks that a call runs while the callbacks may change it: a run holds the list
// as it was (a count, not a copy of every callback and what it captured), and a change made
// while a run holds the list makes a new list for the runs after it. A change made while no
// run holds it is made in place, in the room the list already has: an object set up again
// (a button of a scene built again) clears its list and adds the same callbacks without going
// to the heap for the list. Callbacks are added when things are set up, not in play.
template <class T>
class SharedList {
 public:
  void Add(T item) {
    if (!items_) {
      items_ = std::make_shared<std::vector<T>>();
    } else if (items_.use_count() > 1) {
      items_ = std::make_shared<std::vector<T>>(*items_);
    }
    items_->push_back(std::move(item));
  }
  void Clear() {
    if (items_ && items_.use_count() == 1) {
      items_->clear();
    } else {
      items_.reset();
    }
  }

  // Calls `each` on every item of the list as it is now, whatever the items do to the list.
  template <class Each>
  void ForEach(Each&& each) const {
    const std::shared_ptr<const std::vector<T>> held = items_;
    if (!held) return;
    for (const T& item : *held) each(item);
  }

 private:
  std::shared_ptr<std::vector<T>> items_;
};

}  // namespace engine
