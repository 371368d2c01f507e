#pragma once
// One row of a side's ability buttons, as the host reads it.

#include <cstdint>
#include <optional>

#include "card/card_db.hpp"
#include "core/lib.hpp"

namespace skirmosim::state {

struct AbilityButton {
  std::optional<EntityId> hero;            // the newest unit answering the button
  std::int32_t cost = 0;                   // elixir of a press; 0 when the hero card has no ability
  std::uint32_t cooldown_ticks = 0;        // until the charge comes back
  std::uint16_t card = card::NO_ROW;       // the deck's base card, or the champion card
  std::uint16_t hero_card = card::NO_ROW;  // the row that carries the ability
  bool ready = false;
  bool spent = false;  // a press would be refused as spent
  bool champion_kind = false;
  friend bool operator==(const AbilityButton&, const AbilityButton&) = default;
};

}  // namespace skirmosim::state
