#pragma once

#include <memory>
#include <vector>

namespace engine {

// A list of callbacks that a call runs while the callbacks may change it: a run holds the list
// as it was (a count, not a copy of every callback and what it captured), and a change makes a
// new list for the runs after it. Callbacks are added when things are set up, not in play.
template <class T>
class SharedList {
 public:
  void Add(T item) {
    auto changed =
        items_ ? std::make_shared<std::vector<T>>(*items_) : std::make_shared<std::vector<T>>();
    changed->push_back(std::move(item));
    items_ = std::move(changed);
  }
  void Clear() { items_.reset(); }

  // Calls `each` on every item of the list as it is now, whatever the items do to the list.
  template <class Each>
  void ForEach(Each&& each) const {
    const std::shared_ptr<const std::vector<T>> held = items_;
    if (!held) return;
    for (const T& item : *held) each(item);
  }

 private:
  std::shared_ptr<const std::vector<T>> items_;
};

}  // namespace engine
