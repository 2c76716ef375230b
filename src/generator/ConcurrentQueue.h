#pragma once
// A first-in first-out queue that any thread may push to and pop from.
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

namespace Mahjong {

template <typename T>
class ConcurrentQueue {
 public:
  void Push(T value) {
    std::lock_guard lock(mutex);
    items.push_back(std::move(value));
  }
  std::optional<T> TryPop() {
    std::lock_guard lock(mutex);
    if (items.empty()) return std::nullopt;
    T value = std::move(items.front());
    items.pop_front();
    return value;
  }
  // Everything queued so far, oldest first; the queue is empty after.
  std::vector<T> Drain() {
    std::lock_guard lock(mutex);
    std::vector<T> out(std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
    items.clear();
    return out;
  }
  size_t Size() const {
    std::lock_guard lock(mutex);
    return items.size();
  }

 private:
  mutable std::mutex mutex;
  std::deque<T> items;
};

}  // namespace Mahjong
