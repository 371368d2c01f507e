/*
 * Checks how area records that strike over time become a StrikeDef, and which exact error text a
 * record gets when it is refused. Builder functions write the JSON, the fixture parses it into a
 * raw record and converts it against its own tables, and the test reads the strike definition back
 * out of the result. A typical test converts one good record and checks its fields, then runs a
 * table of altered records paired with their messages. Buff rows are numbered within one test's
 * table, so the good conversion has to come first. The gap rule and the target filter are also
 * checked on their own.
 */
#include <gtest/gtest.h>

#include "card/convert/convert_area.hpp"
#include "convert_support.hpp"

namespace convert_strike_test {

namespace {

using namespace convert_support;

// GoogleTest builds a new fixture for each test, so the tables start empty, but the convert calls
// inside one test share the same buff table. Expected rows such as 0 in BuffApply{0, 500} hold
// only while nothing has been converted earlier in that test.
struct StrikeTest : ::testing::Test {
  Tables t;
  Result<ShapeRefs> convert(std::string_view json) {
    RawAreaEffect a = raw<RawAreaEffect>(json);
    return convert_area_effect(a, t.buffs, t.ctx());
  }
  std::string error(std::string_view json) { return error_of(convert(json)); }
  // The definition is reached through the result, so keep the result alive while using the
  // reference. Nothing is checked here: callers assert r.ok() first, and the shape must be Strikes
  // or there is no pointer to follow.
  const StrikeDef& def(const Result<ShapeRefs>& r) {
    return *r->shape.get_if<SpellShape::Strikes>()->def;
  }
};

TEST(ConvertStrikeGaps, OneGapPerStrikeWithinTheLife) {
  // Strikes fall at 460, 920 and 1380 ms; a fourth at 1840 would be past the life of 1500. The
  // entries are waits between strikes, not times since the cast.
  EXPECT_EQ(strike_gaps(460, 1500), (std::vector<std::int32_t>{460, 460, 460}));
  // The end of the life is included: the third strike lands at exactly 1500.
  EXPECT_EQ(strike_gaps(500, 1500), (std::vector<std::int32_t>{500, 500, 500}));
  // A first wait longer than the life gives an empty list, which the area conversion below turns
  // into an error.
  EXPECT_TRUE(strike_gaps(1501, 1500).empty());
}

// Extra columns are passed without a leading comma: area_more joins the area, proj_more the
// projectile nested in it. HitSpeed and LifeDuration are left out of the base record, so each
// caller has to supply them, or omit one on purpose to reach its error.
std::string striking(std::string_view area_more, std::string_view proj_more = "") {
  std::string p = R"({"name":"Bolt","damage":200,"speed":800)";
  if (!proj_more.empty()) p += "," + std::string(proj_more);
  p += "}";
  std::string a =
      R"({"name":"Sky","hit_biggest_targets":true,"radius_milli":3000,"only_enemies":true,
                      "hits_ground":true,"hits_air":true,"projectile":)" +
      p;
  if (!area_more.empty()) a += "," + std::string(area_more);
  return a + "}";
}

TEST_F(StrikeTest, StrikingProjectile) {
  auto r = convert(
      striking(R"("hit_speed_ms":460,"life_duration_ms":1500)",
               R"("target_buff":{"name":"Zap","speed_multiplier_raw":-100},"buff_time_ms":500)"));
  ASSERT_TRUE(r.ok()) << r.error();
  const StrikeDef& d = def(r);
  EXPECT_EQ(d.gaps_ms, (std::vector<std::int32_t>{460, 460, 460}));
  // The pick follows from hit_biggest_targets in the record; the Barrel record further down lacks
  // that column and gets AreaCentre.
  EXPECT_EQ(d.pick, StrikePick::HighestHp);
  EXPECT_EQ(d.speed, 800);
  EXPECT_EQ(d.hit.damage, 200);
  // Radii come out scaled by 18: 3000 in the record gives 54000. The projectile has no radius
  // here, so this is the area's.
  EXPECT_EQ(d.hit.radius, 54000);
  // Zap is the first buff this test converts, so it takes row 0; the 500 is the projectile's
  // buff_time_ms.
  EXPECT_EQ(d.hit.buff, (BuffApply{0, 500}));
  EXPECT_FALSE(d.delivery || d.selector);

  const std::string w = "striking area effect Sky: ";
  // Some rows have more than one thing missing and so pin the order of the checks: the area
  // without a projectile also lacks a radius but is told about the projectile, and the one without
  // Damage hears of that before its radius. A pushback of 0 is refused too, so it is the column's
  // presence that counts, not its value.
  const std::pair<std::string, std::string> cases[] = {
      {striking(R"("hit_speed_ms":1501,"life_duration_ms":1500)"),
       w + "its HitSpeed outlasts its LifeDuration: it never strikes; not simulated"},
      {striking(R"("life_duration_ms":1500)"), w + "no HitSpeed; not simulated"},
      {striking(R"("hit_speed_ms":100,"life_duration_ms":900,"damage":5)"),
       w + "the area carries its own Damage, Buff, MaximumTargets or SpawnCharacter; not "
           "simulated"},
      {striking(R"("hit_speed_ms":100,"life_duration_ms":900,"pushback_milli":0)"),
       w + "the area makes a child area, reaches its own side or pushes; not simulated"},
      {striking(R"("hit_speed_ms":100,"life_duration_ms":900)", R"("radius_milli":10)"),
       w + "its projectile Bolt splashes, pushes or caps its targets; not simulated"},
      {striking(R"("hit_speed_ms":100,"life_duration_ms":900)", R"("spawn_character":"Imp")"),
       w + "its projectile Bolt releases something; not simulated"},
      {striking(R"("hit_speed_ms":100,"life_duration_ms":900)", R"("target_buff":7)"),
       "striking area effect Sky's projectile TargetBuff: invalid type: integer `7`, expected "
       "struct RawBuff"},
      {R"({"name":"Sky","hit_biggest_targets":true,"hit_speed_ms":100,"life_duration_ms":900,"projectile":{"name":"Bolt","speed":5}})",
       "striking area effect Sky: its projectile Bolt deals no Damage"},
      {R"({"name":"Sky","hit_biggest_targets":true,"hit_speed_ms":100,"life_duration_ms":900})",
       w + "no Projectile; not simulated"},
      {R"({"name":"Sky","hit_biggest_targets":true,"hit_speed_ms":100,"life_duration_ms":900,"projectile":{"name":"Bolt","damage":5,"speed":5}})",
       "striking area effect Sky without radius"},
  };
  // EXPECT lets the remaining rows run after a mismatch, and the streamed JSON shows which record
  // it was.
  for (const auto& [area, e] : cases) EXPECT_EQ(error(area), e) << area;
}

// Here the projectile has its own radius and drops units. An override such as only_enemies or
// spawn_character_count repeats a key already in the base text, so the expected errors depend on
// the JSON reader keeping the later value.
std::string centre(std::string_view area_more, std::string_view proj_more = "") {
  std::string p =
      R"({"name":"Drop","damage":75,"speed":400,"radius_milli":1200,"aoe_to_ground":true,
                      "spawn_character":"Goblin","spawn_character_count":3,"spawn_character_deploy_time_ms":1000)";
  if (!proj_more.empty()) p += "," + std::string(proj_more);
  p += "}";
  std::string a = R"({"name":"Barrel","radius_milli":2000,"only_enemies":true,"hits_ground":true,
                      "hit_speed_ms":500,"life_duration_ms":1000,"projectile":)" +
                  p;
  if (!area_more.empty()) a += "," + std::string(area_more);
  return a + "}";
}

TEST_F(StrikeTest, CentreStrikeDropsItsUnits) {
  // The area's SpawnTime has to match the projectile's deploy time of 1000; the first refused row
  // uses 900 to show the clash. Rows that leave it out get as far as the other checks.
  auto r = convert(centre(R"("spawn_time_ms":1000)"));
  ASSERT_TRUE(r.ok()) << r.error();
  const StrikeDef& d = def(r);
  EXPECT_EQ(d.pick, StrikePick::AreaCentre);
  // Two waits of 500 reach exactly the life of 1000, so the second strike still counts.
  EXPECT_EQ(d.gaps_ms, (std::vector<std::int32_t>{500, 500}));
  // This is the area's radius, 2000 times 18, while the shot's own 1200 becomes 21600 below. The
  // two must not be mixed up.
  EXPECT_EQ(d.hit.radius, 36000);
  ASSERT_TRUE(d.delivery);
  const auto* shot = (*d.delivery)->get_if<SpellShape::Projectile>();
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->hit->radius, 21600);
  // The shot takes its sides from its own columns: aoe_to_ground gives ground only, and the area's
  // only_enemies does not carry over to it.
  EXPECT_TRUE(shot->hit->hits_ground && !shot->hit->hits_air && !shot->hit->only_enemies);
  // Count 3 and deploy time 1000 are copied in, but the unit's row stays NO_ROW; its name travels
  // separately in refs.
  EXPECT_EQ(shot->spawn, (SpawnDef{NO_ROW, 3, 1000, std::nullopt}));
  EXPECT_EQ(r->refs, (UnitRefList{{UnitUse::Spell, "Goblin"}}));
  // Compares addresses, not values: release() has to reach the very SpawnDef nested inside the
  // delivery, so that a change made through it shows up in the shot.
  EXPECT_EQ(r->shape.release(), &*shot->spawn);

  const std::string w = "area effect Barrel with a projectile: ";
  const std::pair<std::string, std::string> cases[] = {
      {centre(R"("spawn_time_ms":900)"),
       w + "its SpawnTime 900 and its projectile's SpawnCharacterDeployTime 1000 disagree; not "
           "simulated"},
      {centre("", R"("maximum_targets":1)"),
       w + "its projectile Drop pushes, caps its targets or hangs a buff; not simulated"},
      {centre("", R"("action_graph":{})"),
       w + "its projectile Drop releases a projectile, an area or an action; not simulated"},
      {centre("", R"("spawn_character_count":0)"),
       "area effect Barrel: its projectile Drop spawns Goblin with no count"},
      {centre("", R"("aoe_to_ground":false)"),
       w + "its projectile Drop hits neither ground nor air; not simulated"},
      {centre(R"("only_enemies":false)"), w + "it strikes both sides; not simulated"},
      {R"({"name":"Barrel","hit_speed_ms":5,"life_duration_ms":9,"projectile":"Drop"})",
       "area effect Barrel: its projectile: invalid type: string \"Drop\", expected struct "
       "RawSpellProjectile"},
  };
  for (const auto& [area, e] : cases) EXPECT_EQ(error(area), e) << area;
}

// limits and tiers are raw JSON arrays; an empty limits leaves the key out altogether. The text in
// more lands inside strike_area, not on the area itself.
std::string laser(std::string_view limits, std::string_view tiers, std::string_view more = "") {
  std::string a = R"({"name":"Ball","life_duration_ms":3000,"crown_tower_damage_percent":30,
      "strike_area":{"kind":"laser_ball","start_delay_ms":500,"first_hit_delay_ms":100,
        "hit_frequency_ms":100,"detection_radius_milli":2500,
        "filter":{"name":"F","match_team_enemy":true,"match_type_characters":true})";
  if (!limits.empty()) a += R"(,"max_units_per_list":)" + std::string(limits);
  a += R"(,"tiers":)" + std::string(tiers);
  if (!more.empty()) a += "," + std::string(more);
  return a + "}}";
}

// The default time of 100 equals the hit frequency, so the buff lasts for one pulse. Passing 200
// makes it span two, which is how the T20 row below gets refused.
std::string tier(int dps, int time = 100) {
  return R"({"time_ms":)" + std::to_string(time) + R"(,"buff":{"name":"T)" + std::to_string(dps) +
         R"(","damage_per_second":)" + std::to_string(dps) +
         R"(,"hit_frequency_ms":100,"crown_tower_damage_per_hit":3}})";
}

TEST_F(StrikeTest, LaserBall) {
  // Two limits cut the target count into three ranges, so three tiers are needed: always one more
  // tier than limits.
  const std::string three = "[" + tier(10) + "," + tier(20) + "," + tier(30) + "]";
  auto r = convert(laser("[1, 4]", three));
  ASSERT_TRUE(r.ok()) << r.error();
  const StrikeDef& d = def(r);
  EXPECT_EQ(d.pick, StrikePick::CountTiers);
  // The first wait is the start delay plus the first hit delay, 500 + 100. After it come 24 waits
  // of 100, which end at 3000, the last moment of the life.
  EXPECT_EQ(d.gaps_ms.front(), 600);
  EXPECT_EQ(d.gaps_ms.size(), 25u);  // 600, 700, ... 3000
  EXPECT_EQ(d.hit.crown_pct, 30);
  EXPECT_EQ(d.hit.radius, 45000);
  EXPECT_TRUE(d.hit.hits_air && d.hit.hits_ground && d.hit.only_enemies);
  ASSERT_TRUE(d.selector);
  EXPECT_EQ((*d.selector)->limits, (std::vector<std::int32_t>{1, 4}));
  EXPECT_EQ((*d.selector)->buffs.size(), 3u);
  // Each tier buff gets its own row in order, so the third tier is row 2; 100 is its time_ms.
  EXPECT_EQ((*d.selector)->buffs[2], (BuffApply{2, 100}));
  // The record says nothing about buildings, and leaving filter_buildings out keeps them as
  // targets.
  EXPECT_TRUE((*d.selector)->filter.buildings);

  const std::string w = "striking area effect Ball: ";
  const std::string two = "[" + tier(10) + "," + tier(20) + "]";
  // The limits must start above 0, rise strictly and number one fewer than the tiers. The last two
  // rows use a valid limit for two tiers, so that the check on the tier buffs is the one that
  // answers.
  const std::pair<std::string, std::string> cases[] = {
      {laser("[1, 4]", two), w + "count limits [1, 4] for 2 tiers; not simulated"},
      {laser("[0, 4]", three), w + "count limits [0, 4] for 3 tiers; not simulated"},
      {laser("[4, 4]", three), w + "count limits [4, 4] for 3 tiers; not simulated"},
      {laser("[4, 1]", three), w + "count limits [4, 1] for 3 tiers; not simulated"},
      {laser("", two), w + "count limits [] for 2 tiers; not simulated"},
      {laser("[1]", "[" + tier(10) + "," + tier(20, 200) + "]"),
       w + "the tier buff T20 is not one pulse of damage with its own crown-tower figure; not "
           "simulated"},
      {laser("[1]", "[" + tier(10) + R"(,{"time_ms":100}])"),
       w + "a tier with no buff; not simulated"},
  };
  for (const auto& [area, e] : cases) EXPECT_EQ(error(area), e) << area;

  // The first strike may fall exactly at the end of the life.
  auto at_life = [&](int life) {
    return R"({"name":"Ball","life_duration_ms":)" + std::to_string(life) + R"(,
      "strike_area":{"kind":"laser_ball","start_delay_ms":500,"first_hit_delay_ms":100,
        "hit_frequency_ms":100,"detection_radius_milli":2500,"max_units_per_list":[1],
        "tiers":[)" +
           tier(10) + "," + tier(20) + R"(],
        "filter":{"match_team_enemy":true,"match_type_characters":true}}})";
  };
  auto one = convert(at_life(600));
  ASSERT_TRUE(one.ok()) << one.error();
  // The life of 600 fits the strike at 500 + 100 and no more, as the next would fall at 700.
  EXPECT_EQ(def(one).gaps_ms, (std::vector<std::int32_t>{600}));
  // One millisecond less and the area is refused outright instead of converting to a definition
  // with no strikes.
  EXPECT_EQ(error(at_life(599)), w + "its first strike falls past its LifeDuration; not simulated");
}

// The base text ends in a comma, so options must not be empty or the JSON breaks. A kind passed in
// more repeats the key set at the top, and the last row expects the later one to win.
std::string catches(std::string_view offsets, std::string_view options,
                    std::string_view more = "") {
  std::string a = R"({"name":"Claw","life_duration_ms":2000,
      "strike_area":{"kind":"ranked_catches","start_delay_ms":900,"once_per_target":true,
        "selection_mode":"HighestCurrentHpIncludeShields","radius_milli":1500,
        "air_to_ground":{"transition_ms":200,"total_ms":800,"singleton":true,"allow_is_ground_tag_on_idle":true},
        "filter":{"name":"F","match_team_enemy":true,"match_type_characters":true,"filter_hidden":true},)";
  if (!offsets.empty()) a += R"("catch_offsets_ms":)" + std::string(offsets) + ",";
  a += std::string(options);
  if (!more.empty()) a += "," + std::string(more);
  return a + "}}";
}

TEST_F(StrikeTest, RankedCatches) {
  // The two options differ in name only, which is what lets them be treated as one buff.
  const std::string same =
      R"("options":[{"name":"Small","speed_multiplier_raw":-100},{"name":"Big","speed_multiplier_raw":-100}],"option_time_ms":[800,800])";
  auto r = convert(catches("[0, 50, 150]", same));
  ASSERT_TRUE(r.ok()) << r.error();
  const StrikeDef& d = def(r);
  // Offsets count from the start delay, and the gaps are their differences: 900 + 0, then 50 - 0,
  // then 150 - 50. The last catch is at 1050 ms, inside the life of 2000.
  EXPECT_EQ(d.gaps_ms, (std::vector<std::int32_t>{900, 50, 100}));
  EXPECT_EQ(d.pick, StrikePick::RankedCatches);
  EXPECT_EQ(d.hit.radius, 27000);
  ASSERT_TRUE(d.selector);
  // Two options collapse into a single entry of 800 ms, because their mechanics and times agree.
  EXPECT_EQ((*d.selector)->buffs, (std::vector<BuffApply>{{0, 800}}));
  EXPECT_EQ((*d.selector)->ground, (GroundDef{200, 800}));
  EXPECT_TRUE((*d.selector)->limits.empty());
  EXPECT_TRUE((*d.selector)->filter.skip_hidden);
  // The shared row keeps both names. This has to be read before the refused records below go
  // through the same buff table.
  EXPECT_EQ(t.buffs.names(0), (std::vector<std::string>{"Small", "Big"}));

  const std::string w = "striking area effect Claw: ";
  // Equal neighbours such as 50, 50 do not count as ascending, and a missing list is reported as
  // []. The offset 1200 fails because 900 + 1200 = 2100 is past 2000. A speed of -90 against -100
  // is enough to stop two options sharing a buff.
  const std::pair<std::string, std::string> cases[] = {
      {catches("[0, 50, 50]", same),
       w + "catch offsets [0, 50, 50] that are not ascending; not simulated"},
      {catches("", same), w + "catch offsets [] that are not ascending; not simulated"},
      {catches("[0, 1200]", same),
       w + "a catch 2100 ms after the cast, past its LifeDuration 2000; not simulated"},
      {catches(
           "[0]",
           R"("options":[{"name":"Small","speed_multiplier_raw":-100},{"name":"Big","speed_multiplier_raw":-90}],"option_time_ms":[800,800])"),
       w + "a size select whose buffs differ in a mechanic column; not simulated"},
      {catches(
           "[0]",
           R"("options":[{"name":"Small","speed_multiplier_raw":-100}],"option_time_ms":[800,800])"),
       w + "a catch whose size select has no buffs; not simulated"},
      {catches("[0]", same, R"("kind":"grab")"),
       w + "a strike_area of kind Some(\"grab\"); not simulated"},
  };
  for (const auto& [area, e] : cases) EXPECT_EQ(error(area), e) << area;
}

TEST_F(StrikeTest, StrikeAreaChecksBeforeItsKind) {
  const std::string w = "striking area effect A: ";
  // cols must end with a comma when it is not empty, since strike_area follows it directly.
  auto area = [](std::string_view cols, std::string_view strike) {
    return R"({"name":"A",)" + std::string(cols) + R"("strike_area":{)" + std::string(strike) +
           "}}";
  };
  const std::string filter = R"("filter":{"match_team_enemy":true,"match_type_characters":true})";
  // None of these records has a kind, so a message about anything else proves that its check runs
  // earlier. The row with a life, a filter and a start delay of 0 gets as far as the kind, which
  // also shows that a zero delay is accepted while a missing one is not.
  const std::pair<std::string, std::string> cases[] = {
      {area(R"("life_duration_ms":9,"projectile":"P",)", filter),
       w + "the area carries its own Buff, Projectile, SpawnCharacter, MaximumTargets, Pushback, "
           "child area, own-side filter or HitBiggestTargets beside its action; not simulated"},
      {area(R"("life_duration_ms":9,"damage":4,"hits_air":true,)", filter),
       w + "it carries its own Damage and its strikes; not simulated"},
      {area(R"("life_duration_ms":9,"hit_speed_ms":3,)", filter),
       w + "a HitSpeed beside its action; not simulated"},
      {area("", filter), w + "no LifeDuration; not simulated"},
      {area(R"("life_duration_ms":9,)", R"("start_delay_ms":0)"),
       w + "its action names no target filter; not simulated"},
      {area(R"("life_duration_ms":9,)", filter),
       w + "its action has no start delay; not simulated"},
      {area(R"("life_duration_ms":9,)", filter + R"(,"start_delay_ms":0)"),
       w + "a strike_area of kind None; not simulated"},
      {area(R"("life_duration_ms":9,)", R"("start_delay_ms":0,"filter":{"name":"F"})"),
       w + "target filter F does not take enemies alone; not simulated"},
  };
  for (const auto& [a, e] : cases) EXPECT_EQ(error(a), e) << a;
}

TEST(ConvertTargetFilter, EnemyCharactersWithSkips) {
  struct Case {
    std::string filter;
    std::string error;
  };
  // The order of checks shows here as well: the bare filter lacks both a team and a type but hears
  // about the team, and where invisible and flying are both set, FilterInvisible is named. Tags
  // are matched by case: untargetable is refused, while UNTARGETABLE is accepted in the full
  // record below.
  const Case cases[] = {
      {R"({"name":"F"})", "target filter F does not take enemies alone"},
      {R"({"name":"F","match_team_enemy":true,"match_team_own":true})",
       "target filter F does not take enemies alone"},
      {R"({"name":"F","match_team_enemy":true})", "target filter F does not take characters"},
      {R"({"name":"F","match_team_enemy":true,"match_type_characters":true,"filter_invisible":true,"filter_flying":true})",
       "target filter F: FilterInvisible is not simulated"},
      {R"({"name":"F","match_team_enemy":true,"match_type_characters":true,"filter_cloning":true})",
       "target filter F: FilterCloning is not simulated"},
      {R"({"name":"F","match_team_enemy":true,"match_type_characters":true,"tags":["untargetable"]})",
       "target filter F: the tag untargetable is not simulated"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(error_of(selector_filter(raw<RawTargetFilter>(c.filter))), c.error) << c.filter;

  auto plain = selector_filter(
      raw<RawTargetFilter>(R"({"match_team_enemy":true,"match_type_characters":true})"));
  // With no skips asked for, the first four flags are off and the last three on. A filter without
  // a name converts too.
  EXPECT_EQ(plain.value(), (SelectorFilter{false, false, false, false, true, true, true}));
  auto all = selector_filter(raw<RawTargetFilter>(
      R"({"match_team_enemy":true,"match_type_characters":true,"filter_hidden":true,"filter_underground":true,
          "filter_dash_immune":true,"filter_buildings":true,"filter_princess_towers":true,"filter_summoner":true,
          "tags":["NO_CHECKAVOIDANCE","NO_CHECKCOLLISIONS","UNTARGETABLE"]})"));
  // The full set of skips flips all seven flags: the first four turn on, and the last three, which
  // say what may still be hit, turn off.
  EXPECT_EQ(all.value(), (SelectorFilter{true, true, true, true, false, false, false}));
}

}  // namespace

}  // namespace convert_strike_test
