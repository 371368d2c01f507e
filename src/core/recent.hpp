#pragma once
// The last few answers of a costly pure function of a small key: a key asked again while it is
// among the last N asked takes its kept answer, and a new key evicts the oldest.

#include <array>
#include <cstddef>

namespace skirmosim {

template <class Key, class Value, std::size_t N = 4>
class Recent {
 public:
  template <class Find>
  Value ask(const Key& key, Find&& find) {
    for (std::size_t k = 0; k < used_; ++k)
      if (kept_[k].key == key) return kept_[k].value;
    const Value value = find(key);
    kept_[next_] = {key, value};
    next_ = (next_ + 1) % N;
    if (used_ < N) ++used_;
    return value;
  }

 private:
  struct Entry {
    Key key{};
    Value value{};
  };
  std::array<Entry, N> kept_{};
  std::size_t next_ = 0, used_ = 0;
};

}  // namespace skirmosim
