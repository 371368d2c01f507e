#pragma once
// What the host methods share: the object behind `self` under its borrow, and the battle that
// most of them need.

#include "py/battle.hpp"
#include "py/py.hpp"
#include "state/engine.hpp"

namespace skirmosim::py {

using state::quoted;

inline state::BattleState& battle_of(Battle& b) {
  if (!b.state) raise(PyExc_RuntimeError, "Battle.reset() has not been called");
  return *b.state;
}

// Binds the arguments, then runs `f(object, args)` under the object's borrow: conversions made
// inside `f` find the object borrowed if Python code they run calls back into it.
template <class F>
PyObject* with_args(PyObject* self, const Params& params, PyObject* const* args, Py_ssize_t nargs,
                    PyObject* kwnames, bool exclusive, F&& f) {
  return guard([&]() -> PyObject* {
    const Args a = bind(params, args, nargs, kwnames);
    BattleObject* o = as_battle(self);
    Borrow borrow(o->borrow, exclusive);
    return f(*o->impl, a).release();
  });
}

template <class F>
PyObject* with_self(PyObject* self, bool exclusive, F&& f) {
  return guard([&]() -> PyObject* {
    BattleObject* o = as_battle(self);
    Borrow borrow(o->borrow, exclusive);
    return f(*o->impl).release();
  });
}

}  // namespace skirmosim::py
