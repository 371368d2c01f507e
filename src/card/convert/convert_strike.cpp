// Areas that strike chosen targets one after another: a striking projectile, a centre strike
// that drops a unit, a laser ball of damage tiers and ranked catches.

#include <optional>
#include <string>

#include "card/convert/convert_area.hpp"
#include "card/convert/convert_text.hpp"
#include "card/table/read_buff.hpp"
#include "card/table/read_projectile.hpp"
#include "core/fixed.hpp"

namespace skirmosim::card {

using detail::area_name;
using detail::given;
using detail::on;
using detail::positive;
using text::dbg;
using text::num;
using text::refuse;

std::vector<std::int32_t> strike_gaps(std::int32_t hit_speed_ms, std::int32_t life_ms) {
  std::vector<std::int32_t> gaps;
  if (hit_speed_ms <= 0) return gaps;
  for (std::int64_t t = hit_speed_ms; t <= life_ms; t += hit_speed_ms) gaps.push_back(hit_speed_ms);
  return gaps;
}

namespace {

// Why an area that strikes through its projectile cannot, as its own columns show; none if it can.
std::optional<std::string> strike_area_refusal(const RawAreaEffect& area) {
  if (!positive(area.hit_speed_ms)) return "no HitSpeed";
  if (!positive(area.life_duration_ms)) return "no LifeDuration";
  if (area.damage || area.buff || area.maximum_targets || area.spawn_character)
    return "the area carries its own Damage, Buff, MaximumTargets or SpawnCharacter";
  if (area.spawn_area_effect_object || on(area.only_own_troops) || area.pushback_milli)
    return "the area makes a child area, reaches its own side or pushes";
  return std::nullopt;
}

// The hit an area's own columns give a strike, without buffs or knockback.
SpellHit area_strike_hit(const RawAreaEffect& a, std::int32_t damage, std::int32_t crown_pct,
                         std::int32_t radius) {
  SpellHit h;
  h.damage = damage;
  h.crown_pct = crown_pct;
  h.radius = radius;
  h.hits_air = on(a.hits_air);
  h.hits_ground = on(a.hits_ground);
  h.only_enemies = on(a.only_enemies);
  h.ignore_buildings = on(a.ignore_buildings);
  h.no_effect_to_crown_towers = on(a.no_effect_to_crown_towers);
  return h;
}

// A selector strike's own hit: everything the filter lets through, on both layers.
SpellHit selector_hit(const RawAreaEffect& a, std::int32_t radius) {
  SpellHit h;
  h.crown_pct = a.crown_tower_damage_percent.value_or(100);
  h.radius = radius;
  h.hits_air = h.hits_ground = h.only_enemies = true;
  return h;
}

Result<ShapeRefs> strikes(StrikeDef def, UnitRefList refs = {}) {
  return ShapeRefs{SpellShape::Strikes{Box<StrikeDef>(std::move(def))}, std::move(refs)};
}

Result<ShapeRefs> laser_ball(const RawAreaEffect& area, const RawStrikeArea& s,
                             SelectorFilter filter, std::int32_t life, BuffTable& buffs) {
  const std::string name = area_name(area);
  auto reason = [&](const std::string& r) {
    return refuse("striking area effect {}: {}; not simulated", {name, r});
  };
  if (!positive(s.detection_radius_milli)) return reason("a laser ball with no DetectionRadius");
  if (!s.first_hit_delay_ms || *s.first_hit_delay_ms < 0 || !positive(s.hit_frequency_ms))
    return reason("a laser ball with no FirstHitDelay or HitFrequency");
  const std::vector<std::int32_t> limits =
      s.max_units_per_list.value_or(std::vector<std::int32_t>{});
  const std::size_t tiers = s.tiers ? s.tiers->size() : 0;
  bool ascending = !limits.empty() && limits[0] >= 1;
  for (std::size_t i = 1; ascending && i < limits.size(); ++i)
    ascending = limits[i] > limits[i - 1];
  if (!ascending || tiers != limits.size() + 1)
    return reason(text::fill("count limits {} for {} tiers",
                             {dbg(limits), num(static_cast<std::int64_t>(tiers))}));

  const std::string subject = "striking area effect " + name + "'s tier";
  SelectorDef sel;
  sel.filter = filter;
  sel.limits = limits;
  for (const RawStrikeTier& tier : *s.tiers) {
    if (!tier.buff) return reason("a tier with no buff");
    auto def = tier.buff->convert_opts(subject, false, false);
    SK_TRY(def);
    const BuffDef& d = *def;
    const bool one_pulse = d.damage_per_second >= 1 && d.heal_per_second == 0 &&
                           d.attract_pct == 0 && d.speed_pct == 0 && d.hit_speed_pct == 0 &&
                           d.spawn_speed_pct == 0 && d.crown_hit >= 1 && !d.death_spawn &&
                           tier.time_ms && *tier.time_ms == d.hit_frequency_ms;
    if (!one_pulse)
      return reason(
          text::fill("the tier buff {} is not one pulse of damage with its own crown-tower figure",
                     {text::name_or_empty(tier.buff->name)}));
    auto applied = buffs.apply(*tier.buff, d.hit_frequency_ms, subject);
    SK_TRY(applied);
    sel.buffs.push_back(*applied);
  }

  const std::int64_t first = std::int64_t{*s.start_delay_ms} + *s.first_hit_delay_ms;
  if (first > life) return reason("its first strike falls past its LifeDuration");
  StrikeDef def;
  def.gaps_ms.push_back(static_cast<std::int32_t>(first));
  const std::int32_t every = *s.hit_frequency_ms;
  for (std::int64_t t = first + every; t <= life; t += every) def.gaps_ms.push_back(every);
  def.hit = selector_hit(area, fixed::millitiles(*s.detection_radius_milli));
  def.life_ms = life;
  def.pick = StrikePick::CountTiers;
  def.selector = Box<SelectorDef>(std::move(sel));
  return strikes(std::move(def));
}

Result<ShapeRefs> ranked_catches(const RawAreaEffect& area, const RawStrikeArea& s,
                                 SelectorFilter filter, std::int32_t life, BuffTable& buffs) {
  const std::string name = area_name(area);
  auto reason = [&](const std::string& r) {
    return refuse("striking area effect {}: {}; not simulated", {name, r});
  };
  if (!on(s.once_per_target)) return reason("catches that may take one target twice");
  if (s.selection_mode != "HighestCurrentHpIncludeShields")
    return reason(text::fill("catches ranked by {}", {dbg(s.selection_mode)}));
  if (!positive(s.radius_milli)) return reason("catches with no shape radius");
  const std::vector<std::int32_t> offsets =
      s.catch_offsets_ms.value_or(std::vector<std::int32_t>{});
  bool ascending = !offsets.empty() && offsets[0] >= 0;
  for (std::size_t i = 1; ascending && i < offsets.size(); ++i)
    ascending = offsets[i] > offsets[i - 1];
  if (!ascending)
    return reason(text::fill("catch offsets {} that are not ascending", {dbg(offsets)}));

  StrikeDef def;
  def.gaps_ms.push_back(fixed::add(*s.start_delay_ms, offsets[0]));
  for (std::size_t i = 1; i < offsets.size(); ++i)
    def.gaps_ms.push_back(fixed::sub(offsets[i], offsets[i - 1]));
  std::int32_t at = 0;
  for (std::int32_t gap : def.gaps_ms) {
    at = fixed::add(at, gap);
    if (at > life)
      return reason(text::fill("a catch {} ms after the cast, past its LifeDuration {}",
                               {num(at), num(life)}));
  }

  if (!s.air_to_ground) return reason("a catch without its air-to-ground action");
  const RawAirToGround& g = *s.air_to_ground;
  if (!on(g.singleton) || on(g.abort_if_instigator_dies) || !on(g.allow_is_ground_tag_on_idle))
    return reason(
        "an air-to-ground action that is not a singleton, is aborted by its caster's death or "
        "drops the ground tag while idle");
  if (!g.transition_ms || *g.transition_ms < 0 || !positive(g.total_ms))
    return reason("an air-to-ground action with no durations");

  if (!s.options || !s.option_time_ms || s.options->empty() ||
      s.options->size() != s.option_time_ms->size())
    return reason("a catch whose size select has no buffs");
  const std::string subject = "striking area effect " + name + "'s catch";
  std::optional<BuffApply> hold;
  for (std::size_t i = 0; i < s.options->size(); ++i) {
    auto applied = buffs.apply((*s.options)[i], (*s.option_time_ms)[i], subject);
    SK_TRY(applied);
    if (!hold) {
      hold = *applied;
    } else if (*applied != *hold) {
      return reason("a size select whose buffs differ in a mechanic column");
    }
  }

  SelectorDef sel;
  sel.filter = filter;
  sel.buffs.push_back(*hold);
  sel.ground = GroundDef{*g.transition_ms, *g.total_ms};
  def.hit = selector_hit(area, fixed::millitiles(*s.radius_milli));
  def.life_ms = life;
  def.pick = StrikePick::RankedCatches;
  def.selector = Box<SelectorDef>(std::move(sel));
  return strikes(std::move(def));
}

}  // namespace

Result<ShapeRefs> detail::strike_shape(const RawAreaEffect& area, BuffTable& buffs) {
  const std::string name = area_name(area);
  auto reason = [&](const std::string& r) {
    return refuse("striking area effect {}: {}; not simulated", {name, r});
  };
  if (auto why = strike_area_refusal(area)) return reason(*why);
  if (!given(area.projectile)) return reason("no Projectile");
  auto read = read_spell_projectile(area.projectile->clone());
  if (!read) return refuse("striking area effect {}: its projectile: {}", {name, read.error()});
  const RawSpellProjectile& p = *read;
  const std::string pname = p.name.value_or("");
  if (positive(p.radius_milli) || p.pushback_milli || p.maximum_targets)
    return reason(text::fill("its projectile {} splashes, pushes or caps its targets", {pname}));
  if (p.spawn_character || p.spawn_area_effect_object || p.spawn_projectile || p.action_graph)
    return reason(text::fill("its projectile {} releases something", {pname}));
  if (!p.damage)
    return refuse("striking area effect {}: its projectile {} deals no Damage", {name, pname});
  if (!p.speed)
    return refuse("striking area effect {}: its projectile {} has no Speed", {name, pname});
  std::optional<BuffApply> buff;
  if (given(p.target_buff)) {
    auto raw = read_buff(p.target_buff->clone());
    if (!raw)
      return refuse("striking area effect {}'s projectile TargetBuff: {}", {name, raw.error()});
    auto applied =
        buffs.apply(*raw, p.buff_time_ms, "striking area effect " + name + "'s projectile");
    SK_TRY(applied);
    buff = *applied;
  }
  std::vector<std::int32_t> gaps = strike_gaps(*area.hit_speed_ms, *area.life_duration_ms);
  if (gaps.empty()) return reason("its HitSpeed outlasts its LifeDuration: it never strikes");
  if (!area.radius_milli) return refuse("striking area effect {} without radius", {name});
  if (!on(area.only_enemies)) return reason("it strikes both sides");
  if (!on(area.hits_ground) && !on(area.hits_air)) return reason("it hits neither ground nor air");

  StrikeDef def;
  def.hit = area_strike_hit(area, *p.damage, p.crown_tower_damage_percent.value_or(100),
                            fixed::millitiles(*area.radius_milli));
  def.hit.buff = buff;
  def.life_ms = *area.life_duration_ms;
  def.gaps_ms = std::move(gaps);
  def.speed = *p.speed;
  def.pick = StrikePick::HighestHp;
  return strikes(std::move(def));
}

Result<ShapeRefs> detail::centre_strike_shape(const RawAreaEffect& area) {
  const std::string name = area_name(area);
  auto reason = [&](const std::string& r) {
    return refuse("area effect {} with a projectile: {}; not simulated", {name, r});
  };
  if (auto why = strike_area_refusal(area)) return reason(*why);
  auto read = read_spell_projectile(area.projectile->clone());
  if (!read) return refuse("area effect {}: its projectile: {}", {name, read.error()});
  const RawSpellProjectile& p = *read;
  const std::string pname = p.name.value_or("");
  if (p.pushback_milli || p.maximum_targets || given(p.target_buff))
    return reason(
        text::fill("its projectile {} pushes, caps its targets or hangs a buff", {pname}));
  if (p.spawn_projectile || p.spawn_area_effect_object || p.action_graph)
    return reason(
        text::fill("its projectile {} releases a projectile, an area or an action", {pname}));
  if (!p.damage) return refuse("area effect {}: its projectile {} deals no Damage", {name, pname});
  if (!positive(p.speed))
    return refuse("area effect {}: its projectile {} has no Speed", {name, pname});
  if (!positive(p.radius_milli))
    return refuse("area effect {}: its projectile {} has no Radius", {name, pname});
  if (!p.spawn_character)
    return refuse("area effect {}: its projectile {} releases no unit; not simulated",
                  {name, pname});
  if (!positive(p.spawn_character_count))
    return refuse("area effect {}: its projectile {} spawns {} with no count",
                  {name, pname, *p.spawn_character});
  if (area.spawn_time_ms && p.spawn_character_deploy_time_ms &&
      *area.spawn_time_ms != *p.spawn_character_deploy_time_ms)
    return reason(
        text::fill("its SpawnTime {} and its projectile's SpawnCharacterDeployTime {} disagree",
                   {num(*area.spawn_time_ms), num(*p.spawn_character_deploy_time_ms)}));
  if (*area.hit_speed_ms > *area.life_duration_ms)
    return reason("its HitSpeed outlasts its LifeDuration: it never strikes");
  std::vector<std::int32_t> gaps = strike_gaps(*area.hit_speed_ms, *area.life_duration_ms);
  if (!area.radius_milli) return refuse("area effect {} without radius", {name});
  if (!on(area.only_enemies)) return reason("it strikes both sides");
  if (!on(p.aoe_to_air) && !on(p.aoe_to_ground))
    return reason(text::fill("its projectile {} hits neither ground nor air", {pname}));

  const std::int32_t crown = p.crown_tower_damage_percent.value_or(100);
  SpellHit drop;
  drop.damage = *p.damage;
  drop.crown_pct = crown;
  drop.radius = fixed::millitiles(*p.radius_milli);
  drop.hits_air = on(p.aoe_to_air);
  drop.hits_ground = on(p.aoe_to_ground);
  drop.only_enemies = on(p.only_enemies);
  SpellShape::Projectile delivery;
  delivery.speed = *p.speed;
  delivery.hit = drop;
  delivery.waves = 1;
  delivery.wave_interval_ms = 0;
  delivery.spawn =
      SpawnDef{NO_ROW, *p.spawn_character_count, p.spawn_character_deploy_time_ms, std::nullopt};

  StrikeDef def;
  def.hit = area_strike_hit(area, *p.damage, crown, fixed::millitiles(*area.radius_milli));
  def.life_ms = *area.life_duration_ms;
  def.gaps_ms = std::move(gaps);
  def.speed = *p.speed;
  def.pick = StrikePick::AreaCentre;
  def.delivery = Box<SpellShape>(SpellShape(std::move(delivery)));
  return strikes(std::move(def), {{UnitUse::Spell, *p.spawn_character}});
}

Result<ShapeRefs> detail::strike_area_shape(const RawAreaEffect& area, BuffTable& buffs) {
  const std::string name = area_name(area);
  auto reason = [&](const std::string& r) {
    return refuse("striking area effect {}: {}; not simulated", {name, r});
  };
  if (area.buff || given(area.projectile) || area.spawn_character || area.maximum_targets ||
      area.pushback_milli || area.spawn_area_effect_object || on(area.only_own_troops) ||
      on(area.hit_biggest_targets))
    return reason(
        "the area carries its own Buff, Projectile, SpawnCharacter, MaximumTargets, Pushback, "
        "child area, own-side filter or HitBiggestTargets beside its action");
  if (area.damage && (on(area.hits_ground) || on(area.hits_air)))
    return reason("it carries its own Damage and its strikes");
  if (positive(area.hit_speed_ms)) return reason("a HitSpeed beside its action");
  if (!positive(area.life_duration_ms)) return reason("no LifeDuration");
  const RawStrikeArea& s = *area.strike_area;
  if (!s.filter) return reason("its action names no target filter");
  auto filter = selector_filter(*s.filter);
  if (!filter) return reason(filter.error());
  if (!s.start_delay_ms || *s.start_delay_ms < 0) return reason("its action has no start delay");
  if (s.kind == "laser_ball") return laser_ball(area, s, *filter, *area.life_duration_ms, buffs);
  if (s.kind == "ranked_catches")
    return ranked_catches(area, s, *filter, *area.life_duration_ms, buffs);
  return reason(text::fill("a strike_area of kind {}", {dbg(s.kind)}));
}

}  // namespace skirmosim::card
