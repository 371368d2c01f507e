#pragma once
// What a host's step does with a battle: judge every command against the state before any is
// applied, let the first passing command of each side through, apply those in (team, slot) order,
// then run ticks and log the delayed commands they ran.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "result.hpp"
#include "state/battle_state.hpp"

namespace skirmosim::state {

inline constexpr std::uint8_t REASON_OK = 0;
inline constexpr std::uint8_t REASON_BAD_TEAM = 1;
inline constexpr std::uint8_t REASON_BAD_SLOT = 2;
inline constexpr std::uint8_t REASON_GAME_OVER = 10;
inline constexpr std::uint8_t REASON_DUPLICATE_TEAM = 11;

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

// Judges and applies the commands; the error is the text of a command that passed its check and
// was then refused (the commands applied before it stay applied).
Result<std::vector<CommandRow>> apply_commands(BattleState& s, std::span<const HostCommand> cmds,
                                               std::span<const std::int32_t> card_ids);

// Runs up to `ticks` ticks, stopping once the battle is decided; returns the delayed commands
// they ran or dropped.
std::vector<StepLogRow> run_ticks(BattleState& s, std::uint32_t ticks,
                                  std::span<const std::int32_t> card_ids);

// The rows of the latest tick's command log: (team, ability, reason).
std::uint8_t command_run_reason(const CommandRun& run);

}  // namespace skirmosim::state
