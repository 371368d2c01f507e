#include "core/lib.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

#include "core/debug.hpp"

namespace lib_test {

using namespace skirmosim;

namespace {

// The published PCG32 reference: srandom(initstate, initseq), then random().
struct Reference {
  std::uint64_t state = 0, inc = 0;
  Reference(std::uint64_t initstate, std::uint64_t initseq) {
    inc = (initseq << 1u) | 1u;
    next();
    state += initstate;
    next();
  }
  std::uint32_t next() {
    std::uint64_t old = state;
    state = old * 6364136223846793005ULL + inc;
    std::uint32_t xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    std::uint32_t rot = static_cast<std::uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((-rot) & 31));
  }
};

TEST(Rng, ReferenceItselfMatchesThePublishedDemoStream) {
  Reference r(42, 54);
  const std::uint32_t want[] = {0xa15c02b7, 0x7b47f409, 0xba1d3330,
                                0x83d2f293, 0xbfa4784b, 0xcbed606e};
  for (std::uint32_t w : want) EXPECT_EQ(r.next(), w);
}

TEST(Rng, SeedingEqualsReferenceSeededWithSeedTwice) {
  const std::uint64_t seeds[] = {0, 1, 7, 12345, 0xDEADBEEFCAFEF00DULL, ~0ULL};
  for (std::uint64_t s : seeds) {
    Rng rng = Rng::seeded(s);
    Reference ref(s, s);
    EXPECT_EQ(rng.state, ref.state) << s;
    EXPECT_EQ(rng.inc, ref.inc) << s;
    EXPECT_EQ(rng.state, s * 0x8F5DC87E5C07D89ULL + 0x5851F42D4C957F2EULL) << s;
    for (int i = 0; i < 100; ++i) ASSERT_EQ(rng.next_u32(), ref.next()) << s << " draw " << i;
  }
}

TEST(Rng, SeedZeroAndKnownOutputs) {
  Rng r = Rng::seeded(0);
  EXPECT_EQ(r.inc, 1u);
  EXPECT_EQ(r.state, 0x5851F42D4C957F2EULL);
  const std::uint32_t want0[] = {3837872008u, 932996374u, 1548399547u, 1612522464u, 473443212u};
  for (std::uint32_t w : want0) EXPECT_EQ(r.next_u32(), w);
  Rng s = Rng::seeded(12345);
  const std::uint32_t want[] = {3438556362u, 1751610517u, 3677906810u, 28897141u, 202059502u};
  for (std::uint32_t w : want) EXPECT_EQ(s.next_u32(), w);
}

TEST(Rng, BelowDrawCounts) {
  Rng r = Rng::seeded(3);
  Rng before = r;
  EXPECT_EQ(r.below(0), 0u);
  EXPECT_EQ(r, before);  // no draw
  EXPECT_EQ(r.below(1), 0u);
  before.next_u32();
  EXPECT_EQ(r, before);  // exactly one draw
}

TEST(Rng, BelowRejectsAndMatchesKnownStream) {
  // With a bound of 3e9 the rejection threshold is 2^32 - 3e9: a third of draws are rejected.
  Rng r = Rng::seeded(5);
  const std::uint32_t want[] = {1919132652u, 1829501154u, 1090287947u, 1989168415u,
                                2024046393u, 1997001979u, 1602984263u, 2466057779u};
  for (std::uint32_t w : want) EXPECT_EQ(r.below(3000000000u), w);
  EXPECT_EQ(r.state, 0x70caceb0e6024735ULL);

  Rng a = Rng::seeded(9), b = Rng::seeded(9);
  for (int i = 0; i < 1000; ++i) {
    const std::uint32_t n = 1 + static_cast<std::uint32_t>(i) * 4294967u;
    const std::uint32_t t = (0u - n) % n;
    std::uint32_t x;
    do x = b.next_u32();
    while (x < t);
    ASSERT_EQ(a.below(n), x % n);
    ASSERT_EQ(a, b);
  }
}

TEST(Rng, ShuffleKnownPermutations) {
  struct Case {
    std::uint64_t seed;
    std::vector<int> want;
    std::uint64_t state_after;
  };
  const Case cases[] = {
      {0, {5, 4, 9, 1, 2, 6, 0, 3, 7, 8}, 0x6c0356a743cf3fcfULL},
      {1, {6, 3, 5, 4, 8, 0, 1, 7, 2, 9}, 0x48412345b8caf76ULL},
      {99, {1, 6, 2, 5, 9, 7, 3, 8, 4, 0}, 0x65cbde3772116d64ULL},
  };
  for (const Case& c : cases) {
    Rng r = Rng::seeded(c.seed);
    std::vector<int> v(10);
    std::iota(v.begin(), v.end(), 0);
    r.shuffle(v);
    EXPECT_EQ(v, c.want) << c.seed;
    EXPECT_EQ(r.state, c.state_after) << c.seed;
  }
}

TEST(Rng, ShuffleOfShortListsDrawsNothing) {
  for (std::size_t n : {0u, 1u}) {
    Rng r = Rng::seeded(77);
    const Rng before = r;
    std::vector<int> v(n, 4);
    r.shuffle(v);
    EXPECT_EQ(r, before);
    EXPECT_EQ(v, std::vector<int>(n, 4));
  }
  Rng r = Rng::seeded(77);
  std::vector<int> two{1, 2};
  r.shuffle(two);
  Rng once = Rng::seeded(77);
  once.next_u32();
  EXPECT_EQ(r, once);  // a bound of 2 never rejects
}

TEST(ClientRng, SeededFromBattleGeneratorNeverZero) {
  Rng battle = Rng::seeded(0);
  ClientRng c = ClientRng::seeded_from(battle);
  EXPECT_EQ(c.state, 3837872008u | 1u);
  EXPECT_EQ(battle.state, Rng::seeded(0).state * Rng::MULTIPLIER + 1);
}

TEST(ClientRng, StepsAndDraws) {
  // Hand-stepped xorshift: 1 -> 1 ^ 1<<13 = 0x2001; >>17 (arithmetic) adds nothing;
  // then ^ <<5 = 0x2001 ^ 0x40020 = 0x42021.
  ClientRng c{1};
  c.advance();
  EXPECT_EQ(c.state, 0x42021u);

  // A zero state continues from all ones: x = -1; x ^= x<<13 -> 0x1FFF; x ^= x>>17 -> 0x1FFF;
  // x ^= x<<5 -> 0x1FFF ^ 0x3FFE0 = 0x3E01F.
  ClientRng z{0};
  z.advance();
  EXPECT_EQ(z.state, 0x3E01Fu);
  ClientRng z2{0};
  EXPECT_EQ(z2.below(1000), 0x3E01Fu % 1000);

  // The arithmetic shift copies the sign bit: 0x80000000 -> x ^= x<<13 keeps it;
  // x>>17 sign-extends to 0xFFFFC000.
  ClientRng s{0x80000000u};
  s.advance();
  std::uint32_t x = 0x80000000u;
  x ^= x << 13;
  x ^= 0xFFFFC000u;
  x ^= x << 5;
  EXPECT_EQ(s.state, x);

  // A negative state draws by its magnitude.
  ClientRng n{0x3E01Fu};
  ClientRng m = n;
  m.advance();
  const auto sv = static_cast<std::int32_t>(m.state);
  const std::uint32_t mag = sv < 0 ? static_cast<std::uint32_t>(-static_cast<std::int64_t>(sv))
                                   : static_cast<std::uint32_t>(sv);
  EXPECT_EQ(n.below(977), mag % 977);
  EXPECT_THROW(n.below(0), Fault);
}

TEST(Rng, Stream) {
  EXPECT_TRUE(rng_stream(0, 0).empty());
  EXPECT_EQ(rng_stream(0, 3), (std::vector<std::uint32_t>{3837872008u, 932996374u, 1548399547u}));
  Rng r = Rng::seeded(~0ULL);
  for (std::uint32_t v : rng_stream(~0ULL, 50)) EXPECT_EQ(v, r.next_u32());
  EXPECT_THROW(rng_stream(1, ~0ULL), Fault);
}

TEST(Identities, DebugText) {
  EXPECT_EQ(debug::debug_string(EntityId{3, 7}), "EntityId { index: 3, generation: 7 }");
  EXPECT_EQ(debug::debug_string(Team::Blue), "Blue");
  EXPECT_EQ(debug::debug_string(Team::Red), "Red");
  EXPECT_EQ(debug::debug_string(std::optional<EntityId>{}), "None");
  EXPECT_EQ(debug::debug_string(Rng{~0ULL, 1}), "Rng { state: 18446744073709551615, inc: 1 }");
  EXPECT_LT(team_index(Team::Blue), team_index(Team::Red));
}

}  // namespace

}  // namespace lib_test
