// The per-mechanic state of the battle between steps, as lists of rows; they change nothing.
#include <vector>

#include "py/host.hpp"
#include "py/host_support.hpp"
#include "state/mechanic_queries.hpp"

namespace skirmosim::py {

namespace {

// The rows the reading gives, each made a Python object by `to_py`, in order.
template <class Read, class ToPy>
PyObject* rows_method(PyObject* self, Read read, ToPy to_py) {
  // Capturing by reference is sound because with_self runs the lambda before it returns. The
  // shared borrow is held until the list is built, so the rows all come from one state of the
  // battle.
  return with_self(self, false, [&](Battle& b) {
    std::vector<Ref> out;
    // The const cast hands each reading a battle it cannot change. battle_of raises first if there
    // is no battle, so no query below has to test for one.
    for (const auto& r : read(static_cast<const state::BattleState&>(battle_of(b))))
      out.push_back(to_py(r));
    return list(std::move(out));
  });
}

// Flags go out as the integers 0 and 1, not as Python bools, so these rows hold plain numbers.
Ref flag(bool v) { return integer(v ? 1 : 0); }

}  // namespace

PyObject* battle_hidden_uids(PyObject* self, PyObject*) {
  // The rows here are bare integers; the other queries of this group give tuples.
  return rows_method(self, state::hidden_uids, [](std::int64_t uid) { return integer(uid); });
}

PyObject* battle_spawner_states(PyObject* self, PyObject*) {
  return rows_method(self, state::spawner_states, [](const state::SpawnerRow& r) {
    // The order of the fields is what a host unpacks by, so a new field belongs at the end, and
    // even that changes the length of the tuple.
    return tuple_of(integer(r.uid), integer(r.spawn_ms), integer(r.wave_left));
  });
}

PyObject* battle_enchant_states(PyObject* self, PyObject*) {
  return rows_method(self, state::enchant_states, [](const state::EnchantRow& r) {
    return tuple_of(integer(r.uid), integer(r.source_uid), unsigned_integer(r.count),
                    integer(r.finish_ms));
  });
}

PyObject* battle_enchant_timers(PyObject* self, PyObject*) {
  return rows_method(self, state::enchant_timers, [](const state::EnchantTimerRow& r) {
    return tuple_of(integer(r.uid), unsigned_integer(r.state), integer(r.ms),
                    unsigned_integer(r.picks));
  });
}

PyObject* battle_charge_states(PyObject* self, PyObject*) {
  return rows_method(self, state::charge_states, [](const state::ChargeRow& r) {
    return tuple_of(integer(r.uid), flag(r.charged), integer(r.progress));
  });
}

PyObject* battle_hide_states(PyObject* self, PyObject*) {
  return rows_method(self, state::hide_states, [](const state::HideRow& r) {
    return tuple_of(integer(r.uid), unsigned_integer(r.hide), integer(r.ms));
  });
}

PyObject* battle_rider_states(PyObject* self, PyObject*) {
  return rows_method(self, state::rider_states, [](const state::RiderRow& r) {
    return tuple_of(integer(r.uid), integer(r.mount_uid));
  });
}

PyObject* battle_clone_states(PyObject* self, PyObject*) {
  return rows_method(self, state::clone_states, [](const state::CloneRow& r) {
    return tuple_of(integer(r.uid), flag(r.cloned), integer(r.grounded_ms));
  });
}

PyObject* battle_debug_units(PyObject* self, PyObject*) {
  return rows_method(self, state::debug_units, [](const state::DebugUnitRow& r) {
    // The route becomes a nested list of (x, y) pairs, the last item of the row: cells (3, 4) and
    // (3, 5) give [(3, 4), (3, 5)], and a unit with no route cells gives an empty list.
    std::vector<Ref> route;
    route.reserve(r.route_cells.size());
    for (const Vec2 c : r.route_cells) route.push_back(tuple_of(integer(c.x), integer(c.y)));
    return tuple_of(integer(r.uid), text(r.name), integer(r.pos.x), integer(r.pos.y),
                    integer(r.deploy_ms), integer(r.speed), list(std::move(route)));
  });
}

}  // namespace skirmosim::py
