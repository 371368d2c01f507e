#pragma once
// A battle on the test catalogue with attacking rows and a small buff table, and units put down
// directly, for the combat tests.

#include <memory>

#include "../battle_support.hpp"

namespace combat_test {

using namespace battle_test;

struct Field {
  BattleState s;
  std::shared_ptr<card::CardDb> db;
  // Rows: a melee troop, a ranged troop with a homing shot, a splash troop, a combo troop.
  std::uint16_t melee = 0, ranged = 0, splasher = 0, combo = 0;
  // Buff rows: no damage, unkillable, 65 % reduction, full reduction, negative damage, full
  // stop, 35 % hit speed up, a hit speed stop, an enchant-free marker.
  std::uint16_t no_damage = 0, unkillable = 0, reduce65 = 0, reduce100 = 0, weaken = 0, freeze = 0,
                rage = 0, jam = 0, mark = 0;

  explicit Field(Start st = Start()) : s(st.must()) {
    db = std::make_shared<card::CardDb>(*s.config.cards);
    const auto buff = [&](BuffDef d) {
      db->buffs.push_back(d);
      return static_cast<std::uint16_t>(db->buffs.size() - 1);
    };
    BuffDef d;
    d.no_damage = true;
    no_damage = buff(d);
    d = {};
    d.unkillable = true;
    unkillable = buff(d);
    d = {};
    d.damage_reduction = 65;
    reduce65 = buff(d);
    d = {};
    d.damage_reduction = 100;
    reduce100 = buff(d);
    d = {};
    d.damage_pct = -50;
    weaken = buff(d);
    d = {};
    d.speed_pct = -100;
    d.hit_speed_pct = -100;
    freeze = buff(d);
    d = {};
    d.hit_speed_pct = 135;
    rage = buff(d);
    d = {};
    d.hit_speed_pct = -100;
    jam = buff(d);
    d = {};
    d.damage_per_second = 40;
    d.hit_frequency_ms = 500;
    mark = buff(d);

    CardDef m = base_row("Swordsman", CardKind::Troop, 3);
    m.hit_speed_ms = 1200;
    m.load_time_ms = 700;
    m.range = 18000;
    m.attacks_ground = true;
    m.crown_tower_damage_percent = 35;
    melee = db->push(m).value();
    CardDef r = base_row("Bowman", CardKind::Troop, 3);
    r.hit_speed_ms = 1000;
    r.load_time_ms = 400;
    r.range = 90000;
    r.attacks_ground = r.attacks_air = true;
    r.projectile = card::ProjectileDef{600, 0};
    r.projectile_homing = true;
    r.projectile_start_radius = 9000;
    r.crown_tower_damage_percent = 100;
    ranged = db->push(r).value();
    CardDef sp = base_row("Basher", CardKind::Troop, 3);
    sp.hit_speed_ms = 1500;
    sp.load_time_ms = 500;
    sp.range = 18000;
    sp.attacks_ground = true;
    sp.area_damage_radius = 27000;
    sp.crown_tower_damage_percent = 100;
    splasher = db->push(sp).value();
    CardDef cb = base_row("Brawler", CardKind::Troop, 3);
    cb.hit_speed_ms = 1000;
    cb.load_time_ms = 500;
    cb.range = 18000;
    cb.attacks_ground = true;
    cb.combo = card::ComboDef{{0, 1, 2}, 3, {}};
    cb.combo->stages[1] = {150, 0, false};
    cb.combo->stages[2] = {300, 9000, false};
    combo = db->push(cb).value();
    s.config.cards = db;
  }

  std::uint32_t put(Team team, Vec2 pos, std::uint16_t card, std::int32_t hp = 1000,
                    EntityKind kind = EntityKind::Troop) {
    NewEntity e;
    e.team = team;
    e.kind = kind;
    e.card = card;
    e.level = 1;
    e.hp = hp;
    e.pos = pos;
    e.radius = 9000;
    e.damage = db->row(card).damage;
    e.speed = 0;
    const std::uint32_t i = s.ents.spawn(e).index;
    s.ents.max_hp[i] = hp;
    s.spatial.rebuild(s.ents);
    return i;
  }

  void give(std::uint32_t slot, std::uint16_t buff_row, std::int32_t ms = 10000) {
    for (BuffSlot& b : s.ents.buffs_of(slot)) {
      if (!b.empty()) continue;
      b.id = static_cast<std::uint16_t>(buff_row + 1);
      b.ms = ms;
      return;
    }
  }

  void aim(std::uint32_t from, std::uint32_t at) { s.ents.target[from] = s.ents.id_of(at); }

  // The middle of Blue's half, clear of towers, and a point dx, dy from it.
  static Vec2 at(std::int32_t dx = 0, std::int32_t dy = 0) {
    const Vec2 c = own_half(Team::Blue);
    return {c.x + dx, c.y + dy};
  }
};

}  // namespace combat_test
