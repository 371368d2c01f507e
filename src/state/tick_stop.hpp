#pragma once
// A host's stop hook as the per-unit loops of a long tick ask it, so that a tick of thousands of
// crowded units need not run to its end before a step can stop.

#include <cstdint>
#include <functional>

namespace skirmosim::state {

// Thrown out of a tick whose stop hook answered true: the step that ran it puts the battle back as
// the tick found it. It is no fault, and derives from nothing a fault's catch would take.
struct TickAbandoned {};

// Set only while a step runs a tick it may abandon; asked once every ASK_EVERY units, so that the
// loops of any other tick pay the test of an empty pointer.
class TickStop {
 public:
  static constexpr std::uint32_t ASK_EVERY = 16;

  void ask() {
    if (hook_ != nullptr) [[unlikely]]
      count();
  }

 private:
  friend class TickStopSet;
  void count();  // throws TickAbandoned once the hook answers true
  const std::function<bool()>* hook_ = nullptr;
  std::uint32_t left_ = ASK_EVERY;
};

// Sets the hook for the length of one tick.
class TickStopSet {
 public:
  TickStopSet(TickStop& t, const std::function<bool()>* hook) : t_(t) {
    t_.hook_ = hook;
    t_.left_ = TickStop::ASK_EVERY;
  }
  ~TickStopSet() { t_.hook_ = nullptr; }
  TickStopSet(const TickStopSet&) = delete;
  TickStopSet& operator=(const TickStopSet&) = delete;

 private:
  TickStop& t_;
};

}  // namespace skirmosim::state
