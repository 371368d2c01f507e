#pragma once
// Typed reading and writing. Codec<T> reads a T from JSON text (through a Reader), reads it from
// a tree (consuming the tree value) and writes it compactly. Codecs exist for bool, the integer
// types, std::string, json::Value (any value, kept as a tree), std::optional, std::unique_ptr
// (an optional value held out of line), Tristate, std::vector (a list), std::array (a fixed
// array), std::pair and std::tuple (tuples), std::map<std::string, T> (a map; a repeated key keeps
// its later value), and for every type declared once as a Record, an Enum or a Variants.
//
// Declaring a record (its members in declaration order; also read from an array of its members):
//
//   struct Rng { std::uint64_t state = 0, inc = 0; };
//   template <> struct json::Record<Rng> {
//     static constexpr std::string_view name = "Rng";   // "struct Rng", "struct Rng with 2
//     elements" static constexpr std::array fields = {json::field<&Rng::state>("state"),
//                                           json::field<&Rng::inc>("inc")};
//   };
//
// A member is required unless its type is std::optional, std::unique_ptr or Tristate (optional:
// absent or null reads as none) or it is marked .or_default() (absent keeps the value the
// record's default constructor gave it; null is refused unless the type takes null). Modifiers:
// .alias("other_key"), .or_default(), .omit_if_empty() (not written when none or empty); a
// second template argument gives a member its own codec: json::field<&R::n, json::UsizeCodec>.
// Optional members of the record:
//   static constexpr json::Skip skip = json::Skip::Counted;     // unknown members' values count
//                                                               // toward the nesting limit
//   static constexpr json::ArrayForm array_form = json::ArrayForm::Lenient;  // optional members
//                                                               // may be left off a short array
//   static skirmosim::Status check(const R&);                   // a last check after reading
// A family of records shares these by deriving its Record specialisations from one base struct.
//
// Declaring an enumeration without data (held as its index; written as its name):
//   template <> struct json::Enum<Team> {
//     static constexpr std::array<std::string_view, 2> names = {"Blue", "Red"};
//   };
// Declaring an enumeration with data, held as a std::variant whose alternatives match the list
// (Unit: any default-constructible type; Newtype: the payload type; Struct and Tuple: a type
// with a Record declaration, read by name or by position):
//   using Outcome = std::variant<Team, Draw>;
//   template <> struct json::Variants<Outcome> {
//     static constexpr std::string_view name = "Outcome";
//     static constexpr std::array<json::VariantDesc, 2> list = {
//         {{"Winner", json::VariantKind::Newtype}, {"Draw", json::VariantKind::Unit}}};
//   };

#include <algorithm>
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "core/result.hpp"
#include "json/reader.hpp"
#include "json/texts.hpp"
#include "json/value.hpp"
#include "json/writer.hpp"

namespace skirmosim::json {

// The error of a read from a tree; such errors have no position.
class TreeReader {
 public:
  bool fail(std::string msg) {
    if (!failed_) {
      failed_ = true;
      msg_ = std::move(msg);
    }
    return false;
  }
  bool failed() const noexcept { return failed_; }
  const std::string& error() const noexcept { return msg_; }

 private:
  bool failed_ = false;
  std::string msg_;
};

template <class T>
struct Codec;  // specialised below, and by Record / Enum / Variants declarations

template <class R>
struct Record;
template <class E>
struct Enum;
template <class E>
struct Variants;

// ---- text helpers shared by the codecs ----

// Fails with "invalid type: <found>, expected <expected>" for the value at the reader: a scalar
// is read over first (a malformed one gives its own syntax error), a bracket is described
// without being read, and a byte that begins no value gives "expected value".
bool unexpected(Reader& r, std::string_view expected);
// After the last expected element: a `]` closes the array; anything else is refused with
// "trailing characters" ("trailing comma" for a comma before the `]").
bool end_array(Reader& r);
// Reads `null` when the next byte is `n`; `is_null` tells whether it was there.
bool read_null(Reader& r, bool& is_null);

// ---- scalars ----

template <class I>
constexpr std::string_view int_name() {
  constexpr bool s = std::is_signed_v<I>;
  switch (sizeof(I)) {
    case 1:
      return s ? "i8" : "u8";
    case 2:
      return s ? "i16" : "u16";
    case 4:
      return s ? "i32" : "u32";
    default:
      return s ? "i64" : "u64";
  }
}

template <class I>
bool int_from_number(const Number& n, I& out, std::string_view name, std::string& msg) {
  switch (n.kind) {
    case Number::Kind::PosInt:
      if (n.u > static_cast<std::uint64_t>(std::numeric_limits<I>::max())) {
        msg = invalid_value(found_u64(n.u), name);
        return false;
      }
      out = static_cast<I>(n.u);
      return true;
    case Number::Kind::NegInt:
      if constexpr (std::is_signed_v<I>) {
        if (n.i >= static_cast<std::int64_t>(std::numeric_limits<I>::min())) {
          out = static_cast<I>(n.i);
          return true;
        }
      }
      msg = invalid_value(found_i64(n.i), name);
      return false;
    case Number::Kind::Float:
      break;
  }
  msg = invalid_type(found_float(n.f), name);
  return false;
}

template <class I>
bool read_int(Reader& r, I& out, std::string_view name) {
  int c = r.peek();
  if (c != '-' && (c < '0' || c > '9')) return unexpected(r, name);
  Number n;
  if (!r.number(n)) return false;
  std::string msg;
  if (!int_from_number(n, out, name, msg)) return r.fail_here(std::move(msg));
  return true;
}

template <class I>
bool read_int(TreeReader& t, const Value& v, I& out, std::string_view name) {
  Number n;
  if (auto u = v.as_u64()) {
    n.kind = Number::Kind::PosInt;
    n.u = *u;
  } else if (v.kind() == Value::Kind::NegInt) {
    n.kind = Number::Kind::NegInt;
    n.i = *v.as_i64();
  } else if (v.is_float()) {
    n.kind = Number::Kind::Float;
    n.f = *v.as_f64();
  } else {
    return t.fail(invalid_type(describe(v), name));
  }
  std::string msg;
  if (!int_from_number(n, out, name, msg)) return t.fail(std::move(msg));
  return true;
}

template <class I>
  requires(std::is_integral_v<I> && !std::is_same_v<I, bool>)
struct Codec<I> {
  static bool read(Reader& r, I& out) { return read_int(r, out, int_name<I>()); }
  static bool read(TreeReader& t, Value&& v, I& out) { return read_int(t, v, out, int_name<I>()); }
  static void write(Out& o, I v) {
    if constexpr (std::is_signed_v<I>)
      o.i64(v);
    else
      o.u64(v);
  }
};

// A 64-bit unsigned count held as a machine word: named "usize" in messages.
struct UsizeCodec {
  static bool read(Reader& r, std::uint64_t& out) { return read_int(r, out, "usize"); }
  static bool read(TreeReader& t, Value&& v, std::uint64_t& out) {
    return read_int(t, v, out, "usize");
  }
  static void write(Out& o, std::uint64_t v) { o.u64(v); }
};

template <>
struct Codec<bool> {
  static bool read(Reader& r, bool& out);
  static bool read(TreeReader& t, Value&& v, bool& out);
  static void write(Out& o, bool v) { o.boolean(v); }
};

template <>
struct Codec<std::string> {
  static bool read(Reader& r, std::string& out);
  static bool read(TreeReader& t, Value&& v, std::string& out);
  static void write(Out& o, const std::string& v) { o.str(v); }
};

// Any JSON value, kept as a tree (null included). From text every level counts.
template <>
struct Codec<Value> {
  static bool read(Reader& r, Value& out) { return r.value(out); }
  static bool read(TreeReader&, Value&& v, Value& out) {
    out = std::move(v);
    return true;
  }
  static void write(Out& o, const Value& v) { o.value(v); }
};

// ---- null-or-value ----

template <class T>
struct Codec<std::optional<T>> {
  static bool read(Reader& r, std::optional<T>& out) {
    bool is_null;
    if (!read_null(r, is_null)) return false;
    if (is_null) {
      out.reset();
      return true;
    }
    out.emplace();
    return Codec<T>::read(r, *out);
  }
  static bool read(TreeReader& t, Value&& v, std::optional<T>& out) {
    if (v.is_null()) {
      out.reset();
      return true;
    }
    out.emplace();
    return Codec<T>::read(t, std::move(v), *out);
  }
  static void write(Out& o, const std::optional<T>& v) {
    if (v)
      Codec<T>::write(o, *v);
    else
      o.null();
  }
};

template <class T>
struct Codec<std::unique_ptr<T>> {
  static bool read(Reader& r, std::unique_ptr<T>& out) {
    bool is_null;
    if (!read_null(r, is_null)) return false;
    if (is_null) {
      out.reset();
      return true;
    }
    out = std::make_unique<T>();
    return Codec<T>::read(r, *out);
  }
  static bool read(TreeReader& t, Value&& v, std::unique_ptr<T>& out) {
    if (v.is_null()) {
      out.reset();
      return true;
    }
    out = std::make_unique<T>();
    return Codec<T>::read(t, std::move(v), *out);
  }
  static void write(Out& o, const std::unique_ptr<T>& v) {
    if (v)
      Codec<T>::write(o, *v);
    else
      o.null();
  }
};

// A member that keeps absent, null and a value apart. An absent one is not written.
template <class T>
struct Tristate {
  enum class State : std::uint8_t { Absent, Null, Given };
  State state = State::Absent;
  T value{};
  bool absent() const noexcept { return state == State::Absent; }
  bool null() const noexcept { return state == State::Null; }
  bool given() const noexcept { return state == State::Given; }
  friend bool operator==(const Tristate&, const Tristate&) = default;
};

template <class T>
struct Codec<Tristate<T>> {
  using S = typename Tristate<T>::State;
  static bool read(Reader& r, Tristate<T>& out) {
    bool is_null;
    if (!read_null(r, is_null)) return false;
    out.state = is_null ? S::Null : S::Given;
    return is_null || Codec<T>::read(r, out.value);
  }
  static bool read(TreeReader& t, Value&& v, Tristate<T>& out) {
    out.state = v.is_null() ? S::Null : S::Given;
    return v.is_null() || Codec<T>::read(t, std::move(v), out.value);
  }
  static void write(Out& o, const Tristate<T>& v) {
    if (v.given())
      Codec<T>::write(o, v.value);
    else
      o.null();
  }
};

// ---- lists, maps, fixed arrays, tuples ----

template <class T>
struct Codec<std::vector<T>> {
  static bool read(Reader& r, std::vector<T>& out) {
    if (r.peek() != '[') return unexpected(r, "a sequence");
    if (!r.enter()) return false;
    r.bump();
    bool first = true, more = true;
    while (r.next_element(first, more) && more) {
      if (!Codec<T>::read(r, out.emplace_back())) break;
    }
    if (r.failed()) {
      r.close_array_after_error();
      r.place();
      return false;
    }
    r.close();
    r.leave();
    return true;
  }
  static bool read(TreeReader& t, Value&& v, std::vector<T>& out) {
    if (!v.is_array()) return t.fail(invalid_type(describe(v), "a sequence"));
    auto items = v.items();
    out.reserve(items.size());
    for (Value& e : items) {
      if (!Codec<T>::read(t, std::move(e), out.emplace_back())) return false;
    }
    return true;
  }
  static void write(Out& o, const std::vector<T>& v) {
    o.ch('[');
    for (std::size_t i = 0; i < v.size(); ++i) {
      if (i) o.ch(',');
      Codec<T>::write(o, v[i]);
    }
    o.ch(']');
  }
};

template <class T>
struct Codec<std::map<std::string, T>> {
  static bool read(Reader& r, std::map<std::string, T>& out) {
    if (r.peek() != '{') return unexpected(r, "a map");
    if (!r.enter()) return false;
    r.bump();
    bool first = true, more = true;
    std::string_view key;
    while (r.next_key(first, more, key) && more) {
      std::string k(key);
      T v{};
      if (!r.colon() || !Codec<T>::read(r, v)) break;
      out.insert_or_assign(std::move(k), std::move(v));
    }
    if (r.failed()) {
      r.close_object_after_error();
      r.place();
      return false;
    }
    r.close();
    r.leave();
    return true;
  }
  static bool read(TreeReader& t, Value&& v, std::map<std::string, T>& out) {
    if (!v.is_object()) return t.fail(invalid_type(describe(v), "a map"));
    for (Member& m : v.members_mut()) {
      T e{};
      if (!Codec<T>::read(t, std::move(m.value), e)) return false;
      out.emplace_hint(out.end(), std::move(m.key), std::move(e));
    }
    return true;
  }
  static void write(Out& o, const std::map<std::string, T>& v) {
    o.ch('{');
    bool first = true;
    for (const auto& [k, e] : v) {
      if (!first) o.ch(',');
      first = false;
      o.str(k);
      o.ch(':');
      Codec<T>::write(o, e);
    }
    o.ch('}');
  }
};

// Reads the N items of a fixed-size array form, calling item(i) for each; `what` names the form
// ("an array of length 3", "a tuple of size 2").
template <class Item>
bool read_fixed(Reader& r, std::size_t n, std::string_view what, Item&& item) {
  if (r.peek() != '[') return unexpected(r, what);
  if (!r.enter()) return false;
  r.bump();
  bool first = true, more = true;
  for (std::size_t i = 0; i < n; ++i) {
    if (!r.next_element(first, more)) break;
    if (!more) {
      r.fail_unplaced(invalid_length(i, what));
      break;
    }
    if (!item(i)) break;
  }
  if (r.failed() || !end_array(r)) {
    r.close_array_after_error();
    r.place();
    return false;
  }
  r.leave();
  return true;
}

template <class Item>
bool read_fixed(TreeReader& t, Value&& v, std::size_t n, std::string_view what, Item&& item) {
  if (!v.is_array()) return t.fail(invalid_type(describe(v), what));
  auto items = v.items();
  for (std::size_t i = 0; i < n; ++i) {
    if (i >= items.size()) return t.fail(invalid_length(i, what));
    if (!item(std::move(items[i]), i)) return false;
  }
  if (items.size() > n) return t.fail(invalid_length(items.size(), "fewer elements in array"));
  return true;
}

template <class T, std::size_t N>
struct Codec<std::array<T, N>> {
  static std::string what() {
    std::string s = "an array of length ";
    s += std::to_string(N);
    return s;
  }
  static bool read(Reader& r, std::array<T, N>& out) {
    return read_fixed(r, N, what(), [&](std::size_t i) { return Codec<T>::read(r, out[i]); });
  }
  static bool read(TreeReader& t, Value&& v, std::array<T, N>& out) {
    return read_fixed(t, std::move(v), N, what(), [&](Value&& e, std::size_t i) {
      return Codec<T>::read(t, std::move(e), out[i]);
    });
  }
  static void write(Out& o, const std::array<T, N>& v) {
    o.ch('[');
    for (std::size_t i = 0; i < N; ++i) {
      if (i) o.ch(',');
      Codec<T>::write(o, v[i]);
    }
    o.ch(']');
  }
};

namespace detail {

template <class Tup>
struct TupleCodec {
  static constexpr std::size_t N = std::tuple_size_v<Tup>;
  // Appended rather than joined with operator+, which gcc 12 at -O3 takes for an overflow.
  static std::string what() {
    std::string s = "a tuple of size ";
    s += std::to_string(N);
    return s;
  }
  template <std::size_t... I>
  static bool item_text(Reader& r, Tup& out, std::size_t i, std::index_sequence<I...>) {
    bool ok = false;
    ((i == I ? (ok = Codec<std::tuple_element_t<I, Tup>>::read(r, std::get<I>(out)), 0) : 0), ...);
    return ok;
  }
  template <std::size_t... I>
  static bool item_tree(TreeReader& t, Value&& v, Tup& out, std::size_t i,
                        std::index_sequence<I...>) {
    bool ok = false;
    ((i == I
          ? (ok = Codec<std::tuple_element_t<I, Tup>>::read(t, std::move(v), std::get<I>(out)), 0)
          : 0),
     ...);
    return ok;
  }
  static bool read(Reader& r, Tup& out) {
    return read_fixed(r, N, what(), [&](std::size_t i) {
      return item_text(r, out, i, std::make_index_sequence<N>{});
    });
  }
  static bool read(TreeReader& t, Value&& v, Tup& out) {
    return read_fixed(t, std::move(v), N, what(), [&](Value&& e, std::size_t i) {
      return item_tree(t, std::move(e), out, i, std::make_index_sequence<N>{});
    });
  }
  static void write(Out& o, const Tup& v) {
    o.ch('[');
    std::apply(
        [&](const auto&... e) {
          bool first = true;
          ((first ? void() : o.ch(','), first = false,
            Codec<std::decay_t<decltype(e)>>::write(o, e)),
           ...);
        },
        v);
    o.ch(']');
  }
};

}  // namespace detail

template <class... Ts>
struct Codec<std::tuple<Ts...>> : detail::TupleCodec<std::tuple<Ts...>> {};
template <class A, class B>
struct Codec<std::pair<A, B>> : detail::TupleCodec<std::pair<A, B>> {};

// ---- records ----

// Whether a member may be absent. Required: "missing field" when absent from an object, and a
// short array must reach it. Optional: absent reads as none; a short array may stop before it
// only in a Lenient record. Defaulted: absent keeps the default, from an object or an array.
enum class Need : std::uint8_t { Required, Optional, Defaulted };
enum class ArrayForm : std::uint8_t { Strict, Lenient };

template <class R>
struct FieldDesc {
  std::string_view key;
  std::string_view alias{};
  Need need = Need::Required;
  bool omit_empty = false;
  bool can_be_empty = false;  // the type has a none or empty state (is_empty is set)
  bool (*read_text)(Reader&, R&) = nullptr;
  bool (*read_tree)(TreeReader&, Value&&, R&) = nullptr;
  void (*write)(Out&, const R&) = nullptr;
  bool (*is_empty)(const R&) = nullptr;  // none, absent or empty; null when the type has no such

  constexpr FieldDesc or_default() const {
    FieldDesc f = *this;
    f.need = Need::Defaulted;
    return f;
  }
  constexpr FieldDesc with_alias(std::string_view a) const {
    FieldDesc f = *this;
    f.alias = a;
    return f;
  }
  constexpr FieldDesc alias_key(std::string_view a) const { return with_alias(a); }
  constexpr FieldDesc omit_if_empty() const {
    if (!can_be_empty) throw "omit_if_empty needs an optional, a list, a map or a text";
    FieldDesc f = *this;
    f.omit_empty = true;
    return f;
  }
};

namespace detail {

template <class P>
struct MemberOf;
template <class M, class R>
struct MemberOf<M R::*> {
  using record = R;
  using type = M;
};

template <class T>
struct IsOptionalLike : std::false_type {};
template <class T>
struct IsOptionalLike<std::optional<T>> : std::true_type {};
template <class T>
struct IsOptionalLike<std::unique_ptr<T>> : std::true_type {};
template <class T>
struct IsOptionalLike<Tristate<T>> : std::true_type {};

template <class T>
struct IsTristate : std::false_type {};
template <class T>
struct IsTristate<Tristate<T>> : std::true_type {};

template <class M>
constexpr bool has_empty() {
  if constexpr (IsTristate<M>::value || IsOptionalLike<M>::value) return true;
  return requires(const M& m) { m.empty(); };
}

template <class M>
bool member_empty(const M& m) {
  if constexpr (IsTristate<M>::value)
    return m.absent();
  else if constexpr (IsOptionalLike<M>::value)
    return !m;
  else
    return m.empty();
}

// A member's read and write, out of line: compiled once for each member type and its codec, not
// inlined into every member's entry of that type.
template <class MC, class M>
[[gnu::noinline]] bool read_member(Reader& r, M& m) {
  return MC::read(r, m);
}
template <class MC, class M>
[[gnu::noinline]] bool read_member(TreeReader& t, Value&& v, M& m) {
  return MC::read(t, std::move(v), m);
}
template <class MC, class M>
[[gnu::noinline]] void write_member(Out& o, const M& m) {
  MC::write(o, m);
}

}  // namespace detail

// One member of a record: `key` is its JSON name; C, when given, is the codec to read and write
// it with (by default Codec of the member's type).
template <auto P, class C = void>
constexpr auto field(std::string_view key) {
  using Traits = detail::MemberOf<decltype(P)>;
  using R = typename Traits::record;
  using M = typename Traits::type;
  using MC = std::conditional_t<std::is_void_v<C>, Codec<M>, C>;
  FieldDesc<R> f;
  f.key = key;
  f.need = detail::IsOptionalLike<M>::value ? Need::Optional : Need::Required;
  f.omit_empty = detail::IsTristate<M>::value;
  f.read_text = +[](Reader& r, R& rec) { return detail::read_member<MC>(r, rec.*P); };
  f.read_tree = +[](TreeReader& t, Value&& v, R& rec) {
    return detail::read_member<MC>(t, std::move(v), rec.*P);
  };
  f.write = +[](Out& o, const R& rec) { detail::write_member<MC>(o, rec.*P); };
  if constexpr (detail::has_empty<M>()) {
    f.can_be_empty = true;
    f.is_empty = +[](const R& rec) { return detail::member_empty(rec.*P); };
  }
  return f;
}

namespace detail {

// A quick hash of a member name for the field tables: its length and its first and last
// eight bytes (names that share them only probe further).
inline std::size_t key_hash(std::string_view k) noexcept {
  std::uint64_t a = 0, b = 0;
  if (k.size() >= 8) {
    std::memcpy(&a, k.data(), 8);
    std::memcpy(&b, k.data() + k.size() - 8, 8);
  } else if (!k.empty()) {
    std::memcpy(&a, k.data(), k.size());
  }
  std::uint64_t h = (a ^ (b * 0x9E3779B97F4A7C15ull) ^ k.size()) * 0xBF58476D1CE4E5B9ull;
  h ^= h >> 31;
  h *= 0x94D049BB133111EBull;
  h ^= h >> 29;
  return std::size_t(h);
}

// Names and rules of a record or of a variant payload read like one.
struct RecordTexts {
  std::string_view what;      // "struct X", "struct variant E::V", "tuple variant E::V"
  std::string_view counted;   // "... with N elements"
  std::string_view tree_not;  // the expectation when a tree holds another kind
  bool by_name = true;        // the object form is accepted (not for tuple variants)
  bool tree_array = true;     // a tree may hold the array form (only records)
};

template <class R>
constexpr Skip skip_of() {
  if constexpr (requires { Record<R>::skip; })
    return Record<R>::skip;
  else
    return Skip::Uncounted;
}

template <class R>
constexpr ArrayForm array_form_of() {
  if constexpr (requires { Record<R>::array_form; })
    return Record<R>::array_form;
  else
    return ArrayForm::Strict;
}

template <class R>
struct RecordCodec {
  static constexpr const auto& F = Record<R>::fields;
  static constexpr std::size_t N = std::size(Record<R>::fields);
  static constexpr Skip SKIP = skip_of<R>();
  static constexpr bool LENIENT = array_form_of<R>() == ArrayForm::Lenient;

  struct Index {
    std::vector<std::pair<std::string_view, std::uint32_t>> by_key;  // keys and aliases, sorted
    // Open addressing over by_key: slot holds a by_key position plus one, 0 when free.
    std::vector<std::uint32_t> slots;
    std::size_t mask = 0;
  };
  static const Index& index() {
    static const Index ix = [] {
      Index x;
      for (std::size_t i = 0; i < N; ++i) {
        x.by_key.emplace_back(F[i].key, std::uint32_t(i));
        if (!F[i].alias.empty()) x.by_key.emplace_back(F[i].alias, std::uint32_t(i));
      }
      std::sort(x.by_key.begin(), x.by_key.end());
      std::size_t cap = 8;
      while (cap < 2 * x.by_key.size()) cap *= 2;
      x.slots.assign(cap, 0);
      x.mask = cap - 1;
      // Inserted in sorted order, so of two equal names the first sorted one is found.
      for (std::size_t e = 0; e < x.by_key.size(); ++e) {
        std::size_t s = key_hash(x.by_key[e].first) & x.mask;
        while (x.slots[s] != 0) s = (s + 1) & x.mask;
        x.slots[s] = std::uint32_t(e + 1);
      }
      return x;
    }();
    return ix;
  }
  // Documents mostly list members in declaration order, so the one after the last is tried
  // first.
  static int find(std::string_view key, std::size_t hint) {
    if (hint < N && F[hint].key == key) return int(hint);
    const Index& ix = index();
    for (std::size_t s = key_hash(key) & ix.mask;; s = (s + 1) & ix.mask) {
      const std::uint32_t e = ix.slots[s];
      if (e == 0) return -1;
      if (ix.by_key[e - 1].first == key) return int(ix.by_key[e - 1].second);
    }
  }

  static const RecordTexts& texts() {
    static const std::string what = "struct " + std::string(Record<R>::name);
    static const std::string counted = with_elements(what, N);
    static const RecordTexts t{what, counted, what, true, true};
    return t;
  }

  static bool may_end_array(std::size_t i) {
    return F[i].need == Need::Defaulted || (LENIENT && F[i].need == Need::Optional);
  }

  static Status checked(const R& out) {
    if constexpr (requires { Record<R>::check(out); })
      return Record<R>::check(out);
    else
      return {};
  }

  static bool read_object(Reader& r, R& out) {
    if (!r.enter()) return false;
    r.bump();
    std::bitset<N == 0 ? 1 : N> seen;
    bool first = true, more = true;
    std::string_view key;
    std::size_t hint = 0;
    for (;;) {
      if (!r.next_key(first, more, key)) break;
      if (!more) break;
      int i = find(key, hint);
      if (i < 0) {
        if (!r.colon() || !r.skip(SKIP)) break;
        continue;
      }
      if (seen[std::size_t(i)]) {
        r.fail_unplaced(duplicate_field(F[std::size_t(i)].key));
        break;
      }
      seen.set(std::size_t(i));
      hint = std::size_t(i) + 1;
      if (!r.colon() || !F[std::size_t(i)].read_text(r, out)) break;
    }
    if (r.failed()) {
      r.close_object_after_error();
      r.place();
      return false;
    }
    r.close();
    r.leave();
    for (std::size_t i = 0; i < N; ++i) {
      if (!seen[i] && F[i].need == Need::Required) {
        r.fail_unplaced(missing_field(F[i].key));
        r.place();
        return false;
      }
    }
    if (Status s = checked(out); !s) {
      r.fail_unplaced(s.error());
      r.place();
      return false;
    }
    return true;
  }

  static bool read_array(Reader& r, R& out, const detail::RecordTexts& tx) {
    if (!r.enter()) return false;
    r.bump();
    bool first = true, more = true;
    std::size_t i = 0;
    for (; i < N; ++i) {
      if (!r.next_element(first, more)) break;
      if (!more) break;
      if (!F[i].read_text(r, out)) break;
    }
    if (!r.failed()) {
      if (i < N) {  // the array ended before member i
        for (; i < N; ++i) {
          if (!may_end_array(i)) {
            r.fail_unplaced(invalid_length(i, tx.counted));
            break;
          }
        }
        if (!r.failed()) r.close();
      } else {
        end_array(r);
      }
    }
    if (r.failed()) {
      r.close_array_after_error();
      r.place();
      return false;
    }
    r.leave();
    if (Status s = checked(out); !s) {
      r.fail_unplaced(s.error());
      r.place();
      return false;
    }
    return true;
  }

  static bool read(Reader& r, R& out, const detail::RecordTexts& tx) {
    int c = r.peek();
    if (c == '{' && tx.by_name) return read_object(r, out);
    if (c == '[') return read_array(r, out, tx);
    return unexpected(r, tx.what);
  }

  static bool read_members(TreeReader& t, std::span<Member> members, R& out) {
    std::bitset<N == 0 ? 1 : N> seen;
    std::size_t hint = 0;
    for (Member& m : members) {
      int i = find(m.key, hint);
      if (i < 0) continue;
      // Only an alias can meet a member twice: a tree holds each key once.
      if (seen[std::size_t(i)]) return t.fail(duplicate_field(F[std::size_t(i)].key));
      seen.set(std::size_t(i));
      hint = std::size_t(i) + 1;
      if (!F[std::size_t(i)].read_tree(t, std::move(m.value), out)) return false;
    }
    for (std::size_t i = 0; i < N; ++i)
      if (!seen[i] && F[i].need == Need::Required) return t.fail(missing_field(F[i].key));
    if (Status s = checked(out); !s) return t.fail(s.error());
    return true;
  }

  static bool read_items(TreeReader& t, std::span<Value> items, R& out,
                         const detail::RecordTexts& tx) {
    for (std::size_t i = 0; i < N; ++i) {
      if (i < items.size()) {
        if (!F[i].read_tree(t, std::move(items[i]), out)) return false;
      } else if (!may_end_array(i)) {
        return t.fail(invalid_length(i, tx.counted));
      }
    }
    if (items.size() > N) return t.fail(invalid_length(items.size(), "fewer elements in array"));
    if (Status s = checked(out); !s) return t.fail(s.error());
    return true;
  }

  static bool read(TreeReader& t, Value&& v, R& out, const detail::RecordTexts& tx) {
    if (v.is_object() && tx.by_name) return read_members(t, v.members_mut(), out);
    if (v.is_array() && (tx.tree_array || !tx.by_name)) return read_items(t, v.items(), out, tx);
    return t.fail(invalid_type(describe(v), tx.tree_not));
  }

  static void write_object(Out& o, const R& v) {
    o.ch('{');
    bool first = true;
    for (const auto& f : F) {
      if (f.omit_empty && f.is_empty(v)) continue;
      if (!first) o.ch(',');
      first = false;
      o.str(f.key);
      o.ch(':');
      f.write(o, v);
    }
    o.ch('}');
  }

  static void write_array(Out& o, const R& v) {
    o.ch('[');
    for (std::size_t i = 0; i < N; ++i) {
      if (i) o.ch(',');
      F[i].write(o, v);
    }
    o.ch(']');
  }
};

template <class R>
concept IsRecord = requires { Record<R>::fields; };

}  // namespace detail

// ---- codecs compiled once ----

// A record or enumeration with data declared with SKIRMOSIM_JSON_ONCE(T) beside its Record or
// Variants has its codec compiled in one source (SKIRMOSIM_JSON_DEFINE(T), after including
// "json/codec_define.hpp"); every other source calls it there. A card row's codec is large, and
// compiling it in each source that reads one cost more than the rest of the engine.
template <class T>
inline constexpr bool once = false;

template <class R>
struct OnceRecord {
  static bool read(Reader& r, R& out, const detail::RecordTexts& tx);
  static bool read(TreeReader& t, Value&& v, R& out, const detail::RecordTexts& tx);
  static void write_object(Out& o, const R& v);
  static void write_array(Out& o, const R& v);
  static const detail::RecordTexts& texts();
};
template <class E>
struct OnceVariants {
  static bool read(Reader& r, E& out);
  static bool read(TreeReader& t, Value&& v, E& out);
  static void write(Out& o, const E& v);
};

#define SKIRMOSIM_JSON_ONCE_RECORD(...)           \
  template <>                                     \
  inline constexpr bool once<__VA_ARGS__> = true; \
  extern template struct OnceRecord<__VA_ARGS__>;
#define SKIRMOSIM_JSON_ONCE_VARIANTS(...)         \
  template <>                                     \
  inline constexpr bool once<__VA_ARGS__> = true; \
  extern template struct OnceVariants<__VA_ARGS__>;

namespace detail {

// A record's reading and writing, from wherever its codec is compiled.
template <class R>
using RecordOps = std::conditional_t<once<R>, OnceRecord<R>, RecordCodec<R>>;

}  // namespace detail

template <detail::IsRecord R>
struct Codec<R> {
  using RC = detail::RecordOps<R>;
  static bool read(Reader& r, R& out) { return RC::read(r, out, RC::texts()); }
  static bool read(TreeReader& t, Value&& v, R& out) {
    return RC::read(t, std::move(v), out, RC::texts());
  }
  static void write(Out& o, const R& v) { RC::write_object(o, v); }
};

// ---- enumerations without data ----

namespace detail {

template <class E>
concept IsEnum = requires { Enum<E>::names; };

// Matches a decoded name against a list; -1 when it is none of them.
inline int match_name(std::string_view name, std::span<const std::string_view> names) {
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return int(i);
  return -1;
}

// The payload of a unit variant read from text: only `null`.
bool read_unit_payload(Reader& r);

// Reads `{"Name": ` from text: takes a nesting level and matches the key; `index` receives the
// variant. The caller reads the payload, then calls end_tagged.
bool begin_tagged(Reader& r, std::span<const std::string_view> names, int& index);
bool end_tagged(Reader& r);

// The name and payload of an enumeration read from a tree: a string, or an object of one member.
// On success `payload` holds the member's value, or nothing for the bare string.
bool tagged_from_tree(TreeReader& t, Value&& v, std::span<const std::string_view> names, int& index,
                      std::optional<Value>& payload);

// An enumeration's variant by its index, from text or from a tree; one copy for every
// enumeration, which differ only in their names.
bool read_unit_variant(Reader& r, std::span<const std::string_view> names, int& index);
bool read_unit_variant(TreeReader& t, Value&& v, std::span<const std::string_view> names,
                       int& index);

}  // namespace detail

template <detail::IsEnum E>
struct Codec<E> {
  static constexpr const auto& NAMES = Enum<E>::names;
  static bool read(Reader& r, E& out) {
    int i;
    if (!detail::read_unit_variant(r, NAMES, i)) return false;
    out = static_cast<E>(i);
    return true;
  }
  static bool read(TreeReader& t, Value&& v, E& out) {
    int i;
    if (!detail::read_unit_variant(t, std::move(v), NAMES, i)) return false;
    out = static_cast<E>(i);
    return true;
  }
  static void write(Out& o, E v) { o.str(NAMES[static_cast<std::size_t>(v)]); }
  static Value to_tree(E v) { return Value(NAMES[static_cast<std::size_t>(v)]); }
};

// ---- enumerations with data ----

enum class VariantKind : std::uint8_t { Unit, Newtype, Tuple, Struct };
struct VariantDesc {
  std::string_view name;
  VariantKind kind = VariantKind::Unit;
};

namespace detail {

template <class E>
concept IsVariants = requires { Variants<E>::list; };

template <class E>
struct VariantCodec {
  static constexpr const auto& L = Variants<E>::list;
  static constexpr std::size_t N = std::size(Variants<E>::list);
  static_assert(N == std::variant_size_v<E>, "one variant description per alternative");

  static const std::array<std::string_view, N>& names() {
    static const auto n = [] {
      std::array<std::string_view, N> a{};
      for (std::size_t i = 0; i < N; ++i) a[i] = L[i].name;
      return a;
    }();
    return n;
  }

  // The texts of variant I's payload when it is read like a record.
  template <std::size_t I>
  static const RecordTexts& payload_texts() {
    using A = std::variant_alternative_t<I, E>;
    static_assert(IsRecord<A>, "struct and tuple variants hold a type with a Record");
    constexpr bool tuple = L[I].kind == VariantKind::Tuple;
    static const std::string what = std::string(tuple ? "tuple variant " : "struct variant ") +
                                    std::string(Variants<E>::name) + "::" + std::string(L[I].name);
    static const std::string counted = with_elements(what, std::size(Record<A>::fields));
    static const RecordTexts t{what, counted, tuple ? "tuple variant" : "struct variant", !tuple,
                               false};
    return t;
  }

  static std::string_view bare_expected(VariantKind k) {
    switch (k) {
      case VariantKind::Newtype:
        return "newtype variant";
      case VariantKind::Tuple:
        return "tuple variant";
      default:
        return "struct variant";
    }
  }

  template <std::size_t I>
  static bool payload_text(Reader& r, E& out) {
    using A = std::variant_alternative_t<I, E>;
    A& a = out.template emplace<I>();
    if constexpr (L[I].kind == VariantKind::Unit) {
      return read_unit_payload(r);
    } else if constexpr (L[I].kind == VariantKind::Newtype) {
      return Codec<A>::read(r, a);
    } else {
      return RecordOps<A>::read(r, a, payload_texts<I>());
    }
  }

  template <std::size_t I>
  static bool payload_tree(TreeReader& t, std::optional<Value>&& p, E& out) {
    using A = std::variant_alternative_t<I, E>;
    A& a = out.template emplace<I>();
    if constexpr (L[I].kind == VariantKind::Unit) {
      if (p && !p->is_null()) return t.fail(invalid_type(describe(*p), "unit"));
      return true;
    } else {
      if (!p) return t.fail(invalid_type("unit variant", bare_expected(L[I].kind)));
      if constexpr (L[I].kind == VariantKind::Newtype) {
        return Codec<A>::read(t, std::move(*p), a);
      } else {
        return RecordOps<A>::read(t, std::move(*p), a, payload_texts<I>());
      }
    }
  }

  template <std::size_t... I>
  static void emplace_unit(E& out, std::size_t i, std::index_sequence<I...>) {
    (
        [&] {
          if constexpr (L[I].kind == VariantKind::Unit)
            if (i == I) out.template emplace<I>();
        }(),
        ...);
  }

  template <std::size_t... I>
  static bool dispatch_text(Reader& r, E& out, std::size_t i, std::index_sequence<I...>) {
    bool ok = false;
    ((i == I ? (ok = payload_text<I>(r, out), 0) : 0), ...);
    return ok;
  }
  template <std::size_t... I>
  static bool dispatch_tree(TreeReader& t, std::optional<Value>&& p, E& out, std::size_t i,
                            std::index_sequence<I...>) {
    bool ok = false;
    ((i == I ? (ok = payload_tree<I>(t, std::move(p), out), 0) : 0), ...);
    return ok;
  }

  static bool read(Reader& r, E& out) {
    int c = r.peek();
    if (c == '"') {
      std::string_view s;
      if (!r.string(s)) return false;
      int i = match_name(s, names());
      if (i < 0) return r.fail_here(unknown_variant(s, names()));
      if (L[std::size_t(i)].kind != VariantKind::Unit)
        return r.fail_unplaced(invalid_type("unit variant", bare_expected(L[std::size_t(i)].kind)));
      emplace_unit(out, std::size_t(i), std::make_index_sequence<N>{});
      return true;
    }
    if (c == '{') {
      int i;
      return begin_tagged(r, names(), i) &&
             dispatch_text(r, out, std::size_t(i), std::make_index_sequence<N>{}) && end_tagged(r);
    }
    if (c < 0) return r.fail_peek("EOF while parsing a value");
    return r.fail_peek("expected value");
  }

  static bool read(TreeReader& t, Value&& v, E& out) {
    int i;
    std::optional<Value> payload;
    if (!tagged_from_tree(t, std::move(v), names(), i, payload)) return false;
    return dispatch_tree(t, std::move(payload), out, std::size_t(i), std::make_index_sequence<N>{});
  }

  static void write(Out& o, const E& v) {
    std::size_t i = v.index();
    if (L[i].kind == VariantKind::Unit) {
      o.str(L[i].name);
      return;
    }
    o.ch('{');
    o.str(L[i].name);
    o.ch(':');
    write_payload(o, v, std::make_index_sequence<N>{});
    o.ch('}');
  }

  template <std::size_t... I>
  static void write_payload(Out& o, const E& v, std::index_sequence<I...>) {
    (
        [&] {
          if (v.index() != I) return;
          using A = std::variant_alternative_t<I, E>;
          if constexpr (L[I].kind == VariantKind::Newtype)
            Codec<A>::write(o, std::get<I>(v));
          else if constexpr (L[I].kind == VariantKind::Tuple)
            RecordOps<A>::write_array(o, std::get<I>(v));
          else if constexpr (L[I].kind == VariantKind::Struct)
            RecordOps<A>::write_object(o, std::get<I>(v));
        }(),
        ...);
  }
};

}  // namespace detail

template <detail::IsVariants E>
struct Codec<E> : std::conditional_t<once<E>, OnceVariants<E>, detail::VariantCodec<E>> {};

// ---- entry points ----

// Reads a whole document as a T: only blanks may follow it. Errors end " at line L column C".
template <class T>
Result<T> read(std::string_view text) {
  Reader r(text);
  T out{};
  if (!Codec<T>::read(r, out) || !r.finish()) {
    r.place();
    return r.rendered_error();
  }
  return out;
}

// Reads a T from a tree, consuming it. Errors carry no position.
template <class T>
Result<T> from_tree(Value tree) {
  TreeReader t;
  T out{};
  if (!Codec<T>::read(t, std::move(tree), out)) return err(t.error());
  return out;
}

// Reads one T at the reader's position, leaving the reader just past it (for readers that walk
// a larger document). On failure the error is in the reader.
template <class T>
bool read_value(Reader& r, T& out) {
  return Codec<T>::read(r, out);
}

// Appends the compact text of v.
template <class T>
void write(Out& o, const T& v) {
  Codec<T>::write(o, v);
}

// The compact text of v.
template <class T>
  requires(!std::is_same_v<T, Value>)
std::string write(const T& v) {
  Out o;
  Codec<T>::write(o, v);
  return std::move(o.buf);
}

// The compact text of a record written as the array of its members in declaration order.
template <detail::IsRecord R>
std::string write_array(const R& v) {
  Out o;
  detail::RecordOps<R>::write_array(o, v);
  return std::move(o.buf);
}

// The tree of v: the same shape as its compact text, objects ordered by key.
template <class T>
Value to_tree(const T& v) {
  auto r = parse(write(v));
  require(r.ok(), "json value writes as a document");
  return std::move(r).value();
}

}  // namespace skirmosim::json
