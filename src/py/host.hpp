#pragma once
// The host-facing methods of `skirmosim.Battle`: starting a battle, stepping it with commands,
// reading its frame, and the board and play queries. Each is a CPython entry point of the
// method table; the borrow, the argument conversion and the error texts are all here.

#include "py/py.hpp"

namespace skirmosim::py {

// reset, step and the delayed-command methods
PyObject* battle_reset(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyObject* battle_set_command_delay_ticks(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                         PyObject* kwnames);
PyObject* battle_command_delay_ticks(PyObject* self, PyObject*);
PyObject* battle_pending_commands(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                  PyObject* kwnames);
PyObject* battle_commands_run(PyObject* self, PyObject*);
PyObject* battle_check_deploy(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                              PyObject* kwnames);
PyObject* battle_step(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyObject* battle_step_commands_run(PyObject* self, PyObject*);
PyObject* battle_state_json(PyObject* self, PyObject*);

// board and play queries
PyObject* battle_tower_no_deploy_rects(PyObject* self, PyObject*);
PyObject* battle_building_placement(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                    PyObject* kwnames);
PyObject* battle_formation_preview(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                   PyObject* kwnames);
PyObject* battle_hand_costs(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                            PyObject* kwnames);
PyObject* battle_mirror_target(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                               PyObject* kwnames);

// the snapshot methods
PyObject* battle_save(PyObject* self, PyObject*);
PyObject* battle_load(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);

// the mechanic state between steps
PyObject* battle_hidden_uids(PyObject* self, PyObject*);
PyObject* battle_spawner_states(PyObject* self, PyObject*);
PyObject* battle_enchant_states(PyObject* self, PyObject*);
PyObject* battle_enchant_timers(PyObject* self, PyObject*);
PyObject* battle_charge_states(PyObject* self, PyObject*);
PyObject* battle_hide_states(PyObject* self, PyObject*);
PyObject* battle_rider_states(PyObject* self, PyObject*);
PyObject* battle_clone_states(PyObject* self, PyObject*);
PyObject* battle_debug_units(PyObject* self, PyObject*);

// the state hash and the debug move
PyObject* battle_state_hash(PyObject* self, PyObject*);
PyObject* battle_debug_contact(PyObject* self, PyObject*);
PyObject* battle_debug_nudge(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                             PyObject* kwnames);

}  // namespace skirmosim::py
