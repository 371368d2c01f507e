// The checks of the blocks whose evolved form puts down or becomes rows of its own: a ghost's
// strike, an army's offsets and buff, a barrel's drops, a captive's cage, a death blow, a
// drill's building, a fall, a decoy's spell, a shot's unit and a furnace's spirits.

#include <algorithm>
#include <string>
#include <utility>

#include "card/convert/convert_area.hpp"
#include "card/convert/convert_text.hpp"
#include "card/load/evo_blocks.hpp"
#include "card/load/form_common.hpp"
#include "core/fixed.hpp"

namespace skirmosim::card {

namespace {

using text::refuse;

}  // namespace

// Builds the strike from the raw numbers alone, with no area record and no buff table. Damage,
// radius and distance must be above zero, while a delay of 0 means a strike with no wait.
Result<GhostDef> ghost_of(const RawGhost& raw) {
  if (!positive(raw.area_damage)) return err("a ghost pair with no damage");
  if (!positive(raw.area_radius_milli)) return err("a ghost pair with no radius");
  if (!positive(raw.distance_milli)) return err("a ghost pair with no distance");
  if (!not_negative(raw.area_delay_ms)) return err("a ghost pair with no area delay");
  // One hit on the ground enemies around the ghost.
  SpellHit hit;
  hit.damage = *raw.area_damage;
  hit.crown_pct = 100;
  hit.radius = fixed::millitiles(*raw.area_radius_milli);
  hit.hits_ground = true;
  hit.only_enemies = true;
  GhostDef d;
  d.distance = *raw.distance_milli;  // kept in millitiles
  d.strike_delay_ms = *raw.area_delay_ms;
  // hit is moved into the shape here, so its fields must all be set above this line.
  d.strike = anywhere(SpellShape::Projectile{1, std::move(hit), 1, 0, std::nullopt});
  return d;
}

Result<ArmyDef> army_of(const RawArmy& raw, BuffTable& buffs) {
  // Only a missing offset is an error. Zero and negative values pass, since an offset may point
  // either way.
  if (!raw.general_offset_x_milli || !raw.general_offset_y_milli)
    return err("an army with no offset");
  if (!raw.spectral_buff) return err("an army whose Spectral hangs no buff");
  constexpr std::string_view LABEL = "the Spectral's buff";
  // A marker alone is what this buff must be, so the conversion admits one.
  auto def = raw.spectral_buff->convert_opts(LABEL, true, false);
  SK_TRY(def);
  // Tested between conversion and apply_def, so a buff that does more than hide its bearer is
  // refused before it is applied to the table.
  if (!invisible_marker(*def)) return err("the Spectral's buff is not an Invisible marker alone");
  auto apply = buffs.apply_def(*def, *raw.spectral_buff, raw.spectral_buff_ms, LABEL);
  SK_TRY(apply);
  ArmyDef d;
  d.general_offset_x = *raw.general_offset_x_milli;  // kept in millitiles
  d.general_offset_y = *raw.general_offset_y_milli;
  d.spectral_buff = *apply;
  return d;
}

Result<BarrelDef> barrel_of(const RawBarrel& raw) {
  // The line lies strictly between empty and full health: 1 and 99 pass, 0 and 100 do not.
  if (!within(raw.at_hp_pct, 1, 99)) return err("a barrel with no health line");
  // All four parts must be present, but their sign and size are free, so 0 or a negative offset is
  // valid.
  if (!raw.extra_offset_x_milli || !raw.extra_offset_y_milli || !raw.death_offset_x_milli ||
      !raw.death_offset_y_milli)
    return err("a barrel with a drop's offset missing");
  BarrelDef d;
  d.at_hp_pct = *raw.at_hp_pct;
  d.extra_offset_x = fixed::millitiles(*raw.extra_offset_x_milli);
  d.extra_offset_y = fixed::millitiles(*raw.extra_offset_y_milli);
  d.death_offset_x = fixed::millitiles(*raw.death_offset_x_milli);
  d.death_offset_y = fixed::millitiles(*raw.death_offset_y_milli);
  return d;
}

Result<CageDef> cage_of(const RawCage& raw, const CardDef& evolved, BuffTable& buffs) {
  // Both facts come from the evolved card, so its kind and death spawn must be settled before this
  // is called.
  if (evolved.kind != CardKind::Building || !evolved.death_spawn)
    return err("a cage that is not a building with a death spawn");
  // The captive is hidden and untouchable while the cage holds it.
  BuffDef captive;
  captive.invisible = true;
  captive.no_damage = true;
  // Registers a buff made here in code, not one read from the raw block. The handle it returns
  // ends up as the last field of the CageDef.
  auto hide = buffs.push_own(captive, "GoblinCage_EV1 captive");
  SK_TRY(hide);
  if (!positive(raw.radius_milli)) return err("a cage with no CaptureRadius");
  // The grab delay and the cooldown may be 0. The radius, pause, damage and hit time must be above
  // it.
  if (!not_negative(raw.grab_delay_ms)) return err("a cage with no DragDelay");
  if (!positive(raw.pause_ms)) return err("a cage with no pause");
  if (!positive(raw.damage)) return err("a cage with no damage");
  if (!positive(raw.hit_ms)) return err("a cage with no hit frequency");
  if (!not_negative(raw.cooldown_ms)) return err("a cage with no cooldown");
  return CageDef{fixed::millitiles(*raw.radius_milli),
                 *raw.grab_delay_ms,
                 *raw.pause_ms,
                 *raw.damage,
                 *raw.hit_ms,
                 *raw.cooldown_ms,
                 *hide};
}

// Produces no definition; it only confirms that the death spawn and death damage already on the
// card fit the one form that is supported.
Status death_action_check(const CardDef& evolved) {
  if (!evolved.death_spawn) return err("a death action with no death spawn");
  const DeathSpawnDef& d = *evolved.death_spawn;
  // The death spawn must be a single unit with no spread and no deploy time, and the blow needs
  // both damage and a radius. Two units, or one unit with a radius of 500, are refused.
  if (d.count != 1 || d.radius != 0 || d.deploy_time_ms != 0 || evolved.death_damage <= 0 ||
      evolved.death_damage_radius <= 0)
    return err("a death action that is not one unit on the point and a blow; not simulated");
  if (!percent(evolved.death_crown_pct))
    return err("a death action's blow with no crown-tower percent in 0..=100");
  return {};
}

// Makes the row for the building the drill turns into. It copies the building of the base card and
// renames it, so the stats come from the base and only the name from used.
Result<CardDef> drill_building(const RawDrill& raw, std::string_view used, bool taken,
                               const EvoScope& scope) {
  // The name must match the raw block's morph, and taken must be false, so a second building for
  // the same drill is refused.
  if (!raw.morph || *raw.morph != used || taken)
    return refuse("morph {} is not the drill's one building {}",
                  {used, text::name_or_empty(raw.morph)});
  const CardDef& base = scope.base;
  // The index is compared with the table size before the row is fetched below; without that test a
  // stale index would read past the rows.
  if (!base.spawn_pathfind || !base.spawn_pathfind->morph ||
      *base.spawn_pathfind->morph >= scope.db.rows.size())
    return err("a drill whose base digs to no building");
  CardDef row = scope.db.row(*base.spawn_pathfind->morph);
  // Its own name, so that it never meets the evolved card's.
  row.name = "units." + std::string(used);
  row.unit_name = std::string(used);
  // Marks the copy as a row that is only ever summoned.
  row.summon_only = true;
  return row;
}

// Ties three sources together: the raw numbers, the building row and the card table. The Goblin is
// stored as a row index, and its name serves only to confirm that index.
Result<DrillDef> drill_of(const RawDrill& raw, const std::optional<CardDef>& building,
                          const CardDb& db) {
  if (!building) return err("a drill form whose dig morphs into nothing");
  if (!building->death_spawn) return err("a drill building that puts down no Goblins when it dies");
  const std::uint16_t goblin = building->death_spawn->unit;
  // The order matters: the name must be present and the index inside the table before the row's
  // unit_name can be compared.
  if (!raw.goblin || goblin >= db.rows.size() || db.row(goblin).unit_name != *raw.goblin)
    return refuse("a drill whose hides' Goblin {} is not its building's death spawn",
                  {text::dbg(raw.goblin)});
  // Static empty lists give the references below something that outlives the expression when a
  // list is missing. An empty list then fails the size test, so absent and empty lead to the same
  // error.
  static const std::vector<std::int32_t> NO_LINES;
  static const std::vector<std::vector<std::int32_t>> NO_WAVES;
  const auto& lines = raw.thresholds ? *raw.thresholds : NO_LINES;
  const auto& waves = raw.waves ? *raw.waves : NO_WAVES;
  // Once false, sound stays false, so the loops can run over lists of any length without indexing
  // them. Lines of 75 and 50 with waves {1} and {1, -1} pass; a line of 100, an empty wave or an
  // entry of 0 does not.
  bool sound = lines.size() == 2 && waves.size() == 2;
  for (std::int32_t v : lines) sound = sound && v >= 1 && v <= 99;
  for (const auto& w : waves) {
    sound = sound && !w.empty() && w.size() <= 2;
    for (std::int32_t v : w) sound = sound && (v == 1 || v == -1);
  }
  // This must stay ahead of the indexing below, which takes for granted two lines, two waves and
  // at least one entry in each wave.
  if (!sound)
    return refuse("a drill's lines {} and waves {} are not two of one or two Goblins",
                  {text::dbg(lines), text::dbg(waves)});
  if (!positive(raw.hide_ms)) return err("a drill with no HideTime");
  if (!not_negative(raw.goblin_deploy_ms)) return err("a drill with no Goblin DeployTime");
  if (!positive(raw.spawn_ms)) return err("a drill with no spawn delay");
  DrillDef d;
  d.thresholds = {static_cast<std::uint8_t>(lines[0]), static_cast<std::uint8_t>(lines[1])};
  // A wave of one is padded with 0, which no real entry can be: {1} becomes {1, 0}, and {1, -1} is
  // kept as it is.
  for (std::size_t i = 0; i < 2; ++i)
    d.waves[i] = {static_cast<std::int8_t>(waves[i][0]),
                  static_cast<std::int8_t>(waves[i].size() > 1 ? waves[i][1] : 0)};
  d.hide_ms = *raw.hide_ms;
  d.goblin = goblin;
  d.goblin_deploy_ms = *raw.goblin_deploy_ms;
  d.spawn_ms = *raw.spawn_ms;
  return d;
}

// Takes the landing from a named area that must be a single hit; a pulsing area or one that
// releases units is refused.
Result<FallDef> fall_of(const RawFall& raw, const CardDef& evolved, BuffTable& buffs,
                        const ConvertContext& ctx) {
  // A fall needs height to lose, so a flying height of 0 is refused.
  if (evolved.flying_height <= 0) return err("a fall on a row that does not fly");
  if (!within(raw.at_hp_pct, 1, 99)) return err("a fall with no health line");
  if (!positive(raw.transition_ms)) return err("a fall with no transition");
  if (!raw.landing_area) return err("a fall with no landing area");
  const std::string& name = *raw.landing_area;
  const RawAreaEffect* area = find_area(ctx.area_effect_objects, name);
  if (!area) return refuse("landing area {}: no record", {name});
  auto conv = convert_area_effect(*area, buffs, ctx);
  if (!conv) return refuse("landing area {}: {}", {name, conv.error()});
  if (!conv->refs.empty() || !conv->shape.is<SpellShape::AreaEffect>())
    return refuse("landing area {} is not one hit", {name});
  FallDef d;
  d.at_hp_pct = *raw.at_hp_pct;
  d.on_attack = raw.on_attack.value_or(false);
  d.transition_ms = *raw.transition_ms;
  d.landing = anywhere(std::move(conv->shape));
  // A missing or negative value becomes 0, and others are kept: -5 gives 0 and 300 gives 300.
  d.reset_path_ms = raw.reset_path_ms ? std::max(*raw.reset_path_ms, 0) : 0;
  return d;
}

// Changes one field of the evolved card's spell, the unit its projectile releases, and leaves the
// rest of the spell alone.
Status mirror_spell_unit(std::string_view used, CardDef& evolved, const CardDb& db) {
  const auto troop = loaded_troop(db, used);
  if (!troop) return refuse("its barrel's unit {} is not a loaded troop", {used});
  // flight points into the card's own spell, so the assignment below alters the card itself. It is
  // null when there is no spell or the spell has another shape.
  auto* flight = evolved.spell ? evolved.spell->shape.get_if<SpellShape::Projectile>() : nullptr;
  if (!flight || !flight->spawn) return err("a barrel form whose spell releases no unit");
  flight->spawn->unit = *troop;
  return {};
}

// The unit is looked up among the loaded troops, so its row must be in the table before this runs.
// The evolved card only has to have a projectile.
Result<ShotSpawnDef> shot_spawn_of(const RawShotSpawn& raw, const CardDef& evolved,
                                   const CardDb& db) {
  if (!raw.unit) return err("a shot spawn with no unit");
  const auto troop = loaded_troop(db, *raw.unit);
  if (!troop) return refuse("its shot's unit {} is not a loaded troop", {*raw.unit});
  if (!evolved.projectile) return err("a shot spawn on a row with no shot");
  if (!not_negative(raw.deploy_ms)) return err("a shot spawn with no deploy time");
  return ShotSpawnDef{FormUnit{*troop}, *raw.deploy_ms};
}

// Does not build a spawner from the raw block. It proves that the block describes the base card's
// spawner and then copies that one to the evolved card.
Result<FurnaceDef> furnace_of(const RawFurnace& raw, CardDef& evolved, const EvoScope& scope) {
  const std::optional<SpawnerDef>& s = scope.base.spawner;
  // A base without a spawner makes this false at once, which keeps the later reads through s
  // valid. Start, interval and deploy time must all agree exactly; a base interval of 5000 does
  // not match 5001.
  bool same = s && s->source == SpawnerSource::ActionInterval &&
              s->start_time_ms == raw.start_counter_at_ms && raw.interval_ms &&
              *raw.interval_ms == s->pause_time_ms && s->emit_deploy_ms == raw.deploy_time_ms;
  // When the base has a spawn location, both coordinates must equal it. When it has none, the raw
  // block must not give a full pair.
  if (same && s->to_location)
    same = raw.mirrored_x == s->to_location->first && raw.mirrored_y == s->to_location->second;
  else if (same)
    same = !(raw.mirrored_x && raw.mirrored_y);
  if (!same) return err("a furnace whose interval spawn is not its base's");
  evolved.spawner = s;
  // s is known to hold a value here, since an empty one would have failed the comparison above.
  const std::uint16_t spirit = s->unit;
  // The index is checked against the table before the row is read. The match is on the row's name,
  // whereas drill_of compares unit_name.
  if (!raw.character || spirit >= scope.db.rows.size() ||
      scope.db.row(spirit).name != *raw.character)
    return refuse("a furnace whose spirit {} is not its base's spawn", {text::dbg(raw.character)});
  if (!positive(raw.move_ms)) return err("a furnace with no ActivationTime");
  if (!positive(raw.delay_ms)) return err("a furnace with no delay");
  if (!not_negative(raw.quick_after_ms)) return err("a furnace with no quick spawn delay");
  if (!positive(raw.quick_ms)) return err("a furnace with no quick Interval");
  if (!not_negative(raw.launch_ms)) return err("a furnace with no launch delay");
  if (!positive(raw.side_x_milli)) return err("a furnace with no side");
  if (!positive(raw.back_y_milli)) return err("a furnace with no back");
  // The two distances are converted from millitiles and must be above zero; the times stay in
  // milliseconds, and of these only the quick spawn and launch delays may be 0.
  return FurnaceDef{spirit,
                    *raw.move_ms,
                    *raw.delay_ms,
                    *raw.quick_after_ms,
                    *raw.quick_ms,
                    *raw.launch_ms,
                    fixed::millitiles(*raw.side_x_milli),
                    fixed::millitiles(*raw.back_y_milli)};
}

}  // namespace skirmosim::card
