#pragma once
// A list whose capacity is fixed at creation: it never grows and never gives its storage back, so the
// boards that the solver and the dealer replay many times allocate nothing per move.
#include <algorithm>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "board/Extensions.h"

namespace Mahjong {

template <typename T>
class FixedList {
 public:
  // Reading slot i through a writable list; assigning to it writes (with the writer's bounds message).
  class Slot {
   public:
    operator const T&() const { return list->Get(index); }
    Slot& operator=(const T& value) {
      list->Set(index, value);
      return *this;
    }
    Slot& operator=(const Slot& other) { return *this = static_cast<const T&>(other); }
    const T& operator->() const requires std::is_pointer_v<T> { return list->Get(index); }

   private:
    friend class FixedList;
    Slot(FixedList* l, int i) : list(l), index(i) {}
    FixedList* list;
    int index;
  };

  // Out of line, so that Add stays small enough to inline in the boards' loops.
  [[noreturn, gnu::noinline, gnu::cold]] void ThrowFull() const {
    throw std::out_of_range("FixedList is full at " + std::to_string(MaxLength()) + " elements");
  }

  explicit FixedList(int maxLength) : array(static_cast<size_t>(maxLength > 0 ? maxLength : 0)) {}

  int MaxLength() const { return static_cast<int>(array.size()); }
  int Count() const { return currentIndex; }

  // Fails with "Out of bound" at or beyond the count.
  const T& Get(int i) const {
    if (static_cast<unsigned>(i) >= static_cast<unsigned>(currentIndex))
      throw std::out_of_range("Out of bound");
    return array[static_cast<size_t>(i)];
  }
  // Fails with "Out of bound: <i>" at or beyond the count; nothing changes then.
  void Set(int i, const T& value) {
    if (static_cast<unsigned>(i) >= static_cast<unsigned>(currentIndex))
      throw std::out_of_range("Out of bound: " + std::to_string(i));
    array[static_cast<size_t>(i)] = value;
  }
  const T& operator[](int i) const { return Get(i); }
  Slot operator[](int i) { return Slot(this, i); }

  // Every caller sizes its list for the largest board; adding to a full list is the caller's fault.
  void Add(const T& element) {
    if (currentIndex >= MaxLength()) [[unlikely]]
      ThrowFull();
    array[static_cast<size_t>(currentIndex++)] = element;
  }

  // The elements after index move down one place. The caller passes index < Count.
  void RemoveAt(int index) {
    if (static_cast<unsigned>(index) >= static_cast<unsigned>(currentIndex)) return;
    std::move(array.begin() + index + 1, array.begin() + currentIndex, array.begin() + index);
    array[size_t(--currentIndex)] = T{};
  }

  // Removes the first element equal to element (for pointers: the same object).
  void Remove(const T& element) {
    const int i = IndexOf(element);
    if (i >= 0) RemoveAt(i);
  }

  int IndexOf(const T& element) const {
    const auto end = array.begin() + currentIndex;
    const auto it = std::find(array.begin(), end, element);
    return it == end ? -1 : int(it - array.begin());
  }
  bool Contains(const T& element) const { return IndexOf(element) >= 0; }

  // Empties slot i of the storage (any slot below the capacity); the count is unchanged.
  void ClearAt(int i) {
    if (static_cast<unsigned>(i) < array.size()) array[size_t(i)] = T{};
  }

  // Empties the used slots; the capacity stays allocated.
  void Clear() {
    for (int i = 0; i < currentIndex; ++i) array[size_t(i)] = T{};
    currentIndex = 0;
  }

  // A uniform random permutation of the elements (Extensions::rng).
  void Shuffle() { Extensions::Shuffle(array, currentIndex); }

  std::vector<T> ToList() const { return std::vector<T>(begin(), end()); }
  std::vector<T> ToArray() const { return ToList(); }

  // Slot i becomes other[i] below other's count, the slots this list used beyond it are emptied, and the
  // count becomes other's. Only the slots in use are written: the dealer copies a group back and forth
  // for every test of it, and a group is a few tiles of a list sized for the largest board.
  void Copy(const FixedList& other) {
    if (other.currentIndex > MaxLength())
      throw std::out_of_range("FixedList::Copy of " + std::to_string(other.currentIndex) +
                              " elements into a capacity of " + std::to_string(MaxLength()));
    std::copy(other.array.begin(), other.array.begin() + other.currentIndex, array.begin());
    for (int i = other.currentIndex; i < currentIndex; ++i) array[size_t(i)] = T{};
    currentIndex = other.currentIndex;
  }

  // Unchecked iteration over the elements, for hot loops.
  const T* begin() const { return array.data(); }
  const T* end() const { return array.data() + currentIndex; }
  T* begin() { return array.data(); }
  T* end() { return array.data() + currentIndex; }
  const T* Data() const { return array.data(); }
  T* Data() { return array.data(); }

  // The storage and the count; slots at and beyond the count are empty or stale.
  std::vector<T> array;
  int currentIndex = 0;
};

}  // namespace Mahjong
