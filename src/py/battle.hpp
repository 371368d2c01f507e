#pragma once
// The `Battle` Python type: one object is one battle behind the host's engine protocol.

#include "py/py.hpp"

namespace skirmosim::py {

// Creates the type object of `skirmosim.Battle` for `module`.
Ref make_battle_type(PyObject* module);

// The commit identifier and tree state stamped at build time.
struct Provenance {
  const char* commit;
  const char* tree;
};
Provenance build_provenance();

}  // namespace skirmosim::py
