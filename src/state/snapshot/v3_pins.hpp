#pragma once
// The fixed calibration values of format-3 battles, by calibration member name.

#include <array>
#include <cstddef>
#include <string_view>

namespace skirmosim::state {

struct CalibPin {
  std::string_view key;
  std::string_view json;  // the member's value as JSON text
};

inline constexpr std::size_t V3_PIN_COUNT = 220;
extern const std::array<CalibPin, V3_PIN_COUNT> V3_CALIB_PINS;

}  // namespace skirmosim::state
