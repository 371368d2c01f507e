#pragma once
// The `Battle` Python type: one object is one battle behind the host's engine protocol.

#include "py/py.hpp"

namespace skirmosim::state {
struct Battle;
}

namespace skirmosim::py {

using state::Battle;

// The instance layout of `skirmosim.Battle`. `borrow` is the flag of `Borrow`.
// clang-format off
struct BattleObject {
  PyObject_HEAD
  Battle* impl;
  int borrow;
};
// clang-format on

inline BattleObject* as_battle(PyObject* self) { return reinterpret_cast<BattleObject*>(self); }

// Creates the type object of `skirmosim.Battle` for `module`.
Ref make_battle_type(PyObject* module);

// The commit identifier and tree state stamped at build time.
struct Provenance {
  const char* commit;
  const char* tree;
};
Provenance build_provenance();

}  // namespace skirmosim::py
