/*
 * Checks the loaders that turn the JSON blocks of an evolved card into definitions. A typical test
 * holds a base block that loads, runs a table of patches and row edits against the expected
 * refusal texts, then loads the base block directly and reads its converted figures. Lengths in
 * thousandths come out multiplied by 18 where a loader converts them, so 2000 becomes 36000, while
 * some blocks keep the input figure. Loaders that store buffs write them to the fixture's buff
 * table and return a row to look up, and areas referred to by name must be registered through
 * t.area before the load. Unit lookups go through the database that the derived fixture fills in a
 * fixed order.
 */
#include "card/load/evo_blocks.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "../convert/convert_support.hpp"
#include "card/load/form_common.hpp"
#include "card/table/read_evo.hpp"

namespace evo_blocks_test {

namespace {

using namespace convert_support;

// The block of `base` with the members of `patch` set; a null in the patch removes the member.
json::Value patched(std::string_view base, std::string_view patch) {
  json::Value v = tree(base);
  // An empty patch means the base block as it stands. Returning here keeps the empty text away
  // from tree, which would find no JSON value in it.
  if (patch.empty()) return v;
  json::Value p = tree(patch);
  // Patching works on top-level members alone. A nested object in the patch replaces the base's
  // whole object instead of merging with it, so {"shot":{"damage":1}} leaves a shot that has a
  // damage and no speed, and the tables below rely on that.
  for (const json::Member& m : p.members()) {
    // A null at the top level stands for an absent member, so it does not reach the loader as a
    // null. A null inside a nested object is copied through unchanged, which the freeze volley's
    // target_buff case depends on.
    if (m.value.is_null())
      (void)v.remove(m.key);
    else
      v.insert(m.key, m.value);
  }
  return v;
}

// Builds the raw struct that a loader takes. With no patch, the first argument is the whole block,
// and tests without a base block pass their case text that way; such text must be a complete
// object, and a null in it is not removed.
template <class Raw>
Raw block(std::string_view base, std::string_view patch = "") {
  auto r = json::from_tree<Raw>(patched(base, patch));
  // A block that does not read into its raw struct is a mistake in the test's own JSON. It throws,
  // so the test fails at once and the text cannot be taken for a refusal by the loader under test.
  if (!r.ok()) throw std::runtime_error("block: " + r.error());
  return std::move(r).value();
}

// One case of a table: a patch of the block, an edit of the evolved row, and the refusal
// expected ("ok" when the block loads).
struct Case {
  std::string patch;
  std::string expect;
  // Left null when the fixture's row is used as it is; table tests it before the call, since
  // calling an empty std::function throws.
  std::function<void(CardDef&)> row = nullptr;
};

// State shared by the block tests. GoogleTest constructs a new fixture for each test, so areas and
// buffs registered in one test are not seen by another, but within a test the cases of its tables
// share the same buff table and areas.
struct BlockTest : ::testing::Test {
  Tables t;
  // Stays empty in this fixture; UnitBlockTest fills it for the loaders that look up units.
  CardDb db;
  // The evolved row that cases start from. It is a troop with a plain shot and without a spell,
  // spawner, shield, charge or death spawn, so a loader that needs one of these refuses the row
  // until the case's edit adds it.
  CardDef row;

  BlockTest() {
    row.name = "Knight_EV1";
    row.kind = CardKind::Troop;
    // The second figure of 0 gives a shot that does not splash. The bounce test relies on this for
    // its refusal and puts 1500 there for the cases that must load.
    row.projectile = ProjectileDef{500, 0};
  }

  // Runs every case of a table through `load`, which reads the block and returns its result.
  template <class F>
  void table(const std::vector<Case>& cases, F&& load) {
    for (const Case& c : cases) {
      // Puts the patch in the failure message, because the assertion below is shared by the whole
      // table. Cases with an empty patch show an empty trace and have to be told apart by their
      // expected text.
      SCOPED_TRACE(c.patch);
      // Each case gets its own copy, since row edits and some loaders write to it: capture_roll
      // swaps the spell's shape and freeze_volley_of sets a projectile. Sharing one row would let
      // an earlier case decide a later one.
      CardDef r = row;
      // The edit runs before the load, so the loader sees the row as the case describes it.
      if (c.row) c.row(r);
      // Loaders may return a value or a bare status; error_of reduces both to text, "ok" for
      // success. The comparison is exact, so a change of wording in a loader's refusal has to be
      // made here too.
      EXPECT_EQ(error_of(load(c.patch, r)), c.expect);
    }
  }
};

// ---- barrage and capture roll ----

const char* BARRAGE = R"({"bombs":[{"h":3,"v":17,"life_ms":500},{"h":-2,"v":-1,"life_ms":300}],
  "radius_milli":2000,"pushback_milli":1000,"hits_ground":true,"buff":"Cannon_EV1_Bombed",
  "buff_time_ms":100,"buff_damage_per_second":90,"buff_hit_frequency_ms":-1})";

// The hit frequency has to be present and equal to -1: leaving it out is refused as None and 400
// as Some(400), so the text tells the two apart. The radius is also pinned to one value, 2000,
// because the reach used for the hit is a measured figure and not derived from it.
TEST_F(BlockTest, BarrageRefusals) {
  table(
      {
          {"", "ok"},
          {R"({"bombs":[]})", "a barrage with no bombs"},
          {R"({"buff_hit_frequency_ms":null})",
           "a barrage buff with HitFrequency None, not the one hit (-1) this loader reads"},
          {R"({"buff_hit_frequency_ms":400})",
           "a barrage buff with HitFrequency Some(400), not the one hit (-1) this loader reads"},
          {R"({"buff_damage_per_second":0})", "a barrage buff with no DamagePerSecond"},
          {R"({"radius_milli":null})", "a barrage projectile with no Radius"},
          {R"({"radius_milli":2500})",
           "a barrage projectile of Radius 2500; the reach was measured beside 2000"},
          {R"({"buff_time_ms":null})", "a barrage buff with no BuffTime"},
          {R"({"bombs":[{"h":0,"v":0,"life_ms":0}]})", "a barrage bomb with LifeDuration 0"},
      },
      [&](std::string_view p, CardDef&) {
        return barrage_of(block<RawBarrage>(BARRAGE, p), t.buffs);
      });
}

// Follows the base barrage into its bombs and the shot that strikes for them. The shot is built as
// a projectile spell although the block has no projectile of its own: its damage comes from the
// buff's damage per second.
TEST_F(BlockTest, BarrageBombsAndShot) {
  auto b = barrage_of(block<RawBarrage>(BARRAGE), t.buffs);
  ASSERT_TRUE(b.ok()) << b.error();
  ASSERT_EQ(b->bombs.size(), 2u);
  // Bomb offsets are multiplied by 9000, half of what a length of 1000 becomes: 3 gives 27000 and
  // 17 gives 153000. The sign is kept, so -2 and -1 in the next bomb give -18000 and -9000.
  EXPECT_EQ(b->bombs[0], (BarrageBomb{27000, 153000, 500}));
  EXPECT_EQ(b->bombs[1], (BarrageBomb{-18000, -9000, 300}));
  // The base block names no crown-tower damage, and absence reads as 0 here; the last lines of the
  // test set it to 25 and expect that figure unchanged.
  EXPECT_EQ(b->crown_damage, 0);
  EXPECT_TRUE(b->shot.placement.is<SpellPlacement::Anywhere>());
  const auto* p = b->shot.shape.get_if<SpellShape::Projectile>();
  // Stops the test before the pointer and the optional hit are dereferenced below.
  ASSERT_TRUE(p && p->hit);
  EXPECT_EQ(p->speed, 1);
  EXPECT_EQ(p->waves, 1);
  // This is buff_damage_per_second taken over as the damage of one hit. It is allowed because the
  // frequency of -1 means the buff strikes once.
  EXPECT_EQ(p->hit->damage, 90);
  // The block's radius of 2000 would scale to 36000; the expected reach is 45000, which is 2500
  // times 18. That is why the loader accepts no radius other than the one the reach was measured
  // beside.
  EXPECT_EQ(p->hit->radius, 45000);
  EXPECT_TRUE(p->hit->only_enemies);  // absent: enemies only
  // A pushback of 1000 scales by 18 to 18000.
  EXPECT_EQ(p->hit->knockback, (KnockbackDef{18000, false}));
  ASSERT_TRUE(p->hit->buff);
  EXPECT_EQ(p->hit->buff->time_ms, 100);
  // The buff only marks what the bombs struck: a row of its own, with no effect.
  EXPECT_EQ(t.buffs.row(p->hit->buff->buff), BuffDef{});
  EXPECT_EQ(t.buffs.names(p->hit->buff->buff), std::vector<std::string>{"Cannon_EV1_Bombed"});

  // An absent pushback and a pushback of 0 both load, and both leave the knockback empty instead
  // of storing one of zero length.
  for (const char* patch : {R"({"pushback_milli":null})", R"({"pushback_milli":0})"}) {
    auto nb = barrage_of(block<RawBarrage>(BARRAGE, patch), t.buffs);
    ASSERT_TRUE(nb.ok());
    EXPECT_FALSE(nb->shot.shape.get_if<SpellShape::Projectile>()->hit->knockback);
  }
  auto crown =
      barrage_of(block<RawBarrage>(BARRAGE, R"({"buff_crown_tower_damage_per_hit":25})"), t.buffs);
  EXPECT_EQ(crown->crown_damage, 25);
}

const char* CAPTURE = R"({"roll_speed":300,"roll_len_milli":4000,"radius_milli":2500,"damage":110,
  "crown_tower_damage_percent":30,"hits_air":true,"hits_ground":true,
  "hit_buff":{"name":"Snow_Slow","speed_multiplier_raw":-35},"hit_buff_ms":2500,
  "hold_buff":{"name":"Snow_Hold","speed_multiplier_raw":-100,"hit_speed_multiplier_raw":-100},
  "release_buff":{"name":"Snow_Release","speed_multiplier_raw":-35},"release_ms":500,
  "drag_ms":300,"hide_distance_milli":500,"max_units":5})";

// The drag is pinned to the measured 300 ms, and a missing one is refused like a different one.
// Three buffs are required, and those without a time are refused under the name of their role, so
// the same wording "without BuffTime" still shows which of them was meant. A hold that slows by 90
// is refused because the captive must stand still.
TEST_F(BlockTest, CaptureRefusals) {
  table(
      {
          {"", "ok"},
          {R"({"drag_ms":250})",
           "the capture roll: a drag of Some(250) ms, where it was measured at 300"},
          {R"({"drag_ms":null})",
           "the capture roll: a drag of None ms, where it was measured at 300"},
          {R"({"hit_buff":null})", "the capture roll: no hit buff"},
          {R"({"hit_buff_ms":null})", "the roll's hit buff: buff Snow_Slow without BuffTime"},
          {R"({"hold_buff":null})", "the capture roll: no hold buff"},
          {R"({"hold_buff":{"name":"Snow_Hold","speed_multiplier_raw":-90,"hit_speed_multiplier_raw":-100}})",
           "the capture roll: a hold that is not a full stop"},
          {R"({"release_buff":null})", "the capture roll: no release buff"},
          {R"({"release_ms":0})", "the release's buff: buff Snow_Release without BuffTime"},
          {R"({"damage":0})", "the capture roll: no damage"},
          {R"({"radius_milli":null})", "the capture roll: no radius"},
          {R"({"roll_speed":null})", "the capture roll: no roll speed"},
          {R"({"roll_len_milli":-1})", "the capture roll: no roll length"},
          {R"({"max_units":0})", "the capture roll: no unit count"},
      },
      [&](std::string_view p, CardDef&) {
        // The flight speed of 800 is passed in by the caller, as the block holds just the roll's
        // own speed.
        return capture_of(block<RawCapture>(CAPTURE, p), 800, t.buffs);
      });
}

// Reads back the values of the base block. The roll speed is scaled by 18 like the lengths, 300 to
// 5400, whereas the flight speed passed in as 800 is stored untouched.
TEST_F(BlockTest, CaptureRollDefinition) {
  auto c = capture_of(block<RawCapture>(CAPTURE), 800, t.buffs);
  ASSERT_TRUE(c.ok()) << c.error();
  EXPECT_EQ(c->flight_speed, 800);
  EXPECT_EQ(c->roll_speed, 5400);
  EXPECT_EQ(c->roll_len, 72000);
  EXPECT_EQ(c->hit.damage, 110);
  EXPECT_EQ(c->hit.crown_pct, 30);
  EXPECT_EQ(c->hit.radius, 45000);
  // The block says nothing of whom the roll may hit, and absence means enemies alone; both height
  // flags come from the block.
  EXPECT_TRUE(c->hit.only_enemies && c->hit.hits_air && c->hit.hits_ground);
  EXPECT_EQ(c->hit.buff->time_ms, 2500);
  // The hold is stored as a row of the buff table, not as a buff with a time, so its slowdown has
  // to be read back through t.buffs.
  EXPECT_EQ(t.buffs.row(c->hold).speed_pct, -100);
  EXPECT_EQ(c->release.time_ms, 500);
  EXPECT_EQ(c->hide_distance, 9000);
  EXPECT_EQ(c->max_units, 5);
  // Absent, the crown share is whole; a negative hide distance counts as none.
  auto d = capture_of(
      block<RawCapture>(CAPTURE, R"({"crown_tower_damage_percent":null,"hide_distance_milli":-5})"),
      800, t.buffs);
  EXPECT_EQ(d->hit.crown_pct, 100);
  EXPECT_EQ(d->hide_distance, 0);
  // A small positive distance is scaled and not rounded away: 100 times 18 is 1800.
  EXPECT_EQ(capture_of(block<RawCapture>(CAPTURE, R"({"hide_distance_milli":100})"), 800, t.buffs)
                ->hide_distance,
            1800);
}

// capture_roll differs from capture_of in that it edits the row: it takes the speed from the
// spell's present projectile and then puts the roll in its place. The refusals cover what would be
// lost by that swap, namely a second wave or a hit by the flight itself.
TEST_F(BlockTest, CaptureRollReplacesTheFlight) {
  // Returns a row edit that gives the card a projectile spell of speed 800. The inner lambda
  // captures by value because it outlives this call's parameters.
  auto flight = [](int waves, std::optional<SpellHit> hit) {
    return [=](CardDef& r) {
      r.spell = anywhere(SpellShape::Projectile{800, hit, waves, 0, std::nullopt});
    };
  };
  // A hit with damage 10 makes the flight strike. A default SpellHit is accepted by the table
  // below, so the mere presence of a hit does not cause the refusal.
  SpellHit strikes;
  strikes.damage = 10;
  table(
      {
          {"", "ok", flight(1, std::nullopt)},
          {"", "ok", flight(1, SpellHit{})},
          {"", "a capture roll on a card with no spell"},
          {"", "a capture roll whose flight is not one projectile", flight(2, std::nullopt)},
          {"", "a capture roll whose flight strikes", flight(1, strikes)},
      },
      [&](std::string_view p, CardDef& r) -> Status {
        return capture_roll(block<RawCapture>(CAPTURE, p), r, t.buffs);
      });
  CardDef r = row;
  flight(1, std::nullopt)(r);
  // Set to something other than what flight puts there, so that the last check can tell a kept
  // placement from a newly made one.
  r.spell->placement = SpellPlacement::AnywhereButWater{};
  ASSERT_TRUE(capture_roll(block<RawCapture>(CAPTURE), r, t.buffs).ok());
  const auto* roll = r.spell->shape.get_if<SpellShape::CaptureRoll>();
  ASSERT_TRUE(roll);
  // The speed comes from the projectile that the roll replaced, so the loader must read it before
  // overwriting the shape.
  EXPECT_EQ(roll->def->flight_speed, 800);
  EXPECT_TRUE(r.spell->placement.is<SpellPlacement::AnywhereButWater>());
}

// ---- shot and area blocks ----

RangeShotDef pingpong(std::optional<std::int32_t> ms) {
  // With a time this is a pingpong throw; with nullopt it is a range shot that is not one. The axe
  // cases use both to show that having a range shot is not enough.
  RangeShotDef s;
  s.pingpong_ms = ms;
  return s;
}

// Covers three blocks that add to a card's ordinary shot. Each needs something different from the
// row: the axe a pingpong throw, the bounce a projectile that splashes, and the power shot a
// projectile on a card without a target selector of its own.
TEST_F(BlockTest, AxeBounceFarShot) {
  const char* AXE = R"({"strong_damage":300,"strong_range_milli":2000,"push_milli":1500})";
  auto with_axe = [](CardDef& r) { r.range_shot = pingpong(400); };
  // The third case has two reasons to be refused, a push of 0 and a shot without a pingpong time.
  // The expected text names the shot, so the row is checked before the push is.
  table(
      {
          {"", "ok", with_axe},
          {"", "an axe on a card whose shot is no pingpong throw"},
          {R"({"push_milli":0})", "an axe on a card whose shot is no pingpong throw",
           [](CardDef& r) { r.range_shot = pingpong(std::nullopt); }},
          {R"({"strong_damage":null})", "an axe with no StrongDamage", with_axe},
          {R"({"strong_range_milli":0})", "an axe with no StrongDamageRange", with_axe},
          {R"({"push_milli":0})", "an axe with no FirstStrongHitPushback", with_axe},
      },
      [&](std::string_view p, CardDef& r) { return axe_of(block<RawAxe>(AXE, p), r); });
  CardDef r = row;
  with_axe(r);
  // Damage is kept at 300, while the two lengths scale by 18: 2000 to 36000 and 1500 to 27000.
  EXPECT_EQ(*axe_of(block<RawAxe>(AXE), r), (AxeDef{300, 36000, 27000}));

  const char* BOUNCE = R"({"count":2,"range_milli":3000})";
  auto splash = [](CardDef& r) { r.projectile = ProjectileDef{500, 1500}; };
  // The count is accepted from 1 to 255. A count of 256 gets the same text as 0, as if none had
  // been given, so the message does not reveal that the value was too large.
  table(
      {
          {"", "ok", splash},
          {R"({"count":255})", "ok", splash},
          {R"({"count":256})", "a bounce with no SpawnChain", splash},
          {R"({"count":0})", "a bounce with no SpawnChain", splash},
          {R"({"range_milli":null})", "a bounce with no ProjectileRange", splash},
          {"", "a bounce on a card whose shot does not splash; not simulated"},
      },
      [&](std::string_view p, CardDef& r) { return bounce_of(block<RawBounce>(BOUNCE, p), r); });
  splash(r);
  // The count stays 2 and the range of 3000 becomes 54000.
  EXPECT_EQ(*bounce_of(block<RawBounce>(BOUNCE), r), (BounceDef{2, 54000}));

  const char* FAR = R"({"range_milli":5000,"damage":200})";
  // A card with its own selector and a card without a projectile share one refusal; the two row
  // edits reach it separately, so that losing either check would show.
  table(
      {
          {"", "ok"},
          {R"({"range_milli":0})", "a power shot with no range"},
          {R"({"damage":null})", "a power shot with no damage"},
          {"",
           "a power shot on a card with no projectile or with a selector of its own; not simulated",
           [](CardDef& r) { r.attack_select = AttackSelectDef{}; }},
          {"",
           "a power shot on a card with no projectile or with a selector of its own; not simulated",
           [](CardDef& r) { r.projectile.reset(); }},
      },
      [&](std::string_view p, CardDef& r) { return far_shot_of(block<RawFarShot>(FAR, p), r); });
  // The fixture's bare row is enough for this block: 5000 scales to 90000 and the damage stays
  // 200.
  EXPECT_EQ(*far_shot_of(block<RawFarShot>(FAR), row), (FarShotDef{90000, 200}));
}

// Two blocks with many required members. Both loaders check the row as well as the block: a chain
// needs a shot that homes, and the dart poison refuses a row with a range shot, which does not
// land on its target.
TEST_F(BlockTest, ChainAndDartPoison) {
  const char* CHAIN = R"({"remember":3,"range_milli":4000,"strong":2,"towers_until":1,
    "weak_damage":40,"weak_speed":900,"invisible":true})";
  auto homing = [](CardDef& r) { r.projectile_homing = true; };
  // The case with a memory of 0 runs on a row that does not home and is refused for the row, so
  // homing is judged first. Further down, a missing number and one that is too large have
  // different texts: a memory of null is "no memory", 300 is "a memory of 300". The tower filter
  // may be 0 but not negative.
  table(
      {
          {"", "ok", homing},
          {R"({"towers_until":0})", "ok", homing},
          {R"({"remember":0})", "an endless chain on a card whose shot does not home"},
          {R"({"remember":null})", "a chain with no memory", homing},
          {R"({"remember":300})", "a chain's memory of 300", homing},
          {R"({"range_milli":0})", "a chain with no ChainRange", homing},
          {R"({"strong":0})", "a chain with no strong hits", homing},
          {R"({"strong":256})", "a chain's strong hits of 256", homing},
          {R"({"towers_until":-1})", "a chain with no tower filter", homing},
          {R"({"towers_until":999})", "a chain's tower filter of 999", homing},
          {R"({"weak_damage":0})", "a chain with no weak Damage", homing},
          {R"({"weak_speed":null})", "a chain with no weak Speed", homing},
      },
      [&](std::string_view p, CardDef& r) { return chain_of(block<RawEvoChain>(CHAIN, p), r); });
  CardDef r = row;
  homing(r);
  // Of the numbers just the range is scaled, 4000 to 72000; the weak speed remains 900.
  EXPECT_EQ(*chain_of(block<RawEvoChain>(CHAIN), r), (EvoChainDef{3, 72000, 2, 1, 40, 900, true}));

  const char* DART = R"({"checks":[1,3,5],"interval_ms":1000,"tower_ms":2000,"radius_milli":500,
    "first_ms":250,"delay_ms":500,"damages":[10,20,30],"crown_pct":40,"hits_ground":true})";
  // The crown percentage is refused when negative but has no ceiling at 100: both 0 and 500 load.
  // The two lists must have three entries, so a fourth check or a missing third damage is refused
  // and not cut or padded.
  table(
      {
          {"", "ok"},
          {R"({"crown_pct":0})", "ok"},
          {R"({"crown_pct":500})", "ok"},
          {"", "a dart poison on a card whose shot does not land on its target",
           [](CardDef& r) { r.range_shot = RangeShotDef{}; }},
          {R"({"checks":null})", "a dart poison with no StackAmountChecks"},
          {R"({"checks":[1,2,3,4]})", "a dart poison whose StackAmountChecks is not three"},
          {R"({"interval_ms":0})", "a dart poison with no SpawnInterval"},
          {R"({"tower_ms":null})", "a dart poison with no CrownTowerDuration"},
          {R"({"radius_milli":0})", "a dart poison with no Radius"},
          {R"({"first_ms":0})", "a dart poison with no HitSpeed"},
          {R"({"delay_ms":0})", "a dart poison with no damage HitSpeed"},
          {R"({"damages":null})", "a dart poison with no DamageList"},
          {R"({"damages":[1,2]})", "a dart poison whose DamageList is not three"},
          {R"({"crown_pct":-1})", "a dart poison with no crown share"},
      },
      [&](std::string_view p, CardDef& r) {
        return dart_poison_of(block<RawDartPoison>(DART, p), r);
      });
  auto d = dart_poison_of(block<RawDartPoison>(DART), row);
  // Comparing the printed form covers the whole definition at once. The radius of 500 shows as
  // 9000, and hits_air is false because the block does not mention it.
  EXPECT_EQ(text_of(*d),
            "DartPoisonDef { checks: [1, 3, 5], interval_ms: 1000, tower_ms: 2000, radius: 9000, "
            "first_ms: 250, hits_air: false, hits_ground: true, delay_ms: 500, damages: [10, 20, "
            "30], crown_pct: 40 }");
}

// A pulsing area of radius 500 that pulses every `every` ms over `life` ms.
std::string pulse(std::string_view name, int life, int every, std::string_view more = "") {
  // The extra members are spliced in as text, and the joining comma is added here when there are
  // some. They must therefore come without a leading comma, unlike the extras of the attack area's
  // helper further down.
  return R"({"name":")" + std::string(name) + R"(","radius_milli":500,"hits_ground":true,)" +
         R"("hit_speed_ms":)" + std::to_string(every) + R"(,"life_duration_ms":)" +
         std::to_string(life) + (more.empty() ? "" : ",") + std::string(more) + "}";
}
// A run of members without enclosing braces, meant to be spliced into an object by pulse; it is
// not a JSON value by itself. With it a pulsing area has a buff to hang, which the area loaders
// below ask for.
const char* SLOW_BUFF = R"("buff":{"name":"Slow","speed_multiplier_raw":-30},"buff_time_ms":200)";

// A fireworks block names two areas, which are looked up among those registered on t, so the
// registrations have to come first. The five areas differ in one respect each from what is wanted:
// Bare pulses without a buff, Once does not pulse, and Twice pulses but makes a further area.
TEST_F(BlockTest, Fireworks) {
  t.area(pulse("Big", 2000, 250, SLOW_BUFF));
  t.area(pulse("Small", 1000, 250, SLOW_BUFF));
  t.area(pulse("Bare", 1000, 250));
  t.area(R"({"name":"Once","radius_milli":500,"hits_ground":true,"damage":20})");
  // Has the buff and the pulse of a good area, so the further area it names is the one reason left
  // for refusing it.
  t.area(
      pulse("Twice", 1000, 250, std::string(SLOW_BUFF) + R"(,"spawn_area_effect_object":"Once")"));
  auto sparks = [](CardDef& r) { r.spark = SparkDef{}; };
  const char* FW = R"({"big":"Big","small":"Small"})";
  table(
      {
          {"", "ok", sparks},
          {"", "fireworks on a card whose shot releases no sparks"},
          {R"({"big":null})", "fireworks with no area", sparks},
          {R"({"small":"Gone"})", "fireworks Gone: no area_effect_objects record", sparks},
          // Refused on the big area before the small one is looked up.
          {R"({"big":"Once","small":"Gone"})",
           "fireworks Once is not a plain pulsing area that hangs a buff; not simulated", sparks},
          {R"({"small":"Bare"})",
           "fireworks Bare: pulsing area effect Bare pulses no buff: its mechanic is not in the "
           "columns",
           sparks},
          {R"({"small":"Twice"})",
           "fireworks Twice is not a plain pulsing area that hangs a buff; not simulated", sparks},
      },
      [&](std::string_view p, CardDef& r) {
        return fireworks_of(block<RawFireworks>(FW, p), r, t.buffs, t.ctx());
      });
  CardDef r = row;
  sparks(r);
  auto f = fireworks_of(block<RawFireworks>(FW), r, t.buffs, t.ctx());
  ASSERT_TRUE(f.ok());
  EXPECT_EQ(f->big.life_ms, 2000);
  EXPECT_EQ(f->big.hit_speed_ms, 250);
  // No first delay is given in the record; the first pulse falls one full interval in, at 250 ms.
  // The freeze volley's area below is expected to start differently.
  EXPECT_EQ(f->big.first_ms, 250);
  // These areas stay where they are made and grow with level, and neither follow a unit nor carry
  // an end.
  EXPECT_TRUE(f->big.level_scaled && f->big.stay && !f->big.follow && !f->big.end);
  EXPECT_EQ(f->small.life_ms, 1000);
}

// Here the area is written inside the block as a record, not named, so nothing is registered on t.
// Two forms load: a pulsing area that follows its unit, and a single hit that stays where it is
// made. Crossing form and follow flag is refused.
TEST_F(BlockTest, AttackArea) {
  // The area is spliced in as a complete JSON object. Extra members must bring their own leading
  // comma, because the text is appended directly after the follow flag.
  auto area = [](std::string_view a, bool follow, std::string_view more = "") {
    return R"({"area":)" + std::string(a) + R"(,"follow":)" + (follow ? "true" : "false") +
           std::string(more) + "}";
  };
  const std::string riding = pulse("Spin", 500, 50, SLOW_BUFF);
  // One hit: no hit speed, and a life of 1 ms. The life is needed even though the hit does not
  // repeat, as the lifeless twin below is refused for having none.
  const std::string once = R"({"name":"Slam","radius_milli":500,"hits_ground":true,"damage":30,)"
                           R"("life_duration_ms":1})";
  const std::string lifeless =
      R"({"name":"Slam","radius_milli":500,"hits_ground":true,"damage":30})";
  // Calls value() without a check, so these texts must read into RawAttackArea; what is being
  // tested is the refusal by attack_area_of.
  auto run = [&](const std::string& json) {
    return attack_area_of(json::from_tree<RawAttackArea>(tree(json)).value(), t.buffs, t.ctx());
  };
  auto a = run(area(riding, true));
  ASSERT_TRUE(a.ok()) << a.error();
  // The hit is copied from the result, so this comparison speaks for the remaining fields: a life
  // of 500 and pulses at 50 ms, the first also at 50. That the hit carries its buff is checked
  // separately below.
  EXPECT_EQ(a->area, (AttachedArea{a->area.hit, true, 500, 50, 50, true, false, std::nullopt}));
  EXPECT_FALSE(a->self_buff);
  auto b = run(area(once, false));
  ASSERT_TRUE(b.ok()) << b.error();
  EXPECT_EQ(b->area.life_ms, 1);
  // No hit speed in the record gives 0, which marks the area as striking once and not pulsing.
  EXPECT_EQ(b->area.hit_speed_ms, 0);
  EXPECT_EQ(b->area.hit.damage, 30);
  EXPECT_TRUE(a->area.hit.buff);

  const std::string neither =
      "an attack area that is neither a riding pulsing area nor one hit where it is made; not "
      "simulated";
  // Both areas loaded above with the opposite flag. The pulsing one is refused when it does not
  // follow, the single hit when it does.
  EXPECT_EQ(error_of(run(area(riding, false))), neither);
  EXPECT_EQ(error_of(run(area(once, true))), neither);
  EXPECT_EQ(error_of(run(area(lifeless, false))),
            "an attack area that releases units or has no life; not simulated");
  EXPECT_EQ(error_of(run(
                area(riding, true, R"(,"self_buff":{"name":"Haste","speed_multiplier_raw":30})"))),
            "the attack area's own buff: buff Haste without BuffTime");
  // The same buff as in the refusal before, now with a time of 700 ms, which shows that the
  // missing time was what stopped it.
  auto c =
      run(area(riding, true,
               R"(,"self_buff":{"name":"Haste","speed_multiplier_raw":30},"self_buff_ms":700)"));
  ASSERT_TRUE(c.ok()) << c.error();
  EXPECT_EQ(c->self_buff->time_ms, 700);
  // The two targeting flags contradict each other. The refusal comes with the prefix "attack
  // area:" in front of the text about the area effect itself, so a failure inside the area record
  // can be traced to this block.
  EXPECT_EQ(
      error_of(run(area(R"({"name":"Twice","only_enemies":true,"only_own_troops":true,"damage":1})",
                        false))),
      "attack area: area effect Twice is both OnlyEnemies and OnlyOwnTroops");
}

// ---- buff and flag blocks ----

TEST_F(BlockTest, FirstHitDuplicationChargeDataOnly) {
  // The time matters just for a buff that stops damage: in the case with neither no_damage nor a
  // time, the text names the damage, so the buff's kind is checked before its time.
  const char* FH = R"({"buff":{"name":"Shield","no_damage":true},"time_ms":1000})";
  table(
      {
          {"", "ok"},
          {R"({"buff":null})", "a first-hit buff with no buff"},
          {R"({"buff":{"name":"Shield"},"time_ms":0})",
           "a first-hit buff that lets damage through is not simulated"},
          {R"({"buff":{"name":"Shield","no_damage":false}})",
           "a first-hit buff that lets damage through is not simulated"},
          {R"({"time_ms":0})", "a first-hit buff with no time"},
      },
      [&](std::string_view p, CardDef&) {
        return first_hit_of(block<RawFirstHit>(FH, p), t.buffs);
      });

  const char* DUP = R"({"hits":2,"group_max":3})";
  auto three = [](CardDef& r) { r.count = 3; };
  // The group limit must be at least the number of members the card puts down: 3 members with a
  // limit of 3 load, with 2 they are refused. A row with a count of 0 loads with a limit of 1. A
  // missing limit is refused even on the unedited row.
  table(
      {
          {R"({"group_max":1})", "ok", [](CardDef& r) { r.count = 1; }},
          {R"({"group_max":1})", "ok", [](CardDef& r) { r.count = 0; }},
          {"", "ok", three},
          {R"({"group_max":2})",
           "a duplication with no GroupMaxSize of at least the play's members", three},
          {R"({"group_max":null})",
           "a duplication with no GroupMaxSize of at least the play's members"},
          {R"({"hits":0})", "a duplication with no BuffAfterHitsCount of at least 1", three},
      },
      [&](std::string_view p, CardDef& r) {
        return duplication_of(block<RawDuplication>(DUP, p), r);
      });
  // The definition lists the group limit before the hits, the reverse of the block: hits 2 and
  // limit 3 become 3, 2.
  EXPECT_EQ(*duplication_of(block<RawDuplication>(DUP, R"({"spawner_alive_required":true})"), row),
            (DuplicationDef{3, 2, true}));

  const std::string no_charge =
      "a charge after the shield on a card with no such charge or no shield; not simulated";
  // Gives the row the two things the check asks for, a shield and a charge with a raw range of
  // 250. The smallest shield, 1 point, is enough.
  auto charged = [](CardDef& r) {
    r.charge = ChargeDef{};
    r.charge->range_raw = 250;
    r.shield_hitpoints = 1;
  };
  // This check builds nothing; it confirms that the row already carries what the block states. The
  // ranges must be equal, 300 against 250 being refused, and a charge without a shield fails with
  // the same text as no charge at all.
  table(
      {
          {R"({"range_raw":250})", "ok", charged},
          {R"({"range_raw":300})", no_charge, charged},
          {R"({"range_raw":250})", no_charge},
          {R"({"range_raw":250})", no_charge,
           [&](CardDef& r) {
             charged(r);
             r.shield_hitpoints = 0;
           }},
      },
      [&](std::string_view p, CardDef& r) {
        return charge_after_shield_check(block<RawChargeAfterShield>(p), r);
      });

  // A form of this kind adds no definition but lists the row fields it depends on. An empty list
  // passes on the bare row. With idle_buff present and hitpoints missing, the refusal names
  // hitpoints, so fields that are present do not hide one that is not.
  auto idle = [](CardDef& r) { r.idle_buff = IdleBuffDef{}; };
  table(
      {
          {R"({"reads":["idle_buff"]})", "ok", idle},
          {R"({"reads":[]})", "ok"},
          {R"({"reads":["idle_buff"]})",
           "a form of data whose idle_buff did not load; not simulated"},
          {R"({"reads":["idle_buff","hitpoints"]})",
           "a form of data whose hitpoints did not load; not simulated", idle},
      },
      [&](std::string_view p, CardDef& r) { return data_only_check(block<RawDataOnly>(p), r); });
}

// ---- shot blocks ----

const char* SNIPE = R"({"ammo":3,"min_range_milli":6000,"max_range_milli":30000,
  "side_clip_milli":1250,"locked_side_clip_milli":1500,"skip_pending_damage":true,
  "filter_towers":true,"shot_range_milli":30000,"shot":{"speed":2650,"damage":153}})";

// Covers snipe_of, spear_of and spear_area. The first two read the block alone, while spear_area
// looks up the named area and writes it to the row.
TEST_F(BlockTest, SnipeAndSpear) {
  // The far limit must lie beyond the near one, so 6000 to 6000 is refused. Ammo is accepted up to
  // 255, and here 256 has a text of its own, unlike the bounce's count. The shot patches replace
  // the whole nested object, so each leaves one of speed and damage missing.
  table(
      {
          {"", "ok"},
          {R"({"shot":null})", "a snipe with no shot"},
          {R"({"min_range_milli":0})", "a snipe with no SnipeMinRange"},
          {R"({"max_range_milli":null})", "a snipe with no SnipeMaxRange"},
          {R"({"max_range_milli":6000})", "a snipe reach of 6000 to 6000"},
          {R"({"ammo":256})", "a snipe AmmoCount past 255"},
          {R"({"ammo":0})", "a snipe with no AmmoCount"},
          {R"({"ammo":null})", "a snipe with no AmmoCount"},
          {R"({"side_clip_milli":0})", "a snipe with no SnipeSideClip"},
          {R"({"locked_side_clip_milli":0})", "a snipe with no LockedTargetSnipeSideClip"},
          {R"({"shot_range_milli":0})", "a snipe with no CustomRange"},
          {R"({"shot":{"damage":1}})", "a snipe with no shot Speed"},
          {R"({"shot":{"speed":1}})", "a snipe with no shot Damage"},
      },
      [&](std::string_view p, CardDef&) { return snipe_of(block<RawSnipe>(SNIPE, p)); });
  // Lengths scale by 18, for instance 6000 to 108000 and 1250 to 22500, while the shot's speed of
  // 2650 does not. The final 100 is the crown percentage of a shot that names none.
  EXPECT_EQ(*snipe_of(block<RawSnipe>(SNIPE)),
            (SnipeDef{3, 108000, 540000, 22500, 27000, true, true, 540000, 2650, 153, 100}));
  // Both flags are optional, and an absent one reads as false.
  auto bare =
      snipe_of(block<RawSnipe>(SNIPE, R"({"skip_pending_damage":null,"filter_towers":null})"));
  EXPECT_FALSE(bare->skip_pending || bare->skip_towers);

  const char* SPEAR = R"({"min_range_milli":3500,"max_range_milli":5000,"start_radius_milli":200,
    "cooldown_ms":5000,"trail_first_ms":200,"trail_every_ms":160,
    "spear":{"speed":600,"damage":111},"area":"Rage"})";
  // The base block names the area Rage, which is not registered until further down, and still
  // loads here: spear_of does not look at the area, which is left to spear_area.
  table(
      {
          {"", "ok"},
          {R"({"spear":null})", "a spear with no projectile"},
          {R"({"min_range_milli":0})", "a spear with no minimum range"},
          {R"({"max_range_milli":0})", "a spear with no CustomRange"},
          {R"({"min_range_milli":5000})", "a spear reach of 5000 to 5000"},
          {R"({"start_radius_milli":0})", "a spear with no CustomProjectileStartRadius"},
          {R"({"spear":{"damage":1}})", "a spear with no spear Speed"},
          {R"({"spear":{"speed":1}})", "a spear with no spear Damage"},
          {R"({"cooldown_ms":0})", "a spear with no cooldown"},
          {R"({"trail_first_ms":0})", "a spear with no trail delay"},
          {R"({"trail_every_ms":0})", "a spear with no trail interval"},
      },
      [&](std::string_view p, CardDef&) { return spear_of(block<RawSpear>(SPEAR, p)); });
  // Near limit, far limit and start radius become 63000, 90000 and 3600. The speed and the three
  // times are kept as given, and the crown percentage is again 100 by default.
  EXPECT_EQ(*spear_of(block<RawSpear>(SPEAR)),
            (SpearDef{63000, 90000, 3600, 600, 111, 100, 5000, 200, 160}));

  t.area(pulse("Rage", 2000, 250,
               R"("buff":{"name":"Rage","speed_multiplier_raw":35},"buff_time_ms":500)"));
  t.area(R"({"name":"Once","radius_milli":500,"hits_ground":true,"damage":20})");
  // The area goes onto the row as a spell object, and a row may carry one such object, so a row
  // that already has a death area is refused. Once exists but strikes a single time, hence it
  // fails on its kind and not on the lookup.
  table(
      {
          {"", "ok"},
          {"",
           "a spear on a row that carries another spell object; one spell object names one shape",
           [](CardDef& r) { r.death_area_effect = anywhere(SpellShape::Mirror{}); }},
          {R"({"area":null})", "a spear with no area"},
          {R"({"area":"Gone"})", "spear area Gone: no area_effect_objects record"},
          {R"({"area":"Once"})", "spear area Once is not a pulsing area of its own; not simulated"},
      },
      [&](std::string_view p, CardDef& r) {
        return spear_area(block<RawSpear>(SPEAR, p), r, t.buffs, t.ctx());
      });
  // A new copy, since spear_area stores its result on the row and the status it returns says just
  // whether that worked.
  CardDef r = row;
  ASSERT_TRUE(spear_area(block<RawSpear>(SPEAR), r, t.buffs, t.ctx()).ok());
  ASSERT_TRUE(r.projectile_area);
  EXPECT_TRUE(r.projectile_area->shape.is<SpellShape::PulsingAreaEffect>());
}

TEST_F(BlockTest, Net) {
  const char* NET = R"({"range_milli":4000,"cooldown_ms":5000,"initial_ms":1000,"cast_ms":200,
    "start_extra_milli":200,"speed":600,"snare_ms":3000,
    "snare":{"name":"Trap","speed_multiplier_raw":-100}})";
  // Initial cooldown and cast time may be 0 but not negative; the cooldown, range, speed and snare
  // time must be above 0. The snare itself has to stop the target fully: -30 is refused where the
  // base's -100 loads.
  table(
      {
          {"", "ok"},
          {R"({"initial_ms":0,"cast_ms":0})", "ok"},
          {R"({"snare":null})", "a net with no snare"},
          {R"({"snare_ms":0})", "a net with no snare time"},
          {R"({"snare":{"name":"Trap","speed_multiplier_raw":-30}})",
           "a net whose snare is no full stop"},
          {R"({"range_milli":0})", "a net with no Range"},
          {R"({"cooldown_ms":0})", "a net with no Cooldown"},
          {R"({"initial_ms":-1})", "a net with no InitialCooldown"},
          {R"({"cast_ms":-1})", "a net with no TrapCastTime"},
          {R"({"start_extra_milli":null})", "a net with no ProjectileStartExtraRadius"},
          {R"({"speed":0})", "a net with no net speed"},
      },
      [&](std::string_view p, CardDef&) { return net_of(block<RawNet>(NET, p), t.buffs); });
  auto n = net_of(block<RawNet>(NET), t.buffs);
  // The first 92 characters end right after "start_extra: 3600,". Cutting there pins the scaled
  // lengths, 4000 to 72000 and 200 to 3600, and the times between them without depending on how
  // the rest of the definition prints.
  EXPECT_EQ(
      text_of(*n).substr(0, 92),
      "NetDef { range: 72000, cooldown_ms: 5000, initial_ms: 1000, cast_ms: 200, start_extra: "
      "3600,");
  EXPECT_EQ(n->snare.time_ms, 3000);
}

// A volley has an ordinary arrow and a freezing one, and they end up in different places: the
// freezing arrow in the returned definition, the ordinary arrow on the row as its custom first
// projectile. The areas must be registered first, as the freezing arrow names the one it leaves.
TEST_F(BlockTest, FreezeVolley) {
  t.area(pulse("Frost", 1000, 100, SLOW_BUFF));
  t.area(R"({"name":"Shard","radius_milli":500,"hits_ground":true,"damage":20})");
  // A good pulsing area except that it makes a second one, Shard, when used. It separates "not one
  // pulsing area" from a failed lookup.
  t.area(pulse("FrostTwice", 1000, 100,
               std::string(SLOW_BUFF) + R"(,"spawn_area_effect_object":"Shard")"));
  const char* FV = R"({"every":2,
    "shot":{"speed":600,"damage":66,"radius_milli":2000,"aoe_to_air":true,"aoe_to_ground":true},
    "freeze":{"speed":600,"damage":66,"radius_milli":3000,"aoe_to_air":true,"aoe_to_ground":true,
              "target_buff":{"name":"Chill","speed_multiplier_raw":-30},"buff_time_ms":1000,
              "spawn_area_effect_object":"Frost"}})";
  // Writes a patch that replaces the whole freezing arrow with one that has a speed and an area
  // and nothing else. Extra members need their own leading comma. Radius, damage and target buff
  // are thus absent unless added, and the arrow still loads without a buff.
  auto freeze = [](std::string_view more) {
    return R"({"freeze":{"speed":600,"spawn_area_effect_object":"Frost")" + std::string(more) +
           "}}";
  };
  // The shot and the target buff are kept as raw JSON in the block, so a wrong type in them is
  // reported by the loader and does not make block throw. The replace calls overwrite the five
  // letters of Frost in the patch to point the arrow at another area. The frequency must lie in 1
  // to 255.
  table(
      {
          {"", "ok"},
          {freeze(R"(,"target_buff":null)"), "ok"},
          {R"({"shot":null})", "a freeze volley with no arrow"},
          {R"({"freeze":null})", "a freeze volley with no freezing arrow"},
          {R"({"shot":[1,2]})",
           "the freeze volley's arrow: invalid type: integer `1`, expected a string"},
          {R"({"shot":{"damage":66}})", "the freeze volley's arrow has no speed"},
          {R"({"every":0})", "a freeze volley with no frequency"},
          {R"({"every":256})", "a freeze volley with no frequency"},
          {freeze(R"(,"target_buff":5)"),
           "the freezing arrow's TargetBuff: invalid type: integer `5`, expected struct RawBuff"},
          {freeze(R"(,"target_buff":{"name":"Chill","speed_multiplier_raw":-30})"),
           "the freezing arrow: buff Chill without BuffTime"},
          {R"({"freeze":{"speed":600}})", "a freezing arrow that leaves no area"},
          {freeze("").replace(freeze("").find("Frost"), 5, "Gone"),
           "the freezing arrow's area Gone: no area_effect_objects record"},
          {freeze("").replace(freeze("").find("Frost"), 5, "FrostTwice"),
           "the freezing arrow's area FrostTwice is not one pulsing area; not simulated"},
          {R"({"freeze":{"spawn_area_effect_object":"Frost"}})",
           "the freeze volley's freezing arrow has no speed"},
      },
      [&](std::string_view p, CardDef& r) {
        return freeze_volley_of(block<RawFreezeVolley>(FV, p), r, t.buffs, t.ctx());
      });
  CardDef r = row;
  auto v = freeze_volley_of(block<RawFreezeVolley>(FV), r, t.buffs, t.ctx());
  ASSERT_TRUE(v.ok()) << v.error();
  EXPECT_EQ(v->every, 2);
  // The radius of 3000 scales to 54000; speed and damage are unchanged, and the last figure is the
  // default crown percentage.
  EXPECT_EQ(v->freeze, (CustomShotDef{600, 66, 54000, true, true, 100}));
  // Written to the row by the loader. Its radius of 36000, from 2000, shows that this is the
  // ordinary arrow and not the freezing one.
  EXPECT_EQ(r.custom_first_projectile, (CustomShotDef{600, 66, 36000, true, true, 100}));
  EXPECT_EQ(v->buff->time_ms, 1000);
  // Although the area pulses at 100 ms, its first pulse is expected at 50 ms. Fireworks areas wait
  // a full interval instead, so the two loaders must not be made to share that rule.
  EXPECT_EQ(v->area.first_ms, 50);
  EXPECT_EQ(v->area.life_ms, 1000);
  EXPECT_EQ(v->area.hit_speed_ms, 100);
  // Unlike the fireworks areas, this one does not grow with level.
  EXPECT_TRUE(v->area.stay && !v->area.level_scaled);
}

// ---- area blocks ----

TEST_F(BlockTest, ImpactArea) {
  // Life and interval are both 500 ms, so the area hits once, at the end of its life. The next one
  // pulses at 100 ms over the same life and is refused for it.
  t.area(pulse("Frost", 500, 500, std::string(SLOW_BUFF) + R"(,"damage":40)"));
  t.area(pulse("Pulses", 500, 100, SLOW_BUFF));
  const char* IA = R"({"area":"Frost"})";
  // Besides the block, the loader is given the name of the area in use and a flag that it is
  // already taken. The row is passed by reference because a successful load stores the area there.
  auto run = [&](std::string_view p, std::string_view used, bool taken, CardDef& r) {
    return impact_area(block<RawImpactArea>(IA, p), used, taken, r, t.buffs, t.ctx());
  };
  CardDef r = row;
  auto a = run("", "Frost", false, r);
  ASSERT_TRUE(a.ok()) << a.error();
  // The hit is compared with itself, which leaves the times and flags to be checked: life,
  // interval and first hit are 500 ms alike.
  EXPECT_EQ(*a, (AttachedArea{a->hit, true, 500, 500, 500, false, true, std::nullopt}));
  EXPECT_TRUE(r.projectile_area);
  EXPECT_EQ(error_of(run("", "Other", false, r)),
            R"(area Other is not the impact area Some("Frost"))");
  EXPECT_EQ(error_of(run(R"({"area":null})", "Frost", false, r)),
            "area Frost is not the impact area None");
  // The names agree here, so it is the taken flag that refuses. The text is the same as for a
  // wrong name and therefore reads oddly, with Frost on both sides.
  EXPECT_EQ(error_of(run("", "Frost", true, r)),
            R"(area Frost is not the impact area Some("Frost"))");
  EXPECT_EQ(error_of(run(R"({"area":"Pulses"})", "Pulses", false, r)),
            "impact area Pulses releases units or does not hit once at its life's end; not "
            "simulated");
  EXPECT_EQ(error_of(run(R"({"area":"Gone"})", "Gone", false, r)),
            "impact area Gone: no area_effect_objects record");
}

// Three area blocks with different demands on the row: the blast needs a shield, the ring a
// building that hides, and the wind nothing. The blast has no base block, so its cases hold
// complete objects and "{}" stands for a missing area.
TEST_F(BlockTest, ShieldBlastRingWind) {
  t.area(R"({"name":"Boom","radius_milli":2000,"hits_ground":true,"damage":100})");
  auto shielded = [](CardDef& r) { r.shield_hitpoints = 1; };
  table(
      {
          {R"({"area":"Boom"})", "ok", shielded},
          {R"({"area":"Boom"})",
           "shield blast Boom: releases units, or the card has no shield; not simulated"},
          {"{}", "a shield blast with no area", shielded},
          {R"({"area":"Gone"})", "shield blast Gone: no area record", shielded},
      },
      [&](std::string_view p, CardDef& r) {
        return shield_blast_of(block<RawShieldBlast>(p), r, t.buffs, t.ctx());
      });

  const char* RING = R"({"on_start":true,"on_appear":true,"min_radius_milli":1,
    "max_radius_milli":6000,"life_ms":1500,"hit_speed_ms":50,"hits_air":true,"hits_ground":true,
    "damage":58,"crown_hit":21,"buff_ms":500,"stop":{"name":"Zap","speed_multiplier_raw":-100}})";
  auto hides = [](CardDef& r) { r.hide = HideDef{}; };
  // The ring is accepted just as it was measured, with a hit speed of 50 that also starts on
  // coming up; a missing on_appear shares the text of a wrong hit speed, which is why that text
  // can show Some(50). The outer radius must exceed the inner, so 1 against 1 does not grow.
  table(
      {
          {"", "ok", hides},
          {R"({"hit_speed_ms":40})",
           "the ring: HitSpeed Some(40) or no ring on coming up; the ring was measured growing "
           "every 50 ms as it came up",
           hides},
          {R"({"on_appear":null})",
           "the ring: HitSpeed Some(50) or no ring on coming up; the ring was measured growing "
           "every 50 ms as it came up",
           hides},
          {"", "the ring on a building that does not hide; not simulated"},
          {R"({"min_radius_milli":0})", "the ring: no Radius", hides},
          {R"({"max_radius_milli":null})", "the ring: no MaxRadius", hides},
          {R"({"max_radius_milli":1})", "the ring: a ring that does not grow", hides},
          {R"({"stop":null})", "the ring: no stop", hides},
          {R"({"buff_ms":0})", "the ring: no stop time", hides},
          {R"({"life_ms":0})", "the ring: no LifeDuration", hides},
          {R"({"damage":0})", "the ring: no damage", hides},
      },
      [&](std::string_view p, CardDef& r) { return ring_of(block<RawRing>(RING, p), r, t.buffs); });
  CardDef r = row;
  hides(r);
  auto ring = ring_of(block<RawRing>(RING), r, t.buffs);
  ASSERT_TRUE(ring.ok()) << ring.error();
  // Radii scale by 18, 1 to 18 and 6000 to 108000. The stop is copied from the result, and its
  // time is checked on the next line.
  EXPECT_EQ(*ring, (RingDef{true, 18, 108000, 1500, true, true, 58, 21, ring->stop}));
  EXPECT_EQ(ring->stop.time_ms, 500);
  // A negative crown hit is not refused but counts as 0.
  EXPECT_EQ(ring_of(block<RawRing>(RING, R"({"crown_hit":-5})"), r, t.buffs)->crown_hit, 0);

  const char* WIND = R"({"offset_y_milli":1500,"width_milli":8000,"height_milli":9000,
    "life_ms":6000,"hit_speed_ms":50,"stay_ms":2000,"enemy_ms":100,"ally_ms":100,
    "enemy":{"name":"Gust","speed_multiplier_raw":-30},
    "ally":{"name":"Tail","speed_multiplier_raw":30}})";
  // A sideways offset passes when it is absent or 0 and is refused from 1 on, as it would
  // otherwise be dropped without notice. Both buffs are required, and each is refused under its
  // own side's name when its time is missing or 0.
  table(
      {
          {"", "ok"},
          {R"({"offset_x_milli":0})", "ok"},
          {R"({"offset_x_milli":1})", "a wind offset sideways; only OffsetY is read"},
          {R"({"enemy":null})", "a wind with no enemy buff"},
          {R"({"ally":null})", "a wind with no ally buff"},
          {R"({"width_milli":0})", "a wind with no Width"},
          {R"({"height_milli":null})", "a wind with no Height"},
          {R"({"life_ms":0})", "a wind with no LifeDuration"},
          {R"({"hit_speed_ms":0})", "a wind with no HitSpeed"},
          {R"({"enemy_ms":null})", "the wind's enemy buff: buff Gust without BuffTime"},
          {R"({"ally_ms":0})", "the wind's ally buff: buff Tail without BuffTime"},
      },
      [&](std::string_view p, CardDef&) { return wind_of(block<RawWind>(WIND, p), t.buffs); });
  auto w = wind_of(block<RawWind>(WIND), t.buffs);
  EXPECT_EQ(w->ahead, 27000);
  // The area is stored by its half extents: 8000 times 18 is 144000, half of which is 72000. The
  // height of 9000 gives 81000 likewise.
  EXPECT_EQ(w->half_w, 72000);
  EXPECT_EQ(w->half_h, 81000);
  EXPECT_EQ(w->stay_ms, 2000);
  // Three edge values at once. A negative offset stays negative, so the wind lies behind; a
  // negative stay counts as 0; and a width of 1 gives 9, which halving before scaling would have
  // turned into 0 in whole numbers.
  auto w2 = wind_of(
      block<RawWind>(WIND, R"({"offset_y_milli":-1500,"stay_ms":-1,"width_milli":1})"), t.buffs);
  EXPECT_EQ(w2->ahead, -27000);
  EXPECT_EQ(w2->stay_ms, 0);
  EXPECT_EQ(w2->half_w, 9);
  EXPECT_EQ(
      wind_of(block<RawWind>(WIND, R"({"stay_ms":null,"offset_y_milli":null})"), t.buffs)->stay_ms,
      0);
}

// ---- buff, counter and push blocks ----

TEST_F(BlockTest, HitRageRamUppercut) {
  // The unit is a name that is registered nowhere, and the block still loads: hit_rage_of is given
  // no database and does not look the unit up.
  const char* HR = R"({"hits":1,"time_ms":5000,"unit":"Anything",
    "buff":{"name":"Rage","speed_multiplier_raw":35,"hit_speed_multiplier_raw":35}})";
  table(
      {
          {"", "ok"},
          {R"({"buff":null})", "a hit rage with no buff"},
          {R"({"time_ms":null})", "the form's hit rage: buff Rage without BuffTime"},
          {R"({"hits":0})", "a hit rage with no BuffAfterHitsCount of at least 1"},
      },
      [&](std::string_view p, CardDef&) {
        return hit_rage_of(block<RawSpawnRage>(HR, p), t.buffs);
      });

  const char* RAM = R"({"keep_charging":true,"push":{"delay_ms":825,"radius_milli":1000,
    "offset_milli":800,"strength_milli":2500,"damage":83}})";
  // The push cases add one member at a time, so each gets past the previous check and stops at the
  // next. This fixes the order as delay, radius, offset, strength, damage. Keeping the charge has
  // to be stated as true; leaving it out is refused like false.
  table(
      {
          {"", "ok"},
          {R"({"keep_charging":false})",
           "a ram that does not keep its charge; the ram block reads KeepChargingAfterAttack "
           "alone"},
          {R"({"keep_charging":null})",
           "a ram that does not keep its charge; the ram block reads KeepChargingAfterAttack "
           "alone"},
          {R"({"push":null})", "a ram with no push"},
          {R"({"push":{"radius_milli":1}})", "a ram push with no ActionDelay"},
          {R"({"push":{"delay_ms":1}})", "a ram push with no PushBackRadius"},
          {R"({"push":{"delay_ms":1,"radius_milli":1}})",
           "a ram push with no PushRadiusDirectionalOffset"},
          {R"({"push":{"delay_ms":1,"radius_milli":1,"offset_milli":1}})",
           "a ram push with no PushBackStrength"},
          {R"({"push":{"delay_ms":1,"radius_milli":1,"offset_milli":1,"strength_milli":1}})",
           "a ram push with no PushBackDamage"},
      },
      [&](std::string_view p, CardDef&) { return ram_of(block<RawRam>(RAM, p)); });
  // Radius and offset scale to 18000 and 14400, but the strength stays at 2500 as given. The
  // uppercut's push of 4000 below is likewise not scaled.
  EXPECT_EQ(*ram_of(block<RawRam>(RAM)), (RamDef{RamPushDef{825, 18000, 14400, 2500, 83}}));

  const char* UP = R"({"every":2,"push_milli":4000,"root_delay_ms":1000,"root_ms":400})";
  // Zero is a valid root delay and root time, yet both must be present and not negative. A count
  // of 300 is reported as no count, with the same text as 0.
  table(
      {
          {"", "ok"},
          {R"({"root_delay_ms":0,"root_ms":0})", "ok"},
          {R"({"every":300})", "an uppercut with no count"},
          {R"({"every":0})", "an uppercut with no count"},
          {R"({"push_milli":0})", "an uppercut with no PushBackStrength"},
          {R"({"root_delay_ms":-1})", "an uppercut's root delay"},
          {R"({"root_ms":null})", "an uppercut's root"},
      },
      [&](std::string_view p, CardDef&) { return uppercut_of(block<RawUppercut>(UP, p)); });
  EXPECT_EQ(*uppercut_of(block<RawUppercut>(UP)), (UppercutDef{2, 4000, 1000, 400}));
}

// A stages block has four damages and the three thresholds between them. The later lines use
// stages_match_row to compare the first damage with the one on the card's row.
TEST_F(BlockTest, Stages) {
  const char* ST = R"({"damages":[14,47,165,330],"below":[4,9,49],"cap":50,"decay_ms":7000})";
  // The cap may equal the last threshold, 49, but not lie below it, and 300 is refused with that
  // same text. Missing lists print as []. A threshold of 300 also breaks the rising order, but the
  // text names the limit of 255, so that is checked before the order.
  table(
      {
          {"", "ok"},
          {R"({"cap":49})", "ok"},
          {R"({"damages":[1,2,3]})", "stages of damages [1, 2, 3]; four are read"},
          {R"({"damages":null})", "stages of damages []; four are read"},
          {R"({"below":null})", "stage thresholds []; three are read"},
          {R"({"below":[]})", "stage thresholds []; three are read"},
          {R"({"below":[4,300,49]})", "a stage threshold past 255"},
          {R"({"below":[4,9]})", "stage thresholds [4, 9]; three are read"},
          {R"({"below":[4,4,49]})",
           "stage thresholds [4, 4, 49] not rising, or a damage of 0 or less [14, 47, 165, 330]"},
          {R"({"damages":[14,0,165,330]})",
           "stage thresholds [4, 9, 49] not rising, or a damage of 0 or less [14, 0, 165, 330]"},
          {R"({"cap":48})", "a stage cap under the last threshold"},
          {R"({"cap":300})", "a stage cap under the last threshold"},
          {R"({"decay_ms":0})", "stages with no DecayTime"},
      },
      [&](std::string_view p, CardDef&) { return stages_of(block<RawStages>(ST, p)); });
  auto s = stages_of(block<RawStages>(ST));
  EXPECT_EQ(*s, (StagesDef{{14, 47, 165, 330}, {4, 9, 49}, 50, 7000}));
  // The first stage's damage and the row's must be the same figure, 14. A row without a damage is
  // refused too and prints None.
  EXPECT_TRUE(stages_match_row(*s, 14).ok());
  EXPECT_EQ(error_of(stages_match_row(*s, 15)),
            "a stage 0 of 14 against the row's Damage Some(15)");
  EXPECT_EQ(error_of(stages_match_row(*s, std::nullopt)),
            "a stage 0 of 14 against the row's Damage None");
}

// A heal over time that both blocks below accept. The kill heal uses it three times under the same
// name, once per health band.
const char* HEAL = R"({"name":"HealMin","heal_per_second":100,"hit_frequency_ms":250})";

TEST_F(BlockTest, KillHealAndSoulDrain) {
  const std::string buffs = std::string(R"({"buffs":[)") + HEAL + "," + HEAL + "," + HEAL + "]}";
  const std::string KH = R"({"level":10,"below":[990,1990],"time_ms":550,"buffs":[)" +
                         std::string(HEAL) + "," + HEAL + "," + HEAL + "]}";
  // Two thresholds split health into three bands, hence three heals. The thresholds must rise and
  // start above 0. In the last two cases the empty objects fill the list up to three, so that the
  // count passes and the first buff's kind is what gets refused: Burn heals but also damages, and
  // Odd does neither.
  table(
      {
          {"", "ok"},
          {R"({"level":0})", "a kill heal with no level"},
          {R"({"below":[990,990]})", "a kill heal whose thresholds are not two rising figures"},
          {R"({"below":[0,1990]})", "a kill heal whose thresholds are not two rising figures"},
          {R"({"below":[1,2,3]})", "a kill heal whose thresholds are not two rising figures"},
          {R"({"buffs":[]})", "a kill heal with no three heals"},
          {R"({"time_ms":0})", "a kill heal: buff HealMin without BuffTime"},
          {R"({"buffs":[{"name":"Burn","heal_per_second":100,"damage_per_second":5,"hit_frequency_ms":250},{},{}]})",
           "a kill heal whose buff is not a heal over time"},
          {R"({"buffs":[{"name":"Odd","speed_multiplier_raw":20},{},{}]})",
           "a kill heal whose buff is not a heal over time"},
      },
      [&](std::string_view p, CardDef&) {
        return kill_heal_of(block<RawKillHeal>(KH, p), t.buffs);
      });
  // Past full health a kill's heal never goes, whatever the record allows.
  auto k = kill_heal_of(
      block<RawKillHeal>(
          KH,
          R"({"buffs":[{"name":"Over","heal_per_second":100,"hit_frequency_ms":250,"allowed_over_heal_pct":150},)" +
              std::string(HEAL) + "," + HEAL + "]}"),
      t.buffs);
  ASSERT_TRUE(k.ok()) << k.error();
  // The record allows 150 percent, and the stored row says 0, so the loader overrides the figure
  // before the buff is stored.
  EXPECT_EQ(t.buffs.row(k->buffs[0].buff).over_heal_pct, 0);
  // One time in the block serves the heals; the records themselves name none.
  EXPECT_EQ(k->buffs[0].time_ms, 550);
  EXPECT_EQ(k->below, (std::array<std::int32_t, 2>{990, 1990}));

  const std::string SD = R"({"flight_ms":1000,"heal_ms":50,"waves_first_ms":9000,
    "waves_every_ms":7000,"waves_count":4,"heal":)" +
                         std::string(HEAL) + "}";
  auto spawns = [](CardDef& r) { r.spawner = SpawnerDef{}; };
  // The waves come from the card's own spawner, so a row without one is refused. A default spawner
  // is enough to pass, which means the block's wave times are not compared with those of the
  // spawner.
  table(
      {
          {"", "ok", spawns},
          {"", "a soul drain on a card that spawns nothing"},
          {R"({"flight_ms":0})", "a soul drain with no flight", spawns},
          {R"({"heal":null})", "a soul drain with no heal", spawns},
          {R"({"heal":{"name":"Haste","speed_multiplier_raw":20}})",
           "a soul drain whose buff is not a heal over time", spawns},
          {R"({"waves_first_ms":0})", "a soul drain's interval with no start", spawns},
          {R"({"waves_every_ms":0})", "a soul drain's interval with no period", spawns},
          {R"({"waves_count":0})", "a soul drain's interval with no count", spawns},
      },
      [&](std::string_view p, CardDef& r) {
        return soul_drain_of(block<RawSoulDrain>(SD, p), r, t.buffs);
      });
}

// The block repeats a health share that the row's spawner should already hold, and the check
// demands equality: 51 against 50 is refused. A share missing on either side, or a row without a
// spawner, gets the same text.
TEST_F(BlockTest, SpawnBelow) {
  auto share = [](std::optional<std::int32_t> pct) {
    return [=](CardDef& r) {
      r.spawner = SpawnerDef{};
      r.spawner->below_hp_pct = pct;
    };
  };
  const std::string refused = "a health-share interval the card's spawner does not carry";
  table(
      {
          {R"({"health_pct":50})", "ok", share(50)},
          {R"({"health_pct":51})", refused, share(50)},
          {R"({"health_pct":50})", refused, share(std::nullopt)},
          {"{}", refused, share(50)},
          {R"({"health_pct":50})", refused},
      },
      [&](std::string_view p, CardDef& r) {
        return spawn_below_check(block<RawSpawnBelow>(p), r);
      });
}

// ---- the unit blocks' own checks ----

TEST_F(BlockTest, GhostArmyBarrel) {
  // The two unit names are registered nowhere. ghost_of is given no database, so it leaves the
  // units at NO_ROW, as the test confirms below.
  const char* GH = R"({"left":"L","right":"R","distance_milli":2000,"area_delay_ms":200,
    "area_radius_milli":1000,"area_damage":32})";
  table(
      {
          {"", "ok"},
          {R"({"area_delay_ms":0})", "ok"},
          {R"({"area_damage":0})", "a ghost pair with no damage"},
          {R"({"area_radius_milli":null})", "a ghost pair with no radius"},
          {R"({"distance_milli":0})", "a ghost pair with no distance"},
          {R"({"area_delay_ms":-1})", "a ghost pair with no area delay"},
      },
      [&](std::string_view p, CardDef&) { return ghost_of(block<RawGhost>(GH, p)); });
  auto g = ghost_of(block<RawGhost>(GH));
  EXPECT_EQ(g->distance, 2000);  // kept in millitiles
  EXPECT_EQ(g->strike_delay_ms, 200);
  EXPECT_EQ(g->pair[0].unit, NO_ROW);
  // The strike is built as a projectile spell, as with the barrage. Its radius of 1000 is scaled
  // to 18000, although the distance between the pair in the same block is not scaled. It hits
  // ground enemies and leaves air units out.
  const auto* p = g->strike.shape.get_if<SpellShape::Projectile>();
  ASSERT_TRUE(p && p->hit);
  EXPECT_EQ(p->hit->radius, 18000);
  EXPECT_EQ(p->hit->damage, 32);
  EXPECT_TRUE(p->hit->hits_ground && !p->hit->hits_air && p->hit->only_enemies);

  const char* ARMY = R"({"general":"G","spectral":"S","general_offset_x_milli":0,
    "general_offset_y_milli":1000,"spectral_buff_ms":536870911,
    "spectral_buff":{"name":"Ghostly","invisible":true}})";
  // The Spectral's buff may do nothing but hide it. A slowdown is refused with or without the
  // invisible flag, while the unkillable flag is stopped earlier, by the reader of the buff
  // itself, and so carries that reader's wording.
  table(
      {
          {"", "ok"},
          {R"({"general_offset_y_milli":null})", "an army with no offset"},
          {R"({"spectral_buff":null})", "an army whose Spectral hangs no buff"},
          {R"({"spectral_buff":{"name":"Ghostly","invisible":true,"speed_multiplier_raw":-5}})",
           "the Spectral's buff is not an Invisible marker alone"},
          {R"({"spectral_buff":{"name":"Ghostly","speed_multiplier_raw":-5}})",
           "the Spectral's buff is not an Invisible marker alone"},
          {R"({"spectral_buff":{"name":"Ghostly","unkillable":true}})",
           "the Spectral's buff: buff Ghostly carries the UNKILLABLE tag, which is not simulated"},
          {R"({"spectral_buff_ms":0})", "the Spectral's buff: buff Ghostly without BuffTime"},
      },
      [&](std::string_view p, CardDef&) { return army_of(block<RawArmy>(ARMY, p), t.buffs); });
  auto a = army_of(block<RawArmy>(ARMY), t.buffs);
  EXPECT_EQ(a->general_offset_x, 0);
  EXPECT_EQ(a->general_offset_y, 1000);  // kept in millitiles
  // A very long time is stored as given, with no ceiling applied.
  EXPECT_EQ(a->spectral_buff.time_ms, 536870911);
  EXPECT_TRUE(t.buffs.row(a->spectral_buff.buff).invisible);

  const char* BARREL = R"({"at_hp_pct":50,"extra_offset_x_milli":100,"extra_offset_y_milli":-200,
    "death_offset_x_milli":0,"death_offset_y_milli":300})";
  // The health line is a percentage strictly between 0 and 100; 1 and 99 load, and the ends are
  // refused. An offset of 0 is a valid position, so a missing one has to be told apart from 0 and
  // is refused.
  table(
      {
          {"", "ok"},
          {R"({"at_hp_pct":1})", "ok"},
          {R"({"at_hp_pct":99})", "ok"},
          {R"({"at_hp_pct":0})", "a barrel with no health line"},
          {R"({"at_hp_pct":100})", "a barrel with no health line"},
          {R"({"death_offset_x_milli":null})", "a barrel with a drop's offset missing"},
      },
      [&](std::string_view p, CardDef&) { return barrel_of(block<RawBarrel>(BARREL, p)); });
  auto b = barrel_of(block<RawBarrel>(BARREL));
  // Unlike the army's offsets above, these are scaled by 18: 100 to 1800, -200 to -3600 with its
  // sign kept, and 300 to 5400.
  EXPECT_EQ(b->extra_offset_x, 1800);
  EXPECT_EQ(b->extra_offset_y, -3600);
  EXPECT_EQ(b->death_offset_y, 5400);
}

TEST_F(BlockTest, CageAndDeathAction) {
  const char* CAGE = R"({"radius_milli":2000,"grab_delay_ms":100,"pause_ms":500,"damage":40,
    "hit_ms":1000,"cooldown_ms":300,"unit":"Goblin"})";
  // A cage must be a building and must have a death spawn. The table tries the bare row and one
  // that is a building without a death spawn; both get the same refusal.
  auto cage = [](CardDef& r) {
    r.kind = CardKind::Building;
    r.death_spawn = DeathSpawnDef{};
  };
  // Cooldown and grab delay may be 0, the other figures may not. A missing cooldown is refused
  // even though 0 is accepted.
  table(
      {
          {"", "ok", cage},
          {R"({"cooldown_ms":0,"grab_delay_ms":0})", "ok", cage},
          {"", "a cage that is not a building with a death spawn"},
          {"", "a cage that is not a building with a death spawn",
           [](CardDef& r) { r.kind = CardKind::Building; }},
          {R"({"radius_milli":0})", "a cage with no CaptureRadius", cage},
          {R"({"grab_delay_ms":-1})", "a cage with no DragDelay", cage},
          {R"({"pause_ms":0})", "a cage with no pause", cage},
          {R"({"damage":0})", "a cage with no damage", cage},
          {R"({"hit_ms":0})", "a cage with no hit frequency", cage},
          {R"({"cooldown_ms":null})", "a cage with no cooldown", cage},
      },
      [&](std::string_view p, CardDef& r) { return cage_of(block<RawCage>(CAGE, p), r, t.buffs); });
  CardDef r = row;
  cage(r);
  auto c = cage_of(block<RawCage>(CAGE), r, t.buffs);
  EXPECT_EQ(c->reach, 36000);
  // The loader makes a buff of its own to hide the captive and keep damage from it. Comparing
  // against a default BuffDef with just these two flags set shows that it has no further effect.
  BuffDef marker;
  marker.invisible = true;
  marker.no_damage = true;
  EXPECT_EQ(t.buffs.row(c->hide), marker);
  // The name is fixed by the loader and does not follow the row, which is called Knight_EV1 here.
  EXPECT_EQ(t.buffs.names(c->hide), std::vector<std::string>{"GoblinCage_EV1 captive"});

  // Makes a row whose death puts down one unit and deals 100 damage. The radius is where the unit
  // lands around the point, and just 0 is accepted; the crown percentage varies with the case.
  auto blow = [](std::int32_t radius, std::optional<std::int32_t> crown) {
    return [=](CardDef& r) {
      r.death_spawn = DeathSpawnDef{NO_ROW, 1, radius, 0};
      r.death_damage = 100;
      r.death_damage_radius = 1000;
      r.death_crown_pct = crown;
    };
  };
  const std::string not_one =
      "a death action that is not one unit on the point and a blow; not simulated";
  // There is no block to read, so the patch stays empty and the row edits do the work. A count of
  // 2, a radius of 500 or a blow without damage breaks the required shape. The percentage is
  // accepted at both ends, 0 and 100, and refused at 101 or when missing.
  table(
      {
          {"", "ok", blow(0, 100)},
          {"", "ok", blow(0, 0)},
          {"", "a death action with no death spawn"},
          {"", not_one, blow(500, 100)},
          {"", not_one,
           [&](CardDef& r) {
             blow(0, 100)(r);
             r.death_spawn->count = 2;
           }},
          {"", not_one,
           [&](CardDef& r) {
             blow(0, 100)(r);
             r.death_damage = 0;
           }},
          {"", "a death action's blow with no crown-tower percent in 0..=100", blow(0, 101)},
          {"", "a death action's blow with no crown-tower percent in 0..=100",
           blow(0, std::nullopt)},
      },
      [&](std::string_view, CardDef& r) { return death_action_check(r); });
}

TEST_F(BlockTest, Fall) {
  // One hit without a pulse, which is what a landing must be. Quake below is registered so that a
  // lookup succeeds and the kind is refused.
  t.area(R"({"name":"Thud","radius_milli":1000,"hits_ground":true,"damage":60})");
  t.area(pulse("Quake", 1000, 100, SLOW_BUFF));
  const char* FALL = R"({"at_hp_pct":50,"on_attack":true,"transition_ms":800,
    "landing_area":"Thud","reset_path_ms":-3})";
  auto flies = [](CardDef& r) { r.flying_height = 3000; };
  // A unit has to fly before it can fall, so the bare row is refused. The health line again
  // excludes 0 and 100, and the landing area must both exist and strike once.
  table(
      {
          {"", "ok", flies},
          {R"({"at_hp_pct":1})", "ok", flies},
          {"", "a fall on a row that does not fly"},
          {R"({"at_hp_pct":0})", "a fall with no health line", flies},
          {R"({"at_hp_pct":100})", "a fall with no health line", flies},
          {R"({"transition_ms":0})", "a fall with no transition", flies},
          {R"({"landing_area":null})", "a fall with no landing area", flies},
          {R"({"landing_area":"Gone"})", "landing area Gone: no record", flies},
          {R"({"landing_area":"Quake"})", "landing area Quake is not one hit", flies},
      },
      [&](std::string_view p, CardDef& r) {
        return fall_of(block<RawFall>(FALL, p), r, t.buffs, t.ctx());
      });
  CardDef r = row;
  flies(r);
  auto f = fall_of(block<RawFall>(FALL), r, t.buffs, t.ctx());
  EXPECT_TRUE(f->on_attack);
  EXPECT_EQ(f->reset_path_ms, 0);  // a negative value counts as none
  EXPECT_TRUE(f->landing.shape.is<SpellShape::AreaEffect>());
  // A positive reset time is kept as it is, which sets it apart from the negative one in the base
  // block that becomes 0.
  EXPECT_EQ(
      fall_of(block<RawFall>(FALL, R"({"reset_path_ms":700})"), r, t.buffs, t.ctx())->reset_path_ms,
      700);
}

// Adds a small database for loaders that resolve unit names to rows. The tests name units by
// position, so the push order is part of the contract: Goblin is 0, GoblinHut 1 and FireSpirits 2.
// A new row belongs at the end.
struct UnitBlockTest : BlockTest {
  UnitBlockTest() {
    db.rarities.push_back(RarityRow{"Common", {}, 1, 0});
    CardDef goblin;
    goblin.name = "Goblin";
    goblin.unit_name = "Goblin";
    goblin.rarity = "Common";
    (void)db.push(goblin);  // row 0
    // Present in the database but a building, so the tests can show that being found is not enough
    // when a troop is needed.
    CardDef hut;
    hut.name = "GoblinHut";
    hut.kind = CardKind::Building;
    (void)db.push(hut);  // row 1
    CardDef spirit;
    spirit.name = "FireSpirits";
    (void)db.push(spirit);  // row 2
  }
};

// Covers drill_of, which checks the block against the building it turns into, and shot_spawn_of,
// which checks it against the row's shot. Both resolve unit names through the database.
TEST_F(UnitBlockTest, DrillAndShotSpawn) {
  CardDef building;
  building.name = "units.DrillHole";
  // The first figure is the unit's row, 0, which is the Goblin pushed by the fixture. The drill
  // block's own goblin must resolve to the same row.
  building.death_spawn = DeathSpawnDef{0, 1, 0, 0};
  const char* DRILL = R"({"morph":"DrillHole","goblin":"Goblin","thresholds":[66,33],
    "waves":[[-1,1],[-1]],"hide_ms":1000,"goblin_deploy_ms":0,"spawn_ms":500})";
  auto run = [&](std::string_view p, const std::optional<CardDef>& b) {
    return drill_of(block<RawDrill>(DRILL, p), b, db);
  };
  auto d = run("", building);
  ASSERT_TRUE(d.ok()) << d.error();
  EXPECT_EQ(d->thresholds, (std::array<std::uint8_t, 2>{66, 33}));
  // Waves are stored with room for two entries, so the second wave, [-1], is filled up with 0.
  // That works as a mark for an empty place because the entries in use are -1 and 1.
  EXPECT_EQ(d->waves, (std::array<std::array<std::int8_t, 2>, 2>{{{-1, 1}, {-1, 0}}}));
  EXPECT_EQ(d->goblin, 0);
  EXPECT_EQ(error_of(run("", std::nullopt)), "a drill form whose dig morphs into nothing");
  CardDef bare = building;
  bare.death_spawn.reset();
  EXPECT_EQ(error_of(run("", bare)), "a drill building that puts down no Goblins when it dies");
  EXPECT_EQ(error_of(run(R"({"goblin":"Spear"})", building)),
            R"(a drill whose hides' Goblin Some("Spear") is not its building's death spawn)");
  EXPECT_EQ(error_of(run(R"({"goblin":null})", building)),
            "a drill whose hides' Goblin None is not its building's death spawn");
  // The value 2 is not an accepted entry even though the wave has a permitted length. Wrong
  // entries, a third threshold and missing lists share one text that prints both lists, with
  // missing ones shown as [].
  EXPECT_EQ(error_of(run(R"({"waves":[[2],[-1]]})", building)),
            "a drill's lines [66, 33] and waves [[2], [-1]] are not two of one or two Goblins");
  EXPECT_EQ(error_of(run(R"({"thresholds":[66,33,10]})", building)),
            "a drill's lines [66, 33, 10] and waves [[-1, 1], [-1]] are not two of one or two "
            "Goblins");
  EXPECT_EQ(error_of(run(R"({"thresholds":null,"waves":null})", building)),
            "a drill's lines [] and waves [] are not two of one or two Goblins");
  EXPECT_EQ(error_of(run(R"({"hide_ms":0})", building)), "a drill with no HideTime");
  EXPECT_EQ(error_of(run(R"({"goblin_deploy_ms":-1})", building)),
            "a drill with no Goblin DeployTime");
  EXPECT_EQ(error_of(run(R"({"spawn_ms":0})", building)), "a drill with no spawn delay");

  const char* SHOT = R"({"unit":"Goblin","deploy_ms":500})";
  // GoblinHut is loaded but is a building, and Nobody is not loaded; both give the same refusal.
  // The row needs a projectile for the unit to ride on, and a deploy time of 0 is allowed while a
  // negative one is not.
  table(
      {
          {"", "ok"},
          {R"({"deploy_ms":0})", "ok"},
          {R"({"unit":null})", "a shot spawn with no unit"},
          {R"({"unit":"GoblinHut"})", "its shot's unit GoblinHut is not a loaded troop"},
          {R"({"unit":"Nobody"})", "its shot's unit Nobody is not a loaded troop"},
          {"", "a shot spawn on a row with no shot", [](CardDef& r) { r.projectile.reset(); }},
          {R"({"deploy_ms":-1})", "a shot spawn with no deploy time"},
      },
      [&](std::string_view p, CardDef& r) {
        return shot_spawn_of(block<RawShotSpawn>(SHOT, p), r, db);
      });
  EXPECT_EQ(*shot_spawn_of(block<RawShotSpawn>(SHOT), row, db), (ShotSpawnDef{FormUnit{0}, 500}));
}

TEST_F(UnitBlockTest, Furnace) {
  // The card that the form evolves from. Its spawner figures are chosen to equal those in the
  // block below, because furnace_of accepts the block just when its interval spawn agrees with the
  // base's.
  CardDef base;
  base.name = "FirespiritHut";
  base.spawner = SpawnerDef{};
  // Row 2 of the fixture's database, FireSpirits, which is also the character the block names.
  base.spawner->unit = 2;
  base.spawner->source = SpawnerSource::ActionInterval;
  base.spawner->start_time_ms = 1950;
  base.spawner->pause_time_ms = 5000;
  base.spawner->emit_deploy_ms = 500;
  base.spawner->to_location = std::pair{0, 3};
  RawEvo evo;
  // The scope has to see the base card by reference: the test edits base after this line and
  // expects furnace_of to react to the changes.
  const EvoScope scope{db, t.buffs, t.ctx(), evo, base, 1, 2};
  const char* FURNACE = R"({"character":"FireSpirits","start_counter_at_ms":1950,
    "interval_ms":5000,"deploy_time_ms":500,"mirrored_x":0,"mirrored_y":3,"move_ms":1000,
    "delay_ms":400,"quick_after_ms":400,"quick_ms":2400,"launch_ms":200,"side_x_milli":1500,
    "back_y_milli":1000})";
  const std::string other = "a furnace whose interval spawn is not its base's";
  // A difference in interval, start, deploy time or spawn point is refused with one shared text,
  // and a missing figure counts as a difference. The spirit has its own text. Launch delay and
  // quick delay may be 0; the remaining times and both distances must be above 0.
  table(
      {
          {"", "ok"},
          {R"({"quick_after_ms":0,"launch_ms":0})", "ok"},
          {R"({"interval_ms":4000})", other},
          {R"({"interval_ms":null})", other},
          {R"({"start_counter_at_ms":null})", other},
          {R"({"deploy_time_ms":600})", other},
          {R"({"mirrored_y":2})", other},
          {R"({"character":"Goblin"})",
           R"(a furnace whose spirit Some("Goblin") is not its base's spawn)"},
          {R"({"character":null})", "a furnace whose spirit None is not its base's spawn"},
          {R"({"move_ms":0})", "a furnace with no ActivationTime"},
          {R"({"delay_ms":0})", "a furnace with no delay"},
          {R"({"quick_after_ms":-1})", "a furnace with no quick spawn delay"},
          {R"({"quick_ms":0})", "a furnace with no quick Interval"},
          {R"({"launch_ms":-1})", "a furnace with no launch delay"},
          {R"({"side_x_milli":0})", "a furnace with no side"},
          {R"({"back_y_milli":0})", "a furnace with no back"},
      },
      [&](std::string_view p, CardDef& r) {
        return furnace_of(block<RawFurnace>(FURNACE, p), r, scope);
      });
  CardDef r = row;
  auto f = furnace_of(block<RawFurnace>(FURNACE), r, scope);
  // The first figure is the spirit's row, 2. The times follow as given, and the side and back
  // distances scale to 27000 and 18000.
  EXPECT_EQ(*f, (FurnaceDef{2, 1000, 400, 400, 2400, 200, 27000, 18000}));
  // The form's row starts without a spawner and receives the base's, so loading the block changes
  // the row as well as returning a definition.
  EXPECT_EQ(r.spawner, base.spawner);

  // Without a spawn point, the block may not name both mirrored coordinates.
  base.spawner->to_location.reset();
  EXPECT_EQ(error_of(furnace_of(block<RawFurnace>(FURNACE), r, scope)), other);
  EXPECT_TRUE(furnace_of(block<RawFurnace>(FURNACE, R"({"mirrored_y":null})"), r, scope).ok());
  // The figures still match, but a spawner that came from the columns is refused: the block
  // describes an interval action, and the source must say so.
  base.spawner->source = SpawnerSource::Columns;
  EXPECT_EQ(error_of(furnace_of(block<RawFurnace>(FURNACE, R"({"mirrored_y":null})"), r, scope)),
            other);
}

// mirror_spell_unit resolves a unit name and writes its row into the spell's spawn. There is no
// JSON block, so the patch column of this table holds the unit name itself.
TEST_F(UnitBlockTest, MirrorTakesALoadedTroop) {
  // Builds a projectile spell with or without a spawn. A spell that releases nothing has no place
  // to write the unit to, and it is refused with the same text as a card that has no spell.
  auto flight = [](bool spawns) {
    return [=](CardDef& r) {
      r.spell = anywhere(SpellShape::Projectile{
          800, std::nullopt, 1, 0, spawns ? std::optional<SpawnDef>(SpawnDef{}) : std::nullopt});
    };
  };
  table(
      {
          {"Goblin", "ok", flight(true)},
          {"GoblinHut", "its barrel's unit GoblinHut is not a loaded troop", flight(true)},
          {"Goblin", "a barrel form whose spell releases no unit", flight(false)},
          {"Goblin", "a barrel form whose spell releases no unit"},
      },
      [&](std::string_view used, CardDef& r) { return mirror_spell_unit(used, r, db); });
  CardDef r = row;
  flight(true)(r);
  ASSERT_TRUE(mirror_spell_unit("Goblin", r, db).ok());
  // Row 0 is the Goblin, so the name was resolved and stored in the spell that the row already
  // had.
  EXPECT_EQ(r.spell->shape.get_if<SpellShape::Projectile>()->spawn->unit, 0);
}

}  // namespace

}  // namespace evo_blocks_test
