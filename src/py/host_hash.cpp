// The state hash of the current battle, and the debug move that lets a host see it change.
#include <cstdint>

#include "py/host.hpp"
#include "py/host_support.hpp"
#include "state/snapshot/debug_nudge.hpp"
#include "state/snapshot/state_hash.hpp"

namespace skirmosim::py {

namespace {
const Params NUDGE_PARAMS{"debug_nudge", {"uid", "dx", "dy"}, 3};
}  // namespace

PyObject* battle_state_hash(PyObject* self, PyObject*) {
  return with_self(self, false, [](Battle& b) {
    return unsigned_integer(state::hash_state(battle_of(b), false));
  });
}

PyObject* battle_debug_nudge(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                             PyObject* kwnames) {
  return with_args(self, NUDGE_PARAMS, args, nargs, kwnames, true, [](Battle& b, const Args& a) {
    const auto uid = from_py<std::int64_t>(a[0], "uid");
    const auto dx = from_py<std::int32_t>(a[1], "dx");
    const auto dy = from_py<std::int32_t>(a[2], "dy");
    const auto moved = state::debug_nudge(battle_of(b), uid, dx, dy);
    if (!moved.ok()) raise(PyExc_ValueError, moved.error());
    return boolean(moved.value());
  });
}

}  // namespace skirmosim::py
