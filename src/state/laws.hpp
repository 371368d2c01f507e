#pragma once
// Every law of the ledger: one small enumeration per rule question, with its ledger table.

#include <span>

#include "json/value.hpp"
#include "state/law_table.hpp"
#include "state/laws_combat.hpp"
#include "state/laws_economy.hpp"
#include "state/laws_formation.hpp"
#include "state/laws_match.hpp"
#include "state/laws_movement.hpp"
#include "state/laws_placement.hpp"
#include "state/laws_spawner.hpp"
#include "state/laws_status.hpp"
#include "state/laws_targeting.hpp"
#include "state/ledger.hpp"

namespace skirmosim::state {

// All 356 laws, grouped by ledger section.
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
