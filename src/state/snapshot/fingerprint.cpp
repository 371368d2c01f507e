#include "state/snapshot/fingerprint.hpp"

namespace skirmosim::state {

std::uint64_t cards_fingerprint(const card::CardDb& db) { return db.fingerprint(); }

std::uint64_t cards_fingerprint(const CatalogueHandle& db) { return db->fingerprint(); }

std::uint64_t arena_fingerprint(const Arena& a) {
  // Every battle plays on the shipped arena, whose text every save and load would otherwise
  // write out again to hash.
  static const Arena shipped = Arena::shipped();
  static const std::uint64_t shipped_digest = arena::fingerprint(shipped);
  return a == shipped ? shipped_digest : arena::fingerprint(a);
}

}  // namespace skirmosim::state
