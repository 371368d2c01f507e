/*
 * Builds CardDef values in layers for tests that need catalogue rows without reading a card table.
 * The base builders start from a playable card and adjust it, while the spawn helpers take a
 * definition by value and return it changed, so calls can be nested. The last helper puts the
 * finished row into a CardDb and returns a 16-bit number, the same type the spawn helpers take for
 * u.
 */
#pragma once
// Catalogue rows built by hand for the loader's step tests.

#include <gtest/gtest.h>

#include <string>

#include "card/card_db.hpp"

namespace load_support {

using namespace skirmosim::card;

inline CardDef playable(std::string name, CardKind kind = CardKind::Troop,
                        std::int32_t elixir = 3) {
  CardDef d;
  // Copied before the next line moves from name; in the other order unit_name could end up empty.
  d.unit_name = name;
  d.name = std::move(name);
  d.kind = kind;
  d.elixir = elixir;
  d.rarity = "Common";
  return d;
}

inline CardDef unit(std::string name, CardKind kind = CardKind::Troop) {
  CardDef d = playable(std::move(name), kind, 0);
  d.summon_only = true;
  return d;
}

inline SpellDef area_spell() { return SpellDef{SpellShape::AreaEffect{}, {}}; }

// A unit that only explodes: its spell is the blast.
inline CardDef death_bomb(std::string name) {
  CardDef d = unit(std::move(name), CardKind::Building);
  d.spell = area_spell();
  return d;
}

inline CardDef spawning(CardDef d, std::uint16_t u) {
  // Starts from a fresh SpawnerDef, so an earlier spawner is replaced whole and nothing but unit
  // differs from the defaults.
  d.spawner = SpawnerDef{};
  d.spawner->unit = u;
  return d;
}

inline CardDef dying_into(CardDef d, std::uint16_t u) {
  d.death_spawn = DeathSpawnDef{u, 1, std::nullopt, std::nullopt};
  return d;
}

inline std::uint16_t push(CardDb& db, CardDef d, std::optional<std::string> second = std::nullopt) {
  auto r = db.push(std::move(d), std::move(second));
  EXPECT_TRUE(r.ok()) << r.error();
  return r.value();
}

}  // namespace load_support
