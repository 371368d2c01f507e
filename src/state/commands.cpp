// Commands accepted under a delay: run at the top of their due tick, each checked again in full,
// and logged for the host.

#include "state/battle_state.hpp"

namespace skirmosim::state {

void BattleState::run_due_commands() {
  if (commands.empty()) return;
  std::vector<PendingCommand> due;
  std::vector<PendingCommand> waiting;
  // Overdue commands count as due too, and both lists keep the order in which the commands were
  // stored.
  for (const PendingCommand& c : commands) (c.due <= tick ? due : waiting).push_back(c);
  if (due.empty()) return;
  // Must happen before the loop: a command added while these run then joins the waiting list
  // instead of being overwritten.
  commands = std::move(waiting);
  for (const PendingCommand& c : due) {
    running_commands = true;
    // This result stands if no hand slot holds the card when the command runs.
    std::variant<CommandReport, DeployError> result = DeployError::of(DeployErrorKind::NotInHand);
    if (const auto* a = c.kind.as_ability()) {
      auto r = press_ability_button(c.team, a->button);
      if (r.ok()) {
        result = CommandReport{1, Vec2{}, r.value()};
      } else {
        result = r.error();
      }
    } else if (const auto* d = c.kind.as_deploy()) {
      const auto& hand = player(c.team).hand;
      for (std::size_t s = 0; s < hand.size(); ++s) {
        // The slot is looked up by card now, as the command stores no slot.
        if (hand[s] != d->card) continue;
        auto r = deploy_slot(static_cast<std::uint8_t>(team_index(c.team)), s, d->pos.x, d->pos.y);
        if (r.ok()) {
          result = CommandReport{0, r.value(), EntityId{}};
        } else {
          result = r.error();
        }
        // Stops at the first match even if the deploy failed, so one command tries one slot at
        // most.
        break;
      }
    }
    running_commands = false;
    commands_run.push_back(CommandRun{std::move(result), c});
  }
}

std::vector<PendingCommand> BattleState::pending_commands(Team team) const {
  std::vector<PendingCommand> out;
  for (const PendingCommand& c : commands)
    if (c.team == team) out.push_back(c);
  return out;
}

}  // namespace skirmosim::state
