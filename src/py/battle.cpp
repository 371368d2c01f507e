#include "py/battle.hpp"

#include <string>

#include "arena.hpp"
#include "lib.hpp"
#include "state/calib.hpp"

namespace skirmosim::py {

namespace {

struct BattleObject {
  PyObject_HEAD
  int borrow;
};

void battle_dealloc(PyObject* self) {
  PyTypeObject* type = Py_TYPE(self);
  auto free_fn = reinterpret_cast<freefunc>(PyType_GetSlot(type, Py_tp_free));
  free_fn(self);
  Py_DECREF(type);  // a heap type is owned by each of its instances
}

PyObject* battle_provenance(PyObject*, PyObject*) {
  return guard([]() -> PyObject* {
    Provenance p = build_provenance();
    return tuple_of(text(p.commit), text(p.tree)).release();
  });
}

PyObject* battle_tower_positions(PyObject*, PyObject*) {
  return guard([]() -> PyObject* {
    const auto towers = arena::tower_positions(Arena::shipped());
    std::vector<Ref> teams;
    for (const auto& team : towers) {
      std::vector<Ref> centres;
      for (const Vec2& c : team) centres.push_back(tuple_of(integer(c.x), integer(c.y)));
      teams.push_back(list(std::move(centres)));
    }
    return list(std::move(teams)).release();
  });
}

PyObject* battle_passable_half_cells(PyObject*, PyObject*) {
  return guard([]() -> PyObject* {
    const auto cells = arena::passable_half_cells(Arena::shipped());
    std::vector<Ref> rows;
    rows.reserve(cells.size());
    for (const auto& row : cells) {
      std::vector<Ref> items;
      items.reserve(row.size());
      for (std::uint8_t v : row) items.push_back(integer(v));
      rows.push_back(list(std::move(items)));
    }
    return list(std::move(rows)).release();
  });
}

PyObject* battle_rng_stream(PyObject*, PyObject* args, PyObject* kwargs) {
  return guard([&]() -> PyObject* {
    static const Params params{"rng_stream", {"seed", "n"}, 2};
    const Args a = bind(params, args, kwargs);
    const std::uint64_t seed = from_py<std::uint64_t>(a[0], "seed");
    const std::uint64_t n = from_py<std::uint64_t>(a[1], "n");
    const std::vector<std::uint32_t> draws = rng_stream(seed, n);
    std::vector<Ref> items;
    items.reserve(draws.size());
    for (std::uint32_t v : draws) items.push_back(unsigned_integer(v));
    return list(std::move(items)).release();
  });
}

// The shipped ledger's territory model as its ledger text; the first use loads the ledger.
PyObject* battle_territory_model(PyObject*, PyObject*) {
  return guard([]() -> PyObject* {
    return text(state::text_of(state::Calib::shipped().territory_model)).release();
  });
}

constexpr const char* CONSTRUCTOR_SIGNATURE =
    "(card_names, slot_of_k, path_search=None, ground_y_clamp=None, ground_deploy_point=None, "
    "calibration_overrides=None, death_spawn_pushback=None, level=None, tower_level=None, "
    "tap_snap=None)";

constexpr const char* CLASS_DESCRIPTION =
    "One battle behind the host's engine protocol: reset it, step it, read its frame.";

PyMethodDef battle_methods[] = {
    {"provenance", battle_provenance, METH_NOARGS | METH_STATIC,
     "provenance()\n--\n\n"
     "The (commit, tree) this module was built from: the 40-digit commit identifier and "
     "\"clean\", \"dirty\" or \"unknown\". It answers whether the running code is the code of "
     "a given commit; the data are compiled in and exported, so they answer for themselves."},
    {"territory_model", battle_territory_model, METH_NOARGS | METH_STATIC,
     "territory_model()\n--\n\n"
     "How deploy territory is decided under the compiled-in calibration, as its ledger text."},
    {"tower_positions", battle_tower_positions, METH_NOARGS | METH_STATIC,
     "tower_positions()\n--\n\n"
     "The crown-tower centres of the shipped arena in subtiles: per team (Blue, Red) a list of "
     "(x, y) for the king, left and right tower."},
    {"passable_half_cells", battle_passable_half_cells, METH_NOARGS | METH_STATIC,
     "passable_half_cells()\n--\n\n"
     "Ground passability of the shipped arena at every half-cell centre: a list of rows, each a "
     "list of 0 (water) or 1 per column."},
    {"rng_stream", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(battle_rng_stream)),
     METH_VARARGS | METH_KEYWORDS | METH_STATIC,
     "rng_stream(seed, n)\n--\n\n"
     "The first n outputs of the battle generator seeded with seed, as ints."},
    {nullptr, nullptr, 0, nullptr}};

std::string class_doc() {
  return std::string("Battle") + CONSTRUCTOR_SIGNATURE + "\n--\n\n" + CLASS_DESCRIPTION;
}

}  // namespace

Ref make_battle_type(PyObject* module) {
  static const std::string doc = class_doc();
  static PyType_Slot slots[] = {
      {Py_tp_dealloc, reinterpret_cast<void*>(battle_dealloc)},
      {Py_tp_methods, battle_methods},
      {Py_tp_doc, const_cast<char*>(doc.c_str())},
      {0, nullptr}};
  static PyType_Spec spec = {"skirmosim.Battle", sizeof(BattleObject), 0,
                             Py_TPFLAGS_DEFAULT | Py_TPFLAGS_DISALLOW_INSTANTIATION, slots};
  Ref type = check(PyType_FromModuleAndSpec(module, &spec, nullptr));
  // A heap type's __doc__ loses the signature line; keep the whole composed text.
  Ref doc_text = text(doc);
  if (PyObject_SetAttrString(type.get(), "__doc__", doc_text.get()) < 0) throw ErrorAlreadySet{};
  return type;
}

}  // namespace skirmosim::py
