// Spears: an evolved unit throws a spear in place of its ordinary attack when the cooldown since
// its last throw is over and its target stands beyond its inner range and within its outer one.

#include "state/mechanics/spears.hpp"

#include <algorithm>

#include "core/fixed.hpp"
#include "target/target.hpp"

namespace skirmosim::state {

namespace {

// The cooldown run down in one tick: faster under the strongest hit-speed buff, slower under the
// strongest slow.
std::int32_t cooldown_step(const BattleCore& s, std::uint32_t u) {
  std::int64_t up = 100, slow = 0;
  for (const BuffSlot& b : s.ents.buffs_of(u)) {
    const BuffDef* def = slot_def(s.cards().buffs, b);
    if (def == nullptr) continue;
    const std::int32_t h = def->hit_speed_pct;
    if (h > 0) up = std::max<std::int64_t>(up, h);
    if (h < 0) slow = std::max<std::int64_t>(slow, fixed::neg(h));
  }
  const std::int64_t a = fixed::mul<std::int64_t>(up, s.calib().tick_ms) / 100;
  const std::int64_t d = a * std::clamp<std::int64_t>(100 - slow, 0, 100) / 100;
  return d < 1 ? 0 : fixed::narrow<std::int32_t>(d);
}

}  // namespace

void spear_pass(BattleCore& s, std::vector<std::pair<EntityId, std::int32_t>>& spears) {
  const Calib& c = s.calib();
  const bool own_radius = c.attack_range_rule == AttackRangeRule::RangePlusTargetRadius;
  for (auto& [unit, timer] : spears) {
    if (!s.ents.is_alive(unit)) continue;
    const card::CardDef& d = s.row(s.ents.card[unit.index]);
    if (!d.evo || !d.evo->spear) continue;
    const card::SpearDef& sp = *d.evo->spear;
    const std::uint32_t u = unit.index;
    if (timer > 0) timer = std::max(timer - cooldown_step(s, u), 0);
    const auto& tgt = s.ents.target[u];
    const bool aims = s.standing(tgt);
    bool want = false;
    if (timer == 0 && s.ents.deploy_ms[u] <= 0 && aims) {
      const std::uint32_t t = tgt->index;
      const auto within = [&](std::int32_t reach) {
        return target::in_attack_range(c.add_character_range_to_radius, own_radius, s.ents.pos[u].x,
                                       s.ents.pos[u].y, reach, s.ents.radius[u], s.ents.pos[t].x,
                                       s.ents.pos[t].y, s.ents.radius[t]);
      };
      want = !within(sp.min) && within(sp.max);
    }
    if (s.ents.attack_seq[u] != 1) {
      s.ents.attack_seq[u] = want ? 1 : 0;
      continue;
    }
    const bool keep = want || (s.ents.attack_phase[u] != AttackPhase::Idle && aims);
    if (keep) continue;
    s.ents.attack_phase[u] = AttackPhase::Idle;
    s.ents.attack_ms[u] = 0;
    s.ents.attack_seq[u] = 0;
  }
}

}  // namespace skirmosim::state
