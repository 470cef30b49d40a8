#pragma once
// A table of text records used like an array of strings that can also move
// a run of entries down one place in one step and, when keyed, find the
// first entry whose columns 1-9 hold a callsign without scanning.
//
// Entries are reached through a row of slot numbers: making room moves
// slot numbers, not strings. A keyed table keeps a hash of the 9-column key
// of every slot. Any entry handed out for writing is marked and its key is
// read again before the next lookup, so records may be written through the
// returned reference as before; only a reference kept across a lookup and
// written after it would be missed. Data only, as the state it holds.
#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kivo {

class RecordTable {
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
    Iter operator++(int) {
      Iter was = *this;
      ++index_;
      return was;
    }
    Iter& operator--() { return *this -= 1; }
    Iter operator--(int) {
      Iter was = *this;
      --index_;
      return was;
    }
    Iter& operator+=(difference_type n) {
      index_ += n;
      return *this;
    }
    Iter& operator-=(difference_type n) {
      index_ -= n;
      return *this;
    }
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

  // Columns 1-9 of a record, blank-padded, as one word and a byte.
  struct Key {
    uint64_t head = 0;
    uint8_t last = 0;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& k) const {
      uint64_t h = (k.head ^ (uint64_t{k.last} << 56)) * 0x9E3779B97F4A7C15ull;
      return static_cast<size_t>(h ^ (h >> 29));
    }
  };
  static constexpr uint32_t none = UINT32_MAX;

public:
  using value_type = std::string;
  using size_type = size_t;
  using iterator = Iter<RecordTable, std::string>;
  using const_iterator = Iter<const RecordTable, const std::string>;

  RecordTable() = default;
  // `size` entries of `width` blanks; a keyed table answers find().
  RecordTable(size_t size, size_t width, bool keyed) : width_(width), keyed_(keyed) { grow(size); }

  std::string& operator[](size_t i) {
    const uint32_t s = slotOf_[i];
    if (keyed_ && !dirty_[s]) {
      dirty_[s] = 1;
      touched_.push_back(s);
    }
    return slots_[s];
  }
  const std::string& operator[](size_t i) const { return slots_[slotOf_[i]]; }
  size_t size() const { return slotOf_.size(); }

  iterator begin() { return {this, 0}; }
  iterator end() { return {this, static_cast<std::ptrdiff_t>(size())}; }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, static_cast<std::ptrdiff_t>(size())}; }

  // Adds blank entries at the end until the table holds `size`.
  void grow(size_t size) {
    if (size <= slotOf_.size()) return;
    const size_t from = slotOf_.size();
    slots_.resize(size, std::string(width_, ' '));
    slotOf_.resize(size);
    entryOf_.resize(size);
    if (keyed_) {
      dirty_.resize(size, 0);
      key_.resize(size);
      indexed_.resize(size, 0);
      nextSame_.resize(size, none);
    }
    for (size_t i = from; i < size; ++i) {
      slotOf_[i] = static_cast<uint32_t>(i);
      entryOf_[i] = static_cast<uint32_t>(i);
    }
  }

  // Entries first+1..last move down one place each and the entry that was
  // at `first` ends up at `last`, as a run of swaps would leave them.
  void rotateDown(size_t first, size_t last) {
    if (first >= last || last >= size()) return;
    const uint32_t moved = slotOf_[first];
    std::memmove(&slotOf_[first], &slotOf_[first + 1], (last - first) * sizeof(uint32_t));
    slotOf_[last] = moved;
    for (size_t i = first; i <= last; ++i) entryOf_[slotOf_[i]] = static_cast<uint32_t>(i);
  }

  // Puts the entries in the order `from` gives: entry i becomes what entry
  // from[i] was. `from` must be a permutation of 0..size-1.
  void reorder(const std::vector<uint32_t>& from) {
    std::vector<uint32_t> slots(slotOf_.size());
    for (size_t i = 0; i < slots.size(); ++i) slots[i] = slotOf_[from[i]];
    slotOf_.swap(slots);
    for (size_t i = 0; i < slotOf_.size(); ++i) entryOf_[slotOf_[i]] = static_cast<uint32_t>(i);
  }

  // The storage number of entry i, the same for as long as the record is
  // in the table wherever it moves; and the entry that slot is at.
  uint32_t slotAt(size_t i) const { return slotOf_[i]; }
  size_t entryOfSlot(uint32_t slot) const { return entryOf_[slot]; }

  // The first entry 0..count whose columns 1-9 equal the call's first 9
  // characters, both read as blank-padded to 9; -1 when none.
  int find(std::string_view call, int count) const {
    if (count < 0) return -1;
    const size_t last = std::min(static_cast<size_t>(count), size() - 1);
    const Key key = keyOf(call);
    if (!keyed_ || isBlank(key)) {
      for (size_t i = 0; i <= last; ++i)
        if (keyOf((*this)[i]) == key) return static_cast<int>(i);
      return -1;
    }
    sync();
    const auto it = firstWithKey_.find(key);
    if (it == firstWithKey_.end()) return -1;
    size_t best = SIZE_MAX;
    for (uint32_t s = it->second; s != none; s = nextSame_[s])
      if (entryOf_[s] <= last && entryOf_[s] < best) best = entryOf_[s];
    return best == SIZE_MAX ? -1 : static_cast<int>(best);
  }

  // Equal when every entry is, wherever each is kept; entries one table
  // has past the other's end count as equal when blank.
  friend bool operator==(const RecordTable& a, const RecordTable& b) {
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i)
      if (a[i] != b[i]) return false;
    const RecordTable& longer = a.size() > b.size() ? a : b;
    for (size_t i = common; i < longer.size(); ++i)
      if (longer[i].find_first_not_of(' ') != std::string::npos) return false;
    return true;
  }

private:
  static Key keyOf(std::string_view text) {
    char k[9];
    for (size_t i = 0; i < 9; ++i) k[i] = i < text.size() ? text[i] : ' ';
    Key key;
    std::memcpy(&key.head, k, 8);
    key.last = static_cast<uint8_t>(k[8]);
    return key;
  }
  static bool isBlank(const Key& k) { return k == keyOf(""); }

  // Reads again the key of every slot handed out for writing since the
  // last lookup, and of those read at the last lookup (a reference taken
  // just before one lookup may be written just after it).
  void sync() const {
    for (uint32_t s : recent_) reindex(s);
    recent_.clear();
    for (uint32_t s : touched_) {
      dirty_[s] = 0;
      reindex(s);
      recent_.push_back(s);
    }
    touched_.clear();
  }

  void reindex(uint32_t s) const {
    const Key k = keyOf(slots_[s]);
    if (indexed_[s] && key_[s] == k) return;
    if (indexed_[s]) unlink(s);
    if (isBlank(k)) return;
    key_[s] = k;
    indexed_[s] = 1;
    auto [it, added] = firstWithKey_.try_emplace(k, s);
    nextSame_[s] = added ? none : it->second;
    it->second = s;
  }

  void unlink(uint32_t s) const {
    indexed_[s] = 0;
    auto it = firstWithKey_.find(key_[s]);
    if (it == firstWithKey_.end()) return;
    if (it->second == s) {
      if (nextSame_[s] == none) firstWithKey_.erase(it);
      else it->second = nextSame_[s];
    } else {
      for (uint32_t p = it->second; p != none; p = nextSame_[p])
        if (nextSame_[p] == s) {
          nextSame_[p] = nextSame_[s];
          break;
        }
    }
    nextSame_[s] = none;
  }

  size_t width_ = 0;
  bool keyed_ = false;
  std::vector<std::string> slots_;
  std::vector<uint32_t> slotOf_;   // entry i is kept in slots_[slotOf_[i]]
  std::vector<uint32_t> entryOf_;  // and slots_[s] is entry entryOf_[s]
  // The key index (keyed tables only).
  mutable std::vector<uint8_t> dirty_;
  mutable std::vector<uint32_t> touched_, recent_;
  mutable std::vector<Key> key_;
  mutable std::vector<uint8_t> indexed_;
  mutable std::vector<uint32_t> nextSame_;
  mutable std::unordered_map<Key, uint32_t, KeyHash> firstWithKey_;
};

}  // namespace kivo
