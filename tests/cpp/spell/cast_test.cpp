/*
 * Checks which spell objects a cast gives birth to, with what motion, damage and depth, and which
 * casts are refused with what text. A test builds a Table, adds a card row with one shape, casts
 * it and inspects the returned list. Where a calibration law decides the outcome, the law is set
 * in a Start first and the Table is built from that, so each case gets a table of its own. Shapes
 * down a spell chain go straight to objects_for instead of through a cast. The last test leaves
 * casting aside and builds the areas that a card's ability attaches to a parent entity.
 */
#include "spell/cast.hpp"

#include <gtest/gtest.h>

#include "spell/definitions.hpp"
#include "spell_support.hpp"

namespace cast_test {

namespace {

using namespace spell_test;

// Multiplies before dividing and drops the fraction, as the expected damage must: 101 at 256
// percent is 25856 / 100 = 258. Dividing first would lose up to 99 percent of a unit before
// scaling.
std::int32_t scaled(std::int32_t v, std::int32_t pct) { return v * pct / 100; }

// One cast returns all three waves together, and the delay alone sets them apart: 0, 200 and 400
// ms. They share launch point, aim and level-scaled damage, and have depth 0 because the card
// itself starts them.
TEST(Cast, BoltWavesLeaveTheKingBlockOneIntervalApart) {
  Table t;
  SpellShape::Projectile p;
  p.speed = 600;
  p.hit = enemy_hit(100, 18000);
  p.waves = 3;
  p.wave_interval_ms = 200;
  const std::uint16_t card = t.add_spell("Volley", p);
  const std::vector<Spell> got = t.cast(card);
  ASSERT_EQ(got.size(), 3u);
  const Vec2 from = spell::launch_point(t.s.arena(), Team::Blue);
  const Rect& kb = t.s.arena().king_blocks[0];
  // Blue launches from the centre of king block 0; the midpoint is worked out here from the
  // corners so that launch_point is checked against the arena and not only against itself.
  EXPECT_EQ(from, (Vec2{(kb.min.x + kb.max.x) / 2, (kb.min.y + kb.max.y) / 2}));
  for (std::size_t i = 0; i < got.size(); ++i) {
    const auto& f = std::get<motion::Flight>(got[i].motion);
    EXPECT_EQ(f.pos, from);
    EXPECT_EQ(f.aim, MID);
    EXPECT_EQ(f.delay_ms, static_cast<std::int32_t>(200 * i));
    EXPECT_EQ(got[i].damage, scaled(100, t.percent(card)));
    EXPECT_EQ(got[i].depth, 0);
  }
  // Down a chain there is no king block to leave from; no waves make no object.
  auto chained = spell::objects_for(t.args(card, Team::Blue, false), 1, p, MID.x, MID.y);
  ASSERT_FALSE(chained.ok());
  EXPECT_EQ(chained.error(), "a projectile down a spell chain has no launch point");
  // The shape is passed to objects_for directly, so changing the local one is enough and no second
  // card row is needed. Zero waves is a success with an empty list, not an error.
  p.waves = 0;
  auto none = spell::objects_for(t.args(card), 0, p, MID.x, MID.y);
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none->empty());
}

TEST(Cast, EchoLengthensTheFusesItStartsByATick) {
  Table t;
  SpellShape::Fuse f;
  f.fuse_ms = 500;
  f.then = SpellShape::AreaEffect{enemy_hit(50, 9000)};
  SpellShape::Echo e;
  e.hit = enemy_hit(80, 9000);
  e.then = f;
  const std::uint16_t card = t.add_spell("Echo", e);
  const std::vector<Spell> got = t.cast(card);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<motion::Area>(got[0].motion));
  EXPECT_EQ(got[0].damage, scaled(80, t.percent(card)));
  // The chained fuse waits one tick longer than its own 500 ms. It carries no damage itself, and
  // its depth of 1 marks it as one link below the echo's own area, which comes first in the list.
  EXPECT_EQ(std::get<motion::Fuse>(got[1].motion).ms, 500 + t.s.calib().tick_ms);
  EXPECT_EQ(got[1].depth, 1);
  EXPECT_EQ(got[1].damage, 0);
}

// The expected times are what is left after one step of 50 ms: Poison's offset gives 250 - 50 =
// 200, and the Delayed law waits a full hit speed, 1000 - 50 = 950. An offset of 0 stays at 0 and
// does not go negative. The row's name matters here, since the offset is looked up by it.
TEST(Cast, PulsingAreaFirstHitByLaw) {
  struct Case {
    const char* name;
    PulsingArea law;
    std::int32_t next_ms;
  };
  // Shipped offsets: Poison 250 ms; a row the ledger does not list starts at once.
  const Case cases[] = {{"Poison", PulsingArea::HitSpeedOffset, 200},
                        {"Puddle", PulsingArea::HitSpeedOffset, 0},
                        {"Puddle", PulsingArea::Delayed, 950},
                        {"Puddle", PulsingArea::FromLanding, 0}};
  for (const Case& c : cases) {
    Start st;
    st.calib.pulsing_area_effect = c.law;
    Table t(st);
    SpellShape::PulsingAreaEffect p;
    p.hit = enemy_hit(10, 9000);
    p.life_ms = 4000;
    p.hit_speed_ms = 1000;
    const std::vector<Spell> got = t.cast(t.add_spell(c.name, p));
    ASSERT_EQ(got.size(), 1u);
    const auto& m = std::get<motion::Pulsing>(got[0].motion);
    EXPECT_EQ(m.next_ms, c.next_ms) << c.name;
    EXPECT_EQ(m.life_ms, 4000);
  }
}

// Under WithParent the cast returns the child area next to the pulsing one, two objects; under the
// other law the cast returns the parent alone.
TEST(Cast, PulsingChildComesWithItsParentOnlyUnderThatLaw) {
  for (const auto law : {ChildAreaBirth::OnParentFirstUpdate, ChildAreaBirth::WithParent}) {
    Start st;
    st.calib.child_area_birth = law;
    Table t(st);
    SpellShape::PulsingAreaEffect p;
    p.hit = enemy_hit(10, 9000);
    p.life_ms = 1000;
    p.child = card::Box<SpellShape>(SpellShape::AreaEffect{enemy_hit(5, 9000)});
    const std::vector<Spell> got = t.cast(t.add_spell("Mother", p));
    EXPECT_EQ(got.size(), law == ChildAreaBirth::WithParent ? 2u : 1u);
  }
}

// Forward is up in y for Blue and down for Red, so a launch from behind starts 36000 below the tap
// for Blue and 36000 above it for Red. When the flight goes forward from the tap, it uses up part
// of the range: 198000 - 36000 = 162000 is left to roll. The instant model skips the flight and
// rolls the full range from the tap.
TEST(Cast, RollingSpellLaunchModels) {
  struct Case {
    LaunchModel law;
    Team team;
    std::size_t motion;
    Vec2 pos, aim;
    std::int32_t len;
  };
  const std::int32_t m = 36000, r = 198000;
  const Case cases[] = {
      {LaunchModel::AirborneFromBehind, Team::Blue, 1, {MID.x, MID.y - m}, MID, r},
      {LaunchModel::AirborneFromBehind, Team::Red, 1, {MID.x, MID.y + m}, MID, r},
      {LaunchModel::AirborneFromTapForward, Team::Red, 1, MID, {MID.x, MID.y - m}, r - m},
      {LaunchModel::InstantRollAtTap, Team::Blue, 2, MID, MID, r},
  };
  for (const Case& c : cases) {
    Start st;
    st.calib.spell_as_deploy_launch = c.law;
    Table t(st);
    SpellShape::Rolling roll;
    roll.airborne_min_distance = m;
    roll.range = r;
    roll.hit = enemy_hit(200, 0);
    const std::vector<Spell> got = t.cast(t.add_spell("Log", roll), MID, c.team);
    ASSERT_EQ(got.size(), 1u);
    // The index is asserted first because the branches below rely on it: 1 is the airborne motion
    // and 2 the rolling one.
    ASSERT_EQ(got[0].motion.index(), c.motion);
    if (const auto* a = std::get_if<motion::Airborne>(&got[0].motion)) {
      EXPECT_EQ(a->pos, c.pos);
      EXPECT_EQ(a->aim, c.aim);
      // The roll must begin exactly where the flight ends.
      EXPECT_EQ(a->roll_start, c.aim);
      EXPECT_EQ(a->roll_len, c.len);
    } else {
      const auto& g = std::get<motion::Rolling>(got[0].motion);
      EXPECT_EQ(g.pos, c.pos);
      EXPECT_EQ(g.len, c.len);
    }
  }
}

// The pulse is the buff's per-second amount times its hit interval, with healing negative and
// damage positive. The hit's own damage is 0, so the buff is the sole source. An interval of 0
// gives no pulse.
TEST(Cast, PulseOfTheHitsBuff) {
  Table t;
  BuffDef heal;
  heal.heal_per_second = 157;
  heal.hit_frequency_ms = 250;
  BuffDef hurt;
  hurt.damage_per_second = 60;
  hurt.hit_frequency_ms = 1000;
  BuffDef never = hurt;
  never.hit_frequency_ms = 0;
  const std::uint16_t rows[] = {t.add_buff(heal), t.add_buff(hurt), t.add_buff(never)};
  SpellShape::AreaEffect a{enemy_hit(0, 9000)};
  const std::uint16_t card = t.add_spell("Salve", a);
  const std::int32_t p = t.percent(card);
  const std::int32_t want[] = {-(157 * p / 100 * 250 / 1000), 60 * p / 100, 0};
  for (std::size_t k = 0; k < 3; ++k) {
    card::SpellHit h = a.hit;
    h.buff = BuffApply{rows[k], 1000};
    EXPECT_EQ(spell::hit_pulse(*t.db, PulseAmount::ScaledPerSecondTimesFrequency, h, p), want[k]);
  }
  card::SpellHit h = a.hit;
  h.buff = BuffApply{rows[0], 1000};
  // 256 percent is picked because the two laws round differently there. Scaling first gives 157 *
  // 256 / 100 = 401, then 401 * 250 / 1000 = 100. Taking the interval first gives 157 * 250 / 1000
  // = 39, then 39 * 256 / 100 = 99.
  EXPECT_EQ(spell::hit_pulse(*t.db, PulseAmount::ScaledPerSecondTimesFrequency, h, 256), -100);
  EXPECT_EQ(spell::hit_pulse(*t.db, PulseAmount::PerSecondTimesFrequency, h, 256), -99);
  h.buff = BuffApply{9999, 1000};  // outside the table
  EXPECT_EQ(spell::hit_pulse(*t.db, PulseAmount::ScaledPerSecondTimesFrequency, h, p), 0);
}

TEST(Cast, OneObjectShapes) {
  Table t;
  // Set before the casts, because the scheduled area records the tick at which it was cast and is
  // expected to hold 77 below.
  t.s.tick = 77;
  card::StrikeDef sd;
  sd.hit = enemy_hit(550, 9000);
  sd.life_ms = 1500;
  sd.gaps_ms = {460, 460};
  const std::uint16_t strikes = t.add_spell("Bolts", SpellShape::Strikes{sd});
  const std::uint16_t timetable = t.add_spell("Yard", SpellShape::ScheduledArea{1000, {}});
  SpellShape::Clone cl;
  cl.hit = enemy_hit(0, 9000);
  const std::uint16_t clone = t.add_spell("Copy", cl);
  const std::uint16_t summon = t.add_spell("Call", SpellShape::Summon{catalogue().knight, 2});
  card::CaptureRollDef cr;
  cr.hit = enemy_hit(110, 9000);
  const std::uint16_t capture = t.add_spell("Gather", SpellShape::CaptureRoll{cr});

  const auto k = t.cast(strikes);
  ASSERT_EQ(k.size(), 1u);
  // The strikes start with their whole life of 1500 ms and a whole gap of 460 ms; nothing is taken
  // off for the step of the cast.
  EXPECT_EQ(std::get<motion::Strikes>(k[0].motion), (motion::Strikes{MID, 1500, 460, 0, {}}));
  EXPECT_EQ(k[0].damage, scaled(550, t.percent(strikes)));
  const auto y = t.cast(timetable);
  ASSERT_EQ(y.size(), 1u);
  EXPECT_EQ(std::get<motion::Scheduled>(y[0].motion), (motion::Scheduled{MID, 77, 0}));
  const auto c = t.cast(clone);
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(std::get<motion::Area>(c[0].motion).pos, MID);
  // A summon casts successfully but makes no spell object.
  EXPECT_TRUE(t.cast(summon).empty());
  const auto g = t.cast(capture, MID, Team::Red);
  ASSERT_EQ(g.size(), 1u);
  EXPECT_EQ(std::get<motion::Flight>(g[0].motion),
            (motion::Flight{spell::launch_point(t.s.arena(), Team::Red), MID, {}, 0}));
  EXPECT_EQ(g[0].damage, scaled(110, t.percent(capture)));
  EXPECT_EQ(g[0].pulse, 0);
  auto down = spell::objects_for(t.args(capture, Team::Red, false), 1, SpellShape::CaptureRoll{cr},
                                 MID.x, MID.y);
  ASSERT_FALSE(down.ok());
  EXPECT_EQ(down.error(), "a capture roll down a spell chain has no launch point");
}

// The law changes which motion the single object holds, not how many objects there are. The
// numbers 4 and 6 are positions in the motion variant, so reordering its alternatives means
// updating them here.
TEST(Cast, ZeroFuseIsBornAtOnceOnlyWithItsParent) {
  for (const auto law :
       {AreaSpawnedAreaStart::OnParentFirstUpdate, AreaSpawnedAreaStart::WithParent}) {
    Start st;
    st.calib.area_spawned_area_start = law;
    Table t(st);
    SpellShape::Fuse f;
    f.fuse_ms = 0;
    f.then = SpellShape::AreaEffect{enemy_hit(50, 9000)};
    const auto got = t.cast(t.add_spell("Spark", f));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].motion.index(), law == AreaSpawnedAreaStart::WithParent ? 4u : 6u);
  }
}

// Rows that exist but cannot be cast are refused by an error that opens with the card's name, not
// by an empty list.
TEST(Cast, RefusedShapesAndRows) {
  Table t;
  const Catalogue& c = catalogue();
  struct Case {
    std::uint16_t card;
    std::string error;
  };
  const Case cases[] = {{c.knight, "Knight is not a spell"},
                        {c.mirror, "Mirror replays its side's last play; it is never cast"},
                        {c.variant, "Variant chooses a form at the play; it is never cast"}};
  for (const Case& k : cases) {
    auto r = spell::cast(t.args(k.card), MID.x, MID.y);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), k.error);
  }
  // A level the rarity does not have is refused with the multiplier's own text.
  auto bad =
      spell::cast({*t.db, t.s.calib(), &t.s.arena(), Team::Blue, c.fireball, 999, 0}, MID.x, MID.y);
  // The expected text is fetched from the table, so rewording the multiplier's error does not
  // break this test, while a cast that replaces or wraps it does.
  const auto m = t.db->level_multiplier(c.fireball, 999);
  ASSERT_FALSE(m.ok());
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error(), m.error());
}

// A selector is an index into the ability's areas: the hero has 0 to 2, and a spin chain has its
// one area at 0. An index past the end, or a card row outside the table, gives a null pointer.
TEST(AttachedArea, SelectorsAndTheAreaMade) {
  Table t;
  CardDef hero = base_row("Hero", CardKind::Troop, 4);
  card::AbilityEffect::Areas areas;
  for (std::int32_t k = 0; k < 3; ++k) {
    card::AttachedArea a;
    a.hit = enemy_hit(100 + k, 9000);
    // Area 1 alone scales with level, so below it is expected at 101 scaled by the card's percent
    // while area 0 keeps its plain 100.
    a.level_scaled = k == 1;
    a.life_ms = 2000;
    a.first_ms = 300;
    areas.areas.push_back(a);
  }
  hero.ability = card::AbilityDef{};
  hero.ability->effect = areas;
  const std::uint16_t h = t.add(hero);
  CardDef spin = base_row("Spinner", CardKind::Troop, 4);
  spin.ability = card::AbilityDef{};
  card::AbilityEffect::SpinChain sc;
  sc.area.life_ms = 500;
  spin.ability->effect = sc;
  const std::uint16_t s = t.add(spin);
  EXPECT_NE(spell::attached_def(*t.db, h, 2), nullptr);
  EXPECT_EQ(spell::attached_def(*t.db, h, 3), nullptr);
  EXPECT_NE(spell::attached_def(*t.db, s, 0), nullptr);
  EXPECT_EQ(spell::attached_def(*t.db, s, 1), nullptr);
  EXPECT_EQ(spell::attached_def(*t.db, s, 255), nullptr);  // no evolution block
  EXPECT_EQ(spell::attached_def(*t.db, 60000, 0), nullptr);

  // No entity is spawned for this id: the area is built from the id and position handed in, and
  // stores both.
  const EntityId parent{4, 2};
  const std::int32_t tick_ms = t.s.calib().tick_ms;
  for (std::uint8_t k = 0; k < 2; ++k) {
    auto a = spell::attached_area(*t.db, tick_ms, PulseAmount::ScaledPerSecondTimesFrequency,
                                  Team::Red, h, 1, parent, MID, k);
    ASSERT_TRUE(a.ok()) << a.error();
    EXPECT_EQ(std::get<motion::Attached>(a->motion),
              (motion::Attached{parent, MID, k, 2000, 300 - tick_ms}));
    EXPECT_EQ(a->damage, k == 1 ? scaled(101, t.percent(h)) : 100);
    EXPECT_EQ(a->team, Team::Red);
  }
  // Where attached_def gives null for a missing selector, attached_area gives an error naming the
  // card and the selector.
  auto none = spell::attached_area(*t.db, tick_ms, PulseAmount::ScaledPerSecondTimesFrequency,
                                   Team::Red, h, 1, parent, MID, 7);
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error(), "Hero has no ability area 7");
}

}  // namespace

}  // namespace cast_test
