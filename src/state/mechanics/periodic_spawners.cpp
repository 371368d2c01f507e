// Spawners that emit in waves on their own timer: gates, the buffed timer step, waves and pauses,
// the live-unit limit, and where each unit of a wave stands.

#include <algorithm>

#include "core/tick_time.hpp"
#include "state/battle_state.hpp"
#include "state/mechanics/live_units.hpp"

namespace skirmosim::state {

namespace {

using card::SpawnerDef;
using card::SpawnerSource;

}  // namespace

// Buffs don't stack here: only the strongest speed-up and the strongest slow-down count, and a
// positive value of 100 or less changes nothing. With a 50 ms tick, a buff of 135 and one of -15,
// the factor is 85, 135 * 85 / 100 truncates to 114, and the step is 57 ms.
std::int32_t BattleState::spawn_step(std::uint32_t slot) const {
  const std::int32_t t = calib().tick_ms;
  std::int64_t best = 100, slow = 0;
  for (const BuffSlot& b : ents.buffs_of(slot)) {
    const BuffDef* d = status::slot_def(cards().buffs, b);
    if (!d) continue;
    const std::int64_t q = d->spawn_speed_pct;
    if (q > 0) best = std::max(best, q);
    if (q < 0) slow = std::max(slow, -q);
  }
  // The clamp stops the timer at a slow of 100 or more; without it the step would turn negative
  // and the wait would grow.
  const std::int64_t factor = std::clamp<std::int64_t>(100 - slow, 0, 100);
  return fixed::narrow<std::int32_t>(fixed::mul<std::int64_t>(t, best * factor / 100) / 100);
}

void BattleState::spawner_pass() {
  const Calib& c = calib();
  // Gates of dead owners go before the early return below, so they are dropped even on a tick with
  // no spawner left.
  std::erase_if(evo.spawn_gates, [&](const UnitTick& g) { return !ents.is_alive(g.first); });
  std::vector<Emission>& out = scratch.emissions;
  out.clear();
  std::vector<std::uint32_t>& arming = scratch.arming;
  arming.clear();
  // With no spawner on the board the emission list stays empty, and handing it over does nothing.
  if (!any_live(*this, trait::SPAWNER)) return;
  for (std::uint32_t i = 0; i < ents.len(); ++i) {
    if (!ents.alive[i] || ents.deploy_ms[i] > 0) continue;
    const card::CardDef& d = row(ents.card[i]);
    if (!d.spawner) continue;
    const SpawnerDef& sp = *d.spawner;
    const EntityId id = ents.id_of(i);
    // A health-gated spawner stays silent until its gate is noted. The gate is never checked
    // against health again, so healing back above the threshold does not close it.
    if (sp.below_hp_pct) {
      const auto gate = std::find_if(evo.spawn_gates.begin(), evo.spawn_gates.end(),
                                     [&](const UnitTick& g) { return g.first == id; });
      if (gate != evo.spawn_gates.end()) {
        if (tick < gate->second) continue;
      } else {
        // The threshold itself counts as reached: with 1000 max health and 50 percent, 500 arms
        // the spawner and 501 does not.
        if (std::int64_t{ents.hp[i]} * 100 >
            fixed::mul<std::int64_t>(ents.max_hp[i], *sp.below_hp_pct))
          continue;
        arming.push_back(i);
        continue;
      }
    }
    // The timer stands still for the 37 ticks after under_at: for 100, that is ticks 101 to 137.
    // The sum is taken in 64 bits so that it cannot wrap near the counter's top.
    const bool drilling = std::any_of(evo.drills.begin(), evo.drills.end(), [&](const DrillRun& r) {
      return r.id == id && r.under_at != 0 && r.under_at < tick &&
             std::uint64_t{tick} <= std::uint64_t{r.under_at} + 37;
    });
    if (drilling) continue;
    std::int32_t step = c.tick_ms;
    if (sp.source == SpawnerSource::ActionInterval) {
      const bool held = std::any_of(
          evo.furnaces.begin(), evo.furnaces.end(),
          [&](const FurnaceRun& r) { return r.id == id && (r.quick || tick <= r.hold_until); });
      if (held) continue;
      if (c.action_spawner_spawn_speed == ActionSpawnSpeed::Buffed) step = spawn_step(i);
    } else {
      if (c.spawner_stun_pauses && ents.stun_ms[i] > 0) continue;
      if (c.spawn_spawner_spawn_speed == SpawnSpawnerSpawnSpeed::Buffed) step = spawn_step(i);
    }
    // At zero or below the timer is due, and t keeps the overshoot: 30 ms left less a 50 ms step
    // gives -20.
    std::int32_t t = fixed::sub(ents.spawn_ms[i], step);
    if (t > 0) {
      ents.spawn_ms[i] = t;
      continue;
    }
    auto level = cards().unit_level(ents.card[i], sp.unit, std::nullopt, ents.level[i]);
    require(level.ok(), "spawner level validated at deploy");
    const Team team = ents.team[i];
    const std::int32_t s = team == Team::Blue ? 1 : -1;
    const Vec2 p = ents.pos[i];
    const std::int32_t n = sp.number;
    const std::int32_t gap = sp.interval_ms;
    const bool ringed = c.spawner_spawn_point == SpawnPoint::ClientRoundedFacingDegree ||
                        c.spawner_spawn_point == SpawnPoint::Client16402Measured;
    std::vector<Vec2> points;
    if (ringed && sp.radius) {
      points = *measured_ring_points(i, sp.radius, n);
      if (c.ring_creation_order == RingCreationOrder::ClientDescendingAngle && points.size() >= 2)
        std::reverse(points.begin(), points.end());
    } else {
      // The offset is mirrored on both axes for the team that isn't Blue: (1, 2) becomes (-9000,
      // -18000) from the unit's position.
      const Vec2 centre =
          sp.to_location
              ? Vec2{fixed::add(p.x, fixed::mul(fixed::mul(sp.to_location->first, s), 9000)),
                     fixed::add(p.y, fixed::mul(fixed::mul(sp.to_location->second, s), 9000))}
              : spawn_point(i, sp);
      const card::CardDef& u = row(sp.unit);
      // With a gap, units come out one by one and share a single point; without one, the whole
      // wave needs a formation.
      points = formation_points(team, gap != 0 ? 1 : std::max(n, 1), u.collision_radius,
                                u.flying_height > 0, centre.x, centre.y);
    }
    require(!points.empty(), "a spawner has somewhere to emit");
    std::optional<std::int64_t> allowance;
    // Units queued in this pass are not among the live ones yet, so the allowance is counted once
    // here and lowered for each one queued.
    if (sp.limit) {
      std::int64_t live = 0;
      for (std::uint32_t k : ents.live_indices())
        if (ents.spawned_by[k] == id) ++live;
      allowance = std::int64_t{*sp.limit} - live;
    }
    std::int32_t w = ents.spawn_wave_left[i];
    std::uint32_t j = 0;
    bool started = false;
    // Emits until the timer is positive again. With three units and no gap the whole wave leaves
    // in one tick; with a 500 ms gap and no leftover, one leaves and the other two stay in
    // spawn_wave_left.
    for (;;) {
      const bool fresh = w == 0;
      if (fresh) w = n;
      if (fresh && started) {
        w = 0;
        break;
      }
      const std::int32_t k = std::max(fixed::sub(n, w), 0);
      if (allowance && *allowance <= 0) {
        // Over the limit the unit is skipped, but the wave keeps its cadence.
      } else {
        if (allowance) --*allowance;
        PendingSpawn e;
        e.team = team;
        e.card = sp.unit;
        e.level = level.value();
        e.pos = points[std::min<std::size_t>(static_cast<std::size_t>(k), points.size() - 1)];
        e.owner = id;
        // A spawned spawner passes on its own source row, so the first card in the chain stays the
        // source.
        e.source = ents.source[i] != NO_ROW ? ents.source[i] : ents.card[i];
        if (sp.source == SpawnerSource::ActionInterval) {
          e.deploy_ms = sp.emit_deploy_ms;
          e.acquire_delay = true;
        } else if (c.spawner_spawned_deploy_time == SpawnedDeploy::Zero) {
          e.deploy_ms = 0;
        }
        out.push_back(Emission{team, ents.team_seq[i], j, e});
        ++j;
      }
      w = fixed::sub(w, 1);
      std::int32_t reload = gap;
      // Unless the pause is anchored after the last unit, the wave's gaps come out of it: three
      // units 500 ms apart with a 5000 ms pause leave 4000 ms.
      if (w <= 0)
        reload = c.spawner_pause_anchor == PauseAnchor::AfterLastUnit
                     ? sp.pause_time_ms
                     : std::max(fixed::sub(sp.pause_time_ms,
                                           fixed::mul(std::max(fixed::sub(n, 1), 0), gap)),
                                0);
      // t is zero or negative here, so carrying it shortens the next wait: -20 turns 500 into 480.
      if (c.spawner_timer_leftover == TimerLeftover::Carried) reload = fixed::add(reload, t);
      started = started || fresh;
      t = reload;
      if (t > 0) break;
      // A wave that started this tick is over and the next is due: it starts next tick.
      if (w <= 0 && started) {
        w = 0;
        break;
      }
    }
    ents.spawn_ms[i] = t;
    ents.spawn_wave_left[i] = w;
  }
  // The gate opens on the next tick, so a start time of 0 gives the first wave then.
  for (const std::uint32_t i : arming) {
    evo.spawn_gates.emplace_back(ents.id_of(i), tick_at(tick, 1));
    ents.spawn_ms[i] = row(ents.card[i]).spawner->start_time_ms.value_or(0);
    ents.spawn_wave_left[i] = 0;
  }
  create_emissions(out, true);
}

}  // namespace skirmosim::state
