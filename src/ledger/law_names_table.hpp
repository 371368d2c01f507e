#pragma once
// The names a law value travels under in snapshots. Each law has two vocabularies that are never
// derived from each other: the ledger texts of `Law<L>` (snake case, read only by the ledger
// loader) and the written names of `LawNames<L>` (its variants' own PascalCase names, the only
// form a snapshot holds). Both tables are indexed by the enumerator's value, and a law whose two
// tables differ in length does not build.

#include <cstddef>
#include <span>
#include <string_view>

#include "ledger/law_table.hpp"

namespace skirmosim::state {

// `LawNames<L>::absent` for a member the record reader refuses to leave out.
inline constexpr int REQUIRED = -1;

// Specialised once per law type by its row in the law table:
//   member     the Calib member the law travels under, also its key in the snapshot's "calib"
//   written    entry i is variant i's written name
//   absent     the variant a record reader gives the member when a snapshot leaves it out, or
//              REQUIRED
//   name       the type's name, for a Calib member written like a law that is none (the laws
//              take theirs from Law<L>)
template <class L>
struct LawNames;

// Everything the codec needs of one law, without its C++ type.
struct LawNameTable {
  std::string_view type;  // the law type's name, for diagnostics
  std::string_view member;
  std::span<const std::string_view> written;  // index = the enumerator's value
  int absent;                                 // REQUIRED or an index into `written`
};

namespace detail {

constexpr bool is_written_name(std::string_view t) {
  if (t.size() < 3 || t.size() > 37 || !(t[0] >= 'A' && t[0] <= 'Z')) return false;
  for (char c : t)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

constexpr bool is_member_name(std::string_view t) {
  if (t.size() < 7 || t.size() > 37 || !(t[0] >= 'a' && t[0] <= 'z')) return false;
  for (char c : t)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

// Runs at compile time for every law: a malformed table does not build.
template <class L>
consteval LawNameTable make_law_names() {
  using N = LawNames<L>;
  constexpr std::size_t n = std::size(N::written);
  static_assert(n >= 2 && n <= 255, "a law has two to 255 written names");
  if constexpr (requires { Law<L>::variants; }) {
    static_assert(n == std::size(Law<L>::variants),
                  "a law has exactly one written name per ledger text");
  }
  static_assert(
      N::absent == REQUIRED || (N::absent >= 0 && static_cast<std::size_t>(N::absent) < n),
      "an absent member takes one of the law's variants");
  if (!is_member_name(N::member)) throw "member names are 7 to 37 of [a-z0-9_]";
  for (std::size_t i = 0; i < n; ++i) {
    if (!is_written_name(N::written[i])) throw "written names are 3 to 37 of [A-Za-z0-9]";
    for (std::size_t j = 0; j < i; ++j)
      if (N::written[i] == N::written[j]) throw "written names of a law are distinct";
  }
  std::string_view type;
  if constexpr (requires { Law<L>::name; })
    type = Law<L>::name;
  else
    type = N::name;
  return LawNameTable{type, N::member, N::written, N::absent};
}

}  // namespace detail

template <class L>
inline constexpr LawNameTable law_names = detail::make_law_names<L>();

// The written name of a law value.
template <class L>
constexpr std::string_view written_name(L value) {
  const auto i = static_cast<std::size_t>(value);
  if (i >= std::size(LawNames<L>::written)) fault("law value outside its variants");
  return LawNames<L>::written[i];
}

}  // namespace skirmosim::state
