#pragma once
// The checks a read snapshot must pass before it becomes a battle: its entity table has one
// entry per slot in every column, and every list that names a slot, a card, a definition or a
// buff row names one that exists. Each refusal is the one text INCONSISTENT.

#include <cstddef>
#include <string_view>

#include "card/card_db.hpp"
#include "core/result.hpp"
#include "state/snapshot/document.hpp"

namespace skirmosim::state::snapshot {

inline constexpr std::string_view INCONSISTENT = "snapshot entity tables are inconsistent";
// The most slots a table holds, which no tick passes.
inline constexpr std::size_t MAX_SLOTS = entity::CAPACITY;

// The refusal of a table of n slots, more than MAX_SLOTS, naming the member and the limit.
Status table_too_long(std::size_t n);
// Brings the columns that may be left out to the slot count (the fill values a new slot gets);
// refuses a slot count beyond MAX_SLOTS.
Status fit_optional_columns(Entities& e);
// Every column one entry a slot (four buff slots a slot), the free list naming dead slots once.
Status check_table_shape(const Snapshot& d);
// The references of the records into the entity table and the catalogue.
Status check_references(const Snapshot& d, const card::CardDb& cards);

// The saved records the load rebuilds derived state from: the spatial-hash cell and the saved
// 16402 occluders, which must lie on the arena.
Status check_rebuild_inputs(const Snapshot& d, const Arena& arena);

}  // namespace skirmosim::state::snapshot
