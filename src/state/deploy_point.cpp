// Deploy point resolution: where a tapped card actually goes down, rule by rule under the
// placement laws. Computes only; changes no state.

#include "state/battle_state.hpp"

namespace skirmosim::state {

using card::CardDef;
using card::CardKind;
using fixed::add;
using fixed::floor_div;
using fixed::mul;
using fixed::sub;

namespace {

constexpr std::int32_t TILE = fixed::SUBTILE;
constexpr std::int32_t HALF = TILE / 2;

// Flooring puts a point on a tile line into the higher tile: with tiles of 10, 20 gives 25.
Vec2 tile_centre(Vec2 p) {
  return Vec2{add(mul(floor_div(p.x, TILE), TILE), HALF),
              add(mul(floor_div(p.y, TILE), TILE), HALF)};
}

Rect tile_box(Vec2 c) {
  return Rect{Vec2{sub(c.x, HALF), sub(c.y, HALF)}, Vec2{add(c.x, HALF), add(c.y, HALF)}};
}

// Strict comparisons: boxes that share only an edge do not overlap, so a tile may lie flush
// against a tower.
bool overlap(const Rect& a, const Rect& b) {
  return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

struct TowerBox {
  Rect box;
  Vec2 centre;
  bool crown;
};

// The first spell record of a card row, in the fixed order of its spell-bearing blocks.
const card::SpellDef* first_spell_record(const CardDef& d) {
  const std::optional<card::SpellDef>* order[] = {&d.spell,
                                                  &d.death_area_effect,
                                                  &d.deploy_projectile,
                                                  &d.death_projectile,
                                                  &d.deploy_area_effect,
                                                  &d.spawn_area_effect,
                                                  &d.projectile_area};
  for (const auto* o : order)
    if (*o) return &**o;
  if (d.evo) {
    if (d.evo->shield_blast) return &*d.evo->shield_blast;
  }
  if (d.idle_area) return &*d.idle_area;
  if (d.deploy_spawn_area) return &*d.deploy_spawn_area;
  return nullptr;
}

// The shape `depth` links below a shape, following the nested `then` and child records.
const card::SpellShape* nested(const card::SpellShape* s, std::uint8_t depth) {
  // Depth 0 returns the shape itself. A chain that ends before the depth is reached gives null,
  // which callers must test.
  for (std::uint8_t i = 0; i < depth && s; ++i) {
    if (const auto* f = s->get_if<card::SpellShape::Fuse>()) {
      s = &*f->then;
    } else if (const auto* e = s->get_if<card::SpellShape::Echo>()) {
      s = &*e->then;
    } else if (const auto* p = s->get_if<card::SpellShape::PulsingAreaEffect>()) {
      s = p->child ? &**p->child : nullptr;
    } else {
      s = nullptr;
    }
  }
  return s;
}

}  // namespace

Vec2 spell_point(const Spell& s) {
  return std::visit([](const auto& m) { return m.pos; }, s.motion);
}

// Walks the tapped tile column from the tap's row down to row 0 of the side's own frame and
// returns the first tile centre the card may use. The tap's own tile is tried first, so the result
// can be the centre of that tile. Both the deploy check and the point resolution use it, which
// keeps them in agreement.
std::optional<Vec2> BattleState::clamp_spell_tap(std::uint8_t team, std::uint16_t card,
                                                 std::int32_t x, std::int32_t y) const {
  const Arena& a = config.arena;
  const bool red = team == 1;
  const PlacementKind kind = deploy_rule(card);
  const std::vector<Rect> rects = enemy_no_deploy_rects(team);
  const Vec2 own = a.from_frame(red, Vec2{x, y});
  const std::int32_t col = floor_div(own.x, TILE);
  const std::int32_t m0 = floor_div(own.y, TILE);
  if (m0 < 0) return std::nullopt;
  for (std::int32_t m = m0; m >= 0; --m) {
    const Vec2 cand = a.from_frame(red, Vec2{add(mul(col, TILE), HALF), add(mul(m, TILE), HALF)});
    // An unusable tile only moves the walk on to the next row; it does not end it.
    if (!(cand.x > 0 && cand.y > 0 && cand.x < a.width && cand.y < a.height)) continue;
    if (kind == PlacementKind::Anywhere) return cand;
    const std::uint8_t bits = a.touching_bits(cand);
    if (bits & a.bit_water) continue;
    if (kind == PlacementKind::AnywhereButWater) return cand;
    if (bits & a.bit_no_deploy) continue;
    if (a.territory_zone(cand, red, kind, rects) == arena::ZONE_LEGAL) return cand;
  }
  return std::nullopt;
}

// Only tests and moves nothing. True when the tap lies in the river band without touching water,
// as on a bridge, and the tile just past the band in the same column would be legal for the card.
// Such a tap may stay where it is instead of being clamped back.
bool BattleState::bridge_into_open_lane(std::uint8_t team, std::uint16_t card, std::int32_t x,
                                        std::int32_t y) const {
  const Arena& a = config.arena;
  const bool red = team == 1;
  if (x < 0 || y < 0 || x > a.width || y > a.height) return false;
  const Vec2 own = a.from_frame(red, Vec2{x, y});
  // The band is half-open: its lower edge counts as inside, its upper edge does not.
  if (own.y < a.water_y_min || own.y >= a.water_y_max) return false;
  if (a.touching_bits(Vec2{x, y}) & a.bit_water) return false;
  // Half a tile past the band's far edge, in the centre of the tapped column, turned back into
  // world coordinates.
  const Vec2 probe = a.from_frame(
      red, Vec2{add(mul(floor_div(own.x, TILE), TILE), HALF), add(a.water_y_max, HALF)});
  if (!(probe.x > 0 && probe.y > 0 && probe.x < a.width && probe.y < a.height)) return false;
  const PlacementKind kind = deploy_rule(card);
  if (kind == PlacementKind::Anywhere) return true;
  const std::uint8_t bits = a.touching_bits(probe);
  if (bits & a.bit_water) return false;
  if (kind == PlacementKind::AnywhereButWater) return true;
  if (bits & a.bit_no_deploy) return false;
  return a.territory_zone(probe, red, kind, enemy_no_deploy_rects(team)) == arena::ZONE_LEGAL;
}

// The rules run in a fixed order, each starting from the point the one before left: territory
// clamp, tile snap, push off own towers and buildings, then own bottles. A later rule may undo the
// exact place an earlier one chose, so reordering them changes results.
Vec2 BattleState::resolve_point_judged(std::uint8_t team, std::uint16_t card, std::int32_t x,
                                       std::int32_t y, bool keep_line_taps) const {
  const Calib& c = config.calib;
  const Arena& a = config.arena;
  const CardDef& d = row(card);
  const bool red = team == 1;
  const Team side = team_of_index(team);
  const Vec2 tap{x, y};
  Vec2 p = tap;
  if (d.kind == CardKind::Building) {
    // When no placement fits, the raw tap comes back, so this result alone does not tell whether
    // the building can be placed.
    if (auto b = building_placement(team, card, x, y)) return b->centre;
    return tap;
  }
  if (keep_line_taps && ground_line_troop(card)) return tap;
  const PlacementKind kind = deploy_rule(card);
  // True only for a tap refused by territory alone. Taps off the arena, on water or on no-deploy
  // cells are left unmoved, in the same order of tests as the deploy check, which refuses them
  // itself.
  const auto clamp_tests = [&](Vec2 q) {
    if (!(q.x > 0 && q.y > 0 && q.x < a.width && q.y < a.height)) return false;
    if (kind == PlacementKind::Anywhere) return false;
    const std::uint8_t bits = a.touching_bits(q);
    if (bits & a.bit_water) return false;
    if (kind == PlacementKind::AnywhereButWater) return false;
    if (bits & a.bit_no_deploy) return false;
    return a.territory_zone(q, red, kind, enemy_no_deploy_rects(team)) == arena::ZONE_FORBIDDEN;
  };
  if (d.kind == CardKind::Spell && c.illegal_spell_tap == IllegalSpellTap::ClampToLegalEdge &&
      clamp_tests(p))
    if (auto q = clamp_spell_tap(team, card, p.x, p.y)) p = *q;
  if (d.kind == CardKind::Troop &&
      c.illegal_troop_tap == IllegalTroopTap::Client15535ClampToLegalEdge && clamp_tests(p) &&
      !bridge_into_open_lane(team, card, p.x, p.y))
    if (auto q = clamp_spell_tap(team, card, p.x, p.y)) p = *q;
  // The snap also applies to spells that return below without any relocation.
  if (c.placement_tap_snap == TapSnap::TileCentre) p = tile_centre(p);
  const bool spell_as_troop = [&] {
    if (c.placement_spell_as_deploy_taps != SpellAsDeployTaps::TroopRelocation || !d.spell)
      return false;
    const auto* t = d.spell->placement.get_if<card::SpellPlacement::TroopTerritory>();
    return t && !t->on_buildings;
  }();
  if (!(d.kind == CardKind::Troop || spell_as_troop)) return p;

  const auto tile_of = [&](Vec2 q) {
    return c.placement_snap_even == PlacementSnapEven::Absolute ? tile_centre(q)
                                                                : a.snap_placement(red, q, 1);
  };
  // The ring search around a base tile with a reference point; bottles apply in rule 8.
  const auto ring_search = [&](Vec2 base, Vec2 ref,
                               const std::vector<Rect>* bottles) -> std::optional<Vec2> {
    // The rings are walked in the side's own frame, so without the clockwise rule an equal
    // distance goes to the first tile in that side's order.
    const Vec2 b = a.from_frame(red, base);
    std::optional<Vec2> best;
    std::int64_t best_d = 0;
    for (std::int32_t n = 1; n <= 30; ++n) {
      for (std::int32_t i = -n; i <= n; ++i)
        for (std::int32_t j = -n; j <= n; ++j) {
          // Keeps only the border of the square, so ring 1 has 8 tiles and ring 2 has 16; inner
          // tiles were tried in earlier rings.
          if (std::max(i < 0 ? -i : i, j < 0 ? -j : j) != n) continue;
          const Vec2 cand = a.from_frame(red, b + Vec2{mul(i, TILE), mul(j, TILE)});
          const Rect box = tile_box(cand);
          if (a.box_zone(box, red, kind) != arena::ZONE_LEGAL || box_hits_a_building(box)) continue;
          if (bottles) {
            bool hit = false;
            for (const Rect& bb : *bottles) hit = hit || overlap(bb, box);
            if (hit) continue;
          }
          const std::int64_t dd = cand.dist2(ref);
          bool better = !best || dd < best_d;
          if (best && dd == best_d &&
              c.troop_relocation_tie_order == TroopRelocationTieOrder::Client15535ArenaClockwise)
            better = clockwise_before(cand - ref, *best - ref);
          if (better) {
            best = cand;
            best_d = dd;
          }
        }
      // Without the first-ring rule all 30 rings are searched, since a farther ring can hold a
      // nearer tile: from the base's centre a corner of ring 3 is about 4.24 tiles away, a
      // straight tile of ring 4 exactly 4.
      if (best && c.placement_illegal_tap == PlacementIllegalTap::RelocateFirstFittingRing) break;
    }
    return best;
  };

  if (c.placement_troop_tower_taps == TroopTowerTaps::HalfOpenRelocate ||
      c.placement_troop_building_taps == TroopBuildingTaps::AsTowerTap) {
    std::vector<TowerBox> boxes;
    const auto box_of = [&](std::uint32_t i, bool crown) {
      // A footprint of 3 tiles gives a half width of one and a half tiles.
      const std::int32_t half = mul(footprint_tiles(ents.radius[i]), HALF);
      const Vec2 q = ents.pos[i];
      boxes.push_back(
          TowerBox{Rect{Vec2{sub(q.x, half), sub(q.y, half)}, Vec2{add(q.x, half), add(q.y, half)}},
                   q, crown});
    };
    if (c.placement_troop_tower_taps == TroopTowerTaps::HalfOpenRelocate)
      for (const auto& id : towers[team_index(side)])
        if (standing(id)) box_of(id->index, true);
    if (c.placement_troop_building_taps == TroopBuildingTaps::AsTowerTap)
      // The alive column read in place, as the deploy check reads it.
      for (std::uint32_t i = 0; i < ents.len(); ++i)
        if (ents.alive[i] && ents.kind[i] == EntityKind::Building && ents.team[i] == side)
          box_of(i, false);
    // The test uses the whole tile the unit would take, so a tap outside a footprint still hits
    // when its tile reaches in.
    const Vec2 t = tile_of(p);
    const TowerBox* hit = nullptr;
    for (const TowerBox& tb : boxes)
      if (!hit && overlap(tb.box, tile_box(t))) hit = &tb;
    if (hit && c.placement_illegal_tap != PlacementIllegalTap::Refuse) {
      bool pushed = false;
      // Pushes the unit off the box along the axis on which the raw tap lies farther from the
      // centre, not the snapped point. With tiles of 10 and a box from 30 to 60, a push to higher
      // x lands at 65, flush with the edge.
      if (c.placement_tower_tap_push == TowerTapPush::Client16402AxisPush) {
        const std::int32_t dx = sub(tap.x, hit->centre.x);
        const std::int32_t dy = sub(tap.y, hit->centre.y);
        // Widened before the negation, because the lowest 32-bit value has no positive
        // counterpart.
        const std::int64_t adx = dx < 0 ? -std::int64_t{dx} : dx;
        const std::int64_t ady = dy < 0 ? -std::int64_t{dy} : dy;
        // Subtracting 1 puts a value on a tile line into the lower tile, unlike tile_centre: with
        // tiles of 10, 20 gives 15 and 21 gives 25.
        const auto centre_of = [](std::int32_t v) {
          return add(mul(floor_div(sub(v, 1), TILE), TILE), HALF);
        };
        Vec2 q;
        bool along_x = false;
        if (adx > ady) {
          along_x = true;
          q.x = dx > 0 ? add(hit->box.max.x, HALF) : sub(hit->box.min.x, HALF);
        } else if (adx < ady) {
          q.y = dy > 0 ? add(hit->box.max.y, HALF) : sub(hit->box.min.y, HALF);
        } else if (dx < 0 && dy > 0) {
          // Equal offsets need a fixed choice. Toward lower x and higher y the push goes along x;
          // the other diagonals go along y, and a tap on the exact centre goes to lower y.
          along_x = true;
          q.x = sub(hit->box.min.x, HALF);
        } else {
          q.y = (dx >= 0 && dy > 0) ? add(hit->box.max.y, HALF) : sub(hit->box.min.y, HALF);
        }
        if (along_x) {
          q.y = centre_of(tap.y);
        } else {
          q.x = centre_of(tap.x);
        }
        const Rect box = tile_box(q);
        // The push counts only if its tile is legal and free; otherwise the ring search picks a
        // tile near the raw tap.
        if (a.box_zone(box, red, kind) == arena::ZONE_LEGAL && !box_hits_a_building(box)) {
          p = q;
          pushed = true;
        }
      }
      if (!pushed)
        if (auto r = ring_search(t, tap, nullptr)) p = *r;
    }
  }

  if (c.placement_live_bottle_taps == LiveBottleTaps::Client16402Relocate) {
    std::vector<Rect> bottles;
    for (const Spell& s : spells) {
      if (s.team != side) continue;
      // Only a spell of the same side, now in a fuse motion and whose shape at its current depth
      // is a fuse with a positive time, blocks a tile.
      if (!std::holds_alternative<motion::Fuse>(s.motion)) continue;
      const card::SpellDef* rec = first_spell_record(row(s.card));
      const card::SpellShape* shape = rec ? nested(&rec->shape, s.depth) : nullptr;
      const auto* fuse = shape ? shape->get_if<card::SpellShape::Fuse>() : nullptr;
      if (!fuse || fuse->fuse_ms <= 0) continue;
      bottles.push_back(tile_box(tile_of(spell_point(s))));
    }
    if (!bottles.empty()) {
      // Starts from the point after the tower rule, whose ring search ignored bottles and may have
      // chosen a bottle's tile.
      const Rect mine = tile_box(tile_of(p));
      bool hit = false;
      for (const Rect& b : bottles) hit = hit || overlap(b, mine);
      if (hit && c.placement_illegal_tap != PlacementIllegalTap::Refuse)
        if (auto r = ring_search(tile_of(p), p, &bottles)) p = *r;
    }
  }
  return p;
}

}  // namespace skirmosim::state
