#pragma once
// The keys of a list, for a pass that asks of many members whether the list holds them. A few are
// scanned as they stand; past SCAN_MAX they are sorted once and searched, so no pass costs the
// product of two lengths. Kept in the battle's scratch, its storage outlives the pass.

#include <algorithm>
#include <cstddef>
#include <vector>

namespace skirmosim::state {

template <class K>
class KeySet {
 public:
  // Up to this many keys a scan is cheaper than sorting them.
  static constexpr std::size_t SCAN_MAX = 16;
  static constexpr std::size_t NONE = static_cast<std::size_t>(-1);

  // Whether a pass asking this many questions of a list this long pays for taking its keys: a
  // few questions, or a short list, cost less scanned and stay linear.
  static constexpr bool pays(std::size_t questions, std::size_t length) {
    return questions > SCAN_MAX && length > SCAN_MAX;
  }

  // Holds key(e) of every element of the list, each with its place there.
  template <class T, class Key>
  void assign(const std::vector<T>& list, Key key) {
    entries_.clear();
    for (std::size_t at = 0; at < list.size(); ++at) entries_.push_back(Entry{key(list[at]), at});
    settle();
  }
  // The same for the elements whose key is not empty (a std::optional).
  template <class T, class Key>
  void assign_some(const std::vector<T>& list, Key key) {
    entries_.clear();
    for (std::size_t at = 0; at < list.size(); ++at)
      if (const auto k = key(list[at])) entries_.push_back(Entry{*k, at});
    settle();
  }

  // The first place in the list that holds the key, or NONE.
  std::size_t first(K k) const {
    if (entries_.size() <= SCAN_MAX) {
      for (const Entry& e : entries_)
        if (e.key == k) return e.at;
      return NONE;
    }
    const auto e = std::lower_bound(entries_.begin(), entries_.end(), Entry{k, 0});
    return e != entries_.end() && e->key == k ? e->at : NONE;
  }

  bool contains(K k) const { return first(k) != NONE; }

  // The n-th place (from 0) in the list that holds the key, or NONE.
  std::size_t nth(K k, std::size_t n) const {
    if (entries_.size() <= SCAN_MAX) {
      for (const Entry& e : entries_)
        if (e.key == k && n-- == 0) return e.at;
      return NONE;
    }
    const auto e = std::lower_bound(entries_.begin(), entries_.end(), Entry{k, 0});
    if (static_cast<std::size_t>(entries_.end() - e) <= n || e[n].key != k) return NONE;
    return e[n].at;
  }

  // Calls f with every place that holds the key, in the list's order.
  template <class F>
  void each(K k, F f) const {
    if (entries_.size() <= SCAN_MAX) {
      for (const Entry& e : entries_)
        if (e.key == k) f(e.at);
      return;
    }
    for (auto e = std::lower_bound(entries_.begin(), entries_.end(), Entry{k, 0});
         e != entries_.end() && e->key == k; ++e)
      f(e->at);
  }

 private:
  struct Entry {
    K key;
    std::size_t at;
    friend auto operator<=>(const Entry&, const Entry&) = default;
  };
  void settle() {
    if (entries_.size() > SCAN_MAX) std::sort(entries_.begin(), entries_.end());
  }
  std::vector<Entry> entries_;
};

}  // namespace skirmosim::state
