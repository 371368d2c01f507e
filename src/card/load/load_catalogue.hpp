#pragma once
// Building the card catalogue from a card-table document. `CardDb::from_json_str` is this on
// the compiled-in table; the document form exists so that small tables can be loaded too.

#include <string_view>

#include "card/card_db.hpp"
#include "core/result.hpp"

namespace skirmosim::card {

// The whole catalogue, in its fixed order of steps; one error text when the table cannot be
// loaded at all. Rows it cannot simulate are listed in the catalogue, not fatal.
Result<CardDb> load_catalogue(std::string_view text);

}  // namespace skirmosim::card
