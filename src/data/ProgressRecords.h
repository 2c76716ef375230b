#pragma once
// Progress records and the id-keyed map that keeps them in the order they entered it, which is the
// order the list files store them in.
#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Mahjong {

struct PackData {
  int Id = 0;
  int TotalCompletedMap = 0;  // levels of the pack won at least once
  int TotalStar = 0;          // sum of the best stars of those levels
  friend bool operator==(const PackData&, const PackData&) = default;
};

struct LevelData {
  int Id = 0;
  int Star = -1;  // best stars earned; -1 until the first win is recorded
  int FinishedCount = 0;
  friend bool operator==(const LevelData&, const LevelData&) = default;
};

template <typename V>
class IdMap {
 public:
  V* Find(int id) {
    const auto it = index.find(id);
    return it == index.end() ? nullptr : &items[it->second].second;
  }
  const V* Find(int id) const { return const_cast<IdMap*>(this)->Find(id); }
  bool Contains(int id) const { return index.count(id) != 0; }

  // Adds a record under a new id and returns it; an id already present keeps its record (false).
  bool TryAdd(int id, const V& value) {
    if (!index.emplace(id, items.size()).second) return false;
    items.emplace_back(id, value);
    return true;
  }
  // The record under id, added with the default value when missing.
  V& GetOrAdd(int id) {
    TryAdd(id, V{});
    return *Find(id);
  }

  std::size_t size() const { return items.size(); }
  bool empty() const { return items.empty(); }
  auto begin() const { return items.begin(); }
  auto end() const { return items.end(); }
  void clear() {
    items.clear();
    index.clear();
  }
  friend bool operator==(const IdMap& a, const IdMap& b) { return a.items == b.items; }

 private:
  std::vector<std::pair<int, V>> items;
  std::unordered_map<int, std::size_t> index;
};

}  // namespace Mahjong
