// Creating what the spawning passes emit: one order for every pass, created at once or queued for
// the next Spawn phase as the emission-timing law selects.

#include <algorithm>
#include <cstdlib>
#include <tuple>

#include "state/battle_state.hpp"
#include "state/spawn_marks.hpp"

namespace skirmosim::state {

// Puts the batch in one fixed order, then either queues it or creates it here. The list is empty
// on return whichever way is taken.
void BattleState::create_emissions(std::vector<Emission>& list, bool first_updates) {
  const Calib& c = calib();
  if (list.size() >= 2)
    std::stable_sort(list.begin(), list.end(), [](const Emission& a, const Emission& b) {
      return std::tuple(team_index(a.team), a.maker, a.index) <
             std::tuple(team_index(b.team), b.maker, b.index);
    });
  // Queued spawns keep the sorted order. Nothing is created, so neither the spatial index nor
  // first_update is needed.
  if (c.spawner_emission_timing == SpawnerEmission::SpawnPhaseNextTick) {
    for (const Emission& e : list) spawn_queue.push_back(e.spawn);
    list.clear();
    return;
  }
  if (list.empty()) return;
  // mana_pass uses this same scratch list, so it is cleared before use and nothing may rely on it
  // between passes.
  std::vector<std::uint32_t>& made = scratch.emitted;
  made.clear();
  for (const Emission& em : list) {
    const PendingSpawn& e = em.spawn;
    const card::CardDef& d = row(e.card);
    if (d.kind == card::CardKind::Spell) continue;
    // Set for one spawn_with call and reset before the result is tested, so a failed spawn cannot
    // leave its source to the next one.
    next_source = e.source;
    const EntityKind kind =
        d.kind == card::CardKind::Building ? EntityKind::Building : EntityKind::Troop;
    // A ring or an offset can reach past the arena's edge; the unit stands on the board.
    const Arena& a = arena();
    const std::int32_t x = std::clamp(e.pos.x, 0, a.width);
    const std::int32_t y = std::clamp(e.pos.y, 0, a.height);
    auto r = spawn_with(e.team, e.card, e.level, x, y, kind, true);
    next_source.reset();
    if (!r.ok()) continue;
    const std::uint32_t u = r.value().index;
    made.push_back(u);
    carry_spawn_marks(ents, u, e, tick);
    if (e.acquire_delay) delay_acquisition(u, e.action_made);
    // An explicit zero means the unit is deployed at once, so on_deployed is called here. Without
    // a value, the time set by the spawn stands.
    if (e.deploy_ms) {
      ents.deploy_ms[u] = *e.deploy_ms;
      if (*e.deploy_ms == 0) on_deployed(u);
    }
  }
  list.clear();
  // One rebuild for the whole batch, made before first_update runs on the new units.
  spatial.rebuild(ents);
  if (first_updates && !made.empty()) first_update(made, false, {}, {});
  if (c.hero_tomb_emission_nudge != HeroTombEmissionNudge::Client15535RightOne ||
      warps.tombs.empty())
    return;
  bool moved = false;
  for (const std::uint32_t u : made) {
    if (!ents.alive[u] || !ents.spawned_by[u]) continue;
    const EntityId by = *ents.spawned_by[u];
    const bool from_tomb =
        std::any_of(warps.tombs.begin(), warps.tombs.end(),
                    [&](const TombRun& t) { return t.tomb == by && ents.is_alive(t.tomb); });
    // Passes a tomb's unit pushed by exactly one neighbour and by one unit along one axis: (1,0)
    // or (0,-1) qualifies, (1,1) and (0,0) do not. The sum is taken in 64 bits so that the
    // absolute values cannot overflow.
    if (!from_tomb || ents.push_neighbours[u] != 1) continue;
    const Vec2 p = ents.push_applied[u];
    if (std::abs(std::int64_t{p.x}) + std::abs(std::int64_t{p.y}) != 1) continue;
    ents.pos[u].x =
        fixed::add(ents.pos[u].x, ents.team[u] == Team::Blue ? fixed::SUBTILE_PER_MILLITILE
                                                             : -fixed::SUBTILE_PER_MILLITILE);
    moved = true;
  }
  // The index still holds the positions from before the nudge.
  if (moved) spatial.rebuild(ents);
}

}  // namespace skirmosim::state
