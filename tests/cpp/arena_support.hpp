#pragma once
// The shipped arena, built once for the tests that plan on it, and its half-cell centres.

#include "core/arena.hpp"

namespace arena_test {

inline const skirmosim::Arena& A() {
  static const skirmosim::Arena a = skirmosim::Arena::shipped();
  return a;
}

inline skirmosim::Vec2 centre(std::int32_t col, std::int32_t row) {
  return A().half_to_subtile_center(col, row);
}

}  // namespace arena_test
