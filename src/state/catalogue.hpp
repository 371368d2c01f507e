#pragma once
// The maps a `Battle` object speaks to its host through: which catalogue card owns each row, and
// the unit-type vocabulary.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "card/card_db.hpp"
#include "core/result.hpp"
#include "ledger/calib.hpp"

namespace skirmosim::state {

// The columns of a catalogue row, in the order catalogue_rows_json writes them.
inline constexpr std::array<std::string_view, 13> CATALOGUE_FIELDS = {
    "name",   "placement", "elixir",          "count",     "radius",
    "flying", "hitpoints", "footprint_tiles", "card_kind", "variants",
    "hero",   "champion",  "evo_cycle"};

// The `card_kind` column's texts, indexed by CatalogueKind.
enum class CatalogueKind : std::uint8_t { Troop, Building, Spell };
inline constexpr std::array<std::string_view, 3> CARD_KINDS = {"TROOP", "BUILDING", "SPELL"};

// The roles of unit_hitpoints' rows, indexed by UnitRole.
enum class UnitRole : std::uint8_t { Own, SecondSummon, Spawn, DeathSpawn, Release };
inline constexpr std::array<std::string_view, 5> UNIT_ROLES = {"own", "second_summon", "spawn",
                                                               "death_spawn", "release"};
constexpr std::string_view role_text(UnitRole r) { return UNIT_ROLES[static_cast<std::size_t>(r)]; }

// Row -> catalogue id of the card that owns the row (-1 for none), for every catalogue row.
std::vector<std::int32_t> ids_of_indices(const card::CardDb& db,
                                         const std::vector<std::uint16_t>& catalogue_rows);

// The sorted, distinct unit names of the non-spell rows, and each row's position in that list
// (-1 for a spell row).
std::pair<std::vector<std::string>, std::vector<std::int32_t>> unit_types_of(
    const std::vector<card::CardDef>& rows);

// The compact JSON array of the vocabulary.
std::string unit_types_json(const std::vector<std::string>& unit_types);

// The catalogue rows of `catalogue_json` under `calib`, on a catalogue with the overlay applied.
Result<std::string> catalogue_rows_json(const Calib& calib, const card::CardDb& db,
                                        const std::vector<std::uint16_t>& catalogue_rows,
                                        std::int32_t level);

struct UnitHitpoints {
  std::string_view role;
  std::string unit;
  std::int32_t hitpoints = 0;
  bool operator==(const UnitHitpoints&) const = default;
};

// Every unit a card row puts on the board with its hitpoints at `level`.
Result<std::vector<UnitHitpoints>> unit_hitpoints(const Calib& calib, const card::CardDb& db,
                                                  std::uint16_t row, std::int32_t level);

}  // namespace skirmosim::state
