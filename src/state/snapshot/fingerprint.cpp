#include "state/snapshot/fingerprint.hpp"

namespace skirmosim::state {

std::uint64_t cards_fingerprint(const card::CardDb& db) { return db.fingerprint(); }

std::uint64_t cards_fingerprint(const CatalogueHandle& db) { return db->fingerprint(); }

std::uint64_t arena_fingerprint(const Arena& a) { return arena::fingerprint(a); }

}  // namespace skirmosim::state
