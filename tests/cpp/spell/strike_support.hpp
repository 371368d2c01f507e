#pragma once
// A striking area's definition with a selector, for the catch and laser tests.

#include "spell_field.hpp"

namespace spell_test {

struct Selecting : SpellField {
  card::StrikeDef def;
  card::SelectorDef sel;
  // Buff rows handed out by the selector's tiers.
  std::uint16_t b0 = 0, b1 = 0, b2 = 0;

  explicit Selecting(Start st = Start()) : SpellField(st) {
    def.hit = enemy_hit(0, 30000);
    def.pick = card::StrikePick::RankedCatches;
    def.gaps_ms = {0};
    const auto row = [&] {
      db->buffs.push_back(BuffDef{});
      return static_cast<std::uint16_t>(db->buffs.size() - 1);
    };
    b0 = row();
    b1 = row();
    b2 = row();
    sel.buffs = {BuffApply{b0, 1000}, BuffApply{b1, 2000}, BuffApply{b2, 3000}};
  }
  spell::StrikeContext ctx() {
    planned.resize(s.ents.len());
    return strike_ctx();
  }
};

}  // namespace spell_test
