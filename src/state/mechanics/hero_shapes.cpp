/*
 * Matches a row against the unit rows named by an ability's effect; the wider test tries two held
 * forms first and then falls back on the narrower one, so a companion row is also a hero shape.
 */
#include "state/mechanics/hero_shapes.hpp"

namespace skirmosim::state {

using card::AbilityEffect;

bool companion(const AbilityEffect& e, std::uint16_t row) {
  if (const auto* f = e.get_if<AbilityEffect::FlagSpawns>()) return f->def.flag == row;
  if (const auto* t = e.get_if<AbilityEffect::Tether>()) return t->def.unit == row;
  if (const auto* r = e.get_if<AbilityEffect::ReRoll>()) return r->def.unit == row;
  if (const auto* d = e.get_if<AbilityEffect::Dismount>()) return d->def.walker == row;
  if (const auto* m = e.get_if<AbilityEffect::TombMonster>())
    return m->def.passive == row || m->def.active == row;
  // Any other kind of effect gives the hero no companion row.
  return false;
}

bool hero_shape(const AbilityEffect& e, std::uint16_t row) {
  if (const auto* g = e.get_if<AbilityEffect::GroundToAir>()) return g->unit == row;
  if (const auto* s = e.get_if<AbilityEffect::Siege>()) return s->def.unit == row;
  return companion(e, row);
}

}  // namespace skirmosim::state
