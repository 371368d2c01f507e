// Throws: a hero's ability picks the nearest enemy troop, a unit comes out beside the hero, flies
// at it on a rising speed schedule and lands as a real unit of the hero's side.

#include <algorithm>
#include <tuple>

#include "core/tick_time.hpp"
#include "movement/path.hpp"
#include "state/battle_state.hpp"
#include "state/mechanics/step_runs.hpp"
#include "target/target.hpp"

namespace skirmosim::state {

using fixed::add;
using fixed::mul;

namespace {

// Null for a card with no ability or with one of another kind; throw_runs ends a run whose card
// gives null.
const card::AbilityEffect::Throw* throw_of(const card::CardDef& row) {
  return row.ability ? row.ability->effect.get_if<card::AbilityEffect::Throw>() : nullptr;
}

}  // namespace

std::optional<EntityId> BattleState::throw_pick(std::uint32_t hero, std::int32_t radius) const {
  const Calib& c = calib();
  const Vec2 at = ents.pos[hero];
  const std::int64_t reach = std::int64_t{radius} * radius;
  std::optional<std::tuple<std::int64_t, std::int64_t, std::uint32_t, std::uint32_t>> best;
  for (std::uint32_t i = 0; i < ents.len(); ++i) {
    // Only ground troops qualify, with a flyer counted among them while it is grounded. Jumping,
    // travelling, attached and invisible units are passed over.
    if (!ents.alive[i] || ents.hp[i] <= 0 || ents.team[i] == ents.team[hero] ||
        ents.kind[i] != EntityKind::Troop || (ents.flying[i] && ents.grounded_ms[i] <= 0) ||
        ents.jumping[i] || ents.tunnel_dest[i] || standing(ents.attached_to[i]) ||
        target::invisible_at(c.tick_ms, c.invisibility, cards(), ents, tick, i))
      continue;
    const std::int64_t d2 = at.dist2(ents.pos[i]);
    if (d2 > reach) continue;
    // The smallest key wins: nearest first, then most hit points, then earliest created. At equal
    // distance, 1200 hit points give -1200 and beat 800. The slot comes last, so no two keys are
    // equal, and it also yields the id.
    const auto key = std::tuple(d2, -std::int64_t{ents.hp[i]}, ents.creation_seq[i], i);
    if (!best || key < *best) best = key;
  }
  if (!best) return std::nullopt;
  return ents.id_of(std::get<3>(*best));
}

// A run goes through three states: it seeks at seek_at, comes out at appear_at, then flies on each
// later tick until it lands. The thrown list is cleared ahead of the early return so that last
// tick's landings do not linger when no run is left.
void BattleState::throw_runs() {
  scratch.thrown.clear();
  if (throws.empty()) return;
  const Calib& c = calib();
  const std::uint32_t t = tick;
  bool created = false;
  // One step of a run; false ends it.
  const auto step = [&](ThrowRun& r) {
    const card::AbilityEffect::Throw* th = throw_of(row(r.card));
    if (!th) return false;
    const bool red = r.team == Team::Red;
    if (t == r.seek_at) {
      // The hero must live at the seek. If it dies later the run goes on, from the position stored
      // here.
      if (!ents.is_alive(r.hero)) return false;
      r.pos = ents.pos[r.hero.index];
      r.target = throw_pick(r.hero.index, th->radius);
      // A run that seeks at tick 100 comes out at 101 with a target and at 102 without one.
      r.appear_at = tick_at(t, r.target ? 1u : 2u);
      return true;
    }
    if (r.flying) {
      // The aim follows the target while it stands. Once it is gone the last aim stays, and the
      // unit lands there.
      if (standing(r.target)) r.aim = ents.pos[r.target->index];
      require(!th->speeds.empty(), "a throw has a speed schedule");
      // Each speed serves three moves and the last one holds from then on: moves 0 to 2 use the
      // first entry, 3 to 5 the second. The move is counted only after its speed is read.
      const std::size_t k = std::min<std::size_t>(th->speeds.size() - 1, r.moves / 3);
      const std::int32_t s = mul(th->speeds[k], c.projectile_speed_to_subtiles_per_tick);
      r.moves = add(r.moves, 1u);
      if (c.projectile_step == ProjectileStep::ClientNativeTruncated) {
        // The truncated step carries no remainder, so the fraction is cleared; the other step law
        // works with r.frac from tick to tick.
        r.frac = {};
        r.pos = path::advance_client(r.pos.x, r.pos.y, r.aim.x, r.aim.y,
                                     s / fixed::SUBTILE_PER_MILLITILE, red);
      } else {
        r.pos = path::advance(r.pos, r.aim, s, r.frac).pos;
      }
      // Landing asks for exact equality with the aim, so a step that stops short leaves the run
      // flying.
      if (r.pos != r.aim) return true;
      const auto lv = cards().unit_level(r.card, th->unit, std::nullopt, r.level);
      require(lv.ok(), "the throw's unit level is validated at try_new");
      const EntityKind kind =
          row(th->unit).kind == card::CardKind::Building ? EntityKind::Building : EntityKind::Troop;
      auto made = spawn_with(r.team, th->unit, lv.value(), r.aim.x, r.aim.y, kind, true);
      if (made.ok()) {
        // Set after the spawn, so the throw's own deploy time replaces whatever the spawn gave the
        // unit.
        ents.deploy_ms[made.value().index] = th->unit_deploy_ms;
        scratch.thrown.push_back(made.value());
        created = true;
      }
      // The run ends even if the spawn failed; a landing is not tried again.
      return false;
    }
    if (r.appear_at == 0 || t != r.appear_at) return true;
    if (ents.is_alive(r.hero)) r.pos = ents.pos[r.hero.index];
    // Without a standing target the aim is the unit's own spot, which leaves the flight no
    // distance to cover.
    r.aim = standing(r.target) ? ents.pos[r.target->index] : r.pos;
    // Coming out always takes the native-unit form, whatever the flight's step law.
    if (r.aim != r.pos)
      r.pos = path::advance_client(r.pos.x, r.pos.y, r.aim.x, r.aim.y,
                                   th->start_offset / fixed::SUBTILE_PER_MILLITILE, red);
    r.flying = true;
    return true;
  };
  // A landing may grow the entity table but never touches this list.
  step_runs(throws, step);
  // Rebuilt once after all runs, so that later lookups find the units that landed.
  if (created) spatial.rebuild(ents);
}

}  // namespace skirmosim::state
