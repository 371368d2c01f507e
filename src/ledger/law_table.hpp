#pragma once
// The shape every law type shares. A law is a small enumeration; `Law<L>` describes it: its
// ledger key, one `LawVariant` per enumerator in declaration order, and the variant the shipped
// ledger selects. Selection is one generic routine over these tables, so adding a law means
// adding a row to the law table, never a parser.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/fault.hpp"
#include "core/result.hpp"
#include "ledger/ledger_key.hpp"

namespace skirmosim::state {

struct LawVariant {
  std::string_view text;    // the ledger text that selects the variant
  bool implemented = true;  // false: the text is known but refused at load
};

// Everything selection and its callers need to know about one law, without its C++ type.
struct LawInfo {
  std::string_view name;  // the law type's name, for diagnostics
  LedgerKey key;
  std::span<const LawVariant> variants;  // index = the enumerator's value
  std::uint8_t shipped;                  // index of the variant the shipped ledger selects
};

// Specialised once per law type by its row in the law table.
template <class L>
struct Law;

namespace detail {

constexpr bool is_ledger_text(std::string_view t) {
  if (t.size() < 3 || t.size() > 60) return false;
  for (char c : t)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

// Runs at compile time for every table: a malformed one does not build. `T` is `Law<L>` or
// `LedgerModel<M>`.
template <class T>
consteval LawInfo make_law_info() {
  constexpr std::size_t n = std::size(T::variants);
  static_assert(n >= 2 && n <= 255, "a law has two to 255 variants");
  static_assert(static_cast<std::size_t>(T::shipped) < n, "the shipped variant is one of them");
  for (std::size_t i = 0; i < n; ++i) {
    if (!is_ledger_text(T::variants[i].text)) throw "ledger texts are 3 to 60 of [a-z0-9_]";
    for (std::size_t j = 0; j < i; ++j)
      if (T::variants[i].text == T::variants[j].text) throw "ledger texts of a law are distinct";
  }
  if (!T::variants[static_cast<std::size_t>(T::shipped)].implemented)
    throw "the shipped variant is implemented";
  return LawInfo{T::name, T::key, T::variants, static_cast<std::uint8_t>(T::shipped)};
}

}  // namespace detail

template <class L>
inline constexpr LawInfo law_info = detail::make_law_info<Law<L>>();

// A choice the ledger names by text as it names a law, with a table of the same shape, that is
// no law of the registry: it is stored as a model code and refused in its own words. Specialised
// where it is read.
template <class M>
struct LedgerModel;

template <class M>
inline constexpr LawInfo model_info = detail::make_law_info<LedgerModel<M>>();

// The variant whose ledger text equals `text` byte for byte (no folding, trimming or prefix
// match), or "<path> = <text> has no engine implementation" for an unknown text or one whose
// variant the engine does not run.
Result<std::uint8_t> select_variant(const LawInfo& law, std::string_view text);

template <class L>
Result<L> select(std::string_view text) {
  auto i = select_variant(law_info<L>, text);
  if (!i.ok()) return std::move(i).take_error();
  return static_cast<L>(*i);
}

// The ledger text of a law value.
template <class L>
constexpr std::string_view text_of(L value) {
  const auto i = static_cast<std::size_t>(value);
  if (i >= std::size(Law<L>::variants)) fault("law value outside its variants");
  return Law<L>::variants[i].text;
}

}  // namespace skirmosim::state
