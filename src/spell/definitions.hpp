#pragma once
// Where a spell object finds its definition in the catalogue: the shape a card's spell starts
// from, the shape a nesting depth reaches, and the definition of an area riding on a unit.

#include <cstdint>

#include "card/card_db.hpp"

namespace skirmosim::spell {

// The top-level shape of a row's spell: its first present spell object, then the areas of its
// evolution, its idle and deploy-spawn areas, and last a slap ability's landing; none without.
const card::SpellShape* shape_of(const card::CardDef& row);
// The shape `depth` levels below `top`, through the shape each wrapping shape holds (Echo and
// Fuse always, a pulsing area its child, strikes their delivery); none when a level is missing.
const card::SpellShape* nested_shape(const card::SpellShape& top, std::uint32_t depth);
// The area an attached spell of `row` with `selector` rides with: 255 to 251 pick evolution
// areas, 0 to 250 the hero ability's areas; none for a row out of range or an absent area.
const card::AttachedArea* attached_def(const card::CardDb& cards, std::uint16_t row,
                                       std::uint8_t selector);

}  // namespace skirmosim::spell
