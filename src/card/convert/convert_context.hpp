#pragma once
// What every converter of card-table rows shares: the read-only tables of the card table it
// looks names up in, and the unit references a conversion hands back to the loader.

#include <string>
#include <utility>
#include <vector>

#include "card/card_db.hpp"
#include "card/spell_def.hpp"
#include "card/table/raw_action_graph.hpp"
#include "card/table/raw_area.hpp"
#include "json/value.hpp"

namespace skirmosim::card {

// The card table's other sections, as one conversion reads them. The maps are borrowed: the
// loader keeps the card table alive for the whole load.
struct ConvertContext {
  const RawMap<json::Value>& units;        // unit name -> the unit's object ("raw": game columns)
  const RawMap<json::Value>& projectiles;  // projectile name -> its object
  const RawAreaEffectTable& area_effect_objects;
  CardGlobals globals;
};

// The units (and named objects) a converted definition puts down, in the order met. Every row
// field they stand for is NO_ROW until the loader resolves the names.
using UnitRefList = std::vector<std::pair<UnitUse, std::string>>;

// A converted area or spell shape with the units it puts down.
struct ShapeRefs {
  SpellShape shape;
  UnitRefList refs;
};

}  // namespace skirmosim::card
