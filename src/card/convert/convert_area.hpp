#pragma once
// Area-effect objects of the card table into the spell shapes the engine casts: the dispatcher
// that recognises the scripted shapes (a child set off at once, strikes, clones, a bottle, a
// spawn timetable, an echo), the area's own hits, and the areas that belong to a unit.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "card/convert/buff_table.hpp"
#include "card/convert/convert_context.hpp"
#include "card/convert/raw_checks.hpp"
#include "card/table/raw_area.hpp"
#include "core/result.hpp"

namespace skirmosim::card {

// The whole dispatcher: the first scripted shape that applies, else the area's own hits.
Result<ShapeRefs> convert_area_effect(const RawAreaEffect& area, BuffTable& buffs,
                                      const ConvertContext& ctx);

// The area's own columns as a one-shot or pulsing hit, or, for an area that works through a
// projectile, its strikes. `one_hit` lets a pulsing area whose hit speed is its life carry its
// own damage (an area a shot leaves where it lands).
Result<ShapeRefs> area_effect_shape_hits(const RawAreaEffect& area, BuffTable& buffs,
                                         const ConvertContext& ctx, bool one_hit);

// An area whose only action sets off `child` at once: a zero fuse around the child's shape.
Result<ShapeRefs> collapse_into_child(const RawAreaEffect& area, std::string_view root,
                                      std::string_view child, BuffTable& buffs,
                                      const ConvertContext& ctx);

// A unit that is only a fuse for an area (a hitpoint-less building whose death sets it off).
struct Bottle {
  std::string area;
  std::int32_t fuse_ms = 0;
  bool operator==(const Bottle&) const = default;
};

// The bottle `unit` of the units map is, or none (no such unit, or one that does not read as a
// card row, or is no bottle).
std::optional<Bottle> bottle_of(const RawMap<json::Value>& units, std::string_view unit);

// The times between strikes: `hit_speed_ms` once for every multiple of it within `life_ms`.
std::vector<std::int32_t> strike_gaps(std::int32_t hit_speed_ms, std::int32_t life_ms);

// The strike target filter of the one family the engine models: enemy characters.
Result<SelectorFilter> selector_filter(const RawTargetFilter& filter);

// ---- areas a unit row names ----

Result<ShapeRefs> convert_idle_area_effect(const RawAreaEffect& area, BuffTable& buffs,
                                           const ConvertContext& ctx);
Result<ShapeRefs> convert_spawn_area_effect(const RawAreaEffect& area, BuffTable& buffs,
                                            const ConvertContext& ctx);
// `unit_name`: the deploying row's unit, which the area's graph may put down.
Result<ShapeRefs> convert_deploy_area_effect(const RawAreaEffect& area, std::string_view unit_name,
                                             BuffTable& buffs, const ConvertContext& ctx);
// The area a shot leaves where it lands.
Result<ShapeRefs> convert_one_hit_area(const RawAreaEffect& area, BuffTable& buffs,
                                       const ConvertContext& ctx);

// An area that puts the card's own unit down at intervals and may set off areas that each put
// one unit down. `areas` names, per such spawn's place in the timetable, the area it sets off.
struct DeploySpawnArea {
  SpellShape shape;
  UnitRefList refs;
  std::vector<std::pair<std::uint8_t, std::string>> areas;
};
Result<DeploySpawnArea> convert_deploy_spawn_area(const RawAreaEffect& area,
                                                  std::string_view own_unit, std::uint16_t own_row,
                                                  BuffTable& buffs, const ConvertContext& ctx);

namespace detail {
// The steps of the dispatcher that live in their own files.
Result<ShapeRefs> strike_shape(const RawAreaEffect& area, BuffTable& buffs);
Result<ShapeRefs> centre_strike_shape(const RawAreaEffect& area);
Result<ShapeRefs> strike_area_shape(const RawAreaEffect& area, BuffTable& buffs);
Result<ShapeRefs> clone_shape_of(const RawAreaEffect& area, BuffTable& buffs,
                                 const CardGlobals& globals);
// The pulsing child's conversion recurses into the dispatcher; the depth bounds a chain of
// areas that name each other.
Result<ShapeRefs> convert_area_effect_at(const RawAreaEffect& area, BuffTable& buffs,
                                         const ConvertContext& ctx, int depth);
Result<ShapeRefs> area_effect_shape_hits_at(const RawAreaEffect& area, BuffTable& buffs,
                                            const ConvertContext& ctx, bool one_hit, int depth);
inline std::string area_name(const RawAreaEffect& a) { return a.name.value_or(""); }
// Areas set off areas; a chain that names itself would never end.
inline constexpr int MAX_AREA_DEPTH = 16;
Error too_deep(const RawAreaEffect& area);
}  // namespace detail

}  // namespace skirmosim::card
