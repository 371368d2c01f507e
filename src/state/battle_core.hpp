#pragma once
// The part of a battle that every mechanic reads and writes: its fixed setup, the entity table,
// the players, the combat buffers and queues, the clock, towers and outcome, the random stream,
// the timed actions and the per-tick working buffers. It holds no mechanic board, so a mechanic
// that works on it and on its own board needs neither the other boards nor the battle record.

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "card/card_db.hpp"
#include "combat/damage.hpp"
#include "combat/effect_buffer.hpp"
#include "combat/hop_list.hpp"
#include "combat/projectile.hpp"
#include "combat/releases.hpp"
#include "core/arena.hpp"
#include "core/entity.hpp"
#include "core/fixed.hpp"
#include "core/lib.hpp"
#include "core/result.hpp"
#include "ledger/calib.hpp"
#include "ledger/card_values.hpp"
#include "movement/move16402.hpp"
#include "movement/path.hpp"
#include "movement/path16402.hpp"
#include "movement/path2026.hpp"
#include "spell/outputs.hpp"
#include "spell/spell.hpp"
#include "state/copy_requests.hpp"
#include "state/drain_scratch.hpp"
#include "state/emission.hpp"
#include "state/path16402_pass.hpp"
#include "state/reap_scratch.hpp"
#include "state/records.hpp"
#include "state/scheduled_scratch.hpp"
#include "state/stamped.hpp"
#include "state/tick_stop.hpp"
#include "target/target_decision.hpp"
#include "target/tower_sight.hpp"

namespace skirmosim::state {

inline constexpr std::size_t HAND_SIZE = 4;
inline constexpr std::size_t ABILITY_BUTTONS = 3;

// One evolution cycle counter of a side's deck card.
struct EvoCounter {
  std::uint16_t card = NO_ROW;  // the base card
  std::uint16_t form = NO_ROW;  // the evolution row played when full
  std::uint8_t plays = 0;
  std::uint8_t cycles = 2;  // plays that fill the counter
  friend bool operator==(const EvoCounter&, const EvoCounter&) = default;
};

struct PlayerState {
  std::int64_t mana = 0;            // elixir units (mana_unit per elixir)
  std::vector<std::uint16_t> hand;  // slots 0..3; NO_ROW marks an emptied slot
  std::deque<std::uint16_t> queue;  // refills take the front, plays go to the back
  std::int32_t refill_ms = 0;
  std::optional<std::uint16_t> last_played;  // the last play that was not a Mirror
  std::vector<EvoCounter> evo;
  std::vector<std::uint16_t> heroes;  // base rows played in their hero form
  std::vector<std::uint16_t> champions;
  friend bool operator==(const PlayerState&, const PlayerState&) = default;
};

// The fixed setup of one battle; never changed by a tick.
struct BattleConfig {
  // Out of line: compiled into every source that holds one, these special members (and those
  // of all the members) cost more than the rest of such a source.
  BattleConfig();
  BattleConfig(const BattleConfig&);
  BattleConfig(BattleConfig&&) noexcept;
  BattleConfig& operator=(const BattleConfig&);
  BattleConfig& operator=(BattleConfig&&) noexcept;
  ~BattleConfig();

  Calib calib;
  Arena arena;
  CatalogueHandle cards;
  std::array<std::vector<std::string>, 2> decks;
  std::array<std::int32_t, 2> card_level{};
  std::array<std::int32_t, 2> tower_level{};
  std::array<std::vector<std::int32_t>, 2> deck_levels;
  std::array<std::vector<std::uint8_t>, 2> forms;
  bool shuffle_decks = false;
  std::int32_t bucket_subtiles = fixed::SUBTILE;
  std::uint8_t path_model = 0;
  std::uint8_t push_model = 0;
  FootprintModel footprint_model{};
  TowerSightReading tower_sight_reading = TowerSightReading::UnitsSeeTowersFarther;
  std::array<std::uint32_t, 2> command_delay_ticks{};
};

// A unit's movement values when its tick began, for a push that undoes the tick's move.
struct TickStart {
  bool saved = false;
  EntityId id;  // the unit the values belong to, should its slot be reused within the tick
  Vec2 pos;
  std::int32_t stomp_clock = 0;
  std::uint32_t move_ticks = 0;
  std::int32_t avoid_offset = 0;
};

// A hit the Attack phase noted for a parry: the parrier, the hit's index in the damage buffer,
// the attacker and its creation sequence, and the amount as landed.
struct ParryCandidate {
  std::uint32_t parrier = 0;
  std::size_t hit = 0;
  EntityId attacker;
  std::uint32_t attacker_seq = 0;
  std::int32_t amount = 0;
};

// One building as its obstacles were last made from it.
struct ObstacleSource {
  EntityId id;
  Vec2 pos;
  std::int32_t radius = 0;
  YieldKey key;
  Team team{};
  bool king = false;
  friend bool operator==(const ObstacleSource&, const ObstacleSource&) = default;
};

// An allocator that leaves the elements a resize adds unset, for a list that writes each element
// before anything reads it.
template <class T>
struct UnsetOnGrowth : std::allocator<T> {
  UnsetOnGrowth() = default;
  template <class U>
  UnsetOnGrowth(const UnsetOnGrowth<U>&) noexcept {}
  template <class U>
  struct rebind {
    using other = UnsetOnGrowth<U>;
  };
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

// The live units' slots and the abilities their card rows carry (state/mechanics/live_units.hpp),
// kept only inside a tick and read again whenever a unit has been made or removed since.
struct LiveUnits {
  bool kept = false;
  std::uint32_t creations = 0;  // the store's creation counter when they were read
  std::size_t freed = 0;        // and the length of its free list
  std::uint32_t traits = 0;
  // Ascending; the reading grows it to every slot and cuts it to the live ones after.
  std::vector<std::uint32_t, UnsetOnGrowth<std::uint32_t>> slots;
};

// Working buffers of the tick; none is saved. Most are emptied by the step that refills them, and
// the columns one phase fills for later ones carry the tick they were filled for (`Stamped`).
// What one tick leaves to the next only spares work, never changes a result: the obstacle lists
// (kept while their buildings stand as they were), the idle mark, the trace-fitted search's kept
// boxes and routes, the separation sweep's last order, and the 16402 board's bodies with the
// columns they were made from.
struct Scratch {
  // Set by the check that ticks a copy beside the battle: every unit takes the full way, settled
  // or not (decided, at rest or not, and its decision written back), and the two must stay alike.
  bool settled_off = false;
  // Set by the check that runs the contacts and the trace-fitted plans the plain way beside the
  // battle: no cut query ranges, no kept boxes or routes.
  bool cuts_off = false;
  // Set by the check that runs beside the battle every pass a fast way skips or keeps from an
  // earlier tick, worked out afresh: no kept rider degrees, every row walked in the landing, every
  // body of the 16402 board built whole from every column it may read, every clock pass of the
  // Status phase asked on its own, every rebuild of the spatial hash refilling every bucket from
  // every row's point, radius, side and kind, every orphaned buff released without the test that
  // some slot carries a source.
  bool kept_off = false;
  // Set by the check that plans the 16402 routes the plain way beside the battle: every goal cell
  // chosen and every route searched in full, none taken from the grid's memos.
  bool plans_off = false;
  // Set by the check that runs every scan the plain way beside the battle: a target scan orders
  // every candidate in its whole reach, none taken ring by ring in a crowd nor looked for first
  // about the target chased, and the 16402 board's separation scans are each body's own, none met
  // as one with the bodies alike on its point nor recalled from an earlier pass. Each walker
  // finds its lane's tower itself, too.
  bool scans_off = false;
  std::vector<std::pair<EntityId, Vec2>> mount_facings;  // carrier and its facing, top of tick
  std::vector<std::pair<EntityId, Vec2>> first_looks;    // every live position, top of tick
  FlagColumn chase_walked;
  std::vector<Vec2> chase_start;
  std::vector<std::uint32_t> near;                       // spatial query results
  std::array<std::vector<path::Obstacle>, 2> obstacles;  // buildings in Blue's, Red's frame
  std::array<std::uint32_t, 2> friendly_sig{};           // of each frame's friendly obstacles
  path2026::Search search2026;                           // the trace-fitted search's memory
  // What the obstacle lists were made from, a row a building in list order: while every row and
  // the footprint model stand as they were, the lists and signatures are kept.
  std::vector<ObstacleSource> obstacle_sources;
  std::optional<FootprintModel> obstacle_model;
  // The tick whose buildings the lists hold: a pass that reads them before its tick's Path phase
  // has them made first, as no snapshot holds an earlier tick's buildings.
  std::optional<std::uint32_t> obstacles_tick;
  std::optional<path16402::TunnelGrid> tunnel_grid;  // built on the first underground plan
  std::vector<path::UnitBlocker> blockers;           // of the walker being planned
  Stamped<Vec2> moves;  // each slot's displacement planned by the Path phase, arena frame
  std::vector<std::int32_t> stomp_credits;  // each slot's stomp advance of this tick
  std::vector<std::uint32_t> slides_done;   // death slides the Path phase ends
  std::vector<EntityId> ghosts_claimed;     // rage ghosts bound so far this tick
  std::vector<std::pair<std::uint32_t, std::int32_t>> guard_pushes;  // (slot, strength)
  Stamped<EntityId> switched;         // units whose rebind reset their attack this tick
  Stamped<Flag> lane_doomed;          // princess towers doomed, for the Path phase and charges
  std::vector<std::int32_t> turn_hp;  // hitpoints as a sequential turn saw them
  // Reused by every Target phase: its decisions, candidates and per-slot lists.
  std::vector<target::TargetDecision> decisions;
  std::vector<std::uint32_t> candidates;
  FlagColumn doomed;
  FlagColumn snipe_doomed;
  FlagColumn slap_air;
  std::vector<std::int64_t> doomed_sums;
  std::vector<std::pair<std::uint32_t, std::int32_t>> casting_stuns;
  FlagColumn throwers;  // per slot: its thrown straight shot still flies
  std::vector<std::tuple<std::int64_t, std::uint32_t, std::uint32_t>> bolt_keys;  // extra bolts
  std::vector<EntityId> extra_targets;  // of the attack being fired
  std::vector<EntityId> first_hits;     // from hits landed at once, for the Resolve phase
  std::vector<EntityId> shield_breaks;
  std::vector<std::int64_t> damage_sums;     // per slot: the Resolve landing's summed amounts
  std::vector<combat::BuffHeal> buff_heals;  // queued for the Resolve phase
  combat::LandingReport landing;             // of the Resolve phase
  std::vector<std::pair<Vec2, std::uint16_t>> area_pairs;      // (position, buff id) of live areas
  std::vector<EntityId> kamikaze_deaths;                       // leave no death spawn
  Stamped<std::tuple<EntityId, std::uint32_t>> strike_lethal;  // (troop, attacker creation_seq)
  std::vector<EntityId> launched;            // kamikazes whose launch landed at once in this pass
  std::vector<EntityId> pass_struck;         // left at 0 hitpoints or less by the sequential pass
  std::vector<std::uint32_t> turn_order;     // the sequential pass's attackers
  std::vector<std::int32_t> pass_start_hp;   // every slot's hitpoints when the pass began
  std::vector<std::uint32_t> turn_restored;  // slots set back to their start for one decision
  DrainScratch drain;
  std::vector<std::uint8_t> path_doomed;  // dies in this tick's Resolve, as the path sees
  Stamped<std::int32_t> walk_step;        // the step each slot asked for, native
  Stamped<std::uint8_t> pushed;           // ran a ladder tick
  Stamped<std::uint8_t> jumped;           // ran a leap tick
  Stamped<Vec2> move_start;               // every position before the moves apply
  std::vector<Vec2> contact_push;         // the separation push of one iteration
  // Per slot: 0 when it is no mobile unit, else 1 on the ground and 2 in the air.
  std::vector<std::uint8_t> contact_layer;
  // The separation's sweep: the mobile units by band and x (the order is kept from one sweep to
  // the next, where it mostly still holds), the overlapping pairs it finds, them again by their
  // lower slot, and per arena row whether it holds water (0: not yet asked).
  struct ContactFiled {
    std::uint64_t band;
    std::int32_t x;
    std::uint32_t slot;
  };
  std::vector<ContactFiled> contact_filed;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> contact_pairs;
  std::vector<std::uint32_t> contact_first;
  std::vector<std::uint32_t> contact_partner;
  std::vector<std::uint8_t> contact_wet_rows;
  // The spans of y from which the building records can push a walker, merged, ascending.
  std::vector<std::pair<std::int64_t, std::int64_t>> contact_reach;
  Pass16402 pass16402;
  // The Projectile phase's deflectors and what its flight leaves behind.
  std::vector<std::pair<EntityId, std::int32_t>> deflectors;
  std::vector<combat::AreaRelease> area_releases;
  std::vector<combat::UnitRelease> unit_releases;
  combat::HopList hops;
  spell::ReleaseOutputs spell_out;                  // of the spell step
  std::vector<spell::CloneRequest> clone_requests;  // made at the end of the Reap phase
  ReapScratch reap;
  KeySet<std::uint64_t> queued;  // the death queue's ids, for a pass that asks it of many units
  TickStop stop;                 // the host's stop, while a step may abandon the tick
  // The units a first update steps, in ascending order.
  std::vector<std::uint32_t> first_ascending;
  std::vector<std::uint32_t> first_kept;    // the units a first update steps
  std::vector<std::uint32_t> first_others;  // the co-moving units of one of them
  std::vector<TickStart> tick_start;        // per slot, kept only under the at-hit undo
  std::vector<Emission> emissions;          // of the spawning pass that runs
  std::vector<std::uint32_t> emitted;       // the units one hand-over created
  std::vector<std::uint32_t> arming;        // spawners whose hitpoint gate opens this tick
  std::vector<EntityId> surfaced;           // carriers that leave without dying at the next Reap
  Stamped<EntityId> thrown;                 // units throws put down in this Projectile phase
  std::vector<EntityId> captives;           // held by some cage when the cage pass began
  std::vector<Emission> drill_wave;         // the drills' waves of this tick
  Stamped<EntityId> chain_ended;            // heroes whose dash chain ended in this tick's pass
  FlagColumn chain_over;                    // per run of the pass stepping a run list: it ends
  ScheduledScratch scheduled_run;
  std::vector<EntityId> late_casts;  // heroes whose waited press casts after the move
  // Units the end of the Reap phase makes, and the bodies their first steps meet.
  std::vector<EvoCopyRequest> evo_copies;
  std::vector<SpectralToMake> spectrals;
  std::vector<move16402::Body> spectral_blockers;
  std::vector<move16402::Body> dying_bodies;  // of the tick's dead, over every reap wave
  std::vector<move16402::Body> mount_bodies;
  std::vector<TombPressKill> tomb_press_kills;
  // (side, form, its latest play) as the flag runs asked it, once for each over the pass.
  std::vector<std::tuple<Team, std::uint16_t, std::optional<std::uint32_t>>> flag_latest;
  std::vector<move16402::Body> first_blockers;
  std::vector<std::uint32_t> first_others_all;  // released units no tomb press reaches
  // (killer, victim) of the tick's attacks by evolved killers, for the Resolve phase.
  std::vector<std::pair<EntityId, EntityId>> kill_pairs;
  std::vector<std::uint32_t> first_pressed;
  std::vector<std::pair<std::uint32_t, Vec2>> saved_positions;

  // The Attack phase's parry candidates, drained by parry_pass, and the pass's parriers.
  std::vector<ParryCandidate> parry_candidates;
  std::vector<std::uint32_t> parriers;
  // The hide pass's changes: slot, new state, new countdown.
  std::vector<std::tuple<std::uint32_t, HideState, std::int32_t>> hide_changes;
  LiveUnits live_units;
  // Set at the end of a tick that left the board quiet, and carried along by each idle tick:
  // the tick it is due for and the row counts it saw, so that any unit made or removed since
  // voids it. Settled when the tick that set it also began on a quiet board and ran no command.
  struct IdleMark {
    std::uint32_t tick = 0;
    std::uint32_t creations = 0;
    std::size_t freed = 0;
    bool settled = false;
  };
  std::optional<IdleMark> idle_mark;
};

// The data members keep the declaration order of the saved members; state/battle_state.hpp
// builds the battle on this part and the boards.
struct BattleCore {
  // Out of line: compiled into every source that holds one, these special members (and those
  // of all the members) cost more than the rest of such a source.
  BattleCore();
  BattleCore(const BattleCore&);
  BattleCore(BattleCore&&) noexcept;
  BattleCore& operator=(const BattleCore&);
  BattleCore& operator=(BattleCore&&) noexcept;
  ~BattleCore();

  // ---- configuration ----
  BattleConfig config;
  // ---- board and players ----
  Entities ents;
  SpatialHash spatial;
  Rng rng;
  std::array<PlayerState, 2> players;
  // ---- combat buffers ----
  DamageBuffer dmg;
  std::vector<Projectile> projectiles;
  std::vector<Spell> spells;
  EffectBuffer effects;
  // ---- queues ----
  std::vector<PendingSpawn> spawn_queue;
  std::vector<PendingSpawn> released;  // not saved
  std::vector<EntityId> death_queue;
  // ---- clock, towers and result ----
  std::uint32_t tick = 0;
  std::array<std::uint8_t, 2> crowns{};
  std::array<std::array<std::optional<EntityId>, 3>, 2> towers{};  // king, left, right
  std::array<std::array<bool, 3>, 2> towers_down{};
  std::array<std::optional<std::int32_t>, 2> king_wake_ms{};
  std::array<bool, 2> king_active{};
  bool overtime = false;
  std::optional<Outcome> outcome;
  // ---- per-slot lifetime columns ----
  std::vector<std::optional<std::int32_t>> lifetime_ms;
  std::vector<std::int32_t> lifetime_acc;  // hundredths of a hitpoint
  // ---- elixir arithmetic ----
  std::int64_t mana_unit = 0;
  std::array<std::int64_t, 2> mana_rate{};  // units a tick at 1x and 2x
  // ---- the 16402 path grid, kept between ticks; snapshots carry its saved form ----
  std::optional<path16402::Grid16402> grid16402;
  // ---- timed actions ----
  std::vector<Scheduled> scheduled;
  // ---- working members (not saved) ----
  Scratch scratch;

  // ---- conveniences ----
  const card::CardDb& cards() const { return *config.cards; }
  const card::CardDef& row(std::uint16_t r) const { return config.cards->row(r); }
  const Calib& calib() const { return config.calib; }
  const Arena& arena() const { return config.arena; }
  PlayerState& player(Team t) { return players[team_index(t)]; }
  const PlayerState& player(Team t) const { return players[team_index(t)]; }
  // The slot holds a live entity of that generation.
  bool standing(const std::optional<EntityId>& id) const { return id && ents.is_alive(*id); }

  // ---- points and placements the mechanics share ----
  // The spells a card's spell shape or area puts at a point; nothing is put on the board.
  Result<std::vector<Spell>> cast_spells(Team team, std::uint16_t card, std::int32_t level,
                                         Vec2 at) const;
  std::vector<Vec2> formation_grid(Team team, std::int32_t n, std::int32_t radius, bool flying,
                                   std::int32_t x, std::int32_t y) const;
  std::vector<Vec2> formation_points(Team team, std::int32_t n, std::int32_t radius, bool flying,
                                     std::int32_t x, std::int32_t y) const;
  // The point of a scheduled spawn or area: the offset in the owner's frame, kept off the edges.
  Vec2 scheduled_point(Team team, std::int32_t x, std::int32_t y, const card::SpawnOffset& offset,
                       bool flying) const;
  // Lets a unit whose drag or special has just ended strike on its next attack step.
  void prime_after_release(std::uint32_t slot);
  Vec2 evo_copy_point(Vec2 p, Team team) const;
  // Where a listed spawner's death spawn starts: the point its spawner emits at.
  std::optional<Vec2> death_emission_point(std::uint32_t slot, const card::DeathSpawnDef& d) const;
  Vec2 spawn_point(std::uint32_t slot, const card::SpawnerDef& sp) const;
  // A ring of max(count, 1) points around the spawner; none without a radius.
  std::optional<std::vector<Vec2>> measured_ring_points(std::uint32_t slot,
                                                        std::optional<std::int32_t> radius,
                                                        std::int32_t count) const;
  // The contact body a unit leaves where it stands.
  move16402::Body dying_body(std::uint32_t slot) const;
  // Where an ability puts a building: the offset point turned with the owner, moved off other
  // buildings, water and no-deploy cells, a quarter tile inside the arena (subtiles).
  Vec2 ability_building_point(Team team, std::int32_t x, std::int32_t y, std::int32_t rel_x,
                              std::int32_t rel_y, std::uint16_t building) const;
  // The point itself when clear, else the first clear row within nine half-cell rows toward the
  // owner's side, else the input unchanged (millitiles).
  std::pair<std::int32_t, std::int32_t> place_as_building(
      Team team, std::int32_t x, std::int32_t y, std::int32_t clearance, std::int32_t span,
      std::optional<std::pair<std::int32_t, std::int32_t>> previous) const;
  // Queues a unit an ability or container lets out, by the release timing law.
  void release(PendingSpawn spawn);

  // ---- unit changes the mechanics share ----
  // A unit's deploy has ended: its hiding, spawner, load, elixir and lane clocks start.
  void on_deployed(std::uint32_t slot);
  // Under the mirrored rider deploy, each rider's deploy clock follows its mount's.
  void rider_deploy_lockstep();
  // The speed column a unit of the row is made or rebound with: the card's speed (spread over its
  // walk under the 2026 path model's stop-and-go), in subtiles a tick.
  std::int32_t row_speed(std::uint16_t row) const;
  // Turns a unit into another catalogue row in place.
  void rebind_unit(std::uint32_t slot, std::uint16_t row, bool reset_target);
  void end_drag(std::uint32_t victim, std::uint32_t hooker, std::uint32_t generation);
  void end_special(std::uint32_t slot);
  // The way a push goes for a unit standing on its source, by side and law; none under NoPush.
  std::optional<Vec2> knock_fallback(std::uint32_t slot, Team side) const;
};

// Lane bits of a creation point; a Red unit's lane is measured in its own frame.
std::uint8_t creation_lane(const Arena& arena, bool own_frame, std::int32_t x, std::int32_t y);

}  // namespace skirmosim::state
