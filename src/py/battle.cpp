/*
 * Exposes a Battle to Python as a heap type: it builds one from the constructor's arguments,
 * answers questions about its cards, levels and unit types, and frees it with its object. An
 * instance method here runs inside guard, takes a shared borrow on the object, reads the Battle
 * and hands the caller a new reference. The static methods need no instance and work from the
 * build's own data or a generator seeded for the call. The method table names these entry points
 * beside those that reset, step and save a battle, and make_battle_type joins table, constructor,
 * destructor and documentation into the type.
 */
#include "py/battle.hpp"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/arena.hpp"
#include "core/debug.hpp"
#include "core/lib.hpp"
#include "py/host.hpp"
#include "state/catalogue.hpp"
#include "state/engine.hpp"

namespace skirmosim::py {

namespace {

// Runs `f` on the object's battle data under a shared (or exclusive) borrow.
template <class F>
PyObject* with_object(PyObject* self, bool exclusive, F&& f) {
  // Everything that can throw runs inside guard, because a C++ exception must not unwind through
  // the interpreter's C frames. New entry points need the same wrapping.
  return guard([&]() -> PyObject* {
    BattleObject* o = as_battle(self);
    // The borrow is a local of the lambda, so it lasts until f has run and its result has been
    // released to the caller. References f takes into the Battle must not outlive that. f gets a
    // mutable Battle even under a shared borrow, so a callback passed with exclusive false has to
    // keep to reading.
    Borrow borrow(o->borrow, exclusive);
    return f(*o->impl).release();
  });
}

// The position of a name here is its index in the bound arguments, which battle_new reads as a[0]
// to a[9]. A name added in the middle shifts the later ones. The closing 2 is the number of
// required arguments, card_names and slot_of_k; the rest may be left out.
const Params CONSTRUCTOR_PARAMS{
    "Battle",
    {"card_names", "slot_of_k", "path_search", "ground_y_clamp", "ground_deploy_point",
     "calibration_overrides", "death_spawn_pushback", "level", "tower_level", "tap_snap"},
    2};

PyObject* battle_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
  return guard([&]() -> PyObject* {
    // All arguments are converted before anything is built, so a wrong type is reported without
    // the cost of building a battle, and no Python object exists yet that would need undoing.
    const Args a = bind(CONSTRUCTOR_PARAMS, args, kwargs);
    state::BuildArgs b;
    b.card_names = from_py<std::optional<std::vector<std::string>>>(a[0], "card_names");
    b.slot_of_k = from_py<std::array<std::array<std::int32_t, 3>, 2>>(a[1], "slot_of_k");
    b.path_search = from_py<std::optional<std::string>>(a[2], "path_search");
    b.ground_y_clamp = from_py<std::optional<std::string>>(a[3], "ground_y_clamp");
    b.ground_deploy_point = from_py<std::optional<std::string>>(a[4], "ground_deploy_point");
    // A left-out argument is a null entry and an explicit None is Py_None. Both leave the
    // overrides as BuildArgs sets them; anything else must convert to a dictionary of strings.
    if (a[5] && a[5] != Py_None)
      b.calibration_overrides = to_str_dict(a[5], "calibration_overrides");
    b.death_spawn_pushback = from_py<std::optional<std::string>>(a[6], "death_spawn_pushback");
    b.level = from_py<std::optional<std::int32_t>>(a[7], "level");
    b.tower_level = from_py<std::optional<std::int32_t>>(a[8], "tower_level");
    b.tap_snap = from_py<std::optional<std::string>>(a[9], "tap_snap");
    state::Built built = state::build_battle(std::move(b));
    // A failure of the card table raises RuntimeError, while the other failures raise ValueError,
    // so that a caller can tell them apart. The value is taken out only after this test.
    if (!built.battle.ok())
      raise(built.failure == state::BuildFailure::CardTable ? PyExc_RuntimeError : PyExc_ValueError,
            built.battle.error());
    // The unique_ptr owns the battle until the Python object exists. If the allocation below
    // fails, the throw frees it.
    auto impl = std::make_unique<Battle>(std::move(built.battle).value());
    // The allocator is read from the type through PyType_GetSlot, which does not depend on the
    // layout of the type object. battle_dealloc gets the matching free function the same way.
    auto alloc = reinterpret_cast<allocfunc>(PyType_GetSlot(type, Py_tp_alloc));
    PyObject* self = alloc(type, 0);
    // A null from the allocator comes with a Python error already set, so the throw carries no
    // message of its own.
    if (!self) throw ErrorAlreadySet{};
    // From here the object owns the battle and battle_dealloc deletes it. Nothing between the
    // allocation and this line can throw, so no half-filled object is left behind.
    as_battle(self)->impl = impl.release();
    as_battle(self)->borrow = 0;
    return self;
  });
}

// The calibration and the overlaid catalogue the catalogue methods read; their texts raise
// ValueError unchanged.
std::pair<const state::Calib&, const card::CardDb&> calib_and_catalogue(const Battle& b) {
  // The calibration is tested first, so its text is the one reported when both have failed. The
  // two references point at data held by the Battle: use them only while the caller's borrow
  // lasts.
  if (!b.calib.ok()) raise(PyExc_ValueError, b.calib.error());
  if (!b.overlaid.ok()) raise(PyExc_ValueError, b.overlaid.error());
  return {*b.calib, **b.overlaid};
}

PyObject* battle_catalogue_json(PyObject* self, PyObject*) {
  return with_object(self, false, [](Battle& b) {
    auto [calib, cards] = calib_and_catalogue(b);
    // Rows are written at the object's card level, so two objects built with different levels may
    // answer different text for the same catalogue.
    auto rows = state::catalogue_rows_json(calib, cards, b.catalogue_rows, b.card_level());
    if (!rows.ok()) raise(PyExc_ValueError, rows.error());
    return text(*rows);
  });
}

const Params UNIT_HITPOINTS_PARAMS{"unit_hitpoints", {"card_id", "level"}, 2};

PyObject* battle_unit_hitpoints(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                PyObject* kwnames) {
  // Does by hand what with_object does, because the arguments have to be bound as well. The order
  // is the same: guard, object, borrow, then the Battle.
  return guard([&]() -> PyObject* {
    const Args a = bind(UNIT_HITPOINTS_PARAMS, args, nargs, kwnames);
    BattleObject* o = as_battle(self);
    Borrow borrow(o->borrow, false);
    // Read as 64 bits, so an id too large for 32 bits reaches the range test below instead of
    // being cut to a valid one.
    const std::int64_t card_id = from_py<std::int64_t>(a[0], "card_id");
    const std::int32_t level = from_py<std::int32_t>(a[1], "level");
    const Battle& b = *o->impl;
    // Valid ids are the row positions, 0 up to one less than the number of rows: with 180 rows,
    // 179 passes and 180 is refused. The negative test matters because the later cast to size_t
    // would turn -1 into a huge index.
    if (card_id < 0 || card_id >= static_cast<std::int64_t>(b.catalogue_rows.size()))
      raise(PyExc_ValueError, "unknown card id " + std::to_string(card_id));
    // Comes after the id test, so an unknown id is reported as such even when the calibration or
    // the overlay has failed too.
    auto [calib, cards] = calib_and_catalogue(b);
    auto rows = state::unit_hitpoints(calib, cards,
                                      b.catalogue_rows[static_cast<std::size_t>(card_id)], level);
    if (!rows.ok()) raise(PyExc_ValueError, rows.error());
    // Each tuple is held by a Ref until the list takes them over, so an exception halfway through
    // drops the ones already made.
    std::vector<Ref> items;
    for (const state::UnitHitpoints& r : *rows)
      items.push_back(tuple_of(text(r.role), text(r.unit), integer(r.hitpoints)));
    return list(std::move(items)).release();
  });
}

PyObject* battle_card_level(PyObject* self, PyObject*) {
  return with_object(self, false, [](Battle& b) { return integer(b.card_level()); });
}

PyObject* battle_tower_level(PyObject* self, PyObject*) {
  return with_object(self, false, [](Battle& b) { return integer(b.tower_level_or_default()); });
}

PyObject* battle_unit_types_json(PyObject* self, PyObject*) {
  return with_object(self, false,
                     [](Battle& b) { return text(state::unit_types_json(b.unit_types)); });
}

PyObject* battle_unit_types_digest(PyObject* self, PyObject*) {
  return with_object(self, false, [](Battle& b) {
    static constexpr char HEX[] = "0123456789abcdef";
    // Hashes the same text that unit_types_json returns, so anyone holding that text can work the
    // digest out again. A changed, added or reordered unit type changes the text and with it,
    // barring a collision, the digest.
    std::uint64_t h = debug::fnv1a64(state::unit_types_json(b.unit_types));
    std::string digits(16, '0');
    // Writes from the last digit to the first, four bits at a time. The string has its full 16
    // places from the start, so leading zeros stay: a hash of 0x1f reads 000000000000001f.
    for (int i = 15; i >= 0; --i, h >>= 4) digits[static_cast<std::size_t>(i)] = HEX[h & 15];
    return text(digits);
  });
}

PyObject* battle_calibration_overrides(PyObject* self, PyObject*) {
  return with_object(self, false, [](Battle& b) {
    // A new dictionary is built at each call, so a caller who changes it does not touch the
    // object's overrides.
    Ref d = check(PyDict_New());
    for (const auto& [key, value] : b.overrides) {
      Ref v = text(json::write(value));
      // The dictionary takes its own reference to the value, so v drops its reference at the end
      // of the pass without freeing the text. A negative result means that a Python error is
      // already set.
      if (PyDict_SetItemString(d.get(), key.c_str(), v.get()) < 0) throw ErrorAlreadySet{};
    }
    return d;
  });
}

void battle_dealloc(PyObject* self) {
  // Ends the ownership battle_new handed over with release(). No borrow is taken: the interpreter
  // calls this when the last reference is gone, so no caller can still be inside a method of this
  // object.
  delete as_battle(self)->impl;
  // The type has to be read before free_fn, as self is no longer valid afterwards, and its
  // reference is dropped last, because the free function was looked up through it.
  PyTypeObject* type = Py_TYPE(self);
  auto free_fn = reinterpret_cast<freefunc>(PyType_GetSlot(type, Py_tp_free));
  free_fn(self);
  Py_DECREF(type);  // a heap type is owned by each of its instances
}

PyObject* battle_provenance(PyObject*, PyObject*) {
  // A static method gets no instance, hence the unnamed parameters, and there is no Battle to
  // borrow.
  return guard([]() -> PyObject* {
    Provenance p = build_provenance();
    return tuple_of(text(p.commit), text(p.tree)).release();
  });
}

PyObject* battle_tower_positions(PyObject*, PyObject*) {
  return guard([]() -> PyObject* {
    // Read from the shipped arena and not from a battle, so the answer is the same before the
    // first reset and while towers fall.
    const auto towers = arena::tower_positions(Arena::shipped());
    std::vector<Ref> teams;
    for (const auto& team : towers) {
      // Declared inside the loop, so each team starts with an empty vector after the previous one
      // has been moved into its list.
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
      // The byte goes through integer, so Python sees the numbers 0 and 1 and not characters.
      for (std::uint8_t v : row) items.push_back(integer(v));
      rows.push_back(list(std::move(items)));
    }
    return list(std::move(rows)).release();
  });
}

PyObject* battle_rng_stream(PyObject*, PyObject* args, PyObject* kwargs) {
  return guard([&]() -> PyObject* {
    // Built at the first call and kept, since the parameter names do not change between calls.
    static const Params params{"rng_stream", {"seed", "n"}, 2};
    const Args a = bind(params, args, kwargs);
    const std::uint64_t seed = from_py<std::uint64_t>(a[0], "seed");
    const std::uint64_t n = from_py<std::uint64_t>(a[1], "n");
    // Refused before anything is taken: under overcommit the allocator would not refuse a list
    // too large for memory, the kernel would end the process. An int below 2**32 takes 32 bytes.
    if (!list_fits_in_memory(n, 32)) return PyErr_NoMemory();
    // The generator belongs to this call, so drawing from it moves no battle's generator, and the
    // same seed starts the same stream again.
    Rng rng = Rng::seeded(seed);
    // The lambda takes no index: each call draws the next output, so the number of calls made
    // decides how far the stream runs.
    return new_list(n, [&] { return PyLong_FromUnsignedLong(rng.next_u32()); });
  });
}

// The shipped ledger's territory model as its ledger text; the first use loads the ledger.
PyObject* battle_territory_model(PyObject*, PyObject*) {
  return guard([]() -> PyObject* {
    return text(state::text_of(state::Calib::shipped().territory_model)).release();
  });
}

// Text for the reader alone, which nothing ties to the binding. Names and their order must be kept
// in step with CONSTRUCTOR_PARAMS by hand, and the None shown as a default stands for an argument
// battle_new leaves as an empty optional.
constexpr const char* CONSTRUCTOR_SIGNATURE =
    "(card_names, slot_of_k, path_search=None, ground_y_clamp=None, ground_deploy_point=None, "
    "calibration_overrides=None, death_spawn_pushback=None, level=None, tower_level=None, "
    "tap_snap=None)";

constexpr const char* CLASS_DESCRIPTION =
    "One battle behind the host's engine protocol: reset it, step it, read its frame.";

// The method-table type of a METH_FASTCALL | METH_KEYWORDS entry point.
template <class F>
PyCFunction fastcall(F f) {
  // The detour through void (*)() keeps compilers from warning about a cast between unlike
  // function types. The pointer still has its old type underneath, so its table entry must carry
  // METH_FASTCALL | METH_KEYWORDS: the interpreter picks the call's shape by these flags, and a
  // wrong one passes the wrong arguments.
  return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(f));
}

// The flags of an entry must agree with its function's parameters: METH_NOARGS passes a null
// second argument, METH_FASTCALL an array with a count, METH_VARARGS a tuple. A text that opens
// with the method's name and its signature, followed by the line of two dashes, is split by the
// interpreter into signature and documentation, so that separator has to stay exact. The row of
// nulls ends the table. The interpreter keeps pointers into it, so it must live as long as the
// type.
PyMethodDef battle_methods[] = {
    {"catalogue_json", battle_catalogue_json, METH_NOARGS,
     "catalogue_json($self)\n--\n\n"
     "The catalogue as a JSON array: one 13-column row per catalogue id, in CATALOGUE_FIELDS "
     "order (placement 0 troop territory, 1 building, 2 anywhere, 3 territory or buildings, "
     "4 dry land, 5 anywhere for spawn-pathfinding troops, 6 Mirror)."},
    {"unit_hitpoints",
     reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(battle_unit_hitpoints)),
     METH_FASTCALL | METH_KEYWORDS,
     "unit_hitpoints($self, card_id, level)\n--\n\n"
     "Every unit the card puts on the board at that level, as (role, unit name, hitpoints) "
     "with role one of UNIT_ROLES."},
    {"card_level", battle_card_level, METH_NOARGS,
     "card_level($self)\n--\n\n"
     "The level the cards of this object's battles start at: the constructor's level, else the "
     "highest level the rarity table allows."},
    {"tower_level", battle_tower_level, METH_NOARGS,
     "tower_level($self)\n--\n\n"
     "The level of the crown towers: the constructor's tower_level, else its level, else the "
     "default card level."},
    {"provenance", battle_provenance, METH_NOARGS | METH_STATIC,
     "provenance()\n--\n\n"
     "The (commit, tree) this module was built from: the 40-digit commit identifier and "
     "\"clean\", \"dirty\" or \"unknown\". It answers whether the running code is the code of "
     "a given commit; the data are compiled in and exported, so they answer for themselves."},
    {"territory_model", battle_territory_model, METH_NOARGS | METH_STATIC,
     "territory_model()\n--\n\n"
     "How deploy territory is decided under the compiled-in calibration, as its ledger text."},
    {"tower_no_deploy_rects", battle_tower_no_deploy_rects, METH_NOARGS,
     "tower_no_deploy_rects($self)\n--\n\n"
     "Per team (Blue, Red) and crown tower in engine order (king, left, right), the closed "
     "rectangle [x0, y0, x1, y1] in subtiles around the tower where the other side may not put "
     "troops while it stands. Every tower is listed, standing or not; no battle is needed."},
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
    {"reset", fastcall(battle_reset), METH_FASTCALL | METH_KEYWORDS,
     "reset($self, seed, decks, shuffle, start_tick, elixir_milli, tower_hp, spawns, forms=None, "
     "levels=None, tower_levels=None)\n--\n\n"
     "Starts a new battle, replacing the current one only when the whole reset succeeds. decks: "
     "[blue, red] lists of catalogue ids. shuffle: 0 none, 1 independent, 2 mirrored. "
     "start_tick: the tick the clock starts on. elixir_milli: None or [blue, red] thousandths "
     "of an elixir. tower_hp: None or tower_hp[team][k] in engine order k = 0 king, 1 left, "
     "2 right, 0 for a destroyed princess tower. spawns: (team, card_id, x, y, hp or -1) units "
     "put down in the canonical order (team, own-frame y, own-frame x, name, hp), never in list "
     "order; a refused entry is reported by its list entry. forms and levels: None or [blue, "
     "red] lists, each empty or parallel to its deck (form 0 the card, 1 its evolution, 2 its "
     "hero form). tower_levels: None or each side's crown-tower level. None for the last three "
     "plays every card as itself at this object's card and tower levels."},
    {"set_command_delay_ticks", fastcall(battle_set_command_delay_ticks),
     METH_FASTCALL | METH_KEYWORDS,
     "set_command_delay_ticks($self, blue, red)\n--\n\n"
     "The per-side command delay in ticks for battles started by later resets (the current "
     "battle keeps its own). A command accepted on tick T runs on T + delay, checked again in "
     "full then; until it runs its card or button answers CARD_PENDING and its cost counts "
     "against the side's elixir. 0 runs commands at once."},
    {"command_delay_ticks", battle_command_delay_ticks, METH_NOARGS,
     "command_delay_ticks($self)\n--\n\n"
     "The (blue, red) command delay the next reset will use."},
    {"pending_commands", fastcall(battle_pending_commands), METH_FASTCALL | METH_KEYWORDS,
     "pending_commands($self, team)\n--\n\n"
     "The side's delayed commands in the order they will run, as (kind, what, x, y, ticks "
     "left, cost): kind \"deploy\" with the card's catalogue id and the tap, or \"ability\" "
     "with the command slot (4 + button) and 0, 0."},
    {"commands_run", battle_commands_run, METH_NOARGS,
     "commands_run($self)\n--\n\n"
     "The delayed commands the last tick ran or dropped, as (team, kind, reason): reason 0 for "
     "one that ran, else its DEPLOY_REASONS code."},
    {"check_deploy", fastcall(battle_check_deploy), METH_FASTCALL | METH_KEYWORDS,
     "check_deploy($self, team, slot, x, y)\n--\n\n"
     "The DEPLOY_REASONS code step would give this command alone now; changes nothing."},
    {"building_placement", fastcall(battle_building_placement), METH_FASTCALL | METH_KEYWORDS,
     "building_placement($self, team, card_name, x, y)\n--\n\n"
     "Where the named building card tapped at (x, y) would stand, as (cx, cy, [x0, y0, x1, "
     "y1]) in subtiles, the tap snapped and moved as a play would move it; None for a card that "
     "is no building, a refused tap or no legal spot."},
    {"formation_preview", fastcall(battle_formation_preview), METH_FASTCALL | METH_KEYWORDS,
     "formation_preview($self, team, card_name, x, y)\n--\n\n"
     "The units a deploy of the named card would lay at (x, y) taken as given, neither snapped "
     "nor moved (pass the point step answers for the play), in creation order, as (name, x, y, "
     "deploy_ms); a summoning spell lays its units, any other spell answers one row of its own "
     "name with deploy_ms 0."},
    {"step", fastcall(battle_step), METH_FASTCALL | METH_KEYWORDS,
     "step($self, commands, ticks)\n--\n\n"
     "Judges every (team, slot, x, y) command against the state before any is applied (slots "
     "0-3 hand cards, 4-6 ability buttons), lets the first passing command of each side "
     "through (later ones answer DUPLICATE_TEAM), applies them in (team, slot) order, then "
     "runs up to ticks ticks, fewer once the battle is decided. Returns one (card_id, reason, "
     "tick, x, y) per command in input order; x and y are where the card went down, which is "
     "not always the tap (a building is moved to a legal tile, a press gives the hero's "
     "position). After an internal fault ended a step part-way, every later step raises "
     "RuntimeError naming the fault and the tick until reset or load replaces the battle."},
    {"step_commands_run", battle_step_commands_run, METH_NOARGS,
     "step_commands_run($self)\n--\n\n"
     "The delayed commands the last step's ticks ran or dropped, as (tick, team, kind, what, "
     "reason): what is the card's catalogue id for \"deploy\" and 4 + button for "
     "\"ability\"."},
    {"state_json", battle_state_json, METH_NOARGS,
     "state_json($self)\n--\n\n"
     "The board as compact JSON bytes: the clock, both players, one row per live entity "
     "(ENTITY_FIELDS), spell (SPELL_FIELDS) and projectile (PROJECTILE_FIELDS), and this "
     "object's ledger overrides when it has any."},
    {"unit_types_json", battle_unit_types_json, METH_NOARGS,
     "unit_types_json($self)\n--\n\n"
     "The unit-type vocabulary as a compact JSON array: the sorted unit names of every troop and "
     "building row; an entity row's unit_type is a position in it."},
    {"unit_types_digest", battle_unit_types_digest, METH_NOARGS,
     "unit_types_digest($self)\n--\n\n"
     "FNV-1a 64 of the UTF-8 bytes of unit_types_json(), as 16 lowercase hexadecimal digits."},
    {"calibration_overrides", battle_calibration_overrides, METH_NOARGS,
     "calibration_overrides($self)\n--\n\n"
     "The ledger overrides this object applied: \"section.KEY\" -> the compact JSON of the "
     "value set, in key order; {} without overrides."},
    {"save", battle_save, METH_NOARGS,
     "save($self)\n--\n\n"
     "The exact snapshot of the battle: compact JSON bytes of snapshot format SNAPSHOT_FORMAT, "
     "with its calibration, its card-data and arena fingerprints and its state hash. A battle "
     "an internal fault stopped part-way raises the RuntimeError its steps raise."},
    {"load", fastcall(battle_load), METH_FASTCALL | METH_KEYWORDS,
     "load($self, blob)\n--\n\n"
     "Restores a snapshot (bytes) against this object's card data. Every card in a hand, the "
     "queue, the pending spawns or on the board (crown towers aside) must be in the catalogue. "
     "A snapshot carries its own Calib, so a territory model other than this build's is "
     "refused as well. On a refusal (ValueError) the current battle stays as it was."},
    {"state_hash", battle_state_hash, METH_NOARGS, "state_hash($self)\n--\n\n"},
    {"hand_costs", fastcall(battle_hand_costs), METH_FASTCALL | METH_KEYWORDS,
     "hand_costs($self, team)\n--\n\n"
     "Per hand slot, the whole elixir playing it now would cost (a Mirror with its copy, a "
     "variant card in the form the elixir held chooses), -1 where nothing resolves."},
    {"mirror_target", fastcall(battle_mirror_target), METH_FASTCALL | METH_KEYWORDS,
     "mirror_target($self, team)\n--\n\n"
     "The catalogue id of the card a Mirror of the side would copy, -1 before any play."},
    {"hidden_uids", battle_hidden_uids, METH_NOARGS,
     "hidden_uids($self)\n--\n\n"
     "The uid of every live entity hidden under ground, in slot order."},
    {"spawner_states", battle_spawner_states, METH_NOARGS,
     "spawner_states($self)\n--\n\n"
     "Per live spawning unit in slot order, (uid, spawn_ms, spawn_wave_left): the ms until its "
     "next unit is queued (zero or negative while deploying means at activation) and the units "
     "of the current wave still to come."},
    {"enchant_states", battle_enchant_states, METH_NOARGS,
     "enchant_states($self)\n--\n\n"
     "Per live enchanted entity in slot order, (uid, source uid, count, finish_ms): the "
     "enchanting unit's uid (-1 once it is gone), the attacks made since the enchantment and "
     "the ms left after the enchanter's death (-1 while it lives)."},
    {"enchant_timers", battle_enchant_timers, METH_NOARGS,
     "enchant_timers($self)\n--\n\n"
     "Per live enchanting unit in slot order, (uid, state, enchant_ms, picks): state 0 not "
     "started, 1 waiting out the action delay or cooldown, 2 looking, 3 launching, with "
     "enchant_ms its clock, and the number of units it has picked."},
    {"charge_states", battle_charge_states, METH_NOARGS,
     "charge_states($self)\n--\n\n"
     "Per live charging unit in slot order, (uid, charged 0 or 1, charge_progress): the raw "
     "run-up in the unit of the ledger's charge accumulator (subtiles or ms), unscaled."},
    {"hide_states", battle_hide_states, METH_NOARGS,
     "hide_states($self)\n--\n\n"
     "Per live hiding building in slot order, (uid, hide, hide_ms): hide 0 Up, 1 Hidden, 2 "
     "Rising; hide_ms the up time left while Rising, the hide time left while Up, 0 while "
     "Hidden."},
    {"rider_states", battle_rider_states, METH_NOARGS,
     "rider_states($self)\n--\n\n"
     "Per live rider whose carrier lives, in slot order, (uid, mount uid)."},
    {"clone_states", battle_clone_states, METH_NOARGS,
     "clone_states($self)\n--\n\n"
     "Per live copy or grounded unit in slot order, (uid, cloned 0 or 1, grounded_ms)."},
    {"debug_units", battle_debug_units, METH_NOARGS,
     "debug_units($self)\n--\n\n"
     "Per live troop in slot order, (uid, name, x, y, deploy_ms, base speed, route): the route "
     "as (col, row) cells of its stored points, rounded down; a route under the 2026 path "
     "model is stored goal first."},
    {"debug_contact", battle_debug_contact, METH_NOARGS,
     "debug_contact($self)\n--\n\n"
     "Per live troop in slot order, (uid, avoidance offset, segment direction x, y, facing x, "
     "y): the 16402 move pass's contact state between ticks, the uid being the one of "
     "debug_units and state_json; both directions have length 256, or are (0, 0)."},
    {"debug_nudge", fastcall(battle_debug_nudge), METH_FASTCALL | METH_KEYWORDS,
     "debug_nudge($self, uid, dx, dy)\n--\n\n"
     "Moves the live entity with this uid by (dx, dy) subtiles, so that determinism tests can "
     "see a one-subtile change; True when an entity was moved, False when none carries the "
     "uid. A move that leaves no battle a tick can run (far off the arena, say) is refused "
     "with ValueError."},
    {nullptr, nullptr, 0, nullptr}};

std::string class_doc() {
  // Follows the same layout as the method texts: name, signature, the dashes, then the
  // description.
  return std::string("Battle") + CONSTRUCTOR_SIGNATURE + "\n--\n\n" + CLASS_DESCRIPTION;
}

}  // namespace

Ref make_battle_type(PyObject* module) {
  // Initialised before slots, which stores its c_str(). Being static, the string keeps that
  // pointer valid after the function returns.
  static const std::string doc = class_doc();
  static PyType_Slot slots[] = {{Py_tp_new, reinterpret_cast<void*>(battle_new)},
                                {Py_tp_dealloc, reinterpret_cast<void*>(battle_dealloc)},
                                {Py_tp_methods, battle_methods},
                                {Py_tp_doc, const_cast<char*>(doc.c_str())},
                                {0, nullptr}};
  // The size is what the allocator reserves for an instance, and 0 says that instances have no
  // variable part. The default flags leave out Py_TPFLAGS_BASETYPE, so Python code cannot subclass
  // Battle, and battle_new and battle_dealloc need not allow for subclasses. The part of the name
  // before the dot becomes the type's __module__.
  static PyType_Spec spec = {"skirmosim.Battle", sizeof(BattleObject), 0, Py_TPFLAGS_DEFAULT,
                             slots};
  // Ties the type to its module; the null bases make it derive from object. A null result would
  // carry a Python error, which check turns into an exception.
  Ref type = check(PyType_FromModuleAndSpec(module, &spec, nullptr));
  // A heap type's __doc__ loses the signature line; keep the whole composed text.
  Ref doc_text = text(doc);
  // Possible because a heap type's attributes may be set after its creation. The type takes its
  // own reference to the text, so doc_text may drop its own on return.
  if (PyObject_SetAttrString(type.get(), "__doc__", doc_text.get()) < 0) throw ErrorAlreadySet{};
  return type;
}

}  // namespace skirmosim::py
