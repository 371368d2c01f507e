/*
 * Turns Python calls on a battle object into calls of the state engine, and the engine's answers
 * into Python lists, tuples, integers and bytes. Methods with arguments run inside with_args,
 * those without inside with_self; both take the object's borrow, exclusive for reset, step and the
 * setting of delays, shared for the rest. Where a battle is needed, arguments become native values
 * first, then battle_of raises if there is none yet, then the engine is asked. The delays and the
 * step log lie on the Battle itself, so reading them needs no battle.
 */
#include "py/host.hpp"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "py/host_support.hpp"
#include "state/engine.hpp"

namespace skirmosim::py {

namespace {

Ref kind_text(bool ability) { return text(ability ? "ability" : "deploy"); }

// Gives -1 for a row past the end of card_ids instead of reading out of bounds. With 3 ids, row 2
// gives the last id and row 3 gives -1.
std::int64_t id_of_row(const Battle& b, std::uint16_t row) {
  return row < b.card_ids.size() ? b.card_ids[row] : -1;
}

// An optional argument given as None and one left out both read as absent.
template <class T>
std::optional<T> optional_arg(PyObject* o, const char* arg) {
  return from_py<std::optional<T>>(o, arg);
}

// The scripted spawns: a sequence of (team, card_id, x, y, hp) tuples, iterated in full.
auto spawns_from(PyObject* o) {
  // The container type follows ResetArgs, so battle_reset can move the result straight into
  // r.spawns.
  decltype(state::ResetArgs::spawns) out;
  for (const Ref& item : to_items(o, "spawns")) {
    // t holds bare pointers that own nothing; item stays alive for the whole turn of the loop,
    // while they are read.
    const std::vector<PyObject*> t = to_tuple(item.get(), "spawns", 5);
    const auto team = to_int<std::int64_t>(t[0], "spawns");
    const auto card = to_int<std::int64_t>(t[1], "spawns");
    const auto x = to_int<std::int32_t>(t[2], "spawns");
    const auto y = to_int<std::int32_t>(t[3], "spawns");
    const auto hp = to_int<std::int32_t>(t[4], "spawns");
    out.emplace_back(team, card, x, y, hp);
  }
  return out;
}

std::vector<state::HostCommand> commands_from(PyObject* o) {
  std::vector<state::HostCommand> out;
  // The usual call of a training loop: nothing to iterate.
  if (PyList_CheckExact(o) && PyList_Size(o) == 0) return out;
  // Anything but an exact empty list comes here, an empty tuple or a list subclass included. The
  // first bad item raises and drops what was read so far, so the engine is never given part of a
  // list.
  for (const Ref& item : to_items(o, "commands")) {
    const std::vector<PyObject*> t = to_tuple(item.get(), "commands", 4);
    state::HostCommand c;
    c.team = to_int<std::int64_t>(t[0], "commands");
    c.slot = to_int<std::int64_t>(t[1], "commands");
    c.x = to_int<std::int32_t>(t[2], "commands");
    c.y = to_int<std::int32_t>(t[3], "commands");
    out.push_back(c);
  }
  return out;
}

// The place of a name here is the index of its value in the Args that battle_reset reads: "spawns"
// stands seventh and is a[6]. A name that moves must take its index there with it.
const Params RESET_PARAMS{"reset",
                          {"seed", "decks", "shuffle", "start_tick", "elixir_milli", "tower_hp",
                           "spawns", "forms", "levels", "tower_levels"},
                          7};
const Params DELAY_PARAMS{"set_command_delay_ticks", {"blue", "red"}, 2};
const Params TEAM_PARAMS{"pending_commands", {"team"}, 1};
const Params CHECK_PARAMS{"check_deploy", {"team", "slot", "x", "y"}, 4};
const Params STEP_PARAMS{"step", {"commands", "ticks"}, 2};

// step([], 0) as a host's loop writes it: two positional arguments, an empty list and an int 0.
// Nothing in it can raise while it is bound or converted, so the call may skip both.
bool empty_step(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  // The exact type tests shut out subclasses, which could run Python code of their own; bool is
  // one too, so step([], False) takes the full path.
  if (nargs != 2 || kwnames || !PyList_CheckExact(args[0]) || !PyLong_CheckExact(args[1]))
    return false;
  // An int too large for a long does not raise here: the call returns -1 and sets overflow, so the
  // count is not taken for 0 and goes on to the full conversion.
  int overflow = 0;
  return PyList_Size(args[0]) == 0 && PyLong_AsLongAndOverflow(args[1], &overflow) == 0 &&
         overflow == 0;
}

}  // namespace

PyObject* battle_reset(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return with_args(self, RESET_PARAMS, args, nargs, kwnames, true, [](Battle& b, const Args& a) {
    // All the arguments are converted into r before state::reset is called, so one that does not
    // convert raises with the battle as it was. The spawns are the one late argument not read
    // through optional_arg, because spawns_from always iterates what it is given.
    state::ResetArgs r;
    r.seed = from_py<std::uint64_t>(a[0], "seed");
    r.decks = from_py<std::vector<std::vector<std::int64_t>>>(a[1], "decks");
    r.shuffle = from_py<std::uint8_t>(a[2], "shuffle");
    r.start_tick = from_py<std::uint32_t>(a[3], "start_tick");
    r.elixir_milli = optional_arg<std::vector<std::int64_t>>(a[4], "elixir_milli");
    r.tower_hp = optional_arg<std::vector<std::vector<std::int32_t>>>(a[5], "tower_hp");
    r.spawns = spawns_from(a[6]);
    r.forms = optional_arg<std::vector<std::vector<std::uint8_t>>>(a[7], "forms");
    r.levels = optional_arg<std::vector<std::vector<std::int32_t>>>(a[8], "levels");
    r.tower_levels = optional_arg<std::vector<std::int32_t>>(a[9], "tower_levels");

    auto done = state::reset(b, r);
    if (!done.ok()) raise(PyExc_ValueError, done.error());
    return none();
  });
}

PyObject* battle_set_command_delay_ticks(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                         PyObject* kwnames) {
  return with_args(self, DELAY_PARAMS, args, nargs, kwnames, true, [](Battle& b, const Args& a) {
    // Both values are converted before the pair is stored, so a bad red leaves the blue delay
    // unchanged too. Index 0 is blue and index 1 is red, the order in which
    // battle_command_delay_ticks gives them back.
    const auto blue = from_py<std::uint32_t>(a[0], "blue");
    const auto red = from_py<std::uint32_t>(a[1], "red");
    b.command_delay_ticks = {blue, red};
    return none();
  });
}

PyObject* battle_command_delay_ticks(PyObject* self, PyObject*) {
  return with_self(self, false, [](Battle& b) {
    return tuple_of(unsigned_integer(b.command_delay_ticks[0]),
                    unsigned_integer(b.command_delay_ticks[1]));
  });
}

PyObject* battle_pending_commands(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                  PyObject* kwnames) {
  return with_args(self, TEAM_PARAMS, args, nargs, kwnames, false, [](Battle& b, const Args& a) {
    const auto team = from_py<std::int64_t>(a[0], "team");
    // Tested before battle_of, so a bad team is reported even when there is no battle. It must
    // also come before the cast to std::size_t below, which would turn -1 into a huge index.
    if (team != 0 && team != 1) raise(PyExc_ValueError, "team " + std::to_string(team));
    const state::BattleState& s = battle_of(b);
    std::vector<Ref> rows;
    for (const state::PendingCommand& c :
         s.pending_commands(team_of_index(static_cast<std::size_t>(team)))) {
      // Ticks left until the command is due, never negative. At tick 100 a command due at 120
      // gives 20, and one due at 95 gives 0; without the comparison the latter would give -5.
      const std::int64_t left = c.due > s.tick ? std::int64_t{c.due} - s.tick : 0;
      if (const auto* d = c.kind.as_deploy()) {
        rows.push_back(tuple_of(kind_text(false), integer(id_of_row(b, d->card)), integer(d->pos.x),
                                integer(d->pos.y), integer(left), integer(c.cost)));
      } else {
        // An ability has no card and no place, so its button, raised by 4, stands where a deploy
        // row has the card id, and x and y are 0: button 1 is listed as 5. A reader must look at
        // the kind text before using that number. The else branch takes whatever is not a deploy
        // for an ability, so a further kind of command would need a branch of its own.
        const auto what = 4 + static_cast<std::int64_t>(c.kind.as_ability()->button);
        rows.push_back(tuple_of(kind_text(true), integer(what), integer(0), integer(0),
                                integer(left), integer(c.cost)));
      }
    }
    return list(std::move(rows));
  });
}

PyObject* battle_commands_run(PyObject* self, PyObject*) {
  return with_self(self, false, [](Battle& b) {
    const state::BattleState& s = battle_of(b);
    std::vector<Ref> rows;
    for (const state::CommandRun& run : s.commands_run)
      rows.push_back(tuple_of(integer(static_cast<std::int64_t>(team_index(run.command.team))),
                              kind_text(run.command.kind.as_ability() != nullptr),
                              integer(state::command_run_reason(run))));
    return list(std::move(rows));
  });
}

PyObject* battle_check_deploy(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                              PyObject* kwnames) {
  return with_args(self, CHECK_PARAMS, args, nargs, kwnames, false, [](Battle& b, const Args& a) {
    const auto team = from_py<std::int64_t>(a[0], "team");
    const auto slot = from_py<std::int64_t>(a[1], "slot");
    const auto x = from_py<std::int32_t>(a[2], "x");
    const auto y = from_py<std::int32_t>(a[3], "y");
    // The verdict comes back as an integer reason. ValueError is raised only where check_alone
    // gives an error in place of a reason.
    const auto reason = state::check_alone(battle_of(b), state::HostCommand{team, slot, x, y});
    if (!reason.ok()) raise(PyExc_ValueError, reason.error());
    return integer(reason.value());
  });
}

PyObject* battle_step(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  // The checks of the whole path below, in its order: the borrow, the reset, the halt.
  if (empty_step(args, nargs, kwnames))
    return with_self(self, true, [](Battle& b) {
      (void)battle_of(b);
      // There are no commands here to refuse, so a failure is raised as RuntimeError without the
      // choice the full path makes.
      if (auto done = state::step_nothing(b); !done.ok()) raise(PyExc_RuntimeError, done.error());
      return check(PyList_New(0));
    });
  return with_args(self, STEP_PARAMS, args, nargs, kwnames, true, [](Battle& b, const Args& a) {
    // The commands are copied into native structs while the lock is held, since the run below may
    // give the lock up and must not read Python objects then.
    const std::vector<state::HostCommand> commands = commands_from(a[0]);
    const auto ticks = from_py<std::uint32_t>(a[1], "ticks");
    (void)battle_of(b);  // the text of a call before the first reset
    bool interrupted = false;
    std::optional<state::Stepped> stepped;
    if (ticks == 0) {
      // No tick runs, so no signal is polled: the lock is not worth giving up.
      stepped = state::step(b, commands, 0, {});
    } else {
      // The exclusive borrow stays held: other threads may run, but not in this object.
      stepped = unlocked([&](GilRelease& release) {
        // Each poll's answer goes to the engine, which stops on true, and into interrupted, which
        // is read once the lock is held again.
        return state::step(b, commands, ticks,
                           [&] { return interrupted = release.signal_raised_lately(); });
      });
    }
    // The engine's own failure is tested before interrupted, so it is the error raised when a
    // signal came in the same call. Refused commands give ValueError, any other failure
    // RuntimeError.
    const auto& rows = stepped->rows;
    if (!rows.ok())
      raise(stepped->failure == state::StepFailure::Refused ? PyExc_ValueError : PyExc_RuntimeError,
            rows.error());
    // An interrupted step keeps the whole ticks it ran; stopped inside its first, it keeps none,
    // nor its commands.
    if (interrupted) throw ErrorAlreadySet{};
    std::vector<Ref> out;
    out.reserve(rows.value().size());
    for (const state::CommandRow& r : rows.value())
      out.push_back(tuple_of(integer(r.card_id), integer(r.reason), unsigned_integer(r.tick),
                             integer(r.x), integer(r.y)));
    return list(std::move(out));
  });
}

PyObject* battle_step_commands_run(PyObject* self, PyObject*) {
  return with_self(self, false, [](Battle& b) {
    std::vector<Ref> rows;
    rows.reserve(b.step_log.size());
    // The kind text stands third here, but first in the rows of battle_pending_commands and second
    // in those of battle_commands_run, so the three row shapes cannot be unpacked alike.
    for (const state::StepLogRow& r : b.step_log)
      rows.push_back(tuple_of(unsigned_integer(r.tick), integer(r.team), kind_text(r.ability),
                              integer(r.what), integer(r.reason)));
    return list(std::move(rows));
  });
}

PyObject* battle_state_json(PyObject* self, PyObject*) {
  return with_self(self, false, [](Battle& b) {
    (void)battle_of(b);  // the text of a call before the first reset
    auto frame = state::frame(b);
    if (!frame.ok()) raise(PyExc_ValueError, frame.error());
    // The frame goes out as bytes, not str; a host that wants text has to decode it.
    return bytes(frame.value());
  });
}

}  // namespace skirmosim::py
