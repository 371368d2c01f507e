#pragma once
// The readers' message texts, in one place. A "found" text describes the value met where
// something else was expected: "null", "boolean `true`", "integer `5`", "floating point `1.5`",
// "string \"x\"", "sequence", "map", "unit variant".

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "json/value.hpp"

namespace skirmosim::json {

// A string in double quotes with `"` and `\` escaped, \t \n \r \0 for those controls and
// \u{hex} for the other control characters.
std::string quote(std::string_view s);

std::string found_bool(bool b);
std::string found_u64(std::uint64_t u);
std::string found_i64(std::int64_t i);
std::string found_float(double f);
std::string found_string(std::string_view s);
std::string describe(const Value& v);  // the description of a tree value

std::string invalid_type(std::string_view found, std::string_view expected);
std::string invalid_value(std::string_view found, std::string_view expected);
std::string invalid_length(std::size_t n, std::string_view expected);
std::string missing_field(std::string_view key);
std::string duplicate_field(std::string_view key);
// "unknown variant `x`, expected `A`" / "`A` or `B`" / "one of `A`, `B`, `C`".
std::string unknown_variant(std::string_view name, std::span<const std::string_view> names);

// "struct X with N elements" ("with 1 element" for one).
std::string with_elements(std::string_view expected, std::size_t n);

}  // namespace skirmosim::json
