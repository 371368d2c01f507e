#pragma once
// Parries: a unit with a parry block answers one melee hit per pass by taking only a share of it,
// stunning the attacker and countering, then cools down.

#include <cstdint>

#include "state/battle_core.hpp"

namespace skirmosim::state {

// Answers the noted parry candidates and empties the list.
void parry_pass(BattleCore& s);
// Notes the hits from `hits_from` on that a parrying unit may answer.
void note_parry_candidates(BattleCore& s, std::uint32_t attacker, std::size_t hits_from);

}  // namespace skirmosim::state
