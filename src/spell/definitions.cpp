/*
 * Resolves pointers into the card catalogue without copying, so they stay good only as long as the
 * card data does. shape_of picks a row's starting shape and nested_shape walks down from it by the
 * depth a spell object carries. attached_def maps a selector to an area on a separate route.
 * Absence is reported as a null pointer throughout.
 */
#include "spell/definitions.hpp"

namespace skirmosim::spell {

// The first match wins, so a row with several shapes shows only the earliest in this order.
const card::SpellShape* shape_of(const card::CardDef& d) {
  for (const auto* s : {&d.spell, &d.death_area_effect, &d.deploy_projectile, &d.death_projectile,
                        &d.deploy_area_effect, &d.spawn_area_effect, &d.projectile_area})
    if (*s) return &(*s)->shape;
  // An evolution with none of these four falls through to the areas below.
  if (d.evo) {
    const card::EvoDef& e = *d.evo;
    if (e.barrage) return &e.barrage->shot.shape;
    if (e.ghost) return &e.ghost->strike.shape;
    if (e.fall) return &e.fall->landing.shape;
    if (e.shield_blast) return &e.shield_blast->shape;
  }
  if (d.idle_area) return &d.idle_area->shape;
  if (d.deploy_spawn_area) return &d.deploy_spawn_area->shape;
  if (d.ability)
    if (const auto* slap = d.ability->effect.get_if<card::AbilityEffect::Slap>())
      return &slap->def.landing.shape;
  return nullptr;
}

// Depth 0 returns top itself. Each level follows one link, so a fuse holding an echo reaches the
// echo at 1 and the echo's inner shape at 2.
const card::SpellShape* nested_shape(const card::SpellShape& top, std::uint32_t depth) {
  const card::SpellShape* s = &top;
  for (std::uint32_t k = 0; k < depth; ++k) {
    if (const auto* e = s->get_if<card::SpellShape::Echo>()) {
      s = &*e->then;
    } else if (const auto* f = s->get_if<card::SpellShape::Fuse>()) {
      s = &*f->then;
    } else if (const auto* p = s->get_if<card::SpellShape::PulsingAreaEffect>()) {
      if (!p->child) return nullptr;
      s = &**p->child;
    } else if (const auto* st = s->get_if<card::SpellShape::Strikes>()) {
      if (!st->def->delivery) return nullptr;
      s = &**st->def->delivery;
    } else {
      return nullptr;
    }
  }
  return s;
}

const card::AttachedArea* attached_def(const card::CardDb& cards, std::uint16_t row,
                                       std::uint8_t selector) {
  if (row >= cards.rows.size()) return nullptr;
  const card::CardDef& d = cards.rows[row];
  // The high selectors are settled in this block and never reach the ability lookup, even when the
  // evolution area is absent.
  if (selector >= 251) {
    if (!d.evo) return nullptr;
    const card::EvoDef& e = *d.evo;
    switch (selector) {
      case 255:
        return e.attack_area ? &e.attack_area->area : nullptr;
      case 254:
        return e.impact_area ? &*e.impact_area : nullptr;
      case 253:
        return e.fireworks ? &e.fireworks->big : nullptr;
      case 252:
        return e.fireworks ? &e.fireworks->small : nullptr;
      // Only 251 is left for this case, since a selector is eight bits wide.
      default:
        return e.freeze_volley ? &e.freeze_volley->area : nullptr;
    }
  }
  if (!d.ability) return nullptr;
  if (const auto* a = d.ability->effect.get_if<card::AbilityEffect::Areas>())
    return selector < a->areas.size() ? &a->areas[selector] : nullptr;
  if (const auto* c = d.ability->effect.get_if<card::AbilityEffect::SpinChain>())
    return selector == 0 ? &c->area : nullptr;
  return nullptr;
}

}  // namespace skirmosim::spell
