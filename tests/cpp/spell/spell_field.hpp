#pragma once
// The combat test board with spell rows added by hand, the contexts the spell functions read,
// and the landing of the hits they queue.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../combat/combat_field.hpp"
#include "combat/resolve.hpp"
#include "combat/spell_hit.hpp"
#include "spell/strike_context.hpp"
#include "spell_support.hpp"

namespace spell_test {

using namespace combat_test;

struct SpellField : Field {
  using Field::Field;
  std::vector<std::uint32_t> near;
  std::vector<Vec2> planned;  // per slot, as the Path stage plans it

  std::uint16_t add_spell(const std::string& name, card::SpellShape shape) {
    return db->push(spell_row(name, 3, std::move(shape))).value();
  }

  spell::HitContext hit_ctx() const { return {s.ents, s.spatial, *db, s.calib()}; }
  spell::StrikeContext strike_ctx() const { return {hit_ctx(), planned, s.tick}; }

  // Lands and empties the damage buffer.
  void land() {
    const Calib& c = s.calib();
    combat::resolve(s.ents, *db, c.idle_buff, c.damage_reduction, s.dmg.hits, {}, s.tick,
                    s.scratch.damage_sums, s.scratch.landing);
  }

  std::vector<std::uint32_t> hit_slots() const {
    std::vector<std::uint32_t> out;
    for (const Hit& h : s.dmg.hits) out.push_back(h.target.index);
    return out;
  }
  std::vector<std::uint32_t> buffed_slots() const {
    std::vector<std::uint32_t> out;
    for (const BuffHit& b : s.effects.buffs) out.push_back(b.target.index);
    return out;
  }
};

}  // namespace spell_test
