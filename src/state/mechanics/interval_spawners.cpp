// Evolved interval spawners: while the unit fights it launches spirits to its right and left,
// each created where it lands ten ticks later; walking long enough ends the quick launching and
// holds the unit's own interval spawner for a while.

#include <algorithm>

#include "core/tick_time.hpp"
#include "state/battle_state.hpp"

namespace skirmosim::state {

namespace {

// Whole ticks of a duration, truncating, never negative.
std::uint32_t ticks_of(std::int32_t ms, std::int32_t tick_ms) {
  return static_cast<std::uint32_t>(std::max(ms / tick_ms, 0));
}

// The flight of a launched spirit, whatever the tick length.
constexpr std::uint32_t FLIGHT_TICKS = 10;

}  // namespace

void BattleState::furnace_pass() {
  const Calib& c = calib();
  const std::int32_t tms = c.tick_ms;
  const Arena& a = arena();
  std::vector<Emission>& out = scratch.emissions;
  out.clear();
  for (FurnaceRun& run : evo.furnaces) {
    const card::CardDef& d = row(run.card);
    if (!d.evo || !d.evo->furnace) continue;
    const card::FurnaceDef& f = *d.evo->furnace;
    require(d.spawner.has_value(), d.name + " has no spawner");
    require(d.spawner->unit != NO_ROW,
            d.name + ": spawned unit unresolved (the card was rejected after its push)");
    require(cards().level_multiplier(d.spawner->unit, run.level).ok(),
            "spawner level validated at deploy");
    const bool alive = ents.is_alive(run.id);
    const std::uint32_t i = run.id.index;
    const std::int32_t s = run.team == Team::Blue ? 1 : -1;
    if (!alive) {
      run.launches.clear();
    } else {
      const Vec2 p = ents.pos[i];
      if (ents.deploy_ms[i] == 0) {
        const bool fighting = ents.attack_phase[i] != AttackPhase::Idle;
        if (fighting && !run.attacking && !run.quick) {
          run.quick = true;
          run.first = true;
          run.next = tick_at(tick, ticks_of(f.quick_after_ms, tms));
        }
        run.moving = fighting || p == run.at ? 0 : fixed::add<std::uint32_t>(run.moving, 1);
        if (run.moving == ticks_of(f.move_ms, tms)) {
          run.quick = false;
          run.hold_until = tick_at(tick_at(tick, ticks_of(f.delay_ms, tms)), 1u);
        } else if (run.quick && tick >= run.next) {
          run.launches.emplace_back(tick_at(tick, ticks_of(f.launch_ms, tms)), run.right);
          run.right = !run.right;
          const std::int32_t early = run.first ? std::max(tms, 1) : 0;
          run.next = tick_at(tick, ticks_of(fixed::sub(f.quick_ms, early), tms));
          run.first = false;
        }
        run.attacking = fighting;
        run.at = p;
      }
      std::size_t kept = 0;
      for (const auto& [when, right] : run.launches) {
        if (when > tick) {
          run.launches[kept++] = {when, right};
          continue;
        }
        const std::int32_t side = right ? s : -s;
        run.landings.emplace_back(tick_at(tick, FLIGHT_TICKS),
                                  Vec2{fixed::add(p.x, fixed::mul(side, f.side_x)),
                                       fixed::sub(p.y, fixed::mul(s, f.back_y))});
      }
      run.launches.resize(kept);
    }
    const card::CardDef& spirit = row(f.spirit);
    std::size_t kept = 0;
    for (const auto& [when, at] : run.landings) {
      if (when > tick) {
        run.landings[kept++] = {when, at};
        continue;
      }
      Vec2 q = at;
      if (spirit.flying_height <= 0) {
        const bool off = q.x < 0 || q.y < 0 || q.x > a.width || q.y > a.height;
        if (off || (a.touching_bits(q) & a.bit_water))
          q = a.nearest_passable_ground(q, run.team == Team::Red).value_or(q);
      }
      PendingSpawn e;
      e.team = run.team;
      e.card = f.spirit;
      e.level = run.level;
      e.pos = q;
      e.owner = run.id;
      e.deploy_ms = 0;
      // The source lives on the slot only while the unit does; a dead unit's row is the run's.
      const std::uint16_t src = alive ? ents.source[i] : NO_ROW;
      e.source = src != NO_ROW ? src : run.card;
      out.push_back(Emission{run.team, run.seq, 0, e});
    }
    run.landings.resize(kept);
  }
  std::erase_if(evo.furnaces,
                [&](const FurnaceRun& r) { return !ents.is_alive(r.id) && r.landings.empty(); });
  create_emissions(out, true);
}

}  // namespace skirmosim::state
