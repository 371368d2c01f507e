/*
 * Checks the functions that turn a unit's parsed action blocks into simulator definitions, from
 * the attack selector and the enchant to the idle buff and the interval spawner. Each test
 * converts a valid block and compares its values, then converts altered blocks and compares the
 * exact refusal text. A block is parsed with raw and handed to its converter, usually with the
 * action graph the unit runs; error_of reduces the result to its message, or to "ok" for a
 * success. Messages are compared whole, so rewording one in a converter breaks these tests. The
 * counter and idle buff tests each reuse one BuffTable for all their calls.
 */
#include "card/convert/convert_action.hpp"

#include <gtest/gtest.h>

#include "convert_support.hpp"

namespace convert_action_test {

namespace {

using namespace convert_support;

// A Graph can also be std::nullopt, which the tests use for a unit that has no action graph. This
// helper gives the other case, a graph parsed from JSON.
Graph graph(std::string_view json) { return raw<RawActionGraph>(json); }

TEST(ConvertAction, AttackSelector) {
  // These five classes are accepted together, so the cases on the block's own members can reuse
  // this graph and fail on the block alone.
  const Graph ok = graph(
      R"({"class_types":["ActionFilter","ActionSetAttackSequenceIndex","ActionRunOnInstigator","ActionDealDamage","ActionPlayEffect"]})");
  const std::string block =
      R"("melee_index":1,"ranged_index":0,"melee_ground_only":true,"melee_range_milli":1600,"melee_damage":123)";
  auto sel = [](std::string_view json) { return raw<RawAttackSelect>(json); };
  // The range is scaled by 18, so 1600 thousandths become 28800. The damage of 123 passes through
  // unchanged.
  EXPECT_EQ(attack_select_of(ok, sel("{" + block + "}")).value(),
            (AttackSelectDef{28800, true, 123}));

  const std::string w = "the unit's attack selector: ";
  struct Case {
    Graph g;
    std::string block;
    std::string error;
  };
  // The first four cases carry an empty block, which lacks its sequence entries, yet the graph's
  // message is the one returned: the graph is checked before the block. The cases on ok add one
  // valid member after another, so they also pin the order of the block checks: sequence entries,
  // ground-only, range, then damage.
  const Case cases[] = {
      {std::nullopt, "{}", w + "no action graph carries it; not simulated"},
      {graph(R"({"class_types":["ActionFilter"],"spawns":["X:Y"]})"), "{}",
       w + "the graph runs more than the selector (ActionFilter); not simulated"},
      {graph(R"({"class_types":["ActionFilter","ActionJump"]})"), "{}",
       w + "the graph runs more than the selector (ActionFilter, ActionJump); not simulated"},
      {graph(
           R"({"class_types":["ActionFilter","ActionSetAttackSequenceIndex","ActionDealDamage"]})"),
       "{}", w + "the graph does not reach ActionRunOnInstigator; not simulated"},
      {ok, R"({"melee_index":0,"ranged_index":1})",
       w + "sequence entries melee Some(0) / ranged Some(1); not simulated"},
      {ok, R"({"melee_index":1})",
       w + "sequence entries melee Some(1) / ranged None; not simulated"},
      {ok, R"({"melee_index":1,"ranged_index":0})",
       w + "a melee branch that also takes air targets; not simulated"},
      {ok, R"({"melee_index":1,"ranged_index":0,"melee_ground_only":true,"melee_range_milli":0})",
       "the unit's attack selector has no melee range"},
      {ok, R"({"melee_index":1,"ranged_index":0,"melee_ground_only":true,"melee_range_milli":1})",
       "the unit's attack selector has no melee damage"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(error_of(attack_select_of(c.g, sel(c.block))), c.error) << c.block;
}

// Builds an enchant block from bare member lists without braces. An empty buff stands for the
// complete valid members, so this helper cannot express a block that has none. The classes
// argument is a whole JSON array.
std::string enchant(
    std::string_view collect, std::string_view buff = "",
    std::string_view classes =
        R"(["ActionGiantBufferCollectFriends","ActionGiantBufferBuff","ActionGiantBufferBuffVisual"])") {
  const std::string full_buff =
      R"("attack_amount":3,"added_damage":100,"added_crown_tower_damage":30,"finish_if_instigator_dies_ms":0)";
  // The multipliers follow the buff members after a comma, so a buff passed in must not end with
  // one.
  return R"({"classes":)" + std::string(classes) + R"(,"collect":{)" + std::string(collect) +
         R"(},"projectile":{"speed":500},"enchant":{)" +
         (buff.empty() ? full_buff : std::string(buff)) +
         R"(,"multipliers":[["Bolt",1000]]},"excluded_units":["Wall"]})";
}

TEST(ConvertAction, Enchant) {
  const Graph g =
      graph(R"({"class_types":["ActionGroup","ActionGiantBufferBuff","ActionPlayEffect"]})");
  const std::string collect =
      R"("action_delay_ms":400,"cooldown_ms":6000,"max_targets":4,"pick_radius_milli":5000,"buff_radius_milli":5000,"buff_delay_ms":100)";
  auto r = enchant_of(g, raw<RawEnchantFriends>(enchant(collect)));
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r->first_ms, 400);
  EXPECT_EQ(r->cooldown_ms, 6000);
  EXPECT_EQ(r->max_targets, 4);
  // Both radii are scaled by 18: 5000 thousandths give 90000.
  EXPECT_EQ(r->pick_radius, 90000);
  EXPECT_EQ(r->buff_radius, 90000);
  EXPECT_EQ(r->bolt_speed, 500);
  // The period is attack_amount, which the refusal text further down words as "every 256 attacks".
  EXPECT_EQ(r->period, 3);
  EXPECT_EQ(r->added, 100);
  EXPECT_EQ(r->added_crown, 30);
  EXPECT_EQ(r->multipliers, (std::vector<std::pair<std::string, std::int32_t>>{{"Bolt", 1000}}));
  EXPECT_EQ(r->excluded_units, (std::vector<std::string>{"Wall"}));
  // The result carries names: multipliers and excluded_units hold them, while per_attacker and
  // excluded come back empty. Code that takes this result cannot count on the last two being
  // filled.
  EXPECT_TRUE(r->per_attacker.empty() && r->excluded.empty());

  const std::string w = "the unit's enchant: ";
  // A call with one argument keeps the complete buff members and varies only the collect part.
  auto with = [&](std::string_view c, std::string_view b = "") {
    return error_of(enchant_of(g, raw<RawEnchantFriends>(enchant(c, b))));
  };
  // Five targets are over the limit as well, but the absent cooldown is what gets reported, so it
  // is checked before the target count.
  EXPECT_EQ(
      with(
          R"("max_targets":5,"action_delay_ms":0,"pick_radius_milli":1,"buff_radius_milli":1,"buff_delay_ms":0)"),
      "the unit's enchant has no Cooldown; not simulated");
  // Four friends pass in the valid block and five do not, which puts the limit at 4.
  EXPECT_EQ(
      with(
          R"("action_delay_ms":0,"cooldown_ms":1,"max_targets":5,"pick_radius_milli":1,"buff_radius_milli":1,"buff_delay_ms":0)"),
      w + "5 friends at once; not simulated");
  // The message lists the action delay and the cooldown, then two zeros for the buff delay and
  // finish_if_instigator_dies_ms. The latter comes from the helper's default buff members.
  EXPECT_EQ(
      with(
          R"("action_delay_ms":-1,"cooldown_ms":1,"max_targets":1,"pick_radius_milli":1,"buff_radius_milli":1,"buff_delay_ms":0)"),
      w + "times -1 / 1 / 0 / 0 ms; not simulated");
  // The two reaches must be equal. The message quotes them in thousandths, before the scaling by
  // 18.
  EXPECT_EQ(
      with(
          R"("action_delay_ms":0,"cooldown_ms":1,"max_targets":1,"pick_radius_milli":5,"buff_radius_milli":4,"buff_delay_ms":0)"),
      w + "pick reach 5 and buff reach 4; not simulated");
  // One refusal covers the projectile speed, the attack amount and both bonuses, so the message
  // quotes all four.
  EXPECT_EQ(
      with(
          collect,
          R"("attack_amount":256,"added_damage":1,"added_crown_tower_damage":1,"finish_if_instigator_dies_ms":0)"),
      w + "speed 500, every 256 attacks, bonus 1 / 1; not simulated");
  // Spelled out because the helper fixes its multiplier at 1000, the highest value shown to pass,
  // and 1001 is needed here. The classes are also listed in another order than in the helper, and
  // that order is not what gets refused.
  EXPECT_EQ(
      error_of(enchant_of(
          g,
          raw<RawEnchantFriends>(
              R"({"classes":["ActionGiantBufferBuff","ActionGiantBufferBuffVisual","ActionGiantBufferCollectFriends"],
                                           "collect":)"
              "{" +
              collect + R"(},"projectile":{"speed":500},
                                           "enchant":{"attack_amount":3,"added_damage":1,"added_crown_tower_damage":1,
                                           "finish_if_instigator_dies_ms":0,"multipliers":[["A",1001]]}})"))),
      w + "multiplier 1001 for A; not simulated");
  EXPECT_EQ(error_of(enchant_of(
                g, raw<RawEnchantFriends>(enchant(collect, "", R"(["ActionGiantBufferBuff"])")))),
            w + "the block stands for ActionGiantBufferBuff; not simulated");
  // An empty class list joins to nothing, which is why the text reads "stands for ;".
  EXPECT_EQ(error_of(enchant_of(g, raw<RawEnchantFriends>(enchant(collect, "", "[]")))),
            w + "the block stands for ; not simulated");
  // ActionGroup was accepted in the valid graph; the buff spawn is what is new here. The message
  // still lists only the classes.
  EXPECT_EQ(error_of(enchant_of(graph(R"({"class_types":["ActionGroup"],"spawns":["BuffType:X"]})"),
                                raw<RawEnchantFriends>(enchant(collect)))),
            w + "the graph runs more than the enchant (ActionGroup); not simulated");
}

TEST(ConvertAction, Transformation) {
  const Graph g = graph(
      R"({"class_types":["ActionGroup","ActionRunActionAtHealth","ActionChangeGameObjectData","ActionSpawn"],
                            "spawns":["AreaEffectType:CancelTauntAEO"]})");
  // An absent graph_ falls back to g, so this helper cannot test a unit without a graph. The
  // closing brace is appended after block, so a block that is not empty has to begin with its own
  // comma.
  auto tf = [&](std::string_view block, const Graph& graph_ = std::nullopt) {
    return transform_of(
        graph_ ? graph_ : g,
        raw<RawTransform>(
            R"({"into":"Beast","pct":50,"noop_spawns":["AreaEffectType:CancelTauntAEO"])" +
            std::string(block) + "}"));
  };
  auto r = tf(R"(,"group_delays_ms":[0,100],"at":1,"reset_target":true)");
  ASSERT_TRUE(r.ok()) << r.error();
  // The delay is the entry of group_delays_ms at the position given by at: [0, 100] at 1 gives
  // 100. The character stays a name in unit, while the def holds NO_ROW where its row would go.
  EXPECT_EQ(r->def, (TransformDef{50, NO_ROW, true, 100}));
  EXPECT_EQ(r->unit, "Beast");
  EXPECT_EQ(tf(R"(,"group_delays_ms":[0,100],"at":0)")->def.delay_ms, 0);
  // With neither a group nor a place the delay is 0. A place without a group is refused in the
  // cases below.
  EXPECT_EQ(tf("")->def.delay_ms, 0);

  const std::string w = "the unit's transformation: ";
  // Places count from 0, so 2 is one past the end of a group of two. Falling delays such as [100,
  // 0] are refused as ambiguous, while the rising [0, 100] passes. [0, -1] falls too but is
  // reported as negative, so the sign is checked before the order.
  const std::pair<std::string, std::string> cases[] = {
      {R"(,"group_delays_ms":[0,100],"at":2)",
       w + "its place 2 is outside its group of 2; not simulated"},
      {R"(,"group_delays_ms":[100,0],"at":1)",
       "the transformation's SubActionsDelay [100, 0] reads two ways; not simulated"},
      {R"(,"group_delays_ms":[0,-1],"at":0)",
       w + "SubActionsDelay [0, -1] holds a negative delay; not simulated"},
      {R"(,"at":1)", w + "its place 1 in a group with no delays; not simulated"},
  };
  for (const auto& [block, e] : cases) EXPECT_EQ(error_of(tf(block)), e) << block;
  // These are the two values next to the accepted range of 1 to 99.
  for (int pct : {0, 100}) {
    auto bad = transform_of(
        g,
        raw<RawTransform>(R"({"into":"B","noop_spawns":["AreaEffectType:CancelTauntAEO"],"pct":)" +
                          std::to_string(pct) + "}"));
    EXPECT_EQ(error_of(bad), w + "HealthPercentages Some(" + std::to_string(pct) +
                                 ") is not a percent from 1 to 99; not simulated");
  }
  EXPECT_EQ(
      error_of(transform_of(
          g, raw<RawTransform>(R"({"pct":1,"noop_spawns":["AreaEffectType:CancelTauntAEO"]})"))),
      "the unit's transformation names no character; not simulated");
  // The graph's spawn must be one of the block's no-op spawns.
  EXPECT_EQ(error_of(transform_of(g, raw<RawTransform>(R"({"into":"B","pct":50})"))),
            w + "the graph is not a transformation (ActionGroup, ActionRunActionAtHealth, "
                "ActionChangeGameObjectData, ActionSpawn); not simulated");
  // With mechanic set on a graph that is not taken as a transformation, the refusal is the
  // loader's general one, without the transformation prefix and the "not simulated" ending.
  const Graph mechanic = graph(R"({"class_types":["ActionRunActionAtHealth"],"mechanic":true})");
  EXPECT_EQ(error_of(transform_of(mechanic, raw<RawTransform>(R"({"into":"B","pct":50})"))),
            "the unit runs an action graph this loader does not read (ActionRunActionAtHealth)");
}

// Builds a complete valid counter. Extra members go after the base ones and the cases repeat keys
// already present, so they depend on the parser keeping the last value: self_tag_ms is 3500 and
// then 3000, and the message reports Some(3000).
std::string counter(std::string_view more = "") {
  return R"({"counter_cooldown_ms":3500,"deploy_active":true,"defense_scalar_pct":0,"damage_scalar_pct":200,
             "root_delays_ms":[0,0],"self_delays_ms":[0,0],"instigator_delays_ms":[50,300,150],"stun_at":0,
             "reflect_at":1,"self_tag_ms":3500,"self_forced_ms":500,"stun_time_ms":500,"counter_at":0,
             "reflect_level_scaling":false,"stun":{"name":"Stun","speed_multiplier_raw":-100})" +
         std::string(more) + "}";
}

TEST(ConvertAction, Counter) {
  const Graph g = graph(
      R"({"class_types":["ActionGroup","ActionCounter","ActionSpawn"],"spawns":["BuffType:Stun"]})");
  // The stun is the first buff to enter this table, hence row 0 in the expected BuffApply. The
  // refusal cases reuse the table, which does no harm because their messages quote no row numbers.
  BuffTable buffs;
  auto r = parry_of(g, buffs, raw<RawParry>(counter()));
  ASSERT_TRUE(r.ok()) << r.error();
  // The three instigator delays sit in a list of four, padded with 0, and the 3 after it is their
  // real count; a group of five is refused below. They need not rise, unlike a transformation's
  // group: 300 is followed by 150. The final 1 is the reflect's place in the group.
  EXPECT_EQ(r.value(),
            (ParryDef{3500, true, 0, 200, 500, BuffApply{0, 500}, {50, 300, 150, 0}, 3, 0, 1}));

  const std::string w = "the unit's counter: ";
  // Each case overrides one member of the valid counter, so one cause explains each message. A
  // defense scalar of 100 passes and 101 does not, while the valid block has a damage scalar of
  // 200. A Cooldown of 0 also disagrees with the tag of 3500, yet the Cooldown is what is
  // reported, so it is checked before the two are compared.
  const std::pair<std::string, std::string> cases[] = {
      {counter(R"(,"self_tag_ms":3000)"),
       w + "the cooldown tag lasts Some(3000) and the Cooldown is 3500; not simulated"},
      {counter(R"(,"reflect_at":3)"), w + "its reflect is not in its group of 3; not simulated"},
      {counter(R"(,"stun_at":-1)"), w + "its stun is not in its group of 3; not simulated"},
      {counter(R"(,"reflect_at":0)"), w + "its stun and its reflect are one action; not simulated"},
      {counter(R"(,"instigator_delays_ms":[1,2,3,4,5])"),
       w + "an instigator group of 5 actions; not simulated"},
      {counter(R"(,"instigator_delays_ms":[1,-2])"),
       w + "the instigator group's SubActionsDelay [1, -2] holds a negative delay; not simulated"},
      {counter(R"(,"defense_scalar_pct":100)"), "ok"},
      {counter(R"(,"defense_scalar_pct":101)"),
       w + "DefenseScalar Some(101) is not a percent from 0 to 100; not simulated"},
      {counter(R"(,"damage_scalar_pct":-1)"),
       w + "DamageScalar Some(-1) is not a percent; not simulated"},
      {counter(R"(,"self_delays_ms":[0,5])"),
       w + "the self group has a SubActionsDelay [0, 5] that is not 0; not simulated"},
      {counter(R"(,"root_delays_ms":[1])"),
       w + "the counter's own group has a SubActionsDelay [1] that is not 0; not simulated"},
      {counter(R"(,"counter_cooldown_ms":0)"),
       w + "Cooldown Some(0) is not a positive time; not simulated"},
      {counter(R"(,"reflect_level_scaling":true)"),
       w + "a reflect whose level scaling is Some(true) has no reading here; not simulated"},
      {counter(R"(,"self_forced_ms":-1)"),
       w + "its forced animation has no ForcedDuration; not simulated"},
      {counter(R"(,"counter_at":-1)"), w + "no place in its group; not simulated"},
      {counter(R"(,"stun":{"name":"Stun","damage_per_second":5,"hit_frequency_ms":100})"),
       w + "its stun pulses damage or healing; not simulated"},
      {counter(R"(,"stun_time_ms":0)"), "the unit's counter stun: buff Stun without BuffTime"},
  };
  for (const auto& [block, e] : cases)
    EXPECT_EQ(error_of(parry_of(g, buffs, raw<RawParry>(block))), e) << block;
  // The block is valid, but the graph spawns a buff other than the block's Stun and is therefore
  // not accepted as this counter's graph.
  EXPECT_EQ(
      error_of(parry_of(graph(R"({"class_types":["ActionCounter"],"spawns":["BuffType:Other"]})"),
                        buffs, raw<RawParry>(counter()))),
      w + "the graph is not a counter (ActionCounter); not simulated");
}

TEST(ConvertAction, IdleBuff) {
  BuffTable buffs;
  // This converter takes no graph argument, unlike the others tested here; a graph arrives inside
  // the block as action_graph.
  auto idle = [&](std::string_view json) { return idle_buff_of(buffs, raw<RawIdleBuff>(json)); };
  auto own = idle(R"({"buff":{"name":"Shield","damage_reduction":60},"time_ms":50})");
  ASSERT_TRUE(own.ok()) << own.error();
  // A buff with an effect of its own gets a table row, here the first one, 0. The interval stays 0
  // because no area is put down.
  EXPECT_EQ(own->def, (IdleBuffDef{0, 50, 0}));
  EXPECT_FALSE(own->area);
  auto area = idle(
      R"({"buff_name":"Aura","buff":{},"time_ms":50,"area":{"area":"Ring","interval_ms":50}})");
  ASSERT_TRUE(area.ok()) << area.error();
  // An empty buff beside an area gives no row. The area's name is returned next to the def, and
  // its interval goes into the last field.
  EXPECT_EQ(area->def, (IdleBuffDef{std::nullopt, 50, 50}));
  EXPECT_EQ(area->area, std::optional<std::string>("Ring"));
  // A time of 0 is accepted, whereas the -1 below is treated as no time at all.
  EXPECT_EQ(error_of(idle(R"({"buff":{"name":"Shield","damage_reduction":60},"time_ms":0})")),
            "ok");

  // An absent buff and an empty one differ: with buff_name alone the row is missing and the block
  // is refused, while "buff":{} is a row without effects and is valid beside an area. The name in
  // a message comes from buff_name or, where that is absent, from the buff itself, as with Shield.
  const std::pair<std::string, std::string> cases[] = {
      {R"({"buff":{"name":"Shield","damage_reduction":60,"speed_multiplier_raw":10},"time_ms":50})",
       "the unit's idle buff Shield: an idle buff of the unit's own is read for its "
       "DamageReduction "
       "alone, and this row carries another effect; not simulated"},
      {R"({"buff":{"name":"Shield","damage_reduction":60},"time_ms":-1})",
       "the unit's idle buff Shield: no BuffWhenNotAttackingTime; not simulated"},
      {R"({"buff_name":"Aura","time_ms":5})",
       "the unit's idle buff Aura: BuffWhenNotAttacking names no buff row; not simulated"},
      {R"({"buff_name":"Aura","buff":{},"time_ms":5,"action_graph":{"class_types":["A","B"],"spawns":["X:Y"]}})",
       "the unit's idle buff Aura: its OnStartAction runs an action graph this loader does not "
       "read (A, "
       "B; spawns X:Y); not simulated"},
      {R"({"buff_name":"Aura","buff":{"speed_multiplier_raw":5},"time_ms":5,"area":{"area":"R","interval_ms":5}})",
       "the unit's idle buff Aura: a buff with effect columns of its own beside the area its "
       "action puts "
       "down; not simulated"},
      {R"({"buff_name":"Aura","buff":{},"time_ms":5,"area":{"area":"R","interval_ms":0}})",
       "the unit's idle buff Aura: its interval has no positive Interval; not simulated"},
      {R"({"buff_name":"Aura","buff":{},"time_ms":5,"area":{"interval_ms":9}})",
       "the unit's idle buff Aura: its interval spawns no area; not simulated"},
  };
  for (const auto& [json, e] : cases) EXPECT_EQ(error_of(idle(json)), e) << json;
}

TEST(ConvertAction, LifeStateController) {
  const Graph g = graph(R"({"class_types":["ActionGroup"]})");
  // The base block is valid without additions. The cases repeat a key in more to override it, as
  // they do with the counter.
  auto life = [&](std::string_view more) {
    return life_state_of(
        g, raw<RawLifeState>(
               R"({"character":"Gob","number":1,"spawn_interval_ms":2200,"action_delay_ms":1000,
                                    "offset_milli":1200,"offset_angle_deg":20,"object_filter":"DefaultCharacterTargets")" +
               std::string(more) + "}"));
  };
  auto r = life("");
  ASSERT_TRUE(r.ok()) << r.error();
  // The offset of 1200 thousandths is scaled by 18 to 21600.
  EXPECT_EQ(r->def.offset, 21600);
  EXPECT_EQ(r->def.number, 1);
  const std::string w = "the unit's life-state controller: ";
  // Unusable and absent values share one wording: an interval of 0, a delay of -1 and a null angle
  // are all reported as a column the controller does not have.
  const std::pair<std::string, std::string> cases[] = {
      {R"(,"object_filter":"Any")", w + "object filter Some(\"Any\"); not simulated"},
      {R"(,"number":2)", w + "2 units a wave; not simulated"},
      {R"(,"spawn_interval_ms":0)", "the unit's life-state controller has no SpawnInterval"},
      {R"(,"action_delay_ms":-1)", "the unit's life-state controller has no ActionDelay"},
      {R"(,"offset_milli":0)", "the unit's life-state controller has no SpawnOffset"},
      {R"(,"offset_angle_deg":null)",
       "the unit's life-state controller has no SingleDeployOffsetAngle"},
      {R"(,"character":"")", "the unit's life-state controller spawns no character"},
  };
  for (const auto& [more, e] : cases) EXPECT_EQ(error_of(life(more)), e) << more;
  // An empty RawLifeState has no character or interval to pass with, so getting the graph's
  // message shows that the graph is checked first.
  EXPECT_EQ(
      error_of(
          life_state_of(graph(R"({"class_types":["ActionGroup","ActionSpawn"]})"), RawLifeState{})),
      w + "the graph runs more than the controller (ActionGroup, ActionSpawn); not simulated");
}

TEST(ConvertAction, IntervalSpawner) {
  auto spawner = [](std::string_view graph_json, std::string_view more) {
    return interval_spawner_of(
        graph(graph_json),
        raw<RawIntervalSpawner>(
            R"({"character":"Gob","affected_by_spawn_speed":true,"start_counter_at_ms":0,
                                    "interval_ms":5000,"mirrored_x":0,"mirrored_y":-5,"deploy_time_ms":700,
                                    "pause_tags":["NO_SUMMON","UNIT_CUSTOM_TAG_1"])" +
            std::string(more) + "}"));
  };
  const std::string g =
      R"({"class_types":["ActionInterval","ActionSpawnToLocation"],"spawns":["CharacterType:Gob"]})";
  auto r = spawner(g, "");
  ASSERT_TRUE(r.ok()) << r.error();
  const SpawnerDef& d = r->def;
  EXPECT_EQ(d.number, 1);
  // One unit comes per wave, so nothing is spaced within a wave and interval_ms is 0. The block's
  // interval of 5000 becomes the pause between waves instead.
  EXPECT_EQ(d.interval_ms, 0);
  EXPECT_EQ(d.start_time_ms, 0);
  EXPECT_EQ(d.pause_time_ms, 5000);
  EXPECT_EQ(d.source, SpawnerSource::ActionInterval);
  // The mirrored offsets are kept as given, without the scaling by 18 that lengths in thousandths
  // get.
  EXPECT_EQ(d.to_location, (std::pair<std::int32_t, std::int32_t>{0, -5}));
  EXPECT_EQ(d.emit_deploy_ms, 700);
  EXPECT_FALSE(d.below_hp_pct || d.limit || d.radius);

  // The health action is accepted only together with health_pct: this graph passes with 50 and is
  // refused below when the block gives no share.
  const std::string at_health =
      R"({"class_types":["ActionInterval","ActionRunActionAtHealth"],"spawns":["CharacterType:Gob"]})";
  EXPECT_EQ(spawner(at_health, R"(,"health_pct":50)")->def.below_hp_pct, 50);
  const std::string w = "the unit's interval spawner: ";
  // The inner pair is the graph and the extra block members. In the last case the character is
  // empty while the graph still spawns Gob; the refusal is about the character, so that check
  // comes before the spawn is matched with the block.
  const std::pair<std::pair<std::string, std::string>, std::string> cases[] = {
      {{at_health, ""},
       w + "the graph runs more than the interval and its spawn (ActionInterval, "
           "ActionRunActionAtHealth); not simulated"},
      {{at_health, R"(,"health_pct":100)"}, w + "a health share of Some(100); not simulated"},
      {{g, R"(,"pause_tags":["UNIT_CUSTOM_TAG_2"])"},
       w + "pause tag UNIT_CUSTOM_TAG_2; not simulated"},
      {{R"({"spawns":["CharacterType:Imp"]})", ""},
       w + "the graph spawns CharacterType:Imp rather than the block's one character; not "
           "simulated"},
      {{g, R"(,"affected_by_spawn_speed":false)"},
       w + "an interval that does not run at the spawner's SpawnSpeed; not simulated"},
      {{g, R"(,"start_counter_at_ms":-1)"}, "the unit's interval spawner has no StartCounterAt"},
      {{g, R"(,"interval_ms":0)"}, "the unit's interval spawner has no Interval"},
      {{g, R"(,"mirrored_y":null)"}, w + "its spawn has no MirroredX / MirroredY; not simulated"},
      {{g, R"(,"mirrored_x":2)"}, w + "MirroredX 2, an x offset nothing measured; not simulated"},
      {{g, R"(,"deploy_time_ms":-1)"}, w + "DeployTime -1; not simulated"},
      {{g, R"(,"character":"")"}, w + "it spawns no character; not simulated"},
  };
  // Only the extra members are streamed on failure, so cases where they are empty can be told
  // apart only by the expected message.
  for (const auto& [in, e] : cases)
    EXPECT_EQ(error_of(spawner(in.first, in.second)), e) << in.second;
}

}  // namespace

}  // namespace convert_action_test
