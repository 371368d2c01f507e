#pragma once
// The targeting context of a battle as it stands: what the rules of targeting borrow from it.

#include "state/battle_core.hpp"
#include "target/target.hpp"

namespace skirmosim::target {

// The context of a battle as it stands, with no flag lists.
TargetCtx context_of(const state::BattleCore& s);

}  // namespace skirmosim::target
