/*
 * Carries values, errors and the interpreter lock between C++ and CPython. Inbound, bind sorts a
 * call's arguments into borrowed slots and the to_ functions turn them into C++ values; outbound,
 * small makers return owned references. Failures travel as C++ exceptions until
 * translate_exception turns them into a Python error, using the type that init_internal_fault_type
 * stores beforehand. Borrow guards shared state with a flag, and GilRelease retakes the lock now
 * and then so that signal handlers can run.
 */
#include "py/py.hpp"

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <new>

#include "core/fault.hpp"

namespace skirmosim::py {

namespace {
PyObject* g_internal_fault = nullptr;  // strong reference, kept for the process

// The most items reserved on a sequence's word; more are taken as they come.
constexpr std::size_t MAX_LENGTH_HINT = std::size_t{1} << 16;

// Falls back to SystemError while the type has not been created, so an early fault is still
// reported.
void set_internal_fault(const std::string& text) {
  PyErr_SetString(g_internal_fault ? g_internal_fault : PyExc_SystemError, text.c_str());
}
}  // namespace

PyObject* internal_fault_type() { return g_internal_fault; }

void init_internal_fault_type() {
  // A second call keeps the first type, so references already handed out still match in except
  // clauses.
  if (g_internal_fault) return;
  g_internal_fault = PyErr_NewExceptionWithDoc(
      "skirmosim.InternalFault",
      "An engine invariant broke (an overflow, a division by zero, an index out of range). "
      "Derived from BaseException so that `except Exception` does not swallow it.",
      PyExc_BaseException, nullptr);
  if (!g_internal_fault) throw ErrorAlreadySet{};
  // A thread's first C++ exception allocates the runtime's state for it, and a failed allocation
  // there ends the process; one thrown now keeps that off a later out-of-memory path.
  try {
    throw ErrorAlreadySet{};
  } catch (const ErrorAlreadySet&) {
  }
}

PyObject* translate_exception() noexcept {
  try {
    // Rethrows the exception being handled to sort it by type, so this may only be called from
    // inside a catch block; elsewhere the bare throw ends the process.
    throw;
  } catch (const ErrorAlreadySet&) {
    // Returning null with no error set would break CPython's calling rule, so a missing error is
    // turned into an internal fault.
    if (!PyErr_Occurred()) set_internal_fault("a Python error was reported but none is set");
  } catch (const Raise& e) {
    PyErr_SetString(e.type, e.text.c_str());
  } catch (const Fault& e) {
    // The source position goes to stderr only; the Python exception carries just the text.
    std::fprintf(stderr, "skirmosim internal fault: %s at %s:%u\n", e.text().c_str(),
                 e.where().file_name(), static_cast<unsigned>(e.where().line()));
    std::fflush(stderr);
    set_internal_fault(e.text());
  } catch (const std::bad_alloc&) {
    // Stands before std::exception because bad_alloc derives from it and would otherwise be
    // reported as a broken invariant.
    PyErr_NoMemory();
  } catch (const std::exception& e) {
    // A library check (std::vector::at and the like) is a broken invariant of ours.
    std::fprintf(stderr, "skirmosim internal fault: %s\n", e.what());
    std::fflush(stderr);
    set_internal_fault(e.what());
  } catch (...) {
    std::fprintf(stderr, "skirmosim internal fault: unknown C++ exception\n");
    std::fflush(stderr);
    set_internal_fault("unknown C++ exception");
  }
  return nullptr;
}

std::string type_name(PyObject* o) {
  Ref n = check(PyType_GetName(Py_TYPE(o)));
  Py_ssize_t len = 0;
  const char* s = PyUnicode_AsUTF8AndSize(n.get(), &len);
  if (!s) throw ErrorAlreadySet{};
  return std::string(s, static_cast<std::size_t>(len));
}

void reraise_for(const char* arg) {
  PyObject *t = nullptr, *v = nullptr, *tb = nullptr;
  // Fetch takes the pending error out, and normalising makes the value a real exception object
  // whose text can be read. An error must be pending on entry.
  PyErr_Fetch(&t, &v, &tb);
  PyErr_NormalizeException(&t, &v, &tb);
  Ref type = Ref::steal(t), value = Ref::steal(v), trace = Ref::steal(tb);
  // A str given to to_i64 for me ends as "argument 'me': 'str' object cannot be interpreted as an
  // integer". Other errors, such as OverflowError, are restored with their own text and traceback.
  if (type && PyErr_GivenExceptionMatches(type.get(), PyExc_TypeError)) {
    Ref reason = check(PyObject_Str(value.get()));
    PyErr_Format(PyExc_TypeError, "argument '%s': %U", arg, reason.get());
  } else {
    PyErr_Restore(type.release(), value.release(), trace.release());
  }
  throw ErrorAlreadySet{};
}

void type_error(const char* arg, const std::string& reason) {
  raise(PyExc_TypeError, std::string("argument '") + arg + "': " + reason);
}

void cannot_convert(const char* arg, PyObject* o, const char* target) {
  type_error(arg, "'" + type_name(o) + "' object cannot be converted to '" + target + "'");
}

void wrong_length(std::size_t expected, std::size_t got) {
  raise(PyExc_ValueError, "expected a sequence of length " + std::to_string(expected) + " (got " +
                              std::to_string(got) + ")");
}

// ---- values to Python --------------------------------------------------------------------

Ref none() { return Ref::borrow(Py_None); }
Ref boolean(bool v) { return Ref::borrow(v ? Py_True : Py_False); }
Ref integer(std::int64_t v) { return check(PyLong_FromLongLong(v)); }
Ref unsigned_integer(std::uint64_t v) { return check(PyLong_FromUnsignedLongLong(v)); }
Ref text(std::string_view s) {
  return check(PyUnicode_FromStringAndSize(s.data(), static_cast<Py_ssize_t>(s.size())));
}
Ref bytes(std::string_view s) {
  return check(PyBytes_FromStringAndSize(s.data(), static_cast<Py_ssize_t>(s.size())));
}

Ref list_of_texts(const std::vector<std::string_view>& items) {
  // New slots are null and a partly filled list may be dropped, so a throw in the loop needs no
  // cleanup beyond l.
  Ref l = check(PyList_New(static_cast<Py_ssize_t>(items.size())));
  for (std::size_t i = 0; i < items.size(); ++i) {
    // PyList_SetItem steals the reference, also when it fails.
    if (PyList_SetItem(l.get(), static_cast<Py_ssize_t>(i), text(items[i]).release()) < 0)
      throw ErrorAlreadySet{};
  }
  return l;
}

Ref tuple(std::vector<Ref> items) {
  Ref t = check(PyTuple_New(static_cast<Py_ssize_t>(items.size())));
  for (std::size_t i = 0; i < items.size(); ++i)
    if (PyTuple_SetItem(t.get(), static_cast<Py_ssize_t>(i), items[i].release()) < 0)
      throw ErrorAlreadySet{};
  return t;
}

Ref list(std::vector<Ref> items) {
  Ref l = check(PyList_New(static_cast<Py_ssize_t>(items.size())));
  for (std::size_t i = 0; i < items.size(); ++i)
    if (PyList_SetItem(l.get(), static_cast<Py_ssize_t>(i), items[i].release()) < 0)
      throw ErrorAlreadySet{};
  return l;
}

bool list_fits_in_memory(std::uint64_t n, std::uint64_t item_bytes) {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page = sysconf(_SC_PAGESIZE);
  // This is total physical memory, not the free part. If sysconf cannot tell, the start value is
  // the largest number, which leaves only the limits below to count.
  unsigned __int128 room = pages > 0 && page > 0 ? static_cast<unsigned __int128>(pages) * page
                                                 : ~static_cast<unsigned __int128>(0);
  for (int resource : {RLIMIT_AS, RLIMIT_DATA}) {
    rlimit limit{};
    if (getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
      room = std::min<unsigned __int128>(room, limit.rlim_cur);
  }
  // On a 64-bit build a million items of 32 bytes need 1,000,000 * (8 + 32) = 40,000,000 bytes.
  const auto need = static_cast<unsigned __int128>(n) * (sizeof(PyObject*) + item_bytes);
  return need <= room;
}

// ---- values from Python ------------------------------------------------------------------

std::int64_t to_i64(PyObject* o, const char* arg) {
  // Takes ints, bools and objects with __index__; a float is refused instead of being cut.
  Ref index = Ref::steal(PyNumber_Index(o));
  if (!index) reraise_for(arg);
  long long v = PyLong_AsLongLong(index.get());
  // -1 is both a valid value and the failure mark, so only a pending error tells them apart.
  if (v == -1 && PyErr_Occurred()) reraise_for(arg);
  return static_cast<std::int64_t>(v);
}

std::uint64_t to_u64(PyObject* o, const char* arg) {
  Ref index = Ref::steal(PyNumber_Index(o));
  if (!index) reraise_for(arg);
  unsigned long long v = PyLong_AsUnsignedLongLong(index.get());
  if (v == static_cast<unsigned long long>(-1) && PyErr_Occurred()) reraise_for(arg);
  return static_cast<std::uint64_t>(v);
}

bool to_bool(PyObject* o, const char* arg) {
  // Compares identity, so truthy values such as 1 or a non-empty list are refused.
  if (o == Py_True) return true;
  if (o == Py_False) return false;
  cannot_convert(arg, o, "PyBool");
}

std::string to_str(PyObject* o, const char* arg) {
  if (!PyUnicode_Check(o)) cannot_convert(arg, o, "PyString");
  Py_ssize_t len = 0;
  const char* s = PyUnicode_AsUTF8AndSize(o, &len);
  if (!s) reraise_for(arg);
  return std::string(s, static_cast<std::size_t>(len));
}

std::string_view to_bytes(PyObject* o, const char* arg) {
  if (!PyBytes_Check(o)) cannot_convert(arg, o, "PyBytes");
  char* s = nullptr;
  Py_ssize_t len = 0;
  if (PyBytes_AsStringAndSize(o, &s, &len) < 0) reraise_for(arg);
  return std::string_view(s, static_cast<std::size_t>(len));
}

std::vector<Ref> to_items(PyObject* o, const char* arg) {
  // A str is a sequence too and would otherwise be split into its characters.
  if (PyUnicode_Check(o)) type_error(arg, "Can't extract `str` to `Vec`");
  if (!PySequence_Check(o)) cannot_convert(arg, o, "PySequence");
  // Holds owned references, because converting one item may run Python code that changes the
  // sequence and drops another.
  std::vector<Ref> out;
  // As list() reads it: a length that cannot be taken is no hint, an error it raises is passed
  // on, and what a __len__ answers is believed only up to a capacity any real sequence reaches.
  const Py_ssize_t hint = PySequence_Size(o);
  if (hint >= 0) {
    // A __len__ that answers a billion reserves 65536 slots; the vector grows from there if the
    // items really come.
    out.reserve(std::min(static_cast<std::size_t>(hint), MAX_LENGTH_HINT));
  } else if (PyErr_ExceptionMatches(PyExc_TypeError)) {
    PyErr_Clear();
  } else {
    reraise_for(arg);
  }
  Ref it = Ref::steal(PyObject_GetIter(o));
  if (!it) reraise_for(arg);
  while (PyObject* item = PyIter_Next(it.get())) out.push_back(Ref::steal(item));
  // PyIter_Next answers null both at the end and on an error, so the two are told apart here.
  if (PyErr_Occurred()) reraise_for(arg);
  return out;
}

std::vector<PyObject*> to_tuple(PyObject* o, const char* arg, std::size_t n) {
  if (!PyTuple_Check(o)) cannot_convert(arg, o, "PyTuple");
  Py_ssize_t len = PyTuple_Size(o);
  if (len < 0) reraise_for(arg);
  if (static_cast<std::size_t>(len) != n)
    type_error(arg, "expected tuple of length " + std::to_string(n) + ", but got tuple of length " +
                        std::to_string(len));
  std::vector<PyObject*> out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = PyTuple_GetItem(o, static_cast<Py_ssize_t>(i));
  return out;
}

std::vector<std::pair<std::string, std::string>> to_str_dict(PyObject* o, const char* arg) {
  if (!PyDict_Check(o)) cannot_convert(arg, o, "PyDict");
  std::vector<std::pair<std::string, std::string>> out;
  PyObject *key = nullptr, *value = nullptr;
  Py_ssize_t pos = 0;
  while (PyDict_Next(o, &pos, &key, &value)) out.emplace_back(to_str(key, arg), to_str(value, arg));
  // Makes the result independent of the dict's insertion order; bytes are compared, so "Z" comes
  // before "a".
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return out;
}

// ---- binding -----------------------------------------------------------------------------

namespace {

std::size_t param_index(const Params& p, PyObject* key) {
  Py_ssize_t len = 0;
  const char* k = PyUnicode_Check(key) ? PyUnicode_AsUTF8AndSize(key, &len) : nullptr;
  if (!k) raise(PyExc_TypeError, std::string(p.function) + "() keywords must be strings");
  std::string_view ks(k, static_cast<std::size_t>(len));
  for (std::size_t i = 0; i < p.names.size(); ++i)
    if (ks == p.names[i]) return i;
  raise(PyExc_TypeError, std::string(p.function) + "() got an unexpected keyword argument '" +
                             std::string(ks) + "'");
}

void set_slot(const Params& p, Args& out, std::size_t i, PyObject* v) {
  // A null slot means not given yet: start_pushback16402(p, pos=q) finds slot 0 filled and raises.
  if (out[i])
    raise(PyExc_TypeError,
          std::string(p.function) + "() got multiple values for argument '" + p.names[i] + "'");
  out[i] = v;
}

void check_positional(const Params& p, Py_ssize_t given) {
  // Runs before the positional copy in both bind functions, so that loop stays within the slots.
  if (given <= static_cast<Py_ssize_t>(p.names.size())) return;
  raise(PyExc_TypeError, std::string(p.function) + "() takes at most " +
                             std::to_string(p.names.size()) + " positional arguments (" +
                             std::to_string(given) + " given)");
}

void check_required(const Params& p, const Args& out) {
  // start_pushback16402(p) stops at index 1 and reports 'src' (pos 2).
  for (std::size_t i = 0; i < p.required; ++i)
    if (!out[i])
      raise(PyExc_TypeError, std::string(p.function) + "() missing required argument '" +
                                 p.names[i] + "' (pos " + std::to_string(i + 1) + ")");
}

}  // namespace

Args bind(const Params& p, PyObject* args, PyObject* kwargs) {
  Args out(p.names.size());
  Py_ssize_t n = args ? PyTuple_Size(args) : 0;
  check_positional(p, n);
  for (Py_ssize_t i = 0; i < n; ++i) out[static_cast<std::size_t>(i)] = PyTuple_GetItem(args, i);
  if (kwargs) {
    PyObject *key = nullptr, *value = nullptr;
    Py_ssize_t pos = 0;
    while (PyDict_Next(kwargs, &pos, &key, &value)) set_slot(p, out, param_index(p, key), value);
  }
  check_required(p, out);
  return out;
}

Args bind(const Params& p, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  Args out(p.names.size());
  check_positional(p, nargs);
  for (Py_ssize_t i = 0; i < nargs; ++i) out[static_cast<std::size_t>(i)] = args[i];
  Py_ssize_t nk = kwnames ? PyTuple_Size(kwnames) : 0;
  // Keyword values follow the positional ones in args: with nargs 2, the first name in kwnames
  // belongs to args[2].
  for (Py_ssize_t j = 0; j < nk; ++j)
    set_slot(p, out, param_index(p, PyTuple_GetItem(kwnames, j)), args[nargs + j]);
  check_required(p, out);
  return out;
}

// ---- borrows -----------------------------------------------------------------------------

Borrow::Borrow(int& flag, bool exclusive) : flag_(flag), exclusive_(exclusive) {
  // A refusal throws before the flag changes, and the destructor does not run for a constructor
  // that threw, so the flag stays correct.
  if (exclusive) {
    if (flag != 0) raise(PyExc_RuntimeError, "Already borrowed");
    flag = -1;
  } else {
    if (flag < 0) raise(PyExc_RuntimeError, "Already mutably borrowed");
    ++flag;
  }
}

Borrow::~Borrow() {
  // An exclusive borrow is the only one, so its end frees the flag; a shared one takes off just
  // its own count, such as 2 to 1 with another reader left.
  if (exclusive_)
    flag_ = 0;
  else
    --flag_;
}

bool GilRelease::signal_raised() {
  // Held from here on, also for the destructor of a thread that the retaking ends.
  PyEval_RestoreThread(std::exchange(save_, nullptr));
  const bool raised = PyErr_CheckSignals() < 0;
  // An error raised by a handler stays in the thread state while the lock is released again.
  save_ = PyEval_SaveThread();
  // Read after the handlers, so their running time does not count toward the next interval.
  polled_ms_ = now_ms();
  return raised;
}

bool GilRelease::signal_raised_lately() {
  // After a poll at 1000 ms, a call at 1019 returns false and one at 1020 takes the lock.
  if (now_ms() - polled_ms_ < SIGNAL_POLL_MS) return false;
  return signal_raised();
}

std::int64_t GilRelease::now_ms() {
#if defined(CLOCK_MONOTONIC_COARSE)
  // Read at every tick boundary and inside heavy ticks: the coarse clock costs a few
  // nanoseconds, and a jiffy's resolution is well inside the interval.
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
  // Only differences between readings matter, as the clock's start is arbitrary: 3 s and
  // 250,000,000 ns give 3250.
  return std::int64_t{t.tv_sec} * 1000 + t.tv_nsec / 1'000'000;
#else
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
#endif
}

// ---- the module --------------------------------------------------------------------------

void add(PyObject* module, const char* name, Ref value) {
  PyObject* dict = PyModule_GetDict(module);              // borrowed
  PyObject* all = PyDict_GetItemString(dict, "__all__");  // borrowed
  if (!all) {
    Ref fresh = check(PyList_New(0));
    if (PyDict_SetItemString(dict, "__all__", fresh.get()) < 0) throw ErrorAlreadySet{};
    // The dict holds its own reference, so the pointer stays valid after fresh ends with this
    // block.
    all = fresh.get();
  }
  Ref n = check(PyUnicode_FromString(name));
  if (PyList_Append(all, n.get()) < 0) throw ErrorAlreadySet{};
  if (PyModule_AddObjectRef(module, name, value.get()) < 0) throw ErrorAlreadySet{};
}

}  // namespace skirmosim::py
