#pragma once
// Building rows without hit points that exist only to go off when their deploy time runs out:
// a bottle sets off an area, a death bomb explodes (and may leave units behind).

#include <cstdint>
#include <string>
#include <variant>

#include "card/convert/convert_card.hpp"
#include "card/table/raw_card.hpp"

namespace skirmosim::card {

struct Hitpointless {
  struct Ordinary {
    bool operator==(const Ordinary&) const = default;
  };
  struct Bottle {
    std::string area;  // the row's death area effect
    std::int32_t fuse_ms = 0;
    bool operator==(const Bottle&) const = default;
  };
  struct DeathBomb {
    std::int32_t fuse_ms = 0;
    std::int32_t death_damage = 0;
    std::int32_t death_radius_milli = 0;
    bool death_spawn = false;  // the row also has a death_spawn block
    bool operator==(const DeathBomb&) const = default;
  };
  std::variant<Ordinary, Bottle, DeathBomb> shape;
  bool operator==(const Hitpointless&) const = default;
};

// Recognises the two shapes from the row's members alone; never fails.
Hitpointless hitpointless_building(const RawCard& row);

// The whole catalogue row of a death bomb: a building with no hit points whose explosion is its
// spell, and its death spawn when `death_spawn` is set.
Result<CardRefs> convert_death_bomb(const RawCard& row, std::int32_t fuse_ms,
                                    std::int32_t death_damage, std::int32_t death_radius_milli,
                                    bool death_spawn);

}  // namespace skirmosim::card
