#pragma once
// The value checks the ability kind readers share. Each check passes the value on or returns the
// kind's refusal, filled with the ability label and the member's label.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "card/convert/convert_text.hpp"
#include "card/load/form_common.hpp"
#include "core/fixed.hpp"
#include "core/result.hpp"

namespace skirmosim::card::hero {

// `tpl` holds two holes: the ability label, then the member's label.
inline Result<std::int32_t> need_positive(const std::optional<std::int32_t>& v,
                                          std::string_view tpl, std::string_view label,
                                          std::string_view what) {
  if (!card::positive(v)) return text::refuse(tpl, {label, what});
  return *v;
}

inline Result<std::int32_t> need_not_negative(const std::optional<std::int32_t>& v,
                                              std::string_view tpl, std::string_view label,
                                              std::string_view what) {
  if (!card::not_negative(v)) return text::refuse(tpl, {label, what});
  return *v;
}

inline Result<std::int32_t> need_percent(const std::optional<std::int32_t>& v, std::string_view tpl,
                                         std::string_view label, std::string_view what) {
  if (!card::percent(v)) return text::refuse(tpl, {label, what});
  return *v;
}

// A delay the table may leave out or write below zero: both mean none.
inline std::int32_t clamped_delay(const std::optional<std::int32_t>& v) {
  return v && *v > 0 ? *v : 0;
}

// Millitiles into subtiles; an overflow is an internal fault.
inline std::int32_t subtiles(std::int32_t milli) { return fixed::millitiles(milli); }

inline std::string opt_text(const std::optional<std::int32_t>& v) { return text::dbg(v); }

inline std::string fmt(std::string_view tpl, std::initializer_list<std::string_view> args) {
  return text::fill(tpl, args);
}

}  // namespace skirmosim::card::hero
