/*
 * Builds small card catalogues by hand and checks what they answer: which names resolve, which
 * units and buffs a row refers to, and what is left once those references are removed. Rows go in
 * through push, which returns the row number used by later lookups, so the order of pushes fixes
 * the expected numbers. The later tests turn a catalogue into text for a digest, then seal it and
 * compare its answers with those of the open one.
 */
#include "card/card_db.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/debug.hpp"
#include "core/fault.hpp"

namespace card_db_test {

namespace {

using namespace skirmosim;
using namespace skirmosim::card;
using debug::debug_string;

CardDef named(std::string name) {
  CardDef d;
  d.name = std::move(name);
  return d;
}

// The checks run in sequence on one catalogue. A refused push must leave the rows and names as
// they were, or the row numbers expected further down would shift.
TEST(CardDbPush, NamesAreUniqueAndCaseSensitive) {
  CardDb db;
  EXPECT_EQ(*db.push(named("Knight"), "Sir"), 0);
  auto again = db.push(named("Knight"), "Other");
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error(), "duplicate card Knight");
  EXPECT_EQ(db.rows.size(), 1u);
  EXPECT_FALSE(db.index("Other"));  // a refused push registers nothing

  // A taken second name keeps its row and does not refuse the push.
  EXPECT_EQ(*db.push(named("knight"), "Sir"), 1);
  EXPECT_EQ(db.index("Sir"), std::optional<std::uint16_t>(0));
  EXPECT_EQ(db.index("knight"), std::optional<std::uint16_t>(1));
  EXPECT_EQ(db.index("Knight"), std::optional<std::uint16_t>(0));
  // A second name may not be pushed again as a first name.
  EXPECT_EQ(db.push(named("Sir")).error(), "duplicate card Sir");
  // Lookup compares the whole name byte for byte: an added space, another letter case or a bare
  // prefix is a miss.
  for (const char* missing : {"", " Knight", "Knight ", "KNIGHT", "Kni"})
    EXPECT_FALSE(db.index(missing)) << missing;
  EXPECT_EQ(db.row(1).name, "knight");
  // Only two pushes succeeded, so 0 and 1 are valid and 2 is the first number that must raise a
  // Fault.
  EXPECT_THROW((void)db.row(2), Fault);
}

TEST(CardDbPush, RowLimit) {
  // 65,535 rows of about 4.6 KB each: a few hundred megabytes for this one test.
  CardDb db;
  db.rows.reserve(CardDb::MAX_ROWS);
  // The loop stops one short of MAX_ROWS, so the push after it takes the last free place. With
  // 65,535 rows that place is number 65,534, or 0xFFFE.
  for (std::size_t i = 0; i + 1 < CardDb::MAX_ROWS; ++i)
    ASSERT_TRUE(db.push(named(std::to_string(i))).ok());
  EXPECT_EQ(*db.push(named("last")), 0xFFFE);
  // The name is new, so the refusal comes from the row count alone.
  auto full = db.push(named("over"));
  ASSERT_FALSE(full.ok());
  EXPECT_EQ(full.error(), "too many cards");
  EXPECT_EQ(db.rows.size(), CardDb::MAX_ROWS);
  EXPECT_FALSE(db.index("over"));
}

// SpawnDef is filled by position: the unit, a count of 1, no deploy time and the level index,
// which unit_refs hands on with the reference to a spell's spawn.
SpellShape projectile_spawning(std::uint16_t unit, std::optional<std::int32_t> level_index) {
  SpellShape::Projectile p;
  p.spawn = SpawnDef{unit, 1, std::nullopt, level_index};
  return p;
}

// The inner shape sits behind a Box, because a shape holding another shape by value would have no
// finite size. Calling this on its own result gives strikes nested two deep.
SpellShape strikes_delivering(SpellShape inner) {
  StrikeDef s;
  s.delivery = Box<SpellShape>(std::move(inner));
  return SpellShape::Strikes{s};
}

// The entries keep the order of the argument, so a unit's position there is the index expected in
// Scheduled(i).
SpellShape scheduled(std::vector<std::uint16_t> units) {
  SpellShape::ScheduledArea a;
  for (std::uint16_t u : units)
    a.schedule.push_back(ScheduledSpawn{0, u, {}, {}, SpawnVia::Action});
  return a;
}

// A catalogue whose row 0 names a unit through every kind of reference.
struct Catalogue : ::testing::Test {
  // GoogleTest makes a new fixture object for each test, so what one test clears or pushes does
  // not reach the next.
  CardDb db;
  void SetUp() override {
    BuffDef plain, releasing;
    // Buffs 1 and 2 both carry a death spawn of unit 31, but the row applies only buff 1, so one
    // reference to 31 is expected.
    releasing.death_spawn = BuffDeathSpawn{31, 2, false, false, false};
    db.buffs = {plain, releasing, releasing};
    db.buff_names = {"Plain", "Releasing", "Unused"};

    // Each unit number from 10 to 30 is used in one place, so a number in the result points back
    // to the field it came from. None of these units has a row: unit_refs reports the numbers as
    // they stand.
    CardDef d = named("Everything");
    d.spell = SpellDef{strikes_delivering(strikes_delivering(projectile_spawning(10, 2))), {}};
    d.spawner = SpawnerDef{};
    d.spawner->unit = 11;
    d.death_spawn = DeathSpawnDef{12, 1, {}, {}};
    d.formation.second_summon = SecondSummonDef{13, 2};
    d.death_projectile = SpellDef{projectile_spawning(14, std::nullopt), {}};
    d.life_state = LifeStateDef{15, 1, 0, 0, 0, 0};
    d.spawn_pathfind = SpawnPathfindDef{100, 16};
    d.attach = AttachDef{17, 1, {}};
    d.summon_members = std::vector<SummonMemberDef>{{18, 0, 0}, {19, 0, 0}};
    d.attack_buff = BuffApply{1, 100};
    d.transform_at_hp = TransformDef{50, 20, false, 0};
    d.death_area_effect = SpellDef{scheduled({21, 22}), {}};
    d.projectile_area = SpellDef{scheduled({23}), {}};
    FlagSpawnsDef flags;
    flags.flag = 24;
    flags.spawns = {FlagSpawn{25, 0, 0, 0}};
    d.ability = AbilityDef{0, 0, 0, false, AbilityEffect::FlagSpawns{flags}};
    EvoDef evo;
    evo.ghost = GhostDef{1, {PairUnit{26}, PairUnit{27}}, 0, {}};
    evo.barrel = BarrelDef{50, FormUnit{28}, 0, 0, 0, 0};
    d.evo = evo;
    d.deploy_spawn_area = SpellDef{scheduled({29, 30}), {}};
    d.idle_area = SpellDef{SpellShape::AreaEffect{}, {}};
    d.spawn_area_effect = SpellDef{SpellShape::AreaEffect{}, {}};
    d.deploy_area_effect = SpellDef{SpellShape::AreaEffect{}, {}};
    ASSERT_TRUE(db.push(d).ok());
  }
};

TEST_F(Catalogue, UnitRefsInTheirFixedOrder) {
  using K = UnitRefKind;
  // Indexed kinds count from 0 within each source: units 21 and 22 get Scheduled 0 and 1, then 23,
  // from another area, gets 0 again. The ghost pair and the barrel likewise both use EvoForm(0).
  // The third value is the level index, filled here only for the spell's spawn.
  const std::vector<UnitRef> want = {
      {K::SpellSpawn, 10, 2},
      {K::Spawner, 11, {}},
      {K::DeathSpawn, 12, {}},
      {K::SecondSummon, 13, {}},
      {K::DeathProjectileSpawn, 14, {}},
      {K::LifeState, 15, {}},
      {K::Morph, 16, {}},
      {K::Attach, 17, {}},
      {K::SummonMember(0), 18, {}},
      {K::SummonMember(1), 19, {}},
      {K::BuffDeathSpawn, 31, {}},
      {K::Transform, 20, {}},
      {K::Scheduled(0), 21, {}},
      {K::Scheduled(1), 22, {}},
      {K::Scheduled(0), 23, {}},
      {K::Ability, 24, {}},
      {K::Ability, 25, {}},
      {K::EvoForm(0), 26, {}},
      {K::EvoForm(1), 27, {}},
      {K::EvoForm(0), 28, {}},
      {K::DeploySpawn(0), 29, {}},
      {K::DeploySpawn(1), 30, {}},
  };
  EXPECT_EQ(db.unit_refs(0), want);
  EXPECT_THROW((void)db.unit_refs(1), Fault);
}

TEST_F(Catalogue, ClearUnitRefsRemovesWhatProducedThem) {
  db.clear_unit_refs(0);
  const CardDef& d = db.row(0);
  // A buff's death spawn is not the row's to remove; everything else goes. A scheduled entry
  // takes the whole spell with it, whichever object held the schedule.
  EXPECT_EQ(db.unit_refs(0), (std::vector<UnitRef>{{UnitRefKind::BuffDeathSpawn, 31, {}}}));
  // The spell goes although it holds no schedule itself: row 0 also has Scheduled references, and
  // those take the spell away. The same nested spell survives in row 1 below, which has no
  // schedule.
  EXPECT_FALSE(d.spell || d.spawner || d.death_spawn || d.formation.second_summon || d.life_state ||
               d.spawn_pathfind || d.attach || d.summon_members || d.transform_at_hp || d.ability ||
               d.evo);
  EXPECT_FALSE(d.death_area_effect || d.death_projectile || d.deploy_area_effect ||
               d.spawn_area_effect || d.projectile_area || d.deploy_spawn_area);
  EXPECT_TRUE(d.attack_buff && d.idle_area);

  // A spell that only releases units loses the release and keeps the spell.
  CardDef spawning = named("Spawning");
  spawning.spell = SpellDef{strikes_delivering(strikes_delivering(projectile_spawning(10, 2))), {}};
  ASSERT_TRUE(db.push(spawning).ok());
  db.clear_unit_refs(1);
  const CardDef& s = db.row(1);
  ASSERT_TRUE(s.spell);
  // The way down mirrors how the spell was built: strikes, strikes, projectile. Each layer must
  // still be there, with only the projectile's spawn emptied.
  const auto* outer = s.spell->shape.get_if<SpellShape::Strikes>();
  const auto* inner = (*outer->def->delivery)->get_if<SpellShape::Strikes>();
  EXPECT_FALSE((*inner->def->delivery)->get_if<SpellShape::Projectile>()->spawn);
  EXPECT_TRUE(db.unit_refs(1).empty());

  // Without any reference the six area and projectile objects still go.
  CardDef plain = named("Plain");
  plain.deploy_area_effect = SpellDef{};
  plain.idle_area = SpellDef{};
  ASSERT_TRUE(db.push(plain).ok());
  db.clear_unit_refs(2);
  EXPECT_FALSE(db.row(2).deploy_area_effect);
  EXPECT_TRUE(db.row(2).idle_area);
  EXPECT_THROW(db.clear_unit_refs(3), Fault);
}

TEST(UnitRefs, SpellWalksOnlyThroughStrikes) {
  CardDb db;
  CardDef fuse = named("Fuse");
  // Fuse and echo both wrap a projectile that spawns unit 5, yet neither row reports it, because
  // the search for a spawn does not enter them.
  fuse.spell = SpellDef{SpellShape::Fuse{100, projectile_spawning(5, {})}, {}};
  CardDef echo = named("Echo");
  echo.spell = SpellDef{SpellShape::Echo{{}, projectile_spawning(5, {})}, {}};
  CardDef bare = named("Bare");
  bare.spell = SpellDef{strikes_delivering(SpellShape::Mirror{}), {}};
  CardDef rolling = named("Rolling");
  SpellShape::Rolling r;
  r.spawn = SpawnDef{6, 1, {}, {}};
  rolling.spell = SpellDef{r, {}};
  // The death projectile is looked at directly, never through strikes.
  CardDef death = named("Death");
  death.death_projectile = SpellDef{strikes_delivering(projectile_spawning(7, {})), {}};
  // The order of this list fixes the row numbers: fuse 0, echo 1, bare 2, rolling 3, death 4.
  for (auto& d : {fuse, echo, bare, rolling, death}) ASSERT_TRUE(db.push(d).ok());
  EXPECT_TRUE(db.unit_refs(0).empty());
  EXPECT_TRUE(db.unit_refs(1).empty());
  EXPECT_TRUE(db.unit_refs(2).empty());
  EXPECT_EQ(db.unit_refs(3), (std::vector<UnitRef>{{UnitRefKind::SpellSpawn, 6, {}}}));
  EXPECT_TRUE(db.unit_refs(4).empty());
}

TEST(UnitRefs, SummonsVariantsAndAbilities) {
  CardDb db;
  CardDef summon = named("Summon");
  summon.spell = SpellDef{SpellShape::Summon{3, 4}, {}};
  CardDef variant = named("Variant");
  // The second option has NO_ROW as its card and still gives a reference, so whoever reads the
  // list has to expect NO_ROW in it.
  variant.spell =
      SpellDef{SpellShape::Variant{{VariantOption{2000, 0, 8}, VariantOption{1, 0, NO_ROW}}}, {}};
  CardDef dismount = named("Dismount");
  dismount.ability = AbilityDef{0, 0, 0, false, AbilityEffect::Dismount{DismountDef{1, 2}}};
  CardDef warp = named("Warp");
  warp.ability = AbilityDef{0, 0, 0, false, AbilityEffect::Warp{}};
  for (auto& d : {summon, variant, dismount, warp}) ASSERT_TRUE(db.push(d).ok());
  using K = UnitRefKind;
  EXPECT_EQ(db.unit_refs(0), (std::vector<UnitRef>{{K::SpellSummon, 3, {}}}));
  EXPECT_EQ(db.unit_refs(1),
            (std::vector<UnitRef>{{K::VariantForm(0), 8, {}}, {K::VariantForm(1), NO_ROW, {}}}));
  EXPECT_EQ(db.unit_refs(2), (std::vector<UnitRef>{{K::Ability, 1, {}}, {K::Ability, 2, {}}}));
  EXPECT_TRUE(db.unit_refs(3).empty());
}

TEST(HungBuffs, DistinctInOrderOfFirstAppearance) {
  // The expected list follows the order of visits: attack buff 4, parry stun 2, spell 5, death
  // projectile 6, projectile area 7 to 10, idle area 11, idle buff 12. The repeated 4 and 2 keep
  // their first place.
  CardDef d;
  d.attack_buff = BuffApply{4, 0};
  d.parry = ParryDef{};
  d.parry->stun = BuffApply{2, 0};
  SpellShape::Projectile p;
  p.hit = SpellHit{};
  p.hit->buff = BuffApply{4, 0};
  p.hit->buff2 = BuffApply{5, 0};
  d.spell = SpellDef{p, {}};
  // A projectile without a hit ends its walk; a fuse passes on to its shape.
  SpellShape::AreaEffect after;
  after.hit.buff = BuffApply{6, 0};
  // This walk differs from the one for unit references, which stops at a fuse.
  d.death_projectile = SpellDef{SpellShape::Fuse{0, after}, {}};
  StrikeDef s;
  s.hit.buff = BuffApply{7, 0};
  SelectorDef sel;
  // Within strikes the order is hit, selector, delivery: 7, then 8 (2 is already listed), then 9
  // and 10 from the capture roll.
  sel.buffs = {BuffApply{8, 0}, BuffApply{2, 0}};
  s.selector = Box<SelectorDef>(sel);
  CaptureRollDef c;
  c.hold = 9;
  c.release = BuffApply{10, 0};
  s.delivery = Box<SpellShape>(SpellShape::CaptureRoll{c});
  d.projectile_area = SpellDef{SpellShape::Strikes{s}, {}};
  SpellShape::PulsingAreaEffect pulse;
  pulse.child = Box<SpellShape>(SpellShape::Clone{{}, BuffApply{11, 0}, {}});
  d.idle_area = SpellDef{pulse, {}};
  SpellShape::AreaEffect skipped;
  skipped.hit.buff = BuffApply{99, 0};
  d.deploy_spawn_area = SpellDef{skipped, {}};  // not visited
  d.idle_buff = IdleBuffDef{12, 0, 0};
  // Every hit without a buff row adds nothing; c.hit and the clone's hit hang none.
  EXPECT_EQ(d.hung_buffs(), (std::vector<std::uint16_t>{4, 2, 5, 6, 7, 8, 9, 10, 11, 12}));
}

TEST_F(Catalogue, BuffDeathSpawnsOnlyForKnownReleasingBuffs) {
  CardDef d = named("Buffs");
  d.attack_buff = BuffApply{0, 0};  // no death spawn
  // Buff 1 is named twice, here and by the spell's hit, but its unit 31 is reported once.
  d.reflect = ReflectDef{0, {}, 0, BuffApply{1, 0}};
  SpellShape::AreaEffect a;
  a.hit.buff = BuffApply{1, 0};
  a.hit.buff2 = BuffApply{40, 0};  // beyond the buff table: passed over
  d.spell = SpellDef{a, {}};
  ASSERT_TRUE(db.push(d).ok());
  EXPECT_EQ(db.unit_refs(1), (std::vector<UnitRef>{{UnitRefKind::BuffDeathSpawn, 31, {}}}));
}

TEST(UnitRefs, ScheduleOfNestedShapes) {
  SpellShape::PulsingAreaEffect pulse;
  pulse.child = Box<SpellShape>(scheduled({1, 2}));
  // The schedule lies under an echo, a fuse and a pulsing area, so finding its two entries shows
  // that the search enters all three.
  SpellShape nested = SpellShape::Echo{{}, SpellShape::Fuse{0, pulse}};
  ASSERT_EQ(nested.schedule().size(), 2u);
  EXPECT_EQ(nested.schedule()[1].unit, 2);
  // schedule_mut reaches the stored entries and not a copy, so the 5 is visible through schedule()
  // afterwards.
  nested.schedule_mut()[1].unit = 5;
  EXPECT_EQ(nested.schedule()[1].unit, 5);
  EXPECT_TRUE(strikes_delivering(scheduled({3})).schedule().size() == 1);
  // Strikes without a delivery, a pulsing area without a child and a projectile with only a spawn
  // give an empty list, not a Fault.
  EXPECT_TRUE(SpellShape{SpellShape::Strikes{}}.schedule().empty());
  EXPECT_TRUE(SpellShape{SpellShape::PulsingAreaEffect{}}.schedule().empty());
  EXPECT_TRUE(projectile_spawning(1, {}).schedule().empty());
}

TEST(RiderShape, Reasons) {
  auto troop = [] {
    CardDef d;
    d.kind = CardKind::Troop;
    return d;
  };
  struct Case {
    std::function<void(CardDef&)> edit;
    bool leaves_other;
    std::string reason;  // empty: passes
  };
  const std::string prefix = "units.Rider: an attached rider that ";
  // The first reason found is the one reported: a building that also leaves something behind is
  // refused as a building. One unit left at death passes, three do not.
  const Case cases[] = {
      {[](CardDef&) {}, false, ""},
      {[](CardDef& d) { d.death_spawn = DeathSpawnDef{1, 1, {}, {}}; }, false, ""},
      {[](CardDef& d) { d.kind = CardKind::Building; }, true, "is a building"},
      {[](CardDef&) {}, true,
       "leaves something on the board of its own besides its dismount (a spawn, an area, a "
       "projectile or a death blow)"},
      {[](CardDef& d) { d.death_damage = 1; }, false,
       "leaves something on the board of its own besides its dismount (a spawn, an area, a "
       "projectile or a death blow)"},
      {[](CardDef& d) { d.death_spawn = DeathSpawnDef{1, 3, {}, {}}; }, false,
       "leaves 3 units where it dies"},
      {[](CardDef& d) { d.special = SpecialDef{}; }, false,
       "moves on its own (a charge, a leap, a dash or a hook)"},
      {[](CardDef& d) {
         // This row both leaps and dies on its own hit. The movement reason is expected, so that
         // check has to stay ahead of the other.
         d.jump = JumpDef{};
         d.kamikaze = true;
       },
       false, "moves on its own (a charge, a leap, a dash or a hook)"},
      {[](CardDef& d) { d.kamikaze = true; }, false, "dies on its own hit"},
  };
  for (const auto& c : cases) {
    CardDef d = troop();
    c.edit(d);
    auto s = rider_shape(d, c.leaves_other, "Rider");
    if (c.reason.empty()) {
      EXPECT_TRUE(s.ok()) << s.error();
    } else {
      ASSERT_FALSE(s.ok()) << c.reason;
      EXPECT_EQ(s.error(), prefix + c.reason + " is not simulated");
    }
  }
}

TEST(Fingerprint, TextOfASmallCatalogue) {
  CardDb db;
  ASSERT_TRUE(db.push(named("A")).ok());
  ASSERT_TRUE(db.push(named("B")).ok());
  db.globals.clone_numbers[2] = 250;
  // The row texts come from debug_string itself, so this test checks how the parts are joined and
  // does not change when a row gains a field.
  const std::string rows = "[" + debug_string(db.rows[0]) + ", " + debug_string(db.rows[1]) + "]";
  const std::string globals =
      "CardGlobals { mirror_level_offset: None, clone_numbers: [None, None, Some(250)], "
      "clone_flags: [None, None, None, None, None, None, None, None] }";
  EXPECT_EQ(fingerprint_text(db), "(" + rows + ", [], " + globals + ")");
  // With a start position of 0, rfind can match only at the beginning, which makes this a test of
  // the opening text.
  EXPECT_EQ(fingerprint_text(db).rfind("([CardDef { name: \"A\"", 0), 0u);

  BuffDef b;
  b.speed_pct = -35;
  db.buffs = {b};
  db.buff_names = {"Slow"};
  const std::string text = fingerprint_text(db);
  EXPECT_EQ(text, "(" + rows + ", [" + debug_string(b) + "], " + globals + ")");
  EXPECT_EQ(text.substr(text.size() - 4), "] })");

  // Equal catalogues agree; one changed value anywhere changes the digest.
  CardDb copy = db;
  EXPECT_EQ(debug::fnv1a64(fingerprint_text(copy)), debug::fnv1a64(text));
  copy.rows[1].formation.spawn_max_angle_deg = 1;
  EXPECT_NE(debug::fnv1a64(fingerprint_text(copy)), debug::fnv1a64(text));
  // Names, versions and refusal lists are not part of the card data.
  copy = db;
  copy.version = "other";
  copy.skipped_cards.push_back({"X", "why"});
  EXPECT_EQ(fingerprint_text(copy), text);
}

TEST(Sealed, KeepsWhatTheRowsGiveAndACopyStartsWithout) {
  CardDb db;
  ASSERT_TRUE(db.push(named("A"), "Alias").ok());
  ASSERT_TRUE(db.push(named("B")).ok());
  const std::uint64_t digest = debug::fnv1a64(fingerprint_text(db));
  EXPECT_EQ(db.fingerprint(), digest);
  const SharedCardDb sealed = seal(db);
  EXPECT_EQ(sealed->fingerprint(), digest);
  EXPECT_EQ(sealed->fingerprint(), digest);
  for (const char* name : {"A", "Alias", "B", "C", ""})
    EXPECT_EQ(sealed->index(name), db.index(name));

  // A copy may be changed: it carries none of the sealed facts, so none goes stale.
  CardDb copy = *sealed;
  EXPECT_EQ(copy.sealed.facts, nullptr);
  // The digest must follow this change, which it could not do if the copy still answered from the
  // sealed facts.
  copy.rows[1].hitpoints += 1;
  copy.names.erase("Alias");
  EXPECT_NE(copy.fingerprint(), digest);
  EXPECT_EQ(copy.index("Alias"), std::nullopt);
  EXPECT_EQ(sealed->index("Alias"), std::optional<std::uint16_t>(0));
}

// The sealed index reads a name a word at a time, in a different way below 4 bytes, below 8 and
// from 8 on: names of every length up to three words, and misses that differ in one byte only.
TEST(Sealed, FindsNamesOfEveryLength) {
  CardDb db;
  std::vector<std::string> names;
  for (std::size_t n = 1; n <= 24; ++n) {
    // A name is n letters and the last digit of n, so lengths run from 2 (a1) to 25.
    names.push_back(std::string(n, 'a') + std::to_string(n % 10));
    ASSERT_TRUE(db.push(named(names.back())).ok());
  }
  const SharedCardDb sealed = seal(db);
  for (std::size_t k = 0; k < names.size(); ++k) {
    EXPECT_EQ(sealed->index(names[k]), std::optional<std::uint16_t>(k)) << names[k];
    // The first, middle and last byte are changed in turn. No stored name contains a b, so each
    // changed name must miss.
    for (const std::size_t at : {std::size_t{0}, names[k].size() / 2, names[k].size() - 1}) {
      std::string miss = names[k];
      miss[at] = 'b';
      EXPECT_EQ(sealed->index(miss), std::nullopt) << miss;
    }
    // Dropping the first letter of aa2 gives a2, one digit off the stored a1. This asks for near
    // misses of 1 to 24 bytes, with the open catalogue giving the expected answer.
    EXPECT_EQ(sealed->index(names[k].substr(1)), db.index(names[k].substr(1)));
  }
}

TEST(Sealed, KeepsTheOverlaysMadeLastAndThoseABattleHolds) {
  const SharedCardDb sealed = seal(CardDb{});
  SharedCardDb first = seal(CardDb{});
  const CardDb* made = first.get();
  sealed->keep_overlay("first", first);
  // After this the test holds no reference to the overlay, only its address, so it lives on only
  // if the sealed catalogue owns it.
  first.reset();
  // Held by the catalogue while no battle holds it, until four more are made after it.
  EXPECT_EQ(sealed->overlay("first").get(), made);
  EXPECT_EQ(sealed->overlay("other"), nullptr);
  const SharedCardDb in_use = seal(CardDb{});
  sealed->keep_overlay("in use", in_use);
  for (int k = 0; k < 4; ++k) sealed->keep_overlay("later " + std::to_string(k), seal(CardDb{}));
  EXPECT_EQ(sealed->overlay("first"), nullptr);
  // Four newer overlays have displaced this one just as they did the first, but the variable
  // in_use still owns it, so it can be found.
  EXPECT_EQ(sealed->overlay("in use"), in_use);
  EXPECT_NE(sealed->overlay("later 0"), nullptr);
  // A catalogue that is not sealed keeps nothing.
  const auto plain = std::make_shared<const CardDb>();
  plain->keep_overlay("values", sealed);
  EXPECT_EQ(plain->overlay("values"), nullptr);
}

}  // namespace

}  // namespace card_db_test
