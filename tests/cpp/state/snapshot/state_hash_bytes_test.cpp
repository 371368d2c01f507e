// The state hash of a tiny hand-built battle against an independent byte-by-byte FNV-1a 64 of the
// stream written out by hand, so that a slip in a width, an order or a sign fails.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hash_fixture.hpp"
#include "state/snapshot/state_hash.hpp"

namespace state_hash_bytes_test {

namespace {

using namespace hash_test;

// Collects the expected stream. Numbers go in with the lowest byte first, so 0x10000 becomes the
// bytes 0, 0, 1, 0. The widths are spelled out here without the hash's own feed, so an error there
// cannot cancel itself out.
struct Bytes {
  std::vector<std::uint8_t> b;
  void u8(std::uint8_t v) { b.push_back(v); }
  void u32(std::uint32_t v) {
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
  }
  void u64(std::uint64_t v) {
    for (int k = 0; k < 8; ++k) b.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
  }
  void id(std::uint32_t index, std::uint32_t generation) {
    u32(index);
    u32(generation);
  }
  void point(std::int32_t x, std::int32_t y) {
    u32(static_cast<std::uint32_t>(x));
    u32(static_cast<std::uint32_t>(y));
  }
  // The letters of a tag go in reversed.
  void tag(const char (&t)[5]) {
    // The array has five places for four letters and the closing zero, which is not fed. The
    // result equals a 32-bit number with the first letter in its top byte: RFLL goes in as L, L,
    // F, R.
    for (int k = 3; k >= 0; --k) b.push_back(static_cast<std::uint8_t>(t[k]));
  }
  void text(const std::string& s) {
    for (char c : s) b.push_back(static_cast<std::uint8_t>(c));
  }
  void zeros(std::size_t n) { b.insert(b.end(), n, 0); }

  // FNV-1a takes the exclusive or before the multiplication; the other order would be a different
  // hash. The product wraps at 64 bits, as unsigned arithmetic does.
  std::uint64_t fnv() const {
    std::uint64_t h = 14695981039346656037ULL;
    for (std::uint8_t c : b) {
      h ^= c;
      h *= 1099511628211ULL;
    }
    return h;
  }
};

// Picks values that show a slip: negative numbers for the sign, absent values next to present
// ones, one dead slot, and different numbers in neighbouring members for the order.
BattleState tiny() {
  BattleState s = bare_state();
  s.tick = 5;
  s.crowns = {1, 0};
  s.towers_down[0][1] = true;
  s.towers[0][0] = EntityId{0, 0};
  s.king_wake_ms = {3000, std::nullopt};
  s.king_active = {true, false};
  s.overtime = true;
  s.outcome = Outcome::winner(Team::Red);
  s.rng = Rng::seeded(42);
  s.config.path_model = 2;
  s.config.push_model = 1;
  s.config.footprint_model = FootprintModel::StaticBitmap;
  s.config.tower_sight_reading = TowerSightReading::TowersSeeUnitsFarther;

  PlayerState& blue = s.players[0];
  blue.mana = -5;
  blue.hand = {PLAIN, NO_ROW};
  // The Mirror in the queue is enough for Blue's last_played to be fed.
  blue.queue = {MIRROR};
  blue.refill_ms = -50;
  blue.last_played = PLAIN;
  blue.evo = {EvoCounter{PLAIN, LOADED, 2, 9}};
  blue.champions = {PLAIN};
  PlayerState& red = s.players[1];
  red.mana = 28000;
  red.last_played = 7;  // no Mirror held: not fed

  add_unit(s, PLAIN);
  s.ents.despawn(add_unit(s, PLAIN, Team::Red));
  // Set by hand after the despawn, so the stream has a known generation for the dead slot.
  s.ents.generation[1] = 3;
  s.ents.team_counter = {4, 6};
  s.ents.creation_counter = 10;
  s.ents.team_seq[0] = 4;
  s.ents.creation_seq[0] = 9;
  // The 3 is the source level, which is not in the expected stream for this buff. The 7 and the
  // flag are.
  s.ents.buffs[1] = BuffSlot{2, 300, 0, 0, Vec2{5, 6}, 3, 7, true};
  s.ents.route[0] = {Vec2{1, 2}};
  s.ents.route_goal[0] = Vec2{3, 4};
  s.lifetime_ms = {1234};

  Projectile p;
  p.team = Team::Red;
  p.pos = Vec2{10, 20};
  p.aim = Vec2{30, 40};
  p.speed = 5;
  p.damage = 50;
  p.crown_pct = 30;
  p.hits_air = true;
  p.release = std::pair<std::uint16_t, std::int32_t>{0xFFFF, 2};
  p.bonus_crown = 5;
  s.projectiles = {p};
  s.client_rng = ClientRng{0xDEADBEEF};
  s.dmg.hits = {Hit{EntityId{0, 0}, 25, true, false}};
  s.death_queue = {EntityId{0, 0}, EntityId{1, 0}};
  return s;
}

// Writes the stream in the order the hash feeds it. With legacy set, the blocks a format-3
// snapshot had no data for are left out.
Bytes expected(bool legacy) {
  Bytes e;
  // match header
  e.u32(5);
  e.u8(1), e.u8(0);
  // The flags go side by side, Blue's three first, so towers_down[0][1] is the second byte.
  for (int k : {0, 1, 0, 0, 0, 0}) e.u8(static_cast<std::uint8_t>(k));
  e.u8(1), e.id(0, 0);
  e.zeros(5);
  e.u32(3000), e.u8(1);
  // An absent wake time feeds all ones, and the byte after it is Red's king_active.
  e.u32(0xFFFFFFFF), e.u8(0);
  e.u8(1);
  e.u32(3);
  const Rng r = Rng::seeded(42);
  e.text("{\"state\":" + std::to_string(r.state) + ",\"inc\":" + std::to_string(r.inc) + "}");
  e.u32(2), e.u32(1), e.u32(2), e.u32(1);
  // Blue, then Red
  e.u64(static_cast<std::uint64_t>(-5LL));
  // A list feeds its length first and then its entries. NO_ROW goes in as 0xFFFF.
  e.u32(2), e.u32(PLAIN), e.u32(0xFFFF);
  e.u32(1), e.u32(MIRROR);
  e.tag("RFLL"), e.u64(static_cast<std::uint64_t>(-50LL));
  if (!legacy) {
    e.u32(1), e.u32(PLAIN);
    // The counter feeds its two cards and its plays; the 9 cycles stay out.
    e.u32(1), e.u32(PLAIN), e.u32(LOADED), e.u32(2);
  }
  e.tag("CHAM"), e.u32(1), e.u32(PLAIN);
  e.u64(28000);
  // Red's hand and queue are empty, so only the two zero lengths go in, with no tagged block for a
  // refill or champions.
  e.u32(0), e.u32(0);
  // entity store
  e.u32(1), e.u32(1);
  e.u32(4), e.u32(6);
  if (!legacy) e.u32(10);
  e.u32(2);
  e.u32(0), e.u8(1);
  e.u32(0), e.u32(0), e.u32(PLAIN);
  e.u32(0), e.u32(4), e.u32(0);
  e.point(9000, 18000);
  e.u32(100), e.u32(100), e.zeros(16);
  e.u32(0xFFFFFFFF);
  e.u32(0);
  e.u8(0), e.u8(0), e.u8(0);
  e.u32(0);
  e.zeros(12);
  if (legacy) {
    e.zeros(4);
  } else {
    e.zeros(16);
    // The second buff place. The 16 zero bytes before it are the empty first place, and the 32
    // after it are the last two.
    e.u32(2), e.u32(300), e.zeros(8), e.point(5, 6), e.u32(7), e.tag("RHID");
    e.zeros(32);
    e.u32(0), e.u8(0);
    e.zeros(24);  // knock_rem, knock_ms, seg_dir, move_ticks
    e.zeros(16);  // hide and its timers
    e.u8(0);      // spawned_by
    e.u32(0), e.u8(0), e.point(0, 256), e.u32(0);
    e.zeros(12), e.u8(0), e.u8(0);  // push_target, push_speed, push_active, jumping
    e.u32(9), e.u32(0);
  }
  e.point(0, 0);
  e.u32(1), e.point(1, 2);
  e.u8(1), e.point(3, 4);
  e.u32(0);
  e.u32(1234);
  if (!legacy) e.u32(0);
  // The dead slot feeds its generation and a zero for not alive, and nothing else.
  e.u32(3), e.u8(0);
  // projectiles
  e.u32(1);
  e.u32(1), e.point(10, 20), e.id(0, 0), e.point(30, 40);
  e.u32(5), e.u32(50), e.u32(30), e.u32(0);
  e.u8(1), e.u8(0);
  e.point(0, 0);
  if (!legacy) {
    e.u8(0);
    // The card is fed plus one in 32 bits, so 0xFFFF becomes 0x10000 and cannot be taken for the
    // zero of an absent release.
    e.u32(0x10000), e.u32(2);
    e.tag("BONS"), e.u32(0), e.u32(5);
    // spells, knocks, stuns
    e.u32(0), e.u32(0), e.u32(0);
  }
  e.u32(0);  // spawn queue
  e.u32(1), e.id(0, 0), e.u32(25);
  // Of the death queue only the length is fed, not the entities in it.
  e.u32(2);
  e.tag("XRS1"), e.u32(0xDEADBEEF);
  return e;
}

TEST(StateHashBytes, TinyBattleMatchesAHandWrittenStream) {
  const BattleState s = tiny();
  for (bool legacy : {false, true}) {
    SCOPED_TRACE(legacy ? "legacy" : "current");
    const Bytes e = expected(legacy);
    const StateDigest d = digest_state(s, legacy);
    // The byte count tells a missing or extra member from a wrong value, which the hash alone
    // cannot do.
    EXPECT_EQ(d.bytes, e.b.size());
    EXPECT_EQ(d.hash, e.fnv());
    EXPECT_EQ(hash_state(s, legacy), d.hash);
  }
}

TEST(StateHashBytes, AnEmptyBattleIsTheHeaderAndEmptyLists) {
  BattleState s = bare_state();
  Bytes e;
  e.u32(0);
  // Two crowns, six towers_down flags and six absent towers, one byte each.
  e.zeros(2 + 6 + 6);
  e.u32(0xFFFFFFFF), e.u8(0), e.u32(0xFFFFFFFF), e.u8(0);
  e.u8(0), e.u32(0);
  e.text("{\"state\":0,\"inc\":1}");
  e.zeros(16);
  // For each side an eight-byte mana and the zero lengths of hand and queue.
  for (int side = 0; side < 2; ++side) e.zeros(8 + 4 + 4);
  e.zeros(4 + 8 + 4 + 4);  // free list, team counters, creation counter, slots
  e.zeros(4);              // projectiles
  e.zeros(12);             // spells, knocks, stuns
  e.zeros(4 + 4 + 4);      // spawn queue, hits, death queue
  EXPECT_EQ(hash_state(s, false), e.fnv());
}

}  // namespace

}  // namespace state_hash_bytes_test
