// The tick driver: the top-of-tick work, then the eleven phases in the order the ledger's tick
// order selects, then the clock; and the idle tick of a board where only towers stand at rest.

#include <limits>
#include <span>
#include <utility>

#include "state/battle_state.hpp"
#include "state/mechanics/elixir_producers.hpp"
#include "state/mechanics/live_units.hpp"
#include "state/phases/fire.hpp"
#if defined(SKIRMOSIM_CHECK_IDLE_TICK) || defined(SKIRMOSIM_CHECK_BESIDE)
#include "state/snapshot/state_hash.hpp"
#endif

namespace skirmosim::state {

namespace {
// The spatial hash counts liveness for the length of one tick, from the live rows as the tick
// read them at its start.
class CountLiveness {
 public:
  CountLiveness(SpatialHash& h, const Entities& e, std::span<const std::uint32_t> live,
                bool keep_shapes)
      : h_(h) {
    h_.count_liveness(e, live, keep_shapes);
  }
  ~CountLiveness() { h_.count_liveness(false); }
  CountLiveness(const CountLiveness&) = delete;
  CountLiveness& operator=(const CountLiveness&) = delete;

 private:
  SpatialHash& h_;
};
}  // namespace

namespace {
// The fan aims keep their turns unless the battle's kept ways are off, for the length of a tick.
class KeepFanTurns {
 public:
  explicit KeepFanTurns(bool keep) : was_(combat::fan_turns_kept()) {
    combat::fan_turns_kept() = keep;
  }
  ~KeepFanTurns() { combat::fan_turns_kept() = was_; }
  KeepFanTurns(const KeepFanTurns&) = delete;
  KeepFanTurns& operator=(const KeepFanTurns&) = delete;

 private:
  bool was_;
};
}  // namespace

namespace {
// The passes of the Move phase that make units or elixir. Kept out of line: the tick writes each
// phase out once for every tick order, and each pass is tested before it is called, as on most
// ticks none has a unit to act on.
[[gnu::noinline]] void move_spawns(BattleState& s) {
  if (s.config.calib.spawner_emission_timing == SpawnerEmission::MovePhaseImmediate) {
    if (!s.evo.furnaces.empty()) s.furnace_pass();
    // With neither kind of unit on the board, no gate kept and the lists empty, the two passes make
    // nothing and change nothing.
    if (any_live(s, trait::SPAWNER | trait::LIFE_STATE) || !s.evo.spawn_gates.empty() ||
        !s.scratch.emissions.empty() || !s.scratch.arming.empty() ||
        !s.scratch.first_looks.empty()) {
      s.spawner_pass();
      s.life_state_pass();
    }
    if (!s.evo.witch_waves.empty()) s.witch_wave_pass();
  }
  if (any_live(s, trait::MANA_COLLECT) || !s.scratch.emitted.empty()) mana_pass(s);
}

// The lists one phase hands to a later one of the same tick, each emptied by the phase that takes
// it. No snapshot holds them, so none may outlive its tick: a list left over would reach the next
// tick in the battle and not in its copy.
bool handed_over(const Scratch& k) {
  return k.first_hits.empty() && k.shield_breaks.empty() && k.buff_heals.empty() &&
         k.kamikaze_deaths.empty() && k.parry_candidates.empty() && k.late_casts.empty() &&
         k.clone_requests.empty() && k.evo_copies.empty() && k.spectrals.empty() &&
         k.surfaced.empty() && k.mount_bodies.empty() && k.tomb_press_kills.empty() &&
         k.dying_bodies.empty();
}

// Written out in the tick for each phase of the order, so that the switch folds away.
[[gnu::always_inline]] inline void run_one(BattleState& s, Phase p) {
  if (s.phase_log) s.phase_log->push_back(static_cast<std::uint8_t>(p));
  const TickOrder order = s.config.calib.tick_order;
  switch (p) {
    case Phase::Upkeep:
      s.phase_upkeep();
      break;
    case Phase::Status:
      s.phase_status();
      break;
    case Phase::Spawn:
      s.phase_spawn();
      break;
    case Phase::Target:
      s.scratch.chase_walked.clear();
      s.scratch.chase_start.clear();
      s.chase_pass_start();
      if (order == TickOrder::ClientSequentialStrike) {
        s.phase_target_attack_sequential();
      } else {
        s.phase_target_with(std::nullopt, s.projectiles.size());
      }
      s.chase_pass_end();
      s.scratch.chase_walked.clear();
      s.scratch.chase_start.clear();
      break;
    case Phase::Path:
      s.path_passes();
      if (!s.effects.empty()) s.apply_effects();
      s.phase_path();
      break;
    case Phase::Move:
      s.phase_move();
      if (!s.scratch.late_casts.empty()) s.late_casts();
      if (order != TickOrder::LegacyMoveBeforeAttack) s.deploy_countdown();
      move_spawns(s);
      s.passes_after_move();
      break;
    case Phase::Attack:
      s.phase_attack_for();
      break;
    case Phase::Projectile:
      s.phase_projectile();
      break;
    case Phase::Resolve:
      s.phase_resolve();
      break;
    case Phase::Reap:
      s.phase_reap();
      break;
    case Phase::Judge:
      s.phase_judge();
      break;
  }
}

// Runs the phases of one tick order, each a call of its own.
template <const auto& ORDER>
void run_in_order(BattleState& s) {
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (run_one(s, ORDER[I]), ...);
  }(std::make_index_sequence<ORDER.size()>{});
}
}  // namespace

#ifdef SKIRMOSIM_CHECK_BESIDE
namespace {
// The copy as a load of the battle's snapshot makes it: no working member kept, the spatial hash
// and the path grid rebuilt from what is saved. A tick that reads something a snapshot loses
// comes out otherwise beside it.
void plain_as_loaded(BattleState& plain) {
  const TickStop stop = plain.scratch.stop;
  plain.scratch = Scratch{};
  plain.scratch.stop = stop;
  plain.spatial =
      SpatialHash(plain.arena().width, plain.arena().height, plain.config.bucket_subtiles);
  plain.spatial.rebuild(plain.ents);
  if (plain.grid16402)
    plain.grid16402 = path16402::Grid16402::from_saved(
        plain.arena(), path16402::PathCosts::from_calib(plain.calib()), plain.grid16402->saved());
}
}  // namespace
#endif

void BattleState::run_phase(Phase p) { run_one(*this, p); }

void BattleState::tick_once() {
  if (outcome) return;
  // Checked before the tick changes anything, so a refused tick leaves the battle whole.
  require(tick != std::numeric_limits<std::uint32_t>::max(), "the tick counter would overflow");
#ifdef SKIRMOSIM_CHECK_BESIDE
  // The check build ticks a copy the plain way beside every tick: no unit settled, nothing kept
  // from an earlier pass or tick, no cut query, every route planned afresh, every scan plain, no
  // idle tick. The two must come out alike. A stop the copy's tick takes leaves the battle as it
  // was.
  BattleState plain = *this;
  plain_as_loaded(plain);
  plain.scratch.settled_off = plain.scratch.cuts_off = true;
  plain.scratch.kept_off = plain.scratch.plans_off = plain.scratch.scans_off = true;
  plain.tick_full();
#endif
  if (!idle_due()) {
    tick_full();
  } else {
#ifdef SKIRMOSIM_CHECK_IDLE_TICK
    // The check build runs the full tick beside the idle one and stops at the first difference.
    BattleState full = *this;
    full.tick_full();
    tick_idle();
    require(hash_state(full, false) == hash_state(*this, false),
            "the idle tick differs from the full tick");
#else
    tick_idle();
#endif
  }
#ifdef SKIRMOSIM_CHECK_BESIDE
  require(plain.ents == ents && hash_state(plain, false) == hash_state(*this, false),
          "the tick differs from the plain tick beside it");
#endif
}

void BattleState::tick_full() {
  if (outcome) return;
  require(tick != std::numeric_limits<std::uint32_t>::max(), "the tick counter would overflow");
  const std::uint32_t creations = ents.creation_counter;
  const std::size_t freed = ents.free.size();
  const bool began_quiet = scratch.idle_mark && scratch.idle_mark->tick == tick &&
                           scratch.idle_mark->creations == creations &&
                           scratch.idle_mark->freed == freed && commands.empty();
  {
    const KeepFanTurns turns(!scratch.kept_off);
    const KeepLiveUnits keep(*this);
    // The rows the tick has just read.
    const CountLiveness counted(spatial, ents, scratch.live_units.slots, !scratch.kept_off);
    commands_run.clear();
    // A pair an attack after the Resolve phase made is never saved, so it must not outlive its
    // tick.
    scratch.kill_pairs.clear();
    if (!commands.empty()) run_due_commands();
    refill_hands();
    // Each note is asked only where a unit may need it, as the calls cost more than the tests;
    // each list is still emptied.
    if (any_live(*this, trait::ATTACH))
      note_mount_facings();
    else
      scratch.mount_facings.clear();
    if (config.calib.life_state_first_look_aim == LifeStateFirstLookAim::StartOfTickOnFirstWave &&
        any_live(*this, trait::LIFE_STATE))
      note_first_looks();
    else
      scratch.first_looks.clear();
    if (config.calib.combo_pushback == ComboPushback::Client15535LadderArmedAtHit)
      note_tick_start();
    else
      scratch.tick_start.clear();
    switch (config.calib.tick_order) {
      case TickOrder::Client16402:
        run_in_order<TICK_PHASES>(*this);
        break;
      case TickOrder::LegacyMoveBeforeAttack:
        run_in_order<LEGACY_TICK_PHASES>(*this);
        break;
      case TickOrder::ClientSequentialStrike:
        run_in_order<SEQUENTIAL_TICK_PHASES>(*this);
        break;
    }
    ++tick;
  }
  require(handed_over(scratch), "a list one phase hands to a later one outlived its tick");
  // No row was made or removed in the tick, none ran a command, and it began where the last one
  // left a quiet board: the tick found that board as it ended, and its phases left every kept
  // working list (the obstacles, the path grid's epochs, the spatial hash) as they stay.
  const bool settled = began_quiet && commands_run.empty() && creations == ents.creation_counter &&
                       freed == ents.free.size();
  if (!outcome && quiet_board())
    scratch.idle_mark = Scratch::IdleMark{tick, ents.creation_counter, ents.free.size(), settled};
  else
    scratch.idle_mark.reset();
}

namespace {
// The columns whose resting value is a rule of its own.
bool checked_at_rest(const Entities& e, std::string_view column, std::uint32_t i) {
  // A row at 0 hitpoints or less is dying: the Reap takes it.
  if (column == "hp") return e.hp[i] > 0;
  // A hold armed at a target's loss turns into a stand at the next attack step.
  if (column == "load_hold") return e.load_hold[i] != 1;
  fault("a column at rest by a rule of its own that the idle gate does not know");
}

// A tower none of whose clocks runs, which holds and is held by nothing: its decision, attack
// cycle, status timers and moves all leave it as it stands. Each column of the store says what it
// holds at rest.
bool at_rest_row(const BattleState& s, std::uint32_t i) {
  const Entities& e = s.ents;
  if (s.lifetime_ms[i]) return false;
  bool rest = true;
  e.visit_row_columns([&](Column c, const auto& col) {
    if (!rest || c.rest == AtRest::Own) return;
    rest = c.rest == AtRest::Blank ? entity::entry_blank(col, i) : checked_at_rest(e, c.name, i);
  });
  return rest && row_traits(s.row(e.card[i])) == 0;
}
}  // namespace

bool BattleState::quiet_lists() const {
  // Guards: a member added to the battle fails to compile here until the gate says what a quiet
  // board holds in it; the comments name those asked elsewhere or never.
  const auto& [config /* the setup */, ents /* counted here, each tower in at_rest_row */,
               spatial /* rebuilt from ents */, rng /* drawn by plays and units alone */,
               players /* the Upkeep's */, dmg, projectiles, spells, effects, spawn_queue, released,
               death_queue, tick, crowns, towers, towers_down,
               king_wake_ms /* the idle tick's own */, king_active, overtime, outcome,
               lifetime_ms /* each tower in at_rest_row */, lifetime_acc /* read by lifetimes */,
               mana_unit, mana_rate, grid16402 /* read by walkers alone */, scheduled,
               scratch /* its lists that cross a tick, below */] =
      static_cast<const BattleCore&>(*this);
  const auto& [evo /* in quiet_board */, hero_units, chains, throws, spins, lifts, quests, falls,
               taunts /* in quiet_board */, client_rng /* drawn by units alone */,
               warps /* in quiet_board */, slaps /* in quiet_board */, deflects, ladder_asks,
               commands, commands_run /* a log the idle tick empties */,
               running_commands /* set only while commands run */,
               next_source /* set only while a play runs */, phase_log] =
      static_cast<const BattleBoards&>(*this);
  // The battle's log of phases is written only by the full tick.
  if (phase_log || !commands.empty()) return false;
  // More rows than towers: the test a busy board takes at the end of each tick.
  const std::size_t rows = ents.len() - ents.free.size();
  if (rows > towers.size() * towers[0].size()) return false;
  std::size_t standing_towers = 0;
  for (const auto& side : towers)
    for (const auto& id : side) standing_towers += standing(id) ? 1 : 0;
  // Every row neither free nor a standing tower is a unit, or a dead row the Reap has yet to free.
  if (rows != standing_towers) return false;
  if (!projectiles.empty() || !spells.empty() || !effects.empty() || !dmg.hits.empty() ||
      !spawn_queue.empty() || !released.empty() || !death_queue.empty() || !scheduled.empty() ||
      !hero_units.empty() || !chains.empty() || !throws.empty() || !spins.empty() ||
      !lifts.empty() || !quests.empty() || !falls.empty() || !deflects.empty() ||
      !ladder_asks.empty())
    return false;
  // The lists a pass hands to the next tick.
  const Scratch& k = scratch;
  return k.emissions.empty() && k.arming.empty() && k.emitted.empty() && k.late_casts.empty() &&
         k.surfaced.empty() && k.evo_copies.empty() && k.clone_requests.empty() &&
         k.spectrals.empty();
}

bool BattleState::quiet_board() {
  if (!quiet_lists() || !(taunts == TauntBoard{}) || !(warps == WarpBoard{}) ||
      !(slaps == SlapBoard{}))
    return false;
  // The evolution board's counter of groups stays as it is; every list must be empty.
  EvoBoard evo_lists;
  evo_lists.next_group = evo.next_group;
  if (!(evo == evo_lists)) return false;
  // The growing-away chase marks every standing row each tick.
  if (config.calib.chase_drop_walking_away == ChaseDropWalkingAway::Client15535GrowingAway)
    return false;
  for (const auto& side : towers)
    for (const auto& id : side)
      if (standing(id) && !at_rest_row(*this, id->index)) return false;
  return true;
}

bool BattleState::idle_due() const {
  const auto& m = scratch.idle_mark;
  if (!m || !m->settled || m->tick != tick || m->creations != ents.creation_counter ||
      m->freed != ents.free.size() || !quiet_lists())
    return false;
  // A tower the tiebreak's drain could bring down goes to the Reap: the full tick takes it. A
  // drain takes at most 50 hitpoints a tick.
  const Calib& c = config.calib;
  const std::int32_t least =
      c.overtime_tiebreak == OvertimeTiebreak::ClientHpDrain && overtime ? 50 : 0;
  for (const auto& side : towers)
    for (const auto& id : side)
      if (standing(id) && ents.hp[id->index] <= least) return false;
  return true;
}

void BattleState::tick_idle() {
  commands_run.clear();
  scratch.kill_pairs.clear();
  refill_hands();
  scratch.mount_facings.clear();
  scratch.first_looks.clear();
  if (config.calib.combo_pushback == ComboPushback::Client15535LadderArmedAtHit)
    note_tick_start();
  else
    scratch.tick_start.clear();
  // Of the phases, the Upkeep (the tiebreak, elixir, the legacy deploy countdown), the kings'
  // wake-up in the Status phase and the Judge are all that act on such a board.
  const bool awake0 = king_active[0], awake1 = king_active[1];
  phase_upkeep();
  wake_kings();
  phase_judge();
  ++tick;
  scratch.idle_mark->tick = tick;
  // A king that woke changes what the full tick does with its tower (its first decision scans
  // afresh): the next tick takes the full way, which finds the board at rest anew or not. A drain
  // changes only hitpoints, which a tower at rest is asked of by the Reap alone, and idle_due
  // hands a tower the drain could bring down to the full tick.
  if (king_active[0] != awake0 || king_active[1] != awake1) scratch.idle_mark->settled = false;
}

void BattleState::note_mount_facings() {
  scratch.mount_facings.clear();
  // A carrier is live, so its row is among the live rows.
  if (!any_live(*this, trait::ATTACH)) return;
  for (std::uint32_t i : ents.live_indices()) {
    const auto& carrier = ents.attached_to[i];
    if (!carrier || !ents.is_alive(*carrier)) continue;
    if (!row(ents.card[carrier->index]).attach) continue;
    bool seen = false;
    for (const auto& [id, facing] : scratch.mount_facings) seen = seen || id == *carrier;
    if (!seen) scratch.mount_facings.emplace_back(*carrier, ents.facing[carrier->index]);
  }
}

void BattleState::note_first_looks() {
  scratch.first_looks.clear();
  if (config.calib.life_state_first_look_aim != LifeStateFirstLookAim::StartOfTickOnFirstWave)
    return;
  if (!any_live(*this, trait::LIFE_STATE)) return;
  bool due = false;
  for (std::uint32_t i : ents.live_indices()) {
    const auto& ls = row(ents.card[i]).life_state;
    if (!ls) continue;
    if ((ents.life_state[i] == 0 && ls->action_delay_ms <= 0) ||
        (ents.life_state[i] == 1 && ents.life_ms[i] <= 0)) {
      due = true;
      break;
    }
  }
  if (!due) return;
  for (std::uint32_t i : ents.live_indices())
    scratch.first_looks.emplace_back(ents.id_of(i), ents.pos[i]);
}

namespace {
// Whether a unit walks now, as the chase marks read it: not deploying, stunned, dashing or
// attacking.
bool walking_now(const Entities& e, std::uint32_t i) {
  return e.alive[i] && e.deploy_ms[i] <= 0 && e.stun_ms[i] <= 0 &&
         e.dash_state[i] == DashState::None && e.attack_phase[i] == AttackPhase::Idle;
}
}  // namespace

void BattleState::chase_pass_start() {
  if (config.calib.chase_drop_walking_away != ChaseDropWalkingAway::Client15535GrowingAway) return;
  for (std::uint32_t i = 0; i < ents.len(); ++i) {
    scratch.chase_walked.push_back(walking_now(ents, i));
    scratch.chase_start.push_back(ents.pos[i]);
  }
}

void BattleState::chase_pass_end() {
  if (config.calib.chase_drop_walking_away != ChaseDropWalkingAway::Client15535GrowingAway) return;
  const bool mark = config.calib.chase_rescan_pass_over != ChaseRescanPassOver::DropTick;
  for (std::uint32_t i = 0; i < scratch.chase_start.size() && i < ents.len(); ++i) {
    if (!ents.alive[i]) continue;
    ents.chase_last_pos[i] = scratch.chase_start[i];
    if (mark) {
      const bool walked = i < scratch.chase_walked.size() && scratch.chase_walked[i];
      ents.chase_lane_walk[i] = walked && !ents.target[i].has_value();
    }
  }
}

}  // namespace skirmosim::state
