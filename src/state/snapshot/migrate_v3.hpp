#pragma once
// The upgrade of a format-3 snapshot, held as a tree, into a format-20 document in place: its
// card data proven by the fingerprint format 3 used, its calibration completed with the values
// format 3 ran under, its entity table given the columns format 3 lacked, and the members whose
// layout changed reset. Format 3 numbered cards by their place among the rows it knew; the
// upgrade returns those rows so that loading can renumber once the hash has been checked.

#include <cstdint>
#include <string>
#include <vector>

#include "card/card_db.hpp"
#include "core/result.hpp"
#include "json/value.hpp"

namespace skirmosim::state {

// The rows format 3 knew, ascending: no spell, not summon-only, no evolution, and no building
// that neither reaches, hurts nor shoots.
std::vector<std::uint16_t> v3_card_rows(const card::CardDb& cards);
// FNV-1a 64 of those rows' debug texts cut after `no_deploy_size`.
std::uint64_t v3_cards_fingerprint(const card::CardDb& cards);

// On failure the tree is partly changed and must be dropped.
Result<std::vector<std::uint16_t>> migrate_v3(json::Value& doc, const card::CardDb& cards);

// Completes the document's `calib` object: its own members stay, the projectile speed factor
// follows its speed factor, the format-3 pins fill their members, the shipped record the rest.
Status complete_v3_calib(json::Value& doc);

}  // namespace skirmosim::state
