#pragma once
// The bound of every member of the entity table, declared once: the check that holds it to what
// the rules can write there, or why every value of its type runs. The valid-battle checker walks
// this table; a test walks the table's members against it.

#include <span>
#include <string_view>

#include "core/result.hpp"
#include "state/battle_core.hpp"

namespace skirmosim::state::validity {

struct MemberBound {
  std::string_view name;  // the member's snapshot name
  // Refuses the battle whose member holds what no rule writes; null where every value runs.
  Status (*check)(const BattleCore&);
  std::string_view why;  // what the rules write there, or why every value runs
};

std::span<const MemberBound> entity_member_bounds();

// Every entity member within its bound, in the table's order; a check several members share
// runs once.
Status check_entity_members(const BattleCore& s);

}  // namespace skirmosim::state::validity
