#pragma once
// The state hash: the FNV-1a 64 digest of the live state of a battle, walked directly over its
// records. Equal inputs give equal hashes; snapshots carry it to prove a load rebuilt the same
// battle. The digest is a stored format: the walk feeds each section in a fixed order, and under
// `legacy` leaves out what a format-3 snapshot did not carry.

#include <cstdint>

#include "state/battle_state.hpp"

namespace skirmosim::state {

struct StateDigest {
  std::uint64_t hash = 0;
  std::uint64_t bytes = 0;  // bytes fed into the digest
};

StateDigest digest_state(const BattleState& s, bool legacy);

inline std::uint64_t hash_state(const BattleState& s, bool legacy) {
  return digest_state(s, legacy).hash;
}

}  // namespace skirmosim::state
