#pragma once
// Loading the evolved forms of the card table. Each element of its `evolutions` list is a whole
// card row plus the evolution's own members: the base card it evolves, its cycle count and one
// mechanic block. The loader is a strict gate: every value the engine would read is checked
// before anything is pushed, and a form the engine does not run as measured is refused with one
// text naming the reason.

#include "card/card_db.hpp"
#include "card/convert/buff_table.hpp"
#include "card/convert/convert_context.hpp"
#include "core/result.hpp"
#include "json/value.hpp"

namespace skirmosim::card {

// Turns one `evolutions` element into the evolved row (its `evo` naming the base card, the
// cycles and the mechanic block) and the extra rows its block needs, all pushed into the
// catalogue, and records the form in `evolution_links` (base row, 1, evolved row) and its rows
// in `evolution_pairs` (first row, end row). On a refusal nothing of the element is in the
// catalogue, except rows pushed before a push itself failed (or the decoy spell's own check);
// buffs interned before a refusal stay in the buff table. Only the reader's errors are
// prefixed, with "evolutions: ".
Status load_evo(CardDb& db, json::Value element, BuffTable& buffs, const ConvertContext& ctx);

}  // namespace skirmosim::card
