#pragma once
// The units a pass over some of them names, asked of every live slot. A long list is asked through
// a flag a slot, as a search of the list for each slot would cost the list's length times the
// board's; a short one is searched.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace skirmosim::state {

class Listed {
 public:
  // `only`: the units named; none: every unit.
  explicit Listed(std::optional<std::span<const std::uint32_t>> only) : only_(only) {
    if (!only_ || only_->size() <= SEARCHED) return;
    std::uint32_t top = 0;
    for (const std::uint32_t i : *only_) top = std::max(top, i);
    flags_.assign(std::size_t{top} + 1, 0);
    for (const std::uint32_t i : *only_) flags_[i] = 1;
  }

  bool operator()(std::uint32_t i) const {
    if (!only_) return true;
    if (only_->size() <= SEARCHED)
      return std::find(only_->begin(), only_->end(), i) != only_->end();
    return i < flags_.size() && flags_[i] != 0;
  }

 private:
  static constexpr std::size_t SEARCHED = 16;
  std::optional<std::span<const std::uint32_t>> only_;
  std::vector<std::uint8_t> flags_;
};

}  // namespace skirmosim::state
