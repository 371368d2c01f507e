/*
 * Builds small tables of per-mechanic unit state from a battle. Each query gives rows_of a filter
 * and a row maker, and rows_of runs both over one view per live slot. Some filters look at the
 * unit's present state, such as being hidden or mounted; others ask whether its card has the
 * mechanic at all, so those list idle units too.
 */
#include "state/mechanic_queries.hpp"

#include "core/fault.hpp"
#include "core/fixed.hpp"
#include "state/view.hpp"

namespace skirmosim::state {

namespace {

// Rows of the live slots whose view passes `keep`, in ascending slot order.
template <class Row, class Keep, class Make>
std::vector<Row> rows_of(const BattleState& s, Keep keep, Make make) {
  std::vector<Row> rows;
  for (const std::uint32_t i : s.ents.live_indices()) {
    const EntityView v = view(s, i);
    if (keep(v)) rows.push_back(make(v, i));
  }
  return rows;
}

}  // namespace

std::vector<std::int64_t> hidden_uids(const BattleState& s) {
  return rows_of<std::int64_t>(
      s, [](const EntityView& v) { return v.hidden; },
      [](const EntityView& v, std::uint32_t) { return v.uid(); });
}

// Selected by card, so a spawner between waves still has a row.
std::vector<SpawnerRow> spawner_states(const BattleState& s) {
  return rows_of<SpawnerRow>(
      s, [&](const EntityView& v) { return s.row(v.card).spawner.has_value(); },
      [](const EntityView& v, std::uint32_t) {
        return SpawnerRow{v.uid(), v.spawn_ms, v.spawn_wave_left};
      });
}

// Lists the units that carry an enchant; enchant_timers lists the units whose card gives one.
std::vector<EnchantRow> enchant_states(const BattleState& s) {
  return rows_of<EnchantRow>(
      s, [](const EntityView& v) { return v.enchant.has_value(); },
      [&](const EntityView& v, std::uint32_t) {
        // The source is turned into a protocol uid, so the row can be matched with other rows
        // without knowing slots.
        return EnchantRow{v.uid(), protocol_uid(s, v.enchant->source), v.enchant->count,
                          v.enchant->finish_ms};
      });
}

std::vector<EnchantTimerRow> enchant_timers(const BattleState& s) {
  return rows_of<EnchantTimerRow>(
      s, [&](const EntityView& v) { return s.row(v.card).enchant.has_value(); },
      [&](const EntityView& v, std::uint32_t i) {
        // The picks are kept in a table beside the view, which is why this row maker needs the
        // slot number as well.
        return EnchantTimerRow{v.uid(), v.enchant_state, v.enchant_ms,
                               fixed::narrow<std::uint32_t>(s.ents.enchant_picks.at(i).size())};
      });
}

std::vector<ChargeRow> charge_states(const BattleState& s) {
  return rows_of<ChargeRow>(
      s, [&](const EntityView& v) { return s.row(v.card).charge.has_value(); },
      [](const EntityView& v, std::uint32_t) {
        return ChargeRow{v.uid(), v.charged, v.charge_progress};
      });
}

std::vector<HideRow> hide_states(const BattleState& s) {
  return rows_of<HideRow>(
      s, [&](const EntityView& v) { return s.row(v.card).hide.has_value(); },
      [](const EntityView& v, std::uint32_t) {
        // The hide state goes out as its plain enumerator value, so reordering that enumeration
        // changes what readers see.
        return HideRow{v.uid(), static_cast<std::uint8_t>(v.hide), v.hide_ms};
      });
}

std::vector<RiderRow> rider_states(const BattleState& s) {
  return rows_of<RiderRow>(
      s, [](const EntityView& v) { return v.mount.has_value(); },
      [&](const EntityView& v, std::uint32_t) {
        // The mount reference holds a slot; a second view of that slot gives its uid.
        return RiderRow{v.uid(), view(s, v.mount->index).uid()};
      });
}

std::vector<CloneRow> clone_states(const BattleState& s) {
  // A unit that is not a clone is still listed while its grounded time runs.
  return rows_of<CloneRow>(
      s, [](const EntityView& v) { return v.cloned || v.grounded_ms > 0; },
      [](const EntityView& v, std::uint32_t) {
        return CloneRow{v.uid(), v.cloned, v.grounded_ms};
      });
}

std::vector<DebugUnitRow> debug_units(const BattleState& s) {
  const std::int32_t cell = s.arena().cell;
  return rows_of<DebugUnitRow>(
      s, [](const EntityView& v) { return v.kind == EntityKind::Troop; },
      [&](const EntityView& v, std::uint32_t) {
        // Tested per troop, so a board without troops gives an empty list whatever the cell size
        // is.
        require(cell > 0, "the arena's cell size is not positive");
        DebugUnitRow r{v.uid(), v.name, v.pos, v.deploy_ms, v.speed, {}};
        r.route_cells.reserve(v.route.size());
        // For a positive cell, rounding down is the Euclidean division.
        for (const Vec2 p : v.route)
          r.route_cells.push_back({fixed::floor_div(p.x, cell), fixed::floor_div(p.y, cell)});
        return r;
      });
}

}  // namespace skirmosim::state
