#pragma once
// A flag held in a whole byte. A packed flag costs a shift and a mask on every read, and the tick
// reads a body's flags dozens of times, so the flag columns the tick reads hold one byte a row.
// It reads and writes as a bool; it has no == of its own, so that a flag compared with a bool or
// another flag compares the two bools.

#include <vector>

namespace skirmosim {

struct Flag {
  bool v = false;
  constexpr Flag() = default;
  constexpr Flag(bool b) : v(b) {}
  constexpr operator bool() const { return v; }
};

// One flag a row.
using FlagColumn = std::vector<Flag>;

}  // namespace skirmosim
