#pragma once
// The actions scheduled for a later tick, kept apart from the mechanics' boards: the clock and
// the tick's working lists hold them without the run records.

#include <cstdint>
#include <variant>

#include "core/lib.hpp"

namespace skirmosim::state {

namespace action {
struct Transform {
  EntityId entity;
  std::uint16_t into = 0;
  bool reset_target = false;
  friend bool operator==(const Transform&, const Transform&) = default;
};
struct Damage {
  EntityId target;
  std::int32_t amount = 0;
  std::int32_t crown_pct = 0;
  friend bool operator==(const Damage&, const Damage&) = default;
};
struct Buff {
  EntityId target;
  std::uint16_t buff = 0;
  std::int32_t time_ms = 0;
  friend bool operator==(const Buff&, const Buff&) = default;
};
struct Ability {
  EntityId hero;
  Team team = Team::Blue;
  std::int32_t cost = 0;
  bool started = false;
  bool waited = false;
  friend bool operator==(const Ability&, const Ability&) = default;
};
}  // namespace action

using ScheduledAction =
    std::variant<action::Transform, action::Damage, action::Buff, action::Ability>;

struct Scheduled {
  std::int32_t ms = 0;  // left before the action is due
  ScheduledAction action;
  friend bool operator==(const Scheduled&, const Scheduled&) = default;
};

}  // namespace skirmosim::state
