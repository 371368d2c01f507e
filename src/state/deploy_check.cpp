// The deploy check: may a side play a hand slot at a point now. The validating and the acting
// paths both ask it, so they cannot disagree. The first failing step decides.

#include "state/battle_state.hpp"

namespace skirmosim::state {

using card::CardDef;
using card::CardKind;
using fixed::add;
using fixed::mul;

// The order of the tests decides. A row with both spawn_pathfind and can_deploy_on_enemy_side gets
// the water-only rule before its kind is looked at, so even a troop row with both flags skips the
// territory test. A row that is neither troop nor building and has no spell record may go
// anywhere.
PlacementKind BattleState::deploy_rule(std::uint16_t card) const {
  const CardDef& d = row(card);
  if (d.spawn_pathfind && d.can_deploy_on_enemy_side) return PlacementKind::AnywhereButWater;
  if (d.kind == CardKind::Troop) return PlacementKind::TroopTerritory;
  if (d.kind == CardKind::Building) return PlacementKind::Building;
  if (!d.spell) return PlacementKind::Anywhere;
  const auto& pl = d.spell->placement;
  if (pl.is<card::SpellPlacement::Anywhere>()) return PlacementKind::Anywhere;
  if (pl.is<card::SpellPlacement::TroopTerritory>()) return PlacementKind::TroopTerritory;
  // Reached by spells whose placement is neither of the two above; only the calibration decides
  // whether water refuses them.
  return config.calib.spawning_spell_water == SpawnWaterRule::RefuseTouchingWater
             ? PlacementKind::AnywhereButWater
             : PlacementKind::Anywhere;
}

namespace {
// A spell placed under troop territory counts only when it may not go on buildings, so a spell
// with on_buildings set skips the free-spot test and the troop relocation.
bool troop_placed_spell(const CardDef& d) {
  if (!d.spell) return false;
  const auto* t = d.spell->placement.get_if<card::SpellPlacement::TroopTerritory>();
  return t && !t->on_buildings;
}
}  // namespace

bool BattleState::needs_free_spot(std::uint16_t card) const {
  const CardDef& d = row(card);
  return !d.spell || troop_placed_spell(d);
}

// A second summon counts only when it names a unit and has at least one member, so a leftover
// entry with count 0 does not stop a row from being a line. Rows with an explicit member list or a
// flying height above 0 are not lines.
bool BattleState::ground_line_troop(std::uint16_t card) const {
  const CardDef& d = row(card);
  const auto& s = d.formation.second_summon;
  const bool usable_second = s && s->unit != card::NO_ROW && s->count >= 1;
  return d.kind == CardKind::Troop && d.formation.summon_width != 0 && !usable_second &&
         d.count >= 2 && !d.summon_members && d.flying_height <= 0;
}

DeployCheck BattleState::check_deploy_slot(std::uint8_t team, std::size_t slot, std::int32_t x,
                                           std::int32_t y) const {
  const Calib& c = config.calib;
  const Arena& a = config.arena;
  const Team side = team_of_index(team);
  const bool red = side == Team::Red;
  // A negative lockout is raised to 0 before the cast; cast directly it would wrap to a huge tick
  // and lock the side out. The tick equal to the limit already passes.
  const std::uint32_t until = static_cast<std::uint32_t>(std::max(c.deploy_lockout_ticks, 0));
  if (tick < until) return DeployError::too_early(tick, until);
  if (outcome || tiebreak_frozen()) return DeployError::of(DeployErrorKind::GameOver);
  const auto resolved = resolve_play(team, slot);
  if (!resolved.ok()) return resolved.error();
  const Play& play = resolved.value();
  std::int32_t pending = 0;
  // The queue counts only while commands are not being run. During the run a queued deploy must
  // not be refused as its own duplicate or charged twice for its cost.
  if (!running_commands) {
    for (const PendingCommand& cmd : commands) {
      if (cmd.team != side) continue;
      // The match is on the card held in the hand, not on play.card, the row the rules below are
      // asked about.
      if (const auto* dep = cmd.kind.as_deploy(); dep && dep->card == play.hand_card)
        return DeployError::of(DeployErrorKind::CardPending);
    }
    // Every queued command of the side adds its cost, not only deploys. With 3 queued and a card
    // costing 4, the side needs 7.
    for (const PendingCommand& cmd : commands)
      if (cmd.team == side) pending = add(pending, cmd.cost);
  }
  const std::int32_t need = add(play.cost, pending);
  const PlayerState& p = player(side);
  // Taken wide: without a cap to bound it, the unit may be near 2^62, a card's cost times it not.
  if (fixed::i128{p.mana} < fixed::i128{need} * mana_unit)
    return DeployError::not_enough_elixir(p.mana / mana_unit, need);

  const CardDef& d = row(play.card);
  const PlacementKind kind = deploy_rule(play.card);
  const std::vector<Rect> rects = enemy_no_deploy_rects(team);
  // The arena's border lines themselves are refused: x = 0 and x = width both fail.
  if (x <= 0 || y <= 0 || x >= a.width || y >= a.height)
    return DeployError::of(DeployErrorKind::OutOfArena);
  const Vec2 tap{x, y};
  if (kind != PlacementKind::Anywhere) {
    const std::uint8_t bits = a.touching_bits(tap);
    if (bits & a.bit_water) return DeployError::of(DeployErrorKind::Water);
    // The water-only rule ends with the water test above; no-deploy cells and territory bind the
    // remaining kinds.
    if (kind != PlacementKind::AnywhereButWater) {
      if (bits & a.bit_no_deploy) {
        if (d.kind == CardKind::Troop &&
            c.placement_troop_tower_taps == TroopTowerTaps::HalfOpenRelocate) {
          bool refuse = false;
          // Half-open bounds: a tap on a king block's min edge is inside and refused, one on its
          // max edge is outside and goes on to the cell scan.
          for (const Rect& k : a.king_blocks)
            refuse = refuse || (x >= k.min.x && x < k.max.x && y >= k.min.y && y < k.max.y);
          // The half cells the point touches: both on a cell line.
          const std::int32_t cell = a.cell;
          const std::int32_t c1 = fixed::floor_div(x, cell);
          const std::int32_t r1 = fixed::floor_div(y, cell);
          // A point on a cell line touches the cells on both sides. With cells of 100, x = 300
          // gives columns 2 and 3, while x = 350 gives column 3 alone.
          const std::int32_t c0 = x % cell == 0 ? c1 - 1 : c1;
          const std::int32_t r0 = y % cell == 0 ? r1 - 1 : r1;
          for (std::int32_t cc = c0; cc <= c1 && !refuse; ++cc)
            for (std::int32_t rr = r0; rr <= r1 && !refuse; ++rr) {
              // A tap near the border can name a neighbour outside the grid; it is skipped before
              // cell_bits is asked about it.
              if (cc < 0 || rr < 0 || cc >= a.cols || rr >= a.rows) continue;
              if (!(a.cell_bits(cc, rr) & a.bit_no_deploy)) continue;
              const Vec2 ctr = a.half_to_subtile_center(cc, rr);
              bool in_king = false;
              for (const Rect& k : a.king_blocks)
                in_king = in_king || (ctr.x >= k.min.x && ctr.x <= k.max.x && ctr.y >= k.min.y &&
                                      ctr.y <= k.max.y);
              // One touched no-deploy cell centred outside every king block refuses the tap. A tap
              // on a king block's max edge can pass, since the blocked cells it touches have their
              // centres inside.
              refuse = !in_king;
            }
          if (refuse) return DeployError::of(DeployErrorKind::NoDeploy);
        } else {
          return DeployError::of(DeployErrorKind::NoDeploy);
        }
      }
      const std::uint8_t zone = a.territory_zone(tap, red, kind, rects);
      if (zone == arena::ZONE_FORBIDDEN) {
        // A forbidden tap still passes when the calibration would move it to a legal tile. These
        // conditions must match the clamping in resolve_point_judged, or a play would be accepted
        // here and then left where it may not stand.
        bool rescued = false;
        if (d.kind == CardKind::Spell && c.illegal_spell_tap == IllegalSpellTap::ClampToLegalEdge)
          rescued = clamp_spell_tap(team, play.card, x, y).has_value();
        if (d.kind == CardKind::Troop &&
            c.illegal_troop_tap == IllegalTroopTap::Client15535ClampToLegalEdge)
          rescued = bridge_into_open_lane(team, play.card, x, y) ||
                    clamp_spell_tap(team, play.card, x, y).has_value();
        if (!rescued) return DeployError::of(DeployErrorKind::OutOfTerritory);
      } else if (zone == arena::ZONE_OFF_ARENA) {
        return DeployError::of(DeployErrorKind::OutOfArena);
      } else if (zone == arena::ZONE_WATER) {
        return DeployError::of(DeployErrorKind::Water);
      } else if (zone == arena::ZONE_NO_DEPLOY) {
        return DeployError::of(DeployErrorKind::NoDeploy);
      }
    }
  }
  // Buildings leave here: building_placement alone decides whether they fit, so the free-spot scan
  // below is not run for them.
  if (d.kind == CardKind::Building) {
    if (!building_placement(team, play.card, x, y))
      return DeployError::of(DeployErrorKind::Occupied);
    return std::nullopt;
  }
  // The free-spot test judges the point after relocation, so a tap on a tower that the rules push
  // aside is not refused as occupied.
  Vec2 judged = tap;
  const bool as_troop = d.kind == CardKind::Troop ||
                        (c.placement_spell_as_deploy_taps == SpellAsDeployTaps::TroopRelocation &&
                         troop_placed_spell(d));
  const bool relocation = c.placement_troop_tower_taps == TroopTowerTaps::HalfOpenRelocate ||
                          c.placement_troop_building_taps == TroopBuildingTaps::AsTowerTap ||
                          c.placement_live_bottle_taps == LiveBottleTaps::Client16402Relocate;
  // The last argument is false for ground line troops, so the early return that keeps their tap
  // does not fire and they too are judged at the relocated point.
  if (as_troop && relocation)
    judged = resolve_point_judged(team, play.card, x, y, !ground_line_troop(play.card));
  if (needs_free_spot(play.card)) {
    // The alive column read in place: a deploy check asks every row, and the live range's
    // step is not inlined here.
    for (std::uint32_t i = 0; i < ents.len(); ++i) {
      if (!ents.alive[i] || ents.kind[i] == EntityKind::Troop) continue;
      const std::optional<Team> king =
          ents.kind[i] == EntityKind::KingTower ? std::optional<Team>(ents.team[i]) : std::nullopt;
      const Shape fp = a.building_shape(config.footprint_model, ents.pos[i], ents.radius[i], king);
      // With a disc radius of 0 this asks whether the point itself lies in the footprint; the
      // unit's own size plays no part.
      if (fp.covers_disc(judged.x, judged.y, 0)) return DeployError::of(DeployErrorKind::Occupied);
    }
  }
  return std::nullopt;
}

}  // namespace skirmosim::state
