#pragma once
// Checks on the optional columns of a raw record: a flag that is on, a number above 0 or not
// below it, a member that is given and not null.

#include <cstdint>
#include <optional>

#include "json/value.hpp"

namespace skirmosim::card::detail {

inline bool on(const std::optional<bool>& f) { return f.value_or(false); }
inline bool positive(const std::optional<std::int32_t>& v) { return v && *v > 0; }
inline bool not_negative(const std::optional<std::int32_t>& v) { return v && *v >= 0; }
inline bool given(const std::optional<json::Value>& v) { return v && !v->is_null(); }

}  // namespace skirmosim::card::detail
