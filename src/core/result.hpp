#pragma once
// Result<T>: a value or an error text. Fallible operations return it; exceptions are kept for
// internal faults and the Python boundary.

#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "core/fault.hpp"

namespace skirmosim {

struct Error {
  std::string text;
};

inline Error err(std::string text) { return Error{std::move(text)}; }

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  Result(Error e) : v_(std::in_place_index<1>, std::move(e)) {}

  bool ok() const noexcept { return v_.index() == 0; }
  explicit operator bool() const noexcept { return ok(); }

  T& value() & {
    require(ok(), "Result::value on an error");
    return std::get<0>(v_);
  }
  const T& value() const& {
    require(ok(), "Result::value on an error");
    return std::get<0>(v_);
  }
  T&& value() && {
    require(ok(), "Result::value on an error");
    return std::get<0>(std::move(v_));
  }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  const std::string& error() const {
    require(!ok(), "Result::error on a value");
    return std::get<1>(v_).text;
  }
  Error take_error() && {
    require(!ok(), "Result::error on a value");
    return std::get<1>(std::move(v_));
  }

 private:
  std::variant<T, Error> v_;
};

// Result<void>
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error e) : e_(std::move(e)) {}
  bool ok() const noexcept { return !e_.has_value(); }
  explicit operator bool() const noexcept { return ok(); }
  const std::string& error() const {
    require(!ok(), "Result::error on a value");
    return e_->text;
  }
  Error take_error() && {
    require(!ok(), "Result::error on a value");
    return std::move(*e_);
  }

 private:
  std::optional<Error> e_;
};

using Status = Result<void>;

}  // namespace skirmosim

// Leaves the enclosing function with the error of `expr` (a Result, or a name holding one) when
// it holds one; the enclosing function may return a Result of any type.
#define SK_TRY(expr)                                          \
  do {                                                        \
    if (auto&& sk_try_result_ = (expr); !sk_try_result_.ok()) \
      return std::move(sk_try_result_).take_error();          \
  } while (false)
