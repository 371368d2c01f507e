#pragma once
// What a host's step does with a battle: judge every command against the state before any is
// applied, let the first passing command of each side through, apply those in (team, slot) order,
// then run ticks and log the delayed commands they ran.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "state/battle_state.hpp"
#include "state/deploy_reason.hpp"

namespace skirmosim::state {

// A host command: a hand slot 0..3 or an ability button 4..6 (HAND_SIZE + button).
struct HostCommand {
  std::int64_t team = 0;
  std::int64_t slot = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
};

// The answer to one command: (card id, reason, tick evaluated, resolved x, resolved y).
struct CommandRow {
  std::int32_t card_id = -1;
  std::uint8_t reason = 0;
  std::uint32_t tick = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const CommandRow&, const CommandRow&) = default;
};

// One delayed command that a step's ticks ran or dropped.
struct StepLogRow {
  std::uint32_t tick = 0;
  std::int64_t team = 0;
  bool ability = false;  // kind "ability", else "deploy"
  std::int64_t what = 0;
  std::uint8_t reason = 0;
  friend bool operator==(const StepLogRow&, const StepLogRow&) = default;
};

// The reason code a command alone would get now; changes nothing.
std::uint8_t check_command(const BattleState& s, std::int64_t team, std::int64_t slot,
                           std::int32_t x, std::int32_t y);

// What a step of this command alone would answer: its reason code, or the refusal of a play
// whose command delay carries it past the last tick, as check_step words it. Changes nothing.
Result<std::uint8_t> check_alone(const BattleState& s, const HostCommand& cmd);

// Why a step of these commands and `ticks` cannot run, found before anything is applied: a
// command delay that carries an accepted play's due tick past the tick range, or ticks that
// would carry the tick counter past it while the battle is undecided. Changes nothing.
Status check_step(const BattleState& s, std::span<const HostCommand> cmds, std::uint32_t ticks);

// Judges and applies the commands; nothing is applied when a delayed play cannot be scheduled
// (the error is check_step's text). Otherwise the error is the text of a command that passed its
// check and was then refused (the commands applied before it stay applied).
Result<std::vector<CommandRow>> apply_commands(BattleState& s, std::span<const HostCommand> cmds,
                                               std::span<const std::int32_t> card_ids);

// Whether one tick of the battle may take long enough that a host's stop must be heard inside it:
// so many rows that a crowd on one spot, whose every unit meets every other, takes tens of
// milliseconds a tick, or a law of so many separation iterations that a crowd which never
// settles runs them all. Ordinary battles hold far fewer and pay nothing for the stop.
bool heavy_board(const BattleState& s);
inline constexpr std::size_t HEAVY_ROWS = 512;
inline constexpr std::int32_t HEAVY_SEPARATIONS = 64;

// A tick given up because it would make a unit past the table's capacity, with the battle put
// back as the tick found it; `text` names the limit.
struct TickRefused {
  std::string text;
};

// Runs up to `ticks` ticks, stopping once the battle is decided or, at any tick boundary after
// the first tick, once `stop` answers true; returns the delayed commands they ran or dropped.
// `stop` is asked at every boundary, as no count of ticks bounds the time they take: it keeps
// itself cheap (a host reads its clock there). On a heavy board it is also asked inside each
// tick, every few units of its longest loops; an answer of true there abandons the tick, and the
// battle is put back as the tick found it, or, for the first tick, as `before_step` holds it when
// given (the battle before the step's commands). There too a tick that would make a unit past the
// table's capacity is put back so, and TickRefused is thrown. The caller refuses with check_step
// what the tick range cannot hold. The copies are kept on the heap, made only on a heavy board: a
// battle on the stack costs every step its zero-filling.
std::vector<StepLogRow> run_ticks(BattleState& s, std::uint32_t ticks,
                                  std::span<const std::int32_t> card_ids,
                                  const std::function<bool()>& stop = {},
                                  std::unique_ptr<BattleState> before_step = nullptr);

// The rows of the latest tick's command log: (team, ability, reason).
std::uint8_t command_run_reason(const CommandRun& run);

}  // namespace skirmosim::state
