#pragma once
// Every law of the ledger: one small enumeration per rule question, declared with its ledger and
// written-name tables from its row in the law table.

#include <cstddef>
#include <span>

#include "json/value.hpp"
#include "ledger/law_row.hpp"
#include "ledger/ledger.hpp"

namespace skirmosim::state {

#define LAW SKIRMOSIM_DECLARE_LAW
#include "ledger/laws.def"
#undef LAW

// Not a law of the ledger's table (the ledger sets it with the preserve-target flag), but a
// Calib member written and read exactly like one.
template <>
struct LawNames<PreserveTargetScope> {
  static constexpr std::string_view name = "PreserveTargetScope";
  static constexpr std::string_view member = "preserve_target_scope";
  static constexpr std::string_view written[] = {"AllAttackers", "ProjectileAttackersOnly"};
  static constexpr int absent = 0;
};

// How many rows the law table has.
inline constexpr std::size_t LAW_COUNT =
#define LAW(...) 1 +
#include "ledger/laws.def"
#undef LAW
    0;

// Every law, in the order of the law table.
std::span<const LawInfo> all_laws();

// Reads a law from the parsed ledger: the text at its key through `string` (whose refusals pass
// unchanged), then the variant it selects. An absent entry is an error, never a default.
Result<std::uint8_t> pick_variant(const json::Value& root, const LawInfo& law);

template <class L>
Result<L> pick(const json::Value& root) {
  auto i = pick_variant(root, law_info<L>);
  if (!i.ok()) return std::move(i).take_error();
  return static_cast<L>(*i);
}

}  // namespace skirmosim::state
