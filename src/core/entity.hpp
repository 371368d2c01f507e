#pragma once
// The entity store: one growable column per attribute, one row per entity index. Rows are never
// removed; a freed row goes on a last-in-first-out free list and is reused with its generation
// advanced. The member order below is a stored contract: snapshots and the state hash walk the
// members in this order.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/fixed.hpp"
#include "core/flag.hpp"
#include "core/lib.hpp"
#include "core/status.hpp"

namespace skirmosim::entity {

enum class EntityKind : std::uint8_t { Troop = 0, Building = 1, KingTower = 2, PrincessTower = 3 };
enum class AttackPhase : std::uint8_t { Idle = 0, Windup = 1, Cooldown = 2 };
enum class HideState : std::uint8_t { Up = 0, Hidden = 1, Rising = 2 };
enum class DashState : std::uint8_t { None = 0, Standing = 1, Dashing = 2 };

inline constexpr bool is_crown_tower(EntityKind k) { return k >= EntityKind::KingTower; }

// The enchantment an entity carries.
struct EnchantSlot {
  EntityId source;
  std::uint16_t card = 0;
  std::int32_t level = 0;
  std::uint32_t count = 0;     // attacks made since the enchantment
  std::int32_t finish_ms = 0;  // time left after the source died; -1 while it lives
  friend bool operator==(const EnchantSlot&, const EnchantSlot&) = default;
};

// What a new row needs from its creator; every other column starts empty.
struct NewEntity {
  Team team = Team::Blue;
  EntityKind kind = EntityKind::Troop;
  std::uint16_t card = 0;
  std::int32_t level = 0;
  std::uint32_t spawn_tick = 0;
  Vec2 pos;
  std::int32_t hp = 0;
  std::int32_t shield = 0;
  std::int32_t damage = 0;
  std::int32_t death_damage = 0;
  std::int32_t radius = 0;
  std::optional<std::int32_t> mass;
  std::int32_t speed = 0;
  bool flying = false;
  std::int32_t deploy_ms = 0;
};

// What a standing row holds in a column while nothing it does is under way: the idle tick runs
// only over towers at rest, and the full tick must leave such a row as it stands.
enum class AtRest : std::uint8_t {
  Blank,    // the value a new row starts with: nothing of the kind under way
  Own,      // the row's own standing value, which a tick at rest reads and leaves as it is
  Checked,  // a rule of its own, which the idle gate names (state/tick.cpp)
};

// A member of the store as its visitors see it: the name snapshots and refusals give it, and what
// it holds at rest. Reads as its name.
struct Column {
  std::string_view name;
  AtRest rest;
  constexpr operator std::string_view() const { return name; }
};

class Entities;

// Ascending indices of the live rows, read lazily from the `alive` column.
class LiveRange {
 public:
  class iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::uint32_t;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    iterator(const FlagColumn* alive, std::size_t i) : alive_(alive), i_(i) { skip(); }
    std::uint32_t operator*() const { return static_cast<std::uint32_t>(i_); }
    iterator& operator++() {
      ++i_;
      skip();
      return *this;
    }
    iterator operator++(int) {
      iterator t = *this;
      ++*this;
      return t;
    }
    friend bool operator==(const iterator& a, const iterator& b) { return a.i_ == b.i_; }

   private:
    void skip() {
      while (i_ < alive_->size() && !(*alive_)[i_]) ++i_;
    }
    const FlagColumn* alive_ = nullptr;
    std::size_t i_ = 0;
  };

  explicit LiveRange(const FlagColumn& alive) : alive_(&alive) {}
  iterator begin() const { return iterator(alive_, 0); }
  iterator end() const { return iterator(alive_, alive_->size()); }

 private:
  const FlagColumn* alive_;
};

// The live indices that satisfy a predicate pred(index), lazily and in ascending order.
template <class Pred>
class LiveFiltered {
 public:
  class iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::uint32_t;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    iterator(LiveRange::iterator it, LiveRange::iterator end, const Pred* pred)
        : it_(it), end_(end), pred_(pred) {
      skip();
    }
    std::uint32_t operator*() const { return *it_; }
    iterator& operator++() {
      ++it_;
      skip();
      return *this;
    }
    iterator operator++(int) {
      iterator t = *this;
      ++*this;
      return t;
    }
    friend bool operator==(const iterator& a, const iterator& b) { return a.it_ == b.it_; }

   private:
    void skip() {
      while (it_ != end_ && !(*pred_)(*it_)) ++it_;
    }
    LiveRange::iterator it_, end_;
    const Pred* pred_ = nullptr;
  };

  LiveFiltered(LiveRange live, Pred pred) : live_(live), pred_(std::move(pred)) {}
  iterator begin() const { return iterator(live_.begin(), live_.end(), &pred_); }
  iterator end() const { return iterator(live_.end(), live_.end(), &pred_); }

 private:
  LiveRange live_;
  Pred pred_;
};

// The most rows a table holds: far above any battle's count, and what a load takes back. A spawn
// that finds no free row in a table this long makes none and throws TableFull.
inline constexpr std::size_t CAPACITY = std::size_t{1} << 16;
struct TableFull {};

class Entities {
 public:
  // ---- members, in the stored order ----
  std::vector<std::uint32_t> generation;  //  1
  FlagColumn alive;                       //  2
  std::vector<std::uint32_t> free;        //  3 freed rows; the last pushed is reused first
  std::array<std::uint32_t, 2> team_counter{0, 0};  //  4 creations per side, indexed by Team
  std::uint32_t creation_counter = 0;               //  5 creations, both sides

  std::vector<Team> team;                              //  6
  std::vector<EntityKind> kind;                        //  7
  std::vector<std::uint16_t> card;                     //  8
  std::vector<std::int32_t> level;                     //  9
  std::vector<std::uint32_t> team_seq;                 // 10
  std::vector<std::uint32_t> spawn_tick;               // 11
  std::vector<std::uint32_t> creation_seq;             // 12
  std::vector<Vec2> pos;                               // 13
  std::vector<std::int32_t> hp;                        // 14
  std::vector<std::int32_t> max_hp;                    // 15
  std::vector<std::int32_t> shield;                    // 16
  std::vector<std::int32_t> damage;                    // 17
  std::vector<std::int32_t> death_damage;              // 18
  std::vector<std::int32_t> radius;                    // 19
  std::vector<std::optional<std::int32_t>> mass;       // 20
  std::vector<std::int32_t> speed;                     // 21
  FlagColumn flying;                                   // 22
  std::vector<std::optional<EntityId>> target;         // 23
  FlagColumn target_locked;                            // 24
  std::vector<AttackPhase> attack_phase;               // 25
  std::vector<std::int32_t> attack_ms;                 // 26
  std::vector<std::int32_t> attack_load_ms;            // 27
  std::vector<std::int32_t> deploy_ms;                 // 28
  std::vector<std::int32_t> stun_ms;                   // 29
  std::vector<BuffSlot> buffs;                         // 30 four per row: 4i .. 4i+3
  FlagColumn retarget_on_resume;                       // 31
  std::vector<std::int16_t> retarget_wait;             // 32
  FlagColumn target_doomed;                            // 33
  std::vector<std::optional<EntityId>> fired_at;       // 34
  FlagColumn launched_beyond;                          // 35
  std::vector<std::uint8_t> life_state;                // 36
  std::vector<std::int32_t> life_ms;                   // 37
  std::vector<std::optional<EntityId>> life_target;    // 38
  std::vector<std::uint32_t> life_n;                   // 39
  std::vector<std::uint32_t> reveal_from;              // 40
  std::vector<std::int32_t> mana_ms;                   // 41
  std::vector<std::optional<EntityId>> attached_to;    // 42
  std::vector<Vec2> attach_offset;                     // 43
  std::vector<std::uint8_t> attack_seq;                // 44
  std::vector<std::uint8_t> enchant_state;             // 45
  std::vector<std::int32_t> enchant_ms;                // 46
  std::vector<std::vector<EntityId>> enchant_picks;    // 47
  std::vector<std::optional<EnchantSlot>> enchant;     // 48
  std::vector<std::int32_t> parry_ms;                  // 49
  std::vector<std::uint32_t> idle_back;                // 50
  std::vector<std::optional<EntityId>> chase_dropped;  // 51
  std::vector<std::optional<EntityId>> chase_inside;   // 52
  std::vector<Vec2> chase_last_pos;                    // 53
  FlagColumn chase_lane_walk;                          // 54
  std::vector<std::uint8_t> load_hold;                 // 55
  std::vector<std::uint32_t> landed_at;                // 56
  std::vector<std::uint8_t> combo_ix;                  // 57
  std::vector<std::uint8_t> spawn_lane;                // 58
  std::vector<std::uint32_t> lane_window_end;          // 59
  std::vector<std::int32_t> stagger_ms;                // 60
  std::vector<Vec2> death_slide_centre;                // 61
  std::vector<std::int32_t> death_slide_radius;        // 62
  std::vector<std::uint32_t> death_slide_until;        // 63
  std::vector<Vec2> death_slide_end;                   // 64
  std::vector<std::uint32_t> kamikaze_from;            // 65
  std::vector<std::uint32_t> acquirable_from;          // 66
  std::vector<DashState> dash_state;                   // 67
  std::vector<std::uint32_t> dash_mark;                // 68
  std::vector<Vec2> dash_goal;                         // 69
  std::vector<std::optional<EntityId>> dash_target;    // 70
  FlagColumn dash_blocked;                             // 71
  std::vector<std::uint32_t> dash_immune_until;        // 72
  std::vector<std::int32_t> special_ms;                // 73
  std::vector<std::optional<EntityId>> special_on;     // 74
  std::vector<std::optional<EntityId>> hooked_by;      // 75
  FlagColumn drag_idle;                                // 76
  std::vector<std::optional<Vec2>> tunnel_dest;        // 77
  std::vector<std::int32_t> grounded_ms;               // 78
  FlagColumn cloned;                                   // 79
  std::vector<Vec2> knock_rem;                         // 80
  std::vector<Vec2> push_applied;                      // 81
  std::vector<std::int32_t> push_neighbours;           // 82
  std::vector<std::int32_t> knock_ms;                  // 83
  std::vector<Vec2> push_target;                       // 84
  std::vector<std::int32_t> push_speed;                // 85
  FlagColumn push_active;                              // 86
  FlagColumn jumping;                                  // 87
  std::vector<HideState> hide;                         // 88
  std::vector<std::int32_t> hide_ms;                   // 89
  std::vector<std::int32_t> spawn_ms;                  // 90
  std::vector<std::int32_t> spawn_wave_left;           // 91
  std::vector<std::optional<EntityId>> spawned_by;     // 92
  std::vector<std::uint16_t> source;                   // 93
  std::vector<std::int32_t> charge_progress;           // 94
  FlagColumn charged;                                  // 95
  std::vector<Vec2> move_frac;                         // 96
  std::vector<std::vector<Vec2>> route;                // 97
  std::vector<std::optional<Vec2>> route_goal;         // 98
  std::vector<std::uint32_t> last_plan_tick;           // 99
  std::vector<Vec2> seg_dir;                           // 100
  std::vector<std::uint32_t> move_ticks;               // 101
  std::vector<std::int32_t> stomp_clock;               // 102
  std::vector<Vec2> facing;                            // 103
  std::vector<std::int32_t> avoid_offset;              // 104

  // ---- operations ----
  Entities() = default;
  friend bool operator==(const Entities&, const Entities&) = default;

  // Number of rows ever created (the length of every per-row column).
  std::size_t len() const { return alive.size(); }

  // Adds one entity, reusing the most recently freed row first.
  EntityId spawn(const NewEntity& e);
  // Room for `rows` rows in every column, so that a board laid at once grows none a row at a time.
  void reserve(std::size_t rows);
  // Removes a live entity; false (and no change) for a stale or out-of-range id.
  bool despawn(EntityId id);
  bool is_alive(EntityId id) const {
    return id.index < alive.size() && alive[id.index] && generation[id.index] == id.generation;
  }
  // The id of row i as it stands now. Inline, as nearly every pass asks it of every row.
  EntityId id_of(std::uint32_t i) const {
    require(i < generation.size(), "entity row beyond the store");
    return EntityId{i, generation[i]};
  }
  // The Python-facing uid: 2 * team_seq + team.
  std::int64_t uid(std::uint32_t i) const;

  // The row rides a live carrier. Inline for the same reason as id_of.
  bool attached(std::uint32_t i) const {
    return i < attached_to.size() && attached_to[i] && is_alive(*attached_to[i]);
  }
  // A flier that is not held to the ground.
  // Inline: every target test asks it of each candidate.
  bool in_air(std::uint32_t i) const {
    require(i < flying.size(), "entity row beyond the store");
    const bool grounded = i < grounded_ms.size() && grounded_ms[i] > 0;
    return flying[i] && !grounded;
  }
  // Held still: stunned, or slowed to a standstill by its buffs (with `hit_speed_too`, its attack
  // speed must stand still too).
  bool held(std::span<const BuffDef> buff_table, std::uint32_t i, bool hit_speed_too) const {
    require(i < stun_ms.size(), "entity row beyond the store");
    if (stun_ms[i] > 0) return true;
    // Most rows carry no buff, and nothing slows a row whose four slots are empty.
    for (const BuffSlot& b : buffs_of(i))
      if (!b.empty()) return held_by_buffs(buff_table, i, hit_speed_too);
    return false;
  }

  std::span<BuffSlot, status::BUFF_SLOTS> buffs_of(std::uint32_t i) {
    return status::slots_of(buffs, i);
  }
  std::span<const BuffSlot, status::BUFF_SLOTS> buffs_of(std::uint32_t i) const {
    return status::slots_of(buffs, i);
  }

  LiveRange live_indices() const { return LiveRange(alive); }
  template <class Pred>
  LiveFiltered<Pred> live_where(Pred pred) const {
    return LiveFiltered<Pred>(live_indices(), std::move(pred));
  }

  // Calls f(column, member) for every member in the stored order (104 calls), where `column` is a
  // Column. The per-row columns are the calls from "team" on, plus "generation" and "alive". A
  // member added without saying what it holds at rest does not build.
  template <class F>
  void visit_members(F&& f) {
    visit_members_impl(*this, f);
  }
  template <class F>
  void visit_members(F&& f) const {
    visit_members_impl(*this, f);
  }
  // Calls f(column, member) for the 99 per-row columns from `team` to `avoid_offset`.
  template <class F>
  void visit_row_columns(F&& f) {
    visit_row_columns_impl(*this, f);
  }
  template <class F>
  void visit_row_columns(F&& f) const {
    visit_row_columns_impl(*this, f);
  }

 private:
  // held for a row that is not stunned and carries a buff.
  bool held_by_buffs(std::span<const BuffDef> buff_table, std::uint32_t i,
                     bool hit_speed_too) const;
  void reset_row(std::uint32_t i, const NewEntity& e, std::uint32_t team_seq_v,
                 std::uint32_t creation_seq_v);

  template <class Self, class F>
  static void visit_members_impl(Self& s, F& f) {
    f(Column{"generation", AtRest::Own}, s.generation);
    f(Column{"alive", AtRest::Own}, s.alive);
    f(Column{"free", AtRest::Own}, s.free);
    f(Column{"team_counter", AtRest::Own}, s.team_counter);
    f(Column{"creation_counter", AtRest::Own}, s.creation_counter);
    visit_row_columns_impl(s, f);
  }

  template <class Self, class F>
  static void visit_row_columns_impl(Self& s, F& f) {
#define SK_COL(name, rest) f(Column{#name, AtRest::rest}, s.name)
    SK_COL(team, Own);
    SK_COL(kind, Own);
    SK_COL(card, Own);
    SK_COL(level, Own);
    SK_COL(team_seq, Own);
    SK_COL(spawn_tick, Own);
    SK_COL(creation_seq, Own);
    SK_COL(pos, Own);
    SK_COL(hp, Checked);
    SK_COL(max_hp, Own);
    SK_COL(shield, Own);
    SK_COL(damage, Own);
    SK_COL(death_damage, Own);
    SK_COL(radius, Own);
    SK_COL(mass, Own);
    SK_COL(speed, Own);
    SK_COL(flying, Own);
    SK_COL(target, Blank);
    SK_COL(target_locked, Blank);
    SK_COL(attack_phase, Blank);
    SK_COL(attack_ms, Blank);
    SK_COL(attack_load_ms, Blank);
    SK_COL(deploy_ms, Blank);
    SK_COL(stun_ms, Blank);
    SK_COL(buffs, Blank);
    SK_COL(retarget_on_resume, Blank);
    SK_COL(retarget_wait, Blank);
    SK_COL(target_doomed, Blank);
    SK_COL(fired_at, Blank);
    SK_COL(launched_beyond, Blank);
    SK_COL(life_state, Blank);
    SK_COL(life_ms, Blank);
    SK_COL(life_target, Blank);
    SK_COL(life_n, Blank);
    SK_COL(reveal_from, Own);
    SK_COL(mana_ms, Blank);
    SK_COL(attached_to, Blank);
    SK_COL(attach_offset, Blank);
    SK_COL(attack_seq, Blank);
    SK_COL(enchant_state, Blank);
    SK_COL(enchant_ms, Blank);
    SK_COL(enchant_picks, Blank);
    SK_COL(enchant, Blank);
    SK_COL(parry_ms, Blank);
    SK_COL(idle_back, Own);
    SK_COL(chase_dropped, Blank);
    SK_COL(chase_inside, Blank);
    SK_COL(chase_last_pos, Own);
    SK_COL(chase_lane_walk, Own);
    SK_COL(load_hold, Checked);
    SK_COL(landed_at, Own);
    SK_COL(combo_ix, Blank);
    SK_COL(spawn_lane, Own);
    SK_COL(lane_window_end, Own);
    SK_COL(stagger_ms, Blank);
    SK_COL(death_slide_centre, Blank);
    SK_COL(death_slide_radius, Blank);
    SK_COL(death_slide_until, Blank);
    SK_COL(death_slide_end, Blank);
    SK_COL(kamikaze_from, Blank);
    SK_COL(acquirable_from, Own);
    SK_COL(dash_state, Blank);
    SK_COL(dash_mark, Blank);
    SK_COL(dash_goal, Blank);
    SK_COL(dash_target, Blank);
    SK_COL(dash_blocked, Blank);
    SK_COL(dash_immune_until, Own);
    SK_COL(special_ms, Blank);
    SK_COL(special_on, Blank);
    SK_COL(hooked_by, Blank);
    SK_COL(drag_idle, Blank);
    SK_COL(tunnel_dest, Blank);
    SK_COL(grounded_ms, Blank);
    SK_COL(cloned, Own);
    SK_COL(knock_rem, Blank);
    SK_COL(push_applied, Blank);
    SK_COL(push_neighbours, Blank);
    SK_COL(knock_ms, Blank);
    SK_COL(push_target, Blank);
    SK_COL(push_speed, Blank);
    SK_COL(push_active, Blank);
    SK_COL(jumping, Blank);
    SK_COL(hide, Blank);
    SK_COL(hide_ms, Blank);
    SK_COL(spawn_ms, Blank);
    SK_COL(spawn_wave_left, Blank);
    SK_COL(spawned_by, Own);
    SK_COL(source, Own);
    SK_COL(charge_progress, Blank);
    SK_COL(charged, Blank);
    SK_COL(move_frac, Blank);
    SK_COL(route, Blank);
    SK_COL(route_goal, Blank);
    SK_COL(last_plan_tick, Own);
    SK_COL(seg_dir, Blank);
    SK_COL(move_ticks, Blank);
    SK_COL(stomp_clock, Blank);
    SK_COL(facing, Own);
    SK_COL(avoid_offset, Blank);
#undef SK_COL
  }
};

// Whether a column's entry of row i holds the value a new row starts with.
template <class T, class A>
bool entry_blank(const std::vector<T, A>& col, std::uint32_t i) {
  if constexpr (std::is_same_v<T, BuffSlot>) {
    for (const BuffSlot& b : status::slots_of(col, i))
      if (!b.empty()) return false;
    return true;
  } else if constexpr (requires { col[i].empty(); }) {
    return col[i].empty();
  } else {
    return col[i] == T{};
  }
}

// ---- filtered live sequences (ascending index order, nothing allocated) ----

// Rows riding a live carrier.
inline auto riders(const Entities& e) {
  return e.live_where([&e](std::uint32_t i) { return e.attached(i); });
}
// Rows carrying an enchantment.
inline auto enchanted(const Entities& e) {
  return e.live_where([&e](std::uint32_t i) { return e.enchant[i].has_value(); });
}
// Rows of one kind (troops for the debug listing).
inline auto of_kind(const Entities& e, EntityKind k) {
  return e.live_where([&e, k](std::uint32_t i) { return e.kind[i] == k; });
}
// Rows whose catalogue row passes card_pred(card row).
template <class CardPred>
auto with_card(const Entities& e, CardPred card_pred) {
  return e.live_where([&e, card_pred](std::uint32_t i) { return card_pred(e.card[i]); });
}

// The candidates of a poison circle: enemies of `side` with hitpoints left whose disc meets the
// circle, fliers when it hits air, the rest when it hits ground.
struct PoisonReach {
  const Entities* e;
  Team side;
  Vec2 centre;
  std::int32_t radius;
  bool hits_air;
  bool hits_ground;
  bool operator()(std::uint32_t i) const;
};
inline LiveFiltered<PoisonReach> poison_candidates(const Entities& e, Team side, Vec2 centre,
                                                   std::int32_t radius, bool hits_air,
                                                   bool hits_ground) {
  return e.live_where(PoisonReach{&e, side, centre, radius, hits_air, hits_ground});
}

// A uniform grid of buckets over entity positions, rebuilt from scratch (never updated in
// place). Queries test centres only; callers wanting every disc that reaches a range add
// `max_radius` to their radius and apply their own exact test.
class SpatialHash {
 public:
  std::int32_t cell = 1;
  std::int32_t cols = 0;
  std::int32_t rows = 0;
  std::vector<std::uint32_t> starts;  // cols*rows + 1 offsets into items
  std::vector<std::uint32_t> items;   // entity indices, bucket after bucket
  std::int32_t max_radius = 0;        // largest live radius at the last rebuild
  // Where each side's rows were filed at the last rebuild: per side and bucket row the columns
  // from the first to the last bucket holding one of its rows (lo > hi: none), and the rows from
  // the first to the last holding any. A search for one side's rows reads only these buckets.
  struct Cols {
    std::int32_t lo, hi;
  };
  std::vector<Cols> side_cols;  // rows entries for the blue side, then rows for the red
  std::array<Cols, 2> side_rows{Cols{0, -1}, Cols{0, -1}};
  // As of the last rebuild: per side, the live rows that are not troops (buildings and crown
  // towers), in ascending order, and the least and largest radius of the live troops (both 0 with
  // none) and their count. Targeting sees those rows farther than troops, so a search can take
  // troops from a smaller range and these few one by one.
  std::array<std::vector<std::uint32_t>, 2> structures;
  std::int32_t troop_min_radius = 0;
  std::int32_t troop_max_radius = 0;
  std::array<std::uint32_t, 2> troops{0, 0};  // live troops per side
  std::uint32_t troops_most = 0;              // the larger of the two: one test rules out both

  SpatialHash() = default;
  // One spare column and row beyond the far edges; a cell below 1 counts as 1.
  SpatialHash(std::int32_t width, std::int32_t height, std::int32_t cell_size);

  // Row-major bucket of a point; points off the grid fall into the border buckets. Inline, as
  // every rebuild asks it of each row that moved.
  std::uint32_t bucket_of(std::int32_t x, std::int32_t y) const {
    return static_cast<std::uint32_t>(fixed::add(fixed::mul(row_of(y), cols), col_of(x)));
  }
  // Refills every bucket from the live rows, each bucket in ascending index order.
  void rebuild(const Entities& e);
  // Inside a tick rows are made and removed only by Entities::spawn and despawn, which append a
  // row, take the last freed one or free one: with the row count and the free list as they were,
  // the live rows are too. While the counting is on, a rebuild that follows one made under it
  // reads no row's liveness; the first rebuild after it is turned on still reads them all.
  void count_liveness(bool on) {
    counted_ = on;
    counted_seen_ = false;
    shapes_seen_ = false;
  }
  // Turns the counting on knowing the rows live now, ascending: when they are the rows the last
  // rebuild filed, and the row count and free list are as it saw them, the first rebuild reads no
  // row's liveness either. With `keep_shapes`, a rebuild that follows one made under the counting
  // with no row made since reads no row's radius, side or kind either, and of the free list only
  // its length: inside a tick those change only as a row is made, which moves the creation counter
  // even where it takes the slot freed since, or as a unit takes another row, which tells the hash
  // by `reshaped`; and the free list, which only a row made shortens, can otherwise only grow.
  void count_liveness(const Entities& e, std::span<const std::uint32_t> live, bool keep_shapes) {
    count_liveness(true);
    counted_seen_ = filed_as(e, live);
    keep_shapes_ = keep_shapes;
  }
  // A row's radius, side or kind changed in place: the next rebuild reads them all again.
  void reshaped() { shapes_seen_ = false; }
  // Whether the counting is on: the tick turns it on for its own length.
  bool counting_liveness() const { return counted_; }
  // Whether `row` was a live troop at the last rebuild.
  bool filed_troop(std::uint32_t row) const { return row < troop_row_.size() && troop_row_[row]; }
  // The filed indices whose position in `points` lies within r of (x, y) (touching counts; a
  // negative r counts as 0), in strictly ascending order. `out` is cleared first.
  void neighbours_within(std::span<const Vec2> points, std::int32_t x, std::int32_t y,
                         std::int32_t r, std::vector<std::uint32_t>& out) const;
  // The buckets a query of radius r (at least 0) around (x, y) reads: columns and rows, inclusive.
  struct Range {
    std::int32_t col_lo, col_hi, row_lo, row_hi;
  };
  // Always inline: left to the inliner, the chasers' guessed scans called it, at a call that costs
  // a quarter of what it does.
  [[gnu::always_inline]] Range range_of(std::int32_t x, std::int32_t y, std::int32_t r) const {
    if (cell < 1) [[unlikely]]
      return range_of_any_cell(x, y, r);
    // Each edge is the clamped floor bucket of its coordinate saturated at the 32-bit limits: with
    // a positive cell a point below 0 floors below bucket 0, and only a plain quotient is left.
    const auto edge = [c = cell](std::int64_t v, std::int32_t n) -> std::int32_t {
      if (v < 0) return 0;
      constexpr std::int64_t HI = std::numeric_limits<std::int32_t>::max();
      return std::min(static_cast<std::int32_t>(std::min(v, HI)) / c, std::max(n - 1, 0));
    };
    return {edge(std::int64_t{x} - r, cols), edge(std::int64_t{x} + r, cols),
            edge(std::int64_t{y} - r, rows), edge(std::int64_t{y} + r, rows)};
  }
  // The part of a range holding rows of one side as of the last rebuild: its rows, and per row
  // its columns. Empty (lo > hi) where the side has none; the whole range before any rebuild.
  Cols side_rows_in(const Range& q, Team side) const {
    if (side_cols.size() != 2 * static_cast<std::size_t>(std::max(rows, 0)) || rows <= 0)
      return {q.row_lo, q.row_hi};
    const Cols& r = side_rows[team_index(side)];
    return {std::max(q.row_lo, r.lo), std::min(q.row_hi, r.hi)};
  }
  // `row` lies on the grid.
  Cols side_cols_in(const Range& q, Team side, std::int32_t row) const {
    const auto rows_n = static_cast<std::size_t>(std::max(rows, 0));
    if (side_cols.size() != 2 * rows_n || rows_n == 0) return {q.col_lo, q.col_hi};
    const Cols& c = side_cols[team_index(side) * rows_n + static_cast<std::size_t>(row)];
    return {std::max(q.col_lo, c.lo), std::min(q.col_hi, c.hi)};
  }
  // range_of for any cell, out of line: a rare caller takes it so as to leave range_of inlined
  // where the hot scans call it.
  Range range_of_any_cell(std::int32_t x, std::int32_t y, std::int32_t r) const;

 private:
  std::int32_t clamp_col(std::int64_t v) const;
  std::int32_t clamp_row(std::int64_t v) const;
  // The column and row bucket_of combines. With a positive cell a point below 0 floors to a
  // negative bucket, which clamps to 0, so only the plain quotient is left to clamp.
  std::int32_t col_of(std::int32_t x) const {
    if (cell < 1) [[unlikely]]
      return clamp_col(fixed::floor_div(x, cell));
    return x < 0 ? 0 : std::min(x / cell, std::max(cols - 1, 0));
  }
  std::int32_t row_of(std::int32_t y) const {
    if (cell < 1) [[unlikely]]
      return clamp_row(fixed::floor_div(y, cell));
    return y < 0 ? 0 : std::min(y / cell, std::max(rows - 1, 0));
  }
  static constexpr std::uint32_t NOT_FILED = std::numeric_limits<std::uint32_t>::max();
  struct Move {
    std::uint32_t row, from, to;
  };
  // Past this many rows off their buckets the grid is refilled rather than patched.
  static constexpr std::size_t PATCH_LIMIT = 24;
  void relocate(std::uint32_t row, std::uint32_t from, std::uint32_t to);
  void refile(const Entities& e);
  // refile for a board whose rows differ from the last rebuild's in their points alone.
  void refile_moves(const Entities& e);
  void file_moves(const Entities& e);
  void file_sides(const Entities& e);
  // Whether `live` are the rows the last rebuild filed, with the row count and free list it saw.
  bool filed_as(const Entities& e, std::span<const std::uint32_t> live) const;
  // Whether the columns a rebuild reads, the positions aside, hold what they held at the last one.
  bool rows_unchanged(const Entities& e) const;
  // Each row's bucket as of the last rebuild (NOT_FILED: not alive then); the rebuild patches
  // the rows that changed.
  std::vector<std::uint32_t> bucket_of_row_;
  // Each filed row's point and side at the last rebuild that worked its bucket out; the point of
  // a row not filed is the one the last rebuild that read it saw.
  std::vector<Vec2> filed_pos_;
  std::vector<std::uint8_t> side_of_row_;
  std::vector<std::uint8_t> troop_row_;
  // What the last rebuild read: the radius, side and kind of every row (its liveness is in
  // bucket_of_row_, its position in filed_pos_). A rebuild on the same columns would change
  // nothing. `seen_` is false until a rebuild ends. The free list is kept too: a death or a reuse
  // changes it, and it is cheaper to compare.
  bool seen_ = false;
  bool counted_ = false;
  bool counted_seen_ = false;         // the last rebuild ran with the counting on
  bool keep_shapes_ = false;          // the counting keeps the radii, sides and kinds
  bool shapes_seen_ = false;          // as kept: they are as the last rebuild read them
  std::uint32_t seen_creations_ = 0;  // the rows made before the last rebuild
  std::vector<std::uint32_t> filed_;  // the rows live at the last rebuild, ascending
  std::vector<std::uint32_t> seen_free_;
  std::vector<std::int32_t> seen_radius_;
  std::vector<Team> seen_team_;
  std::vector<EntityKind> seen_kind_;
  // Scratch of rebuild, kept for its capacity.
  std::vector<std::uint32_t> cursor_;
  std::vector<Move> moved_;
  std::vector<std::uint8_t> touched_;  // per bucket row, whether refile_moves has redone it
};

}  // namespace skirmosim::entity

namespace skirmosim {
using entity::AtRest;
using entity::AttackPhase;
using entity::Column;
using entity::DashState;
using entity::EnchantSlot;
using entity::Entities;
using entity::EntityKind;
using entity::HideState;
using entity::NewEntity;
using entity::SpatialHash;
}  // namespace skirmosim
