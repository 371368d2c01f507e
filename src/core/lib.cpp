/*
 * Holds the out-of-line parts of the shared identities: the client delay draw, a bulk run of the
 * battle generator, and the debug text of ids, teams and generators.
 */
#include "core/lib.hpp"

#include <new>
#include <stdexcept>
#include <string>

#include "core/debug.hpp"
#include "core/fault.hpp"

namespace skirmosim {

const char* team_name(Team t) { return t == Team::Blue ? "Blue" : "Red"; }

// Takes exactly one step whatever n is, with no rejection as in Rng::below, so the stream's
// position depends only on the number of draws. A zero n faults before the state moves.
std::uint32_t ClientRng::below(std::uint32_t n) {
  require(n >= 1, "client delay draw below 0");
  advance();
  const auto s = static_cast<std::int32_t>(state);
  // The magnitude as an unsigned number: 0x80000000 gives 2^31.
  const std::uint32_t mag = s < 0 ? 0u - state : state;
  return mag % n;
}

std::vector<std::uint32_t> rng_stream(std::uint64_t seed, std::uint64_t n) {
  std::vector<std::uint32_t> out;
  try {
    // Checked before the cast to size_t below. The fault passes both handlers, which catch only
    // the allocation errors of reserve.
    require(n <= out.max_size(), "rng_stream: too many outputs");
    out.reserve(static_cast<std::size_t>(n));
  } catch (const std::bad_alloc&) {
    fault("rng_stream: " + std::to_string(n) + " outputs do not fit in memory");
  } catch (const std::length_error&) {
    fault("rng_stream: " + std::to_string(n) + " outputs do not fit in memory");
  }
  Rng rng = Rng::seeded(seed);
  for (std::uint64_t k = 0; k < n; ++k) out.push_back(rng.next_u32());
  return out;
}

void debug_text(debug::DebugText& t, const EntityId& v) {
  t.record("EntityId").field("index", v.index).field("generation", v.generation);
}

void debug_text(debug::DebugText& t, Team v) { t.unit(team_name(v)); }

void debug_text(debug::DebugText& t, const Rng& v) {
  t.record("Rng").field("state", v.state).field("inc", v.inc);
}

}  // namespace skirmosim
