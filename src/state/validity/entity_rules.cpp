// The entity members as the rules write them: counters and sequence numbers that agree with the
// table's rows, stamps against the clock, hits and hitpoints of the row at its level, references
// into the table, points near the arena, pushback ladders and spawner waves of the row's card.

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "movement/move16402.hpp"
#include "state/setup_check.hpp"
#include "state/snapshot/load_checks.hpp"
#include "state/validity/bounds.hpp"
#include "state/validity/entity_checks.hpp"
#include "state/validity/holds.hpp"
#include "state/validity/refusal.hpp"

namespace skirmosim::state::validity::entity_checks {

namespace {

constexpr std::int64_t U32_TOP = std::numeric_limits<std::uint32_t>::max();

// The multiplier the row's values are made with at the unit's level: a crown tower's own ladder
// for its hitpoints and hit unless the towers climb the card ladder, else the card's.
Result<std::int32_t> level_pct(const BattleCore& s, std::uint32_t i, const TowerPercents* tower) {
  const Entities& e = s.ents;
  if (tower && is_crown_tower(e.kind[i]) && s.calib().tower_ladder != TowerLadder::CommonCardLadder)
    return tower_multiplier(s.calib(), *tower, e.kind[i] == EntityKind::KingTower, e.level[i]);
  return s.cards().level_multiplier(e.card[i], e.level[i]);
}

// The largest multiplier of the levels the row has.
std::int32_t top_pct(const BattleCore& s, std::uint16_t r) {
  const card::CardDb& cards = s.cards();
  const card::RarityRow* rarity = cards.rarity_of(cards.row(r));
  std::int32_t most = 100;
  if (!rarity) return most;
  for (std::int64_t k = 1; k <= rarity->level_count; ++k)
    if (auto pct = cards.level_multiplier(r, static_cast<std::int32_t>(rarity->relative_level + k));
        pct.ok())
      most = std::max(most, pct.value());
  return most;
}

// `what` says what the range is, asked only for a refusal.
template <class What>
Status between(const Name& m, std::int64_t v, std::int64_t lo, std::int64_t hi, What what) {
  if (v < lo || v > hi)
    return refuse(m, str(v) + " is not between " + str(lo) + " and " + str(hi) + ", " + what());
  return {};
}

// The least and most a value scaled from `base` by `pct` percent is written as: none (a unit
// whose hit or death blast the rules take away) or the scaled value.
std::pair<std::int64_t, std::int64_t> none_or(std::int32_t base, std::int32_t pct) {
  const std::int64_t v = std::int64_t{base} * pct / 100;
  return {std::min<std::int64_t>(v, 0), std::max<std::int64_t>(v, 0)};
}

template <class Key>
Status distinct_live(const Entities& e, const char* column, Key key) {
  std::vector<std::pair<std::uint64_t, std::uint32_t>> keys;
  for (std::uint32_t i : e.live_indices()) keys.emplace_back(key(i), i);
  std::sort(keys.begin(), keys.end());
  for (std::size_t k = 1; k < keys.size(); ++k)
    if (keys[k].first == keys[k - 1].first)
      return refuse(entry(column, keys[k].second),
                    "is the number of the live unit in slot " + str(keys[k - 1].second) + " too");
  return {};
}

}  // namespace

// Each creation numbers the row it makes with the counter and counts on, so the counter is one
// past the largest number a row holds (a row keeps its number until a later creation takes it);
// per side, past the largest a row of the side holds. A tick makes a unit in a new row or a free
// one: no more than the table holds slots, and as many again in the rows its deaths free, as a
// reset's fallen towers free theirs for its scripted units. The counters grow no faster than that
// a tick; the ceiling keeps a tick's worth of room below the 32-bit top for a battle old enough
// to have come near it.
Status counters(const BattleCore& s) {
  constexpr std::uint32_t A_TICK = 2 * static_cast<std::uint32_t>(snapshot::MAX_SLOTS);
  constexpr std::uint32_t CEILING = std::numeric_limits<std::uint32_t>::max() - A_TICK;
  const Entities& e = s.ents;
  // A load takes no larger table: a reset's scripted units may not make one.
  if (e.len() > snapshot::MAX_SLOTS) return snapshot::table_too_long(e.len());
  const std::int64_t most = (std::int64_t{s.tick} + 1) * A_TICK;
  const auto check = [&](const Name& m, std::uint32_t v) {
    if (v > CEILING) return refuse(m, str(v) + " is past any battle's");
    if (v > most)
      return refuse(m, str(v) + " is more creations than " + str(s.tick + std::int64_t{1}) +
                           " ticks make, " + str(A_TICK) + " a tick at most");
    return Status{};
  };
  SK_TRY(check("ents.creation_counter", e.creation_counter));
  for (std::size_t t = 0; t < 2; ++t) SK_TRY(check(at("ents.team_counter", t), e.team_counter[t]));
  std::int64_t last = -1;
  std::array<std::int64_t, 2> side_last{-1, -1};
  for (std::size_t i = 0; i < e.len(); ++i) {
    last = std::max<std::int64_t>(last, e.creation_seq[i]);
    auto& l = side_last[team_index(e.team[i])];
    l = std::max<std::int64_t>(l, e.team_seq[i]);
  }
  if (e.creation_counter != last + 1)
    return refuse("ents.creation_counter", str(e.creation_counter) +
                                               " is not one past the largest creation_seq " +
                                               str(last) + " of the table's rows");
  for (std::size_t t = 0; t < 2; ++t)
    if (e.team_counter[t] < side_last[t] + 1)
      return refuse(at("ents.team_counter", t), str(e.team_counter[t]) +
                                                    " is not past the team_seq " +
                                                    str(side_last[t]) + " of a row of its side");
  return {};
}

// A live unit's numbers are its own: no two live units share one.
Status sequence_numbers(const BattleCore& s) {
  const Entities& e = s.ents;
  SK_TRY(distinct_live(e, "creation_seq", [&](std::uint32_t i) { return e.creation_seq[i]; }));
  return distinct_live(e, "team_seq", [&](std::uint32_t i) {
    return std::uint64_t{team_index(e.team[i])} << 32 | e.team_seq[i];
  });
}

// Stamps of what happened, against the clock: made at the clock, revealed, landed or set to burst
// a tick after the clock at most, acquirable seven ticks after its making at most; due stamps a
// card duration ahead at most.
Status stamps(const BattleCore& s) {
  const Entities& e = s.ents;
  const Bounds b(s);
  const std::int64_t next = std::int64_t{s.tick} + 1;
  const auto by_next = [&](const char* column, std::uint32_t i, std::uint32_t v) {
    if (v > next)
      return refuse(entry(column, i),
                    str(v) + " is later than the tick after the battle's tick " + str(s.tick));
    return Status{};
  };
  // Under the 2026 model a plan is stamped with the obstacles' signature, else with its tick.
  const bool planned_at_ticks =
      s.config.path_model != static_cast<std::uint8_t>(PathModel::Oracle2026);
  for (std::uint32_t i : e.live_indices()) {
    SK_TRY(b.past(entry("spawn_tick", i), e.spawn_tick[i]));
    if (planned_at_ticks) SK_TRY(b.past(entry("last_plan_tick", i), e.last_plan_tick[i]));
    SK_TRY(by_next("reveal_from", i, e.reveal_from[i]));
    SK_TRY(by_next("landed_at", i, e.landed_at[i]));
    SK_TRY(by_next("kamikaze_from", i, e.kamikaze_from[i]));
    if (std::int64_t{e.acquirable_from[i]} > std::int64_t{e.spawn_tick[i]} + 7)
      return refuse(entry("acquirable_from", i),
                    str(e.acquirable_from[i]) +
                        " is more than 7 ticks after the unit's making at " + str(e.spawn_tick[i]));
    SK_TRY(b.ahead(entry("idle_back", i), e.idle_back[i]));
    SK_TRY(b.ahead(entry("dash_mark", i), e.dash_mark[i]));
    if (e.lane_window_end[i] != U32_TOP)
      SK_TRY(b.ahead(entry("lane_window_end", i), e.lane_window_end[i]));
  }
  return {};
}

// A unit's hit and death blast are its row's at a level the row has: the make, the rebind and the
// level-up write them so, and buffs and rage scale them where they are read; a death blast may be
// spent. A crown tower's hit climbs its own ladder to its level.
Status hits(const BattleCore& s) {
  const Entities& e = s.ents;
  std::vector<std::int32_t> top(s.cards().rows.size(), -1);  // per row, once asked
  for (std::uint32_t i : e.live_indices()) {
    const std::uint16_t r = e.card[i];
    const card::CardDef& d = s.row(r);
    if (top[r] < 0) top[r] = top_pct(s, r);
    std::int32_t pct = top[r];
    const bool own_ladder =
        is_crown_tower(e.kind[i]) && s.calib().tower_ladder != TowerLadder::CommonCardLadder;
    if (own_ladder) {
      const auto t = level_pct(s, i, &s.calib().tower_dmg_pct);
      if (!t.ok()) return refuse_as(entry("level", i), t.error());
      pct = t.value();
    }
    const auto [lo, hi] = none_or(d.damage, pct);
    SK_TRY(between(entry("damage", i), e.damage[i], lo, hi, [&] {
      return "the hit of the " + d.name +
             (own_ladder ? " at level " + str(e.level[i]) : std::string(" at its top level"));
    }));
    const auto [dlo, dhi] = none_or(d.death_damage, top[r]);
    SK_TRY(between(entry("death_damage", i), e.death_damage[i], dlo, dhi,
                   [&] { return "the death damage of the " + d.name + " at its top level"; }));
  }
  return {};
}

// The most hitpoints a unit is made or rebuilt with: a row's at the unit's level (a unit keeps
// them when it becomes another row at that level), a crown tower's, or a clone's.
Status max_hp(const BattleCore& s) {
  const Entities& e = s.ents;
  std::vector<std::pair<std::int32_t, std::int64_t>> most;  // per level met
  const auto most_at = [&](std::int32_t level) {
    for (const auto& [l, m] : most)
      if (l == level) return m;
    std::int64_t m = 0;
    const auto& rows = s.cards().rows;
    for (std::uint16_t r = 0; r < rows.size(); ++r)
      if (auto pct = s.cards().level_multiplier(r, level); pct.ok())
        m = std::max(m, std::int64_t{rows[r].hitpoints} * pct.value() / 100);
    most.emplace_back(level, m);
    return m;
  };
  for (std::uint32_t i : e.live_indices()) {
    std::int64_t top = most_at(e.level[i]);
    if (is_crown_tower(e.kind[i]))
      if (auto pct = level_pct(s, i, &s.calib().tower_hp_pct); pct.ok())
        top = std::max(top, std::int64_t{s.row(e.card[i]).hitpoints} * pct.value() / 100);
    if (e.cloned[i]) top = std::max<std::int64_t>(top, s.calib().clone_hitpoints.first);
    SK_TRY(between(entry("max_hp", i), e.max_hp[i], 0, top, [&] {
      return "the most hitpoints a unit is made with at level " + str(e.level[i]);
    }));
  }
  return {};
}

// A shield only takes hits, down to none.
Status shield(const BattleCore& s) {
  const Entities& e = s.ents;
  for (std::uint32_t i : e.live_indices())
    if (e.shield[i] < 0) return refuse(entry("shield", i), str(e.shield[i]) + " is below none");
  return {};
}

// Every reference names a slot of the table (a stale generation reads as a unit gone).
Status ids(const BattleCore& s) {
  const Entities& e = s.ents;
  const Bounds b(s);
  const std::pair<const char*, const std::vector<std::optional<EntityId>>*> columns[] = {
      {"target", &e.target},
      {"fired_at", &e.fired_at},
      {"life_target", &e.life_target},
      {"attached_to", &e.attached_to},
      {"chase_dropped", &e.chase_dropped},
      {"chase_inside", &e.chase_inside},
      {"dash_target", &e.dash_target},
      {"special_on", &e.special_on},
      {"hooked_by", &e.hooked_by},
      {"spawned_by", &e.spawned_by}};
  for (std::uint32_t i : e.live_indices()) {
    for (const auto& [name, column] : columns) SK_TRY(b.id(entry(name, i), (*column)[i]));
    SK_TRY(b.ids(entry("enchant_picks", i), e.enchant_picks[i]));
    if (const auto& en = e.enchant[i]) {
      const Name m = entry("enchant", i);
      SK_TRY(b.id(m.dot("source"), en->source));
      SK_TRY(b.level(m, en->card, en->level));
    }
  }
  return {};
}

namespace {

// The longest slide a clone's hold gives a unit under the battle's tick: the card's step, half
// its distance, a tick of the hold, in subtiles along either axis.
std::int64_t longest_clone_slide(const BattleCore& s) {
  const std::int64_t t = std::max(s.calib().tick_ms, 1);
  std::int64_t most = 0;
  for (const card::CardDef& r : s.cards().rows) {
    const auto* clone = r.spell ? r.spell->shape.get_if<card::SpellShape::Clone>() : nullptr;
    if (!clone) continue;
    const std::int64_t ticks = std::max(clone->hold.time_ms, 0) / t;
    const std::int64_t step = std::abs(std::int64_t{clone->rules.distance_y} / 2);
    most = std::max(most, ticks * step * fixed::SUBTILE_PER_MILLITILE);
  }
  return most;
}

}  // namespace

// Points a unit is headed for or slides along are points it or a deploy stood at: near the arena
// as a unit stands. A tunnel's end is a deploy point, or an on-arena unit's mirror across it.
Status points(const BattleCore& s) {
  const Entities& e = s.ents;
  const Bounds b(s);
  const std::int64_t across = std::int64_t{s.arena().width} + s.arena().height;
  // Read from the catalogue only for a way past the across, which few battles hold.
  std::optional<std::int64_t> knock_way;
  for (std::uint32_t i : e.live_indices()) {
    SK_TRY(b.point(entry("chase_last_pos", i), e.chase_last_pos[i]));
    SK_TRY(b.point(entry("death_slide_centre", i), e.death_slide_centre[i]));
    SK_TRY(b.point(entry("death_slide_end", i), e.death_slide_end[i]));
    SK_TRY(b.point(entry("dash_goal", i), e.dash_goal[i]));
    // A tunneller comes up there, as the building it may be, whose footprint stands on the arena.
    if (const auto& d = e.tunnel_dest[i];
        d && (d->x < 0 || d->y < 0 || d->x > s.arena().width || d->y > s.arena().height)) {
      std::string why = "(";
      why.append(str(d->x)).append(", ").append(str(d->y)).append(") is not on the arena");
      return refuse(entry("tunnel_dest", i), why);
    }
    SK_TRY(b.carry(entry("move_frac", i), e.move_frac[i]));
    // What is left of a knock's way: knocks that each carry a unit a few tiles, summed over a
    // knock's hold, go nowhere near across the arena, and a clone's slide comes on top; added to
    // a position in 32 bits.
    const Vec2 k = e.knock_rem[i];
    if (const std::int64_t way = std::max(std::abs(std::int64_t{k.x}), std::abs(std::int64_t{k.y}));
        way > across) {
      if (!knock_way) knock_way = across + longest_clone_slide(s);
      if (way > *knock_way) {
        std::string why = "(";
        why.append(str(k.x)).append(", ").append(str(k.y)).append(
            ") is further than across the arena and a clone's slide (");
        return refuse(entry("knock_rem", i), why.append(str(*knock_way)).append(")"));
      }
    }
    SK_TRY(b.slide_radius(entry("death_slide_radius", i), e.death_slide_radius[i]));
    SK_TRY(b.within(entry("avoid_offset", i), e.avoid_offset[i], -move16402::MAX_OFFSET,
                    move16402::MAX_OFFSET));
  }
  return {};
}

// A pushback ladder starts at the speed that covers the longest pushback and loses a step a tick
// while it runs; it ends a step below none. Its target lies that pushback from where the unit
// stood, in native units.
Status pushes(const BattleCore& s) {
  const Entities& e = s.ents;
  const std::int32_t longest = std::max(s.calib().max_pushback_length, 0);
  const auto top_ladder = move16402::start_pushback({0, 0}, {-1, 0}, longest, longest, {});
  const std::int64_t top = top_ladder ? top_ladder->speed : 0;
  const std::int64_t w = s.arena().width / fixed::SUBTILE_PER_MILLITILE;
  const std::int64_t h = s.arena().height / fixed::SUBTILE_PER_MILLITILE;
  for (std::uint32_t i : e.live_indices()) {
    const std::int64_t lo = e.push_active[i] ? 0 : -move16402::LADDER_STEP;
    SK_TRY(between(entry("push_speed", i), e.push_speed[i], lo, top, [&] {
      return std::string(e.push_active[i] ? "the speeds of a running pushback ladder"
                                          : "the speeds a pushback ladder leaves");
    }));
    const Vec2 p = e.push_target[i];
    if (p.x < -w - longest || p.y < -h - longest || p.x > 2 * w + longest ||
        p.y > 2 * h + longest) {
      std::string why = "(";
      why.append(str(p.x)).append(", ").append(str(p.y));
      why.append(") lies further than the longest pushback ").append(str(longest));
      return refuse(entry("push_target", i), why.append(" off the arena"));
    }
  }
  return {};
}

// A spawner's wave counts down from its card's number, and a row that spawns nothing holds none.
Status spawner(const BattleCore& s) {
  const Entities& e = s.ents;
  for (std::uint32_t i : e.live_indices()) {
    const card::CardDef& d = s.row(e.card[i]);
    const std::int64_t most = d.spawner ? std::max(d.spawner->number - 1, 0) : 0;
    SK_TRY(between(entry("spawn_wave_left", i), e.spawn_wave_left[i], 0, most,
                   [&] { return "the units left of a wave of " + d.name; }));
  }
  return {};
}

// Counts: a unit emitted for each of a life-state spawner's counts, and a charge's run-up that
// only grows.
Status counts(const BattleCore& s) {
  const Entities& e = s.ents;
  const Bounds b(s);
  for (std::uint32_t i : e.live_indices()) {
    SK_TRY(b.within(entry("life_n", i), e.life_n[i], 0, e.creation_counter));
    SK_TRY(b.within(entry("charge_progress", i), e.charge_progress[i], 0, I32_MAX));
  }
  return {};
}

}  // namespace skirmosim::state::validity::entity_checks

namespace skirmosim::state::validity::entity_checks {

// A rebind keeps the unit's level, so each row a unit may become, and the row a siege or a lift
// brings it back to, has that level.
Status forms(const BattleCore& s) {
  const Entities& e = s.ents;
  const auto& rows = s.cards().rows;
  // The rows each row's units may stand as, by the rebinds either way.
  std::vector<std::vector<std::uint16_t>> linked(rows.size());
  std::vector<std::uint16_t> to;
  for (std::uint16_t r = 0; r < rows.size(); ++r) {
    to.clear();
    rebinds_of(rows[r], to);
    for (const std::uint16_t t : to) {
      if (t >= rows.size()) continue;
      linked[r].push_back(t);
      linked[t].push_back(r);
    }
  }
  std::vector<std::uint16_t> seen, todo;
  for (std::uint32_t i : e.live_indices()) {
    if (is_crown_tower(e.kind[i]) || linked[e.card[i]].empty()) continue;
    seen.assign(1, e.card[i]);
    todo.assign(1, e.card[i]);
    while (!todo.empty()) {
      const std::uint16_t r = todo.back();
      todo.pop_back();
      if (auto ok = s.cards().level_multiplier(r, e.level[i]); !ok.ok())
        return refuse_as(entry("level", i), "a form the unit may take: " + ok.error());
      for (const std::uint16_t t : linked[r])
        if (std::find(seen.begin(), seen.end(), t) == seen.end()) {
          seen.push_back(t);
          todo.push_back(t);
        }
    }
  }
  return {};
}

}  // namespace skirmosim::state::validity::entity_checks
