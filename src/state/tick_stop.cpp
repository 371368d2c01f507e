/*
 * Runs the stop hook on each sixteenth ask.
 */
#include "state/tick_stop.hpp"

namespace skirmosim::state {

void TickStop::count() {
  if (--left_ != 0) return;
  // Left at zero, the next decrement would wrap.
  left_ = ASK_EVERY;
  if ((*hook_)()) throw TickAbandoned{};
}

}  // namespace skirmosim::state
