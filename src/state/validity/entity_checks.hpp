#pragma once
// The checks of the entity members' table, each over the live rows of a battle and naming the
// first entry out of bound ("snapshot: ents.{column}[{slot}] {why}").

#include <cstdint>
#include <string_view>

#include "core/result.hpp"
#include "state/battle_state.hpp"
#include "state/validity/refusal.hpp"

namespace skirmosim::state::validity::entity_checks {

inline constexpr Name ENTS{"ents"};

// "ents.{column}[{slot}]".
constexpr Name entry(std::string_view column, std::uint32_t slot) { return ENTS.at(column, slot); }

// The table's own members.
Status counters(const BattleState& s);
Status sequence_numbers(const BattleState& s);
// Positions, timers, sizes and headings within what the tick's arithmetic holds.
Status positions(const BattleState& s);
Status timers(const BattleState& s);
Status radius(const BattleState& s);
Status speed(const BattleState& s);
Status stomp_clock(const BattleState& s);
Status source(const BattleState& s);
Status headings(const BattleState& s);
Status buffs(const BattleState& s);
Status enchant(const BattleState& s);
// What the rules write, row by row.
Status stamps(const BattleState& s);
Status hits(const BattleState& s);
Status max_hp(const BattleState& s);
Status shield(const BattleState& s);
Status ids(const BattleState& s);
Status points(const BattleState& s);
Status pushes(const BattleState& s);
Status spawner(const BattleState& s);
Status counts(const BattleState& s);
Status forms(const BattleState& s);

}  // namespace skirmosim::state::validity::entity_checks
