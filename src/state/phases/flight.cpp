/*
 * Moves the battle's shots in flight by one step and turns arrivals into queued effects. The list
 * walk steps a shot, which may wait, follow its target and move; on reaching its aim or a
 * deflector it lands by kind: enchant, hook, carrier, splash or single hit. Landing writes hits,
 * buffs, enchants and hooks to the battle's buffers, and areas, units and follow-up shots to the
 * lists in Flight. Follow-up shots stay out of the projectile list because it is being compacted
 * during the walk.
 */
#include "state/phases/flight.hpp"

#include <algorithm>

#include "combat/damage.hpp"
#include "combat/struck.hpp"
#include "movement/path.hpp"
#include "state/battle_state.hpp"
#include "state/phases/fire.hpp"
#include "state/phases/hops.hpp"
#include "state/phases/straight.hpp"

namespace skirmosim::combat {

using state::Projectile;

// Returns the next position without storing it. In carry mode the raw speed goes to the step
// function together with the shot's fraction; otherwise the speed is divided down to a whole step,
// the remainder is lost and the fraction is cleared.
Vec2 move_shot(const state::BattleState& bs, Projectile& shot) {
  const bool carry = bs.calib().projectile_step == state::ProjectileStep::FractionCarry;
  const std::int32_t step = carry ? shot.speed : shot.speed / fixed::SUBTILE_PER_MILLITILE;
  // A shot too slow to move would never arrive and stay in flight for good: it arrives at once.
  if (step <= 0) {
    shot.frac = {};
    return shot.aim;
  }
  if (carry) return path::advance(shot.pos, shot.aim, shot.speed, shot.frac).pos;
  shot.frac = {};
  return path::advance_client(shot.pos.x, shot.pos.y, shot.aim.x, shot.aim.y, step,
                              shot.team == Team::Red);
}

namespace {

// The target is alive with its generation and hitpoints.
bool target_alive(const Entities& e, EntityId t) { return e.is_alive(t) && e.hp[t.index] > 0; }

const card::EvoDef* evo_of(const state::BattleState& bs, std::optional<std::uint16_t> row) {
  if (!row) return nullptr;
  const auto& evo = bs.row(*row).evo;
  return evo ? &*evo : nullptr;
}

// Ends a flight early once the shot is within the radius of its own living target. Squares are
// compared in 64 bits, and the edge counts: an offset of (900, 1200) gives 2250000, which meets a
// radius of 1500. A shot already sent back is exempt, so two deflectors cannot trade it endlessly.
bool deflected_here(const Flight& f, const Projectile& shot) {
  const Entities& e = f.bs.ents;
  if (shot.splash != 0 || shot.deflected || !target_alive(e, shot.target)) return false;
  const std::int64_t d2 = shot.pos.dist2(e.pos[shot.target.index]);
  for (const auto& [id, r] : f.deflectors)
    if (id == shot.target && d2 <= std::int64_t{r} * r) return true;
  return false;
}

// Needs a shot with a trail, and runs before the move, so an area lands where the step began.
void drop_trail(Flight& f, Projectile& shot) {
  state::SpearTrail& tr = *shot.trail;
  if (tr.steps < 65535) ++tr.steps;
  const card::EvoDef* evo = evo_of(f.bs, tr.card);
  if (!evo || !evo->spear) return;
  const std::int64_t first = evo->spear->trail_first_ms, every = evo->spear->trail_every_ms;
  const std::int64_t t = f.bs.calib().tick_ms;
  // Drop n is due at step (first + every * n) / tick, rounded down. With first 100, every 120 and
  // a tick of 50, drops fall at steps 2, 4 and 6. The loop lets several drops share a step when
  // the interval is shorter than a tick.
  while (tr.next < 65535 &&
         fixed::add(first, fixed::mul<std::int64_t>(every, tr.next)) / t <= tr.steps) {
    f.areas.push_back(
        AreaRelease{std::nullopt, tr.level, shot.pos, std::nullopt, tr.card, shot.team});
    ++tr.next;
  }
}

void releases(Flight& f, const Projectile& shot) {
  if (!shot.release) return;
  const auto [card, level] = *shot.release;
  const card::CardDef& row = f.bs.row(card);
  if (row.projectile_area) {
    // Ahead means toward larger y for Blue and smaller y for Red.
    const std::int32_t ahead =
        shot.team == Team::Blue ? row.projectile_area_ahead : fixed::neg(row.projectile_area_ahead);
    f.areas.push_back(AreaRelease{shot.target, level,
                                  Vec2{shot.aim.x, fixed::add(shot.aim.y, ahead)}, std::nullopt,
                                  card, shot.team});
  }
  if (!row.evo) return;
  if (row.evo->shot_spawn) {
    const auto& ss = *row.evo->shot_spawn;
    const auto lv = f.bs.cards().unit_level(card, ss.unit.unit, std::nullopt, level);
    require(lv.ok(), "the shot's unit's level validated at deploy");
    f.units.push_back(UnitRelease{ss.deploy_ms, *lv, shot.aim, 1, ss.unit.unit, card, shot.team});
  }
  if (row.evo->freeze_volley)
    f.areas.push_back(
        AreaRelease{std::nullopt, level, shot.aim, SELECT_FREEZE_VOLLEY, card, shot.team});
}

void land_splash(Flight& f, const Projectile& shot) {
  state::BattleState& bs = f.bs;
  const state::Calib& c = bs.calib();
  std::vector<state::Hit>& hits = bs.dmg.hits;
  // The buffer may already hold hits of other shots, so everything below works on the tail from
  // this index.
  const std::size_t from = hits.size();
  splash(bs.ents, bs.spatial, shot.team, shot.aim, shot.splash, shot.hits_air, shot.hits_ground,
         shot.damage, shot.crown_pct, c.crown_rounding, hits, f.scratch);
  // Victims struck on earlier bounces are removed before bonus and buff are applied. Hits and
  // struck slots are parallel and must shrink together: with from 10 and hit 11 already seen, hits
  // 10 and 12 move to 10 and 11, while slots 0 and 2 move to 0 and 1.
  if (shot.bounce && !shot.bounce->hit.empty()) {
    const auto& seen = shot.bounce->hit;
    std::size_t kept = from;
    std::size_t slot_kept = 0;
    for (std::size_t k = from; k < hits.size(); ++k) {
      if (struck_contains(seen, hits[k].target)) continue;
      f.scratch[slot_kept++] = f.scratch[k - from];
      hits[kept++] = hits[k];
    }
    hits.resize(kept);
    f.scratch.resize(slot_kept);
  }
  // Points into the hit buffer, so it is taken after the resize, and nothing may append hits until
  // the bounce has read it.
  const std::span<state::Hit> mine(hits.data() + from, hits.size() - from);
  add_splash_bonus(bs.ents.kind,
                   c.enchant_splash_bonus == state::EnchantSplashBonus::PrimaryTargetOnly, mine,
                   shot.bonus, shot.bonus_crown, shot.target);
  if (c.shot_at_hiding_building == state::ShotAtHidingBuilding::Client15535Lands)
    for (state::Hit& h : mine)
      if (h.target == shot.target) h.ignores_hide = true;
  apply_attack_buff(bs.ents.generation, c.target_buff_on_splash, shot.buff, shot.pulse,
                    shot.src_level, shot.buff_first, shot.target, f.scratch, bs.effects);
  if (auto hop = bounce_hop(shot, mine)) f.hops.borrow()->push_back(std::move(*hop));
}

// A dead target voids the hit, poison, buff and chain, but the caller still runs the releases.
void land_single(Flight& f, const Projectile& shot) {
  state::BattleState& bs = f.bs;
  const Entities& e = bs.ents;
  if (!target_alive(e, shot.target)) return;
  const std::uint32_t t = shot.target.index;
  const state::Calib& c = bs.calib();
  const bool lands_hidden =
      c.shot_at_hiding_building == state::ShotAtHidingBuilding::Client15535Lands;
  // The bonus is added after the crown-tower percent, so it is not scaled by it.
  const std::int32_t amount =
      entity::is_crown_tower(e.kind[t])
          ? fixed::add(crown_share(shot.damage, shot.crown_pct, c.crown_rounding), shot.bonus_crown)
          : fixed::add(shot.damage, shot.bonus);
  bs.dmg.hits.push_back(state::Hit{shot.target, amount, lands_hidden, false});

  // The deflecting target still takes the hit above; a copy with the same damage then flies back
  // at the firer if it is alive.
  if (!shot.deflected && shot.firer && e.is_alive(*shot.firer) &&
      std::any_of(f.deflectors.begin(), f.deflectors.end(),
                  [&](const auto& d) { return d.first == shot.target; })) {
    Projectile back = shot;
    back.pos = e.pos[t];
    back.target = *shot.firer;
    back.aim = e.pos[shot.firer->index];
    back.frac = {};
    back.firer = shot.target;
    back.firer_card = e.card[t];
    back.team = e.team[t];
    back.deflected = true;
    back.fresh = false;
    // The copy loses the bonuses and riders of the original, so these cannot strike the firer.
    back.pulse = back.bonus = back.bonus_crown = 0;
    back.buff.reset();
    back.release.reset();
    back.enchant.reset();
    back.chain.reset();
    back.bounce.reset();
    back.trail.reset();
    f.hops.borrow()->push_back(std::move(back));
  }
  if (const card::EvoDef* evo = evo_of(bs, shot.firer_card); evo && evo->dart_poison)
    f.areas.push_back(AreaRelease{shot.target, shot.src_level, shot.aim, SELECT_DART_POISON,
                                  *shot.firer_card, shot.team});
  if (shot.buff) {
    BuffHit b;
    b.target = shot.target;
    b.buff = shot.buff->buff;
    b.time_ms = shot.buff->time_ms;
    b.pulse_amount = shot.pulse;
    b.src_level = shot.src_level;
    b.before_damage = shot.buff_first;
    bs.effects.buffs.push_back(b);
  }
  if (auto hop = chain_hop(bs, shot, t)) f.hops.borrow()->push_back(std::move(*hop));
}

// The first matching kind wins, and enchants, hooks and carriers return before the releases.
// Enchants and hooks are lost if the target has died; a carrier bursts regardless.
void land(Flight& f, const Projectile& shot, Vec2 before) {
  state::BattleState& bs = f.bs;
  const bool alive = target_alive(bs.ents, shot.target);
  if (shot.enchant) {
    if (alive) bs.effects.enchants.emplace_back(shot.target, *shot.enchant);
    return;
  }
  if (shot.hook) {
    if (alive) bs.effects.hooks.emplace_back(shot.target, *shot.hook, before);
    return;
  }
  if (shot.carrier) {
    {
      auto hops = f.hops.borrow();
      release_sparks(bs, shot, *shot.carrier, bs.dmg.hits, bs.effects, f.scratch, *hops, bs.tick);
    }
    if (const card::EvoDef* evo = evo_of(bs, shot.carrier->card); evo && evo->fireworks)
      f.areas.push_back(AreaRelease{std::nullopt, shot.src_level, shot.aim, SELECT_FIREWORKS_BIG,
                                    shot.carrier->card, shot.team});
    return;
  }
  if (shot.splash > 0)
    land_splash(f, shot);
  else
    land_single(f, shot);
  releases(f, shot);
}

}  // namespace

// Returns true while the shot stays in flight.
bool step_projectile(Flight& f, Projectile& shot) {
  if (shot.fresh) {
    shot.fresh = false;
    return true;
  }
  if (shot.straight) return step_straight(f, shot);
  // A wait of 2 holds the shot for two calls, and it moves on the third.
  if (shot.chain && shot.chain->wait > 0) {
    --shot.chain->wait;
    return true;
  }
  const Entities& e = f.bs.ents;
  // When the target dies, the aim keeps its last position and the shot flies on to that point.
  if (!shot.carrier && !shot.fixed && target_alive(e, shot.target))
    shot.aim = e.pos[shot.target.index];
  if (shot.trail) drop_trail(f, shot);
  const Vec2 before = shot.pos;
  shot.pos = move_shot(f.bs, shot);
  if (!deflected_here(f, shot) && shot.pos != shot.aim) return true;
  land(f, shot, before);
  return false;
}

void step_projectiles(Flight& f) {
  std::vector<Projectile>& list = f.bs.projectiles;
  std::size_t kept = 0;
  for (std::size_t k = 0; k < list.size(); ++k) {
    if (!step_projectile(f, list[k])) continue;
    // Survivors keep their order. The check avoids moving a shot onto itself, which could empty
    // its containers.
    if (kept != k) list[kept] = std::move(list[k]);
    ++kept;
  }
  list.resize(kept);
}

}  // namespace skirmosim::combat
