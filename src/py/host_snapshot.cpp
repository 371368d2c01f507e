// The snapshot methods: the battle as snapshot bytes, and a battle loaded from them.
#include <string>

#include "py/host.hpp"
#include "py/host_support.hpp"

namespace skirmosim::py {

namespace {
const Params LOAD_PARAMS{"load", {"blob"}, 1};
}  // namespace

PyObject* battle_save(PyObject* self, PyObject*) {
  return with_self(self, false, [](Battle& b) {
    (void)battle_of(b);  // the text of a call before the first reset
    auto saved = state::save(b);
    if (!saved.ok()) raise(PyExc_RuntimeError, saved.error());
    return bytes(saved.value());
  });
}

PyObject* battle_load(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return with_args(self, LOAD_PARAMS, args, nargs, kwnames, true, [](Battle& b, const Args& a) {
    // A view of the caller's bytes, which are immutable and held for the call: a blob is large.
    const std::string_view blob = to_bytes(a[0], "blob");
    if (Status s = state::load(b, blob); !s.ok()) raise(PyExc_ValueError, s.error());
    return none();
  });
}

}  // namespace skirmosim::py
