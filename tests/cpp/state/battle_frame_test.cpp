/*
 * Checks the JSON frame written from a battle state, and the entity view that supplies uids and
 * status bits. Most tests build a state, edit it directly, write it with frame_json and read it
 * back through Parsed::parse; a few compare the raw text, where key order and exact layout matter.
 * Entities, spells and projectiles are written as positional rows, so these tests hold column
 * order as well as values. The inputs in f.in, such as the tower slot map and the overrides, must
 * be set before the frame is written.
 */
#include <gtest/gtest.h>

#include "../battle_support.hpp"
#include "../frame_support.hpp"
#include "json/reader.hpp"
#include "state/frame.hpp"
#include "state/view.hpp"

namespace battle_frame_test {

namespace {

using namespace battle_test;

// The inputs with the frame read back as a tree.
struct Parsed : Framed {
  // Failures are recorded with ADD_FAILURE because the fatal ASSERT macros can't be used in a
  // function that returns a value.
  json::Value parse(const BattleState& s) const {
    auto text = frame_json(s, in);
    if (!text.ok()) ADD_FAILURE() << text.error();
    auto v = json::parse(text.value());
    if (!v.ok()) ADD_FAILURE() << v.error();
    return std::move(v).value();
  }
};

// A Red rolling spell 3000 of 9000 along its way.
Spell red_roll() {
  Spell roll;
  roll.team = Team::Red;
  roll.card = catalogue().fireball;
  // Position, travelled and length. The frame derives the aim from what is left to roll: 9000 -
  // 3000 = 6000, and Red moves towards lower y, so aim_y is 100000 - 6000 = 94000.
  roll.motion = motion::Rolling{Vec2{1000, 100000}, 3000, 9000, {}};
  return roll;
}

TEST(BattleFrame, FreshBattleHeaderAndKeyOrder) {
  const Parsed f;
  const BattleState s = Start().must();
  const std::string text = frame_json(s, f.in).value();
  // rfind with a start of 0 can match only at the beginning, so a result of 0 means the text
  // starts with this prefix.
  EXPECT_EQ(text.rfind("{\"tick\":0,\"tick_ms\":50,\"regular_ticks\":3600,\"overtime_ticks\":2400,"
                       "\"elixir_rate\":1,\"overtime\":false,\"game_over\":false,\"winner\":-1,"
                       "\"players\":[{\"team\":0,\"elixir_milli\":",
                       0),
            0u);
  std::size_t at = 0;
  for (const char* key :
       {"\"hand\":", "\"hand_costs\":", "\"mirror_target\":", "\"deck\":", "\"forms\":",
        "\"pending_cost\":", "\"pending\":", "\"evo\":", "\"abilities\":", "\"next_card\":",
        "\"crowns\":", "\"tower_hp\":", "\"tower_max_hp\":", "\"king_active\":", "\"entities\":",
        "\"spells\":", "\"projectiles\":"}) {
    // Each search starts where the previous key was found, so a key written out of order is not
    // found and the test fails.
    const std::size_t p = text.find(key, at);
    ASSERT_NE(p, std::string::npos) << key;
    at = p;
  }
  // With no overrides given, the key is left out altogether.
  EXPECT_EQ(text.find("calibration_overrides"), std::string::npos);
  const json::Value v = f.parse(s);
  const auto& ents = v.get("entities")->items();
  ASSERT_EQ(ents.size(), 6u);
  // Blue's towers take even uids and Red's odd ones, with Blue's three listed first.
  const std::int64_t uids[6] = {0, 2, 4, 1, 3, 5};
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(ents[i].size(), 28u);
    EXPECT_EQ(ents[i].at(0)->as_i64(), uids[i]);
    EXPECT_EQ(ents[i].at(3)->as_i64(), -1);  // crown towers carry no card id
    EXPECT_TRUE(ents[i].at(14)->is_array());
  }
  const json::Value* blue = v.get("players")->at(0);
  // start_mana counts whole elixir and the frame reports thousandths, hence the factor of 1000.
  EXPECT_EQ(blue->get("elixir_milli")->as_i64(), s.config.calib.start_mana * 1000);
  EXPECT_EQ(blue->get("hand")->size(), 4u);
  EXPECT_EQ(blue->get("next_card")->as_i64(), 4);  // Mirror, the fifth deck card
  EXPECT_EQ(blue->get("tower_hp")->at(0)->as_i64(), 4000);
}

TEST(BattleFrame, TowerSlotsFollowTheHostMapAndFallenTowersReadZero) {
  Parsed f;
  // Blue keeps its order, while Red's tower k 1 is shown in host slot 2 and k 2 in slot 1.
  f.in.slot_of_k = {{{0, 1, 2}, {0, 2, 1}}};
  BattleState s = Start().must();
  // Removing the entity and setting towers_down go together, because the test bypasses the
  // battle's own tower fall. The fallen tower k 1 then reads 0 in host slot 2 but keeps its
  // maximum of 2500.
  s.ents.despawn(*s.towers[1][1]);
  s.towers_down[1][1] = true;
  const json::Value v = f.parse(s);
  const json::Value* red = v.get("players")->at(1);
  EXPECT_EQ(red->get("tower_hp")->at(2)->as_i64(), 0);
  EXPECT_EQ(red->get("tower_max_hp")->at(2)->as_i64(), 2500);
  EXPECT_EQ(red->get("tower_hp")->at(1)->as_i64(), 2500);
  const auto& ents = v.get("entities")->items();
  EXPECT_EQ(ents.size(), 5u);
  EXPECT_EQ(ents[4].at(4)->as_i64(), 1);  // Red's right tower (k 2) in host slot 1
}

// A fallen tower reads the hitpoints it had standing, whichever ladder the towers rise on.
TEST(BattleFrame, FallenTowersKeepTheirStandingMaximum) {
  // Both ladders are tried at more than one level, because a maximum that ignored the ladder or
  // the level could still match in a single case.
  const struct {
    TowerLadder ladder;
    std::int32_t level;
  } cases[] = {{TowerLadder::GlobalsPercentPerLevelCompoundFloor, 1},
               {TowerLadder::GlobalsPercentPerLevelCompoundFloor, 6},
               {TowerLadder::GlobalsPercentPerLevelCompoundFloor, 11},
               {TowerLadder::CommonCardLadder, 6},
               {TowerLadder::CommonCardLadder, 11}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << static_cast<int>(c.ladder) << " level " << c.level);
    Parsed f;
    Start st;
    st.calib.tower_ladder = c.ladder;
    st.args.tower_levels = std::vector<std::int32_t>{c.level, c.level};
    BattleState s = st.must();
    const json::Value before = f.parse(s);
    // The king and one side tower fall while k 2 stays up as a control. Comparing with the frame
    // taken before the fall avoids writing hitpoints for each ladder and level into the test.
    for (std::size_t k : {0u, 1u}) {
      s.ents.despawn(*s.towers[1][k]);
      s.towers_down[1][k] = true;
    }
    const json::Value after = f.parse(s);
    const json::Value* was = before.get("players")->at(1)->get("tower_max_hp");
    const json::Value* now = after.get("players")->at(1)->get("tower_max_hp");
    for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(now->at(k)->as_i64(), was->at(k)->as_i64());
    EXPECT_EQ(after.get("players")->at(1)->get("tower_hp")->at(0)->as_i64(), 0);
  }
}

TEST(BattleFrame, UnitsHandsAndPendingRows) {
  Parsed f;
  Start st;
  // Blue's play has to be delayed, or there would be no pending row to read. It also adds no
  // entity yet, so the Red knight spawned below is entity 6, right after the six towers.
  st.delay = {2, 0};
  BattleState s = st.must();
  s.tick = 100;
  const Vec2 p = own_half(Team::Blue);
  ASSERT_TRUE(s.deploy_slot(0, 0, p.x, p.y).ok());
  s.players[0].hand[3] = NO_ROW;
  const Catalogue& c = catalogue();
  s.spawn_with(Team::Red, c.knight, 1, p.x, p.y + 200000, EntityKind::Troop, true).value();
  const json::Value v = f.parse(s);
  const json::Value* blue = v.get("players")->at(0);
  EXPECT_EQ(blue->get("hand")->at(3)->as_i64(), -1);
  EXPECT_EQ(blue->get("pending_cost")->as_i64(), 3);
  const json::Value* row = blue->get("pending")->at(0);
  EXPECT_EQ(row->at(0)->as_i64(), 0);
  EXPECT_EQ(row->at(1)->as_i64(), c.id(c.knight));
  // No tick has run since the play, so the full delay of 2 is still to go.
  EXPECT_EQ(row->at(4)->as_i64(), 2);
  const json::Value* knight = v.get("entities")->at(6);
  // Red's three towers hold 1, 3 and 5, which makes 7 the next odd uid.
  EXPECT_EQ(knight->at(0)->as_i64(), 7);  // the first Red unit
  EXPECT_EQ(knight->at(3)->as_i64(), c.id(c.knight));
  EXPECT_TRUE(knight->at(14)->is_null());
  // 1000 ms at 50 ms a tick gives 20.
  EXPECT_EQ(knight->at(11)->as_i64(), 20);  // 1000 ms of deploy
  EXPECT_EQ(knight->at(27)->as_i64(), 7);
}

TEST(BattleFrame, SpellRowsAndOverrides) {
  Parsed f;
  // Each value is JSON text that goes into the frame as it stands, without quotes, so an object
  // and a bare number both work.
  const std::vector<std::pair<std::string, std::string>> overrides = {
      {"match.OVERTIME_S", "{\"value\":60}"}, {"time.TICK_MS", "50"}};
  f.in.overrides = overrides;
  BattleState s = Start().must();
  s.spells.push_back(red_roll());
  const std::string text = frame_json(s, f.in).value();
  EXPECT_NE(text.find("\"spells\":[[1,3,2,1000,100000,1000,94000,0,3000,9000,0,0]]"),
            std::string::npos)
      << text;
  // The doubled closing brace at the end shows that the overrides are the last key of the frame.
  EXPECT_NE(text.find(",\"calibration_overrides\":{\"match.OVERTIME_S\":{\"value\":60},"
                      "\"time.TICK_MS\":50}}"),
            std::string::npos);
}

// Rows are read by their exported column names; a name must sit where its value is written.
TEST(BattleFrame, ColumnsAreWhereTheirNamesSay) {
  // Looks each column up by its exported name and reads the row at that index, so a name list and
  // a row writer that drift apart are caught. The projectile's numbers 11, 22, 33, 44 and 55 all
  // differ, so a swapped pair can't pass unnoticed.
  const Parsed f;
  BattleState s = Start().must();
  s.spells.push_back(red_roll());
  Projectile q;
  q.team = Team::Red;
  q.pos = Vec2{11, 22};
  q.aim = Vec2{33, 44};
  q.splash = 55;
  q.target = *s.towers[1][0];
  q.firer_card = catalogue().knight;
  s.projectiles.push_back(q);
  const json::Value v = f.parse(s);
  const json::Value* king = v.get("entities")->at(0);
  const json::Value* spell = v.get("spells")->at(0);
  const json::Value* shot = v.get("projectiles")->at(0);
  struct Case {
    const json::Value* row;
    std::span<const std::string_view> fields;
    std::string_view name;
    std::int64_t value;
  };
  // The tower is undamaged, so one number serves for both hp and max_hp.
  const std::int32_t king_hp = s.ents.hp[s.towers[0][0]->index];
  const Case cases[] = {
      {king, entity_fields(), "card_id", -1},
      {king, entity_fields(), "tower_slot", 0},
      {king, entity_fields(), "hp", king_hp},
      {king, entity_fields(), "max_hp", king_hp},
      {king, entity_fields(), "mount_uid", -1},
      {king, entity_fields(), "unit_type", 7},
      {spell, spell_fields(), "team", 1},
      {spell, spell_fields(), "motion", 2},
      {spell, spell_fields(), "aim_y", 94000},
      {spell, spell_fields(), "travelled", 3000},
      {spell, spell_fields(), "length", 9000},
      {shot, projectile_fields(), "x", 11},
      {shot, projectile_fields(), "aim_y", 44},
      {shot, projectile_fields(), "target_uid", view(s, q.target.index).uid()},
      {shot, projectile_fields(), "splash", 55},
      {shot, projectile_fields(), "firer_card_id", catalogue().id(catalogue().knight)},
  };
  for (const Case& c : cases) {
    // The lengths must agree first; otherwise the index found by name could fall outside the row.
    ASSERT_EQ(c.row->size(), c.fields.size()) << c.name;
    const auto at = std::find(c.fields.begin(), c.fields.end(), c.name);
    ASSERT_NE(at, c.fields.end()) << c.name;
    EXPECT_EQ(c.row->at(static_cast<std::size_t>(at - c.fields.begin()))->as_i64(), c.value)
        << c.name;
  }
}

// Follows one entity slot through despawn and reuse. The new knight gets the old index but a fresh
// uid, 8 after 6, as Blue's uids go up in twos, so an EntityId kept from before must not be taken
// for the new unit.
TEST(BattleView, UidsMountsAndStatusBits) {
  BattleState s = Start().must();
  const Catalogue& c = catalogue();
  const EntityId k =
      s.spawn_with(Team::Blue, c.knight, 1, 100000, 100000, EntityKind::Troop, true).value();
  EXPECT_EQ(view(s, k.index).uid(), 6);
  s.ents.tunnel_dest[k.index] = Vec2{1, 2};
  s.ents.cloned[k.index] = true;
  // Compares the whole flag word, so a stray extra bit would fail as well.
  EXPECT_EQ(view(s, k.index).status_flags, STATUS_UNDERGROUND | STATUS_CLONE);
  s.ents.despawn(k);
  EXPECT_EQ(protocol_uid(s, k), -1);
  const EntityId again =
      s.spawn_with(Team::Blue, c.knight, 1, 1, 1, EntityKind::Troop, true).value();
  EXPECT_EQ(again.index, k.index);
  EXPECT_EQ(view(s, again.index).uid(), 8);
  // k has the same index as the new knight but names the one that is gone, so the view must report
  // no mount.
  s.ents.attached_to[again.index] = k;
  EXPECT_FALSE(view(s, again.index).mount.has_value());
  // An entry in deflects is enough to set the ability bit, even when it has no ticks left to show.
  s.deflects.emplace_back(again, 0u);
  const EntityView v = view(s, again.index);
  EXPECT_TRUE(v.status_flags & STATUS_ABILITY_ACTIVE);
  EXPECT_EQ(v.ability_ticks, 0u);
}

}  // namespace

}  // namespace battle_frame_test
