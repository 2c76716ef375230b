#pragma once
// A list of callbacks with stable handles, used by the engine's own notifications.
// (The game's multicast events are engine/core's Event; this stays internal to the platform layer.)
#include <functional>
#include <utility>
#include <vector>

namespace Mahjong {

template <typename... Args>
class Hooks {
 public:
  using Handle = int;

  Handle Add(std::function<void(Args...)> callback) {
    entries.push_back({++lastHandle, std::move(callback)});
    return lastHandle;
  }
  void Remove(Handle handle) {
    for (auto& entry : entries)
      if (entry.handle == handle) entry.callback = nullptr;
  }
  void Clear() {
    for (auto& entry : entries) entry.callback = nullptr;
  }
  bool HasListeners() const {
    for (const auto& entry : entries)
      if (entry.callback) return true;
    return false;
  }
  // Callbacks added while raising run from the next raise on; removed ones never run again.
  void Raise(Args... args) {
    const std::size_t count = entries.size();
    ++depth;
    for (std::size_t i = 0; i < count; ++i)
      if (auto callback = entries[i].callback) callback(args...);
    if (--depth == 0) std::erase_if(entries, [](const Entry& e) { return !e.callback; });
  }

 private:
  struct Entry {
    Handle handle;
    std::function<void(Args...)> callback;
  };
  std::vector<Entry> entries;
  Handle lastHandle = 0;
  int depth = 0;  // nested raises keep the list in place
};

}  // namespace Mahjong
