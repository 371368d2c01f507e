/*
 * Compares an object's action graph with what the loader has already read from its columns and
 * schedules, so that a converter can refuse a graph that does more. The refusals return a Status,
 * while the schedule and area tests answer true or false and leave the consequence to the caller.
 * Nothing here changes its input or keeps state.
 */
#include "card/convert/action_graph.hpp"

#include <algorithm>
#include <set>
#include <string>

#include "card/convert/convert_text.hpp"

namespace skirmosim::card {

namespace {

bool is_cosmetic(const RawScheduleEntry& e) { return e.cosmetic.value_or(false); }

}  // namespace

Status refuse_action_mechanic(const std::optional<RawActionGraph>& graph,
                              std::string_view subject) {
  // No graph, an unset mechanic flag and a false one all pass; the graph's classes and spawns are
  // used just for the message.
  if (!graph || !graph->mechanic.value_or(false)) return {};
  std::string spawns;
  if (!graph->spawns.empty()) spawns = "; spawns " + text::join(graph->spawns);
  return text::refuse("{} runs an action graph this loader does not read ({}{})",
                      {subject, text::join(graph->class_types), spawns});
}

// Collects the non-cosmetic buffs of the on-hit list as "BuffType:" plus name, then demands that
// the graph's classes, spawns and roots stay within them. A graph that fails is not refused
// outright: it falls through to the plain flag test, which may still pass it.
Status refuse_action_mechanic_but_on_hit(const RawAreaEffect& area, std::string_view subject) {
  if (area.action_graph && area.on_hit) {
    std::set<std::string> hung;
    for (const RawScheduleEntry& e : area.on_hit->entries)
      if (!is_cosmetic(e) && e.spawn_type == "BuffType" && e.spawn)
        hung.insert("BuffType:" + *e.spawn);
    const RawActionGraph& g = *area.action_graph;
    const bool classes =
        std::all_of(g.class_types.begin(), g.class_types.end(),
                    [](const std::string& c) { return c == "ActionGroup" || c == "ActionSpawn"; });
    const bool spawns = std::all_of(g.spawns.begin(), g.spawns.end(),
                                    [&](const std::string& s) { return hung.contains(s); });
    const bool roots = std::all_of(g.roots.begin(), g.roots.end(),
                                   [](const auto& kv) { return kv.first == "OnHitAction"; });
    if (classes && spawns && roots) return {};
  }
  return refuse_action_mechanic(area.action_graph, subject);
}

// Works one way: whatever the graph holds must be in the schedule, while schedule entries that the
// graph lacks do not matter.
bool graph_is_its_schedule(const RawAreaEffect& area, const RawSchedule* schedule) {
  if (!area.action_graph) return true;
  const RawActionGraph& g = *area.action_graph;
  // With no schedule or no root this stays empty, and then a single root in the graph is enough to
  // answer false.
  const std::optional<std::string> root = schedule ? schedule->root : std::nullopt;
  for (const auto& [key, action] : g.roots)
    if (key != "OnStartingAction" || !root || action != *root) return false;

  std::set<std::string> classes;
  std::set<std::string> spawns;
  if (schedule) {
    for (const RawScheduleEntry& e : schedule->entries) {
      // Cosmetic entries lend their class but not their spawn, so a graph that spawns a cosmetic
      // object is not covered by the schedule.
      if (e.class_) classes.insert(*e.class_);
      if (!is_cosmetic(e) && e.spawn_type && e.spawn) spawns.insert(*e.spawn_type + ":" + *e.spawn);
    }
  }
  // ActionGroup is a container for other actions and needs no entry of its own.
  for (const std::string& c : g.class_types)
    if (c != "ActionGroup" && !classes.contains(c)) return false;
  for (const std::string& s : g.spawns)
    if (!spawns.contains(s)) return false;
  return true;
}

bool area_lands_nothing(const RawAreaEffect& a) {
  // Flags count by value, the optional columns by presence: a pushback stored as 0 still counts as
  // landing something.
  const bool lands = a.hits_ground.value_or(false) || a.hits_air.value_or(false) || a.buff ||
                     a.pushback_milli || (a.projectile && !a.projectile->is_null()) ||
                     a.spawn_character || a.maximum_targets || a.spawn_area_effect_object;
  if (lands) return false;
  return a.hit_speed_ms.value_or(0) <= 0 && !a.hit_biggest_targets.value_or(false);
}

}  // namespace skirmosim::card
