/*
 * Exercises Entities, which keeps each entity as one row across many parallel columns and names it
 * by row index and generation. The tests spawn and despawn units, then check how rows are reused,
 * which sequence numbers they get and that stale ids stop matching. Many of them write columns
 * directly after spawning to reach states that spawn does not set up. The visitor-based tests walk
 * the columns generically, so their fixed counts must change along with the set of members. The
 * last tests check the hold rule and the filtered index sequences, which skip dead rows.
 */
#include "core/entity.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "state/held.hpp"

namespace entity_test {

using namespace skirmosim;
using state::FullStopBuff;

namespace {

// Builds a spawn request with mostly non-zero values, so that a column left unset by spawn stands
// out. Tests change the returned copy where they need another radius or a flier.
NewEntity unit(Team team, std::uint16_t card = 7, Vec2 pos = {1000, 2000}) {
  NewEntity n;
  n.team = team;
  n.kind = EntityKind::Troop;
  n.card = card;
  n.level = 11;
  n.spawn_tick = 42;
  n.pos = pos;
  n.hp = 500;
  n.shield = 50;
  n.damage = 90;
  n.death_damage = 10;
  n.radius = 9000;
  n.mass = 6;
  n.speed = 60;
  n.flying = false;
  n.deploy_ms = 1000;
  return n;
}

TEST(Entities, FirstSpawnsAndCounters) {
  Entities e;
  EXPECT_EQ(e.len(), 0u);
  EXPECT_TRUE(std::ranges::empty(e.live_indices()));
  EXPECT_EQ(e.spawn(unit(Team::Blue)), (EntityId{0, 0}));
  EXPECT_EQ(e.spawn(unit(Team::Red)), (EntityId{1, 0}));
  EXPECT_EQ(e.spawn(unit(Team::Blue)), (EntityId{2, 0}));
  // team_seq counts within a team, so the second Blue unit gets 1, while creation_seq counts
  // across both teams.
  EXPECT_EQ(e.team_seq, (std::vector<std::uint32_t>{0, 0, 1}));
  EXPECT_EQ(e.creation_seq, (std::vector<std::uint32_t>{0, 1, 2}));
  EXPECT_EQ(e.team_counter, (std::array<std::uint32_t, 2>{2, 1}));
  EXPECT_EQ(e.creation_counter, 3u);
  EXPECT_EQ(e.uid(0), 0);
  EXPECT_EQ(e.uid(1), 1);
  EXPECT_EQ(e.uid(2), 2);
  // Each row owns four consecutive buff slots: 3 rows * 4 = 12.
  EXPECT_EQ(e.buffs.size(), 12u);
}

TEST(Entities, SpawnValues) {
  Entities e;
  e.spawn(unit(Team::Blue, 7, {1000, 2000}));
  e.spawn(unit(Team::Red, 9, {-5, 7}));
  // The two teams start out facing opposite ways along y.
  EXPECT_EQ(e.facing[0], (Vec2{0, 256}));
  EXPECT_EQ(e.facing[1], (Vec2{0, -256}));
  EXPECT_EQ(e.chase_last_pos[1], (Vec2{-5, 7}));
  // The source column starts as the unit's own card, and last_plan_tick below starts as its spawn
  // tick, 42.
  EXPECT_EQ(e.source[1], 9);
  EXPECT_EQ(e.last_plan_tick[0], 42u);
  EXPECT_EQ(e.max_hp[0], 500);
  EXPECT_EQ(e.hp[0], 500);
  EXPECT_EQ(e.mass[0], 6);
  EXPECT_EQ(e.deploy_ms[0], 1000);
  EXPECT_EQ(e.lane_window_end[0], 0u);
  EXPECT_EQ(e.attack_phase[0], AttackPhase::Idle);
  EXPECT_EQ(e.dash_state[0], DashState::None);
  EXPECT_EQ(e.hide[0], HideState::Up);
  EXPECT_FALSE(e.target[0]);
}

TEST(Entities, ReuseIsLastFreedFirstWithGenerations) {
  Entities e;
  std::vector<EntityId> ids;
  for (int k = 0; k < 7; ++k) ids.push_back(e.spawn(unit(k % 2 ? Team::Red : Team::Blue)));
  EXPECT_TRUE(e.despawn(ids[3]));
  EXPECT_TRUE(e.despawn(ids[5]));
  EXPECT_FALSE(e.despawn(ids[5]));  // a second removal changes nothing
  // The free list works as a stack: 5 was freed last, so the next spawn takes row 5 and the one
  // after it row 3, each with its generation raised to 1.
  EXPECT_EQ(e.free, (std::vector<std::uint32_t>{3, 5}));
  EXPECT_FALSE(e.is_alive(ids[3]));

  const EntityId a = e.spawn(unit(Team::Blue));
  const EntityId b = e.spawn(unit(Team::Blue));
  EXPECT_EQ(a, (EntityId{5, 1}));
  EXPECT_EQ(b, (EntityId{3, 1}));
  EXPECT_EQ(e.len(), 7u);
  EXPECT_FALSE(e.is_alive(ids[3]));  // stale for good after reuse
  EXPECT_FALSE(e.is_alive(ids[5]));
  EXPECT_TRUE(e.is_alive(a));
  EXPECT_FALSE(e.is_alive(EntityId{99, 0}));
  EXPECT_FALSE(e.despawn(EntityId{99, 0}));
  // Sequence numbers are not reused with the row. The first seven spawns took 0 to 6, so these two
  // get 7 and 8.
  EXPECT_EQ(e.creation_seq[5], 7u);
  EXPECT_EQ(e.creation_seq[3], 8u);
}

TEST(Entities, DespawnClearsTargetAndRouteKeepingStorage) {
  Entities e;
  const EntityId a = e.spawn(unit(Team::Blue));
  const EntityId b = e.spawn(unit(Team::Red));
  e.target[0] = b;
  e.route[0] = {{1, 1}, {2, 2}, {3, 3}};
  // Despawn must empty the route without giving up its buffer, so the capacity is noted here for
  // comparison.
  const std::size_t cap = e.route[0].capacity();
  e.hp[0] = 17;
  EXPECT_TRUE(e.despawn(a));
  EXPECT_FALSE(e.target[0]);
  EXPECT_TRUE(e.route[0].empty());
  EXPECT_EQ(e.route[0].capacity(), cap);
  EXPECT_EQ(e.hp[0], 17);  // other columns keep their values until reuse
}

// Gives one row of every column a value that differs from the empty one.
struct Dirty {
  std::uint32_t i;
  // Chooses the filler by type. A type without a branch gets T{}, which may equal the empty value,
  // so a new column type needs its own branch for the reuse test to tell anything.
  template <class T>
  static T value() {
    if constexpr (std::is_same_v<T, Flag>) {
      return true;
    } else if constexpr (std::is_enum_v<T>) {
      return static_cast<T>(1);
    } else if constexpr (std::is_integral_v<T>) {
      return static_cast<T>(7);
    } else if constexpr (std::is_same_v<T, Vec2>) {
      return Vec2{5, -5};
    } else if constexpr (std::is_same_v<T, EntityId>) {
      return EntityId{9, 9};
    } else if constexpr (std::is_same_v<T, EnchantSlot>) {
      return EnchantSlot{{1, 2}, 3, 4, 5, 6};
    } else {
      return T{};
    }
  }
  template <class Col>
  void operator()(std::string_view, Col& col) const {
    using T = typename Col::value_type;
    if constexpr (std::is_same_v<T, BuffSlot>) {
      // The buff column holds four entries per row, so all four slots of row i are filled rather
      // than one element.
      for (BuffSlot& s : status::slots_of(col, i)) s = BuffSlot{3, 4, 5, 6, Vec2{1, 1}, 7, 8, true};
    } else if constexpr (std::is_same_v<T, std::vector<EntityId>> ||
                         std::is_same_v<T, std::vector<Vec2>>) {
      // Vectors have a value_type as well, so they must be handled before the optional branch,
      // which would try to assign a single element to the whole list.
      col[i].emplace_back(value<typename T::value_type>());
    } else if constexpr (requires { typename T::value_type; } && !std::is_same_v<T, Vec2>) {
      // Assigning a contained value makes the optional non-empty. Vec2 is kept out of this branch
      // so that it takes the plain assignment below.
      col[i] = value<typename T::value_type>();  // optional columns
    } else {
      col[i] = value<T>();
    }
  }
};

// For each column of the used store, looks up the column of the same name in the fresh store and
// compares row i with the fresh store's row 0.
struct Compare {
  const Entities* fresh;
  std::uint32_t i;
  // Points at the caller's counter, so the const call operator can raise it and the total outlives
  // this visitor.
  int* checked;
  template <class Col>
  void operator()(std::string_view name, const Col& col) const {
    // These two depend on how many spawns came before, so they rightly differ between the stores.
    if (name == "team_seq" || name == "creation_seq") return;
    fresh->visit_row_columns([&](std::string_view other, const auto& fcol) {
      // The inner lambda is instantiated for the type of every visited column, so the comparison
      // is compiled only where both types match.
      if constexpr (std::is_same_v<std::remove_cvref_t<decltype(fcol)>, Col>) {
        if (other != name) return;
        ++*checked;
        if constexpr (std::is_same_v<typename Col::value_type, BuffSlot>) {
          // In the used store the slots of row i start at 4 * i; the fresh store has one row, so
          // its slots are 0 to 3.
          for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(col[4 * i + k], fcol[k]) << name;
        } else {
          EXPECT_TRUE(col[i] == fcol[0]) << name;
        }
      }
    });
  }
};

TEST(Entities, ReusedRowShowsNothingOfItsPreviousOccupant) {
  Entities used;
  used.spawn(unit(Team::Blue));
  const EntityId victim = used.spawn(unit(Team::Red));
  // The despawn that follows must still find the victim alive, so the visited columns cannot
  // include generation, which Dirty would overwrite.
  used.visit_row_columns(Dirty{victim.index});
  ASSERT_TRUE(used.despawn(victim));
  const EntityId again = used.spawn(unit(Team::Blue, 3, {8, 9}));
  ASSERT_EQ(again.index, victim.index);

  Entities fresh;
  fresh.spawn(unit(Team::Blue, 3, {8, 9}));
  // Every column of the reused row equals a freshly appended row, the counters aside.
  int checked = 0;
  used.visit_row_columns(Compare{&fresh, again.index, &checked});
  // Guards against columns that silently find no partner by name and type. Update it when a row
  // column is added or removed.
  EXPECT_EQ(checked, 97);
  // The Blue unit in row 0 took 0, so this one is the second of its team.
  EXPECT_EQ(used.team_seq[again.index], 1u);
}

TEST(Entities, MembersInStoredOrderAndColumnsOfOneLength) {
  Entities e;
  for (int k = 0; k < 3; ++k) e.spawn(unit(Team::Red));
  std::vector<std::string> names;
  std::set<std::size_t> lengths;
  e.visit_members([&](std::string_view name, const auto& m) {
    names.emplace_back(name);
    using M = std::remove_cvref_t<decltype(m)>;
    // Selects the vectors: a std::array also has size() but no allocator_type.
    if constexpr (requires {
                    m.size();
                    typename M::allocator_type;
                  }) {
      // The free list grows with despawns, not with rows, so its length says nothing here.
      if (name == "free") return;
      // Buffs are counted in rows, 12 / 4 = 3. Collecting into a set means that one column of
      // another length adds a second element and fails the last check.
      lengths.insert(name == "buffs" ? m.size() / 4 : m.size());
    }
  });
  ASSERT_EQ(names.size(), 104u);
  EXPECT_EQ(names[0], "generation");
  EXPECT_EQ(names[4], "creation_counter");
  EXPECT_EQ(names[5], "team");
  EXPECT_EQ(names[29], "buffs");
  EXPECT_EQ(names[92], "source");
  EXPECT_EQ(names[103], "avoid_offset");
  EXPECT_EQ(lengths, (std::set<std::size_t>{3}));
}

TEST(Entities, CounterOverflowFaultsGenerationWraps) {
  Entities e;
  // A team counter at its maximum must throw rather than wrap, because wrapping would hand out
  // sequence numbers already used.
  e.team_counter[1] = std::numeric_limits<std::uint32_t>::max();
  EXPECT_THROW(e.spawn(unit(Team::Red)), Fault);

  Entities g;
  g.spawn(unit(Team::Blue));
  g.generation[0] = std::numeric_limits<std::uint32_t>::max();
  // The id has to carry the generation just written, or despawn would treat it as stale. Raising
  // the maximum by one wraps to 0, so the next spawn returns {0, 0}.
  ASSERT_TRUE(g.despawn(EntityId{0, std::numeric_limits<std::uint32_t>::max()}));
  EXPECT_EQ(g.spawn(unit(Team::Blue)), (EntityId{0, 0}));
}

TEST(Entities, InAirAndAttached) {
  Entities e;
  NewEntity f = unit(Team::Blue);
  f.flying = true;
  e.spawn(f);
  e.spawn(unit(Team::Blue));
  EXPECT_TRUE(e.in_air(0));
  // Any remaining grounded time brings a flier down: 1 ms is enough.
  e.grounded_ms[0] = 1;
  EXPECT_FALSE(e.in_air(0));
  EXPECT_FALSE(e.in_air(1));

  EXPECT_FALSE(e.attached(1));
  // Being attached depends on the carrier being alive under exactly this id, so a wrong generation
  // or the carrier's despawn ends it without this column being touched.
  e.attached_to[1] = EntityId{0, 0};
  EXPECT_TRUE(e.attached(1));
  e.attached_to[1] = EntityId{0, 1};  // wrong generation
  EXPECT_FALSE(e.attached(1));
  e.attached_to[1] = EntityId{0, 0};
  e.despawn(EntityId{0, 0});
  EXPECT_FALSE(e.attached(1));
  EXPECT_FALSE(e.attached(50));  // beyond the column
  // A row that does not exist is an error here, while attached() above just answers false.
  EXPECT_THROW(e.in_air(50), Fault);
}

TEST(Entities, Held) {
  // Buff rows: 0 speed -100, 1 hit speed -100, 2 speed -60, 3 speed -50, 4 speed +200,
  // 5 speed -100 and hit speed -100.
  std::vector<BuffDef> table(6);
  table[0].speed_pct = -100;
  table[1].hit_speed_pct = -100;
  table[2].speed_pct = -60;
  table[3].speed_pct = -50;
  table[4].speed_pct = 200;
  table[5].speed_pct = -100;
  // Lies beyond -100 and still counts as a full stop in the case where one row slows both.
  table[5].hit_speed_pct = -120;
  struct Case {
    const char* what;
    std::int32_t stun_ms;
    std::array<std::uint16_t, 4> ids;  // slot ids (row + 1)
    bool stun_timer, speed_and_hit;
  };
  // Each slot is judged alone: -60 and -50 would sum to -110, yet neither reaches -100, and +200
  // does not cancel a -100 in another slot. The two stops may come from different slots. With six
  // rows the valid ids run from 1 to 6, and 0 marks an empty slot.
  const Case cases[] = {
      {"stunned", 1, {0, 0, 0, 0}, true, true},
      {"nothing", 0, {0, 0, 0, 0}, false, false},
      {"speed -100 only", 0, {1, 0, 0, 0}, true, false},
      {"speed -100 and hit -100 in two slots", 0, {1, 2, 0, 0}, true, true},
      {"one row slowing both", 0, {0, 0, 0, 6}, true, true},
      {"-60 and -50 do not add up", 0, {3, 4, 0, 0}, false, false},
      {"+200 beside -100 still holds", 0, {5, 1, 0, 0}, true, false},
      {"id beyond the table is ignored", 0, {7, 0, 99, 0}, false, false},
  };
  for (const Case& c : cases) {
    Entities e;
    e.spawn(unit(Team::Blue));
    e.stun_ms[0] = c.stun_ms;
    for (int k = 0; k < 4; ++k) e.buffs[k].id = c.ids[k];
    // The first two modes need a stun or a speed stop. SpeedAndHitSpeedZero needs both speeds
    // stopped, or a stun, which is why a case has two expectations for three calls.
    EXPECT_EQ(state::held_under(e, table, 0, FullStopBuff::StunTimer), c.stun_timer) << c.what;
    EXPECT_EQ(state::held_under(e, table, 0, FullStopBuff::BuffOnly), c.stun_timer) << c.what;
    EXPECT_EQ(state::held_under(e, table, 0, FullStopBuff::SpeedAndHitSpeedZero), c.speed_and_hit)
        << c.what;
  }
}

TEST(Entities, LiveSequences) {
  Entities e;
  for (int k = 0; k < 3; ++k) e.spawn(unit(k == 1 ? Team::Red : Team::Blue));
  e.despawn(EntityId{1, 0});
  std::vector<std::uint32_t> live(e.live_indices().begin(), e.live_indices().end());
  EXPECT_EQ(live, (std::vector<std::uint32_t>{0, 2}));

  // A rider on a live carrier, a rider whose carrier died, an enchanted unit.
  for (int k = 0; k < 3; ++k) e.spawn(unit(Team::Red));  // rows 1, 3, 4
  e.attached_to[3] = EntityId{0, 0};
  e.attached_to[4] = EntityId{2, 0};
  // Row 4 keeps its carrier id, but that id is now dead, so row 4 drops out of the riders. Row 2
  // also vanishes from each sequence below.
  e.despawn(EntityId{2, 0});
  e.enchant[1] = EnchantSlot{{0, 0}, 5, 1, 0, -1};
  // Copies a sequence into a vector, so that contents and order are compared together.
  auto collect = [](auto&& r) { return std::vector<std::uint32_t>(r.begin(), r.end()); };
  EXPECT_EQ(collect(entity::riders(e)), (std::vector<std::uint32_t>{3}));
  EXPECT_EQ(collect(entity::enchanted(e)), (std::vector<std::uint32_t>{1}));
  e.kind[3] = EntityKind::Building;
  EXPECT_EQ(collect(entity::of_kind(e, EntityKind::Troop)), (std::vector<std::uint32_t>{0, 1, 4}));
  EXPECT_EQ(collect(entity::with_card(e, [](std::uint16_t c) { return c == 7; })),
            (std::vector<std::uint32_t>{0, 1, 3, 4}));
}

TEST(Entities, PoisonCandidates) {
  Entities e;
  // Rows are numbered in call order, which is what the expected lists refer to.
  auto at = [&](Team t, Vec2 p, std::int32_t r, bool flying) {
    NewEntity n = unit(t, 1, p);
    n.radius = r;
    n.flying = flying;
    e.spawn(n);
  };
  at(Team::Red, {0, 0}, 1000, false);     // 0: inside
  at(Team::Red, {5000, 0}, 1000, false);  // 1: touching (4000 + 1000)
  at(Team::Red, {5001, 0}, 1000, false);  // 2: just out
  at(Team::Blue, {0, 0}, 1000, false);    // 3: own side
  at(Team::Red, {100, 0}, 1000, true);    // 4: flier
  at(Team::Red, {200, 0}, 1000, false);   // 5: no hitpoints
  e.hp[5] = 0;
  at(Team::Red, {300, 0}, 1000, true);  // 6: grounded flier
  e.grounded_ms[6] = 50;
  auto collect = [](auto&& r) { return std::vector<std::uint32_t>(r.begin(), r.end()); };
  // Reach is the area radius plus the unit's own radius, edge included: 4000 + 1000 admits a
  // distance of 5000 but not 5001. With the flags false, true only units on the ground count,
  // including the grounded flier in row 6; true, false leaves only the one in the air.
  EXPECT_EQ(collect(entity::poison_candidates(e, Team::Blue, {0, 0}, 4000, false, true)),
            (std::vector<std::uint32_t>{0, 1, 6}));
  EXPECT_EQ(collect(entity::poison_candidates(e, Team::Blue, {0, 0}, 4000, true, false)),
            (std::vector<std::uint32_t>{4}));
}

}  // namespace

}  // namespace entity_test
