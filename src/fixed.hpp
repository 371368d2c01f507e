#pragma once
// Integer geometry shared by every phase: lengths in subtiles, the point record, checked
// arithmetic, the integer square root and the fixed-point sine. Results are bit-exact on every
// platform; an overflow is an internal fault, never a wrap.

#include <concepts>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "fault.hpp"

namespace skirmosim::debug {
class DebugText;
}

namespace skirmosim::fixed {

inline constexpr std::int32_t SUBTILE = 18000;  // subtiles a tile
inline constexpr std::int32_t SUBTILE_PER_MILLITILE = 18;
inline constexpr std::int32_t SUBTILE_PER_CENTITILE = 180;
inline constexpr std::int32_t HALF_CELL = 9000;  // the arena's half cell
inline constexpr std::int64_t Q20_ONE = std::int64_t{1} << 20;

using i128 = __int128;

// ---- checked arithmetic ------------------------------------------------------------------
// Each helper faults on overflow. The type is the type of the arguments (both the same).

template <class T>
concept CheckedInt = std::integral<T> || std::same_as<T, i128>;

template <CheckedInt T>
inline T add(T a, T b) {
  T r;
  if (__builtin_add_overflow(a, b, &r)) [[unlikely]]
    fault("integer overflow in an addition");
  return r;
}

template <CheckedInt T>
inline T sub(T a, T b) {
  T r;
  if (__builtin_sub_overflow(a, b, &r)) [[unlikely]]
    fault("integer overflow in a subtraction");
  return r;
}

template <CheckedInt T>
inline T mul(T a, T b) {
  T r;
  if (__builtin_mul_overflow(a, b, &r)) [[unlikely]]
    fault("integer overflow in a multiplication");
  return r;
}

template <CheckedInt T>
inline T neg(T a) {
  T r;
  if (__builtin_sub_overflow(T{0}, a, &r)) [[unlikely]]
    fault("integer overflow in a negation");
  return r;
}

// Division truncating toward zero; faults on a zero divisor and on MIN / -1.
template <CheckedInt T>
inline T div(T a, T b) {
  if (b == 0) [[unlikely]]
    fault("division by zero");
  if constexpr (std::is_signed_v<T> || std::same_as<T, i128>) {
    if (b == T{-1}) return neg(a);
  }
  return a / b;
}

// Remainder with the sign of the dividend; faults on a zero divisor.
template <CheckedInt T>
inline T rem(T a, T b) {
  if (b == 0) [[unlikely]]
    fault("division by zero");
  if constexpr (std::is_signed_v<T> || std::same_as<T, i128>) {
    if (b == T{-1}) return 0;
  }
  return a % b;
}

// Division rounding toward negative infinity; faults on a zero divisor and on MIN / -1.
template <CheckedInt T>
inline T floor_div(T a, T b) {
  const T q = div(a, b);
  return (q * b != a && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Converts between integer types; faults when the value does not fit.
template <std::integral To, CheckedInt From>
inline To narrow(From v) {
  To r;
  if (__builtin_add_overflow(v, 0, &r)) [[unlikely]]
    fault("integer out of range in a conversion");
  return r;
}

// Card-data distances into subtiles.
inline std::int32_t millitiles(std::int32_t v) { return mul(v, SUBTILE_PER_MILLITILE); }
inline std::int32_t centitiles(std::int32_t v) { return mul(v, SUBTILE_PER_CENTITILE); }
inline std::int32_t tiles(std::int32_t v) { return mul(v, SUBTILE); }

// ---- points ------------------------------------------------------------------------------

struct Vec2 {
  std::int32_t x = 0;
  std::int32_t y = 0;

  // Checked componentwise, x first.
  Vec2 add(Vec2 b) const { return {fixed::add(x, b.x), fixed::add(y, b.y)}; }
  Vec2 sub(Vec2 b) const { return {fixed::sub(x, b.x), fixed::sub(y, b.y)}; }
  // x*x + y*y; each square fits 64 bits, the sum is checked.
  std::int64_t len2() const { return fixed::add(std::int64_t{x} * x, std::int64_t{y} * y); }
  // The differences are checked 32-bit subtractions, before any squaring.
  std::int64_t dist2(Vec2 b) const { return sub(b).len2(); }

  friend Vec2 operator+(Vec2 a, Vec2 b) { return a.add(b); }
  friend Vec2 operator-(Vec2 a, Vec2 b) { return a.sub(b); }
  friend bool operator==(Vec2, Vec2) = default;
};

void debug_text(debug::DebugText& t, const Vec2& v);

// ---- routines ----------------------------------------------------------------------------

// Floor of the square root; 0 for every v <= 0. v must be below the largest i64.
std::int64_t isqrt(std::int64_t v);

// sin(pi * num / den) in Q20, den >= 1 (a smaller den is an internal fault).
std::int64_t sin_pi_frac(std::int64_t num, std::int64_t den);

// True when the disc (a, ra) and the disc (b, rb) touch or overlap.
bool in_range_edge(Vec2 a, Vec2 b, std::int32_t ra, std::int32_t rb);

}  // namespace skirmosim::fixed

namespace skirmosim {
using fixed::Vec2;
}
