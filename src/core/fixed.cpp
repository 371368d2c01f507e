#include "core/fixed.hpp"

#include <array>
#include <bit>

#include "core/debug.hpp"

namespace skirmosim::fixed {

void debug_text(debug::DebugText& t, const Vec2& v) {
  t.record("Vec2").field("x", v.x).field("y", v.y);
}

namespace {

// ceil(16 sqrt(t + 1)) for t below 256.
constexpr std::array<std::int64_t, 256> ROOT_START = [] {
  std::array<std::int64_t, 256> out{};
  for (std::int64_t t = 0; t < 256; ++t) {
    std::int64_t r = 0;
    while (r * r < 256 * (t + 1)) ++r;
    out[static_cast<std::size_t>(t)] = r;
  }
  return out;
}();

}  // namespace

std::int64_t isqrt_from4(std::int64_t v) {
  // Newton's iteration downward from a start no smaller than the root; it ends on the exact
  // floor, as the iteration from v itself does, whose first step v + 1 bounds the domain. The
  // start comes from v's top 7 or 8 bits, v below (t + 1) << s, so it is within 2% of the root
  // and a few divisions reach it.
  (void)add(v, std::int64_t{1});
  // Unsigned from here: every iterate stays at least the root, at least 2, so x + v / x is
  // within a few times the root and the sums and halvings are those of the signed values.
  const auto u = static_cast<std::uint64_t>(v);
  const int bits = std::bit_width(u);
  const int s = bits > 8 ? (bits - 7) & ~1 : 0;
  const auto t = static_cast<std::size_t>(u >> s);
  std::uint64_t x = ((static_cast<std::uint64_t>(ROOT_START[t]) << (s / 2)) + 15) >> 4;
  // Above the floor each step goes strictly down, never below it; the floor is the first iterate
  // whose square is at most v, which a product tells without the step that would not go down.
  // The square stays below 2^64: x is within 2% of a root below 2^31.5.
  while (x * x > u) x = (x + u / x) / 2;
  return static_cast<std::int64_t>(x);
}

namespace {
constexpr i128 PI_Q40 = 3454217652358;  // pi * 2^40, rounded
constexpr i128 Q40_ONE = i128{1} << 40;
}  // namespace

std::int64_t sin_pi_frac(std::int64_t num, std::int64_t den) {
  require(den >= 1, "sin_pi_frac needs a positive denominator");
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
    term = neg(q) / (i128{2 * k} * (2 * k + 1));
    sum = add(sum, term);
  }
  const std::int64_t s20 = narrow<std::int64_t>(add(sum, i128{1} << 19) >> 20);
  return r >= den ? neg(s20) : s20;
}

namespace {
// Index into a 0..90 table and the sign for a whole degree.
std::size_t fold_degree(std::int64_t d, bool& negative) {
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
  const std::int64_t s = std::int64_t{ra} + rb;
  return d2 <= mul(s, s);
}

}  // namespace skirmosim::fixed
