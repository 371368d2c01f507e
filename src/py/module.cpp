// The module `skirmosim`: its attributes are registered in a fixed order, each through `add`,
// so that `__all__` lists them in that order.

#include <cstdint>
#include <string_view>
#include <vector>

#include "card/card_db.hpp"
#include "embedded.hpp"
#include "py/battle.hpp"
#include "py/movement.hpp"
#include "py/py.hpp"

namespace skirmosim::py {
namespace {

using Names = std::vector<std::string_view>;

const Names DEPLOY_REASONS = {
    "OK",          "BAD_TEAM",       "BAD_SLOT",          "EMPTY_SLOT",    "NOT_ENOUGH_ELIXIR",
    "OUT_OF_ARENA", "WATER",         "NO_DEPLOY",         "OUT_OF_TERRITORY", "OCCUPIED",
    "GAME_OVER",   "DUPLICATE_TEAM", "ENGINE_ERROR",      "TOO_EARLY",     "NOTHING_TO_MIRROR",
    "NO_HERO",     "ABILITY_NOT_READY", "ABILITY_SPENT",  "CARD_PENDING"};

const Names ENTITY_FIELDS = {
    "uid",         "team",         "kind",        "card_id",      "tower_slot", "x",
    "y",           "hp",           "max_hp",      "radius",       "flying",     "deploy_ticks",
    "stun_ticks",  "knockback_ticks", "footprint", "target_uid",  "attack_phase", "facing",
    "shield",      "buffs",        "status_flags", "level",       "mount_uid",  "charge",
    "dest_x",      "dest_y",       "ability_ticks", "unit_type"};

const Names STATUS_BITS = {"underground", "invisible",      "hidden",        "evolved", "hero",
                           "clone",       "ability_windup", "ability_active", "charged", "grounded"};

const Names UNIT_ROLES = {"own", "second_summon", "spawn", "death_spawn", "release"};

const Names PROJECTILE_FIELDS = {"team",  "x",          "y",      "aim_x",
                                 "aim_y", "target_uid", "splash", "firer_card_id"};

const Names SPELL_FIELDS = {"team",  "card_id",     "motion",    "x",      "y",    "aim_x",
                            "aim_y", "delay_ticks", "travelled", "length", "hits", "ticks_flown"};

const Names SPELL_MOTIONS = {"FLIGHT", "AIRBORNE", "ROLLING",  "AREA",
                             "PULSING", "FUSE",    "STRIKES", "SCHEDULED"};

const Names CATALOGUE_FIELDS = {"name",      "placement",      "elixir",    "count",   "radius",
                                "flying",    "hitpoints",      "footprint_tiles", "card_kind",
                                "variants",  "hero",           "champion",  "evo_cycle"};

const Names CARD_KINDS = {"TROOP", "BUILDING", "SPELL"};

constexpr int64_t SUBTILE = 18000;
constexpr int64_t SUBTILE_PER_MILLITILE = 18;
constexpr int64_t SNAPSHOT_FORMAT = 20;
constexpr int64_t HAND_SIZE = 4;
constexpr int64_t ABILITY_BUTTONS = 3;

// Which card table a Battle loads, found by loading the whole catalogue as the constructor does.
PyObject* card_table_source(PyObject*, PyObject*) {
  return guard([]() -> PyObject* {
    auto db = card::CardDb::from_json_str();
    if (!db) raise(PyExc_RuntimeError, db.error());
    switch (db->source) {
      case 0:
        return text("file:data/derived/cards.json").release();
      case 1:
        return text("embedded").release();
      case 2:
        return text("fallback").release();
      default:
        fault("card table source out of range");
    }
  });
}

PyMethodDef card_table_source_def = {
    "card_table_source", card_table_source, METH_NOARGS,
    "card_table_source()\n--\n\n"
    "Which card table a Battle loads: \"embedded\" for the compiled-in one. Each call loads the "
    "whole catalogue, as constructing a Battle does, and raises RuntimeError with the loader's "
    "text when the table does not load."};

PyModuleDef module_def = {PyModuleDef_HEAD_INIT,
                          "skirmosim",
                          nullptr,
                          0,
                          nullptr,
                          nullptr,
                          nullptr,
                          nullptr,
                          nullptr};

PyObject* the_module = nullptr;  // strong reference, kept for the process
int64_t owner_interpreter = -1;

Ref create_module() {
  Ref m = check(PyModule_Create(&module_def));
  PyObject* mod = m.get();
  add(mod, "__doc__",
      text("The deterministic, integer-only battle core of a two-player real-time card game."));
  add(mod, "SUBTILE", integer(SUBTILE));
  add(mod, "SUBTILE_PER_MILLITILE", integer(SUBTILE_PER_MILLITILE));
  add(mod, "Battle", make_battle_type(mod));
  add(mod, "contact_step16402", contact_step16402_function());
  add(mod, "start_pushback16402", start_pushback16402_function());
  add(mod, "pushback_step16402", pushback_step16402_function());
  add(mod, "DEPLOY_REASONS", list_of_texts(DEPLOY_REASONS));
  add(mod, "ENTITY_FIELDS", list_of_texts(ENTITY_FIELDS));
  add(mod, "STATUS_BITS", list_of_texts(STATUS_BITS));
  add(mod, "UNIT_ROLES", list_of_texts(UNIT_ROLES));
  add(mod, "PROJECTILE_FIELDS", list_of_texts(PROJECTILE_FIELDS));
  add(mod, "SPELL_FIELDS", list_of_texts(SPELL_FIELDS));
  add(mod, "SPELL_MOTIONS", list_of_texts(SPELL_MOTIONS));
  add(mod, "CATALOGUE_FIELDS", list_of_texts(CATALOGUE_FIELDS));
  add(mod, "CARD_KINDS", list_of_texts(CARD_KINDS));
  add(mod, "EMBEDDED_CALIBRATION_JSON", text(embedded::calibration_json()));
  add(mod, "EMBEDDED_ARENA_JSON", text(embedded::arena_json()));
  add(mod, "EMBEDDED_RARITIES_CSV", text(embedded::rarities_csv()));
  add(mod, "EMBEDDED_GLOBALS_CSV", text(embedded::globals_csv()));
  add(mod, "EMBEDDED_CARDS_JSON", text(embedded::cards_json()));
  add(mod, "card_table_source",
      check(PyCFunction_NewEx(&card_table_source_def, nullptr, text("skirmosim").get())));
  add(mod, "SNAPSHOT_FORMAT", integer(SNAPSHOT_FORMAT));
  add(mod, "HAND_SIZE", integer(HAND_SIZE));
  add(mod, "ABILITY_BUTTONS", integer(ABILITY_BUTTONS));
  // Read through the class, so a compiled-in ledger that does not load fails the import.
  Ref battle = check(PyObject_GetAttrString(mod, "Battle"));
  add(mod, "TERRITORY_MODEL", check(PyObject_CallMethod(battle.get(), "territory_model", nullptr)));
  return m;
}

}  // namespace
}  // namespace skirmosim::py

PyMODINIT_FUNC PyInit_skirmosim(void) {
  using namespace skirmosim::py;
  return guard([]() -> PyObject* {
    int64_t id = PyInterpreterState_GetID(PyInterpreterState_Get());
    if (id < 0) throw ErrorAlreadySet{};
    if (the_module) {
      if (id != owner_interpreter)
        raise(PyExc_ImportError, "skirmosim does not support sub-interpreters");
      return Ref::borrow(the_module).release();
    }
    init_internal_fault_type();
    Ref m = create_module();
    owner_interpreter = id;
    the_module = Ref::borrow(m.get()).release();
    return m.release();
  });
}
