/*
 * Writes an attached area and the two single-row records as debug text, labelling each member with
 * its own name.
 */
#include "card/attached_area.hpp"

#include "core/debug.hpp"

namespace skirmosim::card {

void debug_text(debug::DebugText& t, const AttachedArea& v) {
  t.record("AttachedArea")
      .field("hit", v.hit)
      .field("level_scaled", v.level_scaled)
      .field("life_ms", v.life_ms)
      .field("hit_speed_ms", v.hit_speed_ms)
      .field("first_ms", v.first_ms)
      .field("follow", v.follow)
      .field("stay", v.stay)
      .field("end", v.end);
}

// Has the same single field as PairUnit, so the record name is all that separates the two in the
// text.
void debug_text(debug::DebugText& t, const FormUnit& v) {
  t.record("FormUnit").field("unit", v.unit);
}

void debug_text(debug::DebugText& t, const PairUnit& v) {
  t.record("PairUnit").field("unit", v.unit);
}

}  // namespace skirmosim::card
