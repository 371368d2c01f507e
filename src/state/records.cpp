/*
 * Turns refusals and outcomes into the names, reason codes and text that a host reads. Both tables
 * expand the same macro list as the DeployErrorKind enum, so a kind's value indexes its name and
 * its reason, and a new entry in the list extends all three together. The lookups use at(), which
 * throws on a value outside the list.
 */
#include "state/records.hpp"

#include <array>

#include "json/texts.hpp"

namespace skirmosim::state {

namespace {

constexpr auto NAMES = std::to_array<const char*>({
#define SKIRMOSIM_NAME(kind, reason) #kind,
    SKIRMOSIM_DEPLOY_ERRORS(SKIRMOSIM_NAME)
#undef SKIRMOSIM_NAME
});

constexpr auto REASONS = std::to_array<DeployReason>({
#define SKIRMOSIM_REASON(kind, reason) DeployReason::reason,
    SKIRMOSIM_DEPLOY_ERRORS(SKIRMOSIM_REASON)
#undef SKIRMOSIM_REASON
});

}  // namespace

const char* deploy_error_name(DeployErrorKind k) { return NAMES.at(static_cast<std::size_t>(k)); }

DeployReason deploy_reason(DeployErrorKind k) { return REASONS.at(static_cast<std::size_t>(k)); }

// Several kinds share EngineError, so the code does not identify the kind.
std::uint8_t reason_code(DeployErrorKind k) { return code(deploy_reason(k)); }

std::string debug_string(const DeployError& e) {
  std::string out = deploy_error_name(e.kind);
  switch (e.kind) {
    case DeployErrorKind::TooEarly:
      out += " { tick: " + std::to_string(e.tick) + ", until: " + std::to_string(e.until) + " }";
      break;
    case DeployErrorKind::NotEnoughElixir:
      out += " { have: " + std::to_string(e.have) + ", need: " + std::to_string(e.need) + " }";
      break;
    case DeployErrorKind::UnknownCard:
    case DeployErrorKind::InvalidLevel:
      out += '(';
      out += json::quote(e.text);
      out += ')';
      break;
    case DeployErrorKind::UnsupportedCard:
      out += '(';
      out += json::quote(e.text);
      out += ", ";
      out += json::quote(e.reason);
      out += ')';
      break;
    // The remaining kinds carry no data and print as the bare name.
    default:
      break;
  }
  return out;
}

std::int32_t winner_code(const std::optional<Outcome>& o) {
  if (!o) return -1;
  // A draw stores Blue as its team, so it must be tested before the team is read, or it would
  // report 0.
  if (o->is_draw()) return 2;
  return static_cast<std::int32_t>(team_index(o->team));
}

}  // namespace skirmosim::state
