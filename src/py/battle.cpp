#include "py/battle.hpp"

#include <string>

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
