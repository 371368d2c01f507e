/*
 * Searches nested spell shapes for their spawn data and writes the spell definitions as debug
 * text. A shape is a variant whose alternatives can own a further shape, so schedule and release
 * follow those links in a loop until they reach the data or a shape with nowhere further to go.
 * The two follow different links. The debug overloads mirror the nesting: a variant is visited,
 * and the overload for its current alternative writes the record. The overloads for the types of
 * card/spawn_offset.hpp are defined here too.
 */
#include "card/spell_def.hpp"

#include "core/debug.hpp"

namespace skirmosim::card {

// Shares the walk with schedule_mut, which itself changes nothing. The const_cast stays harmless
// only while that holds, and the returned span gives callers const elements.
std::span<const ScheduledSpawn> SpellShape::schedule() const {
  return const_cast<SpellShape*>(this)->schedule_mut();
}

// Returns a view into the shape's own schedule, not a copy, so it must not outlive the shape or a
// change to the schedule's size. An empty span means either that no ScheduledArea was reached or
// that its schedule is empty. For a Fuse whose then is an Echo whose then is a ScheduledArea, the
// third round returns that area's schedule.
std::span<ScheduledSpawn> SpellShape::schedule_mut() {
  SpellShape* s = this;
  // Walk the nesting iteratively; a shape chain is finite because every link is owned.
  for (;;) {
    if (auto* a = s->get_if<ScheduledArea>()) return a->schedule;
    if (auto* e = s->get_if<Echo>()) {
      // Echo and Fuse are followed without a check, so their then must hold a shape.
      s = &*e->then;
    } else if (auto* f = s->get_if<Fuse>()) {
      s = &*f->then;
    } else if (auto* p = s->get_if<PulsingAreaEffect>()) {
      // child is optional, unlike then, and has to be tested first. The double dereference below
      // unwraps the optional and then the owning link.
      if (!p->child) return {};
      s = &**p->child;
    } else if (auto* k = s->get_if<Strikes>()) {
      if (!k->def->delivery) return {};
      s = &**k->def->delivery;
    } else {
      // The remaining alternatives end the walk. A Variant lands here too: its options are not
      // searched.
      return {};
    }
  }
}

// Finds the spawn of a Projectile or Rolling shape, looking through Strikes deliveries only. It
// does not enter Echo, Fuse or PulsingAreaEffect, so a Projectile inside a Fuse gives null. The
// pointer refers to data inside the shape and is valid only as long as that data stays in place.
const SpawnDef* SpellShape::release() const {
  const SpellShape* s = this;
  for (;;) {
    if (const auto* p = s->get_if<Projectile>()) return p->spawn ? &*p->spawn : nullptr;
    if (const auto* r = s->get_if<Rolling>()) return r->spawn ? &*r->spawn : nullptr;
    const auto* k = s->get_if<Strikes>();
    // A strike without a delivery and every other kind of shape both end here with null. That
    // includes CaptureRoll, whose definition has a release member of its own that is not
    // consulted.
    if (!k || !k->def->delivery) return nullptr;
    s = &**k->def->delivery;
  }
}

namespace shape {

void debug_text(debug::DebugText& t, const Projectile& v) {
  t.record("Projectile")
      .field("speed", v.speed)
      .field("hit", v.hit)
      .field("waves", v.waves)
      .field("wave_interval_ms", v.wave_interval_ms)
      .field("spawn", v.spawn);
}
void debug_text(debug::DebugText& t, const AreaEffect& v) {
  t.record("AreaEffect").field("hit", v.hit);
}
void debug_text(debug::DebugText& t, const Echo& v) {
  t.record("Echo").field("hit", v.hit).field("then", v.then);
}
void debug_text(debug::DebugText& t, const PulsingAreaEffect& v) {
  t.record("PulsingAreaEffect")
      .field("hit", v.hit)
      .field("life_ms", v.life_ms)
      .field("hit_speed_ms", v.hit_speed_ms)
      .field("child", v.child);
}
void debug_text(debug::DebugText& t, const Rolling& v) {
  t.record("Rolling")
      .field("airborne_speed", v.airborne_speed)
      .field("airborne_min_distance", v.airborne_min_distance)
      .field("speed", v.speed)
      .field("range", v.range)
      .field("half_width", v.half_width)
      .field("half_depth", v.half_depth)
      .field("hit", v.hit)
      .field("spawn", v.spawn);
}
// The shape holds its data behind def, which is dereferenced unchecked and so must be set. The
// same goes for Strikes below.
void debug_text(debug::DebugText& t, const CaptureRoll& v) {
  t.tuple_record("CaptureRoll", *v.def);
}
void debug_text(debug::DebugText& t, const Fuse& v) {
  t.record("Fuse").field("fuse_ms", v.fuse_ms).field("then", v.then);
}
void debug_text(debug::DebugText& t, const Strikes& v) { t.tuple_record("Strikes", *v.def); }
void debug_text(debug::DebugText& t, const Summon& v) {
  t.record("Summon").field("unit", v.unit).field("count", v.count);
}
void debug_text(debug::DebugText& t, const Mirror&) { t.unit("Mirror"); }
void debug_text(debug::DebugText& t, const Variant& v) {
  t.record("Variant").field("options", v.options);
}
void debug_text(debug::DebugText& t, const ScheduledArea& v) {
  t.record("ScheduledArea").field("life_ms", v.life_ms).field("schedule", v.schedule);
}
void debug_text(debug::DebugText& t, const Clone& v) {
  t.record("Clone").field("hit", v.hit).field("hold", v.hold).field("rules", v.rules);
}

}  // namespace shape

namespace placement {
void debug_text(debug::DebugText& t, const Anywhere&) { t.unit("Anywhere"); }
void debug_text(debug::DebugText& t, const AnywhereButWater&) { t.unit("AnywhereButWater"); }
void debug_text(debug::DebugText& t, const TroopTerritory& v) {
  t.record("TroopTerritory").field("on_buildings", v.on_buildings);
}
}  // namespace placement

namespace offset {
void debug_text(debug::DebugText& t, const MirroredToWall& v) {
  t.record("MirroredToWall").field("dx", v.dx).field("dy", v.dy);
}
void debug_text(debug::DebugText& t, const Relative& v) {
  t.record("Relative").field("x", v.x).field("y", v.y);
}
}  // namespace offset

void debug_text(debug::DebugText& t, const SpawnOffset& v) {
  // The alternatives live in namespace offset, so their overloads are found through the argument's
  // namespace. Each alternative needs one: SpawnOffset converts implicitly from its alternatives,
  // so without it the call could pick this function again and recurse without end.
  std::visit([&t](const auto& alt) { debug_text(t, alt); }, v);
}

void debug_text(debug::DebugText& t, SpawnVia v) {
  switch (v) {
    case SpawnVia::Action:
      t.unit("Action");
      return;
    case SpawnVia::OwnSpawn:
      t.unit("OwnSpawn");
      return;
    case SpawnVia::DeployArea:
      t.unit("DeployArea");
      return;
  }
  // Reached only by a value outside the three enumerators, as each case returns.
  fault("SpawnVia out of range");
}

void debug_text(debug::DebugText& t, const GroundDef& v) {
  t.record("GroundDef").field("transition_ms", v.transition_ms).field("total_ms", v.total_ms);
}

void debug_text(debug::DebugText& t, const KnockbackDef& v) {
  t.record("KnockbackDef").field("distance", v.distance).field("all", v.all);
}

// The knockback and buff members are passed on as they are, so this record leaves their layout to
// their own formatting.
void debug_text(debug::DebugText& t, const SpellHit& v) {
  t.record("SpellHit")
      .field("damage", v.damage)
      .field("crown_pct", v.crown_pct)
      .field("radius", v.radius)
      .field("hits_air", v.hits_air)
      .field("hits_ground", v.hits_ground)
      .field("only_enemies", v.only_enemies)
      .field("only_own_troops", v.only_own_troops)
      .field("ignore_buildings", v.ignore_buildings)
      .field("no_effect_to_crown_towers", v.no_effect_to_crown_towers)
      .field("knockback", v.knockback)
      .field("buff", v.buff)
      .field("buff2", v.buff2)
      .field("caps_buff_time", v.caps_buff_time)
      .field("controls_buff", v.controls_buff);
}

void debug_text(debug::DebugText& t, const SpawnDef& v) {
  t.record("SpawnDef")
      .field("unit", v.unit)
      .field("count", v.count)
      .field("deploy_time_ms", v.deploy_time_ms)
      .field("level_index", v.level_index);
}

void debug_text(debug::DebugText& t, const VariantOption& v) {
  t.record("VariantOption")
      .field("trigger_milli", v.trigger_milli)
      .field("precast_pending_ms", v.precast_pending_ms)
      .field("card", v.card);
}

void debug_text(debug::DebugText& t, const ScheduledSpawn& v) {
  t.record("ScheduledSpawn")
      .field("delay_ms", v.delay_ms)
      .field("unit", v.unit)
      .field("deploy_time_ms", v.deploy_time_ms)
      .field("offset", v.offset)
      .field("via", v.via);
}

void debug_text(debug::DebugText& t, const CloneRules& v) {
  t.record("CloneRules")
      .field("distance_y", v.distance_y)
      .field("preserve_shield", v.preserve_shield)
      .field("reset_target", v.reset_target)
      .field("reset_charge", v.reset_charge)
      .field("death_spawns", v.death_spawns);
}

void debug_text(debug::DebugText& t, const SummonMemberDef& v) {
  t.record("SummonMemberDef")
      .field("unit", v.unit)
      .field("offset_x", v.offset_x)
      .field("offset_y", v.offset_y);
}

// The cast hands std::visit the variant base itself. Shapes that own another shape lead back here
// through their members, so the depth of the calls follows the nesting of the spell.
void debug_text(debug::DebugText& t, const SpellShape& v) {
  std::visit([&t](const auto& alt) { debug_text(t, alt); },
             static_cast<const SpellShapeVariant&>(v));
}

void debug_text(debug::DebugText& t, const SpellPlacement& v) {
  std::visit([&t](const auto& alt) { debug_text(t, alt); },
             static_cast<const SpellPlacementVariant&>(v));
}

void debug_text(debug::DebugText& t, const SpellDef& v) {
  t.record("SpellDef").field("shape", v.shape).field("placement", v.placement);
}

void debug_text(debug::DebugText& t, const CaptureRollDef& v) {
  t.record("CaptureRollDef")
      .field("flight_speed", v.flight_speed)
      .field("roll_speed", v.roll_speed)
      .field("roll_len", v.roll_len)
      .field("hit", v.hit)
      .field("hold", v.hold)
      .field("release", v.release)
      .field("hide_distance", v.hide_distance)
      .field("max_units", v.max_units);
}

// Each listed case returns, so a new pick needs a case here or it ends in the fault below.
void debug_text(debug::DebugText& t, StrikePick v) {
  switch (v) {
    case StrikePick::HighestHp:
      t.unit("HighestHp");
      return;
    case StrikePick::AreaCentre:
      t.unit("AreaCentre");
      return;
    case StrikePick::RankedCatches:
      t.unit("RankedCatches");
      return;
    case StrikePick::CountTiers:
      t.unit("CountTiers");
      return;
  }
  fault("StrikePick out of range");
}

void debug_text(debug::DebugText& t, const SelectorFilter& v) {
  t.record("SelectorFilter")
      .field("skip_hidden", v.skip_hidden)
      .field("skip_underground", v.skip_underground)
      .field("skip_dash_immune", v.skip_dash_immune)
      .field("skip_untargetable", v.skip_untargetable)
      .field("buildings", v.buildings)
      .field("princess_towers", v.princess_towers)
      .field("king_tower", v.king_tower);
}

void debug_text(debug::DebugText& t, const SelectorDef& v) {
  t.record("SelectorDef")
      .field("filter", v.filter)
      .field("buffs", v.buffs)
      .field("limits", v.limits)
      .field("ground", v.ground);
}

// delivery can hold a whole further shape, the same link that schedule_mut and release follow, so
// a strike's text can contain another spell shape's record.
void debug_text(debug::DebugText& t, const StrikeDef& v) {
  t.record("StrikeDef")
      .field("hit", v.hit)
      .field("life_ms", v.life_ms)
      .field("gaps_ms", v.gaps_ms)
      .field("speed", v.speed)
      .field("pick", v.pick)
      .field("delivery", v.delivery)
      .field("selector", v.selector);
}

}  // namespace skirmosim::card
