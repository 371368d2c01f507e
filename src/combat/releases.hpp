#pragma once
// What a landing leaves to be made after the flight pass: areas and units, each a record that the
// Projectile phase turns into lasting state in the order the pass produced them.

#include <cstdint>
#include <optional>

#include "core/fixed.hpp"
#include "core/lib.hpp"

namespace skirmosim::combat {

// Selectors of the evolution areas a landing asks for.
inline constexpr std::uint8_t SELECT_DART_POISON = 250;
inline constexpr std::uint8_t SELECT_FREEZE_VOLLEY = 251;
inline constexpr std::uint8_t SELECT_FIREWORKS_SMALL = 252;
inline constexpr std::uint8_t SELECT_FIREWORKS_BIG = 253;
// The area an evolved unit's fired attack leaves on it.
inline constexpr std::uint8_t SELECT_ATTACK_AREA = 255;

// One area to make after the pass.
struct AreaRelease {
  std::optional<EntityId> parent;
  std::int32_t level = 0;
  Vec2 pos;
  std::optional<std::uint8_t> selector;  // an evolution area of the card; none: its own area
  std::uint16_t card = 0;
  Team team = Team::Blue;
  friend bool operator==(const AreaRelease&, const AreaRelease&) = default;
};

// Units to put down after the pass.
struct UnitRelease {
  std::optional<std::int32_t> deploy_ms;
  std::int32_t level = 0;
  Vec2 pos;
  std::int32_t count = 0;
  std::uint16_t unit = 0;
  std::uint16_t card = 0;
  Team team = Team::Blue;
  friend bool operator==(const UnitRelease&, const UnitRelease&) = default;
};

}  // namespace skirmosim::combat
