/*
 * Renders the catalogue's rows, buffs and globals, in that order, as one text.
 */
#include "card/card_db.hpp"
#include "core/debug.hpp"

namespace skirmosim::card {

std::string fingerprint_text(const CardDb& db) {
  debug::DebugText t;
  t.tuple(db.rows, db.buffs, db.globals);
  return t.take();
}

}  // namespace skirmosim::card
