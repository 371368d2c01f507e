// The ability kinds of hero forms: what each builds from a small effect record, and the
// refusals that matter, in the order the readers check them.

#include "card/load/hero_abilities.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/debug.hpp"
#include "load_hero_support.hpp"

namespace hero_abilities_test {

namespace {

using namespace hero_support;
using skirmosim::debug::debug_string;

// Each call makes its own Kit, so no buff, row or hero setting left by one case can reach the
// next. The answer is plain text, "ok" or the error, which lets tables of cases compare against a
// single string. Tests that must change the hero or inspect the buffs keep a named Kit instead.
std::string verdict(json::Value effect) { return Kit().verdict(std::move(effect)); }

// The second case differs from a known kind by one capital letter. It is refused as unknown, so
// kinds are compared case by case, and the message repeats the text as it was given, not in a
// normalized spelling.
TEST(HeroKind, DispatchIsOnTheExactKindText) {
  EXPECT_EQ(verdict(tree(R"({"kind":"jump"})")), "ability Hit: effect jump is not simulated");
  EXPECT_EQ(verdict(tree(R"({"kind":"Warp"})")), "ability Hit: effect Warp is not simulated");
}

// ---- warp and slap ----------------------------------------------------------------------

constexpr std::string_view WARP =
    R"({"kind":"warp","strike_ms":300,"speed":200,"accel":50,"instant_range_milli":1500,
        "strike_damage":100,"strike_crown_pct":40,"after_crown_pct":100,"mark":"x"})";

// The empty patch leaves the record as it stands and must give "ok". That anchors the table: each
// refusal below it can then be put down to its own patch and not to the base record.
TEST(HeroKind, WarpRefusals) {
  // Null and zero give the same refusal for the strike time. Both crown shares may be 0, while 101
  // and -1 fall outside the percent range and each share has its own message. The last case shows
  // that negative values for the two optional times are accepted, not refused; the next test shows
  // what becomes of such a delay.
  run_cases(WARP,
            {
                {R"({})", "ok"},
                {R"({"strike_ms":null})", "ability Hit: a warp with no strike time"},
                {R"({"strike_ms":0})", "ability Hit: a warp with no strike time"},
                {R"({"speed":0})", "ability Hit: a warp with no speed"},
                {R"({"accel":null})", "ability Hit: a warp with no acceleration"},
                {R"({"instant_range_milli":-1})", "ability Hit: a warp with no instant range"},
                {R"({"strike_damage":0})", "ability Hit: a warp with no strike damage"},
                {R"({"strike_crown_pct":101})", "ability Hit: a warp's strike crown share"},
                {R"({"strike_crown_pct":null})", "ability Hit: a warp's strike crown share"},
                {R"({"strike_crown_pct":0,"after_crown_pct":0})", "ok"},
                {R"({"after_crown_pct":-1})", "ability Hit: a warp's crown share"},
                {R"({"after_delay_ms":-50,"available_after_ms":-1})", "ok"},
            },
            verdict);
}

// Reads one warp through a Kit that stays alive, because the strike holds a reference into that
// Kit's buff table and the test has to look the row up there.
TEST(HeroKind, WarpBuildsItsStrikeMarker) {
  Kit kit;
  auto r = kit.read(patched(tree(WARP), R"({"after_delay_ms":-50,"available_after_ms":700})"));
  ASSERT_TRUE(r.ok()) << r.error();
  const WarpDef& w = r->effect.get_if<AbilityEffect::Warp>()->def;
  // Distances given in thousandths of a tile are multiplied by 18: 1500 * 18 = 27000. The same
  // factor explains the other converted radii and ranges in these tests.
  EXPECT_EQ(w.instant_range, 27000);
  // The patch gave -50, so a negative delay is raised to 0 when it is read.
  EXPECT_EQ(w.after_delay_ms, 0);
  EXPECT_EQ(w.available_after_ms, 700);
  EXPECT_EQ(w.strike.time_ms, 300);
  // Starting from a default BuffDef and setting one flag makes the comparison cover the whole row:
  // a marker that also slowed, damaged or healed would not be equal to it.
  BuffDef marker;
  marker.invisible = true;
  EXPECT_EQ(kit.buffs.row(w.strike.buff), marker);
  // The buff is entered under a fixed name that appears nowhere in the WARP record; the record's
  // own "mark" text does not become the name.
  EXPECT_EQ(kit.buffs.names(w.strike.buff),
            std::vector<std::string>{"MegaMinion_hero_Damage_Buff"});
  // A warp acts on the hero itself, so it must hand back neither a unit of its own nor further
  // rows to be added to the table.
  EXPECT_FALSE(r->own_unit);
  EXPECT_TRUE(r->further.empty());
}

TEST(HeroKind, SlapRefusals) {
  // Two cases use the same unusable buff. With a stun time of 0 the time is reported; with the
  // base's valid time the buff's own error comes through, under the prefix "the slap's stun".
  // Together they fix the order of the two checks. A negative push delay and a null retry are
  // accepted.
  run_cases(
      SLAP,
      {
          {R"({})", "ok"},
          {R"({"buff":null})", "ability Hit: a slap with no stun"},
          // The stun time is checked before the buff is converted.
          {R"({"time_ms":0,"buff":{"name":"Nothing"}})", "ability Hit: a slap with no stun time"},
          {R"({"buff":{"name":"Nothing"}})",
           "the slap's stun: buff Nothing has no multiplier, damage or heal: its mechanic "
           "is not in the columns"},
          {R"({"landing_damage":0})", "ability Hit: a slap with no landing damage"},
          {R"({"landing_radius_milli":null})", "ability Hit: a slap with no landing radius"},
          {R"({"radius_milli":0})", "ability Hit: a slap with no radius"},
          {R"({"hold_ms":0})", "ability Hit: a slap with no hold"},
          {R"({"push_milli":null})", "ability Hit: a slap with no push"},
          {R"({"flight_ms":-5})", "ability Hit: a slap with no flight"},
          {R"({"push_delay_ms":-10,"retry_ms":null})", "ok"},
      },
      verdict);
}

// Covers the two units used side by side in one SlapDef. Mixing them up would still compile, since
// both are plain numbers, so the values are pinned here.
TEST(HeroKind, SlapKeepsItsPushInMillitilesAndScalesItsLanding) {
  Kit kit;
  auto r = kit.read(patched(tree(SLAP), R"({"push_delay_ms":-10,"retry_ms":null})"));
  ASSERT_TRUE(r.ok()) << r.error();
  const SlapDef& s = r->effect.get_if<AbilityEffect::Slap>()->def;
  // The radius is in the scaled unit: 45000 / 18 = 2500 thousandths of a tile.
  EXPECT_EQ(s.radius, 45000);
  // The push is not scaled by 18, and 23000 is not even a multiple of 18. Code that uses it must
  // not treat it as the same unit as the radius one line above.
  EXPECT_EQ(s.push, 23000);
  // The -10 from the patch is raised to 0, and the null retry on the next line also ends as 0, so
  // later code needs no case for a negative or absent time.
  EXPECT_EQ(s.push_delay_ms, 0);
  EXPECT_EQ(s.retry_ms, 0);
  EXPECT_TRUE(s.landing_level_scaled);
  EXPECT_EQ(s.stun.time_ms, 2000);
  EXPECT_EQ(kit.buffs.row(s.stun.buff).speed_pct, -100);
  // Comparing the printed form checks every field at once, including those the slap reader sets
  // itself. It also ties the test to the names and order that debug_string prints: adding a field
  // to SpellHit means updating this text and the similar ones below.
  EXPECT_EQ(debug_string(s.landing),
            "SpellDef { shape: AreaEffect { hit: SpellHit { damage: 53, crown_pct: 100, radius: "
            "18000, hits_air: false, hits_ground: true, only_enemies: true, only_own_troops: "
            "false, ignore_buildings: true, no_effect_to_crown_towers: true, knockback: None, "
            "buff: None, buff2: None, caps_buff_time: false, controls_buff: false } }, "
            "placement: Anywhere }");
}

// ---- level-up ---------------------------------------------------------------------------

constexpr std::string_view LEVEL_UP =
    R"({"kind":"level_up","levels":[1,2,3,5],"heal_missing_pct":50,
        "quest":{"start_delay_ms":0,"interval_ms":1000,"per_hit_ms":0,"max_resets":0}})";

TEST(HeroKind, LevelUpRefusals) {
  const std::string quest = R"("start_delay_ms":0,"interval_ms":1000,"per_hit_ms":0)";
  // A set that begins with 0, an empty list and null share one refusal, so a missing list is
  // treated like one without gains. The heal share is inclusive at 100. The quest's clock needs an
  // interval above 0 and neither a negative start delay nor a negative reset count; the three
  // cases break one of these each and get the same message.
  run_cases(LEVEL_UP,
            {
                {R"({})", "ok"},
                {R"({"levels":[0,1]})", "ability Hit: a level set with no gains"},
                {R"({"levels":[]})", "ability Hit: a level set with no gains"},
                {R"({"levels":null})", "ability Hit: a level set with no gains"},
                {R"({"heal_missing_pct":100})", "ok"},
                {R"({"heal_missing_pct":101})", "ability Hit: a heal share outside 0..=100"},
                {R"({"heal_missing_pct":-1})", "ability Hit: a heal share outside 0..=100"},
                {R"({"quest":null})", "ability Hit: a level set with no quest"},
                {R"({"quest":{"start_delay_ms":0,"interval_ms":0,"per_hit_ms":0,"max_resets":0}})",
                 "ability Hit: its quest's clock"},
                {R"({"quest":{"start_delay_ms":-1,"interval_ms":1,"per_hit_ms":0,"max_resets":0}})",
                 "ability Hit: its quest's clock"},
                {R"({"quest":{"start_delay_ms":0,"interval_ms":1,"per_hit_ms":0,"max_resets":-1}})",
                 "ability Hit: its quest's clock"},
            },
            verdict);
}

TEST(HeroKind, LevelUpKeepsItsNumbersAndRefusesShieldOrDeathBlow) {
  Kit kit;
  auto r = kit.read(tree(LEVEL_UP));
  ASSERT_TRUE(r.ok()) << r.error();
  // The printed form shows that the levels keep their order and their gap, from 3 to 5, and that
  // the quest's zeros are carried through as they are.
  EXPECT_EQ(debug_string(r->effect),
            "LevelUp { levels: [1, 2, 3, 5], heal_missing_pct: 50, quest: QuestDef { "
            "start_delay_ms: 0, interval_ms: 1000, per_hit_ms: 0, max_resets: 0 } }");
  // The shield and the death blow are properties of the hero's row, not of the effect record, so
  // the same record that was accepted above is now refused after the row alone is changed.
  const std::string refused =
      "ability Hit: a level set on a row with a shield or a death blow is not simulated";
  kit.hero.shield_hitpoints = 1;
  EXPECT_EQ(kit.verdict(tree(LEVEL_UP)), refused);
  // The shield is put back to 0 before the death damage is set. Without this the second check
  // would still pass because of the shield and would prove nothing about the death blow.
  kit.hero.shield_hitpoints = 0;
  kit.hero.death_damage = 5;
  EXPECT_EQ(kit.verdict(tree(LEVEL_UP)), refused);
}

// ---- hero areas -------------------------------------------------------------------------

std::string area(std::string_view extra) {
  // The text is left without its closing brace so that more members can follow. An extra member
  // may repeat a name given here, and the later one counts: adding "life_ms":null after
  // "life_ms":1000 leads to the refusal for a missing life.
  std::string a =
      R"({"name":"A","life_ms":1000,"hit_speed_ms":250,"hit_speed_offset_ms":50,"damage":10,
          "damage_level_scaling":false,"radius_milli":2000,"hits_ground":true,
          "only_enemies":true,"follow_parent":true)";
  // The comma is written only when something follows, since a trailing comma before the brace
  // would not be valid JSON.
  if (!extra.empty()) a.append(",").append(extra);
  return a + "}";
}

// Joins ready-made area texts into one parent_areas effect. The order of the vector is the order
// of the JSON list, which matters to the tests that check indices.
json::Value areas_effect(const std::vector<std::string>& areas) {
  std::string list;
  // The comma goes in front of each entry but the first; an empty list still says that nothing has
  // been written. No areas at all gives "[]", which is valid.
  for (const std::string& a : areas) list += (list.empty() ? "" : ",") + a;
  return tree(R"({"kind":"parent_areas","areas":[)" + list + "]}");
}

TEST(HeroKind, HeroAreaRefusals) {
  // The member named area hides the function of that name inside this struct only. The
  // initializers below are outside the struct's scope, so there area(...) still calls the
  // function.
  const struct {
    std::string area;
    std::string want;
  } cases[] = {
      {area(""), "ok"},
      {area(R"("life_ms":null)"), "hero area A without LifeDuration"},
      {area(R"("life_ms":0)"), "hero area A without LifeDuration"},
      {area(R"("hit_speed_ms":-1)"), "hero area A: HitSpeed -1 or radius 2000 is not simulated"},
      {area(R"("radius_milli":0)"), "hero area A: HitSpeed 250 or radius 0 is not simulated"},
      {area(R"("buff":{"name":"Slow","speed_multiplier_raw":-30})"),
       "hero area A: buff Slow without BuffTime"},
      // An area's buff is no own buff: the hero-only columns are refused.
      {area(R"("buff":{"name":"Big","damage_multiplier":150},"buff_time_ms":500)"),
       "hero area A: buff Big carries DamageMultiplier, which is not simulated"},
      // Doing nothing is no error while another area lands something.
      {area(R"("damage":0,"name":"Quiet")"), "ability Hit: no area lands anything"},
      {area(R"("damage":null,"pushback_milli":0)"), "ability Hit: no area lands anything"},
      {area(R"("damage":null,"pushback_milli":100)"), "ok"},
  };
  for (const auto& c : cases) {
    // The cases share one EXPECT_EQ, so the trace is what tells which record failed.
    SCOPED_TRACE(c.area);
    EXPECT_EQ(verdict(areas_effect({c.area})), c.want);
  }
  // A record with no "areas" member gets the same refusal as one whose areas do nothing, so an
  // absent list counts as empty.
  EXPECT_EQ(verdict(tree(R"({"kind":"parent_areas"})")), "ability Hit: no area lands anything");
}

TEST(HeroKind, HeroAreasLayEndAreasFirstAndStartOnlyTheTopOnes) {
  Kit kit;
  // Builds an area inside an area: End is nested as Outer's end_area. Outer has neither damage nor
  // a hit speed, so it serves to carry End. End's offset of 400 is deliberately beyond the 250 ms
  // hit speed it inherits from the base text.
  const std::string ended = area(
      R"("name":"Outer","damage":null,"hit_speed_ms":null,"crown_tower_damage_percent":40,
         "end_area":)" +
      area(R"("name":"End","hit_speed_offset_ms":400,"pushback_milli":500,"buff":{"name":"Slow",
         "speed_multiplier_raw":-30},"buff_time_ms":500,"stay_after_parent_dies":true)"));
  auto r = kit.read(areas_effect({area(R"("damage":0)"), ended, area(R"("name":"B")")}));
  ASSERT_TRUE(r.ok()) << r.error();
  const auto& a = *r->effect.get_if<AbilityEffect::Areas>();
  // The silent first area is dropped; End comes before the area that ends with it.
  ASSERT_EQ(a.areas.size(), 3u);
  // Four areas were given and three are kept: End at 0, Outer at 1 and B at 2. Index 0 is absent
  // from the start list because End begins when Outer ends, not with the ability. Starting it too
  // would make it land early.
  EXPECT_EQ(a.start, (std::vector<std::uint8_t>{1, 2}));
  const AttachedArea& end = a.areas[0];
  EXPECT_EQ(end.first_ms, 0);  // the offset is larger than the hit speed
  // The pushback is scaled like a distance, 500 * 18 = 9000. The false is the flag for pushing
  // every target, which the record does not set.
  EXPECT_EQ(end.hit.knockback, (KnockbackDef{9000, false}));
  ASSERT_TRUE(end.hit.buff);
  EXPECT_EQ(end.hit.buff->time_ms, 500);
  // Comes from stay_after_parent_dies in End's own record. Outer's text does not set it, so this
  // is read area by area and not passed down or up.
  EXPECT_TRUE(end.stay);
  const AttachedArea& outer = a.areas[1];
  // The link is an index into the same list. Laying End first means its index, 0, is already known
  // when Outer is entered.
  EXPECT_EQ(outer.end, std::optional<std::uint8_t>(0));
  EXPECT_EQ(outer.hit_speed_ms, 0);
  // Outer's hit speed is null and becomes 0, while its offset is still 50 from the base text. The
  // difference would be -50, so the first hit is held at 0.
  EXPECT_EQ(outer.first_ms, 0);
  // The null damage is read as 0. Unlike the silent first area, Outer is kept although it deals
  // nothing itself; here it has End to bring in.
  EXPECT_EQ(outer.hit.damage, 0);
  EXPECT_EQ(outer.hit.crown_pct, 40);
  // B is the plain case of the first-hit rule: hit speed 250 less offset 50 gives first_ms 200.
  // Its radius is 2000 * 18 = 36000, and with no crown percent in the record the share is 100.
  EXPECT_EQ(debug_string(a.areas[2]),
            "AttachedArea { hit: SpellHit { damage: 10, crown_pct: 100, radius: 36000, hits_air: "
            "false, hits_ground: true, only_enemies: true, only_own_troops: false, "
            "ignore_buildings: false, no_effect_to_crown_towers: false, knockback: None, buff: "
            "None, buff2: None, caps_buff_time: false, controls_buff: false }, level_scaled: "
            "true, life_ms: 1000, hit_speed_ms: 250, first_ms: 200, follow: true, stay: false, "
            "end: None }");
}

// Areas refer to each other by 8-bit index, which reaches from 0 to 255, so 256 areas are the most
// that can be told apart.
TEST(HeroKind, HeroAreasIndexAtMost256Areas) {
  std::vector<std::string> list(256, area(""));
  EXPECT_EQ(verdict(areas_effect(list)), "ok");
  // The 257th area would need index 256, which an 8-bit index would wrap to 0, the first area. It
  // gets its own name so that the message shows the refusal falls on the area that does not fit,
  // not on the list as a whole.
  list.push_back(area(R"("name":"Last")"));
  EXPECT_EQ(verdict(areas_effect(list)), "hero area Last: too many areas");
}

// ---- action groups ----------------------------------------------------------------------

std::string buff_step(int time_ms, std::string_view extra = "") {
  // The extra text is placed inside the buff object, after its hit speed, and so must be empty or
  // begin with a comma. The two closing braces end the buff and then the step.
  return R"({"delay_ms":0,"do":"buff","time_ms":)" + std::to_string(time_ms) +
         R"(,"buff":{"name":"Rage","hit_speed_multiplier_raw":150)" + std::string(extra) + "}}";
}
// Here the extra text goes into the step itself, not into a nested object as in buff_step. It must
// again be empty or begin with a comma.
std::string form_step(int delay_ms, std::string_view form, std::string_view extra = "") {
  return R"({"delay_ms":)" + std::to_string(delay_ms) + R"(,"do":"form","form":")" +
         std::string(form) + "\"" + std::string(extra) + "}";
}
// Valid by itself, but it needs a hero whose row has a shield, and a group that also hangs a buff.
const std::string SHIELD = R"({"delay_ms":0,"do":"shield","pct":50})";
const std::string TAUNT =
    R"({"delay_ms":0,"do":"taunt","radius_milli":3000,"life_ms":500,"troop_ms":2000,
        "tower_ms":1000,"hits_ground":true})";

// Joins step texts into an action_group effect. Their order is kept, and the "step 0" and "step 1"
// in the refusals count positions in this list from zero.
json::Value group(const std::vector<std::string>& steps) {
  std::string list;
  for (const std::string& s : steps) list += (list.empty() ? "" : ",") + s;
  return tree(R"({"kind":"action_group","steps":[)" + list + "]}");
}

TEST(HeroKind, ActionGroupRefusals) {
  // Setting the attack finish time to 0 is allowed because the override flag comes with it. The
  // flag appears as the true in the swap lists below; one of the cases leaves it out and is
  // refused for that.
  const std::string bear = form_step(0, "Bear", R"(,"override_attack_finish":true,
                                                    "attack_finish_time_ms":0)");
  // The return to the base form falls at 4000 ms, the very moment the 4000 ms buff runs out. The
  // one accepted pattern depends on these two numbers agreeing.
  const std::string back = form_step(4000, "BaseHero");
  // The braces are a gap that text::fill replaces with the list of swaps. The message prints every
  // swap as (delay, form, override), so each case below spells out exactly what the reader
  // gathered.
  const std::string swaps_refused =
      "ability Hit: form swaps {} are not one form worn for the one buff's life; not simulated";
  auto swaps = [&](std::string_view list) { return text::fill(swaps_refused, {list}); };
  // The swap rule is tested from several sides. A return at 3999 ms is 1 ms before the buff ends
  // and is refused, as are no return, two returns, a first swap to the base form, and a second
  // buff beside otherwise good swaps. Later cases cover single steps: a taunt delayed by 5 ms that
  // also lacks its radius and life is refused for the delay, so that is checked first.
  const struct {
    std::vector<std::string> steps;
    std::string want;
  } cases[] = {
      {{buff_step(4000), bear, back}, "ok"},
      {{}, "ability Hit: an action group that hangs no buff; not simulated"},
      {{buff_step(4000), bear, form_step(3999, "BaseHero")},
       swaps(R"([(0, "Bear", true), (3999, "BaseHero", false)])")},
      {{buff_step(4000), bear}, swaps(R"([(0, "Bear", true)])")},
      {{buff_step(4000), bear, back, back},
       swaps(R"([(0, "Bear", true), (4000, "BaseHero", false), (4000, "BaseHero", false)])")},
      {{buff_step(4000), buff_step(4000, R"(,"speed_multiplier_raw":10)"), bear, back},
       swaps(R"([(0, "Bear", true), (4000, "BaseHero", false)])")},
      {{buff_step(4000), form_step(0, "BaseHero"), back},
       swaps(R"([(0, "BaseHero", false), (4000, "BaseHero", false)])")},
      {{buff_step(4000), form_step(0, "Bear", R"(,"attack_finish_time_ms":0)")},
       "ability Hit: step 1: form Bear sets an AttackFinishTime without "
       "OverrideAttackFinishTime; not simulated"},
      {{buff_step(4000), form_step(0, "")}, "ability Hit: step 1: a form step with no form"},
      {{R"({"delay_ms":100,"do":"buff","time_ms":1000,"buff":{"name":"Rage",
           "hit_speed_multiplier_raw":150}})"},
       "ability Hit: step 0: a buff 100 ms after the trigger is not scheduled; not simulated"},
      {{R"({"delay_ms":0,"do":"buff","time_ms":1000})"},
       "ability Hit: step 0: a buff step with no buff"},
      {{buff_step(0)}, "ability Hit: step 0: buff Rage without BuffTime"},
      {{buff_step(4000), R"({"delay_ms":0,"do":"dash"})"},
       "ability Hit: step 1: a step that does dash; not simulated"},
      {{buff_step(4000), R"({"delay_ms":0,"do":"shield","pct":101})"},
       "ability Hit: step 1: a shield step with no share"},
      {{buff_step(4000), R"({"delay_ms":0,"do":"taunt","radius_milli":3000})"},
       "ability Hit: step 1: a taunt with no life"},
      {{buff_step(4000), R"({"delay_ms":0,"do":"taunt","radius_milli":3000,"life_ms":5,
                             "troop_ms":5})"},
       "ability Hit: step 1: a taunt with no tower duration"},
      {{buff_step(4000), R"({"delay_ms":5,"do":"taunt"})"},
       "ability Hit: step 1: a taunt after the trigger; not simulated"},
  };
  for (const auto& c : cases) {
    // Prints the whole list of steps with a failure, because many cases differ in one number or in
    // the number of steps.
    SCOPED_TRACE(debug_string(c.steps));
    EXPECT_EQ(verdict(group(c.steps)), c.want);
  }
}

TEST(HeroKind, ActionGroupWearsOneFormForTheBuffsLife) {
  Kit kit;
  auto r = kit.read(group({buff_step(4000), form_step(0, "Bear", R"(,"override_attack_finish":true,
                                                                    "attack_finish_time_ms":0)"),
                           form_step(4000, "BaseHero")}));
  ASSERT_TRUE(r.ok()) << r.error();
  const auto& steps = r->effect.get_if<AbilityEffect::ActionGroup>()->steps;
  // Three steps go in and two come out. The swap to the bear and the swap back are folded into one
  // action tied to the buff, so no separate return is scheduled that could drift from the buff's
  // end.
  ASSERT_EQ(steps.size(), 2u);
  const auto* own = steps[0].action.get_if<AbilityAction::OwnBuff>();
  ASSERT_TRUE(own);
  EXPECT_EQ(own->apply.time_ms, 4000);
  // The action holds the id of the very buff hung by step 0, which is how the form's end follows
  // the buff's. The true is the attack finish override from the first form step.
  EXPECT_EQ(steps[1].action, AbilityAction(AbilityAction::FormWhileBuff{own->apply.buff, true}));
  // No row is loaded for the worn form.
  EXPECT_TRUE(r->further.empty());
  EXPECT_FALSE(r->own_unit);
  EXPECT_EQ(kit.db.rows.size(), 1u);
}

TEST(HeroKind, ActionGroupShieldTauntAndDamageMultiplier) {
  Kit kit;
  // A shield step is refused on a row without a shield, so the hero needs one before any group
  // with SHIELD can be read.
  kit.hero.shield_hitpoints = 300;
  // Adds a second row so that a taunt's stop_if_row can find something. Its name and its unit_name
  // differ on purpose: the taunt gives "Stopper", which matches the unit name and not the card
  // name.
  CardDef stop;
  stop.name = "Stopper_card";
  stop.unit_name = "Stopper";
  (void)kit.db.push(stop);
  const std::string taunt_stop = R"({"delay_ms":0,"do":"taunt","radius_milli":3000,"life_ms":500,
      "troop_ms":2000,"tower_ms":1000,"stop_if_row":"Stopper"})";
  // Names a row that does not exist. This is accepted, and the taunt then simply has nothing that
  // stops it.
  const std::string taunt_none = R"({"delay_ms":0,"do":"taunt","radius_milli":3000,"life_ms":500,
      "troop_ms":2000,"tower_ms":1000,"hits_air":true,"stop_if_row":"Nobody"})";
  // Both steps are sound by themselves, as the next read shows, yet without a buff the group as a
  // whole is refused.
  EXPECT_EQ(kit.verdict(group({SHIELD, TAUNT})),
            "ability Hit: an action group that hangs no buff; not simulated");
  auto r = kit.read(group({SHIELD, taunt_stop, buff_step(1000), taunt_none}));
  ASSERT_TRUE(r.ok()) << r.error();
  const auto& steps = r->effect.get_if<AbilityEffect::ActionGroup>()->steps;
  ASSERT_EQ(steps.size(), 4u);
  // Pairs the shield from the hero's row, 300, with the step's share of 50 percent. The two are
  // kept apart and not multiplied into 150 here.
  EXPECT_EQ(steps[0].action, AbilityAction(AbilityAction::SetShield{300, 50}));
  // The radius is 3000 * 18 = 54000. The last member is 1, the index of the pushed Stopper row
  // after the Kit's own row 0. hits_air is absent from this record and reads as false, while the
  // second taunt sets it.
  EXPECT_EQ(steps[1].action.get_if<AbilityAction::Taunt>()->def,
            (TauntDef{54000, 500, false, false, 2000, 1000, std::uint16_t{1}}));
  EXPECT_EQ(steps[3].action.get_if<AbilityAction::Taunt>()->def,
            (TauntDef{54000, 500, true, false, 2000, 1000, std::nullopt}));

  // A damage multiplier is accepted on a hero's own buff as long as the hero strikes with its own
  // damage. The hero area table shows the same column refused on an area's buff.
  const std::string multiplier = buff_step(1000, R"(,"damage_multiplier":200)");
  EXPECT_EQ(kit.verdict(group({multiplier})), "ok");
  // With a projectile the hero no longer strikes with its own damage, so a multiplier on it is
  // refused. The record is unchanged; only the row differs.
  kit.hero.projectile = ProjectileDef{500, 100};
  EXPECT_EQ(kit.verdict(group({multiplier})),
            "ability Hit: step 0: a DamageMultiplier on a hero that does not strike with its own "
            "damage; not simulated");
  // Clears the projectile so that the attack selection alone causes the next refusal. That check
  // asks just for something other than "ok" and leaves the wording open.
  kit.hero.projectile.reset();
  kit.hero.attack_select = AttackSelectDef{};
  EXPECT_NE(kit.verdict(group({multiplier})), "ok");
  // The attack selection is still set, but this buff has no multiplier, so it does not interfere
  // and the missing shield is what gets reported, at step 1.
  kit.hero.shield_hitpoints = 0;
  EXPECT_EQ(kit.verdict(group({buff_step(1000), SHIELD})),
            "ability Hit: step 1: a shield set after the trigger, or on a row with no shield; not "
            "simulated");
}

// ---- spin chain -------------------------------------------------------------------------

constexpr std::string_view SPIN =
    R"({"kind":"spin_chain","every_ms":250,"spin_ms":3500,"rest_ms":1000,"pending_delay_ms":0,
        "pending_buff":{"name":"Wind","speed_multiplier_raw":-100},"pending_ms":300,
        "chain_buff":{"name":"Spin","speed_multiplier_raw":200},
        "guard_buff":{"name":"Guard","damage_reduction":50},"guard_ms":3500,
        "rest_buff":{"name":"Rest","hit_speed_multiplier_raw":-100},
        "area":{"name":"Blow","life_ms":100,"radius_milli":1500,"damage":80,
                "crown_tower_damage_percent":30,"hits_ground":true,"hits_air":false,
                "only_enemies":true},
        "radius_milli":5000,"count":4})";

TEST(HeroKind, SpinChainRefusals) {
  // The spin must divide evenly into blows: 3500 / 250 = 14 is accepted, while 3500 / 300 leaves
  // 200 ms over. The rest buff must stop the attack and do nothing else, so both -50 and -100 with
  // an added slow are refused. A null pending_ms passes the spin's own checks and is refused by
  // the buff reader, hence the different wording.
  run_cases(SPIN,
            {
                {R"({})", "ok"},
                {R"({"every_ms":0})", "ability Hit: a spin with no every_ms"},
                {R"({"spin_ms":null})", "ability Hit: a spin with no spin_ms"},
                {R"({"rest_ms":-1})", "ability Hit: a spin with no rest_ms"},
                {R"({"pending_delay_ms":-1})", "ability Hit: a spin with no pending delay"},
                {R"({"every_ms":300})",
                 "ability Hit: a spin of 3500 ms is not a whole number of 300 ms blows"},
                {R"({"pending_buff":null})", "ability Hit: a spin with no pending buff"},
                {R"({"pending_ms":null})", "ability Hit pending buff: buff Wind without BuffTime"},
                {R"({"chain_buff":null})", "ability Hit: a spin with no chain buff"},
                {R"({"guard_buff":null})", "ability Hit: a spin with no guard buff"},
                {R"({"rest_buff":null})", "ability Hit: a spin with no rest buff"},
                {R"({"rest_buff":{"name":"Rest","hit_speed_multiplier_raw":-100,
                            "speed_multiplier_raw":-20}})",
                 "ability Hit: a rest buff that does more than stop the attack is not simulated"},
                {R"({"rest_buff":{"name":"Rest","hit_speed_multiplier_raw":-50}})",
                 "ability Hit: a rest buff that does more than stop the attack is not simulated"},
                {R"({"area":null})", "ability Hit: a spin with no blow"},
                {R"({"area":{"name":"Blow","life_ms":100,"radius_milli":1500,"damage":0,
                       "crown_tower_damage_percent":30,"hits_ground":true,"hits_air":false,
                       "only_enemies":true}})",
                 "ability Hit: blow Blow with no life, radius or damage"},
                {R"({"radius_milli":0})", "ability Hit: a spin with no radius"},
                {R"({"count":null})", "ability Hit: a spin with no chain count"},
            },
            verdict);
}

TEST(HeroKind, SpinChainLastsItsSpinAndStrikesWithAStayingBlow) {
  Kit kit;
  // The chain buff lasts the spin whatever time the table gives it.
  auto r = kit.read(patched(tree(SPIN), R"({"chain_ms":99})"));
  ASSERT_TRUE(r.ok()) << r.error();
  const auto& s = *r->effect.get_if<AbilityEffect::SpinChain>();
  // 5000 * 18 = 90000. The blow's own radius below is a separate, smaller distance.
  EXPECT_EQ(s.radius, 90000);
  EXPECT_EQ(s.count, 4);
  EXPECT_EQ(s.pending_buff.time_ms, 300);
  EXPECT_EQ(s.chain_buff.time_ms, 3500);
  EXPECT_EQ(s.guard_buff.time_ms, 3500);
  // The rest keeps its length as a bare time. Its buff is not stored, which is possible because
  // the checks leave one meaning for it: the attack stands still.
  EXPECT_EQ(s.rest_ms, 1000);
  EXPECT_EQ(kit.buffs.names(s.pending_buff.buff), std::vector<std::string>{"Wind"});
  // The rest buff is only checked.
  EXPECT_EQ(kit.buffs.size(), 3u);
  // The record has no hit speed, so the blow has hit_speed_ms and first_ms at 0 and lands once in
  // its 100 ms. It also does not ask to stay, so stay: true is set by the spin reader, which keeps
  // a blow alive without its parent.
  EXPECT_EQ(debug_string(s.area),
            "AttachedArea { hit: SpellHit { damage: 80, crown_pct: 30, radius: 27000, hits_air: "
            "false, hits_ground: true, only_enemies: true, only_own_troops: false, "
            "ignore_buildings: false, no_effect_to_crown_towers: false, knockback: None, buff: "
            "None, buff2: None, caps_buff_time: false, controls_buff: false }, level_scaled: "
            "true, life_ms: 100, hit_speed_ms: 0, first_ms: 0, follow: false, stay: true, end: "
            "None }");
}

// ---- re-roll ----------------------------------------------------------------------------

constexpr std::string_view REROLL =
    R"({"kind":"reroll","unit":"Barb","heal_missing_pct":25,"offset_y_milli":-500,
        "spawn_delay_ms":200,"deploy_ms":0,
        "roll":{"name":"Log","speed":300,"damage":90,"projectile_range_milli":4000,
                "projectile_radius_milli":1000,"aoe_to_ground":true,"min_distance_milli":7}})";

TEST(HeroKind, ReRollRefusals) {
  // Gives a patch holding a complete roll with more members at its end. A member that repeats an
  // earlier one overrides it, so "speed":0 wins over 300. The fixed text ends in a comma, so the
  // argument must not be empty.
  auto roll = [](std::string_view members) {
    return std::string(R"({"roll":{"name":"Log","speed":300,"damage":90,
        "projectile_range_milli":4000,"projectile_radius_milli":1000,)") +
           std::string(members) + "}}";
  };
  // A patch replaces a top-level member whole: the roll written without damage is refused although
  // REROLL's roll has it. An offset of 0 is fine but null is not. The spawn delay must be above 0,
  // while a deploy time of 0, as in the base record, is accepted. A null target_buff counts as
  // absent.
  run_cases(
      REROLL,
      {
          {R"({})", "ok"},
          {R"({"roll":null})", "ability Hit: a re-roll with no roll"},
          {R"({"roll":{"speed":"fast"}})",
           "ability Hit: its roll: invalid type: string \"fast\", expected i32"},
          {roll(R"("projectile_range_milli":0)"), "ability Hit: a roll with no range"},
          {roll(R"("speed":0)"), "ability Hit: a roll with no speed"},
          {roll(R"("target_buff":null)"), "ok"},
          {roll(R"("target_buff":{"name":"Slow"})"),
           "ability Hit: a roll with a mechanic the re-roll does not run"},
          {roll(R"("spawn_character":"Barb")"),
           "ability Hit: a roll with a mechanic the re-roll does not run"},
          {roll(R"("spawn_area_effect_object":"Boom")"),
           "ability Hit: a roll with a mechanic the re-roll does not run"},
          {R"({"roll":{"name":"Log","speed":300,"projectile_range_milli":4000}})",
           "ability Hit: a roll without damage"},
          {roll(R"("projectile_radius_milli":0)"), "ability Hit: a roll without ProjectileRadius"},
          {R"({"heal_missing_pct":100})", "ok"},
          {R"({"heal_missing_pct":101})", "ability Hit: a re-roll's heal"},
          {R"({"offset_y_milli":0})", "ok"},
          {R"({"offset_y_milli":null})", "ability Hit: a re-roll with no offset"},
          {R"({"spawn_delay_ms":0})", "ability Hit: a re-roll with no delay"},
          {R"({"deploy_ms":-1})", "ability Hit: a re-roll with no deploy"},
      },
      verdict);
}

TEST(HeroKind, ReRollBuildsTheLogFromTheHeroRow) {
  Kit kit;
  // The name and hitpoints are set on the hero because the rolling row is derived from them; the
  // effect record contains neither.
  kit.hero.name = "BarbLog_hero";
  kit.hero.hitpoints = 640;
  auto r = kit.read(tree(REROLL));
  ASSERT_TRUE(r.ok()) << r.error();
  const ReRollDef& d = r->effect.get_if<AbilityEffect::ReRoll>()->def;
  // Although the record names Barb, neither index is filled in by the reader. The rolling row is
  // handed back in further and has no place in the table yet, so NO_ROW marks both as still to be
  // resolved.
  EXPECT_EQ(d.unit, NO_ROW);
  EXPECT_EQ(d.log, NO_ROW);
  // The offset stays in thousandths of a tile with its sign, and is not multiplied by 18 as the
  // roll's own distances are.
  EXPECT_EQ(d.offset, -500);
  // The hide has no length of its own in the record. It is given the whole battle as its time, so
  // whatever ends the re-roll has to take it off.
  EXPECT_EQ(d.hide.time_ms, WHOLE_BATTLE_MS);
  // The hidden hero can neither be seen nor hurt. Comparing against a default row with these two
  // flags shows that the buff carries nothing else.
  BuffDef hidden;
  hidden.invisible = true;
  hidden.no_damage = true;
  EXPECT_EQ(kit.buffs.row(d.hide.buff), hidden);
  EXPECT_EQ(kit.buffs.names(d.hide.buff), std::vector<std::string>{"Hit re-roll"});
  ASSERT_EQ(r->further.size(), 1u);
  const CardDef& log = r->further[0];
  // Built from the hero's row name plus "_reroll", not from the roll's name "Log", so re-rolls of
  // different heroes do not share a row name.
  EXPECT_EQ(log.name, "BarbLog_hero_reroll");
  EXPECT_EQ(log.hitpoints, 640);
  // The row can be summoned but is not a card to be played, and it must have no ability, or the
  // rolling form could trigger a re-roll of its own.
  EXPECT_TRUE(log.summon_only);
  EXPECT_FALSE(log.ability);
  ASSERT_TRUE(log.spell);
  // The roll covers 4000 * 18 = 72000 at a half width of 1000 * 18 = 18000. The hit's own radius
  // is 0 because the width lives in the shape. The record's min_distance_milli of 7 is neither
  // refused nor carried over: airborne_min_distance stays 0.
  EXPECT_EQ(debug_string(*log.spell),
            "SpellDef { shape: Rolling { airborne_speed: 0, airborne_min_distance: 0, speed: 300, "
            "range: 72000, half_width: 18000, half_depth: 0, hit: SpellHit { damage: 90, "
            "crown_pct: 100, radius: 0, hits_air: false, hits_ground: true, only_enemies: false, "
            "only_own_troops: false, ignore_buildings: false, no_effect_to_crown_towers: false, "
            "knockback: None, buff: None, buff2: None, caps_buff_time: false, controls_buff: "
            "false }, spawn: None }, placement: Anywhere }");

  // The same Kit reads a second record. Its roll has no name and is still accepted, and it adds
  // the two things the first one lacked, a depth and a pushback.
  auto pushed = kit.read(
      patched(tree(REROLL), R"({"roll":{"speed":300,"damage":90,"projectile_range_milli":4000,
                                "projectile_radius_milli":1000,"projectile_radius_y_milli":200,
                                "pushback_milli":1000,"pushback_all":true}})"));
  ASSERT_TRUE(pushed.ok()) << pushed.error();
  const auto& rolling = *pushed->further[0].spell->shape.get_if<SpellShape::Rolling>();
  // The depth comes from projectile_radius_y_milli, 200 * 18 = 3600; without that member it was 0
  // above. The pushback on the next line is scaled the same way, 1000 * 18 = 18000, and
  // pushback_all sets its flag.
  EXPECT_EQ(rolling.half_depth, 3600);
  EXPECT_EQ(rolling.hit.knockback, (KnockbackDef{18000, true}));
}

// ---- power shot -------------------------------------------------------------------------

constexpr std::string_view ARROW =
    R"({"name":"Arrow","speed":800,"damage":120,"projectile_range_milli":6000,
        "projectile_radius_milli":400,"aoe_to_ground":true,"aoe_to_air":true})";

TEST(HeroKind, PowerArrowRefusalsAndItsCrownShare) {
  // Folds success and failure into one string, so that a table of text pairs can check both the
  // refusals and the crown share that was read.
  auto arrow = [](std::string_view patch) -> std::string {
    auto a = power_arrow(patched(tree(ARROW), patch), "ability Hit");
    return a.ok() ? "crown " + std::to_string(a->crown_pct) : a.error();
  };
  const std::string mechanic =
      "ability Hit: power shot Arrow carries a mechanic the power shot "
      "does not run";
  // A crown share that is not a fitting whole number falls back to 100 without an error: 40.0 is a
  // fraction type, and 4294967296 is 2^32, one past the 32-bit range. For most mechanics, false, 0
  // or null counts as absent, but pingpong_visual_time_ms is refused even at 0. A null name reads
  // as empty, which explains the double space in one message.
  const struct {
    std::string patch, want;
  } cases[] = {
      {R"({})", "crown 100"},
      {R"({"crown_tower_damage_percent":40})", "crown 40"},
      {R"({"crown_tower_damage_percent":40.0})", "crown 100"},
      {R"({"crown_tower_damage_percent":4294967296})", "crown 100"},
      {R"({"projectile_range_milli":null})",
       "ability Hit: power shot Arrow is not a straight shot to a range"},
      {R"({"name":null,"projectile_radius_milli":0})",
       "ability Hit: power shot  is not a straight shot to a range"},
      {R"({"speed":0})", "ability Hit: power shot Arrow has no speed or no damage"},
      {R"({"damage":null})", "ability Hit: power shot Arrow has no speed or no damage"},
      {R"({"homing":true})", mechanic},
      {R"({"homing":false})", "crown 100"},
      {R"({"pushback_milli":1000})", mechanic},
      {R"({"pushback_milli":0})", "crown 100"},
      {R"({"spawn_projectile":{"name":"Split"}})", mechanic},
      {R"({"spawn_projectile":null})", "crown 100"},
      {R"({"spawn_area_effect_object":"Boom"})", mechanic},
      {R"({"target_buff":{"name":"Slow"}})", mechanic},
      {R"({"check_collisions":true})", mechanic},
      {R"({"pingpong_visual_time_ms":0})", mechanic},
      {R"({"random_delay_ms":10})", mechanic},
      {R"({"random_delay_ms":0,"chained_hit_count":0})", "crown 100"},
      {R"({"chained_hit_count":2})", mechanic},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.patch);
    EXPECT_EQ(arrow(c.patch), c.want);
  }
  // A null record must come back as an error and not be read as a shot made of defaults.
  EXPECT_EQ(power_arrow(tree("null"), "ability Hit").ok(), false);
  auto shot = power_arrow(tree(ARROW), "ability Hit");
  ASSERT_TRUE(shot.ok());
  // 6000 * 18 = 108000 is how far the arrow flies, and 400 * 18 = 7200 on the next line is the
  // half width it hits with.
  EXPECT_EQ(shot->shot.range, 108000);
  EXPECT_EQ(shot->shot.reach, 7200);
  EXPECT_FALSE(shot->shot.check_collisions);
}

// ---- kinds with units: the checks made before any unit is loaded ------------------------

TEST(HeroKind, UnitKindsRefuseBeforeLoading) {
  // Copied into a std::string because the record below is put together with +, which needs a
  // string on one side of each literal. The same arrow serves as the middle and the side shot.
  const std::string arrow(ARROW);
  const std::string decoy =
      R"({"kind":"decoy_warp","buff":{"name":"Hide","invisible":true},"buff_ms":500,
          "warp_y_milli":-3500,"decoy_delay_ms":0,"unit":"Decoy","use_deploy":true,
          "no_move":true,"power":{"middle":)" +
      arrow + R"(,"side":)" + arrow + R"(,"count":2,"distance_milli":1500}})";
  // No unit records are set up, so the unpatched record cannot reach "ok". It ends at "no units
  // record Decoy", which shows that every earlier check passed. A delay of -1 is malformed and 50
  // is merely not simulated, so they get different messages. The copies and spacing of the power
  // shot are checked before its arrows, which are null in those cases.
  run_cases(decoy,
            {
                {R"({"buff":null})", "ability Hit: a decoy warp with no buff"},
                {R"({"buff":{"name":"Hide","invisible":true,"no_damage":true}})",
                 "ability Hit buff: buff Hide is not an Invisible marker alone; not simulated"},
                {R"({"warp_y_milli":0})", "ability Hit: a warp of nothing"},
                {R"({"decoy_delay_ms":-1})", "ability Hit: a decoy warp's decoy delay"},
                {R"({"decoy_delay_ms":50})",
                 "ability Hit: a decoy 50 ms after the trigger is not simulated"},
                {R"({"power":null})", "ability Hit: a decoy warp with no power shot"},
                {R"({"power":{"middle":null,"side":null,"count":0,"distance_milli":1500}})",
                 "ability Hit: a power shot of 0 copies 1500 apart"},
                {R"({"power":{"middle":null,"side":null,"count":1,"distance_milli":-1}})",
                 "ability Hit: a power shot of 1 copies -1 apart"},
                {R"({"unit":null})", "ability Hit: a decoy warp with no decoy"},
                {R"({"no_move":false})",
                 "ability Hit: a decoy put down without its deploy, or one that walks, is not "
                 "simulated"},
                {R"({"use_deploy":null})",
                 "ability Hit: a decoy put down without its deploy, or one that walks, is not "
                 "simulated"},
                {R"({})", "ability Hit: no units record Decoy"},
            },
            verdict);

  const std::string siege =
      R"({"kind":"siege","buff":{"name":"Root","speed_multiplier_raw":-100},"buff_ms":3000,
          "hit_speed_multiplier":150,"unit":"Sieger","range_milli":7000,
          "sight_range_milli":7500,"near_range_milli":3000,
          "near":{"projectile":{"name":"Near"},"start_radius_milli":2000},
          "far":{"projectile":{"name":"Far"},"start_radius_milli":150}})";
  // The second case breaks two things, the buff's time and the rate. The buff is the one reported,
  // so it is read first; the third case then shows the rate's own message. Losing either the near
  // or the far entry gives the same refusal.
  run_cases(siege,
            {
                {R"({"buff":null})", "ability Hit: a siege with no buff"},
                {R"({"buff_ms":null,"hit_speed_multiplier":0})",
                 "ability Hit buff: buff Root without BuffTime"},
                {R"({"hit_speed_multiplier":0})", "ability Hit: a siege with no rate"},
                {R"({"near":null})", "ability Hit: a siege without its two entries"},
                {R"({"far":null})", "ability Hit: a siege without its two entries"},
                {R"({"unit":null})", "ability Hit: a siege with no siege form"},
                {R"({})", "ability Hit: no units record Sieger"},
            },
            verdict);

  const std::string thrown =
      R"({"kind":"throw","seek_delay_ms":50,"spawn_delay_ms":50,"ramp_start_ms":50,
          "ramp_every_ms":150,"failsafe_start_ms":50,"failsafe_every_ms":500,"unit":"Bomb",
          "speeds":[10,20],"landing":{"radius_milli":1000,"damage":50,
          "crown_tower_damage_percent":25},"radius_milli":4000,"unit_deploy_ms":100})";
  // The throw accepts its clock at exact values and nothing near them: 499 is refused where 500 is
  // expected. A ramp_every_ms of 50 would suit several neighbouring fields but not this one, so
  // each field is held to its own number. The list of speeds must not be empty and each speed must
  // be above 0, so [10,0] is refused for its second entry.
  run_cases(thrown,
            {
                {R"({"failsafe_every_ms":499})",
                 "ability Hit: failsafe_every_ms Some(499), where the throw was measured at 500"},
                {R"({"seek_delay_ms":null})",
                 "ability Hit: seek_delay_ms None, where the throw was measured at 50"},
                {R"({"ramp_every_ms":50})",
                 "ability Hit: ramp_every_ms Some(50), where the throw was measured at 150"},
                {R"({"unit":null})", "ability Hit: a throw without a unit"},
                {R"({"speeds":[]})", "ability Hit: a throw with no speeds"},
                {R"({"speeds":[10,0]})", "ability Hit: a throw with no speeds"},
                {R"({"speeds":[-3]})", "ability Hit: a throw with no speeds"},
                {R"({"landing":null})", "ability Hit: a throw with no landing"},
                {R"({})", "ability Hit: no units record Bomb"},
            },
            verdict);

  // The total is chosen at the edge: two transitions of 500 ms take 1000 ms, and 1001 is the
  // smallest total that leaves any time in the air.
  const std::string lift =
      R"({"kind":"ground_to_air","transition_ms":500,"total_ms":1001,
          "buff":{"name":"Lift","speed_multiplier_raw":-100},"buff_ms":2000,"air_unit":"Air",
          "flying_height_milli":3000,"instant_range_milli":2000,
          "reach":{"offset_y_milli":100,"tornado":{"name":"T"},"damage":{"name":"D"}}})";
  // The total of 1000 equals the two transitions and is refused, so the comparison is strict. The
  // reach is checked before the air unit is looked up: its refusal comes out although no record
  // for Air exists.
  run_cases(lift,
            {
                {R"({"transition_ms":0})", "ability Hit: a lift with no transition"},
                {R"({"total_ms":null})", "ability Hit: a lift with no total time"},
                {R"({"total_ms":1000})",
                 "ability Hit: a lift of 1000 ms is no longer than its two transitions"},
                {R"({"buff":null})", "ability Hit: a lift with no buff"},
                {R"({"buff_ms":0})", "ability Hit buff: buff Lift without BuffTime"},
                {R"({"air_unit":null})", "ability Hit: a lift with no air form"},
                {R"({"reach":null})", "ability Hit: a lift whose air form's shot reaches nothing"},
                {R"({})", "ability Hit: no units record Air"},
            },
            verdict);

  const std::string flag =
      R"({"kind":"flag_spawns","unit":"Flag","card_group":["Base"],"window_ms":5000,
          "spawns":[{"unit":"Gob","dx_milli":0,"dy_milli":0,"delay_ms":0}]})";
  // The unpatched record stops at Flag and not at Gob, so the flag itself is looked up before the
  // units it spawns. Neither has a record here.
  run_cases(flag,
            {
                {R"({"unit":null})", "ability Hit: a flag with no flag"},
                {R"({})", "ability Hit: no units record Flag"},
            },
            verdict);

  // Rider is reported and Horse is not, although neither has a record: the walking row is loaded
  // first.
  run_cases(R"({"kind":"dismount","unit":"Rider","mount":"Horse"})",
            {
                {R"({"unit":null})", "ability Hit: a dismount with no walking row"},
                {R"({})", "ability Hit: no units record Rider"},
            },
            verdict);

  // Null and false are refused alike, so use_deploy has to be given as true; leaving it out does
  // not mean yes.
  run_cases(R"({"kind":"spawn_ahead","unit":"Turret","use_deploy":true})",
            {
                {R"({"unit":null})", "ability Hit: spawn_ahead without a unit"},
                {R"({"use_deploy":null})",
                 "ability Hit: a unit put down without its deploy is not simulated"},
                {R"({"use_deploy":false})",
                 "ability Hit: a unit put down without its deploy is not simulated"},
                {R"({})", "ability Hit: no units record Turret"},
            },
            verdict);
}

TEST(HeroKind, AUnitRecordThatIsNoObjectIsRefusedByName) {
  Kit kit;
  // The record exists and is valid JSON, but it is an array. This separates a unit that is present
  // in the wrong shape from the "no units record" cases above.
  kit.unit("Turret", "[1, 2]");
  EXPECT_EQ(kit.verdict(tree(R"({"kind":"spawn_ahead","unit":"Turret","use_deploy":true})")),
            "ability Hit: units.Turret is not an object");
}

TEST(HeroKind, TombMonsterNeedsItsBasesSkeletonAndItsOwnCardGroup) {
  // The group lists the base and then the hero itself, the one arrangement that is accepted.
  // Passive and Active have no records, so even the unpatched text ends in a refusal.
  const std::string tomb =
      R"({"kind":"tomb_monster","card_group":["Base","Base_hero"],"unit":"Passive",
          "active":"Active","hold":{"name":"Hold","speed_multiplier_raw":-100},"hold_ms":500,
          "window_ms":3000,"fade_ms":0})";
  Kit kit;
  // Checked before anything else is read.
  EXPECT_EQ(kit.verdict(patched(tree(tomb), R"({"card_group":null})")),
            "ability Hit: its base has no skeleton");
  // A spawner by itself is not enough. It is still without a unit here, and the check on the next
  // line gives the same refusal as having no spawner at all.
  kit.db.row_mut(0).spawner = SpawnerDef{};
  EXPECT_EQ(kit.verdict(tree(tomb)), "ability Hit: its base has no skeleton");
  // Row 0 is the base itself, but any filled-in unit index is enough to pass this check, so that
  // the card group is reached next.
  kit.db.row_mut(0).spawner->unit = 0;
  // The group is printed back in the order it was given. The reversed pair holds the right names
  // and is still refused, so the comparison is on the exact list and not on membership.
  const std::string other = "ability Hit: a card group {} other than its base and itself";
  EXPECT_EQ(kit.verdict(patched(tree(tomb), R"({"card_group":["Base_hero","Base"]})")),
            text::fill(other, {R"(["Base_hero", "Base"])"}));
  EXPECT_EQ(kit.verdict(patched(tree(tomb), R"({"card_group":["Base","Base_hero","X"]})")),
            text::fill(other, {R"(["Base", "Base_hero", "X"])"}));
  // With a skeleton in place, a missing group is now reported as such and printed as an empty
  // list. The same record gave the skeleton message at the top of the test.
  EXPECT_EQ(kit.verdict(patched(tree(tomb), R"({"card_group":null})")), text::fill(other, {"[]"}));
  EXPECT_EQ(kit.verdict(patched(tree(tomb), R"({"unit":null})")),
            "ability Hit: a monster row missing");
  // With nothing patched the skeleton, the group and the two names all pass, and loading begins
  // with the passive unit, whose record does not exist.
  EXPECT_EQ(kit.verdict(tree(tomb)), "ability Hit: no units record Passive");
}

}  // namespace

}  // namespace hero_abilities_test
