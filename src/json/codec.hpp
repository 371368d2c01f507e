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
// .alias("other_key"), .or_default(), .omit_if_empty() (not written when none or empty),
// .object_form_only() (a trailing member the array form neither holds nor counts); a second
// template argument gives a member its own codec: json::field<&R::n, json::UsizeCodec>.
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
#include <cstddef>
#include <cstdint>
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
#include "json/record_rules.hpp"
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

// A member type's read, write and emptiness, called through the members' entries: compiled once
// for each member type and its codec, not once for each member. A member's own function only
// finds it in its record.
template <class MC, class M>
bool read_member(Reader& r, void* m, const void*) {
  return MC::read(r, *static_cast<M*>(m));
}
template <class MC, class M>
bool read_member(TreeReader& t, Value&& v, void* m, const void*) {
  return MC::read(t, std::move(v), *static_cast<M*>(m));
}
template <class MC, class M>
void write_member(Out& o, const void* m, const void*) {
  MC::write(o, *static_cast<const M*>(m));
}
template <class M>
bool member_empty_at(const void* m) {
  return member_empty(*static_cast<const M*>(m));
}
template <auto P, class R>
void* member_at(const void* rec) {
  return const_cast<void*>(static_cast<const void*>(&(static_cast<const R*>(rec)->*P)));
}

}  // namespace detail

// A member's key, place and rules, without a codec: for a caller that supplies a shared one.
template <auto P>
constexpr Field bare_field(std::string_view key) {
  using Traits = detail::MemberOf<decltype(P)>;
  using M = typename Traits::type;
  Field f;
  f.key = key;
  f.need = detail::IsOptionalLike<M>::value ? Need::Optional : Need::Required;
  f.omit_empty = detail::IsTristate<M>::value;
  f.at = &detail::member_at<P, typename Traits::record>;
  if constexpr (detail::has_empty<M>()) {
    f.can_be_empty = true;
    f.is_empty_at = &detail::member_empty_at<M>;
  }
  return f;
}

// One member of a record: `key` is its JSON name; C, when given, is the codec to read and write
// it with (by default Codec of the member's type).
template <auto P, class C = void>
constexpr Field field(std::string_view key) {
  using M = typename detail::MemberOf<decltype(P)>::type;
  using MC = std::conditional_t<std::is_void_v<C>, Codec<M>, C>;
  Field f = bare_field<P>(key);
  f.read_text_at = &detail::read_member<MC, M>;
  f.read_tree_at = &detail::read_member<MC, M>;
  f.write_at = &detail::write_member<MC, M>;
  return f;
}

namespace detail {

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

// The members of record R its array form holds: all but the trailing ones the object form alone
// carries.
template <class R>
constexpr std::size_t array_members() {
  const auto& f = Record<R>::fields;
  std::size_t n = 0;
  while (n < std::size(f) && !f[n].object_only) ++n;
  for (std::size_t i = n; i < std::size(f); ++i)
    if (!f[i].object_only) throw "members kept to the object form come last";
  return n;
}

template <class R>
struct RecordCodec {
  static constexpr const auto& F = Record<R>::fields;
  static constexpr std::size_t N = std::size(Record<R>::fields);
  static constexpr std::size_t A = array_members<R>();

  static Status check_erased(const void* p) { return Record<R>::check(*static_cast<const R*>(p)); }

  static const RecordRules& rules() {
    static const RecordRules r = [] {
      Status (*check)(const void*) = nullptr;
      if constexpr (requires(const R& v) { Record<R>::check(v); }) check = &check_erased;
      return RecordRules(std::span<const Field>(F.data(), N), A, skip_of<R>(),
                         array_form_of<R>() == ArrayForm::Lenient, check);
    }();
    return r;
  }
  static int find(std::string_view key, std::size_t hint) { return rules().find(key, hint); }

  static const RecordTexts& texts() {
    static const OwnedTexts t(Record<R>::name, A);
    return t.texts();
  }

  static bool read(Reader& r, R& out, const detail::RecordTexts& tx) {
    return read_record(r, &out, rules(), tx);
  }
  static bool read(TreeReader& t, Value&& v, R& out, const detail::RecordTexts& tx) {
    return read_record(t, std::move(v), &out, rules(), tx);
  }
  static void write_object(Out& o, const R& v) { write_record_object(o, &v, rules()); }
  static void write_array(Out& o, const R& v) { write_record_array(o, &v, rules()); }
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
    static const OwnedTexts t(Variants<E>::name, L[I].name, L[I].kind == VariantKind::Tuple,
                              array_members<A>());
    return t.texts();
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
