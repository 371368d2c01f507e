/*
 * Feeds spell rows through convert_spell and checks the shape chosen for them, such as Mirror,
 * Summon, Variant, AreaEffect, Projectile or Rolling, with its placement and unit references.
 * Small helpers assemble the JSON by gluing text fragments, so the comma at a seam belongs to an
 * agreed side. Several refusal cases also pin the order of the checks, because a row with two
 * faults has to report a particular one. The last test builds shapes by hand and checks schedule()
 * and release(), which look for spawns inside a shape, without a conversion.
 */
#include <gtest/gtest.h>

#include "card/convert/convert_card.hpp"
#include "convert_support.hpp"

namespace convert_spell_test {

namespace {

using namespace convert_support;

// A spell row with `spell` as its spell block and `more` beside it.
std::string row(std::string_view spell, std::string_view more = "") {
  // Both arguments go in without a leading comma, since the commas are added here. An empty spell
  // leaves the key out instead of writing null, which is how a row without a spell block is made.
  std::string s = R"({"name":"S","kind":"spell","rarity":"Common","elixir":3)";
  if (!spell.empty()) s += R"(,"spell":)" + std::string(spell);
  if (!more.empty()) s += "," + std::string(more);
  return s + "}";
}

struct SpellTest : ::testing::Test {
  // Shared by the calls within one test: a global set for one check stays in force for the next.
  Tables t;
  // Goes straight to convert_spell, so the row's kind plays no part in picking the converter.
  Result<CardRefs> convert(std::string_view json) {
    return convert_spell(raw<RawCard>(json), t.buffs, t.ctx());
  }
  std::string error(std::string_view json) { return error_of(convert(json)); }
};

TEST_F(SpellTest, TheRowAroundTheSpell) {
  auto r = convert(row(
      R"({"summon":{"character":"Pig"}})",
      R"("omit_from_starting_hand":true,"level_scaling":{"reading":"object_rarity_local_1","multiplier_percent_by_level":[100,110],"base_level":3})"));
  ASSERT_TRUE(r.ok()) << r.error();
  const CardDef& d = r->def;
  EXPECT_EQ(d.name, "S");
  // The row has no summon_character, so the unit name repeats the card name.
  EXPECT_EQ(d.unit_name, "S");
  EXPECT_EQ(d.kind, CardKind::Spell);
  EXPECT_EQ(d.elixir, 3);
  EXPECT_EQ(d.rarity, "Common");
  EXPECT_EQ(d.level_table, (std::vector<std::int32_t>{100, 110}));
  EXPECT_EQ(d.level_base, 3);
  EXPECT_TRUE(d.omit_from_starting_hand);
  // Columns the row leaves out take neutral values here: counts of 1 and 100 percent, not 0.
  EXPECT_EQ(d.count, 1);
  EXPECT_EQ(d.crown_tower_damage_percent, 100);
  EXPECT_EQ(d.multiple_projectiles, 1);
  EXPECT_EQ(d.multiple_targets, 1);
  EXPECT_FALSE(d.can_deploy_on_enemy_side);
  // An omitted summon count means 1. The unit index stays NO_ROW, and the name travels in refs
  // under SpellSummon.
  EXPECT_EQ(d.spell->shape, SpellShape(SpellShape::Summon{NO_ROW, 1}));
  EXPECT_EQ(r->refs, (UnitRefList{{UnitUse::SpellSummon, "Pig"}}));

  EXPECT_EQ(error(R"({"name":"S","kind":"spell"})"), "missing rarity");
  EXPECT_EQ(
      error(row(R"({"summon":{"character":"Pig"}})", R"("level_scaling":{"reading":"x"})")),
      "level_scaling reading \"x\" is not implemented (candidates: [\"object_rarity_local_1\", "
      "\"card_rarity_local_1\"])");
  // A row without a spell block is a spell with every member absent.
  EXPECT_EQ(error(row("")), "spell with no projectile and no area effect: no mechanic in the data");
  // The presence of duration_seconds is what counts, since 0 is refused too, and it is reported
  // although the row is also a Mirror.
  EXPECT_EQ(error(row(R"({"duration_seconds":0,"mirror":true})")),
            "spell DurationSeconds is not simulated");
  // A malformed row projectile is reported before the Mirror and variant checks.
  EXPECT_EQ(error(row(R"({"mirror":true})", R"("projectile":5)")),
            "projectile: invalid type: integer `5`, expected struct RawSpellProjectile");
}

TEST_F(SpellTest, MirrorAndSummon) {
  const std::string mirror = row(R"({"mirror":true})");
  // The offset lives in the globals and not in the row, so the same text is converted again under
  // 1, 0, -2 and no value. Of these 1 is accepted, and an absent offset has a message of its own.
  t.globals.mirror_level_offset = 1;
  auto r = convert(mirror);
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_TRUE(r->def.spell->shape.is<SpellShape::Mirror>());
  EXPECT_TRUE(r->def.spell->placement.is<SpellPlacement::Anywhere>());
  EXPECT_TRUE(r->refs.empty());
  t.globals.mirror_level_offset = 0;
  EXPECT_EQ(error(mirror), "a Mirror whose MIRROR_LEVEL_OFFSET is 0 is not simulated");
  t.globals.mirror_level_offset = -2;
  EXPECT_EQ(error(mirror), "a Mirror whose MIRROR_LEVEL_OFFSET is -2 is not simulated");
  t.globals.mirror_level_offset.reset();
  EXPECT_EQ(
      error(mirror),
      "a Mirror needs the table's MIRROR_LEVEL_OFFSET (cards.json `globals`), which this file "
      "does not carry");
  // The offset is still unset at this point, so this message shows that the extra mechanic is
  // checked before the offset.
  EXPECT_EQ(error(row(R"({"mirror":true,"summon":{"character":"Pig"}})")),
            "a Mirror that also carries a mechanic of its own is not simulated");

  // The count has to be 1: the cases with 0, 2 and -1 are refused with the number in the message.
  const std::pair<std::string, std::string> summons[] = {
      {R"({"summon":{"character":"Pig","count":1}})", "ok"},
      {R"({"summon":{"character":"Pig","count":0}})", "a spell summoning 0 units is not simulated"},
      {R"({"summon":{"character":"Pig","count":2}})", "a spell summoning 2 units is not simulated"},
      {R"({"summon":{"character":"Pig","count":-1}})",
       "a spell summoning -1 units is not simulated"},
      {R"({"summon":{"count":1}})", "spell summon without a character"},
  };
  for (const auto& [spell, e] : summons) EXPECT_EQ(error(row(spell)), e) << spell;

  // The deduced return type makes this a copy of the placement, which is needed because the
  // converted result is a temporary that dies with the statement. flags goes in without a trailing
  // comma.
  auto placed = [&](std::string_view flags) {
    return convert(row(R"({"summon":{"character":"Pig"},)" + std::string(flags) + "}"))
        .value()
        .def.spell->placement;
  };
  EXPECT_EQ(placed(R"("spell_as_deploy":true,"can_place_on_buildings":true)"),
            SpellPlacement(SpellPlacement::TroopTerritory{true}));
  // can_deploy_on_enemy_side lifts the territory limit that spell_as_deploy brings, and a spell
  // that is not placed as a deploy may land anywhere as well.
  EXPECT_EQ(placed(R"("spell_as_deploy":true,"can_deploy_on_enemy_side":true)"),
            SpellPlacement(SpellPlacement::Anywhere{}));
  EXPECT_EQ(placed(R"("spell_as_deploy":false)"), SpellPlacement(SpellPlacement::Anywhere{}));
}

TEST_F(SpellTest, VariantCards) {
  // Members of the spell block without its braces, so a case can put a second mechanic beside
  // them.
  const std::string v =
      R"("variant":{"use_projected_time_summon":true,"mirror_uses_root_spell":false,"options":[{"card":"A","trigger_milli":5,"precast_pending_ms":0}]})";
  auto r = convert(row("{" + v + "}"));
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_TRUE(r->def.spell->shape.is<SpellShape::Variant>());
  // The use carries the option's position: the first option, card A, becomes VariantForm(0).
  EXPECT_EQ(r->refs, (UnitRefList{{UnitUse::VariantForm(0), "A"}}));
  const std::string with_mechanic =
      "a variant card that also carries a mechanic of its own is not simulated";
  // A second mechanic is refused wherever it stands, in the spell block or, as with the projectile
  // below, on the row itself. Next to mirror the variant message wins, so that check runs ahead of
  // the Mirror one.
  EXPECT_EQ(error(row("{" + v + R"(,"summon":{"character":"Pig"}})")), with_mechanic);
  EXPECT_EQ(error(row("{" + v + R"(,"mirror":true})")), with_mechanic);
  EXPECT_EQ(error(row("{" + v + "}",
                      R"("projectile":{"name":"P","speed":1,"damage":1,"radius_milli":1})")),
            with_mechanic);
}

TEST_F(SpellTest, AreaSpells) {
  auto r = convert(row(
      R"({"spell_as_deploy":true,"area_effect_object":{"name":"Zap","radius_milli":2500,"damage":75,"hits_ground":true,"hits_air":true}})"));
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r->def.spell->shape.get_if<SpellShape::AreaEffect>()->hit.radius, 45000);
  // The flag inside is false because the row has spell_as_deploy but no can_place_on_buildings.
  EXPECT_EQ(r->def.spell->placement, SpellPlacement(SpellPlacement::TroopTerritory{false}));
  EXPECT_EQ(error(row(R"({"area_effect_object":{"name":"Zap"},"first_projectile":{"name":"P"}})")),
            "spell with both an area effect (Zap) and a projectile is not simulated");
  // A radius says where but not what: without damage, buff or pushback the area has no effect to
  // convert.
  EXPECT_EQ(error(row(R"({"area_effect_object":{"name":"Zap","radius_milli":1}})")),
            "area effect Zap carries no damage, buff or pushback: its mechanic is an action graph "
            "this loader does not read");
  // An area or projectile mechanic leaves a summon unread.
  EXPECT_EQ(
      error(row(
          R"({"summon":{"count":5},"area_effect_object":{"name":"Zap","radius_milli":1,"damage":1,"hits_air":true}})")),
      "ok");
}

std::string shot(std::string_view more) {
  // more starts without a comma; one is added here when there is something to separate.
  return R"({"name":"Ball","speed":600)" + std::string(more.empty() ? "" : ",") +
         std::string(more) + "}";
}

TEST_F(SpellTest, PlainProjectiles) {
  // The first_projectile of the spell block wins over the row's projectile: the damage checked
  // below is 0 and not 999.
  auto r = convert(
      row(R"({"first_projectile":)" +
              shot(R"("damage":0,"radius_milli":2500,"aoe_to_ground":true,"only_enemies":true,
                               "pushback_milli":1000,"crown_tower_damage_percent":30)") +
              "}",
          R"("projectile":{"name":"Ignored","speed":1,"damage":999,"radius_milli":1})"));
  ASSERT_TRUE(r.ok()) << r.error();
  const auto& p = *r->def.spell->shape.get_if<SpellShape::Projectile>();
  EXPECT_EQ(p.speed, 600);
  // A damage column of 0 still makes a hit. A record without the column, as in the Imp case below,
  // leaves hit empty.
  ASSERT_TRUE(p.hit);
  EXPECT_EQ(p.hit->damage, 0);
  EXPECT_EQ(p.hit->crown_pct, 30);
  EXPECT_EQ(p.hit->radius, 45000);
  EXPECT_EQ(p.hit->knockback, (KnockbackDef{18000, false}));
  EXPECT_EQ(p.waves, 1);
  EXPECT_EQ(p.wave_interval_ms, 0);
  EXPECT_TRUE(r->def.spell->placement.is<SpellPlacement::Anywhere>());

  // spell_more brings its own leading comma, unlike the arguments of row and shot.
  auto volley = [&](std::string_view spell_more) {
    return row(
        R"({"multiple_projectiles":10,"projectile_waves":3,"projectile_wave_interval_ms":200)" +
        std::string(spell_more) + R"(,"first_projectile":)" +
        shot(R"("damage":40,"radius_milli":400)") + "}");
  };
  auto v = convert(volley(R"(,"radius_milli":3500)"));
  ASSERT_TRUE(v.ok()) << v.error();
  const auto& vp = *v->def.spell->shape.get_if<SpellShape::Projectile>();
  // A volley takes its radius from the spell, 3500 * 18 = 63000, and not from the projectile's
  // 400, which would give 7200. That is why leaving out the spell radius is an error below
  // although the projectile has one.
  EXPECT_EQ(vp.hit->radius, 63000);
  EXPECT_EQ(vp.waves, 3);
  EXPECT_EQ(vp.wave_interval_ms, 200);
  EXPECT_EQ(error(volley("")),
            "projectile Ball: a volley of 10 with no spell Radius to spread over");

  auto units = convert(row(
      R"({"first_projectile":)" +
      shot(R"("spawn_character":"Imp","spawn_character_count":2,"spawn_character_level_index":1)") +
      "}"));
  ASSERT_TRUE(units.ok()) << units.error();
  const auto& up = *units->def.spell->shape.get_if<SpellShape::Projectile>();
  EXPECT_FALSE(up.hit);
  EXPECT_EQ(up.spawn, (SpawnDef{NO_ROW, 2, std::nullopt, 1}));
  EXPECT_EQ(units->refs, (UnitRefList{{UnitUse::Spell, "Imp"}}));
  // Releasing units rules out water, whereas the damaging projectile above could go anywhere.
  EXPECT_TRUE(units->def.spell->placement.is<SpellPlacement::AnywhereButWater>());
  // Compares addresses: release() hands out a pointer into the shape and not to a copy, so it must
  // not be used after the converted card is gone.
  EXPECT_EQ(units->def.spell->shape.release(), &*up.spawn);

  // A spawned unit needs an explicit count here, though rolling and death projectiles take an
  // omitted one as 1. The target cap case lacks a radius as well, and the cap is what gets
  // reported. An array given as TargetBuff is read element by element, so the complaint is about
  // the 1 inside it and not about the array.
  const std::pair<std::string, std::string> cases[] = {
      {shot(""), "projectile Ball neither deals damage nor spawns units"},
      {shot(R"("damage":5)"), "projectile Ball deals damage but has no radius"},
      {shot(R"("spawn_character":"Imp")"), "Ball spawns Imp with no count"},
      {shot(R"("damage":5,"maximum_targets":1)"),
       "projectile Ball with a target cap or an area effect is not simulated"},
      {R"({"name":"Ball","damage":5})", "projectile Ball without speed"},
      {shot(R"("damage":5,"radius_milli":5,"target_buff":{"name":"B","speed_multiplier_raw":3})"),
       "projectile Ball: buff B without BuffTime"},
      {shot(R"("damage":5,"radius_milli":5,"target_buff":[1])"),
       "projectile Ball TargetBuff: invalid type: integer `1`, expected a string"},
      {shot(R"("action_graph":{"class_types":["A"],"mechanic":true})"),
       "projectile Ball runs an action graph this loader does not read (A)"},
  };
  for (const auto& [p, e] : cases)
    EXPECT_EQ(error(row(R"({"first_projectile":)" + p + "}")), e) << p;
  EXPECT_EQ(error(row(R"({"multiple_projectiles":0,"first_projectile":)" +
                      shot(R"("damage":1,"radius_milli":1)") + "}")),
            "MultipleProjectiles 0 out of range");
  EXPECT_EQ(
      error(row(R"({"projectile_waves":2,"projectile_wave_interval_ms":-1,"first_projectile":)" +
                shot(R"("damage":1,"radius_milli":1)") + "}")),
      "ProjectileWaves 2 / interval -1 out of range");
}

TEST_F(SpellTest, RollingProjectiles) {
  // outer and inner go into objects that already have a member, so a non-empty one begins with a
  // comma. The three closing braces end the spawned projectile, the first projectile and the spell
  // block; row adds the last one.
  auto rolling = [&](std::string_view outer, std::string_view inner, bool deploy = true) {
    return row(std::string(R"({"spell_as_deploy":)") + (deploy ? "true" : "false") +
               R"(,"first_projectile":{"name":"Arc","speed":400,"min_distance_milli":2000)" +
               std::string(outer) + R"(,"spawn_projectile":{"name":"Roll")" + std::string(inner) +
               "}}}");
  };
  const std::string roll =
      R"(,"speed":200,"damage":150,"projectile_range_milli":10000,"projectile_radius_milli":1500,"projectile_radius_y_milli":500,"aoe_to_ground":true)";
  auto r = convert(rolling("", roll + R"(,"spawn_character":"Barb")"));
  ASSERT_TRUE(r.ok()) << r.error();
  const auto& s = *r->def.spell->shape.get_if<SpellShape::Rolling>();
  // The shape joins two records: Arc supplies the airborne speed and the minimum distance of 2000
  // * 18 = 36000, while Roll supplies the ground speed, range and half sizes.
  EXPECT_EQ(s.airborne_speed, 400);
  EXPECT_EQ(s.airborne_min_distance, 36000);
  EXPECT_EQ(s.speed, 200);
  EXPECT_EQ(s.range, 180000);
  EXPECT_EQ(s.half_width, 27000);
  EXPECT_EQ(s.half_depth, 9000);
  EXPECT_EQ(s.hit.damage, 150);
  // The extent of the roll is held in half_width and half_depth, so the hit itself keeps radius 0.
  EXPECT_EQ(s.hit.radius, 0);
  EXPECT_EQ(s.hit.crown_pct, 100);
  EXPECT_EQ(s.spawn, (SpawnDef{NO_ROW, 1, std::nullopt, std::nullopt}));
  EXPECT_EQ(r->refs, (UnitRefList{{UnitUse::Spell, "Barb"}}));
  EXPECT_EQ(r->def.spell->placement, SpellPlacement(SpellPlacement::TroopTerritory{false}));

  // The entries from "without damage" to "without ProjectileRadius" add one column at a time and
  // so pin the order damage, speed, radius. The action graph entry has no range either, yet the
  // graph is reported, so that check comes before the range.
  const std::pair<std::string, std::string> cases[] = {
      {rolling("", roll, false), "Arc releases Roll but the spell is not SpellAsDeploy"},
      {rolling(R"(,"damage":1)", roll), "airborne Arc carries damage or units; not simulated"},
      {rolling("", R"(,"speed":200)"), "Roll has no ProjectileRange: not a rolling projectile"},
      {rolling("", roll + R"(,"maximum_targets":2)"),
       "rolling Roll with targets / a second projectile / buffs is not simulated"},
      {rolling("", roll + R"(,"spawn_character":"Barb","spawn_character_count":0)"),
       "rolling Roll: SpawnCharacterCount 0 out of range"},
      {rolling("", R"(,"projectile_range_milli":1)"), "rolling Roll without damage"},
      {rolling("", R"(,"projectile_range_milli":1,"damage":1)"), "rolling Roll without speed"},
      {rolling("", R"(,"projectile_range_milli":1,"damage":1,"speed":1)"),
       "rolling Roll without ProjectileRadius"},
      {rolling(
           "",
           R"(,"projectile_range_milli":1,"damage":1,"speed":1,"projectile_radius_milli":1,"projectile_radius_y_milli":-1)"),
       "rolling Roll: ProjectileRadiusY -1 out of range"},
      {rolling("", R"(,"action_graph":{"class_types":["B"],"mechanic":true})"),
       "rolling projectile Roll runs an action graph this loader does not read (B)"},
  };
  for (const auto& [json, e] : cases) EXPECT_EQ(error(json), e) << json;
}

TEST(ConvertSpellShape, WalkersFollowNestedShapes) {
  // One scheduled spawn, wrapped by a Fuse inside an Echo. schedule() has to pass through both
  // wrappers to find it, and the size of 1 shows that it is neither lost nor counted twice.
  SpellShape::ScheduledArea area{
      900,
      {ScheduledSpawn{100, NO_ROW, std::nullopt, SpawnOffset::Relative{0, 0}, SpawnVia::Action}}};
  SpellShape echo = SpellShape::Echo{SpellHit{}, SpellShape::Fuse{5, SpellShape(area)}};
  EXPECT_EQ(echo.schedule().size(), 1u);
  EXPECT_TRUE(SpellShape(SpellShape::Projectile{}).schedule().empty());
  // A shape without scheduled spawns gives an empty list, so callers can loop over the result
  // without asking for the kind of shape.
  SpellShape pulsing = SpellShape::PulsingAreaEffect{SpellHit{}, 1, 1, std::nullopt};
  EXPECT_TRUE(pulsing.schedule().empty());
  // A scheduled spawn is not a release: the echo contains one, yet release() gives null. A Rolling
  // built with defaults has no spawn, so it gives null too, and callers have to test the pointer.
  EXPECT_EQ(echo.release(), nullptr);
  SpellShape rolling = SpellShape::Rolling{};
  EXPECT_EQ(rolling.release(), nullptr);
}

}  // namespace

}  // namespace convert_spell_test
