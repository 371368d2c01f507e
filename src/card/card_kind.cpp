/*
 * Hands the debug text the bare enumerator name of a card kind.
 */
#include "card/card_kind.hpp"

#include "core/debug.hpp"

namespace skirmosim::card {

void debug_text(debug::DebugText& t, CardKind v) {
  switch (v) {
    case CardKind::Troop:
      t.unit("Troop");
      return;
    case CardKind::Building:
      t.unit("Building");
      return;
    case CardKind::Spell:
      t.unit("Spell");
      return;
  }
  // Reached by a value cast from outside the three enumerators; the switch has no default, so
  // compilers can warn about an unhandled kind.
  fault("CardKind out of range");
}

}  // namespace skirmosim::card
