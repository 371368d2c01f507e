#pragma once
// Hero forms: a second catalogue row for an ordinary card, the same card played as a hero with
// its own stats and one ability fired from an ability button.

#include "card/card_db.hpp"
#include "card/convert/buff_table.hpp"
#include "card/convert/convert_context.hpp"
#include "core/result.hpp"
#include "json/value.hpp"

namespace skirmosim::card {

// Loads one `hero_forms` element: the hero row, then the rows only the hero form uses, then the
// (base card, hero row) pair. A refusal returns its text and stores nothing of the element,
// except buffs interned on the way and, for a refusal while storing, the rows already pushed;
// the base card then has no hero form.
Status load_hero_form(CardDb& db, json::Value row, BuffTable& buffs, const ConvertContext& ctx);

}  // namespace skirmosim::card
