/*
 * Pins single movement helpers of a battle on hand-made units, without ticking the battle. A Board
 * starts the battle, swaps in a card table extended with known buffs and a charging card, and
 * spawns units whose fields the tests then write directly. Calibration laws go into the Start
 * before the battle is built, so cases that vary a law build a board each. Speeds and positions
 * are in subtiles, 18 to a native unit, and several expected numbers come from cutting to whole
 * native units.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../battle_support.hpp"
#include "movement/motion.hpp"

namespace battle_motion_test {

namespace {

using namespace battle_test;

// A battle whose buff table has the speed buffs of the cases and a charging card.
struct Board {
  BattleState s;
  std::uint16_t charger = 0;

  explicit Board(Start st = Start()) : s(st.must()) {
    // The catalogue is copied before it is extended, and the config is pointed at the copy only
    // once the new rows are in.
    auto db = std::make_shared<card::CardDb>(*s.config.cards);
    // A positive value is the whole percentage, so 135 turns 60 into 81; a negative one is the
    // part taken off, so -15 turns 60 into 51. The order here fixes the row constants below, which
    // start at 1 and so need a copied table without buffs of its own.
    for (const std::int32_t pct : {135, 150, -15, -100, 0, -150}) {
      BuffDef b;
      b.speed_pct = pct;
      db->buffs.push_back(b);
    }
    CardDef c = base_row("Charger", CardKind::Troop, 4);
    c.charge = card::ChargeDef{0, 0, 200};
    charger = db->push(std::move(c)).value();
    s.config.cards = db;
  }

  // A unit of speed `speed`; `buffs` are the 1-based buff rows put in its slots 0, 1, ...
  std::uint32_t unit(std::int32_t speed, std::vector<std::uint16_t> buffs = {},
                     std::optional<std::uint16_t> card = std::nullopt) {
    NewEntity e;
    e.card = card.value_or(catalogue().knight);
    e.speed = speed;
    e.hp = 100;
    e.pos = {90000, 90000};
    const std::uint32_t i = s.ents.spawn(e).index;
    // Buff slots lie in one flat array, four to a unit: unit 3 owns entries 12 to 15. A list of
    // more than four would run into the next unit's slots.
    for (std::size_t k = 0; k < buffs.size(); ++k) s.ents.buffs[4 * i + k].id = buffs[k];
    return i;
  }
};

// Rows of the table above, 1-based as buff slots hold them.
constexpr std::uint16_t UP135 = 1, UP150 = 2, SLOW15 = 3, STOP = 4, NONE = 5, SLOW150 = 6;
// Lies past the six rows added above, so a slot holding it is filled but finds no buff.
constexpr std::uint16_t NO_ROW = 999;

// With a slot filled, the speed is cut to whole native units: 1000 / 18 gives 55, and 55 * 18 is
// 990. In the stacked case 1080 is 60 units, 135% of that is 81, 85% of 81 is 68.85, cut to 68,
// and 68 * 18 is 1224. The single law takes the first slot that has a speed, so 135 wins over a
// later 150.
TEST(BattleMotion, EffectiveSpeed) {
  struct Case {
    const char* name;
    BuffComposition law;
    std::int32_t speed;
    std::vector<std::uint16_t> buffs;
    std::int32_t want;
  } cases[] = {
      {"no buff keeps the exact speed", BuffComposition::StrongestUpAndDown, 1000, {}, 1000},
      {"a buff without speed cuts to whole client units",
       BuffComposition::StrongestUpAndDown,
       1000,
       {NONE},
       990},
      {"a slot naming no row still cuts", BuffComposition::StrongestUpAndDown, 1000, {NO_ROW}, 990},
      {"speed-up", BuffComposition::StrongestUpAndDown, 1080, {UP135}, 1458},
      {"slow", BuffComposition::StrongestUpAndDown, 1080, {SLOW15}, 918},
      {"speed-up and slow stacked",
       BuffComposition::StrongestUpAndDown,
       1080,
       {UP135, SLOW15},
       1224},
      {"only the strongest speed-up",
       BuffComposition::StrongestUpAndDown,
       1080,
       {UP135, UP150},
       1620},
      {"a full slow stops", BuffComposition::StrongestUpAndDown, 1080, {UP150, STOP}, 0},
      {"a slow past 100 stops", BuffComposition::StrongestUpAndDown, 1080, {SLOW150}, 0},
      {"single: the lower slot counts",
       BuffComposition::SingleMultiplierFloor,
       1080,
       {UP135, UP150},
       1458},
      {"single: slots without speed are passed over",
       BuffComposition::SingleMultiplierFloor,
       1080,
       {NONE, SLOW15, UP150},
       918},
      {"single: floor at zero", BuffComposition::SingleMultiplierFloor, 1080, {SLOW150}, 0},
      {"single: nothing with speed still cuts",
       BuffComposition::SingleMultiplierFloor,
       1000,
       {NONE},
       990},
  };
  for (const Case& c : cases) {
    Start st;
    st.calib.buff_speed_composition = c.law;
    Board b(st);
    EXPECT_EQ(b.s.effective_speed(b.unit(c.speed, c.buffs)), c.want) << c.name;
  }
}

// With a speed-up and without: a charger's charge acts on a bare speed too.
TEST(BattleMotion, ChargedSpeedFollowsItsLaw) {
  // The laws differ in when the charger's 200% acts on movement: with the charged flag set, at all
  // times, or not at all. It stacks with the buff: 135% of 1080 is 1458, doubled 2916.
  struct Case {
    ChargeMultiplier law;
    bool charged;
    bool buffed;
    std::int32_t want;
  } cases[] = {
      {ChargeMultiplier::MovementWhenCharged, false, true, 1458},
      {ChargeMultiplier::MovementWhenCharged, true, true, 2916},
      {ChargeMultiplier::MovementAlways, false, true, 2916},
      {ChargeMultiplier::AccumulationRate, true, true, 1458},
      {ChargeMultiplier::MovementWhenCharged, false, false, 1080},
      {ChargeMultiplier::MovementWhenCharged, true, false, 2160},
      {ChargeMultiplier::MovementAlways, false, false, 2160},
      {ChargeMultiplier::AccumulationRate, true, false, 1080},
  };
  for (const Case& c : cases) {
    Start st;
    st.calib.charge_multiplier_meaning = c.law;
    Board b(st);
    const std::uint32_t u =
        b.unit(1080, c.buffed ? std::vector<std::uint16_t>{UP135} : std::vector<std::uint16_t>{},
               b.charger);
    b.s.ents.charged[u] = c.charged;
    EXPECT_EQ(b.s.effective_speed(u), c.want) << static_cast<int>(c.law) << c.charged << c.buffed;
  }
}

// The clock gains 50 ms a tick, scaled by the buffs and cut once at the end: 50 * 1.35 * 0.85 is
// 57.375, so 57, while cutting the 67.5 first would leave 56. A buff without speed leaves the 50
// alone.
TEST(BattleMotion, StompClockAdvance) {
  Board b;
  struct Case {
    std::vector<std::uint16_t> buffs;
    std::int32_t want;
  } cases[] = {{{}, 50},    {{UP135}, 67}, {{SLOW15}, 42}, {{UP135, SLOW15}, 57},
               {{STOP}, 0}, {{NONE}, 50}};
  for (const Case& c : cases) EXPECT_EQ(b.s.stomp_advance(b.unit(1080, c.buffs)), c.want);
  // Whatever composition the speed uses, the clock takes the strongest up and down.
  Start st;
  st.calib.buff_speed_composition = BuffComposition::SingleMultiplierFloor;
  Board single(st);
  EXPECT_EQ(single.s.stomp_advance(single.unit(1080, {UP135, UP150})), 75);
}

// After the centre come the member count, two switches and the ring radius. A radius of 0 or a
// false first switch yields an empty list, not the centre.
TEST(BattleMotion, SlideEnds) {
  Board b;
  const Vec2 c{90000, 90000};
  EXPECT_TRUE(b.s.slide_ends(Team::Blue, c, 3, true, false, 0).empty());
  EXPECT_TRUE(b.s.slide_ends(Team::Blue, c, 3, false, false, 9000).empty());
  // Four members on a ring of 500 native units: 90, 180, 270 and 360 degrees, clockwise.
  EXPECT_EQ(b.s.slide_ends(Team::Blue, c, 4, true, false, 9000),
            (std::vector<Vec2>{{90000, 81000}, {81000, 90000}, {90000, 99000}, {99000, 90000}}));
  // No members still slide one point out.
  EXPECT_EQ(b.s.slide_ends(Team::Blue, c, 0, true, false, 9000),
            (std::vector<Vec2>{{99000, 90000}}));
  // A container's ring is mirrored in the left half and for Red.
  EXPECT_EQ(b.s.slide_ends(Team::Blue, c, 4, true, true, 9000),
            (std::vector<Vec2>{{90000, 81000}, {99000, 90000}, {90000, 99000}, {81000, 90000}}));
  // A lone point sits at 360 degrees, right of the centre; mirrored, it lands on the left, at
  // 90000 - 9000.
  EXPECT_EQ(b.s.slide_ends(Team::Red, c, 1, true, true, 9000), (std::vector<Vec2>{{81000, 90000}}));
  Start st;
  st.calib.death_slide_aim = DeathSlideAim::CurrentRay;
  EXPECT_TRUE(Board(st).s.slide_ends(Team::Blue, c, 4, true, false, 9000).empty());
  EXPECT_EQ(fixed_ring_offset(0, 4, 100), (Vec2{0, -100}));
}

// A slide goes straight out from its centre by 4500 subtiles a tick. In the third case the unit is
// 1000 out and the circle at 5000, so the step is cut to the 4000 left and the slide is done. On
// the centre there is no direction to take, so it ends without a step.
TEST(BattleMotion, FramePlannedSlidesAndTheirEnd) {
  Board b;
  const std::uint32_t u = b.unit(0);
  struct Case {
    Vec2 pos, centre;
    std::int32_t radius;
    Vec2 step;
    bool done;
  } cases[] = {
      {{90000, 90000}, {90000, 90000}, 20000, {0, 0}, true},  // on the centre: done at once
      {{91000, 90000}, {90000, 90000}, 20000, {4500, 0}, false},
      {{91000, 90000}, {90000, 90000}, 5000, {4000, 0}, true},  // stops on the circle
      {{99000, 90000}, {90000, 90000}, 5000, {0, 0}, true},     // already beyond it
  };
  for (const Case& c : cases) {
    b.s.ents.pos[u] = c.pos;
    b.s.ents.death_slide_centre[u] = c.centre;
    b.s.ents.death_slide_radius[u] = c.radius;
    const auto [step, done] = frame_planned_slide(b.s.ents, u);
    EXPECT_EQ(step, c.step);
    EXPECT_EQ(done, c.done);
  }
  b.s.ents.death_slide_until[u] = 40;
  b.s.ents.death_slide_end[u] = {1, 2};
  b.s.end_death_slides({u});
  EXPECT_EQ(b.s.ents.death_slide_radius[u], 0);
  EXPECT_EQ(b.s.ents.death_slide_centre[u], (Vec2{}));
  EXPECT_EQ(b.s.ents.death_slide_until[u], 0u);
  EXPECT_EQ(b.s.ents.death_slide_end[u], (Vec2{}));
}

// Spawn tick is compared before level, and level before hp. Each change below lets an earlier
// field overrule the later ones, so swapping two of them in the key would turn a comparison round.
TEST(BattleMotion, YieldKeyOrdersFieldByField) {
  Board b;
  const std::uint32_t a = b.unit(0), c = b.unit(0);
  b.s.ents.spawn_tick[a] = 5;
  b.s.ents.spawn_tick[c] = 5;
  b.s.ents.hp[a] = -3;  // signed: a negative hp sorts first
  b.s.ents.hp[c] = 2;
  EXPECT_LT(yield_key(b.s.ents, a), yield_key(b.s.ents, c));
  b.s.ents.level[a] = 9;
  EXPECT_GT(yield_key(b.s.ents, a), yield_key(b.s.ents, c));
  b.s.ents.spawn_tick[c] = 6;
  EXPECT_LT(yield_key(b.s.ents, a), yield_key(b.s.ents, c));
}

// Freeing the victim and clearing the hooker's special are decided separately: special_on and
// special_ms are reset only if the hooker still points at this victim and its slot holds the
// generation given.
TEST(BattleMotion, EndDrag) {
  Board b;
  const std::uint32_t victim = b.unit(0), other = b.unit(0), hooker = b.unit(0);
  const std::uint32_t gen = b.s.ents.generation[hooker];
  auto hook = [&](std::uint32_t v) {
    b.s.ents.hooked_by[victim] = b.s.ents.id_of(hooker);
    b.s.ents.special_on[hooker] = b.s.ents.id_of(v);
    b.s.ents.special_ms[hooker] = 700;
  };
  hook(victim);
  b.s.end_drag(victim, hooker, gen);
  EXPECT_FALSE(b.s.ents.hooked_by[victim]);
  EXPECT_FALSE(b.s.ents.special_on[hooker]);
  EXPECT_EQ(b.s.ents.special_ms[hooker], 0);
  // A hooker that has meanwhile hooked another unit keeps its special.
  hook(other);
  b.s.end_drag(victim, hooker, gen);
  EXPECT_FALSE(b.s.ents.hooked_by[victim]);
  EXPECT_EQ(b.s.ents.special_on[hooker], b.s.ents.id_of(other));
  // So does one of another generation in the slot.
  hook(victim);
  b.s.end_drag(victim, hooker, gen + 1);
  EXPECT_EQ(b.s.ents.special_ms[hooker], 700);
}

// The target is the push added to the unit's native position, away from the source. The speeds fit
// a ladder whose rungs fall by 25: 100 + 75 + 50 + 25 is 250, so a strength of 251 has to start at
// 125. The capped push is cut to 40000; rungs from 1400 down sum to 39900, so it starts at 1425.
TEST(BattleMotion, ArmLadder) {
  struct Case {
    const char* name;
    KnockZeroVector law;
    Vec2 source;  // native
    std::int32_t strength;
    std::uint32_t team_seq;
    bool armed;
    Vec2 target;
    std::int32_t speed;
  } cases[] = {
      {"away from the source",
       KnockZeroVector::NoPush,
       {5000, 4000},
       250,
       0,
       true,
       {5000, 5250},
       100},
      {"one past a full ladder",
       KnockZeroVector::NoPush,
       {5000, 4000},
       251,
       0,
       true,
       {5000, 5251},
       125},
      {"on the unit, no push", KnockZeroVector::NoPush, {5000, 5000}, 250, 0, false, {}, 0},
      {"on the unit, even id",
       KnockZeroVector::Client16402XByIdParity,
       {5000, 5000},
       250,
       4,
       true,
       {5250, 5000},
       100},
      {"on the unit, odd id",
       KnockZeroVector::Client16402XByIdParity,
       {5000, 5000},
       250,
       5,
       true,
       {4750, 5000},
       100},
      {"on the unit, caster forward for Red",
       KnockZeroVector::CasterForward,
       {5000, 5000},
       250,
       0,
       true,
       {5000, 4750},
       100},
      {"capped by the ledger",
       KnockZeroVector::NoPush,
       {5000, 4000},
       90000,
       0,
       true,
       {5000, 45000},
       1425},
      {"no strength", KnockZeroVector::NoPush, {5000, 4000}, 0, 0, false, {}, 0},
  };
  for (const Case& c : cases) {
    Start st;
    st.calib.knock_zero_vector = c.law;
    Board b(st);
    const std::uint32_t u = b.unit(0);
    // 17 is the largest remainder below one native unit of 18; rounding to the nearest would give
    // 5001 and shift the expected targets.
    b.s.ents.pos[u] = {90000 + 17, 90000 + 17};  // native (5000, 5000), truncated
    b.s.ents.team_seq[u] = c.team_seq;
    EXPECT_EQ(b.s.arm_ladder(u, c.source, c.strength, Team::Red, false), c.armed) << c.name;
    EXPECT_EQ(b.s.ents.push_active[u], c.armed) << c.name;
    if (!c.armed) continue;
    EXPECT_EQ(b.s.ents.push_target[u], c.target) << c.name;
    EXPECT_EQ(b.s.ents.push_speed[u], c.speed) << c.name;
    // A running ladder is never re-armed, and refuse arms nothing.
    EXPECT_FALSE(b.s.arm_ladder(u, {0, 0}, 500, Team::Red, false));
    EXPECT_EQ(b.s.ents.push_target[u], c.target);
  }
  Board b;
  EXPECT_FALSE(b.s.arm_ladder(b.unit(0), {0, 0}, 500, Team::Blue, true));
}

}  // namespace

}  // namespace battle_motion_test
