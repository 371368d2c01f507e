/*
 * Drives ram_pass over a hand-built board and checks whom a charged ram strikes, when, and how the
 * push is aimed. The fixture puts one charged ram and its RamState on the board; a pass arms the
 * record, then queues a hit for each troop newly in reach, and a push unless the troop ignores it.
 * The record remembers who was struck until a pass finds the ram uncharged. Hits and pushes pile
 * up in the state between passes, so tests that need a fresh count clear them. The last test runs
 * the real phases instead.
 */
#include "state/mechanics/rams.hpp"

#include <gtest/gtest.h>

#include "mechanics_field.hpp"

namespace rams_test {

namespace {

using namespace mechanics_test;

// Board positions count this many units per millitile, so 800 millitiles is 14400. A queued push
// carries its source divided back by it.
constexpr std::int32_t N = 18;

// A Blue ram heading up the arena (facing +y), charged from tick 100; the push circle sits 800
// millitiles ahead of it with a radius of 1000 millitiles.
struct Ram : Mech {
  std::uint16_t ram = 0, stiff = 0;
  std::uint32_t r = 0;
  explicit Ram(std::int32_t delay_ms = 0) {
    ram = evolved([&](card::EvoDef& e) {
      e.ram = card::RamDef{card::RamPushDef{delay_ms, 1000 * N, 800 * N, 2500, 83}};
    });
    stiff = row_with([](CardDef& d) { d.ignore_pushback = true; }, "Stiff");
    r = put(Team::Blue, Field::at(), ram);
    s.ents.level[r] = 3;
    s.ents.facing[r] = {0, 256};
    s.ents.charged[r] = true;
    // The record names the ram by id, not by slot, and starts unarmed with nobody struck.
    s.evo.rams.push_back(RamState{id(r), std::nullopt, {}, false});
    s.tick = 100;
  }
  const RamState& run() const { return s.evo.rams.at(0); }
  Vec2 ahead(std::int32_t dx = 0, std::int32_t dy = 0) const {
    return s.ents.pos[r].add({dx, 800 * N + dy});
  }
  // Level 3 damage in whole numbers: the product is formed first and the division by 100 drops the
  // remainder.
  std::int32_t amount() const { return 83 * db->level_multiplier(ram, 3).value() / 100; }
  // The tick moves on after the pass, so the first call works on tick 100.
  void pass() {
    ram_pass(s, s.evo);
    ++s.tick;
  }
  std::vector<EntityId> hit() const {
    std::vector<EntityId> out;
    for (const Hit& h : s.dmg.hits) out.push_back(h.target);
    return out;
  }
  std::vector<knock::Push> pushes() const {
    std::vector<knock::Push> out;
    for (const Knock& k : s.effects.knocks)
      if (const auto* p = std::get_if<knock::Push>(&k)) out.push_back(*p);
    return out;
  }
};

TEST(RamStrike, TheDelayArmsTheChargeInWholeTicks) {
  struct Case {
    std::int32_t delay_ms;
    std::uint32_t first;  // ticks after becoming charged
  };
  // A tick is 50 ms and a part of one is dropped: 49 ms gives 0 ticks, 300 gives 6 and 825 gives
  // 16, not 17.
  for (const Case c : {Case{0, 0}, Case{49, 0}, Case{300, 6}, Case{825, 16}}) {
    Ram f(c.delay_ms);
    const std::uint32_t v = f.put(Team::Red, f.ahead(), f.melee);
    std::optional<std::uint32_t> struck;
    for (std::uint32_t k = 0; k <= 20 && !struck; ++k) {
      f.pass();
      // The first pass already fixes the arming tick, and later passes must not move it while the
      // charge lasts.
      ASSERT_EQ(f.run().armed_at, 100 + c.first) << c.delay_ms;
      if (!f.s.dmg.hits.empty()) struck = k;
    }
    EXPECT_EQ(struck, c.first) << c.delay_ms;
    ASSERT_EQ(f.hit(), std::vector<EntityId>{f.id(v)});
    EXPECT_EQ(f.s.dmg.hits[0].amount, f.amount());
    EXPECT_FALSE(f.s.dmg.hits[0].ignores_hide || f.s.dmg.hits[0].own);
  }
}

TEST(RamStrike, EachTroopOncePerChargeAndAgainAfterARecharge) {
  Ram f;
  const std::uint32_t a = f.put(Team::Red, f.ahead(), f.melee);
  for (int k = 0; k < 5; ++k) f.pass();
  EXPECT_EQ(f.hit(), std::vector<EntityId>{f.id(a)});
  EXPECT_EQ(f.pushes().size(), 1u);
  // A second troop walking into reach later in the charge is struck on its first tick there.
  const std::uint32_t b = f.put(Team::Red, f.ahead(5000), f.melee);
  f.pass();
  EXPECT_EQ(f.hit(), (std::vector<EntityId>{f.id(a), f.id(b)}));
  EXPECT_EQ(f.run().struck, (std::vector<EntityId>{f.id(a), f.id(b)}));
  // The pass after this sees the ram uncharged and empties the record, which is what lets the next
  // charge strike both troops again.
  f.s.ents.charged[f.r] = false;
  f.pass();
  EXPECT_FALSE(f.run().armed_at);
  EXPECT_TRUE(f.run().struck.empty());
  f.s.ents.charged[f.r] = true;
  f.s.dmg.hits.clear();
  f.pass();
  EXPECT_EQ(f.hit(), (std::vector<EntityId>{f.id(a), f.id(b)}));
}

TEST(RamStrike, OnlyEnemyGroundTroopsOffMountsWithinReach) {
  Ram f;
  const std::uint32_t troop = f.put(Team::Red, f.ahead(), f.melee);
  const std::uint32_t flier = f.put(Team::Red, f.ahead(), f.melee);
  f.s.ents.flying[flier] = true;
  f.put(Team::Red, f.ahead(), f.melee, 1000, EntityKind::Building);
  f.put(Team::Blue, f.ahead(), f.melee);
  // Mounts stand 30000 past the circle's centre, outside the reach of 27000, so only their riders
  // are in question.
  const std::uint32_t mount = f.put(Team::Red, f.ahead(0, 30000), f.melee);
  const std::uint32_t rider = f.put(Team::Red, f.ahead(), f.melee);
  f.s.ents.attached_to[rider] = f.id(mount);
  const std::uint32_t orphan = f.put(Team::Red, f.ahead(), f.melee);
  const std::uint32_t dead_mount = f.put(Team::Red, f.ahead(0, 30000), f.melee);
  // The link stays set after the mount dies, yet the orphan counts as on foot. It holds an id with
  // a generation, so a later unit in the freed slot is not taken for the mount.
  f.s.ents.attached_to[orphan] = f.id(dead_mount);
  f.kill(dead_mount);
  // The edge of reach: radius 9000 + 18000 from the push circle's centre, and one past it.
  const std::uint32_t edge = f.put(Team::Red, f.ahead(27000), f.melee);
  f.put(Team::Red, f.ahead(27001), f.melee);
  // Only 12601 behind the ram itself, yet missed, because reach is measured from the circle's
  // centre and not from the ram.
  f.put(Team::Red, f.ahead(0, -27001), f.melee);
  f.pass();
  EXPECT_EQ(f.hit(), (std::vector<EntityId>{f.id(troop), f.id(orphan), f.id(edge)}));
}

TEST(RamStrike, PushesGoFromTheFootOnTheRamsLineUnlessTheTroopIgnoresThem) {
  Ram f;
  f.s.ents.facing[f.r] = {30, 40};  // length 50: a heading off the axes
  const Vec2 ram = f.s.ents.pos[f.r];
  const Vec2 at = ram.add({800 * N * 30 / 50 + 4000, 800 * N * 40 / 50 - 3000});
  const std::uint32_t side = f.put(Team::Red, at, f.melee);
  const std::uint32_t stiff = f.put(Team::Red, at, f.stiff);
  const Vec2 on_line = ram.add({800 * N * 30 / 50, 800 * N * 40 / 50});
  const std::uint32_t centre = f.put(Team::Red, on_line, f.melee);
  f.pass();
  EXPECT_EQ(f.hit(), (std::vector<EntityId>{f.id(side), f.id(stiff), f.id(centre)}));
  const auto p = f.pushes();
  // Three troops are hit but only two are pushed: the stiff one takes the damage alone.
  ASSERT_EQ(p.size(), 2u);
  // Native units: the troop at (ram + (12640, 8520)) / 18 projects onto the line (3, 4) / 5.
  const Vec2 r{ram.x / N, ram.y / N};
  // Length along the heading of the troop's offset from the ram. If the ram's position divides
  // evenly by 18, the offset is (702, 473), k is 39980 / 50 = 799, and the foot lies (479, 639)
  // from the ram.
  const std::int64_t k = ((at.x / N - r.x) * 30 + (at.y / N - r.y) * 40) / 50;
  EXPECT_EQ(p[0].id, f.id(side));
  EXPECT_EQ(p[0].src, (Vec2{static_cast<std::int32_t>(r.x + 30 * k / 50),
                            static_cast<std::int32_t>(r.y + 40 * k / 50)}));
  EXPECT_EQ(p[0].strength, 2500);
  EXPECT_EQ(p[0].caster, Team::Blue);
  EXPECT_FALSE(p[0].now);
  EXPECT_EQ(p[1].id, f.id(centre));
  const Vec2 own{on_line.x / N, on_line.y / N};
  // This troop stands on the line, so its foot is its own position, give or take one unit lost to
  // whole-number division.
  EXPECT_LE(std::abs(p[1].src.x - own.x), 1);
  EXPECT_LE(std::abs(p[1].src.y - own.y), 1);
}

TEST(RamStrike, AZeroHeadingStrikesNothingButStaysArmed) {
  Ram f;
  f.put(Team::Red, f.ahead(), f.melee);
  // Both troops are within 27000 of the ram itself, so a circle falling back onto the ram would
  // strike them. Once the heading is (0, 1), this one is 34400 from the centre and stays out.
  f.put(Team::Red, f.s.ents.pos[f.r].add({0, -20000}), f.melee);
  f.s.ents.facing[f.r] = {0, 0};
  for (int k = 0; k < 3; ++k) f.pass();
  EXPECT_TRUE(f.s.dmg.hits.empty());
  EXPECT_EQ(f.run().armed_at, 100u);
  f.s.ents.facing[f.r] = {0, 1};  // shorter than 2: taken as length 1
  f.pass();
  EXPECT_EQ(f.s.dmg.hits.size(), 1u);
}

TEST(RamStrike, RecoilClearsOnceThePushIsOverChargedOrNot) {
  for (const bool charged : {true, false}) {
    Ram f;
    f.s.ents.charged[f.r] = charged;
    // Recoil is set by hand here; a pass keeps it while push_active holds and drops it afterwards,
    // even when the ram has no charge.
    f.s.evo.rams[0].recoil = true;
    f.s.ents.push_active[f.r] = true;
    f.pass();
    EXPECT_TRUE(f.run().recoil);
    f.s.ents.push_active[f.r] = false;
    f.pass();
    EXPECT_FALSE(f.run().recoil);
  }
}

// The ram dies, its slot is reused, or it turns into a row without the block: its record is
// skipped and kept, and points at nothing new.
TEST(RamStrike, AGoneOrTransformedRamLeavesItsRecordAndStrikesNothing) {
  enum class Fate { Dies, SlotReused, Transformed, Stunned };
  for (const Fate fate : {Fate::Dies, Fate::SlotReused, Fate::Transformed, Fate::Stunned}) {
    Ram f;
    const std::uint32_t v = f.put(Team::Red, f.ahead(), f.melee);
    f.pass();
    ASSERT_EQ(f.s.dmg.hits.size(), 1u);
    f.s.dmg.hits.clear();
    const RamState before = f.run();
    // Only the stunned ram loses its charge while still being the recorded unit, so only its
    // record is reset; the other three must keep theirs unchanged.
    f.s.ents.charged[f.r] = fate != Fate::Stunned;
    switch (fate) {
      case Fate::Dies:
        f.kill(f.r);
        break;
      case Fate::SlotReused: {
        f.kill(f.r);
        // Placed where the old ram stood, charged and facing the same troop, so nothing but the
        // new id keeps the old record from acting for it.
        const std::uint32_t again = f.put(Team::Blue, f.s.ents.pos[v].add({0, -800 * N}), f.ram);
        ASSERT_EQ(again, f.r);
        f.s.ents.charged[again] = true;
        f.s.ents.facing[again] = {0, 256};
        break;
      }
      case Fate::Transformed:
        f.s.ents.card[f.r] = f.melee;
        break;
      case Fate::Stunned:  // a stun or freeze ends the charge
        f.s.ents.stun_ms[f.r] = 500;
        break;
    }
    // A troop not yet in the struck list, so the once-per-charge rule cannot be the reason that
    // nothing is hit.
    f.put(Team::Red, f.ahead(-2000), f.melee);
    f.pass();
    EXPECT_TRUE(f.s.dmg.hits.empty()) << static_cast<int>(fate);
    ASSERT_EQ(f.s.evo.rams.size(), 1u);
    if (fate == Fate::Stunned) {
      EXPECT_FALSE(f.run().armed_at);
      EXPECT_TRUE(f.run().struck.empty());
    } else {
      EXPECT_EQ(f.run(), before) << static_cast<int>(fate);
    }
  }
}

// Through the Move phase: the strike is queued there, then the hit lands and the push plays out.
TEST(RamStrike, TheMovePhaseStrikesAndTheTickLandsIt) {
  Ram f;
  const std::uint32_t v = f.put(Team::Red, f.ahead(3000), f.melee);
  f.s.phase_move();
  ASSERT_EQ(f.hit(), std::vector<EntityId>{f.id(v)});
  ASSERT_EQ(f.pushes().size(), 1u);
  // Read after the Move phase, so the loss measured below comes from the resolve phase alone.
  const std::int32_t hp = f.s.ents.hp[v];
  f.s.phase_resolve();
  EXPECT_EQ(f.s.ents.hp[v], hp - f.amount());
  f.s.apply_effects();
  EXPECT_TRUE(f.s.ents.push_active[v]);
}

}  // namespace

}  // namespace rams_test
