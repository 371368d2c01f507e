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

// Whether a unit walking `speed` subtiles a tick keeps its steps in 32 bits under the table's
// fastest buff and charge: doubled and added to two of its radii and the widest one when it looks
// for the units in its way; walking backward, a step is not capped by the walk's length but
// taken in native units (/ 18, times a dash chain's pending share) along its 256-long heading.
enum class SpeedFit : std::uint8_t { Runs, TooFast, TooFastBackward };
SpeedFit unit_speed_fit(std::int64_t speed);

}  // namespace skirmosim::card
