#pragma once
// The combat field with rows that carry one card mechanic each, edited per test, and a clock
// that runs one mechanic pass per tick.

#include <functional>

#include "../../combat/combat_field.hpp"

namespace mechanics_test {

using namespace combat_test;

struct Mech : Field {
  // A copy of the melee row with the edit applied, pushed as a new row.
  std::uint16_t row_with(const std::function<void(CardDef&)>& edit, const char* name = "Mech") {
    CardDef r = db->row(melee);
    r.name = name;
    edit(r);
    return db->push(r).value();
  }
  std::uint16_t evolved(const std::function<void(card::EvoDef&)>& edit,
                        CardKind kind = CardKind::Troop) {
    return row_with([&](CardDef& r) {
      r.kind = kind;
      r.evo = card::EvoDef{};
      edit(*r.evo);
    });
  }
  std::uint16_t hero_with(card::AbilityEffect effect) {
    return row_with([&](CardDef& r) {
      r.ability = card::AbilityDef{};
      r.ability->effect = std::move(effect);
    });
  }
  // Runs `pass` on ticks from the current one up to `last`, calling `each` after every pass.
  template <class Pass, class Each>
  void run_to(std::uint32_t last, Pass pass, Each each) {
    for (; s.tick <= last; ++s.tick) {
      pass();
      each(s.tick);
    }
  }
  EntityId id(std::uint32_t slot) const { return s.ents.id_of(slot); }
  void kill(std::uint32_t slot) { s.ents.despawn(s.ents.id_of(slot)); }
};

}  // namespace mechanics_test
