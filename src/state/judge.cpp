// The Judge phase: crowns, regular time, overtime and the tiebreaks; and the hp-drain tiebreak's
// board clear and drain at the head of Upkeep.

#include <limits>

#include "state/battle_state.hpp"

namespace skirmosim::state {

using fixed::add;
using fixed::mul;

// Widened before multiplying, as more than 2,147,483 seconds would not fit 32 bits in
// milliseconds.
std::int64_t BattleState::regular_end_ms() const {
  return mul<std::int64_t>(config.calib.regular_time_s, 1000);
}

std::int64_t BattleState::overtime_end_ms() const {
  // Widened: two halves each within 32 bits may sum past them.
  return mul<std::int64_t>(add<std::int64_t>(config.calib.regular_time_s, config.calib.overtime_s),
                           1000);
}

// Measures from the start of the tick, where phase_judge measures to its end: with 50 ms ticks and
// an end at 300000 ms, tick 6000 is the first frozen one, though phase_judge already reaches its
// tiebreak in tick 5999.
bool BattleState::tiebreak_frozen() const {
  return config.calib.overtime_tiebreak == OvertimeTiebreak::ClientHpDrain && overtime &&
         mul<std::int64_t>(tick, config.calib.tick_ms) >= overtime_end_ms();
}

namespace {
struct Weakest {
  std::int64_t hp;
  std::int64_t max;
};
}  // namespace

// Compares plain hp, never fractions. Two sides without a standing tower are level; one side
// without is not.
bool BattleState::weakest_towers_level() const {
  std::array<std::optional<std::int32_t>, 2> low;
  for (std::size_t s = 0; s < 2; ++s)
    for (const auto& id : towers[s])
      if (standing(id)) {
        const std::int32_t hp = ents.hp[id->index];
        if (!low[s] || hp < *low[s]) low[s] = hp;
      }
  if (!low[0] && !low[1]) return true;
  if (!low[0] || !low[1]) return false;
  return *low[0] == *low[1];
}

// The side whose weakest standing tower is stronger wins, by plain hp or by share of full hp.
std::optional<Outcome> BattleState::overtime_tiebreak() const {
  const bool fraction = config.calib.overtime_tiebreak == OvertimeTiebreak::LowestTowerHpFraction;
  std::array<std::optional<Weakest>, 2> w;
  for (std::size_t s = 0; s < 2; ++s)
    for (const auto& id : towers[s]) {
      if (!standing(id)) continue;
      // Clamped so that the products below never see a negative hp or a zero maximum.
      const Weakest t{std::max<std::int64_t>(ents.hp[id->index], 0),
                      std::max<std::int64_t>(ents.max_hp[id->index], 1)};
      // Fractions are compared by cross multiplication, which avoids rounding: 900 of 1500 against
      // 1000 of 2000 compares 1,800,000 with 1,500,000, so the second stays the weakest despite
      // its higher hp.
      if (!w[s]) {
        w[s] = t;
      } else if (fraction ? mul(t.hp, w[s]->max) < mul(w[s]->hp, t.max) : t.hp < w[s]->hp) {
        w[s] = t;
      }
    }
  // A side with no standing tower loses to one that has any; if neither has, it is a draw.
  if (!w[0]) return w[1] ? Outcome::winner(Team::Red) : Outcome::draw();
  if (!w[1]) return Outcome::winner(Team::Blue);
  // Each hp is scaled by the other side's maximum: Blue at 1200 of 3000 gives 2,400,000 and Red at
  // 1000 of 2000 gives 3,000,000, so Red wins by fraction where plain hp favours Blue.
  const std::int64_t b = fraction ? mul(w[0]->hp, w[1]->max) : w[0]->hp;
  const std::int64_t r = fraction ? mul(w[1]->hp, w[0]->max) : w[1]->hp;
  if (b > r) return Outcome::winner(Team::Blue);
  if (b < r) return Outcome::winner(Team::Red);
  return Outcome::draw();
}

void BattleState::phase_judge() {
  // Without this, tick + 1 below would wrap to 0 and the clock would start again.
  require(tick != std::numeric_limits<std::uint32_t>::max(), "the tick counter would overflow");
  // The time at the end of this tick: with 50 ms ticks, 180 s of regular time is over in tick
  // 3599, as 3600 * 50 = 180000.
  const std::int64_t t1 = mul<std::int64_t>(tick + 1, config.calib.tick_ms);
  for (std::size_t s = 0; s < 2; ++s) {
    const auto& enemy = towers_down[1 - s];
    // The enemy's entry 0 is worth three crowns whatever else fell; otherwise each of the other
    // two gives one.
    crowns[s] = enemy[0] ? 3 : static_cast<std::uint8_t>(enemy[1] + enemy[2]);
  }
  const auto by_crowns = [&]() {
    if (crowns[0] > crowns[1]) return Outcome::winner(Team::Blue);
    if (crowns[1] > crowns[0]) return Outcome::winner(Team::Red);
    return Outcome::draw();
  };
  // If both sides lost entry 0 in the same tick, crowns are 3 to 3 and the result is a draw.
  if ((towers_down[0][0] || towers_down[1][0]) && config.calib.three_crown_instant_win) {
    outcome = by_crowns();
    return;
  }
  // A crown lead during regular time decides nothing until the time is up, whereas in overtime any
  // lead ends the battle at once.
  if (!overtime) {
    if (t1 < regular_end_ms()) return;
    if (crowns[0] != crowns[1]) {
      outcome = by_crowns();
    } else if (config.calib.overtime_s <= 0) {
      outcome = Outcome::draw();
    } else {
      // Overtime's own tests first apply on the next tick, because of the return below.
      overtime = true;
    }
    return;
  }
  if (crowns[0] != crowns[1]) {
    outcome = by_crowns();
    return;
  }
  if (t1 < overtime_end_ms()) return;
  switch (config.calib.overtime_tiebreak) {
    case OvertimeTiebreak::NoneDraw:
      outcome = Outcome::draw();
      break;
    case OvertimeTiebreak::LowestTowerHpAbsolute:
    case OvertimeTiebreak::LowestTowerHpFraction:
      outcome = overtime_tiebreak();
      break;
    // Leaves the battle undecided past the end of overtime, so that the drain can produce a crown
    // lead; it becomes a draw only if the weakest towers are still level after the set time.
    case OvertimeTiebreak::ClientHpDrain: {
      const std::int64_t t0 = mul<std::int64_t>(tick, config.calib.tick_ms);
      if (t0 >= add(overtime_end_ms(), TIEBREAK_EXACT_DRAW_AFTER_MS) && weakest_towers_level())
        outcome = Outcome::draw();
      break;
    }
  }
}

// Acts only in the tick that starts exactly at the clear time, and leaves nothing but the towers
// on the board.
void BattleState::tiebreak_clear() {
  const std::int64_t t0 = mul<std::int64_t>(tick, config.calib.tick_ms);
  if (t0 != add(overtime_end_ms(), TIEBREAK_CLEAR_MS)) return;
  std::vector<EntityId> keep;
  for (const auto& side : towers)
    for (const auto& id : side)
      if (id) keep.push_back(*id);
  for (std::uint32_t i = 0; i < ents.len(); ++i) {
    if (!ents.alive[i]) continue;
    const EntityId id = ents.id_of(i);
    bool tower = false;
    for (const EntityId& k : keep) tower = tower || k == id;
    if (!tower) ents.despawn(id);
  }
  // Queues and per-unit records go with the units they served; a new container of that kind has to
  // be emptied here too.
  projectiles.clear();
  spells.clear();
  spawn_queue.clear();
  released.clear();
  death_queue.clear();
  scheduled.clear();
  hero_units.clear();
  chains.clear();
  throws.clear();
  spins.clear();
  lifts.clear();
  quests.clear();
  falls.clear();
  deflects.clear();
  ladder_asks.clear();
  evo = EvoBoard{};
  taunts = TauntBoard{};
  warps = WarpBoard{};
  slaps = SlapBoard{};
  // Commands still waiting are logged as GameOver before the list is emptied, so the host learns
  // what became of them.
  for (PendingCommand& c : commands)
    commands_run.push_back(CommandRun{DeployError::of(DeployErrorKind::GameOver), std::move(c)});
  commands.clear();
  // The index has to be rebuilt because units were removed above.
  spatial.rebuild(ents);
}

void BattleState::tiebreak_drain() {
  const std::int64_t t0 = mul<std::int64_t>(tick, config.calib.tick_ms);
  const std::int64_t start = add(overtime_end_ms(), TIEBREAK_DRAIN_START_MS);
  if (t0 < start) return;
  // The first drain happens even if the sides are level; after that, level towers stop it.
  if (t0 != start && weakest_towers_level()) return;
  std::vector<std::uint32_t> standing_slots;
  for (const auto& side : towers)
    for (const auto& id : side)
      if (standing(id)) standing_slots.push_back(id->index);
  if (standing_slots.empty()) return;
  std::int32_t low = ents.hp[standing_slots[0]];
  for (std::uint32_t i : standing_slots) low = std::min(low, ents.hp[i]);
  // One step, set by the weakest tower of either side, is taken from every standing tower, so
  // their differences hold. The steps shrink so that the weakest cannot jump past 0: 1020 drops by
  // 50 to 970, then by 40 to 930; 21 drops to 11, then by 1 at a time.
  const std::int32_t step = low >= 1000  ? 50
                            : low >= 500 ? 40
                            : low >= 200 ? 20
                            : low >= 21  ? 10
                                         : 1;
  for (std::uint32_t i : standing_slots) ents.hp[i] = std::max(fixed::sub(ents.hp[i], step), 0);
}

}  // namespace skirmosim::state
