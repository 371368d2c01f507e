#pragma once
// The working state of one catalogue load, shared by its steps; none of it survives the load
// except what is moved into the catalogue.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "card/card_db.hpp"
#include "card/convert/buff_table.hpp"
#include "card/convert/convert_context.hpp"
#include "card/load/load_catalogue_steps.hpp"
#include "card/table/raw_card.hpp"

namespace skirmosim::card {

// One action entry of a deploy spawn area: its row, its place in the timetable and the area the
// entry makes.
struct DeploySpawnEntry {
  std::uint16_t row = NO_ROW;
  std::uint8_t index = 0;
  std::string area;
};

// What a converted deploy spawn area hands the worklist.
struct DeploySpawnAttach {
  NamedRefs refs;
  std::vector<DeploySpawnEntry> entries;
};

struct LoadState {
  LoadState(CardDb db, const RawCardsFile& table)
      : db(std::move(db)),
        ctx{table.units, table.projectiles, table.area_effect_objects, this->db.globals} {}

  CardDb db;
  BuffTable buffs;
  ConvertContext ctx;  // borrows the table's maps, which outlive the load
  std::map<std::string, std::string> deploy_areas;
  std::vector<PendingRef> pending;
  std::vector<PendingRef> variant_refs;
  std::vector<IgnoreList> ignore_lists;
  Refusals refused;
  std::set<std::uint16_t> refused_rows;

  void refuse(std::uint16_t row, std::string reason) {
    refused.push_back({row, std::move(reason)});
    refused_rows.insert(row);
  }
};

// Pushes the card and tower rows and gathers their references.
Status load_rows(LoadState& s, std::vector<RawCard> rows);
// Runs the worklist of referenced units over the pending references.
void load_referenced_units(LoadState& s);
// Converts the named area into the row's deploy_spawn_area; the error is the row's whole refusal.
Result<DeploySpawnAttach> attach_deploy_spawn_area(LoadState& s, std::uint16_t row,
                                                   std::string_view name);
// Every clean-up step, in order, down to taking the refused rows out.
void clean_up(LoadState& s);

// Refuses the rows whose hung buffs release a unit that was never loaded, then drops those
// death spawns from the buff table.
void refuse_unloaded_buff_death_spawns(LoadState& s);
// Each immunity list as ascending buff rows, refusing a list that would be ambiguous.
void resolve_immunities(LoadState& s);

}  // namespace skirmosim::card
