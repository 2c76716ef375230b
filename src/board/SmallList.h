#pragma once
// A list that keeps its first N elements inline and moves to the heap only past them. Removal reports
// use it: most reports hold a few tiles, and building one must not allocate on the solver's hot path.
#include <algorithm>
#include <array>
#include <vector>

namespace Mahjong {

template <typename T, int N>
class SmallList {
 public:
  SmallList() = default;
  // Copies only the slots in use: the others were never written.
  SmallList(const SmallList& other) : spill(other.spill), count(other.count) { CopyInline(other); }
  SmallList(SmallList&& other) noexcept : spill(std::move(other.spill)), count(other.count) {
    CopyInline(other);
    other.count = 0;
  }
  SmallList& operator=(const SmallList& other) {
    if (this != &other) {
      spill = other.spill;
      count = other.count;
      CopyInline(other);
    }
    return *this;
  }
  SmallList& operator=(SmallList&& other) noexcept {
    if (this != &other) {
      spill = std::move(other.spill);
      count = other.count;
      CopyInline(other);
      other.count = 0;
    }
    return *this;
  }

  void Add(const T& value) {
    if (count < N) {
      inlineItems[size_t(count)] = value;
    } else {
      if (count == N) spill.assign(inlineItems.begin(), inlineItems.end());
      spill.push_back(value);
    }
    ++count;
  }
  int Count() const { return count; }
  bool Empty() const { return count == 0; }
  void Clear() {
    count = 0;
    spill.clear();
  }
  T& operator[](int i) { return Data()[i]; }
  const T& operator[](int i) const { return Data()[i]; }
  T* begin() { return Data(); }
  T* end() { return Data() + count; }
  const T* begin() const { return Data(); }
  const T* end() const { return Data() + count; }
  bool Contains(const T& value) const { return std::find(begin(), end(), value) != end(); }

 private:
  void CopyInline(const SmallList& other) {
    if (count <= N)
      std::copy(other.inlineItems.begin(), other.inlineItems.begin() + count, inlineItems.begin());
  }
  T* Data() { return count > N ? spill.data() : inlineItems.data(); }
  const T* Data() const { return count > N ? spill.data() : inlineItems.data(); }

  std::array<T, N> inlineItems;  // slots past the count are never read, so they need no zeroing
  std::vector<T> spill;
  int count = 0;
};

}  // namespace Mahjong
