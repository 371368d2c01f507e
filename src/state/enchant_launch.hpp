#pragma once
// The ticks between an enchanter's pick and the launch of its bolts.

#include <cstdint>

#include "card/support.hpp"
#include "ledger/calib.hpp"

namespace skirmosim::state {

inline std::int32_t enchant_launch_ticks(const Calib& c, const card::EnchantDef& d) {
  const std::int32_t period = c.tick_ms;
  const std::int32_t ceil_ticks = (d.buff_delay_ms + period - 1) / period;
  switch (c.enchant_launch_delay) {
    case EnchantLaunchDelay::BuffDelayCeilPlusOne:
      return ceil_ticks + 1;
    case EnchantLaunchDelay::BuffDelayCeil:
      return ceil_ticks;
    case EnchantLaunchDelay::AtPick:
      return 0;
  }
  return 0;
}

}  // namespace skirmosim::state
