#include "state/snapshot/fingerprint.hpp"

#include <memory>
#include <mutex>

#include "core/debug.hpp"

namespace skirmosim::state {

std::uint64_t cards_fingerprint(const card::CardDb& db) {
  return debug::fnv1a64(card::fingerprint_text(db));
}

std::uint64_t cards_fingerprint(const CatalogueHandle& db) {
  struct Memo {
    std::mutex lock;
    std::weak_ptr<const card::CardDb> of;
    std::uint64_t value = 0;
  };
  static Memo memo;
  {
    std::lock_guard<std::mutex> hold(memo.lock);
    if (!memo.of.owner_before(db) && !db.owner_before(memo.of) && !memo.of.expired())
      return memo.value;
  }
  const std::uint64_t v = cards_fingerprint(*db);
  std::lock_guard<std::mutex> hold(memo.lock);
  memo.of = db;
  memo.value = v;
  return v;
}

std::uint64_t arena_fingerprint(const Arena& a) { return arena::fingerprint(a); }

}  // namespace skirmosim::state
