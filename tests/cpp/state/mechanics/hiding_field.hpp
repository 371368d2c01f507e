/*
 * Extends the combat field with four card rows: a building that hides, its evolved form with a
 * ring that applies the freeze buff, a parrying troop and a flying one. Tests place units by the
 * row indices kept here, using `building` for the two buildings, and read a pass's effect back
 * through `buff_ms`.
 */
#pragma once
// The combat field with a hiding building, its evolved form with a stun ring, and a parrying
// troop, for the mechanic tests.

#include "../../combat/combat_field.hpp"

namespace mechanics_test {

using namespace combat_test;

struct MechField : Field {
  std::uint16_t burrow = 0, evo_burrow = 0, parrier = 0, flier = 0;

  explicit MechField(Start st = Start()) : Field(st) {
    CardDef b = base_row("Burrow", CardKind::Building, 4);
    b.hit_speed_ms = 800;
    b.load_time_ms = 0;
    b.range = 90000;
    b.sight_range = 90000;
    b.attacks_ground = true;
    b.speed = 0;
    b.hide = card::HideDef{1000, 500};
    burrow = db->push(b).value();
    // Copied once `hide` is set, so the evolved row hides on the same figures and differs only in
    // its name and ring.
    CardDef e = b;
    e.name = "EvoBurrow";
    e.evo = card::EvoDef{};
    e.evo->ring = card::RingDef{false, 18000, 90000, 1000, false, true, 100, 40, {freeze, 1500}};
    evo_burrow = db->push(e).value();
    CardDef p = db->row(melee);
    p.name = "Fencer";
    p.parry = card::ParryDef{2000, false, 0, 200, 400, {freeze, 1000}, {300, 300, 0, 0}, 2, 0, 1};
    parrier = db->push(p).value();
    CardDef f = db->row(melee);
    f.name = "Wasp";
    f.flying_height = 500;
    flier = db->push(f).value();
  }

  std::uint32_t building(Team team, Vec2 pos, std::uint16_t card) {
    return put(team, pos, card, 1000, EntityKind::Building);
  }
  std::int32_t mult(std::uint16_t card) const {
    return s.cards().level_multiplier(card, 1).value();
  }
  std::int32_t buff_ms(std::uint32_t slot, std::uint16_t buff_row) {
    // A slot's id is the buff row plus one, so row 0 is looked up as id 1.
    for (const BuffSlot& b : s.ents.buffs_of(slot))
      if (b.id == buff_row + 1) return b.ms;
    return 0;
  }
};

}  // namespace mechanics_test
