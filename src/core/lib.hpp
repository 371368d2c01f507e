#pragma once
// The identities every record shares: entity handles, sides, and the battle's random streams.

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace skirmosim::debug {
class DebugText;
}

namespace skirmosim {

// A handle of an entity row: the row and the generation it had when the id was issued. A row's
// generation advances each time the row is reused, so an id outlives its entity only as stale.
struct EntityId {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;
  friend bool operator==(EntityId, EntityId) = default;
};

// The id as one number, equal exactly when the ids are: the key of a set of ids.
inline constexpr std::uint64_t id_key(EntityId id) {
  return std::uint64_t{id.index} << 32 | id.generation;
}

// Side of the battle; the value indexes per-team pairs and orders Blue before Red.
enum class Team : std::uint8_t { Blue = 0, Red = 1 };

inline constexpr std::size_t team_index(Team t) { return static_cast<std::size_t>(t); }
inline constexpr Team team_of_index(std::size_t i) { return i == 0 ? Team::Blue : Team::Red; }
const char* team_name(Team t);

// PCG32, XSH-RR output. Arithmetic wraps modulo 2^64; inc is always odd.
struct Rng {
  static constexpr std::uint64_t MULTIPLIER = 6364136223846793005ULL;

  std::uint64_t state = 0;
  std::uint64_t inc = 1;

  // The reference seeding with the seed as both initial state and stream selector.
  static constexpr Rng seeded(std::uint64_t seed) {
    Rng r;
    r.inc = 2 * seed + 1;
    r.state = (3 * seed + 1) * MULTIPLIER + r.inc;
    return r;
  }

  // Output of the current state, then one step.
  constexpr std::uint32_t next_u32() {
    const std::uint64_t old = state;
    state = old * MULTIPLIER + inc;
    const auto x = static_cast<std::uint32_t>(((old >> 18) ^ old) >> 27);
    const auto r = static_cast<std::uint32_t>(old >> 59);
    return (x >> r) | (x << ((32 - r) & 31));
  }

  // Uniform in 0 .. n-1 by rejection (0 without a draw when n is 0).
  constexpr std::uint32_t below(std::uint32_t n) {
    if (n == 0) return 0;
    const std::uint32_t t = (0u - n) % n;
    for (;;) {
      const std::uint32_t x = next_u32();
      if (x >= t) return x % n;
    }
  }

  // Fisher-Yates from the back.
  template <class T>
  void shuffle(std::vector<T>& v) {
    if (v.size() < 2) return;
    for (std::size_t k = v.size(); k >= 2; --k) {
      const std::uint32_t j = below(static_cast<std::uint32_t>(k));
      using std::swap;
      swap(v[k - 1], v[j]);
    }
  }

  friend bool operator==(const Rng&, const Rng&) = default;
};

// The client delay stream: a 32-bit xorshift seeded from the battle generator. A battle holds
// it as an optional state, absent until its first user seeds it.
struct ClientRng {
  std::uint32_t state = 0;

  // The next battle-generator output, OR 1 so the seed is never 0.
  static ClientRng seeded_from(Rng& battle) { return ClientRng{battle.next_u32() | 1u}; }

  // One step without a draw. A zero state (possible only from a restored snapshot) continues
  // from all ones.
  constexpr void advance() {
    std::uint32_t x = state == 0 ? 0xFFFFFFFFu : state;
    x ^= x << 13;
    x ^= static_cast<std::uint32_t>(static_cast<std::int32_t>(x) >> 17);
    x ^= x << 5;
    state = x;
  }

  // Advances once and returns |state as i32| mod n; n must be at least 1.
  std::uint32_t below(std::uint32_t n);

  friend bool operator==(const ClientRng&, const ClientRng&) = default;
};

// The eleven phases of a tick, by index.
enum class Phase : std::uint8_t {
  Upkeep = 0,
  Status = 1,
  Spawn = 2,
  Target = 3,
  Path = 4,
  Move = 5,
  Attack = 6,
  Projectile = 7,
  Resolve = 8,
  Reap = 9,
  Judge = 10,
};

// Phase orders of a tick. The shipped order attacks right after targeting; the legacy order moves
// first; the sequential-strike order has no Attack phase (Target attacks).
inline constexpr std::array<Phase, 11> TICK_PHASES = {
    Phase::Upkeep, Phase::Status,     Phase::Spawn,   Phase::Target, Phase::Attack, Phase::Path,
    Phase::Move,   Phase::Projectile, Phase::Resolve, Phase::Reap,   Phase::Judge};
inline constexpr std::array<Phase, 11> LEGACY_TICK_PHASES = {
    Phase::Upkeep, Phase::Status,     Phase::Spawn,   Phase::Target, Phase::Path, Phase::Move,
    Phase::Attack, Phase::Projectile, Phase::Resolve, Phase::Reap,   Phase::Judge};
inline constexpr std::array<Phase, 10> SEQUENTIAL_TICK_PHASES = {
    Phase::Upkeep, Phase::Status,     Phase::Spawn,   Phase::Target, Phase::Path,
    Phase::Move,   Phase::Projectile, Phase::Resolve, Phase::Reap,   Phase::Judge};

// The first n outputs of a battle generator seeded with `seed`. A count that cannot be held in
// memory is an internal fault.
std::vector<std::uint32_t> rng_stream(std::uint64_t seed, std::uint64_t n);

void debug_text(debug::DebugText& t, const EntityId& v);
void debug_text(debug::DebugText& t, Team v);
void debug_text(debug::DebugText& t, const Rng& v);

}  // namespace skirmosim
