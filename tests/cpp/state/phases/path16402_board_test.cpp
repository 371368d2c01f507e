// The 16402 contact board kept from one pass to the next: a slot whose unit has gone since the
// last build holds the empty body again, and a slot past the last build's holds its new unit's
// body, never a body the last pass added past its slots.
#include <gtest/gtest.h>

#include <memory>

#include "../../battle_support.hpp"
#include "beside_support.hpp"
#include "state/phases/path16402_steps.hpp"

namespace path16402_board_test {

namespace {

using namespace battle_test;

// A fresh match on which the tests put units and bombs by hand. The constructor copies the card
// table, adds a bomb row to the copy and then points the config at it, so the table the state
// started with is left unchanged. The avoidance law set here is what the bomb cases run under.
struct Field {
  BattleState s = Start().must();
  std::uint16_t bomb = 0;

  Field() {
    auto db = std::make_shared<card::CardDb>(*s.config.cards);
    CardDef b = spell_row("Bomb", 0, card::SpellShape::AreaEffect{});
    b.summon_only = true;
    b.collision_radius = 5400;
    bomb = db->push(std::move(b)).value();
    s.config.cards = db;
    s.config.calib.death_bomb_avoidance = DeathBombAvoidance::Client15535StaticBlocker;
  }

  // Returns the slot, not the id, since the board and the masks are indexed by slot. A slot
  // outlives its unit, so a caller that despawns one must not take the number for the same unit
  // later.
  std::uint32_t put(Team team, Vec2 pos) {
    NewEntity e;
    e.team = team;
    e.card = catalogue().knight;
    e.hp = 100;
    e.pos = pos;
    e.radius = 9000;
    e.speed = 900;
    return s.ents.spawn(e).index;
  }

  // A burning bomb, which the pass adds to the board past the slots.
  void drop_bomb(Vec2 at) {
    Spell sp;
    sp.team = Team::Red;
    sp.card = bomb;
    // Both points of the flight are the same, so the bomb has no way to travel and its body
    // belongs at the given spot.
    sp.motion = motion::Flight{at, at, {}, 5000};
    s.spells.push_back(sp);
  }
};

// Compares the bodies field by field. A field added to Body has to be added here too, or a kept
// body that is stale in that field alone would still pass each test below.
bool same(const move16402::Body& a, const move16402::Body& b) {
  return a.heading == b.heading && a.pos == b.pos && a.start == b.start && a.radius == b.radius &&
         a.mass == b.mass && a.offset == b.offset && a.seq == b.seq && a.team == b.team &&
         a.flying == b.flying && a.troop == b.troop && a.alive == b.alive &&
         a.collidable == b.collidable && a.heading_counts == b.heading_counts &&
         a.avoid_static == b.avoid_static && a.group_walker == b.group_walker;
}

enum class Change { Removed, MarkedDead, Reused, Added, AddedAndRemoved, Nothing };

// Each case runs one pass to fill the board, changes the units, and runs a second pass on the kept
// board. That board is held against one a copy of the same state builds with no last pass to lean
// on, and the touched slot is then checked on its own.
TEST(Path16402Board, ASlotGoneSinceTheLastBuildIsEmptiedAndANewOneFilled) {
  struct Case {
    const char* what;
    Change change;
    bool bomb;  // the first pass adds a body past its slots
  } cases[] = {
      {"a unit removed", Change::Removed, false},
      {"a unit marked dead", Change::MarkedDead, false},
      {"a removed unit's slot taken by a new one", Change::Reused, false},
      {"a new slot where the last pass put a bomb", Change::Added, true},
      {"a new slot after a pass without bombs", Change::Added, false},
      {"a new slot, its unit gone again, where the last pass put a bomb", Change::AddedAndRemoved,
       true},
      {"nothing changed, a bomb added", Change::Nothing, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Field f;
    const Arena& a = f.s.arena();
    const std::uint32_t goal = f.put(Team::Red, a.half_to_subtile_center(14, 24));
    const std::uint32_t walker = f.put(Team::Blue, a.half_to_subtile_center(14, 10));
    const std::uint32_t gone = f.put(Team::Blue, a.half_to_subtile_center(16, 11));
    // The target gives the walker somewhere to go, so that the pass has a move for it to compare
    // at the end.
    f.s.ents.target[walker] = f.s.ents.id_of(goal);
    if (c.bomb) f.drop_bomb(a.half_to_subtile_center(20, 16));
    // Counted from the unit store, where a bomb has no slot because it is a spell. With a bomb its
    // body therefore stands at index `slots`, the very index the next new unit takes.
    const std::size_t slots = f.s.ents.len();  // the towers and the three troops
    f.s.phase_path();
    // A reference, so the checks after the second pass read the board as that pass left it.
    const auto& board = f.s.scratch.pass16402.board;
    ASSERT_EQ(board.size(), slots + (c.bomb ? 1 : 0));
    // The radius of 9000 given by `put` is 500 on the board: one board unit is 18 of the store's.
    ASSERT_EQ(board[gone].radius, 500);
    // The second pass has no bomb to add, so the board must drop the extra body or give its place
    // to a new unit.
    f.s.spells.clear();
    // Stays at the third troop's slot unless a unit is made, so the cases that make none check
    // that slot, empty or still filled.
    std::uint32_t fresh = gone;
    switch (c.change) {
      case Change::Removed:
        f.s.ents.despawn(f.s.ents.id_of(gone));
        break;
      case Change::MarkedDead:
        // The unit is not despawned, only its flag is cleared: the build has to go by the flag
        // alone.
        f.s.ents.alive[gone] = false;
        break;
      case Change::Reused:
        f.s.ents.despawn(f.s.ents.id_of(gone));
        fresh = f.put(Team::Red, a.half_to_subtile_center(6, 30));
        // The case is only worth running if the freed slot is handed out again. The new unit has
        // another team and another place, so a body left from the old one would show.
        ASSERT_EQ(fresh, gone);
        break;
      case Change::Added:
        fresh = f.put(Team::Red, a.half_to_subtile_center(6, 30));
        ASSERT_EQ(fresh, slots);
        break;
      case Change::AddedAndRemoved:
        fresh = f.put(Team::Red, a.half_to_subtile_center(6, 30));
        ASSERT_EQ(fresh, slots);
        // The store keeps its new length after the despawn, so the board still has one more slot
        // than before, and that slot must hold the empty body, not the bomb's.
        f.s.ents.despawn(f.s.ents.id_of(fresh));
        break;
      case Change::Nothing:
        break;
    }
    // The same pass over a copy that builds its board from nothing.
    BattleState plain = f.s;
    // The copy is taken after the change and before the second pass, so both states start alike
    // but for what the last pass kept.
    plain.scratch.pass16402 = Pass16402{};
    f.s.phase_path();
    plain.phase_path();
    // With `slots` units before, a new one at index `slots` makes the length `slots + 1`; a reused
    // slot leaves it as it was.
    const std::size_t now = fresh >= slots ? slots + 1 : slots;
    ASSERT_EQ(board.size(), now);
    const auto& want = plain.scratch.pass16402.board;
    ASSERT_EQ(want.size(), now);
    for (std::size_t i = 0; i < now; ++i) {
      SCOPED_TRACE(i);
      EXPECT_TRUE(same(board[i], want[i]));
    }
    if (!f.s.ents.alive[fresh]) {
      EXPECT_TRUE(same(board[fresh], move16402::Body{}));
    } else {
      EXPECT_EQ(board[fresh].radius, 500);
      // The radius is the same for both troops that may have held a reused slot, but the creation
      // number tells the new one from the old.
      EXPECT_EQ(board[fresh].seq, f.s.ents.creation_seq[fresh]);
      EXPECT_TRUE(board[fresh].alive);
    }
    EXPECT_EQ(f.s.ents.pos[walker], plain.ents.pos[walker]);
    EXPECT_EQ(f.s.scratch.moves.at(walker), plain.scratch.moves.at(walker));
  }
}

// The masks kept from one build to the next: a mark whose source has gone since the last build
// is cleared, whether or not the next build marks anything, and a slot added since is unmarked.
TEST(Path16402Board, AMarkOfTheLastBuildGoesWithItsSource) {
  // The order matters: the value is used below as an index into the array of mask columns, so
  // Deflect must stay first, then Warp, AllyBuff and EnemyBuff.
  enum class Source { Deflect, Warp, AllyBuff, EnemyBuff };
  struct Case {
    const char* what;
    Source source;
    bool other;  // the next build marks another unit
    bool added;  // a unit is made between the builds
  } cases[] = {
      {"a deflect ended", Source::Deflect, false, false},
      {"a deflect ended, a warp now", Source::Deflect, true, false},
      {"a warp arrived", Source::Warp, false, false},
      {"a warp arrived, a unit made", Source::Warp, false, true},
      {"an ally-push buff gone", Source::AllyBuff, false, false},
      {"an enemy-push buff gone, a unit made", Source::EnemyBuff, false, true},
      {"an enemy-push buff gone, a deflect now", Source::EnemyBuff, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Field f;
    auto db = std::make_shared<card::CardDb>(*f.s.config.cards);
    BuffDef calm;
    calm.no_pushed_by_ally = c.source == Source::AllyBuff;
    calm.no_pushed_by_enemy = c.source == Source::EnemyBuff;
    db->buffs.push_back(calm);
    // A buff slot names its row counting from one, so the size after the push is the new row's id:
    // as the seventh row, at index 6, it has id 7.
    const auto buff = static_cast<std::uint16_t>(db->buffs.size());
    f.s.config.cards = db;
    const Arena& a = f.s.arena();
    const std::uint32_t marked = f.put(Team::Blue, a.half_to_subtile_center(14, 10));
    const std::uint32_t other = f.put(Team::Red, a.half_to_subtile_center(14, 24));
    const EntityId id = f.s.ents.id_of(marked);
    switch (c.source) {
      case Source::Deflect:
        f.s.deflects.emplace_back(id, f.s.tick + 5);
        break;
      case Source::Warp:
        // The first unit of a run is the one marked as warping. The second is not, which the case
        // with the pair swapped relies on further down.
        f.s.warps.runs.push_back(WarpRun{id, f.s.ents.id_of(other)});
        break;
      case Source::AllyBuff:
      case Source::EnemyBuff:
        // Placed in the slot at index 2, not in the first, so the build has to look through a
        // unit's later slots to find it.
        f.s.ents.buffs_of(marked)[2].id = buff;
        f.s.ents.buffs_of(marked)[2].ms = 1000;
        break;
    }
    const Pass16402& p = f.s.scratch.pass16402;
    p16402::build_masks(f.s);
    // Taken after the first build, which gives the columns their size. The second build may move
    // them when a unit was added, so these pointers are not read again after it.
    const std::uint8_t* column[] = {&p.deflected.at(marked), &p.warping.at(marked),
                                    &p.no_ally_push.at(marked), &p.no_enemy_push.at(marked)};
    // Without a mark here to begin with, finding none after the second build would prove nothing.
    ASSERT_EQ(*column[static_cast<int>(c.source)], 1);
    f.s.deflects.clear();
    f.s.warps.runs.clear();
    f.s.ents.buffs_of(marked)[2] = BuffSlot{};
    // The other unit gets a different kind of mark from the one that ended: a warp after a
    // deflect, a deflect after a buff. The ended column then has no source at all while another
    // has one.
    if (c.other && c.source == Source::Deflect)
      f.s.warps.runs.push_back(WarpRun{f.s.ents.id_of(other), id});
    else if (c.other)
      f.s.deflects.emplace_back(f.s.ents.id_of(other), f.s.tick + 5);
    if (c.added) f.put(Team::Red, a.half_to_subtile_center(6, 30));
    BattleState plain = f.s;
    plain.scratch.pass16402 = Pass16402{};
    p16402::build_masks(f.s);
    p16402::build_masks(plain);
    const Pass16402& want = plain.scratch.pass16402;
    ASSERT_EQ(p.carried.size(), f.s.ents.len());
    EXPECT_EQ(p.carried, want.carried);
    EXPECT_EQ(p.deflected, want.deflected);
    EXPECT_EQ(p.off_board, want.off_board);
    EXPECT_EQ(p.no_ally_push, want.no_ally_push);
    EXPECT_EQ(p.no_enemy_push, want.no_enemy_push);
    EXPECT_EQ(p.warping, want.warping);
    EXPECT_EQ(p.pull, want.pull);
    EXPECT_EQ(p.pull_sources, want.pull_sources);
    // Checked as plain numbers too, since the comparison above would also hold if both builds made
    // the same mistake.
    EXPECT_EQ(
        p.deflected[marked] + p.warping[marked] + p.no_ally_push[marked] + p.no_enemy_push[marked],
        0);
    EXPECT_EQ(p.deflected[other] + p.warping[other], c.other ? 1 : 0);
  }
}

// A body whose unit is in a state that only some units are in: each such column, set alone on
// one unit of a small store, of one too large to be sorted by those columns and of one whose
// slots are mostly empty, takes the body out of contact or off its heading exactly as it should,
// and leaves its neighbour's body alone.
TEST(Path16402Board, ARareStateTellsOnTheBodyWhateverTheStoreSize) {
  // Some of these are set in the unit store, others in the masks or the doomed column. Each is set
  // alone, so a wrong flag on the body points to one column.
  enum class Set {
    Nothing,
    Knock,
    Stagger,
    Deploy,
    Dash,
    Doomed,
    Carried,
    Deflected,
    OffBoard,
    Warping,
    Hooked,
    Tunnelling,
    Leaping,
    Riding,
    Stunned,
    Landing
  };
  struct Case {
    const char* what;
    Set set;
    bool collidable, heading_counts, avoid_static, alive;
  } cases[] = {
      {"nothing", Set::Nothing, true, true, false, true},
      {"knocked back", Set::Knock, false, true, false, true},
      {"waiting in a formation", Set::Stagger, true, false, false, true},
      {"deploying", Set::Deploy, true, false, false, true},
      {"dashing", Set::Dash, false, true, false, true},
      {"doomed", Set::Doomed, true, true, true, true},
      {"carried", Set::Carried, false, true, false, true},
      {"deflecting", Set::Deflected, true, true, true, false},
      {"off the board", Set::OffBoard, false, true, false, true},
      {"warping", Set::Warping, false, true, false, true},
      {"hooked", Set::Hooked, false, true, false, true},
      {"under ground", Set::Tunnelling, false, true, false, true},
      {"leaping", Set::Leaping, false, true, false, true},
      {"riding its neighbour", Set::Riding, false, true, false, true},
      {"stunned", Set::Stunned, false, true, false, true},
      {"landing", Set::Landing, false, true, false, true},
  };
  enum class Store { Small, Large, MostlyEmpty };
  for (const Store store : {Store::Small, Store::Large, Store::MostlyEmpty}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (store == Store::Large         ? ", large store"
                                          : store == Store::MostlyEmpty ? ", mostly empty store"
                                                                        : ""));
      Field f;
      // These laws decide what a state does to a body, so they are fixed here and the table of
      // expected flags holds only under them. The knock of 200 set below lies within the duration
      // of 300.
      Calib& law = f.s.config.calib;
      law.knock_duration_ms = 300;
      law.formation_stagger_wait = StaggerWait::Client16402;
      law.waiting_heading = WaitingHeading::Zeroed;
      law.deploying_heading = DeployingHeading::Zeroed;
      law.deflect_contact = DeflectContact::Hidden;
      law.dying_unit_visibility = DyingUnitVisibility::ClientDoomedStatic;
      law.held_unit_contact = HeldUnitContact::OutOfThePass;
      law.spawn_pathfind_body = SpawnPathfindBody::Untouchable;
      law.jump_landing_scope = JumpLandingScope::Client15535WholeTick;
      const Arena& a = f.s.arena();
      if (store != Store::Small)
        for (int k = 0; k < (store == Store::Large ? 600 : 100); ++k) {
          const std::uint32_t u = f.put(Team::Red, a.half_to_subtile_center(2 + k % 30, 30));
          // Only the flag is cleared, because a despawned slot would go to the next `put` and the
          // store would never fill with empty slots.
          if (store == Store::MostlyEmpty) f.s.ents.alive[u] = false;
        }
      const std::uint32_t unit = f.put(Team::Blue, a.half_to_subtile_center(14, 10));
      const std::uint32_t next = f.put(Team::Blue, a.half_to_subtile_center(16, 10));
      Entities& e = f.s.ents;
      // A unit that is still deploying has a heading that does not count, so both are first
      // brought to rest. Otherwise the case with nothing set, and the neighbour in each case,
      // would fail.
      for (const std::uint32_t i : {unit, next}) {
        e.deploy_ms[i] = 0;
        e.attack_phase[i] = AttackPhase::Idle;
      }
      const std::size_t n = e.len();
      Pass16402& p = f.s.scratch.pass16402;
      // The board is built here without the rest of the phase, so the doomed column must be sized
      // by hand before a case writes to it.
      f.s.scratch.path_doomed.assign(n, 0);
      // Must come before the switch: it sizes the mask columns the cases write to, and run
      // afterwards it would clear marks that have no source in the state.
      p16402::build_masks(f.s);
      switch (c.set) {
        case Set::Nothing:
          break;
        case Set::Knock:
          e.knock_ms[unit] = 200;
          break;
        case Set::Stagger:
          e.stagger_ms[unit] = 200;
          break;
        case Set::Deploy:
          e.deploy_ms[unit] = 200;
          break;
        case Set::Dash:
          e.dash_state[unit] = DashState::Dashing;
          break;
        case Set::Doomed:
          f.s.scratch.path_doomed[unit] = 1;
          break;
        case Set::Carried:
          p.carried[unit] = 1;
          break;
        case Set::Deflected:
          p.deflected[unit] = 1;
          break;
        case Set::OffBoard:
          p.off_board[unit] = 1;
          break;
        case Set::Warping:
          p.warping[unit] = 1;
          break;
        case Set::Hooked:
          e.hooked_by[unit] = e.id_of(next);
          break;
        case Set::Tunnelling:
          e.tunnel_dest[unit] = e.pos[next];
          break;
        case Set::Leaping:
          e.jumping[unit] = true;
          break;
        case Set::Riding:
          e.attached_to[unit] = e.id_of(next);
          break;
        case Set::Stunned:
          e.stun_ms[unit] = 200;
          break;
        case Set::Landing:
          e.landed_at[unit] = f.s.tick + 1;
          break;
      }
      p16402::build_board(f.s);
      // No spell is on the field, so the board has the unit slots and nothing past them.
      ASSERT_EQ(p.board.size(), n);
      const move16402::Body& b = p.board[unit];
      EXPECT_EQ(b.collidable, c.collidable);
      EXPECT_EQ(b.heading_counts, c.heading_counts);
      EXPECT_EQ(b.avoid_static, c.avoid_static);
      EXPECT_EQ(b.alive, c.alive);
      EXPECT_EQ(b.radius, 500);
      // The hook and the ride name this neighbour and the tunnel leads to its point, so it would
      // show a state put on the wrong one of the two.
      const move16402::Body& quiet = p.board[next];
      EXPECT_TRUE(quiet.collidable && quiet.heading_counts && quiet.alive && !quiet.avoid_static);
    }
  }
}

// The board a build keeps from the last is, body for body, the one a build from nothing makes:
// checked every few ticks of settling and packed crowds and of random matches, with plays.
TEST(Path16402Board, AKeptBoardIsTheOneBuiltAfresh) {
  struct Case {
    const char* what;
    beside_test::Battle battle;
    std::uint32_t ticks;
    bool keeps;  // enough units stand for the build to keep their bodies
  } cases[] = {
      {"a settling crowd", beside_test::melee_rows(40), 240, true},
      {"a packed crowd", beside_test::melee_rows(160), 120, true},
      {"a random match", beside_test::random_match(beside_test::roster(), 5), 600, false},
  };
  // Not const, since each battle is stepped in place.
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    beside_test::Stream rng{0x6b3e};
    std::size_t kept = 0;
    for (std::uint32_t k = 0; k < c.ticks && !c.battle.state->outcome; ++k) {
      // Plays fall on every tenth step and checks on every seventh, so the two meet only at steps
      // 0, 70, 140 and so on; the other checks see a board some steps after a play.
      const auto cmds = k % 10 == 0 ? beside_test::plays(c.battle, rng, {})
                                    : std::vector<beside_test::HostCommand>{};
      step(c.battle, cmds, 1);
      if (k % 7 != 0) continue;
      BattleState& s = *c.battle.state;
      // Read before the builds below, while it still tells of the battle's own last build.
      kept += s.scratch.pass16402.kept.whole ? 1 : 0;
      // Copied after the step, so both builds read the same units. The battle's own board is
      // rebuilt as well, and its next step goes on from that one.
      BattleState fresh = s;
      fresh.scratch.pass16402 = Pass16402{};
      for (BattleState* b : {&s, &fresh}) {
        p16402::build_masks(*b);
        p16402::build_board(*b);
      }
      const auto& board = s.scratch.pass16402.board;
      const auto& want = fresh.scratch.pass16402.board;
      ASSERT_EQ(board.size(), want.size()) << "tick " << s.tick;
      for (std::size_t i = 0; i < want.size(); ++i)
        ASSERT_TRUE(same(board[i], want[i])) << "tick " << s.tick << ", slot " << i;
    }
    // Shows that the crowds did take the kept way at some check, without which equal boards would
    // say little about it, and that the random match never did at one.
    EXPECT_EQ(kept > 0, c.keeps);
  }
}

}  // namespace

}  // namespace path16402_board_test
