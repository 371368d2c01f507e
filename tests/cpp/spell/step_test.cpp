/*
 * Checks when things happen in the spell step: on which step a bolt moves, an area hits, a strike
 * falls or a nested shape is born, and when an object leaves the list. A test fills `t.s.spells`,
 * through `cast` or by hand where it needs an exact motion, then calls `step` and reads the damage
 * and effect buffers, `t.out` and what is left of the list. `step` clears `t.out` on entry, so
 * releases must be read before the next call. One step stands for 50 ms, which turns the times in
 * the definitions into the expected step numbers.
 */
#include <gtest/gtest.h>

#include "spell/step_spells.hpp"
#include "spell_support.hpp"

namespace step_test {

namespace {

using namespace spell_test;

// The steps (1-based) on which `hit` returns true, over `n` steps, and whether the object is
// still there after them.
template <class F>
std::pair<std::vector<int>, bool> steps_where(Table& t, int n, F hit) {
  std::vector<int> out;
  for (int k = 1; k <= n && !t.s.spells.empty(); ++k) {
    // The hits are emptied here because `step` clears only `out`; otherwise one hit would make
    // `hit` true on the later steps too.
    t.s.dmg.hits.clear();
    t.step();
    if (hit()) out.push_back(k);
  }
  return {out, !t.s.spells.empty()};
}

// The waves are separate objects in the list from the cast on, and a later one waits in place. An
// interval of 200 ms is 4 ticks, so the first moves fall on steps 1, 5 and 9.
TEST(SpellStep, BoltWavesStartOneIntervalApart) {
  Table t;
  SpellShape::Projectile p;
  p.speed = 10;  // slow enough never to arrive here
  p.hit = enemy_hit(100, 9000);
  p.waves = 3;
  p.wave_interval_ms = 200;
  t.s.spells = t.cast(t.add_spell("Volley", p));
  ASSERT_EQ(t.s.calib().tick_ms, 50);
  // 0 means not moved yet, which is why steps count from 1 and why only the first change of
  // position is recorded.
  std::vector<int> first_move(3, 0);
  std::vector<Vec2> start;
  for (const Spell& s : t.s.spells) start.push_back(std::get<motion::Flight>(s.motion).pos);
  for (int k = 1; k <= 12; ++k) {
    t.step();
    for (std::size_t i = 0; i < 3; ++i)
      if (!first_move[i] && std::get<motion::Flight>(t.s.spells[i].motion).pos != start[i])
        first_move[i] = k;
  }
  EXPECT_EQ(first_move, (std::vector<int>{1, 5, 9}));
  // `flown` leaves out the wait: after 12 steps the first wave has moved on all 12, the third only
  // on steps 9 to 12.
  EXPECT_EQ(t.s.spells[0].flown, 12);
  EXPECT_EQ(t.s.spells[2].flown, 4);
}

// The three laws differ in two things: the step on which the bomb lands and the step on which its
// units are reported in `fuse_ends`. Comparing the whole list `ends` also proves that the units
// come once, not at the fuse's end and again on landing.
TEST(SpellStep, DeathBombUnitsAtTheFuseEndOrOnLanding) {
  for (const auto law : {DeathBombSpawnTiming::UnitsAtFuseEnd, DeathBombSpawnTiming::AtFuseEnd,
                         DeathBombSpawnTiming::WithTheHit}) {
    Start st;
    st.calib.death_bomb_spawn_timing = law;
    Table t(st);
    SpellShape::Projectile p;
    p.speed = 100;
    p.hit = enemy_hit(100, 9000);
    p.waves = 1;
    CardDef bomb = spell_row("Bomb", 0, p);
    bomb.summon_only = true;
    bomb.death_spawn = card::DeathSpawnDef{catalogue().knight, 2, std::nullopt, std::nullopt};
    const std::uint16_t card = t.add(bomb);
    Spell s;
    s.card = card;
    s.level = 1;
    // Start and goal are the same point, so no travel time enters the result. The 100 ms are two
    // ticks, which puts the fuse's end on step 2.
    s.motion = motion::Flight{MID, MID, {}, 100};
    t.s.spells = {s};
    std::vector<int> ends;
    int landed = 0;
    for (int k = 1; k <= 5 && !t.s.spells.empty(); ++k) {
      t.step();
      if (!t.out.fuse_ends.empty()) ends.push_back(k);
      if (t.s.spells.empty()) landed = k;
    }
    switch (law) {
      case DeathBombSpawnTiming::UnitsAtFuseEnd:  // at the fuse's end, and none on landing
        EXPECT_EQ(ends, std::vector<int>{2});
        EXPECT_EQ(landed, 3);
        break;
      case DeathBombSpawnTiming::AtFuseEnd:  // moves as its fuse ends, units on landing
        EXPECT_EQ(ends, std::vector<int>{2});
        EXPECT_EQ(landed, 2);
        break;
      default:
        EXPECT_EQ(ends, std::vector<int>{3});
        EXPECT_EQ(landed, 3);
    }
  }
}

// A hit speed of 250 ms is 5 ticks, so hits fall on steps 1, 6, 11 and 16. The next would be step
// 21, but a life of 1000 ms ends after step 20.
TEST(SpellStep, PulsingAreaAppliesEachHitSpeedUntilItsLifeEnds) {
  Table t;
  t.put(Team::Red, MID);
  SpellShape::PulsingAreaEffect p;
  p.hit = enemy_hit(10, 18000);
  p.life_ms = 1000;
  p.hit_speed_ms = 250;
  Spell s;
  s.card = t.add_spell("Puddle", p);
  s.level = 1;
  s.damage = 10;
  s.motion = motion::Pulsing{MID, 1000, 0};
  t.s.spells = {s};
  // Counts the calls of the lambda, one per step run, and so holds the step on which the area
  // ended; the limit of 40 is not reached.
  int last = 0;
  const auto [hits, left] = steps_where(t, 40, [&] {
    ++last;
    return !t.s.dmg.hits.empty();
  });
  EXPECT_EQ(hits, (std::vector<int>{1, 6, 11, 16}));
  EXPECT_FALSE(left);
  EXPECT_EQ(last, 20);
}

// A life of 100 ms is two steps. With a buff that attracts, the next-tick law keeps the area in
// the list for a third.
TEST(SpellStep, APullingAreaLingersOneStepOnlyUnderTheNextTickLaw) {
  for (const auto law : {AttractOnset::AreaFirstTick, AttractOnset::ClientNextTick}) {
    Start st;
    st.calib.attract_onset = law;
    Table t(st);
    BuffDef pull;
    pull.attract_pct = 50;
    SpellShape::PulsingAreaEffect p;
    p.hit = enemy_hit(0, 18000);
    p.hit.buff = BuffApply{t.add_buff(pull), 50};
    p.life_ms = 100;
    p.hit_speed_ms = 50;
    Spell s;
    s.card = t.add_spell("Whirl", p);
    s.motion = motion::Pulsing{MID, 100, 0};
    t.s.spells = {s};
    int steps = 0;
    while (!t.s.spells.empty() && steps < 10) {
      t.step();
      ++steps;
    }
    EXPECT_EQ(steps, law == AttractOnset::ClientNextTick ? 3 : 2);
  }
}

// Gaps add up from the cast: 0, 300 and 300 ms fall due at 0, 300 and 600 ms, which are steps 1, 6
// and 12 for an area-centre pick. A highest-hitpoints pick strikes one step later: 50 and 350 ms
// give steps 2 and 8 in place of 1 and 7. No unit is put down, so the counter grows even with
// nobody to strike.
TEST(SpellStep, StrikeSeriesTimings) {
  struct Case {
    card::StrikePick pick;
    std::vector<std::int32_t> gaps;
    std::vector<int> strikes;  // steps on which the strike counter grows
  };
  const Case cases[] = {
      {card::StrikePick::AreaCentre, {0, 300, 300}, {1, 6, 12}},
      {card::StrikePick::AreaCentre, {50, 300}, {1, 7}},
      {card::StrikePick::HighestHp, {50, 300}, {2, 8}},
  };
  for (const Case& c : cases) {
    Table t;
    card::StrikeDef d;
    d.hit = enemy_hit(100, 9000);
    d.life_ms = 5000;  // outlives the series: it still ends with its last strike
    d.gaps_ms = c.gaps;
    d.pick = c.pick;
    d.delivery = card::Box<SpellShape>(SpellShape::AreaEffect{enemy_hit(100, 9000)});
    t.s.spells = t.cast(t.add_spell("Bolts", SpellShape::Strikes{d}));
    std::vector<int> got;
    std::uint8_t k = 0;
    int step = 0;
    while (!t.s.spells.empty() && step < 200) {
      ++step;
      t.step();
      // The object leaves the list on its last strike and its counter goes with it, so an empty
      // list is read as a full count.
      const std::uint8_t now = t.s.spells.empty()
                                   ? static_cast<std::uint8_t>(c.gaps.size())
                                   : std::get<motion::Strikes>(t.s.spells[0].motion).k;
      if (now != k) got.push_back(step);
      k = now;
      // On a strike step the delivery shape comes out as a new object in `out`, one level deeper
      // than its parent, already at its goal and with no delay left.
      if (c.pick == card::StrikePick::AreaCentre && !got.empty() && got.back() == step) {
        ASSERT_EQ(t.out.spells.size(), 1u);
        const Spell& bolt = t.out.spells[0];
        EXPECT_EQ(bolt.depth, 1);
        EXPECT_EQ(std::get<motion::Flight>(bolt.motion), (motion::Flight{MID, MID, {}, 0}));
      }
    }
    EXPECT_EQ(got, c.strikes);
    EXPECT_EQ(step, c.strikes.back());
  }
}

// `follow` decides whether the area moves with a living parent, `stay` whether it outlives a dead
// one. In the last case both are set, and the area remains at its own last place.
TEST(SpellStep, AttachedAreaFollowsStaysOrEndsWithItsParent) {
  struct Case {
    bool follow, stay, parent_dies;
    bool kept;
    bool moved;
  };
  const Case cases[] = {{true, false, false, true, true},
                        {false, false, false, true, false},
                        {true, false, true, false, false},
                        {true, true, true, true, false}};
  for (const Case& c : cases) {
    Table t;
    CardDef hero = base_row("Hero", CardKind::Troop, 4);
    card::AbilityEffect::Areas areas;
    card::AttachedArea a;
    a.hit = enemy_hit(10, 9000);
    a.life_ms = 2000;
    a.hit_speed_ms = 500;
    a.follow = c.follow;
    a.stay = c.stay;
    areas.areas.push_back(a);
    hero.ability = card::AbilityDef{};
    hero.ability->effect = areas;
    const std::uint16_t h = t.add(hero);
    const std::uint32_t p = t.put(Team::Blue, MID);
    auto s = spell::attached_area(*t.db, 50, PulseAmount::ScaledPerSecondTimesFrequency, Team::Blue,
                                  h, 1, t.s.ents.id_of(p), MID, 0);
    ASSERT_TRUE(s.ok());
    t.s.spells = {*s};
    // The parent moves before the only step, so a difference from `MID` can come only from that
    // step. In the cases where it dies, the area has not yet seen the new position.
    t.s.ents.pos[p] = MID.add({9000, 0});
    if (c.parent_dies) t.s.ents.despawn(t.s.ents.id_of(p));
    t.step();
    ASSERT_EQ(!t.s.spells.empty(), c.kept);
    if (c.kept) {
      EXPECT_EQ(std::get<motion::Attached>(t.s.spells[0].motion).pos != MID, c.moved);
    }
  }
}

// `end` is an index into the same list of areas. The first area lives 100 ms, so it ends on step 2
// and hands over part 1 through `out`; the step does not put the successor into the battle's list
// itself.
TEST(SpellStep, AttachedAreaEndStartsTheNextArea) {
  Table t;
  CardDef hero = base_row("Hero", CardKind::Troop, 4);
  card::AbilityEffect::Areas areas;
  card::AttachedArea a;
  a.hit = enemy_hit(10, 9000);
  a.life_ms = 100;
  a.hit_speed_ms = 50;
  a.end = 1;
  a.stay = true;
  areas.areas.push_back(a);
  // The same object is reused for the second entry, so the link must be cleared or part 1 would
  // name itself as its successor.
  a.end.reset();
  a.life_ms = 300;
  areas.areas.push_back(a);
  hero.ability = card::AbilityDef{};
  hero.ability->effect = areas;
  const std::uint16_t h = t.add(hero);
  auto s = spell::attached_area(*t.db, 50, PulseAmount::ScaledPerSecondTimesFrequency, Team::Blue,
                                h, 1, EntityId{0, 0}, MID, 0);
  ASSERT_TRUE(s.ok());
  t.s.spells = {*s};
  t.step();
  EXPECT_TRUE(t.out.spells.empty());
  t.step();
  ASSERT_EQ(t.out.spells.size(), 1u);
  EXPECT_EQ(std::get<motion::Attached>(t.out.spells[0].motion).part, 1);
  EXPECT_TRUE(t.s.spells.empty());
}

// A delay of 0 comes due on tick 1, not on the tick of the cast, and 500 ms, ten ticks, on tick
// 11.
TEST(SpellStep, TimetableEntriesComeDueByTheirDelays) {
  Table t;
  SpellShape::ScheduledArea a;
  a.life_ms = 1000;
  card::ScheduledSpawn e;
  e.unit = catalogue().knight;
  e.via = card::SpawnVia::OwnSpawn;
  e.delay_ms = 0;
  a.schedule.push_back(e);
  e.delay_ms = 500;
  a.schedule.push_back(e);
  t.s.spells = t.cast(t.add_spell("Yard", a));
  std::vector<std::uint32_t> due_at;  // the elapsed ticks at each release
  while (!t.s.spells.empty() && t.s.tick < 100) {
    // Read before the step, which raises the tick by one.
    const std::uint32_t now = t.s.tick;
    t.step();
    for (std::size_t k = 0; k < t.out.scheduled.size(); ++k) due_at.push_back(now);
  }
  EXPECT_EQ(due_at, (std::vector<std::uint32_t>{1, 11}));
  // It lasts while its life in ticks (20) is above the elapsed count + 1.
  EXPECT_EQ(t.s.tick, 20u);
}

// Units are put down in the order a, b, c, and the swap below makes creation order differ from
// slot order, so the expected c, b, a can come only from sorting by `team_seq`. The copy, the Red
// unit and the far one fall out, and the hold buff goes to the same three units.
TEST(SpellStep, CloneAreaListsOwnUnitsByCreationAndSkipsCopies) {
  Table t;
  SpellShape::Clone cl;
  cl.hit.radius = 36000;
  cl.hit.hits_air = cl.hit.hits_ground = true;
  cl.hit.only_own_troops = true;
  cl.hold = BuffApply{0, 500};
  const std::uint16_t card = t.add_spell("Copy", cl);
  const std::uint32_t a = t.put(Team::Blue, MID);
  const std::uint32_t b = t.put(Team::Blue, MID.add({9000, 0}));
  const std::uint32_t c = t.put(Team::Blue, MID.add({0, 9000}));
  const std::uint32_t copy = t.put(Team::Blue, MID.add({-9000, 0}));
  t.put(Team::Red, MID.add({0, -9000}));
  t.put(Team::Blue, MID.add({60000, 0}));  // out of reach
  t.s.ents.cloned[copy] = true;
  std::swap(t.s.ents.team_seq[a], t.s.ents.team_seq[c]);  // c was made before a
  t.s.spells = t.cast(card);
  t.step();
  EXPECT_TRUE(t.s.spells.empty());
  std::vector<std::uint32_t> got;
  for (const spell::CloneRequest& r : t.out.clones) {
    got.push_back(r.unit.index);
    EXPECT_EQ(r.card, card);
    EXPECT_EQ(r.level, 1);
  }
  EXPECT_EQ(got, (std::vector<std::uint32_t>{c, b, a}));
  ASSERT_EQ(t.s.effects.buffs.size(), 3u);
  EXPECT_EQ(t.s.effects.buffs[0].target.index, c);
  EXPECT_EQ(t.s.effects.buffs[0].time_ms, 500);
}

// A fuse of 100 ms is two ticks: the nested area is born on step 2 under the unit deploy law and
// on step 3 under the other.
TEST(SpellStep, FuseBirthByLaw) {
  for (const auto law : {SummonFuseStart::UnitDeployLaw, SummonFuseStart::DeathBombFlight}) {
    Start st;
    st.calib.summon_fuse_start = law;
    Table t(st);
    SpellShape::Fuse f;
    f.fuse_ms = 100;
    f.then = SpellShape::AreaEffect{enemy_hit(50, 9000)};
    t.s.spells = t.cast(t.add_spell("Spark", f));
    int born = 0;
    // The loop stops at the birth, because another step would clear the `out.spells` read below.
    for (int k = 1; k <= 5 && !born; ++k) {
      t.step();
      if (!t.out.spells.empty()) born = k;
    }
    EXPECT_EQ(born, law == SummonFuseStart::UnitDeployLaw ? 2 : 3);
    EXPECT_TRUE(t.s.spells.empty());
    EXPECT_EQ(t.out.spells[0].depth, 1);
  }
}

TEST(SpellStep, DegenerateObjectsEndWithoutFault) {
  // Zero radii, zero lives, zero gaps and zero speeds: each object ends in a few steps.
  Table t;
  t.put(Team::Red, MID);
  std::vector<std::uint16_t> cards;
  cards.push_back(t.add_spell("Pin", SpellShape::AreaEffect{enemy_hit(10, 0)}));
  SpellShape::PulsingAreaEffect p;
  p.hit = enemy_hit(10, 0);
  cards.push_back(t.add_spell("Blink", p));
  card::StrikeDef d;
  d.gaps_ms = {0};
  cards.push_back(t.add_spell("Flash", SpellShape::Strikes{d}));
  SpellShape::Projectile still;
  still.hit = enemy_hit(10, 0);
  still.waves = 1;
  cards.push_back(t.add_spell("Dud", still));
  cards.push_back(t.add_spell("Empty", SpellShape::ScheduledArea{0, {}}));
  SpellShape::Rolling roll;
  roll.hit = enemy_hit(10, 0);
  cards.push_back(t.add_spell("Stub", roll));
  SpellShape::Fuse f;
  f.then = SpellShape::AreaEffect{enemy_hit(10, 0)};
  cards.push_back(t.add_spell("Flick", f));
  for (const std::uint16_t c : cards) {
    t.s.spells = t.cast(c);
    // Without this, a cast that yields nothing would pass as an object that ended.
    ASSERT_FALSE(t.s.spells.empty()) << t.db->row(c).name;
    int steps = 0;
    while (!t.s.spells.empty() && steps < 10) {
      t.step();
      ++steps;
    }
    EXPECT_TRUE(t.s.spells.empty()) << t.db->row(c).name;
  }
}

// The shape is looked up from card and depth on the step and must match the motion held. The three
// objects fail in different ways: a depth with no shape, a motion of another kind, and a card that
// is no spell.
TEST(SpellStep, ObjectsWhoseDefinitionIsGoneAreDropped) {
  Table t;
  const std::uint16_t area = t.add_spell("Pin", SpellShape::AreaEffect{enemy_hit(10, 9000)});
  Spell deep;
  deep.card = area;
  deep.depth = 1;  // an area effect has no nested shape
  deep.motion = motion::Area{MID};
  Spell wrong;
  wrong.card = area;
  wrong.motion = motion::Fuse{MID, 500};  // an area effect is not a fuse
  Spell none;
  none.card = catalogue().knight;
  none.motion = motion::Pulsing{MID, 1000, 0};
  t.s.spells = {deep, wrong, none};
  // Stands where the objects are, so a hit applied before the drop would show in the buffer.
  t.put(Team::Red, MID);
  t.step();
  EXPECT_TRUE(t.s.spells.empty());
  EXPECT_TRUE(t.s.dmg.hits.empty());
}

// The buff pulses every 400 ms, and one 50 ms tick already counts as spent, which leaves 350 ms to
// the first pulse.
TEST(SpellStep, SpawnAreaPulsesStartOneTickIntoTheirPeriod) {
  Table t;
  BuffDef slow;
  slow.damage_per_second = 10;
  slow.hit_frequency_ms = 400;
  const std::uint16_t row = t.add_buff(slow);
  CardDef u = base_row("Mist", CardKind::Troop, 3);
  card::SpellHit h = enemy_hit(0, 18000);
  h.buff = BuffApply{row, 1000};
  u.spawn_area_effect = card::SpellDef{SpellShape::AreaEffect{h}, {}};
  const std::uint16_t card = t.add(u);
  t.put(Team::Red, MID);
  t.s.spells = t.cast(card);
  t.step();
  ASSERT_EQ(t.s.effects.buffs.size(), 1u);
  EXPECT_EQ(t.s.effects.buffs[0].first_pulse_ms, 350);
}

// With a range to roll, the object stays after landing under each of the three laws and holds its
// unit back. With a range of 0, the two laws that act on the landing tick release the unit and end
// the object in that same step.
TEST(SpellStep, ARollLandsByTheFirstStepLaw) {
  struct Case {
    RollFirstStep law;
    std::int32_t range;
    bool stays;     // after the landing step
    bool released;  // its unit was put down on landing
  };
  const Case cases[] = {{RollFirstStep::TickAfterLanding, 36000, true, false},
                        {RollFirstStep::HitOnLandingTickStepAfter, 36000, true, false},
                        {RollFirstStep::OnLandingTick, 36000, true, false},
                        // Nothing to roll: the unit comes down where it lands.
                        {RollFirstStep::HitOnLandingTickStepAfter, 0, false, true},
                        {RollFirstStep::OnLandingTick, 0, false, true}};
  for (const Case& c : cases) {
    Start st;
    st.calib.roll_first_step = c.law;
    Table t(st);
    SpellShape::Rolling r;
    r.airborne_speed = 1000;
    r.airborne_min_distance = 9000;
    r.speed = 100;
    r.range = c.range;
    r.half_width = r.half_depth = 9000;
    r.hit = enemy_hit(100, 0);
    r.spawn = card::SpawnDef{catalogue().knight, 1, 0, std::nullopt};
    CardDef row = spell_row("Barrel", 3, r);
    const std::uint16_t card = t.add(row);
    t.s.spells = t.cast(card);
    t.step();  // lands: 9000 subtiles in one step
    EXPECT_EQ(!t.s.spells.empty(), c.stays) << static_cast<int>(c.law);
    EXPECT_EQ(!t.out.units.empty(), c.released) << static_cast<int>(c.law);
    if (c.stays) {
      EXPECT_TRUE(std::holds_alternative<motion::Rolling>(t.s.spells[0].motion));
    }
  }
}

TEST(SpellStep, ABoltTooSlowForTheNativeGridArrivesRatherThanHang) {
  Table t;
  SpellShape::Projectile p;
  p.speed = 1;  // one native unit a tick, which truncates to nothing on a diagonal
  p.hit = enemy_hit(100, 9000);
  p.waves = 1;
  t.s.spells = t.cast(t.add_spell("Crawl", p));
  int steps = 0;
  // The limit turns an endless flight into a failed check instead of a test that hangs.
  while (!t.s.spells.empty() && steps < 1000) {
    t.step();
    ++steps;
  }
  EXPECT_TRUE(t.s.spells.empty());
}

}  // namespace

}  // namespace step_test
