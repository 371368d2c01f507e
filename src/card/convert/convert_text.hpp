#pragma once
// Building the converters' refusal texts: templates with "{}" holes, values in their debug form
// and lists joined with ", ".

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/debug.hpp"
#include "core/result.hpp"

namespace skirmosim::card::text {

// The template with each "{}" replaced, in order, by the next argument; spare holes stay.
inline std::string fill(std::string_view tpl, std::initializer_list<std::string_view> args) {
  std::string out;
  out.reserve(tpl.size() + 16 * args.size());
  auto arg = args.begin();
  for (std::size_t i = 0; i < tpl.size(); ++i) {
    if (tpl[i] == '{' && i + 1 < tpl.size() && tpl[i + 1] == '}' && arg != args.end()) {
      out.append(*arg++);
      ++i;
    } else {
      out.push_back(tpl[i]);
    }
  }
  return out;
}

inline Error refuse(std::string_view tpl, std::initializer_list<std::string_view> args) {
  return err(fill(tpl, args));
}

inline std::string num(std::int64_t v) { return std::to_string(v); }

// The debug form: None / Some(5) / Some("text"), [1, 2], Troop, true.
template <class T>
std::string dbg(const T& v) {
  return debug::debug_string(v);
}

inline std::string flag(bool b) { return b ? "true" : "false"; }

inline std::string join(const std::vector<std::string>& items, std::string_view sep = ", ") {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out.append(sep);
    out.append(items[i]);
  }
  return out;
}

// An optional name as messages print it: the text, or nothing.
inline std::string_view name_or_empty(const std::optional<std::string>& s) {
  return s ? std::string_view(*s) : std::string_view();
}

}  // namespace skirmosim::card::text
