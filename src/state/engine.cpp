#include "state/engine.hpp"

#include <exception>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "state/frame.hpp"

namespace skirmosim::state {

Status reset(Battle& b, const ResetArgs& args) {
  // A catalogue whose card values do not apply refuses before the arguments are read.
  if (b.calib.ok() && !b.overlaid.ok()) return err(b.overlaid.error());
  ResetContext ctx;
  ctx.catalogue = b.catalogue_rows;
  ctx.cards = b.overlaid.ok() ? *b.overlaid : b.cards;
  ctx.calib = &b.calib;
  ctx.card_level = b.level;
  ctx.tower_level = b.tower_level;
  ctx.command_delay_ticks = b.command_delay_ticks;
  // The object's calibration was validated and its catalogue overlaid when it was built.
  ctx.checked = true;
  // Built where it stands and moved once, into the object: a battle moved costs thousands of
  // instructions.
  BattleState built;
  SK_TRY(reset_battle(ctx, args, built));
  b.state = std::move(built);
  b.step_log.clear();
  b.halted.reset();
  return {};
}

namespace {

// Whatever ends a step part-way still ends this call; the battle it leaves half-ticked is never
// stepped or saved again. Short of memory the text may not be made: a shorter one, held in the
// string itself, takes its place.
void halt(Battle& b, std::string_view why, std::string_view detail = {}) noexcept {
  b.step_log.clear();
  try {
    std::string text = "the battle stopped part-way through tick " + std::to_string(b.state->tick);
    text.append(" on ").append(why);
    if (!detail.empty()) text.append(" (").append(detail).append(")");
    b.halted = std::move(text.append("; reset or load it to go on"));
  } catch (...) {
    b.halted.emplace("out of memory");
  }
}

}  // namespace

Stepped step(Battle& b, std::span<const HostCommand> commands, std::uint32_t ticks,
             const std::function<bool()>& stop) {
  require(b.state.has_value(), "a step needs a reset battle");
  if (b.halted) return {err(*b.halted), StepFailure::Command};
  if (auto refused = check_step(*b.state, commands, ticks); !refused.ok())
    return {std::move(refused).take_error(), StepFailure::Refused};
  try {
    // A first tick the stop abandons takes the step back to where the host last saw the battle.
    std::unique_ptr<BattleState> before;
    if (ticks != 0 && stop && !commands.empty() && heavy_board(*b.state))
      before = std::make_unique<BattleState>(*b.state);
    auto rows = apply_commands(*b.state, commands, b.card_ids);
    if (!rows.ok()) return {std::move(rows), StepFailure::Command};
    b.step_log = run_ticks(*b.state, ticks, b.card_ids, stop, std::move(before));
    return {std::move(rows), StepFailure::Command};
  } catch (TickRefused& r) {
    b.step_log.clear();
    return {err(std::move(r.text)), StepFailure::Command};
  } catch (const entity::TableFull&) {
    // No copy of the battle was kept to put back: the step halts it, with the limit in the text.
    halt(b, "a unit past the " + std::to_string(entity::CAPACITY) + " slots a table holds");
    return {err(*b.halted), StepFailure::Command};
  } catch (const Fault& f) {
    halt(b, "an internal fault", f.text());
    throw;
  } catch (const std::bad_alloc&) {
    halt(b, "a failed allocation");
    throw;
  } catch (const std::exception& e) {
    halt(b, "an internal fault", e.what());
    throw;
  } catch (...) {
    halt(b, "an internal fault", "unknown C++ exception");
    throw;
  }
}

Status step_nothing(Battle& b) {
  require(b.state.has_value(), "a step needs a reset battle");
  // No command to schedule and no tick to count: check_step has nothing to refuse.
  if (b.halted) return err(*b.halted);
  b.step_log.clear();
  return {};
}

Result<std::string> frame(const Battle& b) {
  require(b.state.has_value(), "a frame needs a reset battle");
  std::vector<std::pair<std::string, std::string>> overrides;
  for (const auto& [key, value] : b.overrides) overrides.emplace_back(key, json::write(value));
  FrameInputs in;
  in.cards = b.cards.get();
  in.card_ids = b.card_ids;
  in.unit_type_of_row = b.unit_type_of_row;
  in.slot_of_k = b.slot_of_k;
  in.overrides = overrides;
  return frame_json(*b.state, in);
}

}  // namespace skirmosim::state
