#pragma once
// What a run's unit may be: the unit an id member names is one its rule could have put there,
// as it stands after whatever it may have become while held (a transformation, a fall, a rebind
// of its ability). A unit gone passes, as it reads as gone.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "card/card_db.hpp"
#include "core/result.hpp"
#include "state/validity/bounds.hpp"

namespace skirmosim::state::validity {

// The rows a unit of row `d` may become in its own slot, keeping its level: its transformation,
// the forms its ability rebinds it to and its fall's grounded form.
void rebinds_of(const card::CardDef& d, std::vector<std::uint16_t>& out);
// Whether a unit of row `from` may come to stand as row `to` in its slot, by rebinds one after
// another (a row stands as itself).
bool becomes(const card::CardDb& cards, std::uint16_t from, std::uint16_t to);
// Whether a troop may come to stand as a unit of the row: a troop row's own, or a building a
// troop becomes (a rolled cannon broken down), which stands wherever the troop was taken.
bool troop_form(const card::CardDb& cards, std::uint16_t row);

// A unit caught as a troop: a troop, or a form a troop may take while held; never a crown tower.
Status caught(const Bounds& b, const Name& m, EntityId id, std::string_view rule);
// A unit a run moves or rebinds: a troop or a building, never a crown tower.
Status no_tower(const Bounds& b, const Name& m, EntityId id, std::string_view rule);
// The unit whose own run this is, made by a card (a hero that pressed, an evolved unit): a slot
// of the table, and never a crown tower, which no card puts down.
Status run_unit(const Bounds& b, const Name& m, EntityId id, std::string_view rule);
Status run_unit(const Bounds& b, const Name& m, const std::optional<EntityId>& id,
                std::string_view rule);
// A unit of the row `form`, or of a row a unit of it may become in place.
Status of_form(const Bounds& b, const Name& m, EntityId id, std::uint16_t form,
               std::string_view rule);

}  // namespace skirmosim::state::validity
