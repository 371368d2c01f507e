/*
 * Checks how an area effect record becomes a spell shape, along with references to the units it
 * puts down. An area may land its own hit, once or in pulses, or run a schedule that leads to a
 * child area, a later second strike or spawned units; what cannot be converted must be refused
 * with an exact text. The fixture holds the tables of areas, units and buffs, and a test registers
 * the records a parent names before converting it, because they are looked up during conversion.
 * Shapes nest, so several checks unwrap a fuse or an echo to reach the area inside.
 */
#include "card/convert/convert_area.hpp"

#include <gtest/gtest.h>

#include "convert_support.hpp"

namespace convert_area_test {

namespace {

using namespace convert_support;

// A plain one-shot area, named N, landing 100 on the ground in a radius of 1000.
std::string one_shot(std::string_view name, std::string_view more = "") {
  std::string s = R"({"name":")" + std::string(name) +
                  R"(","radius_milli":1000,"damage":100,"hits_ground":true)";
  // The extra members come last, so a caller can repeat a key to override the base value, as the
  // chain test does with a damage of 0.
  if (!more.empty()) s += "," + std::string(more);
  return s + "}";
}

// Slow changes only the speed, while Burn below pulses damage at its hit frequency. The on-hit
// tests depend on that difference.
const char* SLOW = R"({"name":"Slow","speed_multiplier_raw":-30})";
const char* BURN = R"({"name":"Burn","damage_per_second":40,"hit_frequency_ms":250})";

// GoogleTest builds a new fixture for each TEST_F, so registered records and buff rows do not
// carry over between tests. Within one test they do: repeated convert calls share one buff table,
// and two tests make their own Tables where rows left by earlier calls would matter.
struct AreaTest : ::testing::Test {
  Tables t;
  Result<ShapeRefs> convert(std::string_view json) {
    RawAreaEffect a = raw<RawAreaEffect>(json);
    return convert_area_effect(a, t.buffs, t.ctx());
  }
  std::string error(std::string_view json) { return error_of(convert(json)); }
};

// ---- the dispatcher ----

TEST_F(AreaTest, CollapsesIntoAChildSetOffAtOnce) {
  // The child's life of 1000 ms is what the parent's life is compared with below.
  t.area(R"({"name":"Pulse","radius_milli":500,"hits_ground":true,"hit_speed_ms":100,
             "life_duration_ms":1000,"buff":)" +
         std::string(SLOW) + R"(,"buff_time_ms":200})");
  // This is a printf format: %d takes the parent's life and %s takes extra members for the spawn
  // entry. A literal percent sign in it would have to be doubled.
  const std::string parent =
      R"({"name":"P","life_duration_ms":%d,"schedule":{"root":"Go","entries":[
      {"class":"ActionPlayEffect","cosmetic":true},
      {"class":"ActionSpawn","spawn_type":"AreaEffectType","spawn":"Pulse"%s}]}})";
  // snprintf cuts the text at the buffer's 512 bytes, which would leave broken JSON, so a longer
  // template needs a larger buffer.
  auto make = [&](int life, const char* more) {
    char buf[512];
    std::snprintf(buf, sizeof buf, parent.c_str(), life, more);
    return std::string(buf);
  };
  // A child spawned without delay replaces its parent, as a fuse of 0 around the child's shape.
  // The cosmetic entry does not prevent this. Equal lives of 1000 pass, and a parent life of 999
  // does not.
  auto r = convert(make(1000, ""));
  ASSERT_TRUE(r.ok()) << r.error();
  const auto* fuse = r->shape.get_if<SpellShape::Fuse>();
  ASSERT_TRUE(fuse);
  EXPECT_EQ(fuse->fuse_ms, 0);
  EXPECT_TRUE(fuse->then->is<SpellShape::PulsingAreaEffect>());

  EXPECT_EQ(error(make(999, "")),
            "area effect P spawns Pulse, which outlives its parent; not simulated");
  // A parent that gives no life counts as too short for a child that lives 1000 ms.
  EXPECT_EQ(error(R"({"name":"P","schedule":{"root":"Go","entries":[
      {"class":"ActionSpawn","spawn_type":"AreaEffectType","spawn":"Pulse"}]}})"),
            "area effect P spawns Pulse, which outlives its parent; not simulated");
  EXPECT_EQ(error(R"({"name":"P","schedule":{"root":"Go","entries":[
      {"class":"ActionSpawn","spawn_type":"AreaEffectType","spawn":"Gone"}]}})"),
            "area effect P's action Go spawns Gone, which has no area_effect_objects record");
  // With a delay it is no collapse; the parent then has nothing of its own to land.
  EXPECT_EQ(error(make(1000, R"(,"delay_ms":50)")),
            "area effect P carries no damage, buff or pushback: its mechanic is an action graph "
            "this loader does not read");
}

TEST_F(AreaTest, CollapseChildErrorsAreWrapped) {
  // The three children fail for different reasons: Twice breaks a column rule, Shy runs a graph
  // the loader does not read, and Strike has a shape that cannot stand in for the parent.
  t.area(R"({"name":"Twice","radius_milli":500,"hits_ground":true,"only_enemies":true,
             "only_own_troops":true,"damage":1})");
  t.area(one_shot("Shy", R"("action_graph":{"class_types":["ActionX"],"mechanic":true})"));
  t.area(R"({"name":"Strike","hit_biggest_targets":true,"hit_speed_ms":100,"life_duration_ms":500,
             "radius_milli":100,"only_enemies":true,"hits_ground":true,
             "projectile":{"name":"Bolt","damage":10,"speed":500}})");
  auto parent = [](std::string_view child) {
    return R"({"name":"P","schedule":{"root":"Go","entries":[{"class":"ActionSpawn","spawn_type":"AreaEffectType","spawn":")" +
           std::string(child) + R"("}]}})";
  };
  // An error from converting the child keeps its full text and gets the names of parent and child
  // in front.
  EXPECT_EQ(error(parent("Twice")),
            "area effect P spawns Twice: area effect Twice is both OnlyEnemies and OnlyOwnTroops");
  EXPECT_EQ(error(parent("Shy")),
            "area effect P spawns Shy: area effect Shy runs an action graph this loader does not "
            "read (ActionX)");
  // Strike lives 500 ms and the parent gives no life, yet the shape is what is reported, so it is
  // checked before the lives are compared.
  EXPECT_EQ(error(parent("Strike")),
            "area effect P spawns Strike, which is neither a one-shot nor a pulsing area; not "
            "simulated");
}

TEST_F(AreaTest, SpawnSchedules) {
  auto area = [](int life, const std::string& entries) {
    return R"({"name":"Grave","life_duration_ms":)" + std::to_string(life) +
           R"(,"schedule":{"root":"Go","entries":[)" + entries + "]}}";
  };
  // Builds one unit spawn. An empty place leaves the position out altogether. An empty action
  // leaves the entry unnamed, and messages then call it by its index, as in "entry 0".
  auto entry = [](int delay, std::string_view place, std::string_view action = "") {
    std::string e =
        R"({"class":"ActionSpawnToLocation","spawn_type":"CharacterType","spawn":"Bones","use_deploy":true,"delay_ms":)" +
        std::to_string(delay);
    if (!place.empty()) e += "," + std::string(place);
    if (!action.empty()) e += R"(,"action":")" + std::string(action) + "\"";
    return e + "}";
  };
  // Only x is given, so y is 0 in the expected offset.
  const std::string rel = R"("relative":{"x":-1})";
  // This is the other way to give a position, with one expression per axis. An entry must use
  // either this pair or relative; both together, or neither, are refused below.
  const std::string walls =
      R"("x":{"form":"nearer_wall_mirror","offset_milli":-3500},"y":{"form":"team_y_direction","offset_milli":0})";

  // The valid schedule uses both kinds of position and puts the second spawn at 4999 ms, the last
  // one inside a life of 5000. The cosmetic entry is dropped, which leaves two.
  auto r = convert(area(5000, entry(0, rel, "First") + "," + entry(4999, walls) +
                                  R"(,{"class":"ActionPlayEffect","cosmetic":true})"));
  ASSERT_TRUE(r.ok()) << r.error();
  const auto* s = r->shape.get_if<SpellShape::ScheduledArea>();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->life_ms, 5000);
  ASSERT_EQ(s->schedule.size(), 2u);
  EXPECT_EQ(s->schedule[0].offset, SpawnOffset(SpawnOffset::Relative{-1, 0}));
  // The wall offset is in thousandths and is scaled by 18, so -3500 becomes -63000. The relative x
  // of -1 above is kept as given.
  EXPECT_EQ(s->schedule[1].offset, SpawnOffset(SpawnOffset::MirroredToWall{-63000, 0}));
  EXPECT_EQ(s->schedule[1].delay_ms, 4999);
  // The row stays open in the shape. The unit's name goes into refs instead, keyed by the entry's
  // index in the schedule, so each name can be matched to its entry.
  EXPECT_EQ(s->schedule[1].unit, NO_ROW);
  EXPECT_EQ(s->schedule[1].via, SpawnVia::Action);
  EXPECT_EQ(r->refs,
            (UnitRefList{{UnitUse::Scheduled(0), "Bones"}, {UnitUse::Scheduled(1), "Bones"}}));

  std::string many;
  // Delays of 0 to 31 keep each entry inside the life, so the count alone is tested: 32 pass and a
  // 33rd is refused.
  for (int i = 0; i < 32; ++i) many += (i ? "," : "") + entry(i, rel);
  EXPECT_EQ(error(area(5000, many)), "ok");
  EXPECT_EQ(error(area(5000, many + "," + entry(40, rel))),
            "area effect Grave: a spawn schedule of 33 entries (at most 32); not simulated");

  // A spawn due exactly when the life ends is already outside it, as is one before 0. The last
  // entry has no unit, position or UseDeploy, yet its unread members are what is reported, so
  // those are checked first.
  const std::pair<std::string, std::string> refusals[] = {
      {entry(5000, rel), "its action entry 0 is due at 5000 ms, outside the area's life of 5000"},
      {entry(-1, rel, "Early"),
       "its action Early is due at -1 ms, outside the area's life of 5000"},
      {entry(0, ""),
       "its action entry 0 places Bones by neither both position expressions nor a "
       "RelativeX"},
      {entry(0, rel + "," + walls),
       "its action entry 0 places Bones by neither both position "
       "expressions nor a RelativeX"},
      {entry(0, R"("x":{"form":"nearer_wall_mirror","offset_milli":1},"y":{"form":"team_y"})"),
       "its action entry 0 has a position expression of a form this loader does not read"},
      {R"({"class":"ActionSpawnToLocation","spawn_type":"CharacterType","spawn":"Bones","relative":{}})",
       "its action entry 0 puts Bones down without UseDeploy"},
      {R"({"class":"ActionSpawnToLocation","spawn_type":"CharacterType","unread":["a","b"]})",
       "its action entry 0 carries a, b"},
  };
  for (const auto& [e, reason] : refusals)
    EXPECT_EQ(error(area(5000, e)), "area effect Grave: " + reason + "; not simulated") << e;
  // The label counts the non-cosmetic entries only.
  EXPECT_EQ(error(area(5000, R"({"class":"ActionPlayEffect","cosmetic":true},)" + entry(0, rel) +
                                 "," + entry(5000, rel))),
            "area effect Grave: its action entry 1 is due at 5000 ms, outside the area's life of "
            "5000; not simulated");
  // Due times are checked against the area's life, so a schedule of unit spawns cannot do without
  // one.
  EXPECT_EQ(error(R"({"name":"Grave","schedule":{"entries":[)" + entry(0, rel) + "]}}"),
            "area effect Grave: a spawn schedule with no LifeDuration; not simulated");
  // The hits_air flag is enough to count as a hit of the area's own, even with no damage and no
  // radius.
  EXPECT_EQ(
      error(R"({"name":"Grave","life_duration_ms":900,"hits_air":true,"schedule":{"entries":[)" +
            entry(0, rel) + "]}}"),
      "area effect Grave: an area whose actions put units down also lands something of its "
      "own; not simulated");
}

TEST_F(AreaTest, EchoStrikesOnceMore) {
  // Again is the second strike. Fizz has neither a hit nor an action graph, so it is left out when
  // the children are counted; the parent can name both and still become an echo.
  t.area(one_shot("Again"));
  t.area(R"({"name":"Glow","action_graph":{"class_types":["ActionPlayEffect"]}})");
  t.area(R"({"name":"Fizz"})");
  auto parent = [](int life, int due) {
    return one_shot("Quake", R"("life_duration_ms":)" + std::to_string(life) +
                                 R"(,"schedule":{"root":"Go","entries":[
        {"class":"ActionSpawn","spawn_type":"AreaEffectType","spawn":"Fizz"},
        {"class":"ActionSpawn","spawn_type":"AreaEffectType","spawn":"Again","delay_ms":)" +
                                 std::to_string(due) + "}]}");
  };
  // The result nests three shapes: the echo with the parent's own hit, a fuse of 1450 ms, and the
  // child's area inside it.
  auto r = convert(parent(5000, 1450));
  ASSERT_TRUE(r.ok()) << r.error();
  const auto* echo = r->shape.get_if<SpellShape::Echo>();
  ASSERT_TRUE(echo);
  EXPECT_EQ(echo->hit.damage, 100);
  const auto* fuse = echo->then->get_if<SpellShape::Fuse>();
  ASSERT_TRUE(fuse);
  EXPECT_EQ(fuse->fuse_ms, 1450);
  EXPECT_TRUE(fuse->then->is<SpellShape::AreaEffect>());
  EXPECT_TRUE(r->refs.empty());

  // The second strike must fall before the life ends, so 1450 in a life of 1450 is too late.
  EXPECT_EQ(error(parent(1450, 1450)),
            "area effect Quake strikes again at 1450 ms, outside its life; not simulated");
  EXPECT_EQ(
      error(one_shot(
          "Quake",
          R"("schedule":{"entries":[{"class":"ActionSpawn","spawn_type":"AreaEffectType","spawn":"Lost","delay_ms":5}]})")),
      "area effect Quake spawns Lost, which has no area_effect_objects record");
  // A child that lands nothing but has a graph of its own is kept: two kept children, no echo.
  EXPECT_EQ(error(one_shot("Quake", R"("schedule":{"entries":[
        {"class":"ActionSpawn","spawn_type":"AreaEffectType","spawn":"Glow","delay_ms":5},
        {"class":"ActionSpawn","spawn_type":"AreaEffectType","spawn":"Again","delay_ms":9}]})")),
            "ok");
}

TEST_F(AreaTest, BottlesSetTheirAreaOffAfterTheirFuse) {
  // RageBottle and LostBottle come from the buildings table and have a deploy time and a death
  // area. Barrel has the last two but no buildings entry, which makes it the counterexample.
  t.unit("RageBottle", R"({"name":"RageBottle","source_table":"buildings","deploy_time_ms":500,
                           "death_area_effect":"Rage","raw":{}})");
  t.unit("LostBottle", R"({"name":"LostBottle","source_table":"buildings","deploy_time_ms":500,
                           "death_area_effect":"Nowhere"})");
  t.unit("Barrel", R"({"name":"Barrel","deploy_time_ms":500,"death_area_effect":"Rage"})");
  t.area(R"({"name":"Rage","radius_milli":5000,"hits_ground":true,"hits_air":true,
             "buff":{"name":"Rage","speed_multiplier_raw":135},"buff_time_ms":2000})");
  auto spell_area = [](std::string_view unit) {
    return R"({"name":"RageSpell","schedule":{"root":"Go","entries":[{"class":"ActionSpawn","spawn_type":"CharacterType","spawn":")" +
           std::string(unit) + R"("}]}})";
  };
  // The bottle is replaced by its death area. Its deploy time of 500 becomes the fuse, and no unit
  // reference remains, so the bottle itself needs no row in the result.
  auto r = convert(spell_area("RageBottle"));
  ASSERT_TRUE(r.ok()) << r.error();
  const auto* fuse = r->shape.get_if<SpellShape::Fuse>();
  ASSERT_TRUE(fuse);
  EXPECT_EQ(fuse->fuse_ms, 500);
  ASSERT_TRUE(fuse->then->is<SpellShape::AreaEffect>());
  EXPECT_TRUE(r->refs.empty());
  EXPECT_EQ(error(spell_area("LostBottle")),
            "area effect RageSpell puts down LostBottle, whose area Nowhere has no "
            "area_effect_objects record");
  // A troop is no bottle: the area is read for its own hit.
  EXPECT_EQ(error(spell_area("Barrel")),
            "area effect RageSpell carries no damage, buff or pushback: its mechanic is an action "
            "graph this loader does not read");
  // bottle_of returns no value both for a troop and for an unknown name, so its result alone does
  // not tell the two apart.
  EXPECT_EQ(bottle_of(t.units, "RageBottle"), (Bottle{"Rage", 500}));
  EXPECT_EQ(bottle_of(t.units, "Barrel"), std::nullopt);
  EXPECT_EQ(bottle_of(t.units, "Nobody"), std::nullopt);
}

TEST_F(AreaTest, AChainOfAreasThatNameEachOtherIsRefused) {
  // A names itself as its child, so following the names without a depth limit would never end.
  t.area(
      R"({"name":"A","radius_milli":500,"hits_ground":true,"hit_speed_ms":100,"life_duration_ms":900,
             "buff":{"speed_multiplier_raw":-10},"buff_time_ms":100,"spawn_area_effect_object":"A"})");
  // The damage of 0 overrides the helper's 100, since a pulsing area that deals damage of its own
  // is refused for that.
  const std::string e =
      error(one_shot("Top", R"("hit_speed_ms":100,"damage":0,"life_duration_ms":900,
             "buff":{"speed_multiplier_raw":-10},"buff_time_ms":100,"spawn_area_effect_object":"A")"));
  // Only this part is matched, because the text also carries the names of the areas passed on the
  // way down.
  EXPECT_NE(e.find("sets off areas more than 16 deep; not simulated"), std::string::npos) << e;
}

// ---- the area's own hits ----

TEST_F(AreaTest, ColumnsOfTheHit) {
  // A pushback of 0 gives no knockback, and an absent crown tower percent counts as 100. The
  // radius of 1000 thousandths is scaled by 18 to 18000.
  auto r =
      convert(one_shot("Zap", R"("only_enemies":true,"pushback_milli":0,"ignore_buildings":true,
                                     "cap_buff_time_to_area_effect_time":true,"controls_buff":true)"));
  ASSERT_TRUE(r.ok()) << r.error();
  const SpellHit& h = r->shape.get_if<SpellShape::AreaEffect>()->hit;
  EXPECT_EQ(h.damage, 100);
  EXPECT_EQ(h.crown_pct, 100);
  EXPECT_EQ(h.radius, 18000);
  EXPECT_TRUE(h.hits_ground && !h.hits_air && h.only_enemies && h.ignore_buildings);
  EXPECT_TRUE(h.caps_buff_time && h.controls_buff);
  EXPECT_FALSE(h.knockback);
  auto pushed = convert(one_shot("Log", R"("pushback_milli":700,"crown_tower_damage_percent":25)"));
  ASSERT_TRUE(pushed.ok());
  // The knockback is scaled in the same way: 700 times 18 gives 12600.
  const SpellHit& p = pushed->shape.get_if<SpellShape::AreaEffect>()->hit;
  EXPECT_EQ(p.knockback, (KnockbackDef{12600, false}));
  EXPECT_EQ(p.crown_pct, 25);
  // A pushback of 0 still counts as something the area carries.
  EXPECT_EQ(error(R"({"name":"Nudge","radius_milli":100,"hits_ground":true,"pushback_milli":0})"),
            "ok");
}

TEST_F(AreaTest, PulseRules) {
  // This fragment has no trailing comma, so it has to be the last member passed to pulsing.
  const std::string slow = std::string(R"("buff":)") + SLOW + R"(,"buff_time_ms":300)";
  auto pulsing = [&](std::string_view more) {
    // The base members end with a comma, so more must not be empty.
    return R"({"name":"Ice","radius_milli":1000,"hits_ground":true,"hit_speed_ms":500,)" +
           std::string(more) + "}";
  };
  // A damage of 0 counts as none, so this area passes where 50 is refused below. Slow is the first
  // buff in this test's table, which gives row 0.
  auto r = convert(pulsing(R"("life_duration_ms":4000,"damage":0,)" + slow));
  ASSERT_TRUE(r.ok()) << r.error();
  const auto* p = r->shape.get_if<SpellShape::PulsingAreaEffect>();
  ASSERT_TRUE(p);
  EXPECT_EQ(p->life_ms, 4000);
  EXPECT_EQ(p->hit_speed_ms, 500);
  EXPECT_EQ(p->hit.buff, (BuffApply{0, 300}));
  EXPECT_EQ(error(pulsing(R"("life_duration_ms":4000,"damage":50,)" + slow)),
            "pulsing area effect Ice deals its own Damage every HitSpeed; not simulated");
  // Once a hit speed makes the area pulse, it needs both a buff to apply and a life; leaving out
  // either is refused.
  EXPECT_EQ(error(pulsing(R"("life_duration_ms":4000)")),
            "pulsing area effect Ice pulses no buff: its mechanic is not in the columns");
  EXPECT_EQ(error(pulsing(slow)), "pulsing area effect Ice without LifeDuration");

  // A one-hit area whose hit speed is its life may carry its own damage.
  RawAreaEffect once = raw<RawAreaEffect>(pulsing(R"("life_duration_ms":500,"damage":50,)" + slow));
  // The last argument allows the exception. The record is the same in both calls, with hit speed
  // and life both at 500, which leaves room for a single hit.
  EXPECT_EQ(error_of(area_effect_shape_hits(once, t.buffs, t.ctx(), true)), "ok");
  EXPECT_EQ(error_of(area_effect_shape_hits(once, t.buffs, t.ctx(), false)),
            "pulsing area effect Ice deals its own Damage every HitSpeed; not simulated");
}

TEST_F(AreaTest, OnHitBuffs) {
  // The extra members go in front of on_hit and must bring their own trailing comma. The time
  // belongs to the position: the first entry has 1000 ms and the second 2000, whichever buff is
  // placed there.
  auto hanging = [](std::string_view first, std::string_view second, std::string_view more = "") {
    return R"({"name":"Cloud","radius_milli":1000,"hits_ground":true,"damage":0,)" +
           std::string(more) + R"("on_hit":{"root":"Hit","entries":[
        {"class":"ActionSpawn","spawn_type":"BuffType","spawn":"a","spawn_time_ms":1000,"buff":)" +
           std::string(first) + R"(},
        {"class":"ActionSpawn","spawn_type":"BuffType","spawn":"b","spawn_time_ms":2000,"buff":)" +
           std::string(second) + "}]}}";
  };
  // Both orders must fill the same slots: the buff that pulses ends up in buff and the other in
  // buff2. Each keeps the time of its entry, so Burn has 1000 ms when listed first and 2000 when
  // listed second.
  for (bool burn_first : {true, false}) {
    // New tables for each order keep the rows of the first pass out of the second.
    Tables fresh;
    RawAreaEffect a = raw<RawAreaEffect>(burn_first ? hanging(BURN, SLOW) : hanging(SLOW, BURN));
    auto r = convert_area_effect(a, fresh.buffs, fresh.ctx());
    ASSERT_TRUE(r.ok()) << r.error();
    const SpellHit& h = r->shape.get_if<SpellShape::AreaEffect>()->hit;
    ASSERT_TRUE(h.buff && h.buff2);
    // The table knows the buff by the name in its row, Burn, and not by the spawn name a or b.
    EXPECT_EQ(fresh.buffs.names(h.buff->buff), (std::vector<std::string>{"Burn"}));
    EXPECT_EQ(fresh.buffs.names(h.buff2->buff), (std::vector<std::string>{"Slow"}));
    EXPECT_EQ(h.buff->time_ms, burn_first ? 1000 : 2000);
  }
  // There is one slot for a pulsing buff, so two of them do not fit.
  EXPECT_EQ(error(hanging(BURN, BURN)),
            "area effect Cloud: its hit action Hit hangs two buffs that pulse; not simulated");
  // The area's own Slow also lacks a buff time, which is an error in itself, but the clash with
  // the hit action is reported first.
  EXPECT_EQ(error(hanging(SLOW, SLOW, std::string(R"("buff":)") + SLOW + ",")),
            "area effect Cloud: its hit action Hit hangs its buffs beside the area's own Buff; not "
            "simulated");
  // This action has no root, so its name is empty and the message contains two spaces in a row.
  EXPECT_EQ(error(R"({"name":"Cloud","radius_milli":1,"hits_ground":true,"on_hit":{"entries":[
        {"class":"ActionSpawn","spawn_type":"BuffType","spawn":"a","delay_ms":10,"unread":["x"]}]}})"),
            "area effect Cloud: its hit action  runs ActionSpawn (x); not simulated");
  EXPECT_EQ(
      error(R"({"name":"Cloud","radius_milli":1,"hits_ground":true,"on_hit":{"root":"H","entries":[
        {"class":"ActionSpawn","spawn_type":"BuffType","spawn":"a"}]}})"),
      "area effect Cloud: its hit action H spawns buff a with no buff row");
  // The graph's roots name an OnHitAction but there is no on_hit block, so the area is refused
  // although it has a radius, a target and damage.
  EXPECT_EQ(error(R"({"name":"Cloud","radius_milli":1,"hits_ground":true,"damage":5,
        "action_graph":{"roots":{"OnHitAction":"H"}}})"),
            "area effect Cloud applies its hit through an action this loader does not read");
}

TEST_F(AreaTest, ColumnRules) {
  // Neighbouring cases mark limits: a BuffNumber of 1 passes and 2 does not, and for own troops a
  // speed change of -99 passes while -100 counts as holding them still. Y is not registered, yet
  // the refusal is about the spawn itself, so a one-shot's child is refused without a lookup.
  const std::pair<std::string, std::string> cases[] = {
      {one_shot("X", R"("only_enemies":true,"only_own_troops":true)"),
       "area effect X is both OnlyEnemies and OnlyOwnTroops"},
      {one_shot("X", R"("buff_number":2)"), "area effect X: BuffNumber 2 is not simulated"},
      {one_shot("X", R"("buff_number":1)"), "ok"},
      {one_shot("X", R"("maximum_targets":3)"),
       "area effect X with targets / projectile / spawn is not simulated"},
      {R"({"name":"X","radius_milli":100,"damage":5})",
       "area effect X hits neither ground nor air"},
      {R"({"name":"X","damage":5,"hits_air":true})", "area effect X without radius"},
      {one_shot("X", R"("spawn_area_effect_object":"Y")"),
       "one-shot area effect X spawns area effect Y; not simulated"},
      {one_shot("X", std::string(R"("only_own_troops":true,"buff_time_ms":100,"buff":)") +
                         R"({"speed_multiplier_raw":-100})"),
       "own-troop area effect X holds its own side still; its mechanic is not in the columns"},
      {one_shot("X", std::string(R"("only_own_troops":true,"buff_time_ms":100,"buff":)") +
                         R"({"speed_multiplier_raw":-99})"),
       "ok"},
      {one_shot("X", std::string(R"("buff":)") + SLOW),
       "area effect X: buff Slow without BuffTime"},
  };
  for (const auto& [area, e] : cases) EXPECT_EQ(error(area), e) << area;

  // The ground-and-air rule comes before the own buff is interned.
  Tables fresh;
  RawAreaEffect a = raw<RawAreaEffect>(R"({"name":"X","radius_milli":1,"buff_time_ms":9,"buff":)" +
                                       std::string(SLOW) + "}");
  EXPECT_EQ(error_of(convert_area_effect(a, fresh.buffs, fresh.ctx())),
            "area effect X hits neither ground nor air");
  // A refusal at this point must leave the table empty, otherwise a rejected area would shift the
  // rows of buffs added after it.
  EXPECT_EQ(fresh.buffs.size(), 0u);
}

TEST_F(AreaTest, PulsingAreaWithAOneShotChild) {
  t.area(one_shot("Spark"));
  // Buzz pulses, which makes it the wrong kind of child for spawn_area_effect_object. A collapse,
  // by contrast, accepts a pulsing child.
  t.area(
      R"({"name":"Buzz","radius_milli":100,"hits_ground":true,"hit_speed_ms":50,"life_duration_ms":100,
             "buff":{"speed_multiplier_raw":-5},"buff_time_ms":50})");
  auto parent = [](std::string_view child) {
    return R"({"name":"Storm","radius_milli":1000,"hits_ground":true,"hit_speed_ms":500,"life_duration_ms":3000,
               "buff":{"speed_multiplier_raw":-20},"buff_time_ms":500,"spawn_area_effect_object":")" +
           std::string(child) + "\"}";
  };
  auto r = convert(parent("Spark"));
  ASSERT_TRUE(r.ok()) << r.error();
  const auto* p = r->shape.get_if<SpellShape::PulsingAreaEffect>();
  ASSERT_TRUE(p && p->child);
  // The child is an optional that holds a handle to a shape, hence the two dereferences. The
  // assertion before it makes sure the optional is set.
  EXPECT_TRUE((*p->child)->is<SpellShape::AreaEffect>());
  EXPECT_EQ(error(parent("Buzz")),
            "area effect Storm spawns area effect Buzz whose shape is not a one-shot area; not "
            "simulated");
  EXPECT_EQ(error(parent("Gone")),
            "area effect Storm spawns Gone, which has no area_effect_objects record");
  // Bad has a radius but nothing to land, so converting it fails, and its message is wrapped with
  // both names just as for a collapsed child.
  t.area(R"({"name":"Bad","radius_milli":1})");
  EXPECT_EQ(
      error(parent("Bad")),
      "area effect Storm spawns Bad: area effect Bad carries no damage, buff or pushback: its "
      "mechanic is an action graph this loader does not read");
}

}  // namespace

}  // namespace convert_area_test
