#pragma once
// A working column that one phase of a tick fills and later phases of the same tick read. No
// snapshot holds it, so what an earlier tick left there must never reach a result: the filler
// stamps the tick it filled the column for, and each reader names its own tick.

#include <cstdint>
#include <limits>
#include <source_location>
#include <vector>

#include "core/fault.hpp"

namespace skirmosim::state {

template <class T>
class Stamped : public std::vector<T> {
 public:
  using std::vector<T>::vector;
  using std::vector<T>::operator=;

  void filled_for(std::uint32_t tick) { tick_ = tick; }
  bool is_for(std::uint32_t tick) const { return tick_ == tick; }
  // The column as filled for the tick. One never filled holds nothing a phase wrote, as a battle's
  // first tick and a loaded one find it; one filled for another tick is our own fault, in every
  // build, for a compare a pass.
  const std::vector<T>& of(std::uint32_t tick,
                           std::source_location where = std::source_location::current()) const {
    if (tick_ != tick && tick_ != NEVER) [[unlikely]]
      fault("a working column was read in a later tick than it was filled for", where);
    return *this;
  }

 private:
  // No tick runs at the counter's top value, which the clock refuses to reach.
  static constexpr std::uint32_t NEVER = std::numeric_limits<std::uint32_t>::max();
  std::uint32_t tick_ = NEVER;
};

}  // namespace skirmosim::state
