/*
 * Drives convert_area_effect with JSON rows for an area that clones units, and checks either the
 * finished shape or the exact refusal text. The rules come from two places: the area row and the
 * clone numbers and flags in the globals. The fixture holds the tables, so a test edits t.globals
 * first and converts afterwards, with the context taken from the tables at each call. Accepted
 * input shows up as the text "ok", which lets good and refused cases share one list.
 */
#include <gtest/gtest.h>

#include "card/convert/convert_area.hpp"
#include "convert_support.hpp"

namespace convert_clone_test {

namespace {

using namespace convert_support;

// The shipped clone rules: 0, 0, 250, true, false, true, true, true, false, false, false.
CardGlobals shipped() {
  CardGlobals g;
  // Both lists are addressed by position in the cases below: clone_numbers holds the level offset,
  // X distance and Y distance in that order, while clone_flags[2] is CLONE_MOVE_PARENT and
  // clone_flags[6] is CLONE_RESET_CHARGE. Reordering either list would make those edits hit a
  // different rule.
  g.clone_numbers = {0, 0, 250};
  g.clone_flags = {true, false, true, true, true, false, false, false};
  return g;
}

const char* CLONE =
    R"({"name":"Clone","clone":true,"only_own_troops":true,"radius_milli":3000,"hits_ground":true,"hits_air":true,
        "clone_action":{"on_cloned":{"spawn_type":"BuffType","spawn":"Hold","spawn_time_ms":1000,
                                     "buff":{"name":"Hold","clone":true,"speed_multiplier_raw":-100}}}})";

// GoogleTest builds a new fixture for each test, so the buff table starts empty and the first buff
// converted lands in row 0.
struct CloneTest : ::testing::Test {
  Tables t;
  void SetUp() override { t.globals = shipped(); }
  std::string error(std::string_view json) {
    RawAreaEffect a = raw<RawAreaEffect>(json);
    return error_of(convert_area_effect(a, t.buffs, t.ctx()));
  }
};

TEST_F(CloneTest, ShippedRules) {
  RawAreaEffect a = raw<RawAreaEffect>(CLONE);
  auto r = convert_area_effect(a, t.buffs, t.ctx());
  ASSERT_TRUE(r.ok()) << r.error();
  const auto* c = r->shape.get_if<SpellShape::Clone>();
  ASSERT_TRUE(c);
  // 250 is the Y distance carried over unscaled, whereas the radius below goes from 3000 to 54000,
  // a factor of 18.
  EXPECT_EQ(c->rules, (CloneRules{250, true, false, false, true}));
  EXPECT_EQ(c->hold, (BuffApply{0, 1000}));
  EXPECT_TRUE(t.buffs.row(0).clone_hold);
  EXPECT_EQ(c->hit.radius, 54000);
  EXPECT_TRUE(c->hit.only_own_troops && !c->hit.only_enemies && c->hit.damage == 0);
  EXPECT_EQ(c->hit.crown_pct, 100);
  EXPECT_TRUE(r->refs.empty());
}

TEST_F(CloneTest, RulesOfTheGlobals) {
  struct Case {
    void (*edit)(CardGlobals&);
    std::string error;
  };
  const std::string rule = "clone area effect Clone: Clone rules: ";
  const Case cases[] = {
      {[](CardGlobals& g) { g.clone_numbers[2] = 2; }, "ok"},
      {[](CardGlobals& g) { g.clone_numbers[2] = 251; },
       rule + "CLONE_DISTANCE_Y 251 is not simulated"},
      {[](CardGlobals& g) { g.clone_numbers[2] = 0; },
       rule + "CLONE_DISTANCE_Y 0 is not simulated"},
      {[](CardGlobals& g) { g.clone_numbers[0] = 1; },
       rule + "CLONE_LEVEL_OFFSET 1 is not simulated"},
      {[](CardGlobals& g) { g.clone_numbers[1] = -3; },
       rule + "CLONE_DISTANCE_X -3 is not simulated"},
      {[](CardGlobals& g) { g.clone_flags[2] = false; },
       rule + "CLONE_MOVE_PARENT FALSE is not simulated"},
      {[](CardGlobals& g) { g.clone_flags[1] = true; },
       rule + "CLONE_CLONED_UNITS TRUE is not simulated"},
      {[](CardGlobals& g) { g.clone_flags[7] = true; },
       rule + "CLONE_INHERIT_CHARGE TRUE is not simulated"},
      {[](CardGlobals& g) { g.clone_flags[4] = false; },
       rule + "CLONE_DEATH_SPAWN_BUILDINGS false beside CLONE_DEATH_SPAWN_UNITS true is not "
              "simulated"},
      // A missing rule is reported first, whatever else is refused.
      {[](CardGlobals& g) {
         g.clone_flags[6].reset();
         g.clone_numbers[0] = 9;
       },
       "clone area effect Clone: Clone rules missing from cards.json: CLONE_RESET_CHARGE"},
  };
  for (const Case& c : cases) {
    // Starts again from the shipped rules; otherwise the Y distance of 0 set by the third case
    // would still be there when the level offset is tested.
    t.globals = shipped();
    c.edit(t.globals);
    EXPECT_EQ(error(CLONE), c.error) << c.error;
  }
}

TEST_F(CloneTest, AreaRefusals) {
  // cols has to end in a comma because clone_action is appended right after it; an empty on_cloned
  // gives an empty action block.
  auto clone = [](std::string_view cols, std::string_view on_cloned) {
    return R"({"name":"Clone","clone":true,)" + std::string(cols) + R"("clone_action":{)" +
           std::string(on_cloned) + "}}";
  };
  const std::string hold =
      R"("on_cloned":{"spawn_type":"BuffType","spawn":"Hold","spawn_time_ms":1000,"buff":{"name":"Hold","clone":true,"speed_multiplier_raw":-100}})";
  const std::string own = R"("only_own_troops":true,"radius_milli":10,"hits_air":true,)";
  const std::string w = "clone area effect Clone: ";
  // Presence decides for Damage: a value of 0 is refused too. The columns in own hit air and not
  // ground, and the BuffTime case gets past the reach check with them, so one of the two is
  // enough.
  const std::pair<std::string, std::string> cases[] = {
      {clone(own, ""), w + "its ActionClone runs nothing on a copy; not simulated"},
      {clone(own, R"("on_cloned":{"spawn_type":"CharacterType","spawn":"X"})"),
       w + "its OnClonedAction spawns Some(\"CharacterType\") Some(\"X\"), not a buff; not "
           "simulated"},
      {clone(own, R"("on_cloned":{"spawn_type":"BuffType","spawn":"Hold"})"),
       w + "its OnClonedAction's buff Some(\"Hold\") has no row; not simulated"},
      {clone(own, R"("on_cloned":{"spawn_type":"BuffType","buff":{"name":"Frz"}})"),
       w + "its OnClonedAction's buff Frz is not the Clone's hold; not simulated"},
      {clone(own + R"("hit_speed_ms":100,)", hold), w + "a HitSpeed; not simulated"},
      {clone(own + R"("damage":0,)", hold),
       w + "its own Damage, Pushback, Projectile, SpawnCharacter, MaximumTargets, child area or "
           "strikes; not simulated"},
      {clone(R"("radius_milli":10,"hits_air":true,)", hold),
       w + "it does not reach its own side alone; not simulated"},
      {clone(R"("only_own_troops":true,"hits_air":true,)", hold),
       "clone area effect Clone without radius"},
      {clone(R"("only_own_troops":true,"radius_milli":10,)", hold),
       w + "it hits neither ground nor air; not simulated"},
      {clone(
           own,
           R"("on_cloned":{"spawn_type":"BuffType","buff":{"name":"Hold","clone":true,"speed_multiplier_raw":-100}})"),
       "clone area effect Clone's hold: buff Hold without BuffTime"},
  };
  for (const auto& [area, e] : cases) EXPECT_EQ(error(area), e) << area;
}

// With a buff and buff_time_ms of its own the row converts even though clone_action is empty, a
// state AreaRefusals expects to be refused when the row has no such buff.
TEST_F(CloneTest, ACloneWithItsOwnBuffIsNoCloneArea) {
  EXPECT_EQ(
      error(
          R"({"name":"Clone","clone":true,"only_own_troops":true,"radius_milli":10,"hits_air":true,
                      "buff":{"speed_multiplier_raw":10},"buff_time_ms":100,
                      "clone_action":{}})"),
      "ok");
}

TEST(ConvertCardGlobals, CloneLookupsByName) {
  const CardGlobals g = shipped();
  EXPECT_EQ(g.clone_flag("CLONE_PRESERVE_SHIELD"), std::optional<bool>(true));
  // A lookup by name stays within its own kind: asking for a number among the flags yields
  // nullopt, and the reverse finds nothing either.
  EXPECT_EQ(g.clone_flag("CLONE_DISTANCE_Y"), std::nullopt);
  EXPECT_TRUE(g.clone_number("CLONE_DISTANCE_Y"));
  EXPECT_FALSE(g.clone_number("CLONE_PRESERVE_SHIELD"));
}

}  // namespace

}  // namespace convert_clone_test
