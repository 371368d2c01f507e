#pragma once
// One card-table row (a card, a crown tower or a unit) into one catalogue row, with the units it
// puts down; or a refusal that names what the engine does not simulate. The loader puts the
// row's name around a refusal.

#include <optional>
#include <string>

#include "card/card_def.hpp"
#include "card/convert/buff_table.hpp"
#include "card/convert/convert_context.hpp"
#include "card/table/raw_card.hpp"
#include "core/result.hpp"

namespace skirmosim::card {

// A converted row with the units it puts down.
struct CardRefs {
  CardDef def;
  UnitRefList refs;
};

// What card::convert hands the loader: the row, its display name (a second catalogue name) and
// the units it puts down.
struct ConvertedCard {
  CardDef def;
  std::optional<std::string> display_name;
  UnitRefList refs;
};

Result<ConvertedCard> convert(RawCard row, BuffTable& buffs, const ConvertContext& ctx);

// A spell row whole: its SpellDef and the units it releases.
Result<CardRefs> convert_spell(RawCard row, BuffTable& buffs, const ConvertContext& ctx);

// Finishes a variant card: `card` holds the row's name, kind, elixir, rarity and levels.
Result<CardRefs> convert_variant(CardDef card, const RawVariant& variant);

}  // namespace skirmosim::card
