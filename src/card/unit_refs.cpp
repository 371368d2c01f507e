// The units a row puts down, their clean-up, and the buffs a row can hang.

#include <algorithm>

#include "card/card_db.hpp"

namespace skirmosim::card {

namespace {

// The shape a row's spell releases units from: strikes are looked through to their delivery.
template <class Shape>
Shape* released_from(Shape* s) {
  // Nested strikes are followed until a shape of another kind turns up. A null start skips the
  // loop and comes back as null.
  while (s) {
    auto* k = s->template get_if<SpellShape::Strikes>();
    if (!k) break;
    // A strike without a delivery is returned itself; spawn_of then finds neither a projectile nor
    // a rolling shape in it and answers null.
    if (!k->def->delivery) return s;
    s = &**k->def->delivery;
  }
  return s;
}

// Returns the address of the optional, not of the unit in it, so that clear_unit_refs can reset it
// through the non-const instance. Null means the shape has no place for a spawn, an empty optional
// that the place is unused; callers that read the spawn must test both.
template <class Shape>
auto* spawn_of(Shape* s) {
  using Spawn = std::conditional_t<std::is_const_v<Shape>, const std::optional<SpawnDef>,
                                   std::optional<SpawnDef>>;
  Spawn* out = nullptr;
  if (!s) return out;
  if (auto* p = s->template get_if<SpellShape::Projectile>()) out = &p->spawn;
  if (auto* r = s->template get_if<SpellShape::Rolling>()) out = &r->spawn;
  return out;
}

// A reference kind numbers list entries with one byte, so only positions 0 to 255 fit.
std::uint8_t index_u8(std::size_t i) { return fixed::narrow<std::uint8_t>(i); }

// Keeps the order of first sight and drops repeats: adding 4, 7, 4 gives 4, 7.
void add_buff(std::vector<std::uint16_t>& out, std::uint16_t b) {
  if (std::find(out.begin(), out.end(), b) == out.end()) out.push_back(b);
}

void add_hit(std::vector<std::uint16_t>& out, const SpellHit& h) {
  if (h.buff) add_buff(out, h.buff->buff);
  if (h.buff2) add_buff(out, h.buff2->buff);
}

// Appends the units named by the effect and leaves the list alone for a kind not tested here.
// Repeats are kept, unlike in add_buff: a flag that is also one of its own spawns is listed twice.
// A new effect kind that names a unit needs a line here, or unit_refs will not report it.
void ability_units(const AbilityEffect& e, std::vector<std::uint16_t>& out) {
  using E = AbilityEffect;
  if (auto* a = e.get_if<E::SpawnAhead>()) out.push_back(a->unit);
  if (auto* a = e.get_if<E::Throw>()) out.push_back(a->unit);
  if (auto* a = e.get_if<E::GroundToAir>()) out.push_back(a->unit);
  if (auto* a = e.get_if<E::DecoyWarp>()) out.push_back(a->def.decoy);
  if (auto* a = e.get_if<E::Siege>()) out.push_back(a->def.unit);
  if (auto* a = e.get_if<E::Guard>()) out.push_back(a->def.unit);
  if (auto* a = e.get_if<E::LaneSwitch>()) out.push_back(a->def.bomb);
  if (auto* a = e.get_if<E::SoulSummon>()) out.push_back(a->def.unit);
  if (auto* a = e.get_if<E::FlagSpawns>()) {
    out.push_back(a->def.flag);
    for (const FlagSpawn& s : a->def.spawns) out.push_back(s.unit);
  }
  if (auto* a = e.get_if<E::Dismount>()) {
    out.push_back(a->def.walker);
    out.push_back(a->def.mount);
  }
  if (auto* a = e.get_if<E::TombMonster>()) {
    out.push_back(a->def.passive);
    out.push_back(a->def.active);
  }
  if (auto* a = e.get_if<E::Tether>()) out.push_back(a->def.unit);
  if (auto* a = e.get_if<E::ReRoll>()) out.push_back(a->def.unit);
}

}  // namespace

// Gathers buff ids without repeats, first from the direct fields, then from the shapes of the
// spell objects, and last from the idle buff. The ids are plain indexes from 0 into the buff
// table, which is how unit_refs uses them.
std::vector<std::uint16_t> CardDef::hung_buffs() const {
  std::vector<std::uint16_t> out;
  if (attack_buff) add_buff(out, attack_buff->buff);
  if (reflect && reflect->buff) add_buff(out, reflect->buff->buff);
  if (parry) add_buff(out, parry->stun.buff);

  const std::optional<SpellDef>* objects[] = {&spell,
                                              &death_area_effect,
                                              &deploy_projectile,
                                              &death_projectile,
                                              &deploy_area_effect,
                                              &spawn_area_effect,
                                              &projectile_area,
                                              &idle_area};
  for (const auto* object : objects) {
    if (!*object) continue;
    const SpellShape* s = &(*object)->shape;
    // Walks a chain of shapes. next stays null unless the shape wraps another, so the walk ends at
    // the first one that does not: for an echo around a projectile it adds the echo's hit, then
    // the projectile's, and stops.
    while (s) {
      using S = SpellShape;
      const SpellShape* next = nullptr;
      if (auto* p = s->get_if<S::Projectile>()) {
        // Leaves only the inner walk; the remaining objects are still visited.
        if (!p->hit) break;
        add_hit(out, *p->hit);
      } else if (auto* a = s->get_if<S::AreaEffect>()) {
        add_hit(out, a->hit);
      } else if (auto* e = s->get_if<S::Echo>()) {
        add_hit(out, e->hit);
        // The follow-on of an echo or a fuse is taken as present, while a pulsing area's child and
        // a strike's delivery are optional and must be tested before they are opened.
        next = &*e->then;
      } else if (auto* u = s->get_if<S::PulsingAreaEffect>()) {
        add_hit(out, u->hit);
        if (u->child) next = &**u->child;
      } else if (auto* r = s->get_if<S::Rolling>()) {
        add_hit(out, r->hit);
      } else if (auto* c = s->get_if<S::CaptureRoll>()) {
        add_hit(out, c->def->hit);
        add_buff(out, c->def->hold);
        add_buff(out, c->def->release.buff);
      } else if (auto* k = s->get_if<S::Strikes>()) {
        add_hit(out, k->def->hit);
        if (k->def->selector)
          for (const BuffApply& b : (*k->def->selector)->buffs) add_buff(out, b.buff);
        if (k->def->delivery) next = &**k->def->delivery;
      } else if (auto* l = s->get_if<S::Clone>()) {
        add_hit(out, l->hit);
        add_buff(out, l->hold.buff);
      } else if (auto* f = s->get_if<S::Fuse>()) {
        next = &*f->then;
      }
      s = next;
    }
  }
  // An idle buff can exist without a buff of its own, hence the second test.
  if (idle_buff && idle_buff->own) add_buff(out, *idle_buff->own);
  return out;
}

// Lists the row's unit references in a fixed order, each tagged with the kind of place it was
// found in, which clear_unit_refs later uses to find the field again. Nothing is merged, so one
// unit can appear under several kinds. A level index is passed on only for the spell spawn and the
// death projectile's spawn.
std::vector<UnitRef> CardDb::unit_refs(std::uint16_t r) const {
  const CardDef& d = row(r);
  std::vector<UnitRef> out;
  auto add = [&out](UnitRefKind k, std::uint16_t unit,
                    std::optional<std::int32_t> level_index = {}) {
    out.push_back(UnitRef{k, unit, level_index});
  };
  const SpellShape* spell = d.spell ? &d.spell->shape : nullptr;

  if (auto* spawn = spawn_of(released_from(spell)); spawn && *spawn)
    add(UnitRefKind::SpellSpawn, (*spawn)->unit, (*spawn)->level_index);
  if (d.spawner) add(UnitRefKind::Spawner, d.spawner->unit);
  if (d.death_spawn) add(UnitRefKind::DeathSpawn, d.death_spawn->unit);
  if (d.formation.second_summon) add(UnitRefKind::SecondSummon, d.formation.second_summon->unit);
  if (d.death_projectile) {
    // The shape is tested directly, without released_from, so only a plain projectile yields a
    // reference here.
    if (auto* p = d.death_projectile->shape.get_if<SpellShape::Projectile>(); p && p->spawn)
      add(UnitRefKind::DeathProjectileSpawn, p->spawn->unit, p->spawn->level_index);
  }
  if (spell)
    if (auto* s = spell->get_if<SpellShape::Summon>()) add(UnitRefKind::SpellSummon, s->unit);
  if (d.life_state) add(UnitRefKind::LifeState, d.life_state->unit);
  if (d.spawn_pathfind && d.spawn_pathfind->morph)
    add(UnitRefKind::Morph, *d.spawn_pathfind->morph);
  if (d.attach) add(UnitRefKind::Attach, d.attach->unit);
  if (d.summon_members)
    for (std::size_t i = 0; i < d.summon_members->size(); ++i)
      add(UnitRefKind::SummonMember(index_u8(i)), (*d.summon_members)[i].unit);
  if (spell)
    if (auto* v = spell->get_if<SpellShape::Variant>())
      for (std::size_t i = 0; i < v->options.size(); ++i)
        add(UnitRefKind::VariantForm(index_u8(i)), v->options[i].card);
  // Ids past the end of the buff table are passed over, not indexed: with five buffs in the table,
  // a row hanging 3 and 9 has only buff 3 looked up.
  for (std::uint16_t b : d.hung_buffs())
    if (b < buffs.size() && buffs[b].death_spawn)
      add(UnitRefKind::BuffDeathSpawn, buffs[b].death_spawn->unit);
  if (d.transform_at_hp) add(UnitRefKind::Transform, d.transform_at_hp->unit);
  for (const auto* object : {&d.spell, &d.death_area_effect, &d.projectile_area}) {
    if (!*object) continue;
    const auto schedule = (*object)->shape.schedule();
    // Numbering restarts for each object, so two objects with schedules both produce Scheduled(0);
    // the kind alone does not tell which object an entry came from.
    for (std::size_t i = 0; i < schedule.size(); ++i)
      add(UnitRefKind::Scheduled(index_u8(i)), schedule[i].unit);
  }
  if (d.ability) {
    std::vector<std::uint16_t> units;
    ability_units(d.ability->effect, units);
    for (std::uint16_t u : units) add(UnitRefKind::Ability, u);
  }
  if (d.evo) {
    const EvoDef& e = *d.evo;
    // EvoForm numbers are local to each block: 0 for its only or first unit, 1 for the second of a
    // pair. A row with both a ghost and a barrel therefore lists EvoForm(0) twice.
    if (e.ghost) {
      add(UnitRefKind::EvoForm(0), e.ghost->pair[0].unit);
      add(UnitRefKind::EvoForm(1), e.ghost->pair[1].unit);
    }
    if (e.army) {
      add(UnitRefKind::EvoForm(0), e.army->general.unit);
      add(UnitRefKind::EvoForm(1), e.army->spectral.unit);
    }
    if (e.barrel) add(UnitRefKind::EvoForm(0), e.barrel->extra.unit);
    if (e.shot_spawn) add(UnitRefKind::EvoForm(0), e.shot_spawn->unit.unit);
    if (e.fall) add(UnitRefKind::EvoForm(0), e.fall->grounded.unit);
    if (e.rage_ghost) add(UnitRefKind::EvoForm(0), e.rage_ghost->ghost.unit);
  }
  if (d.deploy_spawn_area) {
    const auto schedule = d.deploy_spawn_area->shape.schedule();
    for (std::size_t i = 0; i < schedule.size(); ++i)
      add(UnitRefKind::DeploySpawn(index_u8(i)), schedule[i].unit);
  }
  return out;
}

// The references are collected before the row is changed, so the resets in the loop cannot disturb
// the list being walked. Most cases drop the whole block that names the unit, not just the unit: a
// single evolution unit clears all of evo.
void CardDb::clear_unit_refs(std::uint16_t r) {
  const std::vector<UnitRef> refs = unit_refs(r);
  CardDef& d = row_mut(r);
  for (const UnitRef& ref : refs) {
    switch (ref.kind.tag) {
      case UnitRefTag::SpellSpawn:
        // Only the spawn is removed and the spell stays, whereas the summon, variant and schedule
        // cases below drop the spell as a whole.
        if (d.spell)
          if (auto* spawn = spawn_of(released_from(&d.spell->shape))) spawn->reset();
        break;
      case UnitRefTag::Spawner:
        d.spawner.reset();
        break;
      case UnitRefTag::DeathSpawn:
        d.death_spawn.reset();
        break;
      case UnitRefTag::LifeState:
        d.life_state.reset();
        break;
      case UnitRefTag::Attach:
        d.attach.reset();
        break;
      case UnitRefTag::Transform:
        d.transform_at_hp.reset();
        break;
      case UnitRefTag::SecondSummon:
        d.formation.second_summon.reset();
        break;
      case UnitRefTag::DeathProjectileSpawn:
        d.death_projectile.reset();
        break;
      case UnitRefTag::SpellSummon:
      case UnitRefTag::VariantForm:
      case UnitRefTag::Scheduled:
        d.spell.reset();
        break;
      case UnitRefTag::Morph:
        // The whole pathfinding block goes, not only its morph.
        d.spawn_pathfind.reset();
        break;
      case UnitRefTag::SummonMember:
        d.summon_members.reset();
        break;
      case UnitRefTag::BuffDeathSpawn:
        // This unit is named by an entry of the database's buff table, not by the row, so there is
        // no field of the row to reset for it.
        break;
      case UnitRefTag::Ability:
        d.ability.reset();
        break;
      case UnitRefTag::EvoForm:
        d.evo.reset();
        break;
      case UnitRefTag::DeploySpawn:
        d.deploy_spawn_area.reset();
        break;
    }
  }
  // These go whatever the list held, even for a row without references. Resetting an optional that
  // the loop already emptied does nothing.
  d.death_area_effect.reset();
  d.death_projectile.reset();
  d.deploy_area_effect.reset();
  d.spawn_area_effect.reset();
  d.projectile_area.reset();
  d.deploy_spawn_area.reset();
}

}  // namespace skirmosim::card
