#pragma once
// The maps a `Battle` object speaks to its host through: which catalogue card owns each row, and
// the unit-type vocabulary.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "card/card_db.hpp"

namespace skirmosim::py {

// Row -> catalogue id of the card that owns the row (-1 for none), for every catalogue row.
std::vector<int32_t> ids_of_indices(const card::CardDb& db,
                                    const std::vector<uint16_t>& catalogue_rows);

// The sorted, distinct unit names of the non-spell rows, and each row's position in that list
// (-1 for a spell row).
std::pair<std::vector<std::string>, std::vector<int32_t>> unit_types_of(
    const std::vector<card::CardDef>& rows);

// The compact JSON array of the vocabulary.
std::string unit_types_json(const std::vector<std::string>& unit_types);

}  // namespace skirmosim::py
