#pragma once
// The write-back half of the Target phase, which applies the pass's decisions in unit order.

#include <span>

#include "state/battle_state.hpp"
#include "target/target.hpp"

namespace skirmosim::state {

// Lays out the sums of the homing shots in flight on each slot that the post-kill wait reads
// (empty when its law reads none, or no shot adds to them).
void sum_doomed(BattleState& s, std::span<const Projectile> shots);
// Whether the laid-out sums kill the slot this tick.
bool doomed_by_sums(const BattleState& s, std::uint32_t slot);
// Whether a reach-loss wait law reads this row even for a unit that keeps its target.
bool reach_loss_scope(const Calib& c, const card::CardDef& row);
// Applies the pass's decisions in unit order, with the sums laid out for its shots.
void apply_target_decisions(BattleState& s, const target::TargetCtx& ctx,
                            std::span<const Projectile> shots);

}  // namespace skirmosim::state
