/*
 * Computes sines and a disc overlap test in integers alone, and builds the table of starting roots
 * that isqrt_from4 reads. Both sine routes fold the angle into a quarter turn and put the sign
 * back last: sin_pi_frac sums a series, while the degree functions read tables.
 */
#include "core/fixed.hpp"

#include <array>

#include "core/debug.hpp"

namespace skirmosim::fixed {

void debug_text(debug::DebugText& t, const Vec2& v) {
  t.record("Vec2").field("x", v.x).field("y", v.y);
}

// Made at compile time: the least r with r * r at least 1024 (t + 1).
constinit const std::array<std::uint16_t, 1024> ROOT_START = [] {
  std::array<std::uint16_t, 1024> out{};
  for (std::uint32_t t = 0; t < 1024; ++t) {
    std::uint32_t r = 0;
    while (r * r < 1024 * (t + 1)) ++r;
    out[t] = static_cast<std::uint16_t>(r);
  }
  return out;
}();

namespace {
constexpr i128 PI_Q40 = 3454217652358;  // pi * 2^40, rounded
constexpr i128 Q40_ONE = i128{1} << 40;
}  // namespace

std::int64_t sin_pi_frac(std::int64_t num, std::int64_t den) {
  require(den >= 1, "sin_pi_frac needs a positive denominator");
  // One period is 2 * den. For 3/2, r is 3 of 4, c is 1 and the sine of a quarter turn comes back
  // negated, -1048576.
  const i128 period = mul(i128{den}, i128{2});
  i128 r = i128{num} % period;
  if (r < 0) r += period;
  i128 c = r < den ? r : r - den;
  if (2 * c > den) c = den - c;

  const i128 x = mul(c, PI_Q40) / den;
  i128 term = x;
  i128 sum = x;
  for (int k = 1; k <= 6; ++k) {
    const i128 p = mul(term, x) / Q40_ONE;
    const i128 q = mul(p, x) / Q40_ONE;
    // The divisors 6, then 20, build up 3!, 5! and so on; the sixth pass adds the x^13 term.
    term = neg(q) / (i128{2 * k} * (2 * k + 1));
    sum = add(sum, term);
  }
  const std::int64_t s20 = narrow<std::int64_t>(add(sum, i128{1} << 19) >> 20);
  return r >= den ? neg(s20) : s20;
}

namespace {
// Index into a 0..90 table and the sign for a whole degree.
std::size_t fold_degree(std::int64_t d, bool& negative) {
  // The remainder keeps the sign of d: -30 becomes 330, then 150 with the sign set, then row 30,
  // so sin_deg gives -512.
  std::int64_t a = d % 360;
  if (a < 0) a += 360;
  negative = a >= 180;
  if (negative) a -= 180;
  if (a > 90) a = 180 - a;
  return static_cast<std::size_t>(a);
}
}  // namespace

std::int32_t sin_deg(std::int64_t d) {
  bool negative;
  const std::int32_t v = SIN_DEG_Q10[fold_degree(d, negative)];
  return negative ? -v : v;
}

std::int64_t sin_deg_q30(std::int64_t d) {
  bool negative;
  const std::int64_t v = SIN_DEG_Q30[fold_degree(d, negative)];
  return negative ? -v : v;
}

bool in_range_edge(Vec2 a, Vec2 b, std::int32_t ra, std::int32_t rb) {
  const std::int64_t d2 = a.dist2(b);
  // Widened before adding, so the sum of two radii cannot overflow.
  const std::int64_t s = std::int64_t{ra} + rb;
  return d2 <= mul(s, s);
}

}  // namespace skirmosim::fixed
