/*
 * Checks how a champion ability block becomes a simulator definition, and which blocks are refused
 * with which message. Each case writes a small JSON ability, parses it with read_ability, and
 * passes the result to convert_champion_ability together with a buff table. Successful cases
 * compare the typed effect and the buff rows added along the way. Refusals compare the whole error
 * string, so rewording a message breaks them. Distances given in thousandths come out multiplied
 * by 18, except the warp offset, which keeps its number.
 */
#include "card/convert/convert_champion.hpp"

#include <gtest/gtest.h>

#include "card/table/read_ability.hpp"
#include "convert_support.hpp"

namespace convert_champion_test {

namespace {

using namespace convert_support;

// An ability named A whose effect is {kind, effect...}, with `costs` as its charge members.
RawAbility ability(std::string_view kind, std::string_view effect,
                   std::string_view costs = R"("max_charges":1)") {
  // The fixed part ends in a comma, so `costs` must hold at least one member and no trailing
  // comma. It comes after the defaults, so a test can repeat a key such as cast_ms to override the
  // 0 written here.
  std::string json =
      R"({"name":"A","mana_cost":1,"cast_ms":0,"trigger_delay_ms":0,"keep_current_target":true,)";
  json.append(costs).append(R"(,"effect":{"kind":")").append(kind).append("\"");
  // An empty effect must add no comma, or the object would not be valid JSON. It leaves a block
  // with only its kind, which shows the first field a converter misses.
  if (!effect.empty()) json.append(",").append(effect);
  json += "}}";
  auto r = read_ability(tree(json));
  // A parse failure throws instead of returning, so a malformed test string can't pass for a
  // conversion error.
  if (!r.ok()) throw std::runtime_error(r.error());
  return std::move(r).value();
}

// GoogleTest builds a new fixture for each TEST_F, so buff row numbers start again at 0 in every
// test. Within one test the rows accumulate across calls, which makes the order of conversions
// matter wherever a row number is expected.
struct ChampionTest : ::testing::Test {
  BuffTable buffs;
  Result<std::optional<AbilityDef>> convert(const RawAbility& a, CardKind k = CardKind::Troop) {
    return convert_champion_ability(a, k, buffs);
  }
  std::string error(const RawAbility& a, CardKind k = CardKind::Troop) {
    return error_of(convert(a, k));
  }
};

const std::string GUARD =
    R"("hold_ms":2000,"spawn_delay_ms":0,"push_radius_milli":1000,"push_milli":500,"push_damage":80,"unit":"Bodyguard")";

TEST_F(ChampionTest, NoBlockAndBuildings) {
  // No ability block is a success holding an empty optional, not an error; the check is on the
  // inner optional.
  EXPECT_FALSE(convert_champion_ability(std::nullopt, CardKind::Troop, buffs).value());
  // The kind is not a real one, yet the card kind is what gets reported, so buildings are refused
  // before the effect is looked at.
  EXPECT_EQ(error(ability("anything", ""), CardKind::Building),
            "ability A: a champion button on a Building card is not simulated");
}

TEST_F(ChampionTest, Guard) {
  auto r = convert(ability("guard", GUARD));
  ASSERT_TRUE(r.ok()) << r.error();
  const AbilityDef& a = **r;
  EXPECT_EQ(a.cost, 1);
  EXPECT_TRUE(a.keep_target);
  const GuardDef& g = a.effect.get_if<AbilityEffect::Guard>()->def;
  // The hold is a buff made by the converter: row 0 for 2000 ms, with speed -100 and a name built
  // from the ability's name.
  EXPECT_EQ(g.hold, (BuffApply{0, 2000}));
  // The block names Bodyguard, but the converter is handed only the buff table, so the unit stays
  // NO_ROW in its result.
  EXPECT_EQ(g.unit, NO_ROW);
  // 1000 thousandths times 18 is 18000, and the push of 500 becomes 9000 in the same way.
  EXPECT_EQ(g.push_radius, 18000);
  EXPECT_EQ(g.push, 9000);
  EXPECT_EQ(g.push_damage, 80);
  EXPECT_EQ(buffs.row(0).speed_pct, -100);
  EXPECT_EQ(buffs.names(0), (std::vector<std::string>{"A hold"}));
  // Leaving out spawn_delay_ms is an error although an explicit 0 is accepted above, so absent
  // must not be treated as zero.
  EXPECT_EQ(error(ability(
                "guard", R"("hold_ms":2000,"push_radius_milli":1,"push_milli":1,"push_damage":1)")),
            "ability A: a guard with no delay");
  EXPECT_EQ(error(ability("guard",
                          R"("hold_ms":2000,"spawn_delay_ms":0,"push_milli":1,"push_damage":1)")),
            "ability A: a guard with no push radius");
  EXPECT_EQ(error(ability("guard", GUARD, R"("max_charges":1,"cooldown_ms":100)")),
            "ability A: a guard other than one charge with no cooldown is not simulated");
  EXPECT_EQ(error(ability("guard", "")), "ability A: a guard with no hold");
}

TEST_F(ChampionTest, TetherDeflectAndSelfBuff) {
  const std::string tether =
      R"("duration_ms":3000,"width_milli":600,"damage":20,"crown_damage":0,"every_ms":250)";
  auto t = convert(ability("tether", tether));
  ASSERT_TRUE(t.ok()) << t.error();
  // The width is 600 * 18 = 10800. Crown damage of 0 is accepted here, while leaving it out is
  // refused below; plain damage of 0 is refused as if missing.
  EXPECT_EQ(t.value()->effect.get_if<AbilityEffect::Tether>()->def,
            (TetherDef{NO_ROW, NO_ROW, 3000, 10800, 20, 0, 250}));
  EXPECT_EQ(
      error(ability(
          "tether",
          R"("duration_ms":3000,"width_milli":600,"damage":0,"crown_damage":0,"every_ms":250)")),
      "ability A: a tether with no damage");
  EXPECT_EQ(error(ability("tether",
                          R"("duration_ms":3000,"width_milli":600,"damage":1,"crown_damage":0)")),
            "ability A: a tether with no hit interval");
  EXPECT_EQ(error(ability("tether", R"("duration_ms":3000,"width_milli":600,"damage":1)")),
            "ability A: a tether with no crown damage");

  auto d = convert(ability(
      "deflect",
      R"("buff":{"name":"Spin","damage_reduction":80},"time_ms":4000,"active_ms":4000,"radius_milli":1500)"));
  ASSERT_TRUE(d.ok()) << d.error();
  const auto& deflect = *d.value()->effect.get_if<AbilityEffect::Deflect>();
  // Row 0 is free because the tether above added no buff. The deflect then takes two rows: Spin at
  // 0 and the generated stay buff at 1, which blocks pushes from both sides.
  EXPECT_EQ(deflect.buff, (BuffApply{0, 4000}));
  EXPECT_EQ(deflect.radius, 27000);
  EXPECT_EQ(deflect.stay, 1);
  EXPECT_TRUE(buffs.row(1).no_pushed_by_ally && buffs.row(1).no_pushed_by_enemy);
  EXPECT_EQ(buffs.names(1), (std::vector<std::string>{"A deflect stay"}));
  EXPECT_EQ(error(ability("deflect", "")), "ability A: a deflect with no buff");
  EXPECT_EQ(
      error(ability("deflect", R"("buff":{"name":"Spin","damage_reduction":80},"time_ms":4000)")),
      "ability A: a deflect with no active time");
  // Both times are missing, and the buff's own time is reported, so the buff is resolved before
  // the active time is checked.
  EXPECT_EQ(error(ability("deflect", R"("buff":{"name":"Spin","damage_reduction":80})")),
            "ability A: buff Spin without BuffTime");

  auto s = convert(
      ability("self_buff", R"("buff":{"name":"Rush","speed_multiplier_raw":150},"time_ms":3000)"));
  ASSERT_TRUE(s.ok()) << s.error();
  EXPECT_TRUE(s.value()->effect.is<AbilityEffect::SelfBuff>());
  EXPECT_EQ(error(ability("self_buff", "")), "ability A: a self buff with no buff");
}

TEST_F(ChampionTest, WarpBack) {
  const std::string warp =
      R"("buff":{"name":"Fade","invisible":true},"buff_ms":1000,"warp_y_milli":-6000,"warp_delay_ms":300)";
  auto r = convert(ability("warp_back", warp, R"("max_charges":8,"cooldown_ms":3000)"));
  ASSERT_TRUE(r.ok()) << r.error();
  // Eight charges is the largest count accepted, as nine is refused next. Charges and cooldown are
  // carried in the definition, and the offset stays -6000 without the factor of 18.
  EXPECT_EQ(r.value()->effect.get_if<AbilityEffect::WarpBack>()->def,
            (WarpBackDef{BuffApply{0, 1000}, 300, -6000, 8, 3000}));
  EXPECT_EQ(error(ability("warp_back", warp, R"("max_charges":9,"cooldown_ms":3000)")),
            "ability A: a warp back with Some(9) charges");
  EXPECT_EQ(error(ability("warp_back", warp, R"("cooldown_ms":3000)")),
            "ability A: a warp back with None charges");
  EXPECT_EQ(error(ability("warp_back", warp, R"("max_charges":2)")),
            "ability A: a warp back with no cooldown");
  EXPECT_EQ(
      error(ability("warp_back",
                    R"("buff":{"name":"Fade","invisible":true},"buff_ms":1000,"warp_y_milli":0)",
                    R"("max_charges":2,"cooldown_ms":1)")),
      "ability A: a warp of nothing");
  // The buff must do nothing but make the unit invisible. The warp offset is missing too, so the
  // buff is judged first.
  EXPECT_EQ(error(ability("warp_back",
                          R"("buff":{"name":"Fade","speed_multiplier_raw":5},"buff_ms":1000)",
                          R"("max_charges":2,"cooldown_ms":1)")),
            "ability A: buff Fade is not an Invisible marker alone; not simulated");
}

TEST_F(ChampionTest, LaneSwitchAndSoulSummon) {
  // `deploy` is either empty or starts with its own comma, since it is appended after the last
  // member.
  auto lane = [&](std::string_view deploy) {
    return ability("lane_switch", R"("unit":"Bomb","speed":80)" + std::string(deploy));
  };
  auto r = convert(lane(R"(,"unit_deploy_ms":0)"));
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r.value()->effect.get_if<AbilityEffect::LaneSwitch>()->def,
            (LaneSwitchDef{NO_ROW, 80}));
  // Only an explicit deploy time of 0 passes; absent and 400 are both refused, and the message
  // prints which one it saw.
  EXPECT_EQ(error(lane("")),
            "ability A: a lane switch's bomb put down with a deploy time (None) is not simulated");
  EXPECT_EQ(
      error(lane(R"(,"unit_deploy_ms":400)")),
      "ability A: a lane switch's bomb put down with a deploy time (Some(400)) is not simulated");
  EXPECT_EQ(error(ability("lane_switch", R"("speed":80,"unit_deploy_ms":0)")),
            "ability A: a lane switch with no bomb");

  // `ring` closes the member list, so it must not be empty.
  auto soul = [&](std::string_view ring) {
    return ability("soul_summon",
                   R"("count":2,"max_count":2,"unit":"Soul","spawn_delay_ms":0,"every_ms":500,
        "unit_deploy_ms":100,"radius_milli":4000,"duration_ms":9000,)" +
                       std::string(ring));
  };
  auto s = convert(soul(R"("min_radius_milli":2500,"max_radius_milli":3500)"));
  ASSERT_TRUE(s.ok()) << s.error();
  // The ring bounds 2500 and 3500 become 45000 and 63000, followed by the radius, 4000 * 18 =
  // 72000.
  EXPECT_EQ(s.value()->effect.get_if<AbilityEffect::SoulSummon>()->def,
            (SoulSummonDef{NO_ROW, 2, 2, 0, 500, 100, 45000, 63000, 72000, 9000}));
  EXPECT_EQ(error(soul(R"("min_radius_milli":3500,"max_radius_milli":2500)")),
            "ability A: a soul summon's ring runs backwards");
  EXPECT_EQ(error(ability("soul_summon", R"("count":3,"max_count":2)")),
            "ability A: a soul summon whose limit is below its base");
  // One bound alone does not make a ring; both ends are needed.
  EXPECT_EQ(error(ability("soul_summon", R"("count":2,"max_count":2,"min_radius_milli":1)")),
            "ability A: a soul summon with no ring");
}

TEST_F(ChampionTest, DashChainAndOtherKinds) {
  // The unknown filter key Other is there to show that extra members don't cause a refusal.
  const std::string chain =
      R"("selection":"Closest","once_per_target":true,"wait_for_target":true,
         "filter":{"MatchTeamEnemy":true,"MatchTypeCharacters":true,"FilterFlying":true,"Other":7},
         "radius_milli":5500,"count":10,"speed":400,"damage":200,"secondary_range_milli":1000,"immune_ms":300)";
  auto r = convert(ability("dash_chain", chain));
  ASSERT_TRUE(r.ok()) << r.error();
  // 5500 * 18 = 99000 and 1000 * 18 = 18000. The last value, 100, has no counterpart in the JSON;
  // the converter supplies it.
  EXPECT_EQ(*r.value()->effect.get_if<AbilityEffect::DashChain>(),
            (AbilityEffect::DashChain{99000, 10, 400, 200, 18000, 300, 100}));
  EXPECT_EQ(r.value()->cast_ms, 0);

  EXPECT_EQ(
      error(ability("dash_chain", chain, R"("max_charges":2)")),
      "ability A: Some(2) charges and cooldown None; one charge, the cooldown from the ledger, "
      "is simulated");
  // The cast time is looked at before the kind.
  EXPECT_EQ(
      error(ability("spin", "", R"("max_charges":1,"cast_ms":200)")),
      "ability A: a cost below 0, or a CastTime or TriggerDelay, is not simulated on a chain");
  // With the default cast time of 0 the same unknown kind gets past the timing check and is
  // refused by name.
  EXPECT_EQ(error(ability("spin", "")), "ability A: effect spin is not simulated on a champion");
  EXPECT_EQ(
      error(ability("dash_chain",
                    R"("selection":"Closest","once_per_target":true,"wait_for_target":false)")),
      "ability A: a chain other than closest, once per target, waiting for one, is not simulated");
  // The filter lacks FilterFlying, so it would also admit flying targets.
  EXPECT_EQ(error(ability("dash_chain",
                          R"("selection":"Closest","once_per_target":true,"wait_for_target":true,
                                           "filter":{"MatchTeamEnemy":true,"MatchTypeCharacters":true})")),
            "ability A: a target filter other than enemy ground characters is not simulated");
  // Every other number is 1, which leaves the missing secondary range as the sole reason to
  // refuse.
  EXPECT_EQ(error(ability("dash_chain",
                          R"("selection":"Closest","once_per_target":true,"wait_for_target":true,
                                           "filter":{"MatchTeamEnemy":true,"MatchTypeCharacters":true,"FilterFlying":true},
                                           "radius_milli":1,"count":1,"speed":1,"damage":1)")),
            "ability A: no positive DashSecondaryRange");
}

}  // namespace

}  // namespace convert_champion_test
