/*
 * Builds one catalogue of hero rows, with the units, spells and buffs their abilities refer to,
 * and a board that starts a battle on it. Two helpers make a plain troop and a troop with an
 * ability, and the catalogue's constructor varies them and keeps the resulting row numbers. A row
 * has to be added before the ability that names it, because the ability stores its number. The
 * catalogue is created once and shared, so tests take row numbers from it and put units on a
 * board.
 */
#pragma once
// A battle on a small catalogue of hero rows whose abilities leave runs behind, with units put
// straight onto the board, shared by the hero-form run tests.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../battle_support.hpp"
#include "../../target/target_support.hpp"
#include "state/battle_state.hpp"

namespace forms_test {

using namespace skirmosim;
using namespace skirmosim::state;
using card::AbilityEffect;
using card::CardDef;
using card::CardKind;

inline CardDef troop(std::string name) {
  CardDef d = battle_test::base_row(std::move(name), CardKind::Troop, 3);
  d.range = 21600;
  d.sight_range = 99000;
  d.hit_speed_ms = 1000;
  d.attacks_ground = true;
  d.deploy_time_ms = 0;
  return d;
}

inline CardDef hero(std::string name, AbilityEffect effect) {
  CardDef d = troop(std::move(name));
  d.ability = card::AbilityDef{};
  // The ability has to be given a value on the line above before its effect can be reached through
  // the arrow.
  d.ability->effect = std::move(effect);
  return d;
}

struct Rows {
  // Even a const Rows gives write access to the catalogue through this pointer. Since one instance
  // serves the whole test program, a change made by one test would carry over into the next.
  std::shared_ptr<card::CardDb> db = std::make_shared<card::CardDb>();
  std::vector<std::uint16_t> playable;
  std::uint16_t plain = 0, air = 0, lifter = 0, even_lifter = 0, quester = 0, grounded = 0,
                faller = 0, warper = 0, decoy = 0, decoyer = 0, siege_form = 0, sieger = 0,
                laner = 0, log = 0, roller = 0, bad_roller = 0, walker = 0, mount = 0, rider = 0,
                hut = 0, pad = 0, quick = 0, attack_faller = 0, bare_quester = 0;
  std::uint16_t power_buff = 0, stay_buff = 0, hide_buff = 0;

  std::uint16_t add(CardDef d, bool play = true) {
    // A refused row makes value() throw, so a broken catalogue stops at its construction.
    const std::uint16_t r = db->push(std::move(d)).value();
    if (play) playable.push_back(r);
    return r;
  }
  std::uint16_t buff() {
    db->buffs.push_back(BuffDef{});
    // The index of the entry just added, which is what a BuffApply takes.
    return static_cast<std::uint16_t>(db->buffs.size() - 1);
  }

  Rows() {
    db->rarities = {battle_test::common_rarity()};
    CardDef k = troop("KingTower");
    k.kind = CardKind::Building;
    k.hitpoints = 4000;
    k.collision_radius = 21000;
    k.speed = 0;
    k.no_deploy_size = Vec2{18 * 18000, 16 * 18000};
    add(k, false);
    CardDef p = troop("PrincessTower");
    p.kind = CardKind::Building;
    p.hitpoints = 2500;
    p.collision_radius = 16200;
    p.speed = 0;
    p.no_deploy_size = Vec2{11 * 18000, 21 * 18000};
    add(p, false);
    power_buff = buff();
    stay_buff = buff();
    hide_buff = buff();
    plain = add(troop("Plain"));

    CardDef a = troop("Air");
    a.flying_height = 500;
    air = add(a, false);
    AbilityEffect::GroundToAir g;
    g.unit = air;
    g.transition_ms = 500;
    g.total_ms = 3000;
    lifter = add(hero("Lifter", g));
    // The first row already holds its own copy of g, so changing it now affects only the second.
    // Here the transition is exactly half of the 3000 ms total, against a sixth for the lifter.
    g.transition_ms = 1500;
    even_lifter = add(hero("EvenLifter", g), false);

    AbilityEffect::LevelUp lv;
    lv.levels = {0, 1, 2};
    lv.quest = card::QuestDef{1000, 22000, 8000, 3};
    quester = add(hero("Quester", lv));
    // Only the levels are emptied. The quest stays, so this row has a quest but no levels to gain.
    lv.levels.clear();
    bare_quester = add(hero("BareQuester", lv), false);

    grounded = add(troop("Grounded"), false);
    CardDef f = troop("Faller");
    f.flying_height = 500;
    f.evo = card::EvoDef{};
    f.evo->fall = card::FallDef{50, false, 500, card::FormUnit{grounded}, {}, 1000};
    faller = add(f, false);
    // The same definition is pushed again with on_attack as the only difference besides the name.
    f.name = "AttackFaller";
    f.evo->fall->on_attack = true;
    attack_faller = add(f, false);

    AbilityEffect::WarpBack wb;
    wb.def.warp_delay_ms = 1000;
    wb.def.warp_y = -3000;
    warper = add(hero("Warper", wb));

    decoy = add(troop("Decoy"), false);
    AbilityEffect::DecoyWarp dw;
    dw.def.buff = BuffApply{power_buff, 4000};
    // The buff is due at 500 ms, before the warp at 1000 ms, so the two steps fall on different
    // ticks.
    dw.def.buff_delay_ms = 500;
    dw.def.warp_y = -2000;
    dw.def.warp_delay_ms = 1000;
    dw.def.decoy = decoy;
    dw.def.decoy_life_ms = 2000;
    dw.def.power_ms = 1500;
    dw.def.stay = stay_buff;
    decoyer = add(hero("Decoyer", dw));

    AbilityEffect::Siege sg;
    sg.def.buff = BuffApply{power_buff, 3000};
    sg.def.reset_target_ms = 1000;
    siege_form = add(troop("SiegeForm"), false);
    sg.def.unit = siege_form;
    sieger = add(hero("Sieger", sg));

    AbilityEffect::LaneSwitch ls;
    ls.def.bomb = plain;
    laner = add(hero("Laner", ls));

    card::SpellShape::Rolling rolling;
    rolling.speed = 100;
    rolling.range = 54000;
    log = add(battle_test::spell_row("Log", 2, rolling), false);
    AbilityEffect::ReRoll rr;
    rr.def.log = log;
    rr.def.unit = plain;
    rr.def.hide = BuffApply{hide_buff, 5000};
    rr.def.offset = 2000;
    rr.def.spawn_delay_ms = 500;
    rr.def.deploy_ms = 700;
    rr.def.heal_missing_pct = 50;
    roller = add(hero("Roller", rr));
    // Names a troop row where the roller has a rolling spell, with the rest of the ability
    // unchanged.
    rr.def.log = plain;
    bad_roller = add(hero("BadRoller", rr), false);

    walker = add(troop("Walker"), false);
    CardDef m = troop("Mount");
    card::SpellShape::Projectile blast;
    blast.hit = card::SpellHit{};
    // The hit must exist before its damage can be set, hence the line above.
    blast.hit->damage = 300;
    m.deploy_projectile = card::SpellDef{blast, card::SpellPlacement::Anywhere{}};
    mount = add(m, false);
    AbilityEffect::Dismount dm;
    dm.def.walker = walker;
    dm.def.mount = mount;
    dm.def.no_collide_ms = 1000;
    dm.def.hop_y = 1000;
    dm.def.hop_ms = 500;
    // Three hops of 500 ms come to 1500 ms, less than the 2000 ms of blow_ms.
    dm.def.hops = 3;
    dm.def.mount_hold_ms = 1000;
    dm.def.blow_ms = 2000;
    rider = add(hero("Rider", dm));

    CardDef h = troop("Hut");
    h.kind = CardKind::Building;
    h.speed = 0;
    h.collision_radius = 18000;
    hut = add(h);
    h.name = "Pad";
    h.collision_radius = 0;
    pad = add(h, false);
    CardDef q = troop("Quick");
    q.hit_speed_ms = 50;
    quick = add(q, false);
  }
};

inline const Rows& rows() {
  // Built on the first call and kept until the program ends, so row numbers are the same for every
  // board.
  static const Rows r;
  return r;
}

// The middle of the Blue half, on land and far from every tower.
inline Vec2 field() { return Vec2{162000, 180000}; }

struct Board : target_test::Board {
  explicit Board(Calib calib = Calib::shipped(), bool towers = false)
      : target_test::Board(rows().db, rows().playable, std::move(calib), towers) {}

  // Kills the unit and puts another in its slot, so that old ids point at a reused slot.
  std::uint32_t reuse(std::uint32_t slot, Team team = Team::Red) {
    // The old unit must go first to free the slot. The new one then gets the same index with
    // another generation, which is the situation the callers want to test.
    s.ents.despawn(id(slot));
    const std::uint32_t again = put(team, rows().plain, field());
    // A non-fatal check, because the fatal gtest macros cannot be used in a function that returns
    // a value. If the slot differs, the test fails but carries on with the returned slot.
    EXPECT_EQ(again, slot);
    return again;
  }
};

}  // namespace forms_test
