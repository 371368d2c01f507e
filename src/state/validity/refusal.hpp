#pragma once
// The words of a refusal: the member named by its path in the snapshot document, then why.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace skirmosim::state::validity {

inline std::string str(std::int64_t v) { return std::to_string(v); }

inline Status refuse(const std::string& member, const std::string& why) {
  return err("snapshot: " + member + " " + why);
}

// A refusal in another check's words.
inline Status refuse_as(const std::string& member, const std::string& text) {
  return err("snapshot: " + member + ": " + text);
}

inline std::string at(std::string_view member, std::size_t k) {
  return std::string(member) + "[" + str(static_cast<std::int64_t>(k)) + "]";
}

}  // namespace skirmosim::state::validity
