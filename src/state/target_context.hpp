#pragma once
// The targeting context of a battle as it stands: what the rules of targeting borrow from it.

#include "state/battle_core.hpp"
#include "target/target.hpp"

namespace skirmosim::target {

// The context of a battle as it stands, with no flag lists.
TargetCtx context_of(const state::BattleCore& s);

// The princess towers this tick's Target phase found doomed, for the walk-target pick; under the
// law by which a doomed tower still stands, no phase marks any.
Flags lane_doomed_of(const state::BattleCore& s);

}  // namespace skirmosim::target
