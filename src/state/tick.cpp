// The tick driver: the top-of-tick work, then the eleven phases in the order the ledger's tick
// order selects, then the clock.

#include <limits>
#include <span>
#include <utility>

#include "state/battle_state.hpp"
#include "state/mechanics/elixir_producers.hpp"
#include "state/mechanics/live_units.hpp"

namespace skirmosim::state {

namespace {
// The spatial hash counts liveness for the length of one tick, from the live rows as the tick
// read them at its start.
class CountLiveness {
 public:
  CountLiveness(SpatialHash& h, const Entities& e, std::span<const std::uint32_t> live) : h_(h) {
    h_.count_liveness(e, live);
  }
  ~CountLiveness() { h_.count_liveness(false); }
  CountLiveness(const CountLiveness&) = delete;
  CountLiveness& operator=(const CountLiveness&) = delete;

 private:
  SpatialHash& h_;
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

void BattleState::run_phase(Phase p) { run_one(*this, p); }

void BattleState::tick_once() {
  if (outcome) return;
  // Checked before the tick changes anything, so a refused tick leaves the battle whole.
  require(tick != std::numeric_limits<std::uint32_t>::max(), "the tick counter would overflow");
  const KeepLiveUnits keep(*this);
  // The rows the tick has just read.
  const CountLiveness counted(spatial, ents, scratch.live_units.slots);
  commands_run.clear();
  // A pair an attack after the Resolve phase made is never saved, so it must not outlive its tick.
  scratch.kill_pairs.clear();
  if (!commands.empty()) run_due_commands();
  refill_hands();
  // Each note is asked only where a unit may need it, as the calls cost more than the tests; each
  // list is still emptied.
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
