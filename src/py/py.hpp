#pragma once
// The binding layer: a thin RAII layer over the CPython limited API (3.11 stable ABI).
// C++ exceptions never cross into the interpreter: every entry point runs through `guard`, which
// lets only the unwind that ends a thread pass (see ForcedUnwind).

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <array>
#include <cstdint>
#include <exception>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>
#if defined(__GLIBCXX__)
#include <cxxabi.h>
#endif

#include "core/fault.hpp"

namespace skirmosim::py {

// An owned reference.
class Ref {
 public:
  Ref() = default;
  static Ref steal(PyObject* p) {
    Ref r;
    r.p_ = p;
    return r;
  }
  static Ref borrow(PyObject* p) {
    Py_XINCREF(p);
    return steal(p);
  }
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  Ref& operator=(Ref&& o) noexcept {
    if (this != &o) {
      Py_XDECREF(p_);
      p_ = std::exchange(o.p_, nullptr);
    }
    return *this;
  }
  ~Ref() { Py_XDECREF(p_); }
  PyObject* get() const { return p_; }
  PyObject* release() { return std::exchange(p_, nullptr); }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  PyObject* p_ = nullptr;
};

// A Python error is already set.
struct ErrorAlreadySet {};
// Raise `type` with `text`.
struct Raise {
  PyObject* type;
  std::string text;
};

[[noreturn]] inline void raise(PyObject* type, std::string text) {
  throw Raise{type, std::move(text)};
}

// The module's internal-fault exception type (a BaseException subclass); created at import.
PyObject* internal_fault_type();
void init_internal_fault_type();

// Maps every C++ exception to a Python error; returns nullptr when one was raised.
PyObject* translate_exception() noexcept;

// A finalising interpreter ends a daemon thread that retakes the lock by unwinding its stack
// (pthread_exit). That unwind is no error: every frame must let it pass, no catch may keep it and
// no noexcept frame may stand in its way, or the process aborts.
#if defined(__GLIBCXX__)
using ForcedUnwind = abi::__forced_unwind;
#else
struct ForcedUnwind {};  // a runtime that ends threads without such an unwind
#endif

template <class F>
PyObject* guard(F&& f) {
  try {
    return f();
  } catch (const ForcedUnwind&) {
    throw;
  } catch (...) {
    return translate_exception();
  }
}

// Takes ownership of a new reference; a null one means a Python error is set.
inline Ref check(PyObject* p) {
  if (!p) throw ErrorAlreadySet{};
  return Ref::steal(p);
}

std::string type_name(PyObject* o);

// The pending Python error is re-raised; a TypeError gains the prefix "argument '{arg}': ".
[[noreturn]] void reraise_for(const char* arg);
[[noreturn]] void type_error(const char* arg, const std::string& reason);
// "'{type}' object cannot be converted to '{target}'", prefixed by the argument's name.
[[noreturn]] void cannot_convert(const char* arg, PyObject* o, const char* target);

// ---- values to Python --------------------------------------------------------------------
Ref none();
Ref boolean(bool v);
Ref integer(std::int64_t v);
Ref unsigned_integer(std::uint64_t v);
Ref text(std::string_view s);
Ref bytes(std::string_view s);
Ref list_of_texts(const std::vector<std::string_view>& items);
Ref tuple(std::vector<Ref> items);
Ref list(std::vector<Ref> items);
template <class... Rs>
Ref tuple_of(Rs... items) {
  std::vector<Ref> v;
  v.reserve(sizeof...(items));
  (v.push_back(std::move(items)), ...);
  return tuple(std::move(v));
}

// Whether a new list of `n` items, each taking `item_bytes` besides its slot, could be held in
// the memory the process may have: the machine's, under its address-space and data limits.
bool list_fits_in_memory(std::uint64_t n, std::uint64_t item_bytes);

// A new list of `n` items, each a new reference from `next()` (null with the error set). It
// throws nothing and builds no text, so that running out of memory needs none: a null answer
// has the Python error set.
template <class F>
PyObject* new_list(std::uint64_t n, F&& next) noexcept {
  if (n > static_cast<std::uint64_t>(PY_SSIZE_T_MAX)) return PyErr_NoMemory();
  PyObject* l = PyList_New(static_cast<Py_ssize_t>(n));
  if (!l) return nullptr;
  for (Py_ssize_t i = 0; i < static_cast<Py_ssize_t>(n); ++i) {
    PyObject* item = next();
    // PyList_SetItem steals the item, also when it fails.
    if (!item || PyList_SetItem(l, i, item) < 0) {
      Py_DECREF(l);
      return nullptr;
    }
  }
  return l;
}

// ---- values from Python ------------------------------------------------------------------
std::int64_t to_i64(PyObject* o, const char* arg);
std::uint64_t to_u64(PyObject* o, const char* arg);

template <class T>
T to_int(PyObject* o, const char* arg) {
  static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool>);
  if constexpr (std::is_signed_v<T>) {
    std::int64_t v = to_i64(o, arg);
    if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max())
      raise(PyExc_OverflowError, "out of range integral type conversion attempted");
    return static_cast<T>(v);
  } else {
    std::uint64_t v = to_u64(o, arg);
    if (v > std::numeric_limits<T>::max())
      raise(PyExc_OverflowError, "out of range integral type conversion attempted");
    return static_cast<T>(v);
  }
}

bool to_bool(PyObject* o, const char* arg);
std::string to_str(PyObject* o, const char* arg);
// A bytes object (subclasses too); bytearray and memoryview are refused. The view is into the
// object, so it lasts while the object does (an argument: the whole call).
std::string_view to_bytes(PyObject* o, const char* arg);

// A sequence that is not a str, iterated in full: its length is only a capacity hint.
std::vector<Ref> to_items(PyObject* o, const char* arg);
// A real tuple (or tuple subclass) of exactly `n` items; borrowed items.
std::vector<PyObject*> to_tuple(PyObject* o, const char* arg, std::size_t n);
// A dict of str to str, in ascending byte order of keys.
std::vector<std::pair<std::string, std::string>> to_str_dict(PyObject* o, const char* arg);

// Converts a value by its C++ type: integers, bool, std::string, std::optional<T> (None is
// absent), std::vector<T> (a sequence) and std::array<T, N> (a sequence of exactly N).
template <class T>
struct Convert;

template <class T>
T from_py(PyObject* o, const char* arg) {
  return Convert<T>::from(o, arg);
}

template <class T>
  requires std::is_integral_v<T> && (!std::is_same_v<T, bool>)
struct Convert<T> {
  static T from(PyObject* o, const char* arg) { return to_int<T>(o, arg); }
};
template <>
struct Convert<bool> {
  static bool from(PyObject* o, const char* arg) { return to_bool(o, arg); }
};
template <>
struct Convert<std::string> {
  static std::string from(PyObject* o, const char* arg) { return to_str(o, arg); }
};
template <class T>
struct Convert<std::optional<T>> {
  static std::optional<T> from(PyObject* o, const char* arg) {
    if (o == nullptr || o == Py_None) return std::nullopt;
    return from_py<T>(o, arg);
  }
};
template <class T>
struct Convert<std::vector<T>> {
  static std::vector<T> from(PyObject* o, const char* arg) {
    std::vector<Ref> items = to_items(o, arg);
    std::vector<T> out;
    out.reserve(items.size());
    for (const Ref& item : items) out.push_back(from_py<T>(item.get(), arg));
    return out;
  }
};
[[noreturn]] void wrong_length(std::size_t expected, std::size_t got);
template <class T, std::size_t N>
struct Convert<std::array<T, N>> {
  static std::array<T, N> from(PyObject* o, const char* arg) {
    std::vector<Ref> items = to_items(o, arg);
    if (items.size() != N) wrong_length(N, items.size());
    std::array<T, N> out{};
    for (std::size_t i = 0; i < N; ++i) out[i] = from_py<T>(items[i].get(), arg);
    return out;
  }
};

// ---- binding arguments by position and keyword -----------------------------------------
struct Params {
  const char* function;            // the name in arity messages
  std::vector<const char*> names;  // in positional order
  std::size_t required;            // the first `required` names have no default
};

// Borrowed references, one per parameter; nullptr where the caller gave none. Held in place,
// as every call binds its few parameters.
class Args {
 public:
  static constexpr std::size_t CAPACITY = 16;
  explicit Args(std::size_t n) : n_(n) {
    require(n <= CAPACITY, "a function with more parameters than a binding holds");
  }
  PyObject*& operator[](std::size_t i) { return at(i); }
  PyObject* operator[](std::size_t i) const { return const_cast<Args*>(this)->at(i); }
  std::size_t size() const { return n_; }

 private:
  PyObject*& at(std::size_t i) {
    require(i < n_, "an argument slot past the parameters");
    return slots_[i];
  }
  std::array<PyObject*, CAPACITY> slots_{};
  std::size_t n_;
};
Args bind(const Params& p, PyObject* args, PyObject* kwargs);  // tuple, dict
Args bind(const Params& p, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);  // fastcall

// ---- borrows and the interpreter lock ----------------------------------------------------
// flag: 0 free, n > 0 shared borrows, -1 exclusive. Touched only with the interpreter lock.
class Borrow {
 public:
  Borrow(int& flag, bool exclusive);
  ~Borrow();
  Borrow(const Borrow&) = delete;
  Borrow& operator=(const Borrow&) = delete;

 private:
  int& flag_;
  bool exclusive_;
};

// No Python API may be called while it lives. Declare it after the Borrow it runs under, so
// that the lock is retaken before the borrow ends. Retaking the lock may end the thread (see
// ForcedUnwind), so no unwinding may be under way when it ends: run the work through `unlocked`.
class GilRelease {
 public:
  GilRelease() : save_(PyEval_SaveThread()) {}
  ~GilRelease() noexcept(false) {
    if (save_) PyEval_RestoreThread(std::exchange(save_, nullptr));
  }
  GilRelease(const GilRelease&) = delete;
  GilRelease& operator=(const GilRelease&) = delete;

  // Retakes the lock to run the Python signal handlers; true when one raised (KeyboardInterrupt
  // for Ctrl-C), its error left set for the caller to report once the lock is back for good.
  bool signal_raised();
  // signal_raised, once SIGNAL_POLL_MS have passed since the release or its last run; else false
  // at the cost of a clock reading, so that it may be asked at every tick boundary and every few
  // units of a heavy tick.
  bool signal_raised_lately();
  static constexpr std::int64_t SIGNAL_POLL_MS = 20;

 private:
  PyThreadState* save_;  // null while the thread holds the lock, or was ended retaking it
  std::int64_t polled_ms_ = now_ms();
  static std::int64_t now_ms();
};

// Runs `f(release)` with the lock released and answers its value. What `f` throws is thrown
// again once the lock is back, so that the retaking never runs inside an unwinding.
template <class F>
auto unlocked(F&& f) {
  using Out = decltype(f(std::declval<GilRelease&>()));
  std::optional<Out> out;
  std::exception_ptr failed;
  {
    GilRelease release;
    try {
      out.emplace(f(release));
    } catch (const ForcedUnwind&) {
      throw;
    } catch (...) {
      failed = std::current_exception();
    }
  }
  if (failed) std::rethrow_exception(failed);
  return std::move(*out);
}

// ---- the module --------------------------------------------------------------------------
// Adds an attribute and appends its name to the module's `__all__` (created on first use).
void add(PyObject* module, const char* name, Ref value);

}  // namespace skirmosim::py
