#pragma once
// The checks of the entity members' table, each over the live rows of a battle and naming the
// first entry out of bound ("snapshot: ents.{column}[{slot}] {why}").

#include <cstdint>
#include <string_view>

#include "core/result.hpp"
#include "state/battle_core.hpp"
#include "state/validity/refusal.hpp"

namespace skirmosim::state::validity::entity_checks {

inline constexpr Name ENTS{"ents"};

// "ents.{column}[{slot}]".
constexpr Name entry(std::string_view column, std::uint32_t slot) { return ENTS.at(column, slot); }

// The table's own members.
Status counters(const BattleCore& s);
Status sequence_numbers(const BattleCore& s);
// Positions, timers, sizes and headings within what the tick's arithmetic holds.
Status positions(const BattleCore& s);
Status timers(const BattleCore& s);
Status radius(const BattleCore& s);
Status speed(const BattleCore& s);
Status stomp_clock(const BattleCore& s);
Status source(const BattleCore& s);
Status headings(const BattleCore& s);
Status buffs(const BattleCore& s);
Status enchant(const BattleCore& s);
// What the rules write, row by row.
Status stamps(const BattleCore& s);
Status hits(const BattleCore& s);
Status max_hp(const BattleCore& s);
Status shield(const BattleCore& s);
Status ids(const BattleCore& s);
Status points(const BattleCore& s);
Status pushes(const BattleCore& s);
Status spawner(const BattleCore& s);
Status counts(const BattleCore& s);
Status forms(const BattleCore& s);

}  // namespace skirmosim::state::validity::entity_checks
