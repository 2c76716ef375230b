#pragma once
// A multicast callback: any number of listeners, added and removed at any time; raising it with none
// does nothing. Listeners added or removed while it is being raised take effect from the next raise.
#include <functional>
#include <utility>
#include <vector>

namespace Mahjong {

template <typename... Args>
class Event {
 public:
  using Listener = std::function<void(Args...)>;

  // Returns a handle for Remove.
  int Add(Listener listener) {
    listeners.emplace_back(++lastId, std::move(listener));
    return lastId;
  }
  void Remove(int handle) {
    std::erase_if(listeners, [handle](const auto& entry) { return entry.first == handle; });
  }
  bool HasListeners() const { return !listeners.empty(); }
  void Raise(Args... args) const {
    if (listeners.empty()) return;
    const auto snapshot = listeners;
    for (const auto& [id, listener] : snapshot) listener(args...);
  }

 private:
  std::vector<std::pair<int, Listener>> listeners;
  int lastId = 0;
};

}  // namespace Mahjong
