#pragma once
// A multicast callback: any number of listeners, added and removed at any time; raising with none does
// nothing.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace Mahjong {

template <typename... Args>
class Event {
 public:
  using Listener = std::function<void(Args...)>;
  using Handle = std::uint64_t;

  Handle Add(Listener listener) {
    listeners.push_back({++lastHandle, std::move(listener)});
    return lastHandle;
  }
  // Removing an unknown or already removed handle does nothing.
  void Remove(Handle handle) {
    std::erase_if(listeners, [handle](const Entry& e) { return e.handle == handle; });
  }
  void Clear() { listeners.clear(); }
  bool HasListeners() const { return !listeners.empty(); }

  // Listeners added or removed by a listener take effect from the next raise.
  void Raise(Args... args) const {
    if (listeners.empty()) return;
    const std::vector<Entry> snapshot = listeners;
    for (const Entry& e : snapshot) e.listener(args...);
  }

 private:
  struct Entry {
    Handle handle;
    Listener listener;
  };
  std::vector<Entry> listeners;
  Handle lastHandle = 0;
};

}  // namespace Mahjong
