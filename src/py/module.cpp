// The module `skirmosim`: its attributes are registered in a fixed order, each through `add`,
// so that `__all__` lists them in that order.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "card/card_db.hpp"
#include "core/embedded.hpp"
#include "core/fixed.hpp"
#include "py/battle.hpp"
#include "py/movement16402.hpp"
#include "py/py.hpp"
#include "state/catalogue.hpp"
#include "state/deploy_reason.hpp"
#include "state/frame.hpp"
#include "state/view.hpp"

namespace skirmosim::py {
namespace {

using Names = std::vector<std::string_view>;

// The views are copied but not the characters, so the table behind them must live until
// list_of_texts has made its Python strings.
Names names(std::span<const std::string_view> list) { return Names(list.begin(), list.end()); }

// The names of a table of (value, name) rows, in row order.
template <class T, std::size_t N>
Names names(const std::array<std::pair<T, std::string_view>, N>& table) {
  // The value of each row is dropped and only the order is kept. A host can use a position in the
  // list as a code only for a table whose rows stand in value order.
  Names out;
  for (const auto& row : table) out.push_back(row.second);
  return out;
}

// What card_table_source answers for each source of the card table.
constexpr std::array<std::pair<card::TableSource, std::string_view>, 3> TABLE_SOURCES = {{
    {card::TableSource::File, "file:data/derived/cards.json"},
    {card::TableSource::Embedded, "embedded"},
    {card::TableSource::Fallback, "fallback"},
}};

// Which card table a Battle loads, found by loading the whole catalogue as the constructor does.
PyObject* card_table_source(PyObject*, PyObject*) {
  return guard([]() -> PyObject* {
    // The loaded catalogue is used only for its source and freed on return, so each call pays for
    // a full load and no Battle is affected.
    auto db = card::CardDb::from_json_str();
    if (!db) raise(PyExc_RuntimeError, db.error());
    for (const auto& [source, name] : TABLE_SOURCES)
      if (source == db->source) return text(name).release();
    // Reached only if a source has no row in TABLE_SOURCES, so a new TableSource value needs a row
    // there.
    fault("card table source out of range");
  });
}

// Must have static lifetime: the function object keeps a pointer to this definition, not a copy.
// The "--" line in the text marks the signature that Python's help and inspect read.
PyMethodDef card_table_source_def = {
    "card_table_source", card_table_source, METH_NOARGS,
    "card_table_source()\n--\n\n"
    "Which card table a Battle loads: \"embedded\" for the compiled-in one. Each call loads the "
    "whole catalogue, as constructing a Battle does, and raises RuntimeError with the loader's "
    "text when the table does not load."};

// The doc and method slots are null because create_module adds those attributes itself. The 0 is
// the size of per-module state; with it Python may run the init function again, for instance after
// the module was removed from sys.modules, and the init function then hands back the_module.
PyModuleDef module_def = {
    PyModuleDef_HEAD_INIT, "skirmosim", nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr};

PyObject* the_module = nullptr;  // strong reference, kept for the process
// Interpreter ids are not negative, so -1 stands for no owner yet.
std::int64_t owner_interpreter = -1;

// Builds the whole module or throws. On a throw m drops the half-built module, and as the_module
// is not set until this returns, a later import starts afresh.
Ref create_module() {
  Ref m = check(PyModule_Create(&module_def));
  // A borrowed pointer, good for as long as m holds the module.
  PyObject* mod = m.get();
  add(mod, "__doc__",
      text("The deterministic, integer-only battle core of a two-player real-time card game."));
  add(mod, "SUBTILE", integer(fixed::SUBTILE));
  add(mod, "SUBTILE_PER_MILLITILE", integer(fixed::SUBTILE_PER_MILLITILE));
  // Must come before the lookup of "Battle" near the end, which reads this attribute back from the
  // module.
  add(mod, "Battle", make_battle_type(mod));
  add(mod, "contact_step16402", contact_step16402_function());
  add(mod, "start_pushback16402", start_pushback16402_function());
  add(mod, "pushback_step16402", pushback_step16402_function());
  add(mod, "DEPLOY_REASONS", list_of_texts(names(state::DEPLOY_REASONS)));
  add(mod, "ENTITY_FIELDS", list_of_texts(names(state::entity_fields())));
  add(mod, "STATUS_BITS", list_of_texts(names(state::STATUS_BITS)));
  add(mod, "UNIT_ROLES", list_of_texts(names(state::UNIT_ROLES)));
  add(mod, "PROJECTILE_FIELDS", list_of_texts(names(state::projectile_fields())));
  add(mod, "SPELL_FIELDS", list_of_texts(names(state::spell_fields())));
  add(mod, "SPELL_MOTIONS", list_of_texts(names(state::SPELL_MOTIONS)));
  add(mod, "CATALOGUE_FIELDS", list_of_texts(names(state::CATALOGUE_FIELDS)));
  add(mod, "CARD_KINDS", list_of_texts(names(state::CARD_KINDS)));
  add(mod, "EMBEDDED_CALIBRATION_JSON", text(embedded::calibration_json()));
  add(mod, "EMBEDDED_ARENA_JSON", text(embedded::arena_json()));
  add(mod, "EMBEDDED_RARITIES_CSV", text(embedded::rarities_csv()));
  add(mod, "EMBEDDED_GLOBALS_CSV", text(embedded::globals_csv()));
  add(mod, "EMBEDDED_CARDS_JSON", text(embedded::cards_json()));
  // The temporary name string lives to the end of the whole statement, and the new function takes
  // its own reference to it, so the function reports "skirmosim" as its module.
  add(mod, "card_table_source",
      check(PyCFunction_NewEx(&card_table_source_def, nullptr, text("skirmosim").get())));
  add(mod, "SNAPSHOT_FORMAT", integer(state::SNAPSHOT_FORMAT));
  add(mod, "HAND_SIZE", integer(state::HAND_SIZE));
  add(mod, "ABILITY_BUTTONS", integer(state::ABILITY_BUTTONS));
  // Read through the class, so a compiled-in ledger that does not load fails the import.
  Ref battle = check(PyObject_GetAttrString(mod, "Battle"));
  // Called on the class, so no Battle is built and no card catalogue has to be loaded for it here.
  add(mod, "TERRITORY_MODEL", check(PyObject_CallMethod(battle.get(), "territory_model", nullptr)));
  return m;
}

}  // namespace
}  // namespace skirmosim::py

PyMODINIT_FUNC PyInit_skirmosim(void) {
  using namespace skirmosim::py;
  return guard([]() -> PyObject* {
    std::int64_t id = PyInterpreterState_GetID(PyInterpreterState_Get());
    // The call has already set the Python error, so it is passed on as it stands.
    if (id < 0) throw ErrorAlreadySet{};
    if (the_module) {
      // The module and its types are shared by the whole process, so only the interpreter that
      // first built them gets them back; another one gets an ImportError.
      if (id != owner_interpreter)
        raise(PyExc_ImportError, "skirmosim does not support sub-interpreters");
      return Ref::borrow(the_module).release();
    }
    // Runs again if an earlier import failed inside create_module, so it has to bear being called
    // more than once.
    init_internal_fault_type();
    Ref m = create_module();
    // Both globals are set only after the build succeeded, so they never name a module that is
    // half made.
    owner_interpreter = id;
    // Two references are needed: this one is kept in the_module for later calls, and the one m
    // still holds goes to the import. With only one, the global could outlive the object.
    the_module = Ref::borrow(m.get()).release();
    return m.release();
  });
}
