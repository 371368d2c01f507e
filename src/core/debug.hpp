#pragma once
// Canonical one-line debug text of records and values. The card-data and arena fingerprints hash
// this text, so its exact shape is a stored contract: a renamed field, a reordered field or a
// changed separator changes every fingerprint.
//
// A record type declares its text with a free function found by argument-dependent lookup:
//
//   void debug_text(debug::DebugText& t, const ChainHitDef& v) {
//     t.record("ChainHitDef")
//         .field("count", v.count)
//         .field("radius", v.radius);
//   }
//
// Built in: integers of any width, bool, text (std::string, std::string_view, const char*),
// std::optional, std::vector, std::array, std::pair, std::tuple, std::variant (the held
// alternative), std::unique_ptr / std::shared_ptr (the pointee; must not be null).

#include <array>
#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "core/fault.hpp"

namespace skirmosim::debug {

class DebugText;

template <class T>
concept HasDebugText = requires(DebugText& t, const T& v) { debug_text(t, v); };

// Writes the fields of one named-field record; " }" is written by end() or, if end() was not
// called, when the writer is destroyed (the end of the full expression that made it).
class RecordText {
 public:
  RecordText(DebugText& t) : t_(&t) {}
  RecordText(const RecordText&) = delete;
  RecordText& operator=(const RecordText&) = delete;
  ~RecordText() { end(); }

  template <class T>
  RecordText& field(std::string_view name, const T& v);
  // A field whose text is written by fn(DebugText&).
  template <class F>
  RecordText& field_with(std::string_view name, F&& fn);
  void end();

 private:
  void open_field(std::string_view name);
  DebugText* t_;
  bool any_ = false;
  bool closed_ = false;
};

class DebugText {
 public:
  DebugText() = default;
  explicit DebugText(std::string& out) : ext_(&out) {}

  std::string& str() { return ext_ ? *ext_ : own_; }
  const std::string& str() const { return ext_ ? *ext_ : own_; }
  std::string take() { return std::move(str()); }

  // Verbatim bytes; no quoting.
  DebugText& raw(std::string_view s) {
    str().append(s);
    return *this;
  }
  // A record without fields or a variant without payload: the bare name.
  DebugText& unit(std::string_view name) { return raw(name); }
  // A record or variant with named fields.
  RecordText record(std::string_view name) {
    raw(name);
    return RecordText(*this);
  }
  // A record or variant with unnamed fields: Name(a, b).
  template <class... T>
  DebugText& tuple_record(std::string_view name, const T&... vs) {
    raw(name);
    return tuple(vs...);
  }
  // An unnamed tuple: (a, b).
  template <class... T>
  DebugText& tuple(const T&... vs) {
    raw("(");
    bool first = true;
    ((first ? void(first = false) : void(raw(", ")), value(vs)), ...);
    return raw(")");
  }
  DebugText& text(std::string_view s);
  DebugText& boolean(bool b) { return raw(b ? "true" : "false"); }
  template <std::integral T>
    requires(!std::same_as<T, bool>)
  DebugText& integer(T v) {
    if constexpr (std::is_signed_v<T>)
      return signed_integer(static_cast<std::int64_t>(v));
    else
      return unsigned_integer(static_cast<std::uint64_t>(v));
  }
  DebugText& none() { return raw("None"); }
  template <class T>
  DebugText& some(const T& v) {
    raw("Some(");
    value(v);
    return raw(")");
  }
  template <class T>
  DebugText& optional(const std::optional<T>& v) {
    return v ? some(*v) : none();
  }
  // A nullable pointer read as an optional value.
  template <class P>
  DebugText& optional_ptr(const P& p) {
    return p ? some(*p) : none();
  }
  template <class Range>
  DebugText& list(const Range& r) {
    raw("[");
    bool first = true;
    for (const auto& e : r) {
      if (!first) raw(", ");
      first = false;
      value(e);
    }
    return raw("]");
  }
  // A list whose element text is written by fn(DebugText&, element).
  template <class Range, class F>
  DebugText& list_with(const Range& r, F&& fn) {
    raw("[");
    bool first = true;
    for (const auto& e : r) {
      if (!first) raw(", ");
      first = false;
      fn(*this, e);
    }
    return raw("]");
  }

  template <class T>
  DebugText& value(const T& v);

 private:
  DebugText& signed_integer(std::int64_t v);
  DebugText& unsigned_integer(std::uint64_t v);

  std::string own_;
  std::string* ext_ = nullptr;
};

namespace detail {
template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};
template <class T>
struct is_vector : std::false_type {};
template <class T, class A>
struct is_vector<std::vector<T, A>> : std::true_type {};
template <class T>
struct is_array : std::false_type {};
template <class T, std::size_t N>
struct is_array<std::array<T, N>> : std::true_type {};
template <class T>
struct is_tuple : std::false_type {};
template <class... T>
struct is_tuple<std::tuple<T...>> : std::true_type {};
template <class A, class B>
struct is_tuple<std::pair<A, B>> : std::true_type {};
template <class T>
struct is_variant : std::false_type {};
template <class... T>
struct is_variant<std::variant<T...>> : std::true_type {};
template <class T>
struct is_owning_ptr : std::false_type {};
template <class T, class D>
struct is_owning_ptr<std::unique_ptr<T, D>> : std::true_type {};
template <class T>
struct is_owning_ptr<std::shared_ptr<T>> : std::true_type {};
}  // namespace detail

template <class T>
DebugText& DebugText::value(const T& v) {
  using U = std::remove_cvref_t<T>;
  if constexpr (HasDebugText<U>) {
    debug_text(*this, v);
    return *this;
  } else if constexpr (std::same_as<U, bool>) {
    return boolean(v);
  } else if constexpr (std::integral<U>) {
    return integer(v);
  } else if constexpr (std::is_enum_v<U>) {
    static_assert(HasDebugText<U>, "an enumeration needs its own debug_text");
    return *this;
  } else if constexpr (std::convertible_to<const U&, std::string_view>) {
    return text(std::string_view(v));
  } else if constexpr (detail::is_optional<U>::value) {
    return optional(v);
  } else if constexpr (detail::is_vector<U>::value || detail::is_array<U>::value) {
    return list(v);
  } else if constexpr (detail::is_tuple<U>::value) {
    return std::apply([&](const auto&... e) -> DebugText& { return tuple(e...); }, v);
  } else if constexpr (detail::is_variant<U>::value) {
    return std::visit([&](const auto& alt) -> DebugText& { return value(alt); }, v);
  } else if constexpr (detail::is_owning_ptr<U>::value) {
    require(v != nullptr, "debug text of a null record pointer");
    return value(*v);
  } else {
    static_assert(sizeof(U) == 0, "no debug text for this type; declare debug_text(DebugText&, T)");
    return *this;
  }
}

template <class T>
RecordText& RecordText::field(std::string_view name, const T& v) {
  open_field(name);
  t_->value(v);
  return *this;
}

template <class F>
RecordText& RecordText::field_with(std::string_view name, F&& fn) {
  open_field(name);
  fn(*t_);
  return *this;
}

inline void RecordText::open_field(std::string_view name) {
  require(!closed_, "debug text field after the record was closed");
  t_->raw(any_ ? ", " : " { ");
  any_ = true;
  t_->raw(name);
  t_->raw(": ");
}

inline void RecordText::end() {
  if (closed_) return;
  closed_ = true;
  if (any_) t_->raw(" }");
}

// The debug text of one value as a string.
template <class T>
std::string debug_string(const T& v) {
  DebugText t;
  t.value(v);
  return t.take();
}

// FNV-1a 64 over the bytes of a text; the fingerprints are this digest of a debug text.
inline std::uint64_t fnv1a64(std::string_view bytes, std::uint64_t state = 0xcbf29ce484222325ULL) {
  for (unsigned char c : bytes) {
    state ^= c;
    state *= 0x100000001b3ULL;
  }
  return state;
}

}  // namespace skirmosim::debug
