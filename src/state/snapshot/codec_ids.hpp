#pragma once
// JSON forms of the identifier records every snapshot record is built from: an entity id as
// {"index","generation"}, a point as {"x","y"}, a side as "Blue" or "Red".

#include <array>
#include <string_view>

#include "core/fixed.hpp"
#include "core/lib.hpp"
#include "json/codec.hpp"

namespace skirmosim::json {

template <>
struct Record<EntityId> {
  static constexpr std::string_view name = "EntityId";
  static constexpr std::array fields = {field<&EntityId::index>("index"),
                                        field<&EntityId::generation>("generation")};
};
SKIRMOSIM_JSON_ONCE_RECORD(EntityId)

template <>
struct Record<Vec2> {
  static constexpr std::string_view name = "Vec2";
  static constexpr std::array fields = {field<&Vec2::x>("x"), field<&Vec2::y>("y")};
};
SKIRMOSIM_JSON_ONCE_RECORD(Vec2)

template <>
struct Enum<Team> {
  static constexpr std::array<std::string_view, 2> names = {"Blue", "Red"};
};

}  // namespace skirmosim::json
