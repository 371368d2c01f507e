#pragma once
// A hero whose ability calls a guard, a guard row, and an evolved row that leaves a rage ghost,
// on the combat test catalogue; runs are put on the boards directly.

#include "../../combat/combat_field.hpp"
#include "state/mechanics/guards.hpp"

namespace guard_test {

using namespace combat_test;

struct GuardField : Field {
  std::uint16_t hero = 0, guard = 0, evolved = 0, ghost = 0, ghost_buff = 0;

  explicit GuardField(Start st = Start()) : Field(st) {
    CardDef g = db->row(melee);
    g.name = "Guard";
    g.load_time_ms = 700;
    guard = db->push(g).value();
    CardDef h = db->row(melee);
    h.name = "GuardHero";
    h.ability = card::AbilityDef{};
    // 150 ms of delay: three ticks; pushes 2 tiles around, 100 damage at the base level.
    h.ability->effect =
        card::AbilityEffect::Guard{card::GuardDef{BuffApply{}, guard, 150, 18000, 36000, 100}};
    hero = db->push(h).value();
    CardDef gh = db->row(melee);
    gh.name = "Ghost";
    ghost = db->push(gh).value();
    BuffDef d;
    d.hit_speed_pct = 50;
    db->buffs.push_back(d);
    ghost_buff = static_cast<std::uint16_t>(db->buffs.size() - 1);
    CardDef e = db->row(melee);
    e.name = "Evolved";
    e.evo = card::EvoDef{};
    // Lives 20 ticks, checks every 2 ticks for 10 ticks within 3 tiles, 3 ticks of grace.
    e.evo->rage_ghost = card::RageGhostDef{
        card::FormUnit{ghost}, BuffApply{ghost_buff, 5000}, 1000, 27000, 100, 500, 150};
    evolved = db->push(e).value();
    s.config.cards = db;
  }

  // A unit created this tick, as the Reap phase creates released units.
  std::uint32_t born(Team team, Vec2 pos, std::uint16_t card) {
    const std::uint32_t i = put(team, pos, card);
    s.ents.spawn_tick[i] = s.tick;
    return i;
  }
  GuardRun& fire(Team team, Vec2 from) {
    s.warps.guards.push_back(
        GuardRun{team, hero, 1, s.tick, from, std::nullopt, 0, std::nullopt, {}});
    return s.warps.guards.back();
  }
};

}  // namespace guard_test
