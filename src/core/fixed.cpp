#include "core/fixed.hpp"

#include <algorithm>
#include <array>

#include "core/debug.hpp"

namespace skirmosim::fixed {

void debug_text(debug::DebugText& t, const Vec2& v) {
  t.record("Vec2").field("x", v.x).field("y", v.y);
}

namespace {

// ceil(32 sqrt(t + 1)) for t below 1024.
constexpr std::array<std::uint16_t, 1024> ROOT_START = [] {
  std::array<std::uint16_t, 1024> out{};
  for (std::uint32_t t = 0; t < 1024; ++t) {
    std::uint32_t r = 0;
    while (r * r < 1024 * (t + 1)) ++r;
    out[t] = static_cast<std::uint16_t>(r);
  }
  return out;
}();

}  // namespace

std::int64_t isqrt_from4(std::int64_t v) {
  // Newton's iteration downward from a start no smaller than the root; it ends on the exact
  // floor, as the iteration from v itself does, whose first step v + 1 bounds the domain. The
  // start comes from v's top 9 or 10 bits, v below (t + 1) << s, so it is within 0.5% of the
  // root and one division mostly reaches it.
  (void)add(v, std::int64_t{1});
  // Unsigned from here: every iterate stays at least the root, at least 2, so x + v / x is
  // within a few times the root and the sums and halvings are those of the signed values.
  const auto u = static_cast<std::uint64_t>(v);
  // v is at least 4, so its leading zeros are counted without the zero case.
  const int bits = 64 - __builtin_clzll(u);
  const int s = std::max(bits - 9, 0) & ~1;
  const auto t = static_cast<std::size_t>(u >> s);
  // The root is below ROOT_START[t] << (s / 2) >> 5 before the shift truncates, so not after.
  std::uint64_t x = (static_cast<std::uint64_t>(ROOT_START[t]) << (s / 2)) >> 5;
  // Above the floor each step goes strictly down, never below it; the floor is the first iterate
  // whose square is at most v, which a product tells without the step that would not go down.
  // The square stays below 2^64: x is within 0.5% of a root below 2^31.5.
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
