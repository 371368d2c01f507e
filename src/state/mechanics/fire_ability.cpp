// Firing a pressed ability: the ability of the hero's current row acts once, buffing or turning
// the hero and starting the run that a later pass steps.

#include <algorithm>
#include <array>
#include <limits>

#include "core/tick_time.hpp"
#include "state/battle_state.hpp"
#include "state/mechanics/ability_buttons.hpp"
#include "state/mechanics/dash_chains.hpp"
#include "state/mechanics/dismounts.hpp"
#include "state/mechanics/warp_strikes.hpp"
#include "state/phases/effects.hpp"
#include "target/target.hpp"

namespace skirmosim::state {

using card::AbilityEffect;
using fixed::add;
using fixed::mul;

namespace {

// Removes the hero's earlier runs from a one-per-hero list and appends the new one.
template <class Run, class Key>
void replace_run(std::vector<Run>& list, EntityId hero, Key key, Run run) {
  // Keeps the list at one run per hero: firing again while a run is under way drops it and starts
  // afresh.
  std::erase_if(list, [&](const Run& r) { return key(r) == hero; });
  list.push_back(std::move(run));
}

constexpr auto by_id = [](const auto& r) { return r.id; };

// A unit let out by an ability, with no source row. Its deploy time and acquire delay stay at
// their defaults unless the caller sets them, as the dismount branch does.
PendingSpawn released_unit(Team team, std::uint16_t card, std::int32_t level, Vec2 pos) {
  PendingSpawn s;
  s.team = team;
  s.card = card;
  s.level = level;
  s.pos = pos;
  s.source = card::NO_ROW;
  s.action_made = true;
  return s;
}

}  // namespace

// Goes through land_buff like a buff from a hit, with no attacker filled in here.
void BattleState::buff_hero(std::uint32_t slot, const BuffApply& b) {
  BuffHit hit;
  hit.target = ents.id_of(slot);
  hit.buff = b.buff;
  hit.time_ms = b.time_ms;
  land_buff(ents, cards(), config.calib, slot, hit);
}

// Reads the hero's current card, so a branch that rebinds the hero has to ask for the level first.
std::int32_t BattleState::ability_unit_level(std::uint32_t hero, std::uint16_t unit) const {
  auto r = cards().unit_level(ents.card[hero], unit, std::nullopt, ents.level[hero]);
  require(r.ok(), "an ability's unit level is validated at load");
  return r.value();
}

// Picks the branch for the ability's effect. Most branches change the hero at once and leave a run
// stamped with this tick; a warp without a target or a tether without a monster returns having
// changed nothing.
void BattleState::fire_ability(EntityId hero) {
  require(ents.is_alive(hero), "an ability fires for a live hero");
  const std::uint32_t slot = hero.index;
  // Kept for the runs: Siege, Dismount and TombMonster may rebind the hero to another row below,
  // while a run that stores a row needs the one the ability was pressed on.
  const std::uint16_t hero_row = ents.card[slot];
  const auto& ability = row(hero_row).ability;
  if (!ability) return;
  const card::AbilityDef a = *ability;
  const Team team = ents.team[slot];
  const std::int32_t level = ents.level[slot];
  const Vec2 pos = ents.pos[slot];
  const Calib& c = config.calib;
  const AbilityEffect& e = a.effect;

  // The chain starts with or without a target: with one it goes straight to Aim, without one it
  // begins in Seek and the hero's present target and immunity are left alone.
  if (const auto* d = e.get_if<AbilityEffect::DashChain>()) {
    const auto target = chain_pick(*this, slot, d->radius, {});
    replace_run(chains, hero, by_id,
                ChainRun{hero,
                         target ? ChainPhase::Aim : ChainPhase::Seek,
                         tick,
                         target,
                         {},
                         d->count,
                         std::nullopt});
    if (target) {
      ents.target[slot] = target;
      // The largest tick there is, so the passing of time does not end the immunity; whatever ends
      // the chain has to reset it.
      if (c.dash_chain_immunity == DashChainImmunity::Client15535WholeChain)
        ents.dash_immune_until[slot] = std::numeric_limits<std::uint32_t>::max();
    }
  } else if (e.is<AbilityEffect::Warp>()) {
    const auto target = warp_pick(*this, slot);
    if (!target) return;
    replace_run(warps.runs, hero, by_id, WarpRun{hero, *target, tick, 0, 0, false});
    ents.target[slot] = target;
  } else if (const auto* t = e.get_if<AbilityEffect::Tether>()) {
    // Finds the live monster of the same side whose spawn tick is nearest the hero's, before or
    // after. For a hero born at 100, monsters born at 90 and 105 have gaps of 10 and 5, so the
    // second is taken; on a tie the lower index stays.
    std::optional<std::uint32_t> monster;
    std::uint32_t best = 0;
    const std::uint32_t born = ents.spawn_tick[slot];
    for (std::uint32_t i = 0; i < ents.alive.size(); ++i) {
      if (!ents.alive[i] || ents.card[i] != t->def.monster || ents.team[i] != team) continue;
      const std::uint32_t s = ents.spawn_tick[i];
      // Subtracts the smaller from the larger because the ticks are unsigned and would wrap.
      const std::uint32_t gap = s > born ? s - born : born - s;
      if (!monster || gap < best) {
        monster = i;
        best = gap;
      }
    }
    if (!monster) return;
    // Needs its own key, since this run names its hero in doctor rather than id.
    replace_run(
        warps.tethers, hero, [](const TetherRun& r) { return r.doctor; },
        TetherRun{hero, ents.id_of(*monster), t->def.monster, level, tick_at(tick, 19u)});
  } else if (e.is<AbilityEffect::SpinChain>()) {
    replace_run(spins, hero, by_id,
                SpinRun{hero, tick, false, std::nullopt, false, std::nullopt, {}, 0, 0});
  } else if (e.is<AbilityEffect::Throw>()) {
    // Appended without removing earlier ones, so one hero may have several throws under way. The
    // run carries side, row, level and position itself.
    throws.push_back(ThrowRun{hero, team, hero_row, level, tick_at(tick, 1u), std::nullopt, 0,
                              false, pos, pos, Vec2{}, 0});
  } else if (e.is<AbilityEffect::Slap>()) {
    replace_run(slaps.runs, hero, by_id, SlapRun{hero, 0, std::nullopt, tick, 0, {}});
  } else if (const auto* s = e.get_if<AbilityEffect::SoulSummon>()) {
    // Souls are read before the entry is erased, because erasing invalidates king. They are spent
    // whole, even those past the limit: base 3 with 5 souls and a limit of 6 gives 6 units and
    // leaves none.
    std::int32_t souls = 0;
    const auto king = std::find_if(warps.souls.begin(), warps.souls.end(),
                                   [&](const SoulKing& k) { return k.id == hero; });
    if (king != warps.souls.end()) souls = king->souls;
    std::erase_if(warps.souls, [&](const SoulKing& k) { return k.id == hero; });
    const std::int32_t count = std::min(add(s->def.base, souls), s->def.limit);
    replace_run(
        warps.soul_runs, hero, by_id,
        SoulRun{
            hero, team, hero_row, ability_unit_level(slot, s->def.unit), tick, pos, count, 0, {}});
  } else if (const auto* g = e.get_if<AbilityEffect::Guard>()) {
    // The run stores no hero id, just side, row, level and position. It starts with no guard
    // bound, and guard_moves leaves it alone until one is.
    buff_hero(slot, g->def.hold);
    warps.guards.push_back(
        GuardRun{team, hero_row, level, tick, pos, std::nullopt, 0, std::nullopt, {}});
  } else if (const auto* w = e.get_if<AbilityEffect::WarpBack>()) {
    // WarpBack and DecoyWarp share the magic list, so a hero has at most one run of either kind.
    buff_hero(slot, w->def.buff);
    replace_run(warps.magic, hero, by_id, MagicRun{hero, team, hero_row, tick});
  } else if (const auto* dw = e.get_if<AbilityEffect::DecoyWarp>()) {
    release(released_unit(team, dw->def.decoy, ability_unit_level(slot, dw->def.decoy), pos));
    ents.attack_seq[slot] = 1;
    replace_run(warps.magic, hero, by_id, MagicRun{hero, team, hero_row, tick});
  } else if (const auto* l = e.get_if<AbilityEffect::LaneSwitch>()) {
    const std::uint16_t bomb = l->def.bomb;
    const card::CardDef& b = row(bomb);
    require(b.summon_only && b.spell.has_value(), "a lane switch bomb is a summon with a spell");
    const std::int32_t bl = ability_unit_level(slot, bomb);
    auto m = cards().level_multiplier(bomb, bl);
    require(m.ok(), "an ability's unit level is validated at load");
    // The multiplier is a percentage: death damage 200 at 121 gives 242, with fractions cut off.
    // The product is taken in 64 bits and narrowed after the division.
    const auto damage =
        fixed::narrow<std::int32_t>(mul<std::int64_t>(b.death_damage, m.value()) / 100);
    // Both points of the flight are the hero's position and its time is the bomb's deploy time, so
    // the bomb goes off where the ability was pressed.
    spells.push_back(
        Spell{team, bomb, bl, damage, 0, motion::Flight{pos, pos, Vec2{}, b.deploy_time_ms}, 0, 0});
    replace_run(warps.lanes, hero, by_id, LaneRun{hero, tick});
  } else if (const auto* ga = e.get_if<AbilityEffect::GroundToAir>()) {
    buff_hero(slot, ga->buff);
    ents.flying[slot] = true;
    replace_run(lifts, hero, by_id, LiftRun{hero, tick, hero_row});
    const auto& target = ents.target[slot];
    // A live target already within the instant range puts the hero straight into its windup, one
    // tick short of a full hit: hit speed 1500 with a tick of 50 leaves 1450, and never less than
    // one tick. Otherwise the attack state is untouched.
    if (target && ents.is_alive(*target)) {
      const std::uint32_t o = target->index;
      if (target::in_attack_range(c.add_character_range_to_radius,
                                  c.attack_range_rule == AttackRangeRule::RangePlusTargetRadius,
                                  pos.x, pos.y, ga->instant_range, ents.radius[slot], ents.pos[o].x,
                                  ents.pos[o].y, ents.radius[o])) {
        ents.attack_phase[slot] = AttackPhase::Windup;
        ents.attack_ms[slot] =
            std::max(fixed::sub(row(hero_row).hit_speed_ms, c.tick_ms), c.tick_ms);
      }
    }
  } else if (const auto* r = e.get_if<AbilityEffect::ReRoll>()) {
    buff_hero(slot, r->def.hide);
    replace_run(warps.rerolls, hero, by_id, RerollRun{hero, hero_row, level, tick, std::nullopt});
  } else if (const auto* d = e.get_if<AbilityEffect::Deflect>()) {
    buff_hero(slot, d->buff);
    // Under the tick-short law, 1000 ms active at a tick of 50 gives a stay of 950, floored at
    // zero. The deflection itself still lasts the full active time.
    const std::int32_t stay = c.deflect_stay_time == DeflectStayTime::Client15535TickShort
                                  ? std::max(fixed::sub(d->active_ms, c.tick_ms), 0)
                                  : d->active_ms;
    buff_hero(slot, BuffApply{d->stay, stay});
    // At least one tick, so that even a very short deflection ends after the tick it was pressed
    // on.
    const std::int32_t ticks = std::max(1, ms_as_ticks(d->active_ms, c.tick_ms));
    std::erase_if(deflects, [&](const auto& p) { return p.first == hero; });
    deflects.emplace_back(hero, tick_at(tick, static_cast<std::uint32_t>(ticks)));
  } else if (const auto* sg = e.get_if<AbilityEffect::Siege>()) {
    buff_hero(slot, sg->def.buff);
    buff_hero(slot, sg->def.rate);
    // The longer of the two holds, so a stun already on the hero is not cut short.
    ents.stun_ms[slot] = std::max(ents.stun_ms[slot], ms_floored(sg->def.no_attack_ms, c.tick_ms));
    rebind_unit(slot, sg->def.unit, false);
    ents.attack_seq[slot] = 1;
    replace_run(warps.sieges, hero, by_id, SiegeRun{hero, hero_row, tick});
  } else if (const auto* dm = e.get_if<AbilityEffect::Dismount>()) {
    // Looked up before the rebind below, while the hero still has the card it was pressed on.
    const std::int32_t mount_level = ability_unit_level(slot, dm->def.mount);
    const Vec2 off = DISMOUNT_MOUNT_OFFSET[team_index(team)];
    // The table entry is chosen by side and then, for the side that is not Blue, negated on both
    // axes. It is in millitiles and becomes subtiles when added to the position.
    const Vec2 world = team == Team::Blue ? off : Vec2{fixed::neg(off.x), fixed::neg(off.y)};
    const Vec2 point{add(pos.x, fixed::millitiles(world.x)),
                     add(pos.y, fixed::millitiles(world.y))};
    const bool fitted = c.dismount_mount_birth == DismountMountBirth::FittedOffset;
    // Under the fitted law the mount appears now, with no deploy time. Otherwise just the point is
    // kept in the run, for a later step.
    if (fitted) {
      PendingSpawn m = released_unit(team, dm->def.mount, mount_level, point);
      m.deploy_ms = 0;
      m.acquire_delay = c.dismount_mount_acquire == DismountMountAcquire::Client15535EighthFrame;
      release(m);
    }
    // Read before the rebind. A hero still in its leap keeps its mounted row under the
    // LeapLandsFirst law; without the fitted mount, the run also records whether it was leaping.
    const bool leaping = ents.jumping[slot];
    if (!(c.dismount_leap_step == DismountLeapStep::Client15535LeapLandsFirst && leaping))
      rebind_unit(slot, dm->def.walker, false);
    replace_run(warps.dismounts, hero, by_id,
                DismountRun{hero, team, hero_row, tick, point, std::nullopt,
                            fitted ? std::nullopt : std::optional<bool>(!leaping)});
  } else if (e.is<AbilityEffect::FlagSpawns>()) {
    // Sets the trigger that flag_runs counts its spawn delays from. Without a waiting flag the
    // press does nothing.
    const auto f = std::find_if(warps.flags.begin(), warps.flags.end(),
                                [&](const FlagRun& r) { return r.id == hero; });
    if (f != warps.flags.end()) f->trigger = tick;
  } else if (const auto* tm = e.get_if<AbilityEffect::TombMonster>()) {
    const std::uint16_t active = tm->def.active;
    rebind_unit(slot, active, false);
    auto m = cards().level_multiplier(active, level);
    require(m.ok(), "an ability's unit level is validated at load");
    // The active form starts at full health, worked out from its own hitpoints at the hero's
    // level; damage taken before the press does not carry over.
    const auto hp =
        fixed::narrow<std::int32_t>(mul<std::int64_t>(row(active).hitpoints, m.value()) / 100);
    ents.max_hp[slot] = hp;
    ents.hp[slot] = hp;
    // Slots store a buff's number plus one, so hide buff 4 is looked for as 5. It is cleared
    // before the hold buff lands.
    for (BuffSlot& b : ents.buffs_of(slot))
      if (b.id == tm->def.hide.buff + 1) b = BuffSlot{};
    buff_hero(slot, tm->def.hold);
    const auto run = std::find_if(warps.tombs.begin(), warps.tombs.end(),
                                  [&](const TombRun& r) { return r.monster == hero; });
    if (run != warps.tombs.end()) run->pressed = tick;
  } else {
    fire_instant(slot, a);
  }
}

}  // namespace skirmosim::state
