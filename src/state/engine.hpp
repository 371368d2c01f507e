#pragma once
// The engine's front door: build a battle object on the compiled-in tables, reset it, step it
// and read its frame. The binding layer, the C++ tests and the benchmarks all enter here.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "state/build.hpp"
#include "state/host_step.hpp"

namespace skirmosim::state {

// Starts a new battle on the object; the previous one is replaced only when the whole reset
// succeeds.
Status reset(Battle& b, const ResetArgs& args);

// Why a step failed: refused before anything was applied (a delay or tick count the tick range
// cannot hold), or a command that passed its judgement and was then refused.
enum class StepFailure : std::uint8_t { Refused, Command };

struct Stepped {
  Result<std::vector<CommandRow>> rows;
  StepFailure failure = StepFailure::Refused;  // read only on an error
};

// Judges and applies the commands against the battle of the last reset, then runs up to `ticks`
// ticks (see `check_step`, `apply_commands` and `run_ticks`); the ticks' delayed commands go to
// `step_log`, also when `stop` ends the ticks early. A stop that abandons the first tick leaves
// the battle as it was before the commands.
Stepped step(Battle& b, std::span<const HostCommand> commands, std::uint32_t ticks,
             const std::function<bool()>& stop = {});

// step(b, {}, 0) without building its lists, for the call a host's loop makes most: the same
// refusal (the halted text), else the step log cleared and no row.
Status step_nothing(Battle& b);

// The host's frame of the battle of the last reset.
Result<std::string> frame(const Battle& b);

// The snapshot document of a battle: compact JSON of the snapshot format, sealed with its hash.
std::string save(const BattleState& s);
// The document of the object's battle; a battle an internal fault stopped part-way is refused
// with the text its steps give, as its half-ticked state is no battle to copy.
Result<std::string> save(const Battle& b);
// Replaces the object's battle by the one a snapshot holds, once every card in its hands,
// queues, pending spawns and on its board (crown towers aside) is in the object's catalogue;
// on an error the object keeps its battle and its step log.
Status load(Battle& b, std::string_view blob);

}  // namespace skirmosim::state
