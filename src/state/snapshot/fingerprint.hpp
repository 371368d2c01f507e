#pragma once
// The two fingerprints that tie a snapshot to the data it was saved against: the FNV-1a 64 of the
// catalogue's card-data text (every card row, every buff row and the card globals) and of the
// arena's debug text.

#include <cstdint>

#include "card/card_db.hpp"
#include "core/arena.hpp"
#include "ledger/card_values.hpp"

namespace skirmosim::state {

// A sealed catalogue works its digest out once (its text runs to hundreds of kilobytes); the
// handle's catalogue is read the same way.
std::uint64_t cards_fingerprint(const card::CardDb& db);
std::uint64_t cards_fingerprint(const CatalogueHandle& db);
std::uint64_t arena_fingerprint(const Arena& a);

}  // namespace skirmosim::state
