#pragma once
// A spell or area object on the board and how it moves or acts. Casting and stepping belong to
// the spell code; only the records live here. Member and variant orders are stored contracts.

#include <cstdint>
#include <variant>
#include <vector>

#include "core/fixed.hpp"
#include "core/lib.hpp"

namespace skirmosim::state {

// A unit gathered by a capture roll.
struct Captive {
  EntityId id;
  std::int32_t d0 = 0;  // native units
  bool joined = false;
  friend bool operator==(const Captive&, const Captive&) = default;
};

// The state of an area that acts once each pulse until its life ends.
struct Pulse {
  Vec2 pos;
  std::int32_t life_ms = 0;
  std::int32_t next_ms = 0;
  friend bool operator==(const Pulse&, const Pulse&) = default;
};

namespace motion {
struct Flight {
  Vec2 pos;
  Vec2 aim;
  Vec2 frac;
  std::int32_t delay_ms = 0;
  friend bool operator==(const Flight&, const Flight&) = default;
};
struct Airborne {
  Vec2 pos;
  Vec2 aim;
  Vec2 frac;
  Vec2 roll_start;
  std::int32_t roll_len = 0;
  friend bool operator==(const Airborne&, const Airborne&) = default;
};
struct Rolling {
  Vec2 pos;
  std::int32_t travelled = 0;
  std::int32_t len = 0;
  std::vector<EntityId> hit;
  friend bool operator==(const Rolling&, const Rolling&) = default;
};
struct CaptureRoll {
  Vec2 pos;
  std::int32_t travelled = 0;
  std::uint32_t age = 0;
  std::vector<Captive> captives;
  friend bool operator==(const CaptureRoll&, const CaptureRoll&) = default;
};
struct Area {
  Vec2 pos;
  friend bool operator==(const Area&, const Area&) = default;
};
// A pulsing area is held as its Pulse record itself, not as members of the variant.
using Pulsing = Pulse;
struct Fuse {
  Vec2 pos;
  std::int32_t ms = 0;
  friend bool operator==(const Fuse&, const Fuse&) = default;
};
struct Strikes {
  Vec2 pos;
  std::int32_t life_ms = 0;
  std::int32_t next_ms = 0;
  std::uint8_t k = 0;
  std::vector<EntityId> struck;  // ascending (index, generation), no duplicates
  friend bool operator==(const Strikes&, const Strikes&) = default;
};
struct Scheduled {
  Vec2 pos;
  std::uint32_t born = 0;
  std::uint32_t fired = 0;  // bit k: timetable entry k carried out
  friend bool operator==(const Scheduled&, const Scheduled&) = default;
};
struct Attached {
  EntityId parent;
  Vec2 pos;
  std::uint8_t part = 0;
  std::int32_t life_ms = 0;
  std::int32_t next_ms = 0;
  friend bool operator==(const Attached&, const Attached&) = default;
};
}  // namespace motion

using SpellMotion = std::variant<motion::Flight, motion::Airborne, motion::Rolling,
                                 motion::CaptureRoll, motion::Area, motion::Pulsing, motion::Fuse,
                                 motion::Strikes, motion::Scheduled, motion::Attached>;

struct Spell {
  Team team = Team::Blue;
  std::uint16_t card = 0;
  std::int32_t level = 0;
  std::int32_t damage = 0;
  std::int32_t pulse = 0;
  SpellMotion motion;
  std::uint8_t depth = 0;
  std::uint16_t flown = 0;  // held at 65535
  friend bool operator==(const Spell&, const Spell&) = default;
};

// The point a spell stands at or is headed for.
Vec2 spell_point(const Spell& s);

}  // namespace skirmosim::state
