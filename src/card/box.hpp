#pragma once
// Box<T>: a value held out of line, so that a shape can nest inside a shape. It copies deeply
// and compares by value, like the record it holds; it is never empty (an absent one is
// std::optional<Box<T>>).

#include <concepts>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "core/debug.hpp"
#include "core/fault.hpp"

namespace skirmosim::card {

namespace detail {
template <class U>
inline constexpr bool is_optional = false;
template <class U>
inline constexpr bool is_optional<std::optional<U>> = true;
}  // namespace detail

template <class T>
class Box {
 public:
  Box() : p_(std::make_unique<T>()) {}
  Box(T value) : p_(std::make_unique<T>(std::move(value))) {}
  // Anything the record can be made from, such as one alternative of a shape variant. An
  // optional is ruled out before T is asked: comparing optional boxes inside T's own definition
  // would otherwise ask whether the still incomplete T can be made from one.
  template <class U>
    requires(!std::same_as<std::remove_cvref_t<U>, Box> &&
             !std::same_as<std::remove_cvref_t<U>, T> &&
             !detail::is_optional<std::remove_cvref_t<U>> && std::constructible_from<T, U &&>)
  Box(U&& value) : p_(std::make_unique<T>(std::forward<U>(value))) {}
  Box(const Box& o) : p_(std::make_unique<T>(*o)) {}
  // A moved-from box reads as a default record (no box is ever empty to its users); it takes
  // storage of its own only when written, so that a move cannot throw and containers of
  // records move them as they grow.
  Box(Box&& o) noexcept : p_(std::move(o.p_)) {}
  Box& operator=(const Box& o) {
    if (this == &o) return *this;
    if (p_)
      *p_ = *o;
    else
      p_ = std::make_unique<T>(*o);
    return *this;
  }
  Box& operator=(Box&& o) noexcept {
    p_.swap(o.p_);
    return *this;
  }
  ~Box() = default;

  T& operator*() { return *own(); }
  const T& operator*() const { return p_ ? *p_ : fresh(); }
  T* operator->() { return own(); }
  const T* operator->() const { return &**this; }

  friend bool operator==(const Box& a, const Box& b) { return *a == *b; }

 private:
  T* own() {
    if (!p_) p_ = std::make_unique<T>();
    return p_.get();
  }
  static const T& fresh() {
    static const T v{};
    return v;
  }

  std::unique_ptr<T> p_;  // null only after a move
};

// A boxed record prints exactly as the record itself.
template <class T>
void debug_text(debug::DebugText& t, const Box<T>& b) {
  t.value(*b);
}

}  // namespace skirmosim::card
