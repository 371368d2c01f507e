// The enchant pass at the end of the Spawn phase: each enchanter's first delay, its look for
// friends and the wait between a pick and the launch. The launch belongs to the Status phase.

#include "state/enchant_pass.hpp"

#include <algorithm>

#include "state/enchant_launch.hpp"
#include "state/held.hpp"
#include "state/mechanics/live_units.hpp"

namespace skirmosim::state {

using fixed::add;
using fixed::mul;
using fixed::sub;

namespace {
// Friends the targeting code would hide this tick. Invisibility lands with targeting; until then
// nobody is invisible to a pick.
bool invisible_now(const BattleCore&, std::uint32_t) { return false; }

// Extra reach in millitiles, added to the card's own pick radius: a radius of 7000 millitiles with
// Centre7550 reaches 7550.
std::int32_t reach_extra(EnchantPickReach r) {
  switch (r) {
    case EnchantPickReach::Centre7550:
      return 550;
    case EnchantPickReach::Centre7000:
      return 0;
    case EnchantPickReach::Centre7750:
      return 750;
  }
  return 0;
}
}  // namespace

// enchant_state drives each unit: 0 not started, 1 delay running, 2 looking for friends, 3 picks
// made and launch awaited. The checks run in that order without an else, so a unit can pass
// through several states in one call.
void enchant_pass(BattleCore& s) {
  if (!any_live(s, trait::ENCHANT)) return;
  const Calib& c = s.config.calib;
  const std::int32_t period = c.tick_ms;
  struct Cand {
    std::int64_t d2;
    std::uint32_t seq;
    std::uint32_t index;
  };
  std::vector<Cand> cands;
  for (std::uint32_t i = 0; i < s.ents.len(); ++i) {
    if (!s.ents.alive[i]) continue;
    const auto& def = s.row(s.ents.card[i]).enchant;
    if (!def) continue;
    const bool held = held_under(s.ents, s.cards().buffs, i, c.full_stop_buff_is_stun);
    const bool pause = held && c.enchant_stun_at_pick == EnchantStunAtPick::TimerPauses;
    // Falls through to the countdown, so the delay loses its first tick at once: 100 ms at a 50 ms
    // tick reads 50, then 0 on the next pass, and the unit looks on the third.
    if (s.ents.enchant_state[i] == 0) {
      if (c.enchant_collect_delay_origin == EnchantDelayOrigin::AtDeployEnd &&
          s.ents.deploy_ms[i] > 0)
        continue;
      s.ents.enchant_state[i] = 1;
      s.ents.enchant_ms[i] = def->first_ms;
    }
    if (s.ents.enchant_state[i] == 1) {
      if (s.ents.enchant_ms[i] > 0) {
        if (!pause) s.ents.enchant_ms[i] = sub(s.ents.enchant_ms[i], c.tick_ms);
        continue;
      }
      s.ents.enchant_state[i] = 2;
    }
    // State 3 is only counted down here and not left, so the picks stay as they are while the wait
    // runs.
    if (s.ents.enchant_state[i] == 3) {
      if (!pause && s.ents.enchant_ms[i] > 0)
        s.ents.enchant_ms[i] = sub(s.ents.enchant_ms[i], c.tick_ms);
      continue;
    }
    if (s.ents.enchant_state[i] != 2) continue;
    // The state stays 2, so a held enchanter looks again on the next pass.
    if (held && c.enchant_stun_at_pick != EnchantStunAtPick::Ignored) continue;
    const EntityId self = s.ents.id_of(i);
    // Under HeldAtOnce, enchants already on living units and those still carried by projectiles
    // both use up targets. Without the projectiles, bolts in flight would be granted twice.
    std::int32_t free = def->max_targets;
    if (c.enchant_slots == EnchantSlots::HeldAtOnce) {
      for (std::uint32_t j : s.ents.live_indices())
        if (s.ents.enchant[j] && s.ents.enchant[j]->source == self) --free;
      for (const Projectile& p : s.projectiles)
        if (p.enchant && p.enchant->source == self) --free;
      free = std::max(free, 0);
    }
    if (free == 0) continue;
    // Radius and positions are cut to whole millitiles before squaring, and a friend exactly at
    // the reach still counts.
    const std::int64_t r =
        add(def->pick_radius / fixed::SUBTILE_PER_MILLITILE, reach_extra(c.enchant_pick_reach));
    const std::int64_t r2 = r * r;
    const std::int32_t xi = s.ents.pos[i].x / fixed::SUBTILE_PER_MILLITILE;
    const std::int32_t yi = s.ents.pos[i].y / fixed::SUBTILE_PER_MILLITILE;
    cands.clear();
    for (std::uint32_t j : s.ents.live_indices()) {
      if (j == i || s.ents.hp[j] < 1 || s.ents.team[j] != s.ents.team[i]) continue;
      if (s.ents.kind[j] != EntityKind::Troop || s.ents.enchant[j]) continue;
      // The binary search needs def->excluded in ascending order.
      if (std::binary_search(def->excluded.begin(), def->excluded.end(), s.ents.card[j])) continue;
      if (s.ents.tunnel_dest[j] || s.ents.attached(j) || invisible_now(s, j)) continue;
      const std::int64_t dx = std::int64_t{s.ents.pos[j].x / fixed::SUBTILE_PER_MILLITILE} - xi;
      const std::int64_t dy = std::int64_t{s.ents.pos[j].y / fixed::SUBTILE_PER_MILLITILE} - yi;
      const std::int64_t d2 = dx * dx + dy * dy;
      if (d2 > r2) continue;
      cands.push_back(
          Cand{c.enchant_pick_order == EnchantPickOrder::Creation ? 0 : d2, s.ents.team_seq[j], j});
    }
    // Nearest first, then the lower team_seq. Under Creation the distance was stored as 0, so
    // team_seq alone decides.
    std::sort(cands.begin(), cands.end(), [](const Cand& a, const Cand& b) {
      return std::tie(a.d2, a.seq, a.index) < std::tie(b.d2, b.seq, b.index);
    });
    const std::size_t take = std::min<std::size_t>(static_cast<std::size_t>(free), cands.size());
    if (take > 0) {
      // Picks are kept as entity ids, not slot indexes, as a slot can pass to another unit before
      // the launch.
      s.ents.enchant_picks[i].clear();
      for (std::size_t k = 0; k < take; ++k)
        s.ents.enchant_picks[i].push_back(s.ents.id_of(cands[k].index));
      // With a 120 ms buff delay and a 50 ms tick, BuffDelayCeilPlusOne gives 3 + 1 = 4 ticks,
      // stored as 200 ms.
      s.ents.enchant_ms[i] = mul(enchant_launch_ticks(c, *def), period);
      s.ents.enchant_state[i] = 3;
    } else if (c.enchant_empty_pick == EnchantEmptyPick::RestartCooldown) {
      // Under the other settings an empty look leaves state 2, and the unit looks again each pass.
      s.ents.enchant_state[i] = 1;
      s.ents.enchant_ms[i] = def->cooldown_ms;
    }
  }
}

}  // namespace skirmosim::state
