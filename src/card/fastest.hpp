#pragma once
// The fastest speeds and the widest distance of the compiled-in card table: how far the
// calibration's speed multipliers and reach extensions may go before a speed or a reach leaves
// 32 bits.

#include <cstdint>

namespace skirmosim::card {

struct Fastest {
  // A unit row's own speed (a stomping unit's pace over its stop included), times the largest
  // speed buff and charge multiplier, in whole percents each.
  std::int64_t unit = 0;
  std::int64_t buff_pct = 100;
  std::int64_t charge_pct = 100;
  std::int64_t pending_pct = 100;  // a dash chain's run to its next target
  // The widest collision radius, and the widest distance column of any kind, in subtiles.
  std::int64_t radius = 0;
  std::int64_t distance = 0;
  // Every speed column a multiplier scales: shots, rolls, hops and throws among them.
  std::int64_t any = 0;
};

// Read once per process from the compiled-in card table.
const Fastest& fastest();

}  // namespace skirmosim::card
