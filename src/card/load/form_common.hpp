#pragma once
// Checks and small services shared by the loaders of evolved and hero forms: the value checks
// their refusals are built on, reading a unit record of the card table as a card row, and the
// tests a form's extra rows must pass before they join the catalogue.

#include <cstdint>
#include <optional>
#include <string_view>

#include "card/card_db.hpp"
#include "card/card_def.hpp"
#include "card/convert/raw_checks.hpp"
#include "card/spell_def.hpp"
#include "card/table/raw_action_graph.hpp"
#include "card/table/raw_area.hpp"
#include "card/table/raw_card.hpp"
#include "core/result.hpp"
#include "core/status.hpp"
#include "json/value.hpp"

namespace skirmosim::card {

// The three shapes of a value check: present and above 0, present and 0 or more, present and
// within 0..=100.
using detail::not_negative;
using detail::positive;
inline bool percent(const std::optional<std::int32_t>& v) { return v && *v >= 0 && *v <= 100; }
// Present and within lo..=hi.
inline bool within(const std::optional<std::int32_t>& v, std::int32_t lo, std::int32_t hi) {
  return v && *v >= lo && *v <= hi;
}

// The record filed under `name` in a table of unit records, or nullptr.
const json::Value* find_record(const RawMap<json::Value>& table, std::string_view name);

// The area-effect record filed under `name`, or nullptr.
const RawAreaEffect* find_area(const RawAreaEffectTable& table, std::string_view name);

// Reads a copy of a unit record (which must be a JSON object) as a card row of the given kind:
// its "kind" member is set to `kind` ("troop" or "building"), replacing any, and "count" is
// added as 1 when absent. The table itself is never changed. Errors are the reader's own text.
Result<RawCard> read_unit_record(const json::Value& record, std::string_view kind);

// Whether some rarity row of the catalogue carries this name.
bool rarity_known(const CardDb& db, std::string_view rarity);

// The row of a loaded troop of that name (a name-index entry whose row is a troop), or none.
std::optional<std::uint16_t> loaded_troop(const CardDb& db, std::string_view name);

// Whether the row carries any of the seven spell objects: spell, death area effect, deploy and
// death projectiles, deploy and spawn area effects, projectile area.
bool carries_spell_object(const CardDef& row);

// Whether the graph says it does game work beyond visuals.
inline bool runs_mechanic(const std::optional<RawActionGraph>& g) {
  return g && g->mechanic.value_or(false);
}

// A shape that may be put anywhere, as forms place the shapes they build themselves.
SpellDef anywhere(SpellShape shape);

// A heal over time: no damage per second, and a positive heal and pulse.
bool heals_over_time(const BuffDef& b);

// An invisibility marker and nothing else: the invisible flag on an otherwise inert buff.
bool invisible_marker(const BuffDef& b);

}  // namespace skirmosim::card
