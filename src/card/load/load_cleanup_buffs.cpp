// The clean-up steps that read the load's buff table: buffs whose carriers release units, and
// immunity lists by buff name. Then the whole clean-up in its order.

#include <algorithm>

#include "card/load/load_catalogue_state.hpp"

namespace skirmosim::card {

namespace {

// True when the buff releases a unit on death but that unit never got a row number.
bool unloaded_death_spawn(const BuffDef& b) {
  return b.death_spawn && b.death_spawn->unit == NO_ROW;
}

}  // namespace

// First refuses the rows that hang such a buff, then removes the dead reference from the buff
// itself. The order matters: once the death spawn is reset, the carriers could no longer be
// recognised.
void refuse_unloaded_buff_death_spawns(LoadState& s) {
  for (std::size_t i = 0; i < s.db.rows.size(); ++i) {
    const auto r = static_cast<std::uint16_t>(i);
    if (s.refused_rows.contains(r)) continue;
    for (std::uint16_t b : s.db.rows[i].hung_buffs()) {
      if (b >= s.buffs.size() || !unloaded_death_spawn(s.buffs.row(b))) continue;
      s.refuse(r, "buff " + s.buffs.joined_names(b) +
                      " releases a unit when its carrier dies, and that unit was not loaded for "
                      "this card; not simulated");
      break;
    }
  }
  for (std::size_t b = 0; b < s.buffs.size(); ++b) {
    BuffDef& def = s.buffs.row_mut(static_cast<std::uint16_t>(b));
    if (unloaded_death_spawn(def)) def.death_spawn.reset();
  }
}

// One buff row may be interned under several names. It counts as ignored only when all of them are
// listed: for a row named A and B, a list of A alone refuses the card, while A and B together give
// one id.
void resolve_immunities(LoadState& s) {
  for (const IgnoreList& list : s.ignore_lists) {
    if (s.refused_rows.contains(list.row)) continue;
    const auto& names = list.names;
    auto listed = [&names](const std::string& n) {
      return std::find(names.begin(), names.end(), n) != names.end();
    };
    std::vector<std::uint16_t> ids;
    std::string pending;
    for (const std::string& name : names) {
      for (std::size_t i = 0; i < s.buffs.size(); ++i) {
        const auto b = static_cast<std::uint16_t>(i);
        const auto& interned = s.buffs.names(b);
        if (std::find(interned.begin(), interned.end(), name) == interned.end()) continue;
        auto other = std::find_if_not(interned.begin(), interned.end(), listed);
        if (other == interned.end()) {
          // The same row is met once for each of its listed names, so repeats are dropped.
          if (std::find(ids.begin(), ids.end(), b) == ids.end()) ids.push_back(b);
        } else {
          pending = "IgnoreBuff " + name + " shares its row with " + *other +
                    "; the immunity would be ambiguous";
        }
      }
    }
    if (!pending.empty()) {
      s.refuse(list.row, std::move(pending));
      continue;
    }
    std::sort(ids.begin(), ids.end());
    s.db.row_mut(list.row).ignore_buffs = std::move(ids);
  }
}

// The order is binding. Buff rows are copied into the catalogue after their dead references are
// reset and before unit references are read, and refusals spread before refused rows are taken
// out, since clearing references would hide the dependencies.
void clean_up(LoadState& s) {
  pair_tethers(s.db);
  refuse_unloaded_buff_death_spawns(s);
  resolve_immunities(s);
  // Unit references of buff death spawns are read through the catalogue's own buff rows.
  s.db.buffs = s.buffs.rows();
  refuse_death_bombs(s.db, s.refused);
  spread_refusals(s.db, s.refused);
  // The two steps above add to the list alone, so the set is brought level with it here.
  for (const Refusal& f : s.refused) s.refused_rows.insert(f.row);
  take_out_refused(s.db, s.refused);
}

}  // namespace skirmosim::card
