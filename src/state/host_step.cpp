/*
 * Judges host commands against an unchanged battle, applies the accepted ones and runs ticks.
 * check_step and apply_commands share the same judging, so a refusal foreseen by the first is the
 * one the second would give on the same state. Scheduling is checked for every accepted command
 * before any is applied. run_ticks does not check the tick range itself, so check_step has to come
 * before it. On a heavy board it keeps a copy of the battle to fall back on when a tick is given
 * up.
 */
#include "state/host_step.hpp"

#include <algorithm>
#include <limits>
#include <string>

#include "core/tick_time.hpp"
#include "state/tick_stop.hpp"
#include "state/view.hpp"

namespace skirmosim::state {

namespace {

// An empty list gives -1 for every row, which lets check_step judge without ids, as it needs only
// the reasons.
std::int32_t id_of(std::span<const std::int32_t> ids, std::uint16_t row) {
  return row < ids.size() ? ids[row] : -1;
}

// An empty check means nothing stands in the way.
std::uint8_t code_of(const DeployCheck& c) {
  return c ? reason_code(c->kind) : code(DeployReason::Ok);
}

}  // namespace

// The order of the tests decides which reason is reported, and each guards the next: the team is
// known to be 0 or 1 before it becomes a Team, and the slot is not negative before it is cast to
// unsigned. Slots from 7 up are answered by check_deploy_slot.
std::uint8_t check_command(const BattleState& s, std::int64_t team, std::int64_t slot,
                           std::int32_t x, std::int32_t y) {
  if (s.outcome) return code(DeployReason::GameOver);
  if (team != 0 && team != 1) return code(DeployReason::BadTeam);
  if (slot < 0) return code(DeployReason::BadSlot);
  const Team side = team_of_index(static_cast<std::size_t>(team));
  if (slot >= 4 && slot <= 6)
    return code_of(s.check_ability_button(side, static_cast<std::uint64_t>(slot - HAND_SIZE)));
  return code_of(
      s.check_deploy_slot(static_cast<std::uint8_t>(team), static_cast<std::size_t>(slot), x, y));
}

namespace {

// The answers to the commands and the ones let through, in (team, slot) order.
struct Judged {
  // One row per command, in the host's order; `accepted` holds indices into both the rows and the
  // commands.
  std::vector<CommandRow> rows;
  std::vector<std::size_t> accepted;
};

// Works in two passes. The first answers each command as if it were alone, the second lets one
// passing command per side through.
Judged judge(const BattleState& s, std::span<const HostCommand> cmds,
             std::span<const std::int32_t> card_ids) {
  Judged j;
  std::vector<CommandRow>& rows = j.rows;
  rows.reserve(cmds.size());
  for (const HostCommand& c : cmds) {
    CommandRow r;
    r.tick = s.tick;
    r.x = c.x;
    r.y = c.y;
    // Only finds the card id to report, so a bad team or slot leaves it at -1. The bounds are
    // tested here because check_command has not yet run for this command.
    if ((c.team == 0 || c.team == 1) && c.slot >= 0 && c.slot < 7) {
      const Team side = team_of_index(static_cast<std::size_t>(c.team));
      if (c.slot < 4) {
        const auto& hand = s.player(side).hand;
        const auto k = static_cast<std::size_t>(c.slot);
        if (k < hand.size() && hand[k] != NO_ROW) r.card_id = id_of(card_ids, hand[k]);
      } else {
        const auto buttons = s.ability_buttons(side);
        const auto k = static_cast<std::size_t>(c.slot - HAND_SIZE);
        if (k < buttons.size()) r.card_id = id_of(card_ids, buttons[k].card);
      }
    }
    r.reason = check_command(s, c.team, c.slot, c.x, c.y);
    rows.push_back(r);
  }
  // The first passing command in the host's order takes its side, and a failing one does not use
  // it up: if Blue sends slots 9, 2 and 0 and only 9 fails, 2 is accepted and 0 becomes
  // DuplicateTeam.
  std::array<bool, 2> taken{false, false};
  for (std::size_t i = 0; i < cmds.size(); ++i) {
    if (rows[i].reason != code(DeployReason::Ok)) continue;
    // An Ok reason implies team 0 or 1, so the value can index `taken`.
    const auto side = static_cast<std::size_t>(cmds[i].team);
    if (taken[side]) {
      rows[i].reason = code(DeployReason::DuplicateTeam);
    } else {
      taken[side] = true;
      j.accepted.push_back(i);
    }
  }
  // At most one index per side is left, so this puts team 0 first whichever side the host listed
  // first. The rows keep the host's order.
  std::stable_sort(j.accepted.begin(), j.accepted.end(), [&](std::size_t a, std::size_t b) {
    return std::tie(cmds[a].team, cmds[a].slot) < std::tie(cmds[b].team, cmds[b].slot);
  });
  return j;
}

// A play or press under a delay is queued for tick + delay, which the tick counter must hold.
Status schedulable(const BattleState& s, std::size_t team) {
  const std::uint32_t delay = s.config.command_delay_ticks[team];
  // Compared by subtraction because tick + delay could wrap in 32 bits; it relies on the tick not
  // being past LAST_TICK. With 10 ticks left, a delay of 10 passes and 11 is refused.
  if (delay <= LAST_TICK - s.tick) return {};
  return err(std::string(team_name(team_of_index(team))) + "'s command delay of " +
             std::to_string(delay) + " ticks from tick " + std::to_string(s.tick) +
             " carries the play past the last tick, " + std::to_string(LAST_TICK));
}

// Only accepted commands count: a rejected one is never queued, so its side's delay cannot refuse
// the step.
Status check_schedule(const BattleState& s, std::span<const HostCommand> cmds, const Judged& j) {
  for (std::size_t i : j.accepted) SK_TRY(schedulable(s, static_cast<std::size_t>(cmds[i].team)));
  return {};
}

}  // namespace

Result<std::uint8_t> check_alone(const BattleState& s, const HostCommand& cmd) {
  const std::uint8_t reason = check_command(s, cmd.team, cmd.slot, cmd.x, cmd.y);
  // A command alone that passes is let through, and then scheduled.
  if (reason == code(DeployReason::Ok)) SK_TRY(schedulable(s, static_cast<std::size_t>(cmd.team)));
  return reason;
}

// A scheduling refusal is reported ahead of one for the tick count. Once the battle is decided no
// count is refused, since run_ticks then runs none.
Status check_step(const BattleState& s, std::span<const HostCommand> cmds, std::uint32_t ticks) {
  // Most steps carry no command; judging none schedules none.
  if (!cmds.empty())
    if (auto scheduled = check_schedule(s, cmds, judge(s, cmds, {})); !scheduled.ok())
      return scheduled;
  // The tick at LAST_TICK cannot run: the counter could not move past it.
  if (!s.outcome && ticks > LAST_TICK - s.tick)
    return err("ticks=" + std::to_string(ticks) + " from tick " + std::to_string(s.tick) +
               " would carry the tick counter past " + std::to_string(LAST_TICK));
  return {};
}

Result<std::vector<CommandRow>> apply_commands(BattleState& s, std::span<const HostCommand> cmds,
                                               std::span<const std::int32_t> card_ids) {
  if (cmds.empty()) return std::vector<CommandRow>{};
  Judged j = judge(s, cmds, card_ids);
  if (auto scheduled = check_schedule(s, cmds, j); !scheduled.ok())
    return std::move(scheduled).take_error();
  std::vector<CommandRow>& rows = j.rows;
  // Both sides were judged before either was applied, so each call's own result is still checked.
  for (std::size_t i : j.accepted) {
    const HostCommand& c = cmds[i];
    const Team side = team_of_index(static_cast<std::size_t>(c.team));
    if (c.slot < 4) {
      const auto r = s.deploy_slot(static_cast<std::uint8_t>(c.team),
                                   static_cast<std::size_t>(c.slot), c.x, c.y);
      if (!r.ok()) return err("deploy validated OK was then refused: " + debug_string(r.error()));
      // The position the deploy settled on replaces the one asked for.
      rows[i].x = r.value().x;
      rows[i].y = r.value().y;
    } else {
      const auto r = s.press_ability_button(side, static_cast<std::uint64_t>(c.slot - HAND_SIZE));
      if (!r.ok()) return err("press validated OK was then refused: " + debug_string(r.error()));
      // The row shows where the pressed unit stands; if it is no longer alive, the command's own x
      // and y remain.
      if (s.ents.is_alive(r.value())) {
        rows[i].x = s.ents.pos[r.value().index].x;
        rows[i].y = s.ents.pos[r.value().index].y;
      }
    }
  }
  return std::move(j.rows);
}

std::uint8_t command_run_reason(const CommandRun& run) {
  if (const auto* e = std::get_if<DeployError>(&run.result)) return reason_code(e->kind);
  return code(DeployReason::Ok);
}

// Counts the slots in use, not the table's length: 600 rows with 100 free are 500, under the limit
// of 512. Exactly 64 separation iterations are not yet heavy.
bool heavy_board(const BattleState& s) {
  return s.ents.len() - s.ents.free.size() >= HEAVY_ROWS ||
         s.config.calib.separation_iterations > HEAVY_SEPARATIONS;
}

namespace {

// The tick, or, when the stop answers true inside it, the battle put back from `before`; true
// when the tick ran whole.
bool tick_or_abandon(BattleState& s, const std::function<bool()>* stop, BattleState& before) {
  try {
    // Declared inside the try so that it is destroyed before a handler assigns over s, whose
    // scratch.stop it was given.
    const TickStopSet asked(s.scratch.stop, stop);
    s.tick_once();
    return true;
  } catch (const TickAbandoned&) {
    // Leaves `before` moved from, so the caller must not restore from it again; run_ticks leaves
    // its loop at once.
    s = std::move(before);
    return false;
  } catch (const entity::TableFull&) {
    // Restored before the message is built, so s.tick there names the tick that was refused.
    s = std::move(before);
    throw TickRefused{"tick " + std::to_string(s.tick) + " would make a unit past the " +
                      std::to_string(entity::CAPACITY) +
                      " slots a table holds (ents); the battle stays as the tick found it"};
  }
}

}  // namespace

std::vector<StepLogRow> run_ticks(BattleState& s, std::uint32_t ticks,
                                  std::span<const std::int32_t> card_ids,
                                  const std::function<bool()>& stop,
                                  std::unique_ptr<BattleState> before_step) {
  std::vector<StepLogRow> log;
  // The battle as the tick found it, while a stop may abandon the tick: copied over at each tick
  // so that its storage is kept.
  std::unique_ptr<BattleState>& before = before_step;
  for (std::uint32_t n = 0; n < ticks && !s.outcome; ++n) {
    // Not asked before the first tick, so a stop that is already true cannot keep a light board
    // from advancing.
    if (n != 0 && stop && stop()) break;
    // Read before the tick runs, so the log names the tick that ran the commands and not the one
    // after it.
    const std::uint32_t t = s.tick;
    if (stop && heavy_board(s)) {
      // On the first tick a given copy is kept as it is, since it predates the step's commands;
      // from the second tick on it is refreshed, or made if the board has only now become heavy.
      if (n != 0 || !before) {
        if (before)
          *before = s;
        else
          before = std::make_unique<BattleState>(s);
      }
      // Leaves before the log loop, so an abandoned tick adds no rows while those of earlier ticks
      // are still returned.
      if (!tick_or_abandon(s, &stop, *before)) break;
    } else {
      s.tick_once();
    }
    for (const CommandRun& run : s.commands_run) {
      StepLogRow row;
      row.tick = t;
      row.team = static_cast<std::int64_t>(team_index(run.command.team));
      if (const auto* a = run.command.kind.as_ability()) {
        row.ability = true;
        // Numbered like the host's slots: button 2 gives 6. A deploy puts the card's catalogue id
        // here instead.
        row.what = 4 + static_cast<std::int64_t>(a->button);
      } else {
        row.what = id_of(card_ids, run.command.kind.as_deploy()->card);
      }
      row.reason = command_run_reason(run);
      log.push_back(row);
    }
  }
  return log;
}

}  // namespace skirmosim::state
