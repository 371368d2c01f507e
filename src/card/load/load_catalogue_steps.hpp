#pragma once
// The steps of the catalogue loader and the working state they share. Each step is a function of
// its own, so that it can be run alone on a catalogue built by hand.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "card/card_db.hpp"
#include "card/table/raw_card.hpp"
#include "core/result.hpp"
#include "json/value.hpp"

namespace skirmosim::card {

// The names a converted row or object makes, with the role each plays.
using NamedRefs = std::vector<std::pair<UnitUse, std::string>>;

// A reference of a pushed row, waiting for the worklist.
struct PendingRef {
  std::string name;
  UnitUse use;
  std::uint16_t row = NO_ROW;
  bool operator==(const PendingRef&) const = default;
};

// A row the loader refuses, with why. A row may be refused more than once.
struct Refusal {
  std::uint16_t row = NO_ROW;
  std::string reason;
  bool operator==(const Refusal&) const = default;
};
using Refusals = std::vector<Refusal>;

// A pushed row's immunity list, by card-table buff names.
struct IgnoreList {
  std::uint16_t row = NO_ROW;
  std::vector<std::string> names;
};

// ---- the table's own sections ----

// The crown towers read when a card table lacks one of them: a KingTower and a PrincessTower.
std::string_view fallback_towers_json();

// The table's rarity entries in key order; an empty map gives the shipped rarity rows.
Result<std::vector<RarityRow>> load_rarities(const RawMap<RawRarity>& rarities);
// The Mirror and clone globals; a name that is absent stays absent.
Result<CardGlobals> load_globals(const RawMap<json::Value>& globals);
// Card name -> the name of its deploy area effect, for the cards (not towers) that have one.
std::map<std::string, std::string> deploy_area_map(const std::vector<RawCard>& cards);

// The references reordered so that the objects a row carries (its death projectile and areas)
// come first, each group in its given order.
NamedRefs table_needs_first(NamedRefs refs);

// ---- clean-up and variants ----

// How the clean-up names a kind of unit reference in its texts.
std::string_view unit_ref_label(UnitRefTag tag);

// A tethered pair: the second summon gets the monster's ability, both pointing at each other.
void pair_tethers(CardDb& db);
// A death bomb: a summon-only row that carries a spell.
inline bool is_death_bomb(const CardDef& d) { return d.summon_only && d.spell.has_value(); }
// A death bomb may only be released as a death spawn (or dropped by a lane switch).
void refuse_death_bombs(const CardDb& db, Refusals& refused);
// Refuses, to a fixpoint, every row that puts down a refused or unresolved row.
void spread_refusals(const CardDb& db, Refusals& refused);
// Clears the refused rows' references and names; card and tower rows go to skipped_cards.
void take_out_refused(CardDb& db, const Refusals& refused);
// Resolves the variant options set aside by the card rows, then checks each variant card.
void load_variants(CardDb& db, const std::vector<PendingRef>& variant_refs);

// ---- enchant targets ----

// Each enchanting row's multipliers per attacking row and its excluded rows, from the names
// it holds and the card table's units and projectiles.
void fill_enchant_tables(CardDb& db, const RawMap<json::Value>& units,
                         const RawMap<json::Value>& projectiles);

}  // namespace skirmosim::card
