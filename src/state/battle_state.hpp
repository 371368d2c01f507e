#pragma once
// The whole state of one battle in one record: its core (state/battle_core.hpp), the mechanics'
// boards and run lists, and the commands. Every engine operation is a method of it or a free
// function that receives it or the parts it needs. The declaration order of the saved members is
// the order snapshots write them.

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "state/ability_button.hpp"
#include "state/battle_core.hpp"
#include "state/boards.hpp"
#include "state/death_layout.hpp"

namespace skirmosim::combat {
struct Flight;
}

namespace skirmosim::state {

// The version of the saved form of a battle, which the member order below fixes.
inline constexpr std::int32_t SNAPSHOT_FORMAT = 20;

// Hp-drain tiebreak moments, in ms after the end of overtime.
inline constexpr std::int64_t TIEBREAK_CLEAR_MS = 100;
inline constexpr std::int64_t TIEBREAK_DRAIN_START_MS = 3350;
inline constexpr std::int64_t TIEBREAK_EXACT_DRAW_AFTER_MS = 7350;

// Where a building ends up: its centre and footprint box.
struct BuildingPlacement {
  Vec2 centre;
  Rect box;
  friend bool operator==(const BuildingPlacement&, const BuildingPlacement&) = default;
};

// A scripted unit of reset: side, card name, point and optional starting hitpoints.
struct ScenarioSpawn {
  Team team = Team::Blue;
  std::string card;
  Vec2 pos;
  std::optional<std::int32_t> hp;
};

// The mechanics' boards and run lists, the commands and the rest of the working members.
struct BattleBoards {
  // Out of line, as the core's.
  BattleBoards();
  BattleBoards(const BattleBoards&);
  BattleBoards(BattleBoards&&) noexcept;
  BattleBoards& operator=(const BattleBoards&);
  BattleBoards& operator=(BattleBoards&&) noexcept;
  ~BattleBoards();

  // ---- mechanic boards ----
  EvoBoard evo;
  std::vector<HeroUnit> hero_units;
  std::vector<ChainRun> chains;
  std::vector<ThrowRun> throws;
  std::vector<SpinRun> spins;
  std::vector<LiftRun> lifts;
  std::vector<QuestRun> quests;
  std::vector<FallRun> falls;
  TauntBoard taunts;
  std::optional<ClientRng> client_rng;
  WarpBoard warps;
  SlapBoard slaps;
  std::vector<std::pair<EntityId, std::uint32_t>> deflects;
  std::vector<std::tuple<EntityId, std::optional<EntityId>, bool>> ladder_asks;
  // ---- commands ----
  std::vector<PendingCommand> commands;
  std::vector<CommandRun> commands_run;  // not saved
  bool running_commands = false;         // not saved
  // ---- working members (not saved) ----
  std::optional<std::uint16_t> next_source;
  std::optional<std::vector<std::uint8_t>> phase_log;
};

struct BattleState : BattleCore, BattleBoards {
  // Out of line: compiled into every source that holds one, these special members (and those
  // of all the members) cost more than the rest of such a source.
  BattleState();
  BattleState(const BattleState&);
  BattleState(BattleState&&) noexcept;
  BattleState& operator=(const BattleState&);
  BattleState& operator=(BattleState&&) noexcept;
  ~BattleState();

  // ---- construction ----
  // The construction proper: players, the board and the six crown towers.
  static Result<BattleState> try_new(BattleConfig config, std::uint64_t seed);
  // try_new into a fresh battle whose config is laid already, with room for `rows` rows beside the
  // towers. `checked`: the calibration is validated and the catalogue carries its card values (as
  // a battle object holds them), so neither is asked again.
  static Status construct(BattleState& s, std::uint64_t seed, std::size_t rows, bool checked);

  // ---- speed, slides, drags and ladders ----
  std::int32_t effective_speed(std::uint32_t slot) const;  // subtiles a tick
  std::int32_t stomp_advance(std::uint32_t slot) const;    // milliseconds
  std::vector<Vec2> slide_ends(Team team, Vec2 centre, std::int32_t members, bool slide, bool ring,
                               std::uint32_t radius) const;
  void end_death_slides(const std::vector<std::uint32_t>& slots);
  void build_obstacles();
  // The obstacle lists made for this tick, unless they already are.
  void current_obstacles();
  // The troops that may stand in a walker's way this tick, in its frame, into scratch.blockers.
  void gather_blockers(std::uint32_t walker, std::int32_t speed);
  void phase_path();
  // The mechanic passes that run before the effect drain and the path step.
  void path_passes();
  // Evolved barrage bombs in flight land before the units move.
  void land_barrage_early();
  // Plans every unit that may walk this tick, by the frame-planned models or the 2026 step.
  void plan_units(bool fitted2026);
  void frame_planned_step(std::uint32_t slot, std::uint32_t goal, const path::NavRequest& req);
  void phase_path_2026(std::uint32_t slot, std::uint32_t goal, path::NavRequest req,
                       std::int32_t credit);
  // Underground travel: every underground unit one step, then up on arrival.
  void phase_tunnel();
  bool tunnel_step(std::uint32_t slot);  // true on arrival
  bool arm_ladder(std::uint32_t slot, Vec2 source, std::int32_t strength, Team side, bool refuse);
  // The 16402 locomotion of every troop (or of `only`), with first updates' extra bodies.
  // `apart`: the units of `only` (all of `no_collide`) step one by one in their order, each as a
  // call of its own would step it, where the others are out of contact and those before it stand
  // where their steps (settled) took them.
  void phase_path16402_for(std::optional<std::span<const std::uint32_t>> only,
                           std::span<const std::uint32_t> no_collide,
                           std::span<const move16402::Body> blockers,
                           std::span<const move16402::Body> dying, bool apart = false);
  // A first step's move taken: the unit's point moved by it, held on the arena.
  void settle_first_step(std::uint32_t u);
  void carry_riders();
  void step_knock_slides();
  void step_pushback_ladders();
  void step_hook_drags();
  void apply_moves(bool arm16402);
  bool arm16402() const;

  // ---- the tick ----
  void tick_once();
  // Every phase, whatever the board: what tick_once runs on all but an idle board.
  void tick_full();
  // Whether the board stands idle: only towers, each at rest, and nothing made, queued, flying,
  // scheduled or running. On such a board a tick changes only the clock, the elixir, the hands,
  // a king's wake-up, the judging and a tiebreak's drain.
  bool quiet_board();
  // The part of it a host's play between ticks could change: only towers, and every list of
  // things under way empty.
  bool quiet_lists() const;
  // Whether the tick about to run may take the idle tick: the last two ticks ended on a quiet
  // board, the second started on one, and nothing has been queued or made since.
  bool idle_due() const;
  // The tick of an idle board: what the phases would do there, and no more.
  void tick_idle();
  void run_phase(Phase p);
  void note_mount_facings();
  void note_first_looks();
  void note_tick_start();
  void chase_pass_start();
  void chase_pass_end();

  // ---- commands ----
  void run_due_commands();
  std::vector<PendingCommand> pending_commands(Team team) const;

  // ---- upkeep ----
  enum class Regime : std::uint8_t { Single = 0, Double = 1, Triple = 2 };
  Regime clock_regime() const;
  std::int64_t triple_elixir() const;
  void phase_upkeep();
  void regenerate_elixir();
  void refill_hands();

  // ---- clock and judging ----
  void phase_judge();
  bool tiebreak_frozen() const;
  bool weakest_towers_level() const;
  std::optional<Outcome> overtime_tiebreak() const;
  void tiebreak_clear();
  void tiebreak_drain();
  std::int64_t regular_end_ms() const;
  std::int64_t overtime_end_ms() const;

  // ---- unit creation ----
  Result<EntityId> spawn_with(Team team, std::uint16_t card, std::int32_t level, std::int32_t x,
                              std::int32_t y, EntityKind kind, bool fresh);
  void deploy_countdown();
  Status spawn_riders(EntityId mount, std::int32_t count, std::uint16_t rider, Team team,
                      std::int32_t level, std::int32_t x, std::int32_t y);
  std::optional<std::int32_t> lifetime_drain_per_tick(std::uint32_t slot) const;

  // ---- Spawn phase and enchant pass ----
  void phase_spawn();
  void spawn_tunneller(const PendingSpawn& e);
  void spawn_spell_card(const PendingSpawn& e);
  EntityId spawn_unit(const PendingSpawn& e, std::array<std::optional<std::uint32_t>, 2>& groups);
  void evo_created(const PendingSpawn& e, EntityId u,
                   std::array<std::optional<std::uint32_t>, 2>& groups);

  // ---- scenario setup ----
  void scenario_set_elixir_milli(Team team, std::int64_t milli);
  static Refusable<std::uint16_t> simulable(bool spawn_pathfind_modelled, const card::CardDb& cards,
                                            std::string_view name);
  // The created ids in list order, or (index of the refused spec, the refusal).
  std::variant<std::vector<EntityId>, std::pair<std::size_t, DeployError>> scenario_spawn_batch(
      const std::vector<ScenarioSpawn>& specs);

  // ---- deploy check ----
  DeployCheck check_deploy_slot(std::uint8_t team, std::size_t slot, std::int32_t x,
                                std::int32_t y) const;
  PlacementKind deploy_rule(std::uint16_t card) const;
  bool needs_free_spot(std::uint16_t card) const;
  bool ground_line_troop(std::uint16_t card) const;

  // ---- play resolution and playing ----
  Refusable<Play> resolve_play(std::uint8_t team, std::size_t slot) const;
  std::array<std::int32_t, HAND_SIZE> hand_costs(Team team) const;
  Refusable<Vec2> deploy_slot(std::uint8_t team, std::size_t slot, std::int32_t x, std::int32_t y);
  // ---- ability buttons, presses and firing ----
  // The row a button stands for: the hero form of a hero entry, or the champion card.
  std::optional<std::uint16_t> button_hero_card(Team team, std::uint64_t button) const;
  // That row's ability; none when the button resolves to no row or the row has none.
  const card::AbilityDef* button_ability(Team team, std::uint64_t button) const;
  // The index in hero_units of the newest live unit answering the hero card.
  std::optional<std::size_t> newest_hero(Team team, std::uint16_t hero_card) const;
  DeployCheck button_verdict(Team team, std::uint64_t button) const;
  DeployCheck check_ability_button(Team team, std::uint64_t button) const;
  // Pays and schedules the ability, or queues the press under the side's command delay.
  Refusable<EntityId> press_ability_button(Team team, std::uint64_t button);
  std::vector<AbilityButton> ability_buttons(Team team) const;
  // The cast hold of a pressed ability, when its cast starts.
  void start_ability(EntityId hero);
  // Drops the hero units that died and gives back the charges that are due.
  void hero_recharge();
  void fire_ability(EntityId hero);
  void fire_instant(std::uint32_t slot, const card::AbilityDef& a);
  void level_up(std::uint32_t slot, const card::AbilityEffect::LevelUp& up);
  void buff_hero(std::uint32_t slot, const BuffApply& b);
  // The level of a unit the hero's ability puts down: the hero's own, checked for that row.
  std::int32_t ability_unit_level(std::uint32_t hero, std::uint16_t unit) const;

  // ---- deploy point ----
  Vec2 resolve_point_judged(std::uint8_t team, std::uint16_t card, std::int32_t x, std::int32_t y,
                            bool keep_line_taps) const;
  std::optional<Vec2> clamp_spell_tap(std::uint8_t team, std::uint16_t card, std::int32_t x,
                                      std::int32_t y) const;
  bool bridge_into_open_lane(std::uint8_t team, std::uint16_t card, std::int32_t x,
                             std::int32_t y) const;

  // ---- building placement ----
  std::optional<BuildingPlacement> building_placement(std::uint8_t team, std::uint16_t card,
                                                      std::int32_t x, std::int32_t y) const;
  bool box_hits_a_building(const Rect& box) const;
  std::vector<Rect> enemy_no_deploy_rects(std::uint8_t team) const;

  // ---- formations ----
  // The number of members a play of the card lays.
  std::int32_t formation_size(std::uint16_t card) const;
  std::vector<PendingSpawn> formation_members_with(Team team, std::uint16_t card,
                                                   std::int32_t level, std::int32_t x,
                                                   std::int32_t y) const;
  std::optional<std::pair<std::int32_t, std::int32_t>> ground_y_range(Team team, std::uint16_t card,
                                                                      std::int32_t nx) const;
  std::optional<Vec2> arc_offset(std::uint32_t mount, std::uint16_t rider_card, std::int32_t k,
                                 std::int32_t vx, std::int32_t vy) const;
  std::optional<Vec2> rider_arc_offset(std::uint32_t rider, std::uint32_t mount, std::int32_t vx,
                                       std::int32_t vy) const;

  // ---- phases and passes that change nothing ----
  // Everything that runs on a clock: scheduled actions, timelines, pulses, lifetimes, wake-ups.
  void phase_status();
  // Counts the scheduled actions down and runs the due ones.
  void fire_scheduled();
  void buff_pulses();
  void lifetimes();
  void kamikaze_drain();
  void wake_kings();
  // The Target phase, for every unit or only the listed ones; the first `shots_in_flight`
  // projectiles count toward the doomed sets.
  void phase_target_with(std::optional<std::span<const std::uint32_t>> only,
                         std::size_t shots_in_flight);
  // Marks a new unit as not yet acquirable.
  void delay_acquisition(std::uint32_t slot, bool action_made);
  // Rebinds (or schedules) the units whose hitpoints crossed their card's threshold.
  void health_triggers(std::optional<std::span<const std::uint32_t>> only);
  // The Target, Attack and path steps of this tick for troops created in the middle of it; with
  // `one_by_one` each new unit takes its path step alone, seeing the ones before it moved.
  void first_update(std::span<const std::uint32_t> units, bool one_by_one,
                    std::span<const move16402::Body> blockers,
                    std::span<const move16402::Body> bodies);
  // Under the sequential strike order: every attacker in creation order decides its target, then
  // attacks, so that strikes landed earlier in the pass are on the board for later turns.
  void phase_target_attack_sequential(
      std::optional<std::span<const std::uint32_t>> only = std::nullopt);
  void phase_move();
  // Adds the tick's movement to each charging unit's run-up; charged once it reaches the need.
  void charge_pass();
  // The run-up a charging unit must build, in the accumulator's unit (at least 1).
  std::int64_t charge_need(std::uint32_t slot) const;
  // The magic warps, guard charges and dismount hops, once everything else has moved.
  void passes_after_move();
  // The Attack phase over every live unit, or only over the listed slots.
  void phase_attack_for(std::optional<std::span<const std::uint32_t>> only = std::nullopt);
  void attack_unit(std::uint32_t slot);
  // The further units an instant single-target attack hits, into scratch.extra_targets.
  void extra_bolts(std::uint32_t slot, EntityId primary);
  // The card-specific follow-ups of a released hit; this attack's shots start at `shots_from`.
  void hit_follow_ups(std::uint32_t slot, std::size_t shots_from, EntityId primary,
                      std::uint32_t reveal_before);
  // The ghost pair and strike an evolved attacker leaves by its target.
  void ghost_pair(std::uint32_t slot, EntityId primary, std::uint32_t reveal_before);
  // Whether the unit's alternative attack runs next.
  bool select_attack(std::uint32_t slot) const;
  void swing_started(std::uint32_t slot);
  // True when the unit's special attack owns this tick.
  bool special_step(std::uint32_t slot, bool may_start);
  // Lands the damage buffer's hits from `from` on at once.
  void land_strike(std::size_t from);
  // Drains the effect buffer in its fixed order.
  void apply_effects();
  void phase_projectile();
  void launch_enchant_bolts();
  void gather_deflectors();
  // Under the creation-tick law, evolved chain hops of the hop list fly at once.
  void step_evolved_hops(combat::Flight& f);
  // Steps every throw; a landing puts its unit down and lists it in scratch.thrown.
  void throw_runs();
  // The enemy troop a throw from the hero goes for, nearest first.
  std::optional<EntityId> throw_pick(std::uint32_t hero, std::int32_t radius) const;
  void net_runs();
  // Units the flight released, queued by the release timing law.
  void release_units(std::span<const combat::UnitRelease> units);
  void step_spells();
  // Puts each live captive of a capture roll on its point.
  void move_captives(std::span<const std::pair<EntityId, Vec2>> moves);
  // Timetabled units that came due, queued by their way of arriving.
  void release_scheduled(std::span<const spell::ScheduledRelease> due);
  void release_fuse_end(const spell::FuseEnd& f);
  // Where the units of a container bursting at (x, y) appear.
  Vec2 container_burst_point(Team team, std::int32_t x, std::int32_t y) const;
  // Areas that landings released: attached areas and the card's own cast.
  void release_areas(std::span<const combat::AreaRelease> areas);
  // Lands the tick's hits and heals, lists the tick's dead and runs the steps that follow.
  void phase_resolve();
  void drill_runs();
  // Stun, parry, grounding, buff and enchantment timers of every live unit, one tick.
  void tick_status_timers();
  // Lands and empties scratch.buff_heals in queue order.
  void land_buff_heals();
  // The first-hit buff, once per life, for the listed units; consumes the list.
  void first_hit(std::vector<EntityId>& units);
  // The blast of each listed unit whose shield broke; consumes the list.
  void shield_blasts(std::vector<EntityId>& units);
  // Adds to the death queue the riders of mounts in it, then sorts the queue by slot.
  void riders_die_with_their_mounts();
  // Empties the buff slots hung by an area that no live area holds any more.
  void release_orphaned_buffs();
  // Pushes back the idle buff of attacking units and casts the idle areas due.
  void idle_buff_pass();
  void phase_reap();
  void reap_wave();
  void death_spawn(std::uint32_t slot);
  void buff_death_spawns(std::uint32_t slot);
  void death_blow(std::uint32_t slot);
  void tower_fall(EntityId id);
  void elixir_on_death();
  // Creates the units released during the tick and gives the flagged ones their first update.
  void materialise_released();
  // The areas and projectiles the wave's dead cast where they fall.
  void death_areas();
  void death_projectiles();
  // The contact bodies of the wave's dead, for the first steps of the units they release.
  void note_dying_bodies();
  // The copies the tick's Clone areas asked for.
  void materialise_clones();
  // The duplication copies asked for in the tick, then the evolution board's member lists pruned.
  void evo_copies();
  // The Spectrals of the army soldiers that fell in the tick.
  void make_spectrals();
  // ---- death spawn placement ----
  std::vector<Vec2> death_spawn_points(Team team, Vec2 centre, const DeathLayout& layout) const;
  // The point a rider's spawns stand on while its mount lives.
  std::optional<Vec2> dismount_point(std::uint32_t slot, bool flying) const;
  // The members of one death spawn: points, facings and slides (other fields left empty).
  void place_death_spawn(std::uint32_t slot, const card::DeathSpawnDef& d,
                         std::vector<PendingSpawn>& members) const;
  // ---- spawners and elixir producers ----
  // Creates a pass's emissions in (team, maker, index) order, or queues them for the next Spawn
  // phase; consumes the list.
  void create_emissions(std::vector<Emission>& list, bool first_updates);
  // The milliseconds a spawner's timer runs down this tick under its spawn-speed buffs.
  std::int32_t spawn_step(std::uint32_t slot) const;
  void furnace_pass();
  void spawner_pass();
  // Whether j wakes the life-state spawner h, and j's edge distance in millitiles.
  std::pair<bool, std::int64_t> life_waker_edge(std::uint32_t h, std::uint32_t j) const;
  // (edge distance, team_seq, slot) of every waker of h, in slot order.
  std::vector<std::tuple<std::int64_t, std::uint32_t, std::uint32_t>> life_wakers(
      std::uint32_t h) const;
  void life_repick_lost_aim(std::uint32_t h);
  Vec2 life_aim_pos(std::uint32_t aim, bool first_look) const;
  std::optional<Emission> life_wave(std::uint32_t h, const card::LifeStateDef& ls, bool first_look);
  void life_state_pass();
  void witch_wave_pass();
  // Starts the casts of the presses that waited for their hero; consumes scratch.late_casts.
  void late_casts();
  // Makes a unit just created a copy: clone hitpoints, and its shield only where kept.
  void make_copy(std::uint32_t slot);
  // Whether first updates run at all under this battle's locomotion and laws.
  bool first_updates_apply() const;

  // ---- ability buildings and released units ----

  // ---- hero-form runs ----
  // The Status phase's lift, quest, fall, magic, siege and lane passes, in that order.
  void hero_form_passes();
  void lift_pass();
  void quest_pass();
  void fall_pass();
  // Under the late grounding law, in the Path slot: falling units due to land are grounded
  // with their walk kept.
  void fall_ground_late();
};

// The battle adds no member of its own to its two parts, so that a structured binding of each part
// names every member of the battle.
static_assert(sizeof(BattleState) == sizeof(BattleCore) + sizeof(BattleBoards));

// ---- free helpers ----
// The unit wears the buff of a form that overrides its attack's finish.
bool wears_finish_override(const card::CardDb& cards, const Entities& ents, std::uint32_t unit);
// Whether offset a comes strictly before b clockwise from straight down.
bool clockwise_before(Vec2 a, Vec2 b);
// Footprint size in tiles of a collision radius.
std::int32_t footprint_tiles(std::int32_t radius);
// The hitpoint multiplier in percent of a crown-tower row at a level, as the tower is created with
// it: the compound tower ladder, or the row's card ladder under CommonCardLadder.
Result<std::int32_t> tower_hp_multiplier(const Calib& c, const card::CardDb& cards,
                                         std::uint16_t row, bool king, std::int32_t level);
// Greatest common divisor by Euclid (non-negative arguments).
std::int64_t gcd64(std::int64_t a, std::int64_t b);

}  // namespace skirmosim::state

namespace skirmosim::state {

// The arguments of a reset, as the binding layer converts them.
struct ResetArgs {
  std::uint64_t seed = 0;
  std::vector<std::vector<std::int64_t>> decks;
  std::uint8_t shuffle = 0;
  std::uint32_t start_tick = 0;
  std::optional<std::vector<std::int64_t>> elixir_milli;
  std::optional<std::vector<std::vector<std::int32_t>>> tower_hp;
  std::vector<std::tuple<std::int64_t, std::int64_t, std::int32_t, std::int32_t, std::int32_t>>
      spawns;  // (team, card id, x, y, hp; hp < 0: the unit's own)
  std::optional<std::vector<std::vector<std::uint8_t>>> forms;
  std::optional<std::vector<std::vector<std::int32_t>>> levels;
  std::optional<std::vector<std::int32_t>> tower_levels;
};

// What a reset takes from the object that holds the battle.
struct ResetContext {
  std::span<const std::uint16_t> catalogue;  // catalogue id -> catalogue row
  CatalogueHandle cards;
  const Result<Calib>* calib = nullptr;  // the object's calibration with its options applied
  std::optional<std::int32_t> card_level;
  std::optional<std::int32_t> tower_level;
  std::array<std::uint32_t, 2> command_delay_ticks{};
  // The calibration is validated and `cards` carries its card values: a battle object's own.
  bool checked = false;
};

// The whole reset: argument checks, construction and the scenario arguments. The caller installs
// the result only on success.
Result<BattleState> reset_battle(const ResetContext& ctx, const ResetArgs& args);
// The same into a fresh battle, left half-built on a refusal.
Status reset_battle(const ResetContext& ctx, const ResetArgs& args, BattleState& into);

// The default card level of a catalogue: the largest relative level + 1 over its rarity rows that
// have levels, or 1.
std::int32_t default_card_level(const card::CardDb& cards);

}  // namespace skirmosim::state
