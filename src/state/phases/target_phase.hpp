#pragma once
// The write-back half of the Target phase, which applies the pass's decisions in unit order.

#include <span>

#include "state/battle_state.hpp"
#include "target/target.hpp"

namespace skirmosim::state {

void apply_target_decisions(BattleState& s, const target::TargetCtx& ctx,
                            std::span<const Projectile> shots);

}  // namespace skirmosim::state
