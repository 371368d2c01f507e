// Areas that belong to a unit row rather than to a spell: its idle area, its spawn and deploy
// areas, the area its shot leaves, and the area through which a card puts its units down.

#include "card/convert/action_graph.hpp"
#include "card/convert/convert_area.hpp"
#include "card/convert/convert_text.hpp"
#include "core/fixed.hpp"

namespace skirmosim::card {

using detail::area_name;
using detail::on;
using detail::positive;
using text::num;
using text::refuse;

Result<ShapeRefs> convert_idle_area_effect(const RawAreaEffect& area, BuffTable& buffs,
                                           const ConvertContext& ctx) {
  const std::string subject = "idle buff area " + area_name(area);
  SK_TRY(refuse_action_mechanic(area.action_graph, subject));
  auto shape = area_effect_shape_hits(area, buffs, ctx, false);
  if (!shape) return shape;
  const auto* pulsing = shape->shape.get_if<SpellShape::PulsingAreaEffect>();
  if (!shape->shape.is<SpellShape::AreaEffect>() && !(pulsing && !pulsing->child))
    return refuse("{} is neither a one-shot nor a pulsing area; not simulated", {subject});
  return shape;
}

Result<ShapeRefs> convert_spawn_area_effect(const RawAreaEffect& area, BuffTable& buffs,
                                            const ConvertContext& ctx) {
  SK_TRY(refuse_action_mechanic(area.action_graph, "spawn area effect " + area_name(area)));
  return area_effect_shape_hits(area, buffs, ctx, false);
}

Result<ShapeRefs> convert_deploy_area_effect(const RawAreaEffect& area, std::string_view unit_name,
                                             BuffTable& buffs, const ConvertContext& ctx) {
  const auto& g = area.action_graph;
  // The graph that only puts the deploying unit down is the deploy itself.
  const bool deploys_itself = g && g->class_types.size() == 1 &&
                              g->class_types[0] == "ActionSpawn" && g->spawns.size() == 1 &&
                              g->spawns[0] == "CharacterType:" + std::string(unit_name);
  if (!deploys_itself) {
    SK_TRY(refuse_action_mechanic(g, "deploy area effect " + area_name(area)));
  }
  return area_effect_shape_hits(area, buffs, ctx, false);
}

Result<ShapeRefs> convert_one_hit_area(const RawAreaEffect& area, BuffTable& buffs,
                                       const ConvertContext& ctx) {
  if (!area.schedule && !area.strike_area && !area.clone_action && !area.action_graph)
    return area_effect_shape_hits(area, buffs, ctx, true);
  return convert_area_effect(area, buffs, ctx);
}

Result<DeploySpawnArea> convert_deploy_spawn_area(const RawAreaEffect& area,
                                                  std::string_view own_unit, std::uint16_t own_row,
                                                  BuffTable&, const ConvertContext& ctx) {
  constexpr std::size_t MAX_SPAWNS = 32;
  const std::string name = area_name(area);
  auto reason = [&](const std::string& r) {
    return refuse("area effect {}: {}; not simulated", {name, r});
  };
  const bool lands = on(area.hits_ground) || on(area.hits_air) || area.damage || area.buff ||
                     area.pushback_milli || (area.projectile && !area.projectile->is_null()) ||
                     area.maximum_targets || area.spawn_area_effect_object ||
                     positive(area.hit_speed_ms) || on(area.hit_biggest_targets) || area.on_hit;
  if (lands) return reason("an area that puts a card's units down also lands something of its own");
  if (!positive(area.life_duration_ms)) return reason("no LifeDuration");
  const std::int32_t life = *area.life_duration_ms;
  if (area.spawn_character != std::optional<std::string>(own_unit))
    return reason(text::fill("its SpawnCharacter {} is not the card's own unit {}",
                             {text::dbg(area.spawn_character), own_unit}));
  if (area.spawn_max_count || area.spawn_initial_delay_ms)
    return reason("it sets SpawnInitialDelay or SpawnMaxCount");
  const std::int32_t start = area.spawn_time_ms.value_or(0);
  if (start < 0) return reason(text::fill("a negative SpawnTime {}", {num(start)}));
  if (!area.spawn_interval_ms || *area.spawn_interval_ms <= start)
    return reason("its SpawnInterval is blank or not above its SpawnTime");
  const std::int64_t every = *area.spawn_interval_ms;

  SpellShape::ScheduledArea out;
  out.life_ms = life;
  DeploySpawnArea result;
  const std::string too_many = text::fill("more than {} spawns", {num(MAX_SPAWNS)});
  for (std::int64_t due = every - start; due < life; due += every) {
    if (out.schedule.size() == MAX_SPAWNS) return reason(too_many);
    out.schedule.push_back(ScheduledSpawn{static_cast<std::int32_t>(due), own_row, start,
                                          SpawnOffset::Relative{0, 0}, SpawnVia::OwnSpawn});
  }

  if (!area.schedule) {
    if (area.action_graph) return reason("its action graph is not read");
  } else {
    if (!graph_is_its_schedule(area, area.schedule))
      return reason("its action graph runs more than its schedule");
    for (const RawScheduleEntry& e : area.schedule->entries) {
      if (on(e.cosmetic)) continue;
      const std::string label = e.action.value_or("(inline)");
      if (e.class_ != "ActionSpawnToLocation" || e.spawn_type != "AreaEffectType" ||
          !e.unread.empty())
        return reason(text::fill(
            "its action {} is not an ActionSpawnToLocation of an area read whole", {label}));
      const std::int32_t due = e.delay_ms.value_or(0);
      if (due < 0 || due >= life)
        return reason(text::fill("its action {} is due at {} ms, outside the area's life of {}",
                                 {label, num(due), num(life)}));
      if (e.x || e.y || !e.relative || e.relative->y.value_or(0) != 0)
        return reason(
            text::fill("its action {} places its area by anything but a RelativeX", {label}));
      if (!e.spawn) return reason(text::fill("its action {} names no area", {label}));
      auto it = ctx.area_effect_objects.find(*e.spawn);
      if (it == ctx.area_effect_objects.end())
        return refuse(
            "area effect {}: its action {} makes {}, which has no area_effect_objects "
            "record",
            {name, label, *e.spawn});
      const auto& g = it->second.action_graph;
      constexpr std::string_view CHARACTER = "CharacterType:";
      if (!g || g->class_types.size() != 1 || g->class_types[0] != "ActionSpawn" ||
          g->spawns.size() != 1 || !g->spawns[0].starts_with(CHARACTER))
        return reason(text::fill("its action {} makes {}, which does not put one character down",
                                 {label, *e.spawn}));
      if (out.schedule.size() == MAX_SPAWNS) return reason(too_many);
      const auto place = static_cast<std::uint8_t>(out.schedule.size());
      out.schedule.push_back(ScheduledSpawn{due, NO_ROW, std::nullopt,
                                            SpawnOffset::Relative{e.relative->x.value_or(0), 0},
                                            SpawnVia::DeployArea});
      result.refs.emplace_back(UnitUse::DeploySpawn(place), g->spawns[0].substr(CHARACTER.size()));
      result.areas.emplace_back(place, *e.spawn);
    }
  }
  result.shape = std::move(out);
  return result;
}

}  // namespace skirmosim::card
