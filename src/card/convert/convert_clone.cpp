// Clone areas: copies of the friendly units inside, held by the on-cloned buff, under the one
// set of clone rules of the card table's globals that the engine models.

#include "card/convert/convert_area.hpp"
#include "card/convert/convert_text.hpp"
#include "core/fixed.hpp"

namespace skirmosim::card {

using detail::area_name;
using detail::on;
using text::dbg;
using text::num;
using text::refuse;

namespace {

// Each of these eleven names must be present in the globals before clone_shape_of reads one. That
// check is what lets its flag lambda and the level offset dereference a looked-up value without
// testing it, so a rule newly read below belongs in this list as well.
constexpr std::string_view RULE_NAMES[] = {"CLONE_LEVEL_OFFSET",      "CLONE_DISTANCE_X",
                                           "CLONE_DISTANCE_Y",        "CLONE_PRESERVE_SHIELD",
                                           "CLONE_CLONED_UNITS",      "CLONE_MOVE_PARENT",
                                           "CLONE_DEATH_SPAWN_UNITS", "CLONE_DEATH_SPAWN_BUILDINGS",
                                           "CLONE_RESET_TARGET",      "CLONE_RESET_CHARGE",
                                           "CLONE_INHERIT_CHARGE"};

}  // namespace

// Refusals run from the on-cloned action and its buff, through the area's own columns, to the
// global rules; the first mismatch decides the message. The caller must pass an area whose
// clone_action is set, because it is dereferenced without a test.
Result<ShapeRefs> detail::clone_shape_of(const RawAreaEffect& area, BuffTable& buffs,
                                         const CardGlobals& g) {
  const std::string name = area_name(area);
  auto reason = [&](const std::string& r) {
    return refuse("clone area effect {}: {}; not simulated", {name, r});
  };
  auto rule = [&](std::string_view rule_name, const std::string& value) {
    return refuse("clone area effect {}: Clone rules: {} {} is not simulated",
                  {name, rule_name, value});
  };
  const std::optional<RawOnCloned>& oc = area.clone_action->on_cloned;
  if (!oc) return reason("its ActionClone runs nothing on a copy");
  if (oc->spawn_type != "BuffType")
    return reason(text::fill("its OnClonedAction spawns {} {}, not a buff",
                             {dbg(oc->spawn_type), dbg(oc->spawn)}));
  if (!oc->buff)
    return reason(text::fill("its OnClonedAction's buff {} has no row", {dbg(oc->spawn)}));
  if (!on(oc->buff->clone))
    return reason(text::fill("its OnClonedAction's buff {} is not the Clone's hold",
                             {text::name_or_empty(oc->buff->name)}));
  // The Clone shape built at the end carries only a hit, the hold and the rules. An area that also
  // strikes, pushes or spawns would silently lose that part, so it is refused here.
  if (positive(area.hit_speed_ms)) return reason("a HitSpeed");
  if (area.pushback_milli || area.damage || (area.projectile && !area.projectile->is_null()) ||
      area.spawn_character || area.maximum_targets || area.spawn_area_effect_object ||
      on(area.hit_biggest_targets))
    return reason(
        "its own Damage, Pushback, Projectile, SpawnCharacter, MaximumTargets, child area or "
        "strikes");
  // The hit below sets only_own_troops to true as a constant, which is right only because this
  // line has turned away every area with another reach.
  if (!on(area.only_own_troops) || on(area.only_enemies))
    return reason("it does not reach its own side alone");

  // A name counts as present when either lookup finds it, since the table holds both numbers and
  // flags.
  for (std::string_view r : RULE_NAMES)
    if (!g.clone_number(r) && !g.clone_flag(r))
      return refuse("clone area effect {}: Clone rules missing from cards.json: {}", {name, r});
  auto flag = [&](std::string_view r) { return *g.clone_flag(r); };
  if (*g.clone_numbers[0] != 0) return rule("CLONE_LEVEL_OFFSET", num(*g.clone_numbers[0]));
  // A distance that is not held as a number reads as 0. That is accepted for X, which must be 0
  // and so is not passed on, but refused for Y, which must be positive and even: 1000 passes,
  // while 0 and 1001 do not.
  const std::int32_t dx = g.clone_numbers[1].value_or(0);
  const std::int32_t dy = g.clone_numbers[2].value_or(0);
  if (dx != 0) return rule("CLONE_DISTANCE_X", num(dx));
  if (dy < 1 || dy % 2 != 0) return rule("CLONE_DISTANCE_Y", num(dy));
  if (!flag("CLONE_MOVE_PARENT")) return rule("CLONE_MOVE_PARENT", "FALSE");
  if (flag("CLONE_CLONED_UNITS")) return rule("CLONE_CLONED_UNITS", "TRUE");
  if (flag("CLONE_INHERIT_CHARGE")) return rule("CLONE_INHERIT_CHARGE", "TRUE");
  const bool units = flag("CLONE_DEATH_SPAWN_UNITS");
  const bool buildings = flag("CLONE_DEATH_SPAWN_BUILDINGS");
  // CloneRules receives a single death spawn flag, filled from units, so the two globals have to
  // agree before one can stand for both.
  if (units != buildings)
    return rule("CLONE_DEATH_SPAWN_BUILDINGS",
                text::fill("{} beside CLONE_DEATH_SPAWN_UNITS {}",
                           {text::flag(buildings), text::flag(units)}));

  auto hold = buffs.apply(*oc->buff, oc->spawn_time_ms, "clone area effect " + name + "'s hold");
  SK_TRY(hold);
  if (!area.radius_milli) return refuse("clone area effect {} without radius", {name});
  if (!on(area.hits_ground) && !on(area.hits_air)) return reason("it hits neither ground nor air");

  SpellHit hit;
  // The hit's damage is left unset because an area with its own Damage was refused above.
  hit.crown_pct = area.crown_tower_damage_percent.value_or(100);
  hit.radius = fixed::millitiles(*area.radius_milli);
  hit.hits_air = on(area.hits_air);
  hit.hits_ground = on(area.hits_ground);
  hit.only_own_troops = true;
  hit.ignore_buildings = on(area.ignore_buildings);
  hit.no_effect_to_crown_towers = on(area.no_effect_to_crown_towers);
  CloneRules rules{dy, flag("CLONE_PRESERVE_SHIELD"), flag("CLONE_RESET_TARGET"),
                   flag("CLONE_RESET_CHARGE"), units};
  // The list of unit references is empty, as this shape names no unit for the loader to resolve.
  return ShapeRefs{SpellShape::Clone{hit, *hold, rules}, {}};
}

}  // namespace skirmosim::card
