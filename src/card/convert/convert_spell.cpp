// Spell rows: a Mirror, a variant card, a summoned unit, an area effect, or a projectile (plain,
// a volley, waves, one that releases units, or an airborne one that lands and rolls).

#include "card/convert/action_graph.hpp"
#include "card/convert/convert_area.hpp"
#include "card/convert/convert_card.hpp"
#include "card/convert/convert_projectile.hpp"
#include "card/convert/convert_text.hpp"
#include "card/convert/level_table.hpp"
#include "card/table/read_buff.hpp"
#include "card/table/read_projectile.hpp"
#include "core/fixed.hpp"

namespace skirmosim::card {

using detail::on;
using detail::positive;
using text::num;
using text::refuse;

namespace {

constexpr std::string_view VARIANT_WITH_MECHANIC =
    "a variant card that also carries a mechanic of its own is not simulated";
constexpr std::string_view MIRROR_WITH_MECHANIC =
    "a Mirror that also carries a mechanic of its own is not simulated";

// Summons, areas and rolling projectiles: in the player's own territory when the spell deploys
// like a troop there, else anywhere.
SpellPlacement troop_rule(const RawSpell& s) {
  if (on(s.spell_as_deploy) && !on(s.can_deploy_on_enemy_side))
    return SpellPlacement::TroopTerritory{on(s.can_place_on_buildings)};
  return SpellPlacement::Anywhere{};
}

// Projectiles: as the troop rule, except that one that releases units stays off the water.
SpellPlacement projectile_rule(const RawSpell& s, bool releases) {
  if (on(s.spell_as_deploy) && !on(s.can_deploy_on_enemy_side)) return troop_rule(s);
  if (releases) return SpellPlacement::AnywhereButWater{};
  return SpellPlacement::Anywhere{};
}

SpawnDef released(const RawSpellProjectile& p, std::int32_t count) {
  return SpawnDef{NO_ROW, count, p.spawn_character_deploy_time_ms, p.spawn_character_level_index};
}

Result<CardRefs> rolling(CardDef card, const RawSpell& s, const RawSpellProjectile& outer) {
  const RawSpellProjectile& in = **outer.spawn_projectile;
  const std::string outer_name = outer.name.value_or("");
  const std::string name = in.name.value_or("");
  if (!on(s.spell_as_deploy))
    return refuse("{} releases {} but the spell is not SpellAsDeploy", {outer_name, name});
  if (outer.damage || outer.spawn_character)
    return refuse("airborne {} carries damage or units; not simulated", {outer_name});
  if (!positive(in.projectile_range_milli))
    return refuse("{} has no ProjectileRange: not a rolling projectile", {name});
  if (in.maximum_targets || in.spawn_projectile || (in.target_buff && !in.target_buff->is_null()))
    return refuse("rolling {} with targets / a second projectile / buffs is not simulated", {name});
  UnitRefList refs;
  std::optional<SpawnDef> spawn;
  if (in.spawn_character) {
    const std::int32_t count = in.spawn_character_count.value_or(1);
    if (count <= 0)
      return refuse("rolling {}: SpawnCharacterCount {} out of range", {name, num(count)});
    refs.emplace_back(UnitUse::Spell, *in.spawn_character);
    spawn = released(in, count);
  }
  if (!in.damage) return refuse("rolling {} without damage", {name});
  if (!positive(in.speed)) return refuse("rolling {} without speed", {name});
  if (!positive(in.projectile_radius_milli))
    return refuse("rolling {} without ProjectileRadius", {name});
  if (in.projectile_radius_y_milli && *in.projectile_radius_y_milli < 0)
    return refuse("rolling {}: ProjectileRadiusY {} out of range",
                  {name, num(*in.projectile_radius_y_milli)});
  SpellShape::Rolling shape;
  shape.hit = projectile_hit(in, *in.damage, 0);
  shape.spawn = spawn;
  shape.airborne_speed = *outer.speed;
  shape.airborne_min_distance = fixed::millitiles(outer.min_distance_milli.value_or(0));
  shape.speed = *in.speed;
  shape.range = fixed::millitiles(*in.projectile_range_milli);
  shape.half_width = fixed::millitiles(*in.projectile_radius_milli);
  shape.half_depth = fixed::millitiles(in.projectile_radius_y_milli.value_or(0));
  card.spell = SpellDef{std::move(shape), troop_rule(s)};
  return CardRefs{std::move(card), std::move(refs)};
}

Result<CardRefs> plain(CardDef card, const RawSpell& s, const RawSpellProjectile& p,
                       std::optional<BuffApply> buff) {
  const std::string name = p.name.value_or("");
  const std::int32_t volley = s.multiple_projectiles.value_or(1);
  if (volley <= 0) return refuse("MultipleProjectiles {} out of range", {num(volley)});
  std::optional<SpellHit> hit;
  if (p.damage) {
    std::int32_t radius_milli = 0;
    if (volley < 2) {
      if (!positive(p.radius_milli))
        return refuse("projectile {} deals damage but has no radius", {name});
      radius_milli = *p.radius_milli;
    } else {
      // A volley spreads over the spell's radius, not the single projectile's.
      if (!positive(s.radius_milli))
        return refuse("projectile {}: a volley of {} with no spell Radius to spread over",
                      {name, num(volley)});
      radius_milli = *s.radius_milli;
    }
    hit = projectile_hit(p, *p.damage, fixed::millitiles(radius_milli));
    hit->buff = buff;
  } else if (!p.spawn_character) {
    return refuse("projectile {} neither deals damage nor spawns units", {name});
  }
  UnitRefList refs;
  std::optional<SpawnDef> spawn;
  if (p.spawn_character) {
    if (!positive(p.spawn_character_count))
      return refuse("{} spawns {} with no count", {name, *p.spawn_character});
    refs.emplace_back(UnitUse::Spell, *p.spawn_character);
    spawn = released(p, *p.spawn_character_count);
  }
  const std::int32_t waves = s.projectile_waves.value_or(1);
  const std::int32_t interval = s.projectile_wave_interval_ms.value_or(0);
  if (waves <= 0 || interval < 0)
    return refuse("ProjectileWaves {} / interval {} out of range", {num(waves), num(interval)});
  const bool releases = spawn.has_value();
  card.spell =
      SpellDef{SpellShape::Projectile{*p.speed, std::move(hit), waves, interval, std::move(spawn)},
               projectile_rule(s, releases)};
  return CardRefs{std::move(card), std::move(refs)};
}

}  // namespace

Result<CardRefs> convert_spell(RawCard row, BuffTable& buffs, const ConvertContext& ctx) {
  if (!row.rarity) return err("missing rarity");
  CardDef card;
  card.name = row.name;
  card.unit_name = row.name;
  card.kind = CardKind::Spell;
  card.elixir = row.elixir.value_or(0);
  card.rarity = *row.rarity;
  auto levels = level_table_of(row.level_scaling);
  SK_TRY(levels);
  card.level_table = levels->table;
  card.level_base = levels->base_level;
  card.omit_from_starting_hand = on(row.omit_from_starting_hand);
  card.count = 1;
  card.crown_tower_damage_percent = 100;
  card.multiple_projectiles = 1;
  card.multiple_targets = 1;

  const RawSpell s = row.spell ? std::move(*row.spell) : RawSpell{};
  if (s.duration_seconds) return err("spell DurationSeconds is not simulated");

  std::optional<RawSpellProjectile> row_projectile;
  if (row.projectile && !row.projectile->is_null()) {
    auto read = read_spell_projectile(std::move(*row.projectile));
    if (!read) return refuse("projectile: {}", {read.error()});
    row_projectile = std::move(read).value();
  }

  const bool mirror = on(s.mirror);
  if (!row_projectile && !s.first_projectile && !s.area_effect_object) {
    if (s.variant) {
      if (s.summon || mirror) return err(std::string(VARIANT_WITH_MECHANIC));
      return convert_variant(std::move(card), *s.variant);
    }
    if (mirror) {
      if (s.summon) return err(std::string(MIRROR_WITH_MECHANIC));
      const auto& offset = ctx.globals.mirror_level_offset;
      if (!offset)
        return err(
            "a Mirror needs the table's MIRROR_LEVEL_OFFSET (cards.json `globals`), which this "
            "file does not carry");
      if (*offset <= 0)
        return refuse("a Mirror whose MIRROR_LEVEL_OFFSET is {} is not simulated", {num(*offset)});
      card.spell = SpellDef{SpellShape::Mirror{}, SpellPlacement::Anywhere{}};
      return CardRefs{std::move(card), {}};
    }
    if (!s.summon)
      return err("spell with no projectile and no area effect: no mechanic in the data");
    if (!s.summon->character) return err("spell summon without a character");
    const std::int32_t count = s.summon->count.value_or(1);
    if (count != 1) return refuse("a spell summoning {} units is not simulated", {num(count)});
    card.spell = SpellDef{SpellShape::Summon{NO_ROW, 1}, troop_rule(s)};
    return CardRefs{std::move(card), {{UnitUse::SpellSummon, *s.summon->character}}};
  }
  if (s.variant) return err(std::string(VARIANT_WITH_MECHANIC));
  if (mirror) return err(std::string(MIRROR_WITH_MECHANIC));

  if (s.area_effect_object) {
    if (row_projectile || s.first_projectile)
      return refuse("spell with both an area effect ({}) and a projectile is not simulated",
                    {text::name_or_empty(s.area_effect_object->name)});
    auto area = convert_area_effect(*s.area_effect_object, buffs, ctx);
    SK_TRY(area);
    card.spell = SpellDef{std::move(area->shape), troop_rule(s)};
    return CardRefs{std::move(card), std::move(area->refs)};
  }

  // A spell's own first projectile wins over the row's.
  const RawSpellProjectile& p = s.first_projectile ? *s.first_projectile : *row_projectile;
  const std::string name = p.name.value_or("");
  const std::string subject = "projectile " + name;
  SK_TRY(refuse_action_mechanic(p.action_graph, subject));
  if (p.spawn_projectile) {
    const RawSpellProjectile& in = **p.spawn_projectile;
    SK_TRY(refuse_action_mechanic(in.action_graph, "rolling projectile " + in.name.value_or("")));
  }
  if (p.maximum_targets || p.spawn_area_effect_object)
    return refuse("projectile {} with a target cap or an area effect is not simulated", {name});
  std::optional<BuffApply> buff;
  if (p.target_buff && !p.target_buff->is_null()) {
    auto raw = read_buff(p.target_buff->clone());
    if (!raw) return refuse("projectile {} TargetBuff: {}", {name, raw.error()});
    auto applied = buffs.apply(*raw, p.buff_time_ms, subject);
    SK_TRY(applied);
    buff = *applied;
  }
  if (!positive(p.speed)) return refuse("projectile {} without speed", {name});
  if (p.spawn_projectile) return rolling(std::move(card), s, p);
  return plain(std::move(card), s, p, buff);
}

}  // namespace skirmosim::card
