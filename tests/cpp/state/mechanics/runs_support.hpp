#pragma once
// Hero rows carrying each kind of ability run, with the enemies they act on, for the tests of the
// runs' passes. Runs are appended to the battle directly, as a fired ability would leave them.

#include <memory>
#include <vector>

#include "../../target/target_support.hpp"

namespace runs_test {

using namespace skirmosim;
using namespace skirmosim::state;
using card::AbilityEffect;
using card::CardDef;
using target_test::at;
using target_test::attacker;
using target_test::Board;
using target_test::centre;

inline CardDef hero_row(std::string name, AbilityEffect effect) {
  CardDef d = attacker(std::move(name), 21600, 99000);
  d.load_time_ms = 300;
  d.ability = card::AbilityDef{};
  d.ability->effect = std::move(effect);
  return d;
}

struct HeroRows {
  std::shared_ptr<card::CardDb> db = std::make_shared<card::CardDb>();
  std::vector<std::uint16_t> playable;
  std::uint16_t king = 0, princess = 0, grunt = 0, bat = 0, plain = 0;
  std::uint16_t dasher = 0, spinner = 0, warper = 0, doctor = 0, monster = 0, taunter = 0,
                shade = 0;
  // Buff rows: the spin's three, the warp's strike, an invisible cloak.
  std::uint16_t pending = 0, chain = 0, guard = 0, strike = 0, cloak = 0;

  std::uint16_t add(CardDef d, bool play = true) {
    const std::uint16_t r = db->push(std::move(d)).value();
    if (play) playable.push_back(r);
    return r;
  }
  std::uint16_t buff(BuffDef b) {
    db->buffs.push_back(b);
    return static_cast<std::uint16_t>(db->buffs.size() - 1);
  }

  HeroRows() {
    const target_test::Rows& base = target_test::rows();
    db->rarities = base.db->rarities;
    king = add(base.db->row(base.king), false);
    princess = add(base.db->row(base.princess), false);
    grunt = add(attacker("Grunt", 21600, 99000));
    CardDef b = attacker("Bat", 21600, 99000);
    b.flying_height = 500;
    bat = add(b);
    plain = add(attacker("Plain", 21600, 99000));
    BuffDef quick;
    quick.speed_pct = 20;
    pending = buff(quick);
    chain = buff(quick);
    guard = buff(quick);
    strike = buff(quick);
    BuffDef inv;
    inv.invisible = true;
    cloak = buff(inv);

    card::ability::DashChain dc;
    dc.radius = 90000;
    dc.count = 2;
    dc.speed = 400;
    dc.damage = 200;
    dc.second_range = 72000;
    dc.immune_ms = 1000;
    dc.pending_speed_pct = 150;
    dasher = add(hero_row("Dasher", dc));

    card::ability::SpinChain sc;
    sc.radius = 90000;
    sc.count = 2;
    sc.pending_delay_ms = 500;
    sc.every_ms = 500;
    sc.spin_ms = 2000;
    sc.pending_buff = {pending, 5000};
    sc.chain_buff = {chain, 5000};
    sc.guard_buff = {guard, 5000};
    sc.rest_ms = 1000;
    spinner = add(hero_row("Spinner", sc));

    card::ability::Warp w;
    w.def.speed = 600;
    w.def.accel = 200;
    w.def.instant_range = 30000;
    w.def.strike = {strike, 2000};
    warper = add(hero_row("Warper", w));

    card::ability::Tether t;
    t.def.duration_ms = 4000;
    t.def.width = 3000;
    t.def.damage = 100;
    t.def.crown_damage = 40;
    t.def.every_ms = 500;
    t.def.unit = grunt;
    t.def.monster = grunt;
    monster = add(hero_row("Monster", t));
    doctor = add(attacker("Doctor", 21600, 99000));

    card::TauntDef td;
    td.radius = 54000;
    td.life_ms = 3000;
    td.hits_air = false;
    td.hits_ground = true;
    td.troop_ms = 2000;
    td.tower_ms = 1000;
    td.stop_unit = plain;
    card::ability::ActionGroup g;
    g.steps.push_back({0, card::AbilityAction::OwnBuff{}});
    g.steps.push_back({0, card::AbilityAction::Taunt{td}});
    taunter = add(hero_row("Taunter", g));
    // A second taunter whose area reaches farther and holds for less.
    td.radius = 90000;
    td.troop_ms = 1000;
    g.steps.back() = {0, card::AbilityAction::Taunt{td}};
    shade = add(hero_row("Shade", g));
  }
};

inline const HeroRows& heroes() {
  static const HeroRows r;
  return r;
}

// A point on dry land in Blue's half, clear of the river, offset by (dx, dy).
inline Vec2 dry(std::int32_t dx, std::int32_t dy) { return Vec2{162000 + dx, 200000 + dy}; }

// Dresses the unit in the invisible cloak.
inline void cloak(Entities& e, std::uint32_t i) {
  BuffSlot& b = e.buffs_of(i)[0];
  b.id = static_cast<std::uint16_t>(heroes().cloak + 1);
  b.ms = 5000;
}

// A board on the hero rows, without towers unless asked.
inline Board board(Calib calib = Calib::shipped(), bool towers = false) {
  return Board(heroes().db, heroes().playable, std::move(calib), towers);
}

}  // namespace runs_test
