// Blocks that give an evolved form an area of its own, the barrage's bombs and the spell form
// whose flight lands and rolls on as a capture.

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

// The barrage's bombs reach this far from where they land; measured with a Radius of 2000.
constexpr std::int32_t BARRAGE_RADIUS_MILLI = 2000;
// Already in subtiles: 45000 is 2500 millitiles, not the 36000 subtiles a Radius of 2000 converts
// to, so it cannot be derived from the column.
constexpr std::int32_t BARRAGE_REACH = 45000;
// The capture drags what it catches for this long, and holds it as long.
constexpr std::int32_t CAPTURE_DRAG_MS = 300;
// The ring grows once a tick while its building comes up.
constexpr std::int32_t RING_HIT_SPEED_MS = 50;

}  // namespace

// Builds one hit shared by all the bombs, then a list of where each bomb lands and how long it
// lives. The record states its damage through a buff, which is turned here into the damage of the
// hit itself.
Result<BarrageDef> barrage_of(const RawBarrage& raw, BuffTable& buffs) {
  if (raw.bombs.empty()) return err("a barrage with no bombs");
  // A missing frequency differs from -1 too and is refused with the same text.
  if (raw.buff_hit_frequency_ms != -1)
    return refuse("a barrage buff with HitFrequency {}, not the one hit (-1) this loader reads",
                  {text::dbg(raw.buff_hit_frequency_ms)});
  if (!positive(raw.buff_damage_per_second)) return err("a barrage buff with no DamagePerSecond");
  if (!positive(raw.radius_milli)) return err("a barrage projectile with no Radius");
  // Only this exact Radius is accepted, because the reach used below is a fixed measured figure
  // that would not follow another value.
  if (*raw.radius_milli != BARRAGE_RADIUS_MILLI)
    return refuse("a barrage projectile of Radius {}; the reach was measured beside {}",
                  {std::to_string(*raw.radius_milli), std::to_string(BARRAGE_RADIUS_MILLI)});
  if (!positive(raw.buff_time_ms)) return err("a barrage buff with no BuffTime");
  // The damage rides on the hit itself; the buff only marks what the bombs struck.
  auto row = buffs.push_own(BuffDef{}, raw.buff.value_or(""));
  SK_TRY(row);

  SpellHit hit;
  // The per-second figure is used whole as the damage of one hit, which holds only because the
  // frequency was required to be -1 above.
  hit.damage = *raw.buff_damage_per_second;
  hit.crown_pct = 100;
  hit.radius = BARRAGE_REACH;
  hit.hits_air = raw.hits_air.value_or(false);
  hit.hits_ground = raw.hits_ground.value_or(false);
  // Missing flags default differently: a record that says nothing of air or ground reaches
  // neither, while one that says nothing of sides is limited to enemies.
  hit.only_enemies = raw.only_enemies.value_or(true);
  hit.buff = BuffApply{*row, *raw.buff_time_ms};
  if (positive(raw.pushback_milli))
    hit.knockback = KnockbackDef{fixed::millitiles(*raw.pushback_milli), false};

  BarrageDef d;
  for (const RawBarrageBomb& b : raw.bombs) {
    if (b.life_ms <= 0)
      return refuse("a barrage bomb with LifeDuration {}", {std::to_string(b.life_ms)});
    // The offsets h and v count half cells, so they are scaled by that and not by the millitile
    // conversion.
    d.bombs.push_back(BarrageBomb{fixed::mul(b.h, fixed::HALF_CELL),
                                  fixed::mul(b.v, fixed::HALF_CELL), b.life_ms});
  }
  d.shot = anywhere(SpellShape::Projectile{1, std::move(hit), 1, 0, std::nullopt});
  // Crown towers have a figure of their own beside the hit's 100 percent; a missing or
  // non-positive one is stored as 0.
  d.crown_damage =
      positive(raw.buff_crown_tower_damage_per_hit) ? *raw.buff_crown_tower_damage_per_hit : 0;
  return d;
}

// Converts the roll's three buffs (hit, hold, release) and then its figures. The flight speed is
// an argument because it belongs to the spell shape this roll replaces, not to the capture block.
Result<CaptureRollDef> capture_of(const RawCapture& raw, std::int32_t flight_speed,
                                  BuffTable& buffs) {
  constexpr std::string_view LABEL = "the capture roll";
  if (raw.drag_ms != CAPTURE_DRAG_MS)
    return refuse("{}: a drag of {} ms, where it was measured at {}",
                  {LABEL, text::dbg(raw.drag_ms), std::to_string(CAPTURE_DRAG_MS)});
  // Gives a copy of the buff record, or a refusal that names the missing one.
  auto need = [&](const std::optional<RawBuff>& b, std::string_view what) -> Result<RawBuff> {
    if (!b) return refuse("{}: no {}", {LABEL, what});
    return *b;
  };

  auto hit_raw = need(raw.hit_buff, "hit buff");
  SK_TRY(hit_raw);
  auto hit_def = hit_raw->convert_opts("the roll's hit buff", false, false);
  SK_TRY(hit_def);
  auto hit_buff = buffs.apply_def(*hit_def, *hit_raw, raw.hit_buff_ms, "the roll's hit buff");
  SK_TRY(hit_buff);

  auto hold_raw = need(raw.hold_buff, "hold buff");
  SK_TRY(hold_raw);
  auto hold_def = hold_raw->convert_opts("the capture's hold", false, false);
  SK_TRY(hold_def);
  // The hold's time is the fixed drag time, not a column of the block. The result keeps only the
  // buff's row, so a change to the drag constant has to suit both uses.
  auto hold = buffs.apply_def(*hold_def, *hold_raw, CAPTURE_DRAG_MS, "the capture's hold");
  SK_TRY(hold);
  const BuffDef& held = buffs.row(hold->buff);
  // Both movement and attack must be cut by the full 100 percent; a hold of -90 would be a slow,
  // which the capture does not model.
  if (held.speed_pct != -100 || held.hit_speed_pct != -100)
    return refuse("{}: a hold that is not a full stop", {LABEL});

  auto release_raw = need(raw.release_buff, "release buff");
  SK_TRY(release_raw);
  auto release = buffs.apply(*release_raw, raw.release_ms, "the release's buff");
  SK_TRY(release);

  const std::pair<const std::optional<std::int32_t>*, std::string_view> needed[] = {
      {&raw.damage, "damage"},
      {&raw.radius_milli, "radius"},
      {&raw.roll_speed, "roll speed"},
      {&raw.roll_len_milli, "roll length"},
      {&raw.max_units, "unit count"}};
  // These five are dereferenced without a further test below, so a new required figure belongs in
  // this table.
  for (const auto& [v, what] : needed)
    if (!positive(*v)) return refuse("{}: no {}", {LABEL, what});

  SpellHit hit;
  hit.damage = *raw.damage;
  hit.crown_pct = raw.crown_tower_damage_percent.value_or(100);
  hit.radius = fixed::millitiles(*raw.radius_milli);
  hit.hits_air = raw.hits_air.value_or(false);
  hit.hits_ground = raw.hits_ground.value_or(false);
  hit.only_enemies = true;
  hit.buff = *hit_buff;
  const std::int32_t hide = raw.hide_distance_milli.value_or(0);
  // The flight speed goes in as it is, since it was read from a converted shape, while the roll's
  // own speed and length still need the conversion. A negative hide distance counts as 0.
  return CaptureRollDef{flight_speed,
                        fixed::millitiles(*raw.roll_speed),
                        fixed::millitiles(*raw.roll_len_milli),
                        std::move(hit),
                        hold->buff,
                        *release,
                        fixed::millitiles(hide < 0 ? 0 : hide),
                        *raw.max_units};
}

// Requires a spell that is one plain projectile, from which only the speed survives.
Status capture_roll(const RawCapture& raw, CardDef& evolved, BuffTable& buffs) {
  if (!evolved.spell) return err("a capture roll on a card with no spell");
  const auto* flight = evolved.spell->shape.get_if<SpellShape::Projectile>();
  if (!flight || flight->waves != 1)
    return err("a capture roll whose flight is not one projectile");
  // A hit record is tolerated as long as it does nothing. One with damage, a buff or a knockback
  // would be lost without notice when the shape is replaced.
  if (flight->hit && (flight->hit->damage != 0 || flight->hit->buff || flight->hit->knockback))
    return err("a capture roll whose flight strikes");
  auto roll = capture_of(raw, flight->speed, buffs);
  SK_TRY(roll);
  // This destroys the projectile that `flight` points into, so the speed has to be read before it.
  evolved.spell->shape = SpellShape::CaptureRoll{Box<CaptureRollDef>(std::move(*roll))};
  return {};
}

// Accepts the area only if the block names the same one as the row and none was met before, since
// the evolved row has room for a single projectile area.
Result<AttachedArea> impact_area(const RawImpactArea& raw, std::string_view used, bool taken,
                                 CardDef& evolved, BuffTable& buffs, const ConvertContext& ctx) {
  const std::string name(used);
  if (!raw.area || *raw.area != used || taken)
    return refuse("area {} is not the impact area {}", {name, text::dbg(raw.area)});
  const RawAreaEffect* area = find_area(ctx.area_effect_objects, name);
  if (!area) return refuse("impact area {}: no area_effect_objects record", {name});
  auto conv = convert_one_hit_area(*area, buffs, ctx);
  if (!conv) return refuse("impact area {}: {}", {name, conv.error()});
  // Points into the converted shape, so whatever is needed from it must be copied out before the
  // shape is moved into the row.
  const auto* p = conv->shape.get_if<SpellShape::PulsingAreaEffect>();
  if (!p || p->child)
    return refuse("impact area {} is not one pulsing area; not simulated", {name});
  // Equal hit speed and life mean one hit: a life of 1000 ms with a HitSpeed of 500 is refused.
  if (p->hit_speed_ms != p->life_ms || p->life_ms < 1 || !conv->refs.empty())
    return refuse(
        "impact area {} releases units or does not hit once at its life's end; not simulated",
        {name});
  // The area hits exactly once, as its life ends.
  const std::int32_t life = p->life_ms;
  AttachedArea a{p->hit, true, life, life, life, false, true, std::nullopt};
  evolved.projectile_area = anywhere(std::move(conv->shape));
  return a;
}

// Unlike the impact area, this one goes through the general area conversion, so its number of hits
// is not restricted here. The evolved row is only read, for its shield, and the caller receives
// the blast.
Result<SpellDef> shield_blast_of(const RawShieldBlast& raw, const CardDef& evolved,
                                 BuffTable& buffs, const ConvertContext& ctx) {
  if (!raw.area) return err("a shield blast with no area");
  const RawAreaEffect* area = find_area(ctx.area_effect_objects, *raw.area);
  if (!area) return refuse("shield blast {}: no area record", {*raw.area});
  auto conv = convert_area_effect(*area, buffs, ctx);
  if (!conv) return refuse("shield blast {}: {}", {*raw.area, conv.error()});
  if (!conv->refs.empty() || evolved.shield_hitpoints < 1)
    return refuse("shield blast {}: releases units, or the card has no shield; not simulated",
                  {*raw.area});
  return anywhere(std::move(conv->shape));
}

// Every column is tested before the stop is handed to the buff table, so a refused ring leaves the
// table as it was.
Result<RingDef> ring_of(const RawRing& raw, const CardDef& evolved, BuffTable& buffs) {
  constexpr std::string_view LABEL = "the ring";
  // A missing on_appear counts as false and is refused, whereas a missing on_start below merely
  // becomes false in the result.
  if (raw.hit_speed_ms != RING_HIT_SPEED_MS || !raw.on_appear.value_or(false))
    return refuse(
        "{}: HitSpeed {} or no ring on coming up; the ring was measured growing every 50 ms as it "
        "came up",
        {LABEL, text::dbg(raw.hit_speed_ms)});
  if (!evolved.hide) return refuse("{} on a building that does not hide; not simulated", {LABEL});
  if (!positive(raw.min_radius_milli)) return refuse("{}: no {}", {LABEL, "Radius"});
  if (!positive(raw.max_radius_milli)) return refuse("{}: no {}", {LABEL, "MaxRadius"});
  // Compared in millitiles, before conversion; equal radii are refused as well.
  if (*raw.min_radius_milli >= *raw.max_radius_milli)
    return refuse("{}: a ring that does not grow", {LABEL});
  if (!raw.stop) return refuse("{}: no stop", {LABEL});
  if (!positive(raw.buff_ms)) return refuse("{}: no {}", {LABEL, "stop time"});
  if (!positive(raw.life_ms)) return refuse("{}: no {}", {LABEL, "LifeDuration"});
  if (!positive(raw.damage)) return refuse("{}: no {}", {LABEL, "damage"});
  auto stop = buffs.apply(*raw.stop, raw.buff_ms, "the ring's stop");
  SK_TRY(stop);
  return RingDef{raw.on_start.value_or(false),
                 fixed::millitiles(*raw.min_radius_milli),
                 fixed::millitiles(*raw.max_radius_milli),
                 *raw.life_ms,
                 raw.hits_air.value_or(false),
                 raw.hits_ground.value_or(false),
                 *raw.damage,
                 positive(raw.crown_hit) ? *raw.crown_hit : 0,
                 *stop};
}

// Makes a box with one buff for enemies and one for allies, both required. The box's size is
// stored as half-width and half-height.
Result<WindDef> wind_of(const RawWind& raw, BuffTable& buffs) {
  if (raw.offset_x_milli.value_or(0) != 0)
    return err("a wind offset sideways; only OffsetY is read");
  if (!raw.enemy) return err("a wind with no enemy buff");
  if (!raw.ally) return err("a wind with no ally buff");
  // A missing forward offset is 0, and a negative one is let through.
  const std::int32_t ahead = fixed::millitiles(raw.offset_y_milli.value_or(0));
  const std::pair<const std::optional<std::int32_t>*, std::string_view> needed[] = {
      {&raw.width_milli, "Width"},
      {&raw.height_milli, "Height"},
      {&raw.life_ms, "LifeDuration"},
      {&raw.hit_speed_ms, "HitSpeed"}};
  // The loop names the first missing or non-positive column, and makes the dereferences in the
  // result valid.
  for (const auto& [v, what] : needed)
    if (!positive(*v)) return refuse("a wind with no {}", {what});
  auto enemy = buffs.apply(*raw.enemy, raw.enemy_ms, "the wind's enemy buff");
  SK_TRY(enemy);
  auto ally = buffs.apply(*raw.ally, raw.ally_ms, "the wind's ally buff");
  SK_TRY(ally);
  // Halved after the conversion to subtiles; the remainder is dropped.
  return WindDef{ahead,
                 fixed::millitiles(*raw.width_milli) / 2,
                 fixed::millitiles(*raw.height_milli) / 2,
                 *raw.life_ms,
                 *raw.hit_speed_ms,
                 positive(raw.stay_ms) ? *raw.stay_ms : 0,
                 *enemy,
                 *ally};
}

}  // namespace skirmosim::card
