#include "state/validity/flight.hpp"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <utility>
#include <variant>

#include "card/fastest.hpp"
#include "spell/definitions.hpp"
#include "spell/outputs.hpp"
#include "state/validity/bounds.hpp"
#include "state/validity/holds.hpp"
#include "state/validity/levels.hpp"
#include "state/validity/refusal.hpp"

namespace skirmosim::state::validity {

namespace {

Status check_projectile_cards(const BattleCore& s, LevelChecks& levels) {
  const std::size_t rows = s.cards().rows.size();
  for (std::size_t n = 0; n < s.projectiles.size(); ++n) {
    const Projectile& p = s.projectiles[n];
    const Name name = at("projectiles", n);
    if (p.firer_card && *p.firer_card >= rows)
      return refuse(name.dot("firer_card"), str(*p.firer_card) + " is not a catalogue row");
    if (p.release) {
      if (p.release->first >= rows)
        return refuse(name.dot("release"), str(p.release->first) + " is not a catalogue row");
      if (auto ok = levels.card(p.release->first, p.release->second); !ok.ok())
        return refuse_as(name.dot("release"), ok.error());
    }
  }
  return {};
}

Status buff_row(const Bounds& b, const Name& m, std::uint16_t buff) {
  if (buff >= b.battle().cards().buffs.size()) return refuse(m, str(buff) + " is not a buff row");
  return {};
}

// A shot's hit: its amount with the bonus, and its crown share with the crown bonus, are summed
// in 32 bits.
Status hit_sum(const Name& m, std::int64_t damage, std::int64_t pct, std::int64_t bonus,
               std::int64_t bonus_crown) {
  const std::int64_t crown = std::abs(damage) * std::abs(pct) / 100 + 1;
  if (std::abs(damage) + std::abs(bonus) > I32_MAX)
    return refuse(m.dot("bonus"),
                  str(bonus) + " with the damage " + str(damage) + " is past a 32-bit hit");
  if (crown + std::abs(bonus_crown) > I32_MAX)
    return refuse(m.dot("crown_pct"), str(pct) + " of the damage " + str(damage) +
                                          " with its crown bonus is past a 32-bit hit");
  return {};
}

// What the battle's cards give a straight shot: the most ticks an out-and-back one flies (its
// time over the battle's tick, one tick at least), the widest reach it strikes at and the longest
// push it gives. A shot is made from a row's range shot, a power volley's middle or side shots,
// or a carrier's sparks, and keeps that reach and push while it flies.
struct StraightShots {
  std::int64_t period = 1;
  std::int64_t reach = 0;
  std::int64_t push_low = 0, push = 0;
};

StraightShots straight_shots(const BattleCore& s) {
  const std::int64_t tick = std::max(s.config.calib.tick_ms, 1);
  StraightShots most;
  const auto take = [&](const card::RangeShotDef& shot, bool flies_back) {
    if (flies_back && shot.pingpong_ms)
      most.period = std::max(most.period, *shot.pingpong_ms / tick);
    most.reach = std::max<std::int64_t>(most.reach, shot.reach);
    if (!shot.knockback) return;
    most.push_low = std::min<std::int64_t>(most.push_low, shot.knockback->distance);
    most.push = std::max<std::int64_t>(most.push, shot.knockback->distance);
  };
  for (const card::CardDef& row : s.cards().rows) {
    if (row.range_shot) take(*row.range_shot, true);
    if (row.spark) most.reach = std::max<std::int64_t>(most.reach, row.spark->reach);
    if (!row.ability) continue;
    if (const auto* w = row.ability->effect.get_if<card::AbilityEffect::DecoyWarp>()) {
      take(w->def.power.middle.shot, true);
      take(w->def.power.side.shot, false);
    }
  }
  return most;
}

Status check_straight(const Bounds& b, const Name& m, const Straight& st) {
  SK_TRY(b.point(m.dot("origin"), st.origin));
  const StraightShots cards = straight_shots(b.battle());
  // The reach its card gives it: a reach past every card's would strike the whole arena each
  // tick, and its hit list would keep unit after unit as rows are reused.
  SK_TRY(b.within(m.dot("reach"), st.reach, 0, cards.reach));
  // Where it starts out along its way is a card distance.
  SK_TRY(b.within(m.dot("start"), st.start, 0, card::fastest().distance));
  // An out-and-back shot that starts out past its aim flies out that far from its origin, to a
  // subtile rounding of the native units it is taken in.
  SK_TRY(
      b.reach(m.dot("origin"), st.origin, std::int64_t{st.start} + fixed::SUBTILE_PER_MILLITILE));
  // The push its card's knockback gives each unit it strikes: with knocks that last, each is
  // added to what is left of the unit's knock.
  SK_TRY(b.within(m.dot("push"), st.push, cards.push_low, cards.push));
  SK_TRY(b.countdown(m.dot("hold"), st.hold));
  // It counts up to its period and ends: a flight kept out longer than its card's would strike
  // unit after unit as rows are reused, past what its hit list holds.
  SK_TRY(b.within(m.dot("period"), st.period, 0, cards.period));
  SK_TRY(b.within(m.dot("t"), st.t, 0, st.period));
  SK_TRY(b.ids(m.dot("hit"), st.hit));
  return b.id(m.dot("thrower"), st.thrower);
}

// The most hops and the widest range of any bounce the catalogue's rows give a shot.
std::pair<std::int64_t, std::int64_t> widest_bounce(const card::CardDb& cards) {
  std::int64_t hops = 0, range = 0;
  for (const card::CardDef& r : cards.rows)
    if (r.evo && r.evo->bounce) {
      hops = std::max<std::int64_t>(hops, r.evo->bounce->count);
      range = std::max<std::int64_t>(range, r.evo->bounce->range);
    }
  return {hops, range};
}

Status check_projectile(const Bounds& b, const Name& m, const Projectile& p) {
  SK_TRY(b.point(m.dot("pos"), p.pos));
  SK_TRY(b.point(m.dot("aim"), p.aim));
  SK_TRY(b.carry(m.dot("frac"), p.frac));
  SK_TRY(b.id(m.dot("target"), p.target));
  // A card's shot speed at most, times the multiplier; its sign is turned for the way back.
  const std::int64_t fastest =
      card::fastest().any * std::int64_t{b.battle().calib().projectile_speed_to_subtiles_per_tick};
  SK_TRY(b.within(m.dot("speed"), p.speed, -fastest, fastest));
  SK_TRY(hit_sum(m, p.damage, p.crown_pct, p.bonus, p.bonus_crown));
  SK_TRY(b.amount(m.dot("pulse"), p.pulse));
  if (p.buff) {
    SK_TRY(buff_row(b, m.dot("buff.buff"), p.buff->buff));
    SK_TRY(b.countdown(m.dot("buff.time_ms"), p.buff->time_ms));
  }
  SK_TRY(b.id(m.dot("firer"), p.firer));
  if (p.straight) SK_TRY(check_straight(b, m.dot("straight"), *p.straight));
  SK_TRY(b.id(m.dot("hook"), p.hook));
  if (p.carrier) {
    const Carrier& c = *p.carrier;
    SK_TRY(b.point(m.dot("carrier.from"), c.from));
    SK_TRY(b.row(m.dot("carrier.card"), c.card));
    // Its sparks fly out from where it lands, their range.
    if (const auto& spark = b.battle().row(c.card).spark)
      SK_TRY(b.reach(m.dot("aim"), p.aim, spark->range));
    SK_TRY(hit_sum(m.dot("carrier"), c.damage, 100, c.bonus, c.bonus_crown));
  }
  if (p.enchant) {
    SK_TRY(b.id(m.dot("enchant.source"), p.enchant->source));
    SK_TRY(b.level(m.dot("enchant"), p.enchant->card, p.enchant->level));
  }
  if (p.trail) SK_TRY(b.level(m.dot("trail"), p.trail->card, p.trail->level));
  if (p.chain) SK_TRY(b.ids(m.dot("chain.hit"), p.chain->hit));
  if (p.bounce) {
    const BounceHop& h = *p.bounce;
    SK_TRY(b.point(m.dot("bounce.from"), h.from));
    SK_TRY(b.ids(m.dot("bounce.hit"), h.hit));
    // An evolved card's bounce, its hops taken down by one each: every hop flies its range on
    // from the last aim.
    const auto [most_left, widest] = widest_bounce(b.battle().cards());
    SK_TRY(b.within(m.dot("bounce.left"), h.left, 0, most_left));
    SK_TRY(b.within(m.dot("bounce.range"), h.range, 0, widest));
    SK_TRY(b.reach(m.dot("aim"), p.aim, std::int64_t{h.left} * h.range));
  }
  return {};
}

// Each motion as the spell step reads it: its points, its countdowns and how far it has rolled.
// `roll` is how far a capture roll rolls from where its flight lands, none for other spells.
Status check_motion(const Bounds& b, const Name& m, const SpellMotion& motion, std::int64_t roll) {
  using namespace motion;
  if (const auto* f = std::get_if<Flight>(&motion)) {
    SK_TRY(b.point(m.dot("Flight.pos"), f->pos));
    SK_TRY(b.travel(m.dot("Flight.aim"), f->aim, roll));
    SK_TRY(b.carry(m.dot("Flight.frac"), f->frac));
    // A fuse whose units came down at its end keeps the mark that its landing puts down none.
    if (f->delay_ms == spell::FUSE_RELEASED &&
        b.battle().calib().death_bomb_spawn_timing == DeathBombSpawnTiming::UnitsAtFuseEnd)
      return {};
    return b.countdown(m.dot("Flight.delay_ms"), f->delay_ms);
  }
  if (const auto* a = std::get_if<Airborne>(&motion)) {
    SK_TRY(b.point(m.dot("Airborne.pos"), a->pos));
    SK_TRY(b.point(m.dot("Airborne.aim"), a->aim));
    SK_TRY(b.carry(m.dot("Airborne.frac"), a->frac));
    // It lands to roll a card's range, at most, from where its roll starts.
    SK_TRY(b.within(m.dot("Airborne.roll_len"), a->roll_len, 0, card::fastest().distance));
    return b.travel(m.dot("Airborne.roll_start"), a->roll_start, a->roll_len);
  }
  if (const auto* r = std::get_if<Rolling>(&motion)) {
    // A roll's length is what is left of it to travel, taken a tick's step at a time.
    SK_TRY(b.timer(m.dot("Rolling.len"), r->len));
    SK_TRY(b.within(m.dot("Rolling.travelled"), r->travelled, 0, std::max(r->len, 0)));
    SK_TRY(b.travel(m.dot("Rolling.pos"), r->pos, std::int64_t{r->len} - r->travelled));
    return b.ids(m.dot("Rolling.hit"), r->hit);
  }
  if (const auto* c = std::get_if<CaptureRoll>(&motion)) {
    SK_TRY(b.within(m.dot("CaptureRoll.travelled"), c->travelled, 0, TIMER_CEILING));
    SK_TRY(b.travel(m.dot("CaptureRoll.pos"), c->pos, roll - c->travelled));
    // One step of age a tick since the roll was cast.
    SK_TRY(b.per_tick(m.dot("CaptureRoll.age"), c->age));
    for (std::size_t k = 0; k < c->captives.size(); ++k) {
      const Name captive = m.at("CaptureRoll.captives", k);
      const EntityId id = c->captives[k].id;
      SK_TRY(b.id(captive.dot("id"), id));
      // Only troops are caught, and a caught troop stays held whatever it becomes.
      SK_TRY(caught(b, captive.dot("id"), id, "capture roll"));
      // The captive's distance from the roll when caught: the drag scales the way left by it,
      // which a negative distance would turn past 32 bits.
      SK_TRY(b.within(captive.dot("d0"), c->captives[k].d0, 0, I32_MAX));
    }
    return {};
  }
  if (const auto* a = std::get_if<Area>(&motion)) return b.point(m.dot("Area.pos"), a->pos);
  if (const auto* p = std::get_if<Pulsing>(&motion)) {
    SK_TRY(b.point(m.dot("Pulsing.pos"), p->pos));
    SK_TRY(b.countdown(m.dot("Pulsing.life_ms"), p->life_ms));
    // Each tick catches up on the pulses due and then counts a tick off, and a pulse is cast no
    // sooner than due: the countdown stands above two ticks below zero. Lower, the catch-up would
    // cast a pulse for every period it lies behind. A period is added only at zero or below, and
    // an area's first countdown is its offset, any the ledger gives, less a tick.
    const std::int64_t t = b.battle().config.calib.tick_ms;
    return b.within(m.dot("Pulsing.next_ms"), p->next_ms, -2 * t, I32_MAX);
  }
  if (const auto* f = std::get_if<Fuse>(&motion)) {
    SK_TRY(b.point(m.dot("Fuse.pos"), f->pos));
    return b.countdown(m.dot("Fuse.ms"), f->ms);
  }
  if (const auto* k = std::get_if<Strikes>(&motion)) {
    SK_TRY(b.point(m.dot("Strikes.pos"), k->pos));
    SK_TRY(b.countdown(m.dot("Strikes.life_ms"), k->life_ms));
    SK_TRY(b.timer(m.dot("Strikes.next_ms"), k->next_ms));
    return b.ids(m.dot("Strikes.struck"), k->struck);
  }
  if (const auto* d = std::get_if<motion::Scheduled>(&motion)) {
    SK_TRY(b.point(m.dot("Scheduled.pos"), d->pos));
    return b.past(m.dot("Scheduled.born"), d->born);
  }
  const auto& a = std::get<Attached>(motion);
  SK_TRY(b.id(m.dot("Attached.parent"), a.parent));
  SK_TRY(b.point(m.dot("Attached.pos"), a.pos));
  SK_TRY(b.countdown(m.dot("Attached.life_ms"), a.life_ms));
  // Caught up on as a pulsing area's is: a countdown behind by more would cast a pulse for every
  // period it lies behind.
  return b.within(m.dot("Attached.next_ms"), a.next_ms,
                  -2 * std::int64_t{b.battle().calib().tick_ms}, TIMER_CEILING);
}

Status check_spell(const Bounds& b, const Name& m, const Spell& s) {
  // Cast at a level its card has: what it releases is cast at it again.
  SK_TRY(b.level(m, s.card, s.level));
  SK_TRY(b.amount(m.dot("damage"), s.damage));
  SK_TRY(b.amount(m.dot("pulse"), s.pulse));
  std::int64_t roll = 0;
  const auto& rows = b.battle().cards().rows;
  if (s.card < rows.size() && rows[s.card].spell)
    if (const auto* c = rows[s.card].spell->shape.get_if<card::SpellShape::CaptureRoll>())
      roll = c->def->roll_len;
  return check_motion(b, m.dot("motion"), s.motion, roll);
}

Status check_buffers(const Bounds& b, const BattleCore& s) {
  for (std::size_t k = 0; k < s.dmg.hits.size(); ++k) {
    const Name m = at("dmg.hits", k);
    SK_TRY(b.id(m.dot("target"), s.dmg.hits[k].target));
    SK_TRY(b.amount(m.dot("amount"), s.dmg.hits[k].amount));
  }
  const EffectBuffer& fx = s.effects;
  for (std::size_t k = 0; k < fx.stuns.size(); ++k) {
    SK_TRY(b.id(at("effects.stuns", k), fx.stuns[k].first));
    SK_TRY(b.countdown(at("effects.stuns", k), fx.stuns[k].second));
  }
  for (std::size_t k = 0; k < fx.grounds.size(); ++k) {
    SK_TRY(b.id(at("effects.grounds", k), fx.grounds[k].first));
    SK_TRY(b.countdown(at("effects.grounds", k), fx.grounds[k].second));
  }
  for (std::size_t k = 0; k < fx.buffs.size(); ++k) {
    const BuffHit& h = fx.buffs[k];
    const Name m = at("effects.buffs", k);
    SK_TRY(b.id(m.dot("target"), h.target));
    SK_TRY(buff_row(b, m.dot("buff"), h.buff));
    SK_TRY(b.countdown(m.dot("time_ms"), h.time_ms));
    SK_TRY(b.amount(m.dot("pulse_amount"), h.pulse_amount));
    SK_TRY(b.amount(m.dot("crown_amount"), h.crown_amount));
    SK_TRY(b.point(m.dot("source"), h.source));
    if (h.first_pulse_ms) SK_TRY(b.countdown(m.dot("first_pulse_ms"), *h.first_pulse_ms));
  }
  for (std::size_t k = 0; k < fx.hooks.size(); ++k) {
    const auto& [victim, thrower, landing] = fx.hooks[k];
    SK_TRY(b.id(at("effects.hooks", k), victim));
    SK_TRY(b.id(at("effects.hooks", k), thrower));
    SK_TRY(b.point(at("effects.hooks", k), landing));
  }
  for (std::size_t k = 0; k < fx.enchants.size(); ++k)
    SK_TRY(b.id(at("effects.enchants", k), fx.enchants[k].first));
  return {};
}

Status check_queues(const Bounds& b, const BattleCore& s) {
  for (std::size_t k = 0; k < s.spawn_queue.size(); ++k) {
    const PendingSpawn& p = s.spawn_queue[k];
    const Name m = at("spawn_queue", k);
    // Put down at a level its card has; the unit it came from, a row or none.
    SK_TRY(b.level(m, p.card, p.level));
    if (p.source != card::NO_ROW) SK_TRY(b.row(m.dot("source"), p.source));
    SK_TRY(b.point(m.dot("pos"), p.pos));
    SK_TRY(b.id(m.dot("owner"), p.owner));
    SK_TRY(b.countdown(m.dot("stagger_ms"), p.stagger_ms));
    SK_TRY(b.point(m.dot("slide_centre"), p.slide_centre));
    SK_TRY(b.point(m.dot("slide_end"), p.slide_end));
    SK_TRY(b.slide_radius(m.dot("slide_radius"), p.slide_radius));
    // The heading of the unit it came from, which the unit made takes as its own.
    if (p.facing) {
      const Name f = m.dot("facing");
      SK_TRY(b.within(f.dot("x"), p.facing->x, -HEADING, HEADING));
      SK_TRY(b.within(f.dot("y"), p.facing->y, -HEADING, HEADING));
    }
    if (p.deploy_ms) SK_TRY(b.countdown(m.dot("deploy_ms"), *p.deploy_ms));
  }
  for (std::size_t k = 0; k < s.death_queue.size(); ++k)
    SK_TRY(b.id(at("death_queue", k), s.death_queue[k]));
  for (std::size_t k = 0; k < s.scheduled.size(); ++k) {
    const Scheduled& d = s.scheduled[k];
    const Name m = at("scheduled", k);
    // A tick is taken off what is left, which starts at a card delay.
    SK_TRY(b.countdown(m.dot("ms"), d.ms));
    if (const auto* t = std::get_if<action::Transform>(&d.action)) {
      SK_TRY(b.id(m.dot("entity"), t->entity));
      // Due from a unit's own transformation: it becomes the row its row's rebinds reach.
      SK_TRY(b.row(m.dot("into"), t->into));
      if (s.ents.is_alive(t->entity)) {
        SK_TRY(no_tower(b, m.dot("entity"), t->entity, "transformation"));
        if (!becomes(s.cards(), s.ents.card[t->entity.index], t->into))
          return refuse(m.dot("entity"), "names a unit of row " +
                                             str(s.ents.card[t->entity.index]) +
                                             ", which never becomes the row " + str(t->into));
      }
    }
    if (const auto* h = std::get_if<action::Damage>(&d.action)) {
      SK_TRY(b.id(m.dot("target"), h->target));
      SK_TRY(hit_sum(m, h->amount, h->crown_pct, 0, 0));
    }
    if (const auto* f = std::get_if<action::Buff>(&d.action)) {
      SK_TRY(b.id(m.dot("target"), f->target));
      SK_TRY(b.countdown(m.dot("time_ms"), f->time_ms));
    }
    if (const auto* a = std::get_if<action::Ability>(&d.action)) {
      SK_TRY(b.id(m.dot("hero"), a->hero));
      // A hero ability's cost, paid by the press out of what a side can hold; a refund gives it
      // back.
      const Calib& c = s.calib();
      const std::int64_t most = std::max<std::int64_t>({c.max_mana, c.start_mana, 0});
      std::int64_t least = 0;
      for (const card::CardDef& row : s.cards().rows)
        if (row.ability) least = std::min<std::int64_t>(least, row.ability->cost);
      SK_TRY(b.within(m.dot("cost"), a->cost, least, most));
    }
  }
  return {};
}

}  // namespace

Status check_flight(const BattleCore& s, LevelChecks& levels) {
  SK_TRY(check_projectile_cards(s, levels));
  const Bounds b(s);
  for (std::size_t k = 0; k < s.projectiles.size(); ++k)
    SK_TRY(check_projectile(b, at("projectiles", k), s.projectiles[k]));
  for (std::size_t k = 0; k < s.spells.size(); ++k)
    SK_TRY(check_spell(b, at("spells", k), s.spells[k]));
  SK_TRY(check_buffers(b, s));
  return check_queues(b, s);
}

}  // namespace skirmosim::state::validity
