#pragma once
// Integer geometry shared by every phase: lengths in subtiles, the point record, checked
// arithmetic, the integer square root and the fixed-point sine. Results are bit-exact on every
// platform; an overflow is an internal fault, never a wrap.

#include <array>
#include <concepts>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "core/fault.hpp"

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

// value × pct / 100, truncated toward zero; faults past 32 bits.
inline std::int32_t percent_of(std::int32_t value, std::int32_t pct) {
  return narrow<std::int32_t>(mul<std::int64_t>(value, pct) / 100);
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

// A point in subtiles as the card data's millitiles, each coordinate truncated toward zero, and
// a point in millitiles as subtiles.
inline Vec2 native(Vec2 v) { return {v.x / SUBTILE_PER_MILLITILE, v.y / SUBTILE_PER_MILLITILE}; }
inline Vec2 subtiles(Vec2 v) { return {millitiles(v.x), millitiles(v.y)}; }

void debug_text(debug::DebugText& t, const Vec2& v);

// ---- routines ----------------------------------------------------------------------------

// Newton's starting roots, ceil(32 sqrt(t + 1)) for t below 1024.
extern const std::array<std::uint16_t, 1024> ROOT_START;

// The root of a v of at least 4, below the largest i64.
[[gnu::always_inline]] inline std::int64_t isqrt_from4(std::int64_t v) {
  // Newton's iteration downward from a start no smaller than the root; it ends on the exact
  // floor, as the iteration from v itself does, whose first step v + 1 bounds the domain. The
  // start comes from v's top 9 or 10 bits, v below (t + 1) << s, so it is within 0.5% of the
  // root and one division mostly reaches it.
  (void)add(v, std::int64_t{1});
  // Unsigned from here: every iterate stays at least the root, at least 2, so x + v / x is
  // within a few times the root and the sums and halvings are those of the signed values.
  const auto u = static_cast<std::uint64_t>(v);
  // v is at least 4, so its leading zeros are counted without the zero case; `top` is the place
  // of its highest bit, one below the bits it takes.
  const int top = 63 ^ __builtin_clzll(u);
  const int s = (top > 8 ? top - 8 : 0) & ~1;
  const auto t = static_cast<std::size_t>(u >> s);
  // The root is below ROOT_START[t] << (s / 2) >> 5 before the shift truncates, so not after.
  std::uint64_t x = (static_cast<std::uint64_t>(ROOT_START[t]) << (s / 2)) >> 5;
  // Above the floor each step goes strictly down, never below it; the floor is the first iterate
  // whose square is at most v, which a product tells without the step that would not go down.
  // The square stays below 2^64: x is within 0.5% of a root below 2^31.5.
  while (x * x > u) x = (x + u / x) / 2;
  return static_cast<std::int64_t>(x);
}

// Floor of the square root; 0 for every v <= 0. v must be below the largest i64. Inline, root
// and all: the movement takes it for every unit several times a tick, where a call would cost
// about as much as the one division the root mostly needs.
inline std::int64_t isqrt(std::int64_t v) {
  if (v <= 0) return 0;
  if (v < 4) return 1;
  return isqrt_from4(v);
}

// sin(pi * num / den) in Q20, den >= 1 (a smaller den is an internal fault).
std::int64_t sin_pi_frac(std::int64_t num, std::int64_t den);

// True when the disc (a, ra) and the disc (b, rb) touch or overlap.
bool in_range_edge(Vec2 a, Vec2 b, std::int32_t ra, std::int32_t rb);

// Sine of whole degrees 0..90, nearest integer: Q10 (1024 = 1.0) and Q30 (2^30 = 1.0).
inline constexpr std::array<std::int16_t, 91> SIN_DEG_Q10 = {
    0,    18,   36,   54,   71,   89,   107,  125,  143,  160,  178,  195, 213, 230, 248,  265,
    282,  299,  316,  333,  350,  367,  384,  400,  416,  433,  449,  465, 481, 496, 512,  527,
    543,  558,  573,  587,  602,  616,  630,  644,  658,  672,  685,  698, 711, 724, 737,  749,
    761,  773,  784,  796,  807,  818,  828,  839,  849,  859,  868,  878, 887, 896, 904,  912,
    920,  928,  935,  943,  949,  956,  962,  968,  974,  979,  984,  989, 994, 998, 1002, 1005,
    1008, 1011, 1014, 1016, 1018, 1020, 1022, 1023, 1023, 1024, 1024,
};
inline constexpr std::array<std::int64_t, 91> SIN_DEG_Q30 = {
    0,          18739379,   37473049,   56195305,   74900443,   93582766,   112236583,  130856211,
    149435979,  167970228,  186453311,  204879599,  223243478,  241539355,  259761657,  277904834,
    295963357,  313931728,  331804471,  349576144,  367241333,  384794656,  402230767,  419544355,
    436730145,  453782903,  470697435,  487468587,  504091252,  520560366,  536870912,  553017922,
    568996477,  584801711,  600428808,  615873009,  631129609,  646193961,  661061475,  675727625,
    690187940,  704438018,  718473518,  732290163,  745883746,  759250125,  772385229,  785285058,
    797945680,  810363241,  822533958,  834454122,  846120104,  857528349,  868675383,  879557810,
    890172315,  900515665,  910584710,  920376381,  929887697,  939115760,  948057759,  956710970,
    965072759,  973140576,  980911966,  988384560,  995556083,  1002424350, 1008987269, 1015242840,
    1021189159, 1026824413, 1032146887, 1037154959, 1041847103, 1046221891, 1050277989, 1054014162,
    1057429273, 1060522280, 1063292242, 1065738315, 1067859754, 1069655912, 1071126243, 1072270298,
    1073087729, 1073578288, 1073741824,
};

// The table entry of a whole degree folded by quadrant: d mod 360 (non-negative), the second
// half turn negated, 91..179 mirrored onto 89..1. cos d is sin(d + 90).
std::int32_t sin_deg(std::int64_t d);      // Q10
std::int64_t sin_deg_q30(std::int64_t d);  // Q30

}  // namespace skirmosim::fixed

namespace skirmosim {
using fixed::Vec2;
}
