#include "state/records.hpp"

#include <array>

#include "json/texts.hpp"

namespace skirmosim::state {

namespace {

constexpr std::array<const char*, 19> NAMES = {
    "GameOver", "TooEarly",        "UnknownCard",     "UnsupportedCard", "NotInHand",
    "BadSlot",  "EmptySlot",       "NotEnoughElixir", "OutOfArena",      "Water",
    "NoDeploy", "OutOfTerritory",  "Occupied",        "InvalidLevel",    "NothingToMirror",
    "NoHero",   "AbilityNotReady", "AbilitySpent",    "CardPending",
};

constexpr std::array<std::uint8_t, 19> CODES = {10, 13, 12, 12, 12, 2,  3,  4,  5, 6,
                                                7,  8,  9,  12, 14, 15, 16, 17, 18};

}  // namespace

const char* deploy_error_name(DeployErrorKind k) { return NAMES.at(static_cast<std::size_t>(k)); }

std::uint8_t reason_code(DeployErrorKind k) { return CODES.at(static_cast<std::size_t>(k)); }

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
    default:
      break;
  }
  return out;
}

std::int32_t winner_code(const std::optional<Outcome>& o) {
  if (!o) return -1;
  if (o->is_draw()) return 2;
  return static_cast<std::int32_t>(team_index(o->team));
}

}  // namespace skirmosim::state
