/*
 * Checks when a record's action graph is accepted and when it is refused as something the loader
 * does not read. Records are built from JSON text through raw, and refusals are compared through
 * error_of, which gives ok when there is none. The tests go from a plain refusal on the mechanic
 * flag, to an exception for graphs explained by an on-hit list, to whether a schedule covers the
 * graph. The last one looks at an area's own fields instead.
 */
#include <gtest/gtest.h>

#include "card/convert/action_graph.hpp"
#include "convert_support.hpp"

namespace convert_action_graph_test {

namespace {

using namespace convert_support;

RawActionGraph graph(std::string_view json) { return raw<RawActionGraph>(json); }

TEST(ConvertActionGraph, RefusesOnlyGraphsFlaggedAsMechanic) {
  struct Case {
    std::string graph;
    std::string error;
  };
  // The flag decides, not the content: the same two classes pass when it is absent or false. The
  // message adds its spawns part only when the graph lists some.
  const Case cases[] = {
      {R"({"class_types":["ActionGroup","ActionSpawn"],"spawns":["A:B"]})", "ok"},
      {R"({"class_types":["ActionGroup","ActionSpawn"],"mechanic":false})", "ok"},
      {R"({"class_types":["ActionGroup","ActionSpawn"],"mechanic":true})",
       "the unit runs an action graph this loader does not read (ActionGroup, ActionSpawn)"},
      {R"({"class_types":["ActionX"],"spawns":["BuffType:S","CharacterType:C"],"mechanic":true})",
       "the unit runs an action graph this loader does not read (ActionX; spawns BuffType:S, "
       "CharacterType:C)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(error_of(refuse_action_mechanic(graph(c.graph), "the unit")), c.error) << c.graph;
  EXPECT_EQ(error_of(refuse_action_mechanic(std::nullopt, "the unit")), "ok");
}

TEST(ConvertActionGraph, OnHitGraphsThatOnlyHangTheirBuffs) {
  const std::string on_hit =
      R"("on_hit":{"root":"Hit","entries":[{"class":"ActionSpawn","spawn_type":"BuffType","spawn":"Slow"},
         {"class":"ActionSpawn","spawn_type":"BuffType","spawn":"Fx","cosmetic":true}]})";
  struct Case {
    std::string graph;
    bool with_on_hit;
    std::string error;
  };
  const std::string refused = "area effect A runs an action graph this loader does not read";
  // A flagged graph passes when OnHitAction names the list's root, its classes are groups and
  // spawns, and its spawns are in the list, where BuffType and Slow combine to BuffType:Slow. The
  // later rows break this by spawn, by class, by root, and by having no list.
  const Case cases[] = {
      {R"({"roots":{"OnHitAction":"Hit"},"class_types":["ActionGroup","ActionSpawn"],"spawns":["BuffType:Slow"],"mechanic":true})",
       true, "ok"},
      // A cosmetic entry's buff is not among those the list hangs.
      {R"({"roots":{"OnHitAction":"Hit"},"class_types":["ActionSpawn"],"spawns":["BuffType:Fx"],"mechanic":true})",
       true, refused + " (ActionSpawn; spawns BuffType:Fx)"},
      {R"({"roots":{"OnHitAction":"Hit"},"class_types":["ActionClone","ActionSpawn"],"mechanic":true})",
       true, refused + " (ActionClone, ActionSpawn)"},
      {R"({"roots":{"OnStartingAction":"Go"},"class_types":["ActionSpawn"],"mechanic":true})", true,
       refused + " (ActionSpawn)"},
      {R"({"roots":{"OnHitAction":"Hit"},"class_types":["ActionSpawn"],"mechanic":true})", false,
       refused + " (ActionSpawn)"},
  };
  for (const Case& c : cases) {
    std::string area = R"({"name":"A","action_graph":)" + c.graph;
    // The list is a sibling of action_graph in the area record, so it goes in before the closing
    // brace.
    if (c.with_on_hit) area += "," + on_hit;
    area += "}";
    EXPECT_EQ(
        error_of(refuse_action_mechanic_but_on_hit(raw<RawAreaEffect>(area), "area effect A")),
        c.error)
        << c.graph;
  }
}

TEST(ConvertActionGraph, GraphIsItsSchedule) {
  const std::string schedule =
      R"("schedule":{"root":"Go","entries":[{"class":"ActionSpawn","spawn_type":"AreaEffectType","spawn":"Boom"},
         {"class":"ActionPlayEffect","cosmetic":true,"spawn_type":"EffectType","spawn":"Fx"}]})";
  struct Case {
    std::string graph;  // empty: no graph
    bool with_schedule;
    bool answer;
  };
  // The graph may hold nothing beyond the schedule: OnStartingAction must name its root, Go, and
  // classes and spawns must come from its entries. ActionGroup needs no entry, even without a
  // schedule, but there a spawn class or a starting root already makes the answer false.
  const Case cases[] = {
      {"", false, true},
      {R"({"roots":{"OnStartingAction":"Go"},"class_types":["ActionGroup","ActionSpawn"],"spawns":["AreaEffectType:Boom"]})",
       true, true},
      // A cosmetic entry's class counts, its spawn does not.
      {R"({"roots":{"OnStartingAction":"Go"},"class_types":["ActionPlayEffect"]})", true, true},
      {R"({"roots":{"OnStartingAction":"Go"},"spawns":["EffectType:Fx"]})", true, false},
      {R"({"roots":{"OnStartingAction":"Other"}})", true, false},
      {R"({"roots":{"OnHitAction":"Go"}})", true, false},
      {R"({"class_types":["ActionGroup"]})", false, true},
      {R"({"class_types":["ActionSpawn"]})", false, false},
      {R"({"roots":{"OnStartingAction":"Go"}})", false, false},
  };
  for (const Case& c : cases) {
    std::string area = R"({"name":"A")";
    if (!c.graph.empty()) area += R"(,"action_graph":)" + c.graph;
    if (c.with_schedule) area += "," + schedule;
    area += "}";
    const RawAreaEffect a = raw<RawAreaEffect>(area);
    EXPECT_EQ(graph_is_its_schedule(a, a.schedule), c.answer) << area;
  }
}

TEST(ConvertActionGraph, AreaLandsNothing) {
  // Some fields count by presence and others by value: a pushback of 0 already makes the answer
  // false, while a hit speed of 0 does not. A null projectile reads like a missing one.
  const std::pair<std::string, bool> cases[] = {
      {R"({})", true},
      {R"({"radius_milli":2000,"damage":0,"hits_ground":false})", true},
      {R"({"pushback_milli":0})", false},
      {R"({"hits_air":true})", false},
      {R"({"projectile":null})", true},
      {R"({"projectile":"Shot"})", false},
      {R"({"hit_speed_ms":0})", true},
      {R"({"hit_speed_ms":100})", false},
      {R"({"hit_biggest_targets":true})", false},
      {R"({"spawn_area_effect_object":"X"})", false},
      {R"({"buff":{"speed_multiplier_raw":10}})", false},
  };
  for (const auto& [area, nothing] : cases)
    EXPECT_EQ(area_lands_nothing(raw<RawAreaEffect>(area)), nothing) << area;
}

}  // namespace

}  // namespace convert_action_graph_test
