// The area-effect dispatcher: child collapse, strikes, clones, bottles, spawn timetables and
// echoes, in that order of recognition, else the area's own hits.

#include "card/convert/convert_area.hpp"

#include <algorithm>

#include "card/convert/action_graph.hpp"
#include "card/convert/convert_death_bomb.hpp"
#include "card/convert/convert_text.hpp"
#include "card/table/read_card.hpp"
#include "core/fixed.hpp"

namespace skirmosim::card {

using detail::area_name;
using detail::on;
using text::num;
using text::refuse;

namespace {

// Bounds the index that scheduled_area casts to std::uint8_t: 32 entries give indexes 0 to 31, so
// the cast loses nothing.
constexpr std::size_t MAX_SCHEDULE = 32;

// Returns pointers into the schedule's own entries, so the schedule must outlive the list.
// Cosmetic entries are dropped here, which means every count and index taken from the list skips
// them. An absent schedule and one with only cosmetic entries both come back empty.
std::vector<const RawScheduleEntry*> entries_of(const std::optional<RawSchedule>& s) {
  std::vector<const RawScheduleEntry*> out;
  if (!s) return out;
  for (const RawScheduleEntry& e : s->entries)
    if (!on(e.cosmetic)) out.push_back(&e);
  return out;
}

// A missing delay counts as zero; a negative one does not count as undelayed.
bool undelayed(const RawScheduleEntry& e) { return e.delay_ms.value_or(0) == 0; }

// The pointer refers into the context's map and is null for an unknown name, so that each caller
// can word its own refusal.
const RawAreaEffect* find_area(const ConvertContext& ctx, std::string_view name) {
  auto it = ctx.area_effect_objects.find(std::string(name));
  return it == ctx.area_effect_objects.end() ? nullptr : &it->second;
}

bool puts_units_down(const ShapeRefs& s) { return !s.refs.empty(); }

// Replaces the unit by a fuse around its area's shape: a bottle with fuse_ms 1000 becomes
// Fuse{1000, shape}. Units that the inner area puts down are still passed on in refs.
Result<ShapeRefs> area_spawns_bottle(const RawAreaEffect& area, std::string_view unit,
                                     const Bottle& bottle, BuffTable& buffs,
                                     const ConvertContext& ctx, int depth) {
  const std::string name = area_name(area);
  const RawAreaEffect* a = find_area(ctx, bottle.area);
  if (!a)
    return refuse("area effect {} puts down {}, whose area {} has no area_effect_objects record",
                  {name, unit, bottle.area});
  auto wrap = [&](const std::string& e) {
    return refuse("area effect {} puts down {}: {}", {name, unit, e});
  };
  if (auto g = refuse_action_mechanic_but_on_hit(*a, "area effect " + bottle.area); !g)
    return wrap(g.error());
  auto shape = detail::area_effect_shape_hits_at(*a, buffs, ctx, false, depth + 1);
  if (!shape) return wrap(shape.error());
  // The bottle unit itself is never put down, so it is not referenced.
  return ShapeRefs{SpellShape::Fuse{bottle.fuse_ms, std::move(shape->shape)},
                   std::move(shape->refs)};
}

// Turns the entries into a timetable of unit spawns. One entry that can't be expressed refuses the
// whole area, so a partly read schedule is never returned.
Result<ShapeRefs> scheduled_area(const RawAreaEffect& area) {
  const std::string name = area_name(area);
  auto reason = [&](const std::string& r) {
    return refuse("area effect {}: {}; not simulated", {name, r});
  };
  // The result holds only a life and a schedule, so a hit of the area's own would be lost.
  if (!area_lands_nothing(area))
    return reason("an area whose actions put units down also lands something of its own");
  if (area.on_hit || !graph_is_its_schedule(area, area.schedule))
    return reason("its action graph runs more than its spawn schedule");
  // The life is required because it is the upper bound for the due times below.
  if (!detail::positive(area.life_duration_ms))
    return reason("a spawn schedule with no LifeDuration");
  const std::int32_t life = *area.life_duration_ms;
  const auto entries = entries_of(area.schedule);
  if (entries.size() > MAX_SCHEDULE)
    return reason(text::fill("a spawn schedule of {} entries (at most {})",
                             {num(static_cast<std::int64_t>(entries.size())), num(MAX_SCHEDULE)}));

  SpellShape::ScheduledArea out;
  out.life_ms = life;
  UnitRefList refs;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const RawScheduleEntry& e = *entries[i];
    const std::string label = e.action ? *e.action : "entry " + num(static_cast<std::int64_t>(i));
    // Fields listed as unread have no place in ScheduledSpawn, so the entry is refused rather than
    // silently simplified.
    if (!e.unread.empty())
      return reason(text::fill("its action {} carries {}", {label, text::join(e.unread)}));
    if (!e.spawn) return reason(text::fill("its action {} names no unit", {label}));
    if (!on(e.use_deploy))
      return reason(text::fill("its action {} puts {} down without UseDeploy", {label, *e.spawn}));
    const std::int32_t due = e.delay_ms.value_or(0);
    // The range is half open: with a life of 5000, an entry due at 4999 is kept and one due at
    // 5000 is refused.
    if (due < 0 || due >= life)
      return reason(text::fill("its action {} is due at {} ms, outside the area's life of {}",
                               {label, num(due), num(life)}));
    if (e.deploy_time_ms && *e.deploy_time_ms < 0)
      return reason(text::fill("its action {} has a negative DeployTime", {label}));
    SpawnOffset offset;
    // An entry must use exactly one of two position forms: a relative offset alone, or both the x
    // and y expressions without it. A mixture or a lone expression reaches the refusal at the end.
    // A missing relative coordinate is 0.
    if (!e.x && !e.y && e.relative) {
      offset = SpawnOffset::Relative{e.relative->x.value_or(0), e.relative->y.value_or(0)};
    } else if (e.x && e.y && !e.relative) {
      // Only this pairing of forms maps to MirroredToWall, and both offsets must be present before
      // they are dereferenced below.
      if (e.x->form != "nearer_wall_mirror" || e.y->form != "team_y_direction" ||
          !e.x->offset_milli || !e.y->offset_milli)
        return reason(text::fill(
            "its action {} has a position expression of a form this loader does not read",
            {label}));
      offset = SpawnOffset::MirroredToWall{fixed::millitiles(*e.x->offset_milli),
                                           fixed::millitiles(*e.y->offset_milli)};
    } else {
      return reason(
          text::fill("its action {} places {} by neither both position expressions nor a RelativeX",
                     {label, *e.spawn}));
    }
    // The spawn is stored with NO_ROW while the unit's name goes into refs under index i. Both
    // lists grow together, and a bad entry leaves the function instead of being skipped, so i is
    // also the position in out.schedule.
    out.schedule.push_back(ScheduledSpawn{due, NO_ROW, e.deploy_time_ms, offset, SpawnVia::Action});
    refs.emplace_back(UnitUse::Scheduled(static_cast<std::uint8_t>(i)), *e.spawn);
  }
  return ShapeRefs{std::move(out), std::move(refs)};
}

// Builds an Echo from the area's own hit and the child's shape behind a fuse of due milliseconds.
// Both halves must be one-shot areas.
Result<ShapeRefs> echo_area(const RawAreaEffect& area, const RawAreaEffect& child,
                            std::string_view child_name, std::int32_t due, BuffTable& buffs,
                            const ConvertContext& ctx, int depth) {
  const std::string name = area_name(area);
  // The second strike must come strictly before the end of life: a life of 1000 refuses a strike
  // due at 1000. An area without a life has no such limit.
  if (area.life_duration_ms && *area.life_duration_ms <= due)
    return refuse("area effect {} strikes again at {} ms, outside its life; not simulated",
                  {name, num(due)});
  // Converts the area's hits directly. Going through convert_area_effect_at would recognise the
  // same schedule and lead back here.
  auto own = detail::area_effect_shape_hits_at(area, buffs, ctx, false, depth + 1);
  if (!own) return refuse("area effect {}: {}", {name, own.error()});
  // Points into own, which must therefore stay alive until the hit is copied into the echo.
  const auto* one_shot = own->shape.get_if<SpellShape::AreaEffect>();
  if (!one_shot)
    return refuse("area effect {} is not a one-shot area of its own; not simulated", {name});
  SK_TRY(refuse_action_mechanic(child.action_graph, "area effect " + std::string(child_name)));
  auto again = detail::area_effect_shape_hits_at(child, buffs, ctx, false, depth + 1);
  if (!again) return refuse("area effect {} spawns {}: {}", {name, child_name, again.error()});
  // The echo is returned with an empty reference list, so units named by either half would be
  // dropped.
  if (!again->shape.is<SpellShape::AreaEffect>() || puts_units_down(*again) ||
      puts_units_down(*own))
    return refuse(
        "area effect {} spawns {}, which is not a one-shot area of its own; not simulated",
        {name, child_name});
  SpellShape::Echo echo{one_shot->hit, SpellShape::Fuse{due, std::move(again->shape)}};
  return ShapeRefs{std::move(echo), {}};
}

// Stands the child in for its parent, behind a fuse of 0 because it is set off at once. The root
// name serves only the error message.
Result<ShapeRefs> collapse_at(const RawAreaEffect& area, std::string_view root,
                              std::string_view child, BuffTable& buffs, const ConvertContext& ctx,
                              int depth) {
  const std::string name = area_name(area);
  const RawAreaEffect* c = find_area(ctx, child);
  if (!c)
    return refuse("area effect {}'s action {} spawns {}, which has no area_effect_objects record",
                  {name, root, child});
  auto wrap = [&](const std::string& e) {
    return refuse("area effect {} spawns {}: {}", {name, child, e});
  };
  if (auto g = refuse_action_mechanic_but_on_hit(*c, "area effect " + std::string(child)); !g)
    return wrap(g.error());
  auto shape = detail::area_effect_shape_hits_at(*c, buffs, ctx, false, depth + 1);
  if (!shape) return wrap(shape.error());
  if (!shape->shape.is<SpellShape::AreaEffect>() &&
      !shape->shape.is<SpellShape::PulsingAreaEffect>())
    return refuse(
        "area effect {} spawns {}, which is neither a one-shot nor a pulsing area; not simulated",
        {name, child});
  const std::int32_t child_life = c->life_duration_ms.value_or(0);
  // A child may last exactly as long as its parent: with a parent life of 3000, a child life of
  // 3000 fits and 3001 does not. A missing child life counts as 0, and a parent without a life
  // accepts only a child without a positive one.
  const bool fits = area.life_duration_ms ? *area.life_duration_ms >= child_life : child_life <= 0;
  if (!fits)
    return refuse("area effect {} spawns {}, which outlives its parent; not simulated",
                  {name, child});
  return ShapeRefs{SpellShape::Fuse{0, std::move(shape->shape)}, std::move(shape->refs)};
}

}  // namespace

// Entry point for callers that have already found the child; nesting is counted from 0.
Result<ShapeRefs> collapse_into_child(const RawAreaEffect& area, std::string_view root,
                                      std::string_view child, BuffTable& buffs,
                                      const ConvertContext& ctx) {
  return collapse_at(area, root, child, buffs, ctx, 0);
}

// Reads the raw unit record as a card row and asks whether it is a building that only carries a
// fuse and an area. An unknown unit, a record that isn't an object and a row that fails to read
// all give nullopt, not an error, so the caller can try other shapes.
std::optional<Bottle> bottle_of(const RawMap<json::Value>& units, std::string_view unit) {
  auto it = units.find(std::string(unit));
  if (it == units.end() || !it->second.is_object()) return std::nullopt;
  // The record is cloned because a kind is added before reading, and the shared units map must
  // stay unchanged.
  json::Value obj = it->second.clone();
  const json::Value* source = obj.get("source_table");
  const bool building =
      source && source->as_string() == std::optional<std::string_view>("buildings");
  // Only a source_table of "buildings" gives a building; a missing or different table gives a
  // troop.
  obj.insert("kind", json::Value(std::string_view(building ? "building" : "troop")));
  auto row = read_card(std::move(obj));
  if (!row) return std::nullopt;
  const Hitpointless h = hitpointless_building(*row);
  if (const auto* b = std::get_if<Hitpointless::Bottle>(&h.shape))
    return Bottle{b->area, b->fuse_ms};
  return std::nullopt;
}

Result<ShapeRefs> convert_area_effect(const RawAreaEffect& area, BuffTable& buffs,
                                      const ConvertContext& ctx) {
  return detail::convert_area_effect_at(area, buffs, ctx, 0);
}

// Tries the special shapes in turn, and the first match decides. A failed match falls through to
// the next test, while an error inside a matched shape is returned at once.
Result<ShapeRefs> detail::convert_area_effect_at(const RawAreaEffect& area, BuffTable& buffs,
                                                 const ConvertContext& ctx, int depth) {
  const std::string name = area_name(area);
  // The helpers pass depth + 1 for a nested area, which limits how far a chain can go. A depth
  // equal to MAX_AREA_DEPTH is still converted.
  if (depth > MAX_AREA_DEPTH) return too_deep(area);
  const auto entries = entries_of(area.schedule);
  const bool lands_nothing = area_lands_nothing(area);

  // A child set off at once by an area that does nothing else.
  if (entries.size() == 1) {
    const RawScheduleEntry& e = *entries[0];
    if (e.class_ == "ActionSpawn" && e.spawn_type == "AreaEffectType" && undelayed(e) &&
        e.unread.empty() && lands_nothing) {
      return collapse_at(area, area.schedule->root.value_or(""), e.spawn.value_or(""), buffs, ctx,
                         depth);
    }
  }

  if (area.strike_area) return strike_area_shape(area, buffs);

  if (on(area.clone) && !area.buff && area.clone_action)
    return clone_shape_of(area, buffs, ctx.globals);

  // A unit put down at once that is only a fuse for another area.
  if (entries.size() == 1) {
    const RawScheduleEntry& e = *entries[0];
    // The entry must carry no position, since the fuse that replaces the unit has nowhere to keep
    // one. A unit that is not a bottle falls through to the tests below.
    if (e.class_ == "ActionSpawn" && e.spawn_type == "CharacterType" && undelayed(e) &&
        e.unread.empty() && !e.x && !e.y && !e.relative && lands_nothing && !area.on_hit &&
        graph_is_its_schedule(area, area.schedule) && e.spawn) {
      if (auto bottle = bottle_of(ctx.units, *e.spawn))
        return area_spawns_bottle(area, *e.spawn, *bottle, buffs, ctx, depth);
    }
  }

  // The emptiness test is needed because all_of is true for an empty list, which would send areas
  // without spawns to scheduled_area.
  if (!entries.empty() && std::all_of(entries.begin(), entries.end(), [](const auto* e) {
        return e->class_ == "ActionSpawnToLocation" && e->spawn_type == "CharacterType";
      }))
    return scheduled_area(area);

  // An area that strikes once more, after a delay, through one child.
  if (!detail::positive(area.hit_speed_ms) && !lands_nothing && area.schedule &&
      graph_is_its_schedule(area, area.schedule) &&
      std::all_of(entries.begin(), entries.end(), [](const auto* e) {
        return e->class_ == "ActionSpawn" && e->spawn_type == "AreaEffectType" && e->unread.empty();
      })) {
    const RawAreaEffect* kept = nullptr;
    std::string kept_name;
    std::int32_t kept_due = 0;
    std::size_t n_kept = 0;
    for (const RawScheduleEntry* e : entries) {
      const std::string child = e->spawn.value_or("");
      const RawAreaEffect* c = find_area(ctx, child);
      if (!c)
        return refuse("area effect {} spawns {}, which has no area_effect_objects record",
                      {name, child});
      // A child with no hits, schedule or action graph has no effect, so it is not counted as a
      // strike.
      if (area_lands_nothing(*c) && !c->schedule && !c->action_graph) continue;
      ++n_kept;
      kept = c;
      kept_name = child;
      kept_due = e->delay_ms.value_or(0);
    }
    // Exactly one child with an effect and a delay of at least 1 ms makes an echo. For example, an
    // empty child at 0 and a striking one at 1000 give an echo due at 1000. Two striking children,
    // or one without delay, go on to the check below.
    if (n_kept == 1 && kept_due >= 1)
      return echo_area(area, *kept, kept_name, kept_due, buffs, ctx, depth);
  }

  // This check must come after the shapes above, which account for actions of their own. Whatever
  // reaches it is converted by its own hits alone, so other action mechanics have to be refused
  // first.
  SK_TRY(refuse_action_mechanic_but_on_hit(area, "area effect " + name));
  return area_effect_shape_hits_at(area, buffs, ctx, false, depth);
}

}  // namespace skirmosim::card
