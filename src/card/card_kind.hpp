#pragma once
// What a catalogue row is played as. The card table's readers need this and nothing else of the
// catalogue model.

#include <cstdint>

namespace skirmosim::debug {
class DebugText;
}

namespace skirmosim::card {

enum class CardKind : std::uint8_t { Troop = 0, Building = 1, Spell = 2 };

void debug_text(debug::DebugText& t, CardKind v);

}  // namespace skirmosim::card
