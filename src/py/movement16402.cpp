/*
 * Lets Python run three single movement steps on plain integers, tuples and lists. Each entry
 * point works inside guard: it binds the arguments to slots, converts them, calls the matching
 * move16402 function through computed, and packs the result into a new Python object. Bodies are
 * rebuilt from the caller's list on each call, so nothing is kept between calls. The method
 * definitions near the end tie names and docstrings to the entry points, and the three public
 * functions wrap them as callables.
 */
#include "py/movement16402.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/arena.hpp"
#include "movement/move16402.hpp"
#include "movement/move16402_tick.hpp"

namespace skirmosim::py {

namespace {

using move16402::Body;

constexpr std::size_t BODY_FIELDS = 15;

// The low 32 bits, as the list form of a body gives its 32-bit fields.
std::int32_t low32(std::int64_t v) {
  // Going through the unsigned type keeps the low bits without a range check: 4294967295 becomes
  // -1 and 4294967301 becomes 5.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
}

// Needs at least BODY_FIELDS entries in f, which bodies16402 checks first. Numbers too large for
// their field are cut instead of raising, and a flag is true for any nonzero value.
Body body_from(const std::vector<std::int64_t>& f, std::uint32_t seq) {
  Body b;
  b.pos = {low32(f[0]), low32(f[1])};
  b.start = {low32(f[2]), low32(f[3])};
  b.team = static_cast<std::uint8_t>(f[4]);
  b.radius = low32(f[5]);
  b.mass = low32(f[6]);
  b.flying = f[7] != 0;
  b.troop = f[8] != 0;
  b.alive = f[9] != 0;
  b.collidable = f[10] != 0;
  b.offset = low32(f[11]);
  b.heading = {low32(f[12]), low32(f[13])};
  b.heading_counts = f[14] != 0;
  // The size test comes first, so a 15-field body never reads index 15 and gets false.
  b.avoid_static = f.size() > BODY_FIELDS && f[15] != 0;
  b.seq = seq;
  return b;
}

// The bodies in list order; a body of the wrong length stops the conversion where it stands.
std::vector<Body> bodies16402(PyObject* o) {
  std::vector<Body> out;
  for (const Ref& item : to_items(o, "bodies")) {
    // A flag may be given as a Python bool, since True converts to 1. A value outside 64 bits
    // raises before the length is checked.
    const auto fields = from_py<std::vector<std::int64_t>>(item.get(), "bodies");
    if (fields.size() != BODY_FIELDS && fields.size() != BODY_FIELDS + 1)
      raise(PyExc_ValueError, "each body needs 15 fields, or 16 with avoid_static");
    // The size is taken before the push, so seq is the body's list index, starting at 0, the same
    // numbering that me uses.
    out.push_back(body_from(fields, static_cast<std::uint32_t>(out.size())));
  }
  return out;
}

std::uint32_t checked_me(const std::vector<Body>& bodies, std::uint64_t me) {
  // An empty list refuses every me. A negative one never gets here, as the unsigned conversion has
  // already raised OverflowError.
  if (me >= bodies.size()) raise(PyExc_ValueError, "me out of range");
  return static_cast<std::uint32_t>(me);
}

// Unlike the fields of a body, a coordinate outside 32 bits raises OverflowError instead of being
// cut, and a list in place of the tuple is refused.
Vec2 pair_from(PyObject* o, const char* arg) {
  const std::vector<PyObject*> t = to_tuple(o, arg, 2);
  return {to_int<std::int32_t>(t[0], arg), to_int<std::int32_t>(t[1], arg)};
}

std::optional<Vec2> optional_pair(PyObject* o, const char* arg) {
  // None has to be passed explicitly: the parameters read through here are required, so leaving
  // one out has already failed in bind.
  if (o == Py_None) return std::nullopt;
  return pair_from(o, arg);
}

Ref pair(Vec2 v) { return tuple_of(integer(v.x), integer(v.y)); }

// These entry points hold no battle, so an overflow of the checked arithmetic in them comes from
// the caller's numbers: the answer cannot be computed from them, and nothing was changed.
template <class F>
auto computed(const char* function, F&& f) {
  try {
    return f();
  } catch (const Fault& e) {
    const std::string_view file = e.where().file_name();
    // Only faults located in the fixed sources are put down to the caller's numbers. Any other
    // goes on to guard, which reports it as an internal fault.
    if (!file.ends_with("fixed.hpp") && !file.ends_with("fixed.cpp")) throw;
    raise(PyExc_ValueError, std::string(function) +
                                ": the answer cannot be computed in 32-bit native units from "
                                "these numbers (" +
                                e.text() + ")");
  }
}

// A name's position is the slot index read in the entry point, so the two must change together.
// The count equals the number of names, so no argument has a default.
const Params CONTACT_PARAMS{"contact_step16402",
                            {"bodies", "me", "aim", "speed", "set_dir", "seg", "offset",
                             "deploying", "attacking", "waypoint"},
                            10};
const Params START_PARAMS{
    "start_pushback16402", {"pos", "src", "strength", "max_len", "zero_dir"}, 5};
const Params PUSHBACK_PARAMS{
    "pushback_step16402", {"bodies", "me", "target", "remaining", "offset", "deploying"}, 6};

PyObject* contact_step16402(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return guard([&]() -> PyObject* {
    const Args a = bind(CONTACT_PARAMS, args, nargs, kwnames);
    const std::vector<Body> bodies = bodies16402(a[0]);
    const auto me = from_py<std::uint64_t>(a[1], "me");
    const Vec2 aim = pair_from(a[2], "aim");
    const auto speed = from_py<std::int32_t>(a[3], "speed");
    const bool set_dir = from_py<bool>(a[4], "set_dir");
    const Vec2 seg = pair_from(a[5], "seg");
    const auto offset = from_py<std::int32_t>(a[6], "offset");
    const bool deploying = from_py<bool>(a[7], "deploying");
    const bool attacking = from_py<bool>(a[8], "attacking");
    const std::optional<Vec2> waypoint = optional_pair(a[9], "waypoint");
    // Checked after all conversions, so a wrong type in a later argument is reported before an
    // index out of range.
    const std::uint32_t i = checked_me(bodies, me);
    const move16402::ContactStep r = computed("contact_step16402", [&] {
      return move16402::contact_step(bodies, i, aim, speed, set_dir, seg, offset, deploying,
                                     attacking, waypoint, Arena::shipped());
    });
    // release hands the tuple's reference to the interpreter; otherwise the temporary Ref would
    // drop it on return.
    return tuple_of(integer(r.pos.x), integer(r.pos.y), integer(r.heading.x), integer(r.heading.y),
                    integer(r.offset), boolean(r.arrived), boolean(r.waypoint_blocked))
        .release();
  });
}

PyObject* start_pushback16402(PyObject*, PyObject* const* args, Py_ssize_t nargs,
                              PyObject* kwnames) {
  return guard([&]() -> PyObject* {
    const Args a = bind(START_PARAMS, args, nargs, kwnames);
    const Vec2 pos = pair_from(a[0], "pos");
    const Vec2 src = pair_from(a[1], "src");
    const auto strength = from_py<std::int32_t>(a[2], "strength");
    const auto max_len = from_py<std::int32_t>(a[3], "max_len");
    const std::optional<Vec2> zero_dir = optional_pair(a[4], "zero_dir");
    const auto r = computed("start_pushback16402", [&] {
      return move16402::start_pushback(pos, src, strength, max_len, zero_dir);
    });
    if (!r) return none().release();
    return tuple_of(pair(r->target), integer(r->speed)).release();
  });
}

PyObject* pushback_step16402(PyObject*, PyObject* const* args, Py_ssize_t nargs,
                             PyObject* kwnames) {
  return guard([&]() -> PyObject* {
    const Args a = bind(PUSHBACK_PARAMS, args, nargs, kwnames);
    const std::vector<Body> bodies = bodies16402(a[0]);
    const auto me = from_py<std::uint64_t>(a[1], "me");
    const Vec2 target = pair_from(a[2], "target");
    const auto remaining = from_py<std::int32_t>(a[3], "remaining");
    const auto offset = from_py<std::int32_t>(a[4], "offset");
    const bool deploying = from_py<bool>(a[5], "deploying");
    const std::uint32_t i = checked_me(bodies, me);
    const move16402::PushbackStep r = computed("pushback_step16402", [&] {
      return move16402::pushback_step(bodies, i, target, remaining, offset, deploying,
                                      Arena::shipped());
    });
    // The last item is the offset argument as passed in; the other four come from the step.
    return tuple_of(integer(r.pos.x), integer(r.pos.y), integer(r.remaining), boolean(r.active),
                    integer(offset))
        .release();
  });
}

PyCFunction fastcall(PyObject* (*f)(PyObject*, PyObject* const*, Py_ssize_t, PyObject*)) {
  // CPython stores methods under one pointer type and picks the real signature from the flags, so
  // a function passed here needs METH_FASTCALL | METH_KEYWORDS in its definition.
  return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(f));
}

PyMethodDef contact_step_def = {
    "contact_step16402", fastcall(contact_step16402), METH_FASTCALL | METH_KEYWORDS,
    "contact_step16402(bodies, me, aim, speed, set_dir, seg, offset, deploying, attacking, "
    "waypoint)\n--\n\n"};

PyMethodDef start_pushback_def = {
    "start_pushback16402", fastcall(start_pushback16402), METH_FASTCALL | METH_KEYWORDS,
    "start_pushback16402(pos, src, strength, max_len, zero_dir)\n--\n\n"
    "Test entry point of the arming of a knockback ladder: pos and src are (x, y) native "
    "points, strength and max_len ints, zero_dir None or the (x, y) direction used when pos "
    "equals src. Answers ((tx, ty), v0), the ladder's target and its first speed, or None when "
    "no ladder is armed."};

PyMethodDef pushback_step_def = {
    "pushback_step16402", fastcall(pushback_step16402), METH_FASTCALL | METH_KEYWORDS,
    "pushback_step16402(bodies, me, target, remaining, offset, deploying)\n--\n\n"
    "One pushback tick of unit me, run exactly as the path phase runs it; bodies as for "
    "contact_step16402. Returns (x, y, remaining, active, offset) with active = remaining >= 0 "
    "after the tick."};

Ref function(PyMethodDef& def) {
  // The function object keeps a pointer to def, so def must outlive it; the definitions above have
  // static storage.
  return check(PyCFunction_NewEx(&def, nullptr, text("skirmosim").get()));
}

}  // namespace

Ref contact_step16402_function() { return function(contact_step_def); }
Ref start_pushback16402_function() { return function(start_pushback_def); }
Ref pushback_step16402_function() { return function(pushback_step_def); }

}  // namespace skirmosim::py
