#pragma once
// A fixed table of text records that is used like std::array<std::string, N>
// but can move a run of entries down one place in one step: the entries are
// reached through a row of slot numbers, so making room in a full list of
// 60 moves 60 bytes instead of 60 strings. Data only, as the state it holds.
#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>

namespace kivo {

template <size_t N>
class RecordTable {
  static_assert(N <= 256, "slot numbers are bytes");

  template <typename Table, typename Value>
  class Iter {
  public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = std::string;
    using difference_type = std::ptrdiff_t;
    using pointer = Value*;
    using reference = Value&;

    Iter() = default;
    Iter(Table* table, difference_type index) : table_(table), index_(index) {}
    reference operator*() const { return (*table_)[static_cast<size_t>(index_)]; }
    pointer operator->() const { return &**this; }
    reference operator[](difference_type n) const { return *(*this + n); }
    Iter& operator++() { return *this += 1; }
    Iter operator++(int) { Iter was = *this; ++index_; return was; }
    Iter& operator--() { return *this -= 1; }
    Iter operator--(int) { Iter was = *this; --index_; return was; }
    Iter& operator+=(difference_type n) { index_ += n; return *this; }
    Iter& operator-=(difference_type n) { index_ -= n; return *this; }
    friend Iter operator+(Iter it, difference_type n) { return it += n; }
    friend Iter operator+(difference_type n, Iter it) { return it += n; }
    friend Iter operator-(Iter it, difference_type n) { return it -= n; }
    friend difference_type operator-(const Iter& a, const Iter& b) { return a.index_ - b.index_; }
    friend bool operator==(const Iter& a, const Iter& b) { return a.index_ == b.index_; }
    friend auto operator<=>(const Iter& a, const Iter& b) { return a.index_ <=> b.index_; }

  private:
    Table* table_ = nullptr;
    difference_type index_ = 0;
  };

public:
  using value_type = std::string;
  using size_type = size_t;
  using iterator = Iter<RecordTable, std::string>;
  using const_iterator = Iter<const RecordTable, const std::string>;

  RecordTable() {
    for (size_t i = 0; i < N; ++i) slotOf_[i] = static_cast<uint8_t>(i);
  }

  std::string& operator[](size_t i) { return slots_[slotOf_[i]]; }
  const std::string& operator[](size_t i) const { return slots_[slotOf_[i]]; }
  static constexpr size_t size() { return N; }

  iterator begin() { return {this, 0}; }
  iterator end() { return {this, static_cast<std::ptrdiff_t>(N)}; }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, static_cast<std::ptrdiff_t>(N)}; }

  // Entries first+1..last move down one place each and the entry that was
  // at `first` ends up at `last`, as a run of swaps would leave them.
  void rotateDown(size_t first, size_t last) {
    if (first >= last || last >= N) return;
    const uint8_t moved = slotOf_[first];
    std::memmove(&slotOf_[first], &slotOf_[first + 1], last - first);
    slotOf_[last] = moved;
  }

  // Equal when every entry is, wherever each is kept.
  friend bool operator==(const RecordTable& a, const RecordTable& b) {
    for (size_t i = 0; i < N; ++i)
      if (a[i] != b[i]) return false;
    return true;
  }

private:
  std::array<std::string, N> slots_;
  std::array<uint8_t, N> slotOf_;  // entry i is kept in slots_[slotOf_[i]]
};

}  // namespace kivo
