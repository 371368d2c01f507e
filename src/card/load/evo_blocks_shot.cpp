// Blocks that change what an evolved troop's attack does, or give it a shot of its own.

#include <string>
#include <utility>

#include "card/convert/convert_area.hpp"
#include "card/convert/convert_text.hpp"
#include "card/load/evo_blocks.hpp"
#include "card/load/form_common.hpp"
#include "card/table/read_buff.hpp"
#include "card/table/read_projectile.hpp"
#include "core/fixed.hpp"

namespace skirmosim::card {

namespace {

using text::refuse;

// A pulsing area with no child shape, or nullptr.
const SpellShape::PulsingAreaEffect* plain_pulse(const SpellShape& s) {
  const auto* p = s.get_if<SpellShape::PulsingAreaEffect>();
  // The pointer looks into s, so it is good only as long as s lives; callers keep the converted
  // area in a local until they have copied out what they need. A pulse with a child gives nullptr,
  // the same as any other shape.
  return p && !p->child ? p : nullptr;
}

// Turns one named area record into an AttachedArea by lookup, conversion and a shape check.
// fireworks_of runs it once for the big area and once for the small one, and each failure carries
// the area's name.
Result<AttachedArea> firework(const std::optional<std::string>& name, BuffTable& buffs,
                              const ConvertContext& ctx) {
  if (!name) return err("fireworks with no area");
  const RawAreaEffect* area = find_area(ctx.area_effect_objects, *name);
  if (!area) return refuse("fireworks {}: no area_effect_objects record", {*name});
  auto conv = convert_area_effect(*area, buffs, ctx);
  if (!conv) return refuse("fireworks {}: {}", {*name, conv.error()});
  const auto* p = plain_pulse(conv->shape);
  // The null test has to come first, since the later ones read through p. The pulse time must be
  // above zero because it becomes the attached area's timing, and refs must be empty because an
  // AttachedArea built here has no place to carry them.
  if (!p || !p->hit.buff || p->hit_speed_ms <= 0 || !conv->refs.empty())
    return refuse("fireworks {} is not a plain pulsing area that hangs a buff; not simulated",
                  {*name});
  // The pulse time fills two neighbouring fields, so a hit speed of 250 is stored as 250 and 250.
  // The false after them sits where attack_area_of puts raw.follow, so this area does not ride
  // along.
  return AttachedArea{p->hit,          true,  p->life_ms, p->hit_speed_ms,
                      p->hit_speed_ms, false, true,       std::nullopt};
}

// A freeze volley's shot record, read from its value.
Result<RawSpellProjectile> volley_shot(const std::optional<json::Value>& v,
                                       std::string_view label) {
  // The table reader takes a null member for an absent one.
  if (!v) return refuse("a freeze volley with no {}", {label});
  // The reader is handed a clone, so the raw block's own value stays as it was.
  auto shot = read_spell_projectile(v->clone());
  if (!shot) return refuse("the freeze volley's {}: {}", {label, shot.error()});
  return shot;
}

// Only the speed is demanded. A missing damage or radius becomes 0, a missing air or ground flag
// becomes false, and a missing crown-tower percent becomes 100, so a record with nothing but a
// speed still converts.
Result<CustomShotDef> custom_shot(const RawSpellProjectile& p, std::string_view label) {
  if (!positive(p.speed)) return refuse("the freeze volley's {} has no speed", {label});
  return CustomShotDef{*p.speed,
                       p.damage.value_or(0),
                       fixed::millitiles(p.radius_milli.value_or(0)),
                       p.aoe_to_air.value_or(false),
                       p.aoe_to_ground.value_or(false),
                       p.crown_tower_damage_percent.value_or(100)};
}

}  // namespace

// Reads the evolved card but does not change it, so the card's range_shot must already be filled
// in when this is called.
Result<AxeDef> axe_of(const RawAxe& raw, const CardDef& evolved) {
  if (!evolved.range_shot || !evolved.range_shot->pingpong_ms)
    return err("an axe on a card whose shot is no pingpong throw");
  if (!positive(raw.strong_damage)) return err("an axe with no StrongDamage");
  if (!positive(raw.strong_range_milli)) return err("an axe with no StrongDamageRange");
  if (!positive(raw.push_milli)) return err("an axe with no FirstStrongHitPushback");
  // The dereferences lean on the checks above, which have already returned for a missing value.
  // The damage is taken as read, while both distances go from millitiles to the fixed-point form.
  return AxeDef{*raw.strong_damage, fixed::millitiles(*raw.strong_range_milli),
                fixed::millitiles(*raw.push_milli)};
}

Result<BounceDef> bounce_of(const RawBounce& raw, const CardDef& evolved) {
  // The upper bound matches the one-byte field the count is cast to below: 255 fits, while 256
  // would wrap to 0.
  if (!within(raw.count, 1, 255)) return err("a bounce with no SpawnChain");
  if (!positive(raw.range_milli)) return err("a bounce with no ProjectileRange");
  // The projectile is tested before its radius is read. A radius of exactly 0 counts as no splash
  // and is refused too.
  if (!evolved.projectile || evolved.projectile->radius <= 0)
    return err("a bounce on a card whose shot does not splash; not simulated");
  return BounceDef{static_cast<std::uint8_t>(*raw.count), fixed::millitiles(*raw.range_milli)};
}

// Takes its two numbers from the raw block and uses the evolved card only to decide whether the
// form is allowed at all.
Result<FarShotDef> far_shot_of(const RawFarShot& raw, const CardDef& evolved) {
  if (!positive(raw.range_milli)) return err("a power shot with no range");
  if (!positive(raw.damage)) return err("a power shot with no damage");
  // Either condition alone refuses the card: a missing projectile, or an attack_select that is
  // already set.
  if (!evolved.projectile || evolved.attack_select)
    return err(
        "a power shot on a card with no projectile or with a selector of its own; not "
        "simulated");
  return FarShotDef{fixed::millitiles(*raw.range_milli), *raw.damage};
}

// Checks the card first and then the raw fields one at a time, so when several are wrong the error
// names the first in this order: memory, range, strong hits, tower filter, weak damage, weak
// speed.
Result<EvoChainDef> chain_of(const RawEvoChain& raw, const CardDef& evolved) {
  if (!evolved.projectile_homing || !evolved.projectile)
    return err("an endless chain on a card whose shot does not home");
  // A count the engine keeps in one byte.
  auto byte = [](const std::optional<std::int32_t>& v, std::string_view label,
                 bool zero_ok) -> Result<std::uint8_t> {
    // With zero_ok a 0 passes and only a missing or negative value fails; without it 0 fails as
    // well. Past this point v holds a value, so the dereferences below are allowed.
    if (zero_ok ? !not_negative(v) : !positive(v)) {
      // The message can be fixed because the tower filter is the one count read with zero_ok set.
      if (zero_ok) return err("a chain with no tower filter");
      return refuse("a chain with no {}", {label});
    }
    // This test must come before the cast, which would otherwise turn 256 into 0 and 300 into 44
    // without any error.
    if (*v > 255) return refuse("a chain's {} of {}", {label, std::to_string(*v)});
    return static_cast<std::uint8_t>(*v);
  };
  auto remember = byte(raw.remember, "memory", false);
  SK_TRY(remember);
  if (!positive(raw.range_milli)) return err("a chain with no ChainRange");
  auto strong = byte(raw.strong, "strong hits", false);
  SK_TRY(strong);
  // Zero is a legal tower filter, unlike the memory and the strong hits, which must be at least 1.
  auto towers = byte(raw.towers_until, "tower filter", true);
  SK_TRY(towers);
  if (!positive(raw.weak_damage)) return err("a chain with no weak Damage");
  if (!positive(raw.weak_speed)) return err("a chain with no weak Speed");
  return EvoChainDef{
      *remember,       fixed::millitiles(*raw.range_milli), *strong, *towers, *raw.weak_damage,
      *raw.weak_speed, raw.invisible.value_or(false)};
}

// Collects two lists of exactly three numbers and a set of single values. The result is filled
// step by step, but it is returned only when every check has passed.
Result<DartPoisonDef> dart_poison_of(const RawDartPoison& raw, const CardDef& evolved) {
  if (!evolved.projectile || evolved.range_shot)
    return err("a dart poison on a card whose shot does not land on its target");
  // Copies a list into a fixed array of three. It returns before touching out when the list is
  // missing or has another length, so two or four entries are an error and are never padded or
  // cut.
  auto three = [](const std::optional<std::vector<std::int32_t>>& v, std::string_view label,
                  std::array<std::int32_t, 3>& out) -> Status {
    if (!v) return refuse("a dart poison with no {}", {label});
    if (v->size() != 3) return refuse("a dart poison whose {} is not three", {label});
    out = {(*v)[0], (*v)[1], (*v)[2]};
    return {};
  };
  DartPoisonDef d;
  SK_TRY(three(raw.checks, "StackAmountChecks", d.checks));
  // Holds pointers to the raw block's optionals, not copies, each with the label its error uses.
  // The loop below can then apply one rule to all five: present and above zero.
  const std::pair<const std::optional<std::int32_t>*, std::string_view> timed[] = {
      {&raw.interval_ms, "SpawnInterval"},
      {&raw.tower_ms, "CrownTowerDuration"},
      {&raw.radius_milli, "Radius"},
      {&raw.first_ms, "HitSpeed"},
      {&raw.delay_ms, "damage HitSpeed"}};
  for (const auto& [v, label] : timed)
    if (!positive(*v)) return refuse("a dart poison with no {}", {label});
  SK_TRY(three(raw.damages, "DamageList", d.damages));
  // A crown share of 0 is accepted; only a missing or negative one is refused.
  if (!not_negative(raw.crown_pct)) return err("a dart poison with no crown share");
  d.interval_ms = *raw.interval_ms;
  d.tower_ms = *raw.tower_ms;
  // The radius alone is converted to fixed point; the times and the percent are stored as they
  // were read.
  d.radius = fixed::millitiles(*raw.radius_milli);
  d.first_ms = *raw.first_ms;
  d.hits_air = raw.hits_air.value_or(false);
  d.hits_ground = raw.hits_ground.value_or(false);
  d.delay_ms = *raw.delay_ms;
  d.crown_pct = *raw.crown_pct;
  return d;
}

// Needs both areas. The big one is resolved first, so if both are bad the error speaks of the big
// one, and no FireworksDef is made from just one of them.
Result<FireworksDef> fireworks_of(const RawFireworks& raw, const CardDef& evolved, BuffTable& buffs,
                                  const ConvertContext& ctx) {
  if (!evolved.spark) return err("fireworks on a card whose shot releases no sparks");
  auto big = firework(raw.big, buffs, ctx);
  SK_TRY(big);
  auto small = firework(raw.small, buffs, ctx);
  SK_TRY(small);
  return FireworksDef{std::move(*big), std::move(*small)};
}

// Accepts two kinds of area and brings both to the same hit, life and period, so that one
// AttachedArea can describe either. Any other pairing of shape and raw.follow is refused.
Result<AttackAreaDef> attack_area_of(const RawAttackArea& raw, BuffTable& buffs,
                                     const ConvertContext& ctx) {
  auto conv = convert_area_effect(raw.area, buffs, ctx);
  if (!conv) return refuse("attack area: {}", {conv.error()});
  SpellHit hit;
  std::int32_t life = 0;
  std::int32_t period = 0;
  // A plain pulse counts only when it follows, and a single hit only when it does not. A pulse
  // without follow therefore falls through to the error, and so does a single hit with it.
  if (const auto* p = plain_pulse(conv->shape); p && p->hit_speed_ms > 0 && raw.follow) {
    hit = p->hit;
    life = p->life_ms;
    period = p->hit_speed_ms;
  } else if (const auto* a = conv->shape.get_if<SpellShape::AreaEffect>(); a && !raw.follow) {
    hit = a->hit;
    // The single hit takes its life from the raw record, and period keeps its 0. A record without
    // a life yields 0 here and is turned away by the check below.
    life = raw.area.life_duration_ms.value_or(0);
  } else {
    return err(
        "an attack area that is neither a riding pulsing area nor one hit where it is made; not "
        "simulated");
  }
  // Covers both branches at once, so a pulse with a life of 0 is refused just like a single hit
  // with none.
  if (!conv->refs.empty() || life <= 0)
    return err("an attack area that releases units or has no life; not simulated");
  // Stays empty when the raw block names no buff of its own, which is a valid outcome. A buff that
  // is named but cannot be applied fails the whole block.
  std::optional<BuffApply> self;
  if (raw.self_buff) {
    auto b = buffs.apply(*raw.self_buff, raw.self_buff_ms, "the attack area's own buff");
    SK_TRY(b);
    self = *b;
  }
  // The period is written twice, as in firework, so a single hit stores 0 in both places.
  return AttackAreaDef{
      AttachedArea{std::move(hit), true, life, period, period, raw.follow, false, std::nullopt},
      self};
}

Result<SnipeDef> snipe_of(const RawSnipe& raw) {
  // This comes first because the speed, damage and crown-tower reads further down go through
  // raw.shot without testing it again.
  if (!raw.shot) return err("a snipe with no shot");
  if (!positive(raw.min_range_milli)) return err("a snipe with no SnipeMinRange");
  if (!positive(raw.max_range_milli)) return err("a snipe with no SnipeMaxRange");
  // The reach must have some width: 6000 to 6000 is refused as well as 7000 to 6000. Both ends are
  // known to be present here, so they can be printed.
  if (*raw.min_range_milli >= *raw.max_range_milli)
    return refuse("a snipe reach of {} to {}",
                  {std::to_string(*raw.min_range_milli), std::to_string(*raw.max_range_milli)});
  if (!positive(raw.ammo)) return err("a snipe with no AmmoCount");
  // Ammo is stored in one byte, so 255 is the largest count that survives the cast below.
  if (*raw.ammo > 255) return err("a snipe AmmoCount past 255");
  if (!positive(raw.side_clip_milli)) return err("a snipe with no SnipeSideClip");
  if (!positive(raw.locked_side_clip_milli))
    return err("a snipe with no LockedTargetSnipeSideClip");
  if (!positive(raw.shot_range_milli)) return err("a snipe with no CustomRange");
  if (!positive(raw.shot->speed)) return err("a snipe with no shot Speed");
  if (!positive(raw.shot->damage)) return err("a snipe with no shot Damage");
  // The reach, clips and shot range become fixed-point distances, while speed and damage are
  // passed on as read. Both flags default to false and a missing crown-tower percent to 100.
  return SnipeDef{static_cast<std::uint8_t>(*raw.ammo),
                  fixed::millitiles(*raw.min_range_milli),
                  fixed::millitiles(*raw.max_range_milli),
                  fixed::millitiles(*raw.side_clip_milli),
                  fixed::millitiles(*raw.locked_side_clip_milli),
                  raw.skip_pending_damage.value_or(false),
                  raw.filter_towers.value_or(false),
                  fixed::millitiles(*raw.shot_range_milli),
                  *raw.shot->speed,
                  *raw.shot->damage,
                  raw.shot->crown_tower_damage_percent.value_or(100)};
}

// Builds only the numbers of the spear. The area named in the same raw block is handled by
// spear_area, which writes to the evolved card instead of returning a definition.
Result<SpearDef> spear_of(const RawSpear& raw) {
  if (!raw.spear) return err("a spear with no projectile");
  if (!positive(raw.min_range_milli)) return err("a spear with no minimum range");
  if (!positive(raw.max_range_milli)) return err("a spear with no CustomRange");
  // As with the snipe, equal ends are refused, so a minimum of 3000 needs a maximum of at least
  // 3001.
  if (*raw.min_range_milli >= *raw.max_range_milli)
    return refuse("a spear reach of {} to {}",
                  {std::to_string(*raw.min_range_milli), std::to_string(*raw.max_range_milli)});
  if (!positive(raw.start_radius_milli)) return err("a spear with no CustomProjectileStartRadius");
  if (!positive(raw.spear->speed)) return err("a spear with no spear Speed");
  if (!positive(raw.spear->damage)) return err("a spear with no spear Damage");
  if (!positive(raw.cooldown_ms)) return err("a spear with no cooldown");
  if (!positive(raw.trail_first_ms)) return err("a spear with no trail delay");
  if (!positive(raw.trail_every_ms)) return err("a spear with no trail interval");
  return SpearDef{fixed::millitiles(*raw.min_range_milli),
                  fixed::millitiles(*raw.max_range_milli),
                  fixed::millitiles(*raw.start_radius_milli),
                  *raw.spear->speed,
                  *raw.spear->damage,
                  raw.spear->crown_tower_damage_percent.value_or(100),
                  *raw.cooldown_ms,
                  *raw.trail_first_ms,
                  *raw.trail_every_ms};
}

// Changes the evolved card only in its last step, so a refused spear area leaves projectile_area
// as it was.
Status spear_area(const RawSpear& raw, CardDef& evolved, BuffTable& buffs,
                  const ConvertContext& ctx) {
  // Has to run before projectile_area is set, because the card may hold one spell object at most
  // and this test looks for one that is already there.
  if (carries_spell_object(evolved))
    return err(
        "a spear on a row that carries another spell object; one spell object names one shape");
  if (!raw.area) return err("a spear with no area");
  const RawAreaEffect* area = find_area(ctx.area_effect_objects, *raw.area);
  if (!area) return refuse("spear area {}: no area_effect_objects record", {*raw.area});
  auto conv = convert_area_effect(*area, buffs, ctx);
  if (!conv) return refuse("spear area {}: {}", {*raw.area, conv.error()});
  if (!conv->refs.empty() || !plain_pulse(conv->shape))
    return refuse("spear area {} is not a pulsing area of its own; not simulated", {*raw.area});
  // The shape is moved out of conv, so all checks on it must stay above this line.
  evolved.projectile_area = anywhere(std::move(conv->shape));
  return {};
}

Result<NetDef> net_of(const RawNet& raw, BuffTable& buffs) {
  if (!raw.snare) return err("a net with no snare");
  if (!positive(raw.snare_ms)) return err("a net with no snare time");
  // The snare goes through the buff table first because the full-stop test below asks the table
  // about the entry that apply returned.
  auto snare = buffs.apply(*raw.snare, raw.snare_ms, "the net's snare");
  SK_TRY(snare);
  if (!buffs.stops(snare->buff)) return err("a net whose snare is no full stop");
  if (!positive(raw.range_milli)) return err("a net with no Range");
  if (!positive(raw.cooldown_ms)) return err("a net with no Cooldown");
  // The first cooldown, the cast time and the extra start radius may each be 0; the range, the
  // repeat cooldown and the speed may not.
  if (!not_negative(raw.initial_ms)) return err("a net with no InitialCooldown");
  if (!not_negative(raw.cast_ms)) return err("a net with no TrapCastTime");
  if (!not_negative(raw.start_extra_milli)) return err("a net with no ProjectileStartExtraRadius");
  if (!positive(raw.speed)) return err("a net with no net speed");
  return NetDef{
      fixed::millitiles(*raw.range_milli),       *raw.cooldown_ms, *raw.initial_ms, *raw.cast_ms,
      fixed::millitiles(*raw.start_extra_milli), *raw.speed,       *snare};
}

// Splits its result in two: the ordinary arrow is written to the evolved card, while the freezing
// arrow, its buff and its area go into the returned definition.
Result<FreezeVolleyDef> freeze_volley_of(const RawFreezeVolley& raw, CardDef& evolved,
                                         BuffTable& buffs, const ConvertContext& ctx) {
  auto shot = volley_shot(raw.shot, "arrow");
  SK_TRY(shot);
  auto freeze = volley_shot(raw.freeze, "freezing arrow");
  SK_TRY(freeze);
  auto arrow = custom_shot(*shot, "arrow");
  SK_TRY(arrow);
  // The frequency is cast to one byte below, hence 255 as the top. Zero is refused along with a
  // missing value.
  if (!within(raw.every, 1, 255)) return err("a freeze volley with no frequency");

  std::optional<BuffApply> buff;
  // A member that is absent and one that is a JSON null both mean no buff, and the volley is still
  // accepted. Anything else must read and apply cleanly or the block fails.
  if (freeze->target_buff && !freeze->target_buff->is_null()) {
    auto raw_buff = read_buff(freeze->target_buff->clone());
    if (!raw_buff) return refuse("the freezing arrow's TargetBuff: {}", {raw_buff.error()});
    auto b = buffs.apply(*raw_buff, freeze->buff_time_ms, "the freezing arrow");
    SK_TRY(b);
    buff = *b;
  }

  // Unlike the buff, the area is required.
  if (!freeze->spawn_area_effect_object) return err("a freezing arrow that leaves no area");
  const std::string& name = *freeze->spawn_area_effect_object;
  const RawAreaEffect* area = find_area(ctx.area_effect_objects, name);
  if (!area) return refuse("the freezing arrow's area {}: no area_effect_objects record", {name});
  auto conv = convert_area_effect(*area, buffs, ctx);
  if (!conv) return refuse("the freezing arrow's area {}: {}", {name, conv.error()});
  // pulse points into conv, so conv must stay alive and unmoved until the hit is copied into the
  // result at the end.
  const auto* pulse = plain_pulse(conv->shape);
  if (!pulse)
    return refuse("the freezing arrow's area {} is not one pulsing area; not simulated", {name});
  if (!conv->refs.empty())
    return refuse("the freezing arrow's area {} releases units; not simulated", {name});

  auto freezing = custom_shot(*freeze, "freezing arrow");
  SK_TRY(freezing);
  // Set only after the last check has passed, so a refused volley does not leave its arrow on the
  // card.
  evolved.custom_first_projectile = *arrow;
  // Differs from the other attached areas in its timing: the pulse time is stored once and the
  // field after it is a fixed 50. A pulse time of 1000 gives 1000 and 50, not 1000 twice.
  return FreezeVolleyDef{static_cast<std::uint8_t>(*raw.every), *freezing, buff,
                         AttachedArea{pulse->hit, false, pulse->life_ms, pulse->hit_speed_ms, 50,
                                      false, true, std::nullopt}};
}

// Accepts whatever shape the conversion yields, with no demand for a plain pulse as in
// freeze_volley_of. Only an area that releases units is refused.
Result<SpellDef> freeze_volley_death_area(std::string_view name, BuffTable& buffs,
                                          const ConvertContext& ctx) {
  const RawAreaEffect* area = find_area(ctx.area_effect_objects, name);
  if (!area) return refuse("death area effect {}: no area_effect_objects record", {name});
  auto conv = convert_area_effect(*area, buffs, ctx);
  if (!conv) return refuse("death area effect {}: {}", {name, conv.error()});
  if (!conv->refs.empty())
    return refuse("death area effect {} releases units; not simulated", {name});
  return anywhere(std::move(conv->shape));
}

}  // namespace skirmosim::card
