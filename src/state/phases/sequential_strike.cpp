// The sequential strike pass: one attacker after another decides and attacks, each decision
// reading either the hitpoints the pass began with or those the pass has left.

#include <algorithm>

#include "state/battle_state.hpp"
#include "state/mechanics/hiding_buildings.hpp"
#include "state/mechanics/stun_rings.hpp"
#include "state/mechanics/taunts.hpp"
#include "target/target.hpp"

namespace skirmosim::state {

namespace {

// The target is standing and within the unit's attack reach, with its walking radius.
bool in_reach(const BattleState& s, std::uint32_t u) {
  const Entities& e = s.ents;
  const auto& t = e.target[u];
  // Having no living target counts as out of reach, which sends an idle attacker to the branch
  // that reads current hitpoints.
  if (!t || !e.is_alive(*t)) return false;
  const card::CardDef& row = s.row(e.card[u]);
  const Calib& c = s.config.calib;
  // A unit with a route goal is measured with its walking radius, one without with its plain
  // radius.
  const std::int32_t own =
      e.route_goal[u] ? target::walking_radius(c, e.radius[u], row) : e.radius[u];
  const std::uint32_t k = t->index;
  return target::in_attack_range(c.add_character_range_to_radius,
                                 c.attack_range_rule == AttackRangeRule::RangePlusTargetRadius,
                                 e.pos[u].x, e.pos[u].y, row.range, own, e.pos[k].x, e.pos[k].y,
                                 e.radius[k]);
}

bool is_launched(const std::vector<EntityId>& launched, std::uint32_t slot) {
  return std::any_of(launched.begin(), launched.end(),
                     [&](const EntityId& id) { return id.index == slot; });
}

}  // namespace

// Without a list this is the full pass: it resets the tick's scratch, runs the hide, ring and
// taunt passes, and gives each attacker a turn. With a list, only those slots take turns, and what
// the full pass recorded stays in place.
void BattleState::phase_target_attack_sequential(
    std::optional<std::span<const std::uint32_t>> only) {
  const Calib& c = config.calib;
  if (!only) {
    scratch.strike_lethal.clear();
    scratch.strike_lethal.filled_for(tick);
    scratch.launched.clear();
    // The sequential pass dooms no tower ahead of its turns: the walkers find every one standing.
    scratch.lane_doomed.clear();
    scratch.lane_doomed.filled_for(tick);
    spatial.rebuild(ents);
    hide_pass(*this, evo.rings, scratch.candidates);
    if (!evo.rings.empty()) ring_pass(*this, evo);
    if (!taunts.areas.empty() || !taunts.taunted.empty()) taunt_pass(*this, taunts);
  }

  auto& order = scratch.turn_order;
  order.clear();
  auto take = [&](std::uint32_t i) {
    // The index is checked because a listed slot comes from the caller. A unit with no hit speed
    // gets no turn.
    if (i < ents.len() && ents.alive[i] && row(ents.card[i]).hit_speed_ms > 0) order.push_back(i);
  };
  if (only) {
    for (std::uint32_t i : *only) take(i);
  } else {
    for (std::uint32_t i : ents.live_indices()) take(i);
  }
  // Turns go by creation order, not by slot.
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return ents.creation_seq[a] < ents.creation_seq[b];
  });
  // The reference for the whole pass: a slot that differs from it has changed since the first
  // turn.
  scratch.pass_start_hp.assign(ents.hp.begin(), ents.hp.end());
  // Counted once, so every decision gets the same number even if earlier turns have fired.
  const std::size_t shots = projectiles.size();

  for (std::size_t n = 0; n < order.size(); ++n) {
    const std::uint32_t u = order[n];
    const std::span<const std::uint32_t> one(&order[n], 1);
    const bool reach = in_reach(*this, u);
    // Under this law an attacker out of reach of a standing target reads current hitpoints even
    // when it is not idle.
    const bool chaser = c.pass_kill_chase == PassKillChase::Client15535ChaserReadsPass && !reach &&
                        standing(ents.target[u]);
    if (!reach && ents.hp[u] > 0 && (ents.attack_phase[u] == AttackPhase::Idle || chaser)) {
      phase_target_with(one, shots);
    } else {
      const card::CardDef& def = row(ents.card[u]);
      // A kamikaze unit whose attack completes this tick: with a 50 ms tick and a hit speed of
      // 1200, from 1150 ms on.
      const bool launcher =
          c.kamikaze_launch_pass == KamikazeLaunchPass::Client15535LauncherReadsStart &&
          ents.attack_phase[u] != AttackPhase::Idle && def.kamikaze &&
          fixed::add<std::int64_t>(ents.attack_ms[u], c.tick_ms) >= def.hit_speed_ms;
      auto& restored = scratch.turn_restored;
      restored.clear();
      // For this decision, changed units get their start hitpoints back. If an earlier turn took a
      // unit from 100 to 40, this attacker still decides as if it had 100.
      const std::size_t len = std::min(scratch.pass_start_hp.size(), ents.hp.size());
      for (std::uint32_t k = 0; k < len; ++k) {
        if (ents.hp[k] == scratch.pass_start_hp[k]) continue;
        // The attacker sees its own current hitpoints while it has some. Brought to zero during
        // the pass, it decides with its start value.
        if (k == u && ents.hp[k] > 0) continue;
        // Launched units keep their current hitpoints for everyone but a launcher.
        if (!launcher && is_launched(scratch.launched, k)) continue;
        restored.push_back(k);
      }
      // This copy must be taken before the swap, which hides the current values from the decision.
      if (c.doomed_read_in_pass == DoomedReadInPass::Client15535AtTurn && !restored.empty())
        scratch.turn_hp.assign(ents.hp.begin(), ents.hp.end());
      // Swap each restored slot's current and start hitpoints, and back after the decision.
      for (std::uint32_t k : restored) std::swap(ents.hp[k], scratch.pass_start_hp[k]);
      phase_target_with(one, shots);
      scratch.turn_hp.clear();
      for (std::uint32_t k : restored) std::swap(ents.hp[k], scratch.pass_start_hp[k]);
    }
    // The attack comes after the swap back, so it acts on current hitpoints.
    phase_attack_for(one);
  }

  if (!only) {
    // Units at zero are still alive in the table here; they are listed, not removed.
    scratch.pass_struck.clear();
    for (std::uint32_t i : ents.live_indices())
      if (ents.hp[i] < 1) scratch.pass_struck.push_back(ents.id_of(i));
  }
}

}  // namespace skirmosim::state
