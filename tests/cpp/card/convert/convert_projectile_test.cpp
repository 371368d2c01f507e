/*
 * Checks the converters for projectiles beside a spell's main shot: those fired on death or
 * deployment, a custom first shot, a ranged shot and a scattered volley. Failure is reported in
 * two ways. The death, deploy and custom converters return an error text that is compared word for
 * word, whereas range_shot_of and spark_of return an empty value when the record does not describe
 * such a shot. Distances are scaled by 18, and the cases spell out the defaults for omitted
 * values.
 */
#include "card/convert/convert_projectile.hpp"

#include <gtest/gtest.h>

#include "convert_support.hpp"

namespace convert_projectile_test {

namespace {

using namespace convert_support;

TEST(ConvertProjectile, DeathProjectile) {
  // Captured by reference and shared by the calls in this test; Slow is the first buff converted,
  // hence row 0 below.
  BuffTable buffs;
  auto death = [&](std::string_view json) {
    return convert_death_projectile(raw<RawSpellProjectile>(json), buffs);
  };
  auto r = death(R"({"name":"Fall","spawn_character":"Pup","spawn_character_count":3})");
  ASSERT_TRUE(r.ok()) << r.error();
  const auto& p = *r->spell.shape.get_if<SpellShape::Projectile>();
  EXPECT_FALSE(p.hit);
  // A record without speed gives 0 here, whereas a spell's projectile without speed is refused.
  EXPECT_EQ(p.speed, 0);
  EXPECT_EQ(p.waves, 1);
  // Unlike a spell's, a death projectile's release always carries a deploy time.
  EXPECT_EQ(p.spawn, (SpawnDef{NO_ROW, 3, 0, std::nullopt}));
  EXPECT_EQ(r->refs, (UnitRefList{{UnitUse::DeathProjectileRelease, "Pup"}}));
  EXPECT_TRUE(r->spell.placement.is<SpellPlacement::Anywhere>());

  auto hit =
      death(R"({"name":"Blast","damage":90,"radius_milli":2000,"speed":600,"aoe_to_ground":true,
                      "pushback_milli":500,"pushback_all":true,
                      "target_buff":{"name":"Slow","speed_multiplier_raw":-20},"buff_time_ms":700})");
  ASSERT_TRUE(hit.ok()) << hit.error();
  const SpellHit& h = *hit->spell.shape.get_if<SpellShape::Projectile>()->hit;
  EXPECT_EQ(h.radius, 36000);
  EXPECT_EQ(h.crown_pct, 100);
  EXPECT_EQ(h.knockback, (KnockbackDef{9000, true}));
  EXPECT_EQ(h.buff, (BuffApply{0, 700}));

  // An omitted count is taken as 1, as the message of the -4 case shows, while an explicit 0 is
  // refused. A buff needs damage beside it, so releasing a unit does not make it acceptable.
  const std::pair<std::string, std::string> cases[] = {
      {R"({"name":"D","target_buff":{"speed_multiplier_raw":-20},"buff_time_ms":7,"spawn_character":"X"})",
       "death projectile D carries a TargetBuff and no damage; not simulated"},
      {R"({"name":"D"})", "death projectile D neither deals damage nor releases a unit"},
      {R"({"name":"D","damage":3})", "death projectile D deals damage but has no radius"},
      {R"({"name":"D","maximum_targets":3})",
       "death projectile D with a chained projectile, a target cap or an area effect is not "
       "simulated"},
      {R"({"name":"D","spawn_character":"X","spawn_character_count":0})",
       "death projectile D: SpawnCharacterCount 0 / SpawnCharacterDeployTime None out of range"},
      {R"({"name":"D","spawn_character":"X","spawn_character_deploy_time_ms":-4})",
       "death projectile D: SpawnCharacterCount 1 / SpawnCharacterDeployTime Some(-4) out of "
       "range"},
      {R"({"name":"D","damage":1,"radius_milli":1,"target_buff":"Slow"})",
       "death projectile D TargetBuff: invalid type: string \"Slow\", expected struct RawBuff"},
      {R"({"name":"D","action_graph":{"class_types":["A"],"mechanic":true}})",
       "death projectile D runs an action graph this loader does not read (A)"},
  };
  for (const auto& [json, e] : cases) EXPECT_EQ(error_of(death(json)), e) << json;
}

TEST(ConvertProjectile, DeployProjectile) {
  // Passes the parsed tree, not a typed record, so a value of the wrong type becomes this
  // converter's own error, prefixed with deploy_projectile.
  auto deploy = [](std::string_view json) { return convert_deploy_projectile(tree(json)); };
  auto r =
      deploy(R"({"name":"Land","damage":60,"radius_milli":1500,"speed":-3,"aoe_to_ground":true})");
  ASSERT_TRUE(r.ok()) << r.error();
  const auto& p = *r->shape.get_if<SpellShape::Projectile>();
  // The speed of -3 is raised to 0 and not refused.
  EXPECT_EQ(p.speed, 0);
  EXPECT_EQ(p.hit->radius, 27000);
  EXPECT_EQ(error_of(deploy(R"("Land")")),
            "deploy_projectile: invalid type: string \"Land\", expected struct RawSpellProjectile");
  // An empty buff object still counts as a buff; null counts as absent, as the next check shows.
  EXPECT_EQ(error_of(deploy(R"({"name":"Land","damage":1,"radius_milli":1,"target_buff":{}})")),
            "deploy projectile Land with a spawn, a target cap, an area effect or a buff is not "
            "simulated");
  EXPECT_EQ(error_of(deploy(R"({"name":"Land","damage":1,"radius_milli":1,"target_buff":null})")),
            "ok");
  EXPECT_EQ(error_of(deploy(R"({"name":"Land"})")), "deploy projectile Land carries no damage");
  EXPECT_EQ(error_of(deploy(R"({"name":"Land","damage":1})")),
            "deploy projectile Land deals damage but has no radius");
}

TEST(ConvertProjectile, CustomFirstShot) {
  Tables t;
  t.projectile("Opener",
               R"({"name":"Opener","speed":700,"damage":50,"radius_milli":-2,"pushback_milli":0})");
  t.projectile("Pushy", R"({"name":"Pushy","speed":700,"pushback_milli":1})");
  t.projectile("Still", R"({"name":"Still"})");
  auto r = custom_shot_of("Opener", t.projectiles);
  ASSERT_TRUE(r.ok()) << r.error();
  // The radius keeps its sign, -2 * 18 = -36, and a pushback of 0 counts as none, unlike the 1 on
  // Pushy.
  EXPECT_EQ(r.value(), (CustomShotDef{700, 50, -36, false, false, 100}));
  EXPECT_EQ(error_of(custom_shot_of("Pushy", t.projectiles)),
            "CustomFirstProjectile Pushy carries a spawn, a target cap, a pushback or a buff; not "
            "simulated");
  EXPECT_EQ(error_of(custom_shot_of("Still", t.projectiles)),
            "CustomFirstProjectile Still without speed");
  EXPECT_EQ(
      error_of(custom_shot_of("Nope", t.projectiles)),
      "CustomFirstProjectile Nope has no projectiles record in cards.json (the file lists 3)");
}

TEST(ConvertProjectile, RangeShot) {
  auto shot = [](std::string_view json) { return range_shot_of(raw<RawProjectileObj>(json)); };
  // Range alone is not enough: without a radius, or with a radius of 0, there is no ranged shot.
  EXPECT_EQ(shot(R"({"projectile_range_milli":5000})"), std::nullopt);
  EXPECT_EQ(shot(R"({"projectile_range_milli":5000,"projectile_radius_milli":0})"), std::nullopt);
  auto r =
      shot(R"({"projectile_range_milli":5000,"projectile_radius_milli":400,"aoe_to_ground":true,
                    "pushback_milli":300,"pingpong_visual_time_ms":0,"projectile_start_extra_radius_milli":-5,
                    "random_delay_ms":80,"check_collisions":true})");
  ASSERT_TRUE(r);
  // 5000, 400 and 300 scale to 90000, 7200 and 5400. A ping-pong time of 0 becomes nullopt, and
  // the start radius of -5 becomes 0.
  EXPECT_EQ(*r, (RangeShotDef{90000, 7200, false, true, false, KnockbackDef{5400, false},
                              std::nullopt, true, 0, 80}));
}

TEST(ConvertProjectile, SparkVolley) {
  // Has no comma at either end, so the callers add the separators.
  const std::string base =
      R"("spawn_count":5,"speed":400,"damage":30,"projectile_range_milli":3000,"projectile_radius_milli":300)";
  auto spark = [](std::string_view json) { return spark_of(tree(json)); };
  auto r = spark(R"({"scatter":"Circle",)" + base + R"(,"aoe_to_air":true})");
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, (SparkDef{5, 400, 30, 100, 54000, 5400, true, false, false}));
  EXPECT_TRUE(spark(R"({"scatter":"Line",)" + base + "}"));
  // The scatter name is matched with its case: circle is not Circle.
  EXPECT_FALSE(spark(R"({"scatter":"circle",)" + base + "}"));
  EXPECT_FALSE(spark(R"({"scatter":"Line","pushback_milli":1,)" + base + "}"));
  EXPECT_TRUE(spark(R"({"scatter":"Line","pushback_milli":0,)" + base + "}"));
  // The other numbers are positive, so the empty result comes from the count of 0.
  EXPECT_FALSE(spark(
      R"({"scatter":"Line","spawn_count":0,"speed":4,"damage":1,"projectile_range_milli":1,"projectile_radius_milli":1})"));
  // A plain string yields an empty value instead of a type error, unlike in
  // convert_deploy_projectile.
  EXPECT_FALSE(spark(R"("Spark")"));
}

}  // namespace

}  // namespace convert_projectile_test
