/*
 * Checks the converters that turn single JSON blocks of a unit row, such as dash, charge, spawner,
 * mana or combo, into game definitions. Each test parses JSON text into a Raw struct, hands it to
 * one converter and compares the definition, or the exact error text, with what is expected. Many
 * distances given in milli come out multiplied by 18, so 1000 becomes 18000. Where a block names
 * another unit, the definition holds NO_ROW and the name travels beside it in the result. The
 * error tables also pin the order of checks, because a row that breaks several rules must report
 * one particular message.
 */
#include "card/convert/convert_blocks.hpp"

#include <gtest/gtest.h>

#include "convert_support.hpp"

namespace convert_blocks_test {

namespace {

using namespace convert_support;

// Reduces a result to text that can be compared: the error message, or "ok" when the conversion
// succeeded. A row that converts by mistake then shows up as a plain string mismatch, with no need
// to read an error that is not there.
template <class R>
std::string err_or_ok(const R& r) {
  return error_of(r);
}

// Covers the full dash block, the absent block, equal range limits and each rejected column.
TEST(ConvertBlocks, Dash) {
  auto dash = [](std::string_view json, CardKind k = CardKind::Troop) {
    return convert_dash(raw<RawDash>(json), k);
  };
  // Holds the required dash columns without the enclosing braces, so a case can append one
  // optional member and close the object itself. None of the optional members used below is in
  // here, which keeps keys from appearing twice.
  const std::string full =
      R"("damage":200,"min_range_milli":3500,"max_range_milli":6000,"cooldown_ms":800,"speed":500)";
  auto r = dash("{" + full + R"(,"radius_milli":1000,"pushback_milli":800,"landing_time_ms":200})");
  ASSERT_TRUE(r.ok()) << r.error();
  // The ranges and the radius are scaled (3500 * 18 = 63000, 6000 * 18 = 108000, 1000 * 18 =
  // 18000), but the pushback of 800 stays 800 and is not turned into 14400. The two nullopt
  // members belong to optional columns that the row leaves out.
  EXPECT_EQ(r.value(),
            (DashDef{200, 63000, 108000, 800, 18000, 800, std::nullopt, 500, std::nullopt, 200}));
  // A missing block is a success with an empty value, so a unit that has no dash needs no special
  // case in the caller.
  EXPECT_FALSE(convert_dash(std::nullopt, CardKind::Troop).value());
  // Equal minimum and maximum ranges are accepted; the table below shows that the minimum has to
  // exceed the maximum before the row fails.
  EXPECT_TRUE(
      dash(
          R"({"damage":1,"min_range_milli":3500,"max_range_milli":3500,"cooldown_ms":1,"speed":1})")
          .ok());

  // Rows with several gaps fix the order of the checks. The second one also lacks a maximum range,
  // a cooldown and a speed, yet the message must be about the minimum range. A JSON null speed
  // counts as a missing one.
  const std::pair<std::string, std::string> cases[] = {
      {R"({})", "dash: no DashDamage"},
      {R"({"damage":1,"min_range_milli":0})", "dash: DashMinRange 0 is not positive"},
      {R"({"damage":1,"min_range_milli":1,"max_range_milli":1,"cooldown_ms":1,"speed":null})",
       "dash: no JumpSpeed"},
      {R"({"damage":1,"min_range_milli":3500,"max_range_milli":3000,"cooldown_ms":1,"speed":1})",
       "dash: DashMinRange 3500 is beyond DashMaxRange 3000"},
      {"{" + full + R"(,"immune_to_damage_time_ms":0})",
       "dash: DashImmuneToDamageTime 0 is not positive"},
      {"{" + full + R"(,"pushback_milli":-1})", "dash: DashPushBack -1 is not positive"},
  };
  for (const auto& [json, e] : cases) EXPECT_EQ(err_or_ok(dash(json)), e) << json;
  // The block itself is complete here, so the card kind is the sole reason for the refusal.
  EXPECT_EQ(err_or_ok(dash("{" + full + "}", CardKind::Building)),
            "dash block on a Building; only a troop dashes");
}

TEST(ConvertBlocks, JumpChargeAndHook) {
  // A height of 0 is valid and is kept as given; the limit lies at the first negative value, as
  // the next check shows.
  EXPECT_EQ(convert_jump(raw<RawJump>(R"({"speed":160,"height_raw":0})"), CardKind::Troop).value(),
            (JumpDef{160, 0}));
  EXPECT_EQ(
      err_or_ok(convert_jump(raw<RawJump>(R"({"speed":160,"height_raw":-1})"), CardKind::Troop)),
      "jump: JumpHeight -1 is negative");
  EXPECT_EQ(err_or_ok(convert_jump(raw<RawJump>(R"({"height_raw":3})"), CardKind::Troop)),
            "jump: no JumpSpeed");
  EXPECT_EQ(
      err_or_ok(convert_jump(raw<RawJump>(R"({"speed":160,"height_raw":3})"), CardKind::Building)),
      "jump block on a Building; only a troop jumps");

  // The charge range comes from a raw column and stays 250 instead of being multiplied by 18. The
  // definition lists the range first, then the special damage and the multiplier, which is not the
  // order of the JSON.
  EXPECT_EQ(
      convert_charge(
          raw<RawCharge>(
              R"({"damage_special":300,"charge_range_raw":250,"charge_speed_multiplier_percent":200})"),
          CardKind::Troop)
          .value(),
      (ChargeDef{250, 300, 200}));
  EXPECT_EQ(err_or_ok(convert_charge(
                raw<RawCharge>(R"({"damage_special":300,"charge_range_raw":0})"), CardKind::Troop)),
            "charge: ChargeRange 0 is not positive");
  EXPECT_EQ(
      err_or_ok(convert_charge(
          raw<RawCharge>(
              R"({"damage_special":300,"charge_range_raw":1,"charge_speed_multiplier_percent":1})"),
          CardKind::Spell)),
      "charge block on a Spell; only a troop charges");

  auto hook = [](std::string_view json, CardKind k = CardKind::Troop) {
    return convert_special(raw<RawSpecial>(json), k);
  };
  const std::string ok =
      R"("range_milli":7000,"load_time_ms":1000,"projectile":{"speed":900},"drag_margin_milli":500)";
  // A negative minimum range is clamped to 0 and not rejected, unlike a negative drag margin. The
  // other distances scale as usual: 7000 * 18 = 126000 and 500 * 18 = 9000.
  EXPECT_EQ(hook("{" + ok + R"(,"min_range_milli":-100})").value(),
            (SpecialDef{126000, 0, 1000, 900, 9000}));
  EXPECT_EQ(hook("{" + ok + R"(,"min_range_milli":2000})").value()->min_range, 36000);
  // The special projectile must have a positive speed and carry no damage. A damage of 0 counts as
  // none, so the fourth row passes that check and fails later, on the missing drag margin.
  const std::pair<std::string, std::string> cases[] = {
      {R"({"range_milli":7000,"load_time_ms":1000})", "special: no ProjectileSpecial row"},
      {R"({"range_milli":7000,"load_time_ms":1000,"projectile":{"speed":0}})",
       "special: the special projectile's Speed 0 is not positive"},
      {R"({"range_milli":7000,"load_time_ms":1000,"projectile":{"speed":9,"damage":3}})",
       "special: the special projectile carries damage or a buff; not simulated"},
      {R"({"range_milli":7000,"load_time_ms":1000,"projectile":{"speed":9,"damage":0}})",
       "special: no DragMargin"},
      {R"({"range_milli":7000,"load_time_ms":1000,"projectile":{"speed":9},"drag_margin_milli":-1})",
       "special: DragMargin -1 is negative"},
      {R"({"load_time_ms":1000})", "special: no SpecialRange"},
  };
  for (const auto& [json, e] : cases) EXPECT_EQ(err_or_ok(hook(json)), e) << json;
  EXPECT_EQ(err_or_ok(hook("{" + ok + "}", CardKind::Building)),
            "special block on a Building; only a troop hooks");
}

TEST(ConvertBlocks, AttachedRiders) {
  auto attach = [](std::string_view json) { return convert_attach(raw<RawSpawner>(json)); };
  // Eight riders is the largest count shown to pass; nine is refused below even though a radius is
  // given.
  auto eight = attach(R"({"character":"Imp","number":8,"radius_milli":500,"attach":true})");
  ASSERT_TRUE(eight.ok());
  EXPECT_EQ(eight.value()->def, (AttachDef{NO_ROW, 8, 9000}));
  EXPECT_EQ(eight.value()->unit, "Imp");
  // A single rider needs no radius, and the definition then records that it was absent. The
  // converter also accepts the block without the attach flag, so telling riders from a periodic
  // spawner is left to the caller.
  EXPECT_EQ(attach(R"({"character":"Imp","number":1})").value()->def,
            (AttachDef{NO_ROW, 1, std::nullopt}));
  // From two riders on, a radius is required and has to be positive. A count of 0 is reported as a
  // missing SpawnNumber, not as one out of range, and a spawn limit is refused because riders do
  // not repeat.
  const std::pair<std::string, std::string> cases[] = {
      {R"({"number":1})", "an attached-rider block with no SpawnCharacter"},
      {R"({"character":"Imp","number":9,"radius_milli":500})",
       "attached rider Imp: SpawnNumber 9 out of range"},
      {R"({"character":"Imp","number":2})",
       "attached rider Imp: 2 riders on one mount (SpawnNumber 2) with no SpawnRadius is not "
       "simulated"},
      {R"({"character":"Imp","number":2,"radius_milli":0})",
       "attached rider Imp: SpawnRadius 0 out of range"},
      {R"({"character":"Imp","number":0})", "attached rider Imp: no SpawnNumber"},
      {R"({"character":"Imp","number":1,"limit":3})",
       "attached rider Imp: a periodic cadence (SpawnPauseTime, SpawnInterval, SpawnStartTime or "
       "SpawnLimit) is not simulated"},
  };
  for (const auto& [json, e] : cases) EXPECT_EQ(err_or_ok(attach(json)), e) << json;
}

TEST(ConvertBlocks, PeriodicSpawner) {
  auto spawner = [](std::string_view json) { return convert_spawner(raw<RawSpawner>(json)); };
  // A character with neither a count nor a pause is treated as no spawner at all. Adding just one
  // of the two turns the block into an error, as the table below shows.
  EXPECT_FALSE(spawner(R"({"character":"Skel"})").value());
  EXPECT_FALSE(spawner(R"({})").value());
  auto r = spawner(
      R"({"character":"Skel","number":4,"pause_time_ms":7000,"radius_milli":1000,"start_time_ms":0})");
  ASSERT_TRUE(r.ok()) << r.error();
  const SpawnerDef& d = r.value()->def;
  EXPECT_EQ(d.number, 4);
  // The interval column was left out and becomes 0, whereas the start time of 0 below was given
  // explicitly.
  EXPECT_EQ(d.interval_ms, 0);
  EXPECT_EQ(d.pause_time_ms, 7000);
  EXPECT_EQ(d.radius, 18000);
  EXPECT_EQ(d.start_time_ms, 0);
  EXPECT_EQ(d.source, SpawnerSource::Columns);
  // These extras stay unset for a spawner built from plain columns. The health limit, for one, is
  // filled when a card's interval spawner supplies it.
  EXPECT_FALSE(d.to_location || d.emit_deploy_ms || d.below_hp_pct);
  // The range error prints every column whichever one is at fault, with optional ones written as
  // Some(n) or None. In the last row the interval was absent and prints as 0, while the absent
  // start time prints as None.
  const std::pair<std::string, std::string> cases[] = {
      {R"({"number":2})", "spawner block with Spawn* columns but no SpawnCharacter"},
      {R"({"character":"Skel","number":2})", "spawner Skel: no SpawnPauseTime"},
      {R"({"character":"Skel","pause_time_ms":2})", "spawner Skel: no SpawnNumber"},
      {R"({"character":"Skel","number":2,"pause_time_ms":2,"limit":0,"radius_milli":-1})",
       "spawner Skel: SpawnNumber 2 / SpawnPauseTime 2 / SpawnInterval 0 / SpawnStartTime None / "
       "SpawnLimit Some(0) / SpawnRadius Some(-1) out of range"},
  };
  for (const auto& [json, e] : cases) EXPECT_EQ(err_or_ok(spawner(json)), e) << json;
}

TEST(ConvertBlocks, DeathSpawnAndMana) {
  auto death = [](std::string_view json) { return convert_death_spawn(raw<RawDeathSpawn>(json)); };
  // With just a character, the count defaults to 1 and the radius and deploy time stay unset. An
  // explicit deploy time of 0 is kept as 0 in the next check, so the two cases remain
  // distinguishable.
  EXPECT_EQ(death(R"({"character":"Pup"})").value()->def,
            (DeathSpawnDef{NO_ROW, 1, std::nullopt, std::nullopt}));
  EXPECT_EQ(
      death(R"({"character":"Pup","count":2,"radius_milli":700,"deploy_time_ms":0})").value()->def,
      (DeathSpawnDef{NO_ROW, 2, 12600, 0}));
  EXPECT_FALSE(death("{}").value());
  EXPECT_EQ(err_or_ok(death(R"({"count":2})")),
            "death_spawn block with DeathSpawn* columns but no DeathSpawnCharacter");
  // The default of 1 applies to a missing count alone; a written 0 is an error.
  EXPECT_EQ(err_or_ok(death(R"({"character":"Pup","count":0})")),
            "death_spawn Pup: DeathSpawnCount 0 / DeathSpawnRadius None / DeathSpawnDeployTime "
            "None out of range");

  auto mana = [](std::string_view json, CardKind k) { return convert_mana(raw<RawMana>(json), k); };
  // Production is stored as a pair of amount and time. It needs both columns and a building, so
  // the two checks that follow fail for a wrong kind and for a missing amount.
  EXPECT_EQ(mana(R"({"collect_amount":1,"generate_time_ms":9000})", CardKind::Building).value(),
            (ManaDef{std::pair{1, 9000}, 0, 0}));
  EXPECT_EQ(
      err_or_ok(mana(R"({"collect_amount":1,"generate_time_ms":9000})", CardKind::Troop)),
      "elixir production ManaCollectAmount Some(1) / ManaGenerateTimeMs Some(9000) on a Troop "
      "is not simulated");
  EXPECT_EQ(
      err_or_ok(mana(R"({"generate_time_ms":9000})", CardKind::Building)),
      "elixir production ManaCollectAmount None / ManaGenerateTimeMs Some(9000) on a Building "
      "is not simulated");
  // Mana granted on death is independent of production and is allowed on a troop.
  EXPECT_EQ(mana(R"({"on_death":2})", CardKind::Troop).value(), (ManaDef{std::nullopt, 2, 0}));
  EXPECT_EQ(err_or_ok(mana(R"({"on_death_for_opponent":-1})", CardKind::Troop)),
            "ManaOnDeathForOpponent -1 < 0");
}

TEST(ConvertBlocks, Combo) {
  auto combo = [](std::string_view json) { return convert_combo(raw<RawCombo>(json)); };
  // The third stage is empty on purpose: it is valid as long as the sequence does not refer to it.
  auto r = combo(
      R"({"sequence":[0,1,0,1],"stages":[{"damage":10,"pushback_milli":100},{"damage":20,"pushback_all":true},{}]})");
  ASSERT_TRUE(r.ok()) << r.error();
  const ComboDef& d = *r.value();
  EXPECT_EQ(d.len, 4);
  // The order array has eight fixed slots and is padded with 0, which is also a valid stage
  // number. Readers must therefore use len, here 4, to know where the sequence ends.
  EXPECT_EQ(d.order, (std::array<std::uint8_t, 8>{0, 1, 0, 1, 0, 0, 0, 0}));
  EXPECT_EQ(d.stages[0], (ComboStage{10, 1800, false}));
  EXPECT_EQ(d.stages[1], (ComboStage{20, 0, true}));
  EXPECT_EQ(d.stages[2], (ComboStage{0, 0, false}));
  // A sequence holds one to eight entries, and each must name a stage that has damage. Negative
  // numbers are refused even in an unused stage: the sixth row plays stage 0 but fails on stage 1.
  const std::pair<std::string, std::string> cases[] = {
      {R"({"sequence":[0],"stages":[{},{}]})", "combo: 2 stages, not 3"},
      {R"({"sequence":[],"stages":[{},{},{}]})", "combo: a sequence of 0 entries"},
      {R"({"sequence":[0,0,0,0,0,0,0,0,0],"stages":[{},{},{}]})", "combo: a sequence of 9 entries"},
      {R"({"sequence":[3],"stages":[{},{},{}]})", "combo: sequence entry 3 names no stage"},
      {R"({"sequence":[2],"stages":[{},{},{}]})", "combo: stage 2 has no damage"},
      {R"({"sequence":[0],"stages":[{"damage":1},{"damage":-1},{}]})",
       "combo: stage 1's damage -1 is negative"},
      {R"({"sequence":[0],"stages":[{"damage":1,"pushback_milli":-5},{},{}]})",
       "combo: stage 0's pushback -5 is negative"},
  };
  for (const auto& [json, e] : cases) EXPECT_EQ(err_or_ok(combo(json)), e) << json;
}

TEST(ConvertBlocks, ReflectAndVariableDamage) {
  // One table serves all the reflect cases, so buffs met by earlier conversions remain in it. The
  // first conversion finds it empty, which is why its buff gets row 0.
  BuffTable buffs;
  auto reflect = [&](std::string_view json) {
    return convert_reflect(raw<RawReflectedAttack>(json), buffs);
  };
  auto r = reflect(R"({"damage":40,"radius_milli":1000,"crown_tower_damage":20,
                       "buff":{"name":"Zap","speed_multiplier_raw":-100},"buff_duration_ms":500})");
  ASSERT_TRUE(r.ok()) << r.error();
  // The crown tower damage of 20 comes before the scaled radius of 18000 in the definition, the
  // reverse of the JSON order.
  EXPECT_EQ(r.value(), (ReflectDef{40, 20, 18000, BuffApply{0, 500}}));
  // Damage of 0 is allowed while a radius of 0 is not. A buff and its duration have to come
  // together, and each half on its own has its own message.
  const std::pair<std::string, std::string> cases[] = {
      {R"({"radius_milli":1000})", "reflected_attack: no ReflectedAttackDamage"},
      {R"({"damage":-1})", "reflected_attack: ReflectedAttackDamage -1 is negative"},
      {R"({"damage":0,"radius_milli":0})",
       "reflected_attack: ReflectedAttackRadius 0 is not positive"},
      {R"({"damage":0,"radius_milli":1,"buff_duration_ms":5})",
       "reflected_attack: ReflectedAttackBuffDuration 5 without a ReflectedAttackBuff"},
      {R"({"damage":0,"radius_milli":1,"buff":{"damage_per_second":5,"hit_frequency_ms":100},"buff_duration_ms":5})",
       "reflected_attack: ReflectedAttackBuff pulses damage or healing; not simulated"},
      {R"({"damage":0,"radius_milli":1,"buff":{"name":"Zap","speed_multiplier_raw":-100}})",
       "the unit's ReflectedAttackBuff: buff Zap without BuffTime"},
  };
  for (const auto& [json, e] : cases) EXPECT_EQ(err_or_ok(reflect(json)), e) << json;

  auto vd = [](std::string_view json) {
    return convert_variable_damage(raw<RawVariableDamage>(json));
  };
  // A block of zeros converts to the default definition and is not treated as an error or as
  // missing columns.
  EXPECT_EQ(vd(R"({"damage2":0,"damage3":0,"time1_ms":0,"time2_ms":0})").value(),
            (VariableDamageDef{}));
  EXPECT_EQ(err_or_ok(vd(R"({"damage2":1,"damage3":2,"time1_ms":3})")),
            "variable_damage: no VariableDamageTime2");
  // Both times are missing as well, but the negative damage is the error that must be reported.
  EXPECT_EQ(err_or_ok(vd(R"({"damage2":1,"damage3":-2})")),
            "variable_damage: VariableDamage3 -2 is negative");
}

TEST(ConvertBlocks, UndergroundTravel) {
  auto walk = [](std::string_view json, bool enemy_side) {
    return spawn_pathfind_of(raw<RawSpawnPathfind>(json), enemy_side);
  };
  EXPECT_FALSE(walk("{}", false).value());
  auto r = walk(R"({"speed":90,"morph":"Mole"})", true);
  ASSERT_TRUE(r.ok());
  // Within the definition, NO_ROW marks a morph whose name is known but whose row is not set,
  // while nullopt two checks further on means that there is no morph.
  EXPECT_EQ(r.value()->def, (SpawnPathfindDef{90, NO_ROW}));
  EXPECT_EQ(r.value()->morph, std::optional<std::string>("Mole"));
  EXPECT_EQ(walk(R"({"speed":90})", true).value()->def, (SpawnPathfindDef{90, std::nullopt}));
  EXPECT_EQ(err_or_ok(walk(R"({"morph":"Mole"})", true)),
            "the unit travels underground with SpawnPathfindSpeed None, not a positive speed");
  // The same block converts when the second argument is true, so the permission to deploy on the
  // enemy side decides the outcome here.
  EXPECT_EQ(err_or_ok(walk(R"({"speed":90})", false)),
            "the unit travels underground to the tap (SpawnPathfindSpeed Some(90)) without "
            "CanDeployOnEnemySide, a territory not simulated");
}

}  // namespace

}  // namespace convert_blocks_test
