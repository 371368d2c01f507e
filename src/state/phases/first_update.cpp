// The first update of troops created in the middle of a tick, so that they do not stand still
// until the next one.

#include <algorithm>

#include "core/fixed.hpp"
#include "state/battle_state.hpp"
#include "state/mechanics/ramps.hpp"

namespace skirmosim::state {

bool BattleState::first_updates_apply() const {
  const Calib& c = config.calib;
  return config.path_model == static_cast<std::uint8_t>(PathModel::Oracle2026) &&
         c.path_search == PathSearch::Client16402 &&
         c.tick_order != TickOrder::LegacyMoveBeforeAttack;
}

void BattleState::first_update(std::span<const std::uint32_t> units, bool one_by_one,
                               std::span<const move16402::Body> blockers,
                               std::span<const move16402::Body> bodies) {
  const Calib& c = config.calib;
  if (c.spawned_first_step == SpawnedFirstStep::None || !first_updates_apply() || units.empty())
    return;
  std::vector<std::uint32_t>& kept = scratch.first_kept;
  kept.clear();
  for (std::uint32_t u : units)
    if (u < ents.len() && ents.alive[u] && ents.kind[u] == EntityKind::Troop) kept.push_back(u);
  if (kept.empty()) return;
  // A reused slot must not inherit the doomed mark its previous unit left for this tick.
  for (std::uint32_t u : kept)
    if (u < scratch.path_doomed.size()) scratch.path_doomed[u] = 0;
  const std::span<const std::uint32_t> all(kept);
  if (c.tick_order == TickOrder::ClientSequentialStrike) {
    phase_target_attack_sequential(all);
  } else {
    phase_target_with(all, projectiles.size());
    phase_attack_for(all);
  }
  const Arena& a = arena();
  const auto settle = [&](std::span<const std::uint32_t> moved) {
    for (std::uint32_t u : moved) {
      if (u >= scratch.moves.size() || scratch.moves[u] == Vec2{}) continue;
      require(a.width >= 0 && a.height >= 0, "an arena of negative size");
      const Vec2 p = ents.pos[u] + scratch.moves[u];
      ents.pos[u] = Vec2{std::clamp(p.x, 0, a.width), std::clamp(p.y, 0, a.height)};
    }
  };
  if (!one_by_one) {
    phase_path16402_for(all, {}, blockers, bodies);
    settle(all);
  } else {
    std::vector<std::uint32_t>& others = scratch.first_others;
    for (std::size_t i = 0; i < kept.size(); ++i) {
      others.clear();
      for (std::size_t j = 0; j < kept.size(); ++j)
        if (j != i) others.push_back(kept[j]);
      const std::span<const std::uint32_t> one = all.subspan(i, 1);
      phase_path16402_for(one, others, blockers, bodies);
      settle(one);
    }
  }
  // The pass set every unit's walk step afresh: the walk marks follow it, so the next grace
  // drain reads what the column now says, in the battle as in a copy loaded from its save.
  note_ramp_walks(*this, warps);
  spatial.rebuild(ents);
}

}  // namespace skirmosim::state
