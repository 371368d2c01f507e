// The binding layer exercised inside an embedded interpreter, before any module method uses
// every converter.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/fault.hpp"
#include "py/py.hpp"

namespace py = skirmosim::py;

namespace {

// gtest calls SetUp before the first test and TearDown after the last, so the tests share one
// interpreter. The fault type is a Python object and can be created only once Py_Initialize has
// run.
class Interpreter : public ::testing::Environment {
 public:
  void SetUp() override {
    Py_Initialize();
    py::init_internal_fault_type();
  }
  void TearDown() override { Py_Finalize(); }
};

// Registered during static initialisation, before the tests start. gtest takes ownership and
// deletes the object, so it must not be freed here.
const auto* const interpreter = ::testing::AddGlobalTestEnvironment(new Interpreter);

// Each expression gets a fresh globals dict, so no name passes from one case to another. Its
// `__builtins__` entry supplies names such as bytearray and `__import__`.
py::Ref eval(const char* expr) {
  py::Ref globals = py::check(PyDict_New());
  // PyEval_GetBuiltins lends its reference, hence borrow; PyRun_String returns a new one, hence
  // steal at the end.
  py::Ref builtins = py::Ref::borrow(PyEval_GetBuiltins());
  PyDict_SetItemString(globals.get(), "__builtins__", builtins.get());
  PyObject* out = PyRun_String(expr, Py_eval_input, globals.get(), globals.get());
  if (!out) {
    // Printing also clears the pending error, which would otherwise still be set during later
    // Python calls.
    PyErr_Print();
    ADD_FAILURE() << "cannot evaluate " << expr;
  }
  return py::Ref::steal(out);
}

// On success the type is "none" and the text is empty.
struct Raised {
  std::string type;
  std::string text;
};

// Runs `f` as an entry point would and reports the Python error it leaves.
template <class F>
Raised raised(F&& f) {
  // guard turns a C++ exception from `f` into a pending Python error and a null result. None is
  // returned only to have a non-null object for success, and is released below.
  PyObject* r = py::guard([&]() -> PyObject* {
    f();
    return py::none().release();
  });
  if (r) {
    Py_DECREF(r);
    return {"none", ""};
  }
  PyObject *t = nullptr, *v = nullptr, *tb = nullptr;
  // Fetching hands over the three references and clears the pending error, so the next case starts
  // without one. Normalising makes `v` an exception instance, which the type name and text are
  // then read from.
  PyErr_Fetch(&t, &v, &tb);
  PyErr_NormalizeException(&t, &v, &tb);
  py::Ref type = py::Ref::steal(t), value = py::Ref::steal(v), trace = py::Ref::steal(tb);
  py::Ref text = py::check(PyObject_Str(value.get()));
  Py_ssize_t len = 0;
  const char* s = PyUnicode_AsUTF8AndSize(text.get(), &len);
  // The fault type is recognised by identity, other errors by the class name of the value. `t` is
  // still valid because `type` now owns it.
  std::string name = t == py::internal_fault_type() ? "InternalFault" : py::type_name(value.get());
  return {name, std::string(s, static_cast<std::size_t>(len))};
}

struct ConversionCase {
  const char* what;
  const char* expr;
  std::function<void(PyObject*)> convert;
  const char* type;
  const char* text;  // nullptr: any text
};

TEST(Binding, ConversionErrors) {
  using StrList = std::vector<std::string>;
  // 2**31 fits 64 bits but not 32, and its text is fixed; for values outside the 64-bit types any
  // text will do. A str is a sequence to Python, so 'Knight' needs its own refusal, or it would
  // become six one-letter strings. bool is a subtype of int, yet 1 is not accepted as a bool. In
  // [[0, 1, 2]] the row is good and the outer length fails; in the next case the second row is
  // short.
  const std::vector<ConversionCase> cases = {
      {"str for int", "'x'", [](PyObject* o) { py::from_py<std::int32_t>(o, "level"); },
       "TypeError", "argument 'level': 'str' object cannot be interpreted as an integer"},
      {"float for int", "1.5", [](PyObject* o) { py::from_py<std::int64_t>(o, "seed"); },
       "TypeError", "argument 'seed': 'float' object cannot be interpreted as an integer"},
      {"i32 overflow", "2**31", [](PyObject* o) { py::from_py<std::int32_t>(o, "level"); },
       "OverflowError", "out of range integral type conversion attempted"},
      {"i32 underflow", "-2**31 - 1", [](PyObject* o) { py::from_py<std::int32_t>(o, "level"); },
       "OverflowError", "out of range integral type conversion attempted"},
      {"i64 overflow", "2**63", [](PyObject* o) { py::from_py<std::int64_t>(o, "uid"); },
       "OverflowError", nullptr},
      {"u64 negative", "-1", [](PyObject* o) { py::from_py<std::uint64_t>(o, "seed"); },
       "OverflowError", nullptr},
      {"u8 overflow", "256", [](PyObject* o) { py::from_py<std::uint8_t>(o, "shuffle"); },
       "OverflowError", "out of range integral type conversion attempted"},
      {"int for str", "3", [](PyObject* o) { py::from_py<std::string>(o, "path_search"); },
       "TypeError", "argument 'path_search': 'int' object cannot be converted to 'PyString'"},
      {"str for list", "'Knight'", [](PyObject* o) { py::from_py<StrList>(o, "card_names"); },
       "TypeError", "argument 'card_names': Can't extract `str` to `Vec`"},
      {"int for list", "5", [](PyObject* o) { py::from_py<StrList>(o, "card_names"); }, "TypeError",
       "argument 'card_names': 'int' object cannot be converted to 'PySequence'"},
      {"bad item in list", "['a', 1]", [](PyObject* o) { py::from_py<StrList>(o, "card_names"); },
       "TypeError", "argument 'card_names': 'int' object cannot be converted to 'PyString'"},
      {"wrong outer length", "[[0, 1, 2]]",
       [](PyObject* o) { py::from_py<std::array<std::array<std::int32_t, 3>, 2>>(o, "slot_of_k"); },
       "ValueError", "expected a sequence of length 2 (got 1)"},
      {"wrong inner length", "[[0, 1, 2], [0, 1]]",
       [](PyObject* o) { py::from_py<std::array<std::array<std::int32_t, 3>, 2>>(o, "slot_of_k"); },
       "ValueError", "expected a sequence of length 3 (got 2)"},
      {"list for tuple", "[1, 2]", [](PyObject* o) { py::to_tuple(o, "spawns", 5); }, "TypeError",
       "argument 'spawns': 'list' object cannot be converted to 'PyTuple'"},
      {"short tuple", "(1, 2)", [](PyObject* o) { py::to_tuple(o, "commands", 4); }, "TypeError",
       "argument 'commands': expected tuple of length 4, but got tuple of length 2"},
      {"list for dict", "[]", [](PyObject* o) { py::to_str_dict(o, "calibration_overrides"); },
       "TypeError",
       "argument 'calibration_overrides': 'list' object cannot be converted to 'PyDict'"},
      {"bytearray for bytes", "bytearray(b'x')", [](PyObject* o) { py::to_bytes(o, "blob"); },
       "TypeError", "argument 'blob': 'bytearray' object cannot be converted to 'PyBytes'"},
      {"int for bool", "1", [](PyObject* o) { py::from_py<bool>(o, "set_dir"); }, "TypeError",
       "argument 'set_dir': 'int' object cannot be converted to 'PyBool'"},
  };
  for (const auto& c : cases) {
    // Evaluated outside raised(), so an error in the expression is not mistaken for one from the
    // conversion.
    py::Ref value = eval(c.expr);
    Raised r = raised([&] { c.convert(value.get()); });
    EXPECT_EQ(r.type, c.type) << c.what;
    if (c.text) {
      EXPECT_EQ(r.text, c.text) << c.what;
    }
  }
}

TEST(Binding, ConvertsValues) {
  py::Ref v = eval("[[0, 1, 2], (2, 1, 0)]");
  auto rows = py::from_py<std::array<std::array<std::int32_t, 3>, 2>>(v.get(), "slot_of_k");
  // Row 1 was written as a tuple: the rows need not be lists.
  EXPECT_EQ(rows[1][0], 2);
  py::Ref none = eval("None");
  EXPECT_EQ(py::from_py<std::optional<std::int32_t>>(none.get(), "level"), std::nullopt);
  py::Ref big = eval("2**64 - 1");
  // 2**64 - 1 lies above the signed 64-bit maximum, so this passes only if the value is read as
  // unsigned.
  EXPECT_EQ(py::from_py<std::uint64_t>(big.get(), "seed"), UINT64_MAX);
  py::Ref d = eval("{'b.X': '1', 'a.Y': '2', 'a.X': '3'}");
  auto items = py::to_str_dict(d.get(), "calibration_overrides");
  ASSERT_EQ(items.size(), 3u);
  // The pairs come back sorted by key and not in dict order: 'b.X' was inserted first and ends up
  // last.
  EXPECT_EQ(items[0].first, "a.X");
  EXPECT_EQ(items[2].first, "b.X");
  // A generator is no sequence; a tuple subclass passes as a tuple.
  py::Ref nt = eval("__import__('collections').namedtuple('P', 'a b')(1, 2)");
  EXPECT_EQ(py::to_tuple(nt.get(), "commands", 2).size(), 2u);
}

// Reserving the 2**62 items announced would fail, and trusting 0 would lose all three. A TypeError
// from `__len__` is ignored, while a KeyError passes through. 2**63 is one more than a 64-bit
// Py_ssize_t can hold, and a negative length is a ValueError, so these two end the conversion.
TEST(Binding, ASequenceLengthIsOnlyAHint) {
  // A list of three holding what __len__ answers; the items are what list() would give.
  struct Case {
    const char* len;
    const char* type;  // "none": the three items
  } cases[] = {
      {"2**62", "none"},
      {"2**63 - 1", "none"},
      {"0", "none"},
      {"(_ for _ in ()).throw(TypeError)", "none"},
      {"2**63", "OverflowError"},
      {"-1", "ValueError"},
      {"(_ for _ in ()).throw(KeyError)", "KeyError"},
  };
  for (const auto& c : cases) {
    // A lambda cannot contain a raise statement, so the failing cases throw into an empty
    // generator expression, which raises from within an expression.
    const std::string expr =
        std::string("type('Lying', (list,), {'__len__': lambda self: ") + c.len + "})([1, 2, 3])";
    py::Ref value = eval(expr.c_str());
    std::vector<std::int64_t> got;
    Raised r = raised([&] { got = py::from_py<std::vector<std::int64_t>>(value.get(), "decks"); });
    EXPECT_EQ(r.type, c.type) << c.len << ": " << r.text;
    if (r.type == "none") {
      EXPECT_EQ(got, (std::vector<std::int64_t>{1, 2, 3})) << c.len;
    }
  }
}

TEST(Binding, NewListsAndTheirMemory) {
  EXPECT_TRUE(py::list_fits_in_memory(0, 32));
  EXPECT_TRUE(py::list_fits_in_memory(1000, 32));
  // UINT64_MAX * 32 no longer fits 64 bits, and 2^40 * 32 is 2^45; the answer must be no for both.
  EXPECT_FALSE(py::list_fits_in_memory(UINT64_MAX, 32));
  EXPECT_FALSE(py::list_fits_in_memory(std::uint64_t{1} << 40, 32));

  std::int64_t next = 0;
  // The callback runs once per item in index order, so the counter yields 0, 1, 2.
  py::Ref l = py::check(py::new_list(3, [&] { return PyLong_FromLongLong(next++); }));
  py::Ref text = py::check(PyObject_Repr(l.get()));
  EXPECT_STREQ(PyUnicode_AsUTF8AndSize(text.get(), nullptr), "[0, 1, 2]");
  // An item that fails ends the list with its error set, and no C++ exception.
  next = 0;
  PyObject* failed = py::new_list(3, [&]() -> PyObject* {
    // The first call sees 0 and returns an item; the second sees 1 and fails. The list is thus
    // given up with one item already made.
    if (next++ == 1) return PyErr_NoMemory();
    return PyLong_FromLongLong(next);
  });
  EXPECT_EQ(failed, nullptr);
  EXPECT_TRUE(PyErr_ExceptionMatches(PyExc_MemoryError));
  // The error is still pending here and would disturb the Python calls of later tests.
  PyErr_Clear();
}

TEST(Binding, ArityErrors) {
  // The 2 is the number of required parameters: seed and decks must be given, by position or by
  // name, and forms may be left out.
  const py::Params p{"reset", {"seed", "decks", "forms"}, 2};
  struct Case {
    const char* args;
    const char* kwargs;
    const char* text;  // nullptr: binds
  } cases[] = {
      {"(1, 2)", "{}", nullptr},
      {"(1,)", "{'decks': 2, 'forms': 3}", nullptr},
      {"(1,)", "{}", "reset() missing required argument 'decks' (pos 2)"},
      {"(1, 2, 3, 4)", "{}", "reset() takes at most 3 positional arguments (4 given)"},
      {"(1, 2)", "{'shuffle': 1}", "reset() got an unexpected keyword argument 'shuffle'"},
      {"(1, 2)", "{'seed': 1}", "reset() got multiple values for argument 'seed'"},
  };
  for (const auto& c : cases) {
    py::Ref args = eval(c.args), kwargs = eval(c.kwargs);
    Raised r = raised([&] { py::bind(p, args.get(), kwargs.get()); });
    if (c.text) {
      EXPECT_EQ(r.type, "TypeError") << c.args << c.kwargs;
      EXPECT_EQ(r.text, c.text);
    } else {
      EXPECT_EQ(r.type, "none") << c.args << c.kwargs << ": " << r.text;
    }
    // The vector convention answers the same.
    std::vector<PyObject*> stack;
    // The stack holds borrowed references; `args` and `kwargs` keep the objects alive until bind
    // returns.
    for (Py_ssize_t i = 0; i < PyTuple_Size(args.get()); ++i)
      stack.push_back(PyTuple_GetItem(args.get(), i));
    // In this convention keyword values follow the positional ones in a single array, and a tuple
    // names them in the same order. (1,) with {'decks': 2, 'forms': 3} becomes 1, 2, 3 with nargs
    // 1 and the names ('decks', 'forms').
    py::Ref names = py::check(PyTuple_New(PyDict_Size(kwargs.get())));
    PyObject *k = nullptr, *v = nullptr;
    Py_ssize_t pos = 0, j = 0;
    while (PyDict_Next(kwargs.get(), &pos, &k, &v)) {
      // PyTuple_SetItem takes over a reference, while PyDict_Next only lends `k`, so one has to be
      // added first.
      Py_INCREF(k);
      PyTuple_SetItem(names.get(), j++, k);
      stack.push_back(v);
    }
    Py_ssize_t nargs = PyTuple_Size(args.get());
    // nargs counts the positional arguments alone. Without keywords the names pointer is null, not
    // an empty tuple.
    Raised r2 = raised([&] { py::bind(p, stack.data(), nargs, j ? names.get() : nullptr); });
    EXPECT_EQ(r2.type, r.type);
    EXPECT_EQ(r2.text, r.text);
  }
}

// The type derives from BaseException but not from Exception, so Python code with `except
// Exception` does not swallow a fault.
TEST(Binding, InternalFaultIsABaseExceptionAndIsLogged) {
  PyObject* fault_type = py::internal_fault_type();
  ASSERT_NE(fault_type, nullptr);
  EXPECT_TRUE(PyObject_IsSubclass(fault_type, PyExc_BaseException));
  EXPECT_FALSE(PyObject_IsSubclass(fault_type, PyExc_Exception));

  testing::internal::CaptureStderr();
  Raised r = raised([] { skirmosim::fault("attempt to add with overflow"); });
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(r.type, "InternalFault");
  EXPECT_EQ(r.text, "attempt to add with overflow");
  EXPECT_NE(err.find("attempt to add with overflow"), std::string::npos);
  // The log must name the source file of the fault() call, which is the lambda above, as well as
  // its text.
  EXPECT_NE(err.find("binding_test.cpp:"), std::string::npos) << err;

  // A library range check is a broken invariant too.
  testing::internal::CaptureStderr();
  // at(7) on three items throws std::out_of_range, and guard reports it under the same type as a
  // fault.
  Raised r2 = raised([] { (void)std::vector<int>(3).at(7); });
  // Ends the capture so that stderr works again; the text itself is dropped.
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(r2.type, "InternalFault");
}

// Shared borrows may overlap, and an exclusive one tolerates no other. A refused Borrow throws
// from its constructor, so its destructor does not run and the flag must be left as it was; a
// miscount would show in the checks for 0 after each block.
TEST(Binding, BorrowTexts) {
  int flag = 0;
  {
    py::Borrow shared(flag, false);
    Raised r = raised([&] { py::Borrow b(flag, true); });
    EXPECT_EQ(r.text, "Already borrowed");
    Raised r2 = raised([&] { py::Borrow b(flag, false); });
    EXPECT_EQ(r2.type, "none");
  }
  EXPECT_EQ(flag, 0);
  {
    py::Borrow exclusive(flag, true);
    Raised r = raised([&] { py::Borrow b(flag, false); });
    EXPECT_EQ(r.type, "RuntimeError");
    EXPECT_EQ(r.text, "Already mutably borrowed");
    // An exclusive request gets this text whether the holder is shared or exclusive; only a shared
    // request is told of a mutable borrow.
    Raised r2 = raised([&] { py::Borrow b(flag, true); });
    EXPECT_EQ(r2.text, "Already borrowed");
  }
  EXPECT_EQ(flag, 0);
}

// add sets the attribute and also appends its name to `__all__`. A new module has no such list, so
// the first call has to create it. Adding B before A shows that the names are not sorted.
TEST(Binding, AddKeepsRegistrationOrder) {
  py::Ref m = py::check(PyModule_New("probe"));
  py::add(m.get(), "__doc__", py::text("probe"));
  py::add(m.get(), "B", py::integer(2));
  py::add(m.get(), "A", py::integer(1));
  py::Ref all = py::check(PyObject_GetAttrString(m.get(), "__all__"));
  py::Ref joined = py::check(PyObject_Repr(all.get()));
  Py_ssize_t len = 0;
  const char* s = PyUnicode_AsUTF8AndSize(joined.get(), &len);
  EXPECT_EQ(std::string(s, len), "['__doc__', 'B', 'A']");
}

}  // namespace
