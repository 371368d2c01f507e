// An area's own hit: its columns, the buffs its on-hit actions hang, the pulse rules and an
// optional one-shot child of a pulsing area.

#include "card/convert/action_graph.hpp"
#include "card/convert/convert_area.hpp"
#include "card/convert/convert_text.hpp"
#include "core/fixed.hpp"

namespace skirmosim::card {

using detail::area_name;
using detail::on;
using text::num;
using text::refuse;

// Ends a chain of areas as a refusal. Depth 0 to 16 passes the check in area_effect_shape_hits_at
// and depth 17 lands here, so an area that spawns itself stops the conversion instead of
// exhausting the stack.
Error detail::too_deep(const RawAreaEffect& area) {
  return refuse("area effect {} sets off areas more than {} deep; not simulated",
                {area_name(area), num(MAX_AREA_DEPTH)});
}

Result<ShapeRefs> area_effect_shape_hits(const RawAreaEffect& area, BuffTable& buffs,
                                         const ConvertContext& ctx, bool one_hit) {
  return detail::area_effect_shape_hits_at(area, buffs, ctx, one_hit, 0);
}

namespace {

// Keeps, beside the applied buff, whether its definition pulses. The ordering step in on_hit_buffs
// needs that answer and the definition itself is gone by then.
struct HungBuff {
  BuffApply apply;
  bool pulses = false;
};

bool pulses(const BuffDef& d) { return d.damage_per_second != 0 || d.heal_per_second != 0; }

// The buffs the area's on-hit action list hangs, at most two.
Result<std::vector<HungBuff>> on_hit_buffs(const RawAreaEffect& area, BuffTable& buffs) {
  const std::string name = area_name(area);
  std::vector<HungBuff> hung;
  // The graph names a hit action but the row holds no parsed list for it. Going on would turn the
  // area into one that silently lacks its hit.
  const bool hit_action = area.action_graph && area.action_graph->roots.contains("OnHitAction");
  if (hit_action && !area.on_hit)
    return refuse("area effect {} applies its hit through an action this loader does not read",
                  {name});
  if (!area.on_hit) return hung;
  const std::string action = area.on_hit->root.value_or("");
  auto reason = [&](const std::string& r) {
    return refuse("area effect {}: its hit action {} {}; not simulated", {name, action, r});
  };
  // The hit's main buff slot has one source. With both present, the caller would take the area's
  // own Buff and drop the hung ones.
  if (area.buff) return reason("hangs its buffs beside the area's own Buff");
  const std::string subject = "area effect " + name + "'s hit action";
  for (const RawScheduleEntry& e : area.on_hit->entries) {
    // Cosmetic entries are skipped before any check, so they neither cause a refusal nor count
    // towards the two buffs allowed.
    if (on(e.cosmetic)) continue;
    // Only an immediate buff spawn whose columns were all read gets through. An absent delay
    // counts as 0, while a delay of 100 ms or a single unread column refuses the whole area.
    if (e.class_ != "ActionSpawn" || e.spawn_type != "BuffType" || e.delay_ms.value_or(0) != 0 ||
        !e.unread.empty())
      return reason(text::fill("runs {} ({})", {e.class_.value_or(""), text::join(e.unread)}));
    if (!e.buff)
      return refuse("area effect {}: its hit action {} spawns buff {} with no buff row",
                    {name, action, e.spawn.value_or("")});
    auto def = e.buff->convert_opts(subject, false, false);
    SK_TRY(def);
    auto applied = buffs.apply_def(*def, *e.buff, e.spawn_time_ms, subject);
    SK_TRY(applied);
    hung.push_back(HungBuff{*applied, pulses(*def)});
  }
  // The hit has two places to fill, buff and buff2, so a third buff would have nowhere to go.
  if (hung.size() >= 3)
    return reason(text::fill("hangs {} buffs", {num(static_cast<std::int64_t>(hung.size()))}));
  if (hung.size() == 2 && hung[0].pulses && hung[1].pulses)
    return reason("hangs two buffs that pulse");
  // The pulsing one comes first, so that it is the hit's main buff.
  if (hung.size() == 2 && hung[1].pulses) std::swap(hung[0], hung[1]);
  return hung;
}

}  // namespace

Result<ShapeRefs> detail::area_effect_shape_hits_at(const RawAreaEffect& area, BuffTable& buffs,
                                                    const ConvertContext& ctx, bool one_hit,
                                                    int depth) {
  // Tested before anything else, so that the limit also holds for areas that leave through the
  // strike branches below.
  if (depth > MAX_AREA_DEPTH) return too_deep(area);
  // Areas that strike the biggest targets or work through a projectile leave here. None of the
  // column checks further down apply to them.
  if (on(area.hit_biggest_targets)) return strike_shape(area, buffs);
  if (area.projectile && !area.projectile->is_null()) return centre_strike_shape(area);

  const std::string name = area_name(area);
  auto hung = on_hit_buffs(area, buffs);
  SK_TRY(hung);

  // An absent, zero or negative HitSpeed makes the area a one-shot. This one flag decides the
  // shape returned at the end.
  const bool pulsing = positive(area.hit_speed_ms);
  if (pulsing) {
    const bool own_damage = area.damage && *area.damage != 0;
    // Own damage passes only if the caller asked for one hit and the hit speed equals the whole
    // life. With one_hit set, 1000 ms and 1000 ms pass, but 500 ms within 1000 ms is refused
    // because the damage would repeat.
    const bool one_hit_of_life =
        one_hit && positive(area.life_duration_ms) && area.hit_speed_ms == area.life_duration_ms;
    if (own_damage && !one_hit_of_life)
      return refuse("pulsing area effect {} deals its own Damage every HitSpeed; not simulated",
                    {name});
    if (!area.buff && hung->empty())
      return refuse("pulsing area effect {} pulses no buff: its mechanic is not in the columns",
                    {name});
  }

  if (on(area.only_enemies) && on(area.only_own_troops))
    return refuse("area effect {} is both OnlyEnemies and OnlyOwnTroops", {name});
  if (area.buff_number && *area.buff_number != 1)
    return refuse("area effect {}: BuffNumber {} is not simulated", {name, num(*area.buff_number)});
  if (area.maximum_targets || area.spawn_character)
    return refuse("area effect {} with targets / projectile / spawn is not simulated", {name});
  // The test is for presence, not value: a Damage column holding 0 is enough to get past it.
  if (hung->empty() && !area.buff && !area.damage && !area.pushback_milli)
    return refuse(
        "area effect {} carries no damage, buff or pushback: its mechanic is an action graph this "
        "loader does not read",
        {name});
  if (!on(area.hits_ground) && !on(area.hits_air))
    return refuse("area effect {} hits neither ground nor air", {name});

  SpellHit hit;
  // At most one branch has something to take, because on_hit_buffs refuses an area with both
  // sources. When two buffs were hung, the first is the pulsing one if either pulses.
  if (area.buff) {
    auto applied = buffs.apply(*area.buff, area.buff_time_ms, "area effect " + name);
    SK_TRY(applied);
    hit.buff = *applied;
  } else if (!hung->empty()) {
    hit.buff = (*hung)[0].apply;
    if (hung->size() == 2) hit.buff2 = (*hung)[1].apply;
  }
  // This must follow the choice of the main buff, since the table answers by that buff's entry.
  if (on(area.only_own_troops) && hit.buff && buffs.stops(hit.buff->buff))
    return refuse(
        "own-troop area effect {} holds its own side still; its mechanic is not in the columns",
        {name});
  if (!area.radius_milli) return refuse("area effect {} without radius", {name});

  // Absent columns take neutral values here: no damage, and 100 percent of it against crown
  // towers.
  hit.damage = area.damage.value_or(0);
  hit.crown_pct = area.crown_tower_damage_percent.value_or(100);
  hit.radius = fixed::millitiles(*area.radius_milli);
  hit.hits_air = on(area.hits_air);
  hit.hits_ground = on(area.hits_ground);
  hit.only_enemies = on(area.only_enemies);
  hit.only_own_troops = on(area.only_own_troops);
  hit.ignore_buildings = on(area.ignore_buildings);
  hit.no_effect_to_crown_towers = on(area.no_effect_to_crown_towers);
  if (positive(area.pushback_milli))
    hit.knockback = KnockbackDef{fixed::millitiles(*area.pushback_milli), false};
  hit.caps_buff_time = on(area.cap_buff_time_to_area_effect_time);
  hit.controls_buff = on(area.controls_buff);

  // Moves the hit into the shape, so it may run only once; each caller returns its result
  // directly. It also dereferences HitSpeed, which is sound because both calls come after the
  // one-shot case has left.
  auto pulsing_shape = [&](std::optional<Box<SpellShape>> child) -> Result<ShapeRefs> {
    if (!positive(area.life_duration_ms))
      return refuse("pulsing area effect {} without LifeDuration", {name});
    return ShapeRefs{SpellShape::PulsingAreaEffect{std::move(hit), *area.life_duration_ms,
                                                   *area.hit_speed_ms, std::move(child)},
                     {}};
  };

  if (!area.spawn_area_effect_object) {
    if (!pulsing) return ShapeRefs{SpellShape::AreaEffect{std::move(hit)}, {}};
    return pulsing_shape(std::nullopt);
  }
  const std::string& child_name = *area.spawn_area_effect_object;
  if (!pulsing)
    return refuse("one-shot area effect {} spawns area effect {}; not simulated",
                  {name, child_name});
  auto it = ctx.area_effect_objects.find(child_name);
  if (it == ctx.area_effect_objects.end())
    return refuse("area effect {} spawns {}, which has no area_effect_objects record",
                  {name, child_name});
  // The child goes through the full dispatcher one level deeper and shares the buff table, so it
  // may come back as any shape. The check below then accepts only the plain one-shot area.
  auto child = convert_area_effect_at(it->second, buffs, ctx, depth + 1);
  // The child's own refusal is kept inside the parent's, so the message for a nested chain reads
  // from the outer area to the one at fault.
  if (!child) return refuse("area effect {} spawns {}: {}", {name, child_name, child.error()});
  if (!child->shape.is<SpellShape::AreaEffect>())
    return refuse(
        "area effect {} spawns area effect {} whose shape is not a one-shot area; not simulated",
        {name, child_name});
  // The child's own references are dropped: a one-shot hit puts nothing down.
  return pulsing_shape(Box<SpellShape>(std::move(child->shape)));
}

}  // namespace skirmosim::card
