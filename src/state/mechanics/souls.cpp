// Soul heroes: deaths fill a hero's soul count, and its summoning raises units one at a time on a
// shuffled ring around it. Evolved drainers are healed by the souls of their own spawns.

#include "state/mechanics/souls.hpp"

#include <algorithm>

#include "combat/damage.hpp"
#include "core/fault.hpp"
#include "core/fixed.hpp"
#include "core/status.hpp"
#include "core/tick_time.hpp"
#include "state/reap_scratch.hpp"

namespace skirmosim::state {

namespace {

// Null when the card has no ability or one of another kind, which is how the passes below tell
// summoners apart.
const card::SoulSummonDef* summon_of(const card::CardDef& d) {
  if (!d.ability) return nullptr;
  const auto* s = d.ability->effect.get_if<card::AbilityEffect::SoulSummon>();
  return s ? &s->def : nullptr;
}

// The stream is seeded on the first draw and then shared, so adding, removing or reordering draws
// changes the later ones. A bound below 1 is raised to 1.
std::uint32_t draw(BattleCore& s, std::optional<ClientRng>& client_rng, std::int32_t n) {
  if (!client_rng) client_rng = ClientRng::seeded_from(s.rng);
  return client_rng->below(static_cast<std::uint32_t>(std::max(n, 1)));
}

// One ring coordinate: dist times a whole-degree sine, brought back from 1/1024 units, in subtiles.
std::int32_t ring_step(SoulOffsetRounding law, std::int64_t dist, std::int64_t deg) {
  const std::int64_t v = fixed::mul(dist, std::int64_t{fixed::sin_deg(deg)});
  // The two laws differ only below zero: -1500 becomes -2 when floored and -1 when truncated,
  // which the factor of 18 below turns into -36 and -18 subtiles.
  const std::int64_t r = law == SoulOffsetRounding::Floor ? v >> 10 : v / 1024;
  return fixed::narrow<std::int32_t>(fixed::mul(r, std::int64_t{18}));
}

// x takes the sine of the angle and y the sine of the angle plus 90, its cosine. So 0 degrees
// points along rising y and 90 along rising x.
Vec2 ring_point(SoulOffsetRounding law, Vec2 at, std::int64_t dist, std::int64_t deg) {
  return {fixed::add(at.x, ring_step(law, dist, deg)),
          fixed::add(at.y, ring_step(law, dist, fixed::add(deg, std::int64_t{90})))};
}

// Circles that merely touch don't count as overlapping. The squared distance is compared, so no
// root is needed.
bool strictly_within(Vec2 a, Vec2 b, std::int32_t ra, std::int32_t rb) {
  const std::int64_t r = fixed::add(std::int64_t{ra}, std::int64_t{rb});
  return a.dist2(b) < fixed::mul(r, r);
}

}  // namespace

void reap_souls(BattleCore& s, WarpBoard& warps) {
  const std::vector<EntityId>& dead = s.scratch.reap.dead;
  std::int32_t souls = 0;
  for (const EntityId id : dead) {
    // Ids must still be live to count, so this has to run before the slots of the wave are freed.
    if (!s.ents.is_alive(id) || s.ents.kind[id.index] != EntityKind::Troop) continue;
    if (!s.row(s.ents.card[id.index]).ignore_resurrect) souls = fixed::add(souls, 1);
  }
  // With no souls to hand out, neither the counts nor the list of kings is touched.
  if (souls == 0) return;
  // Each summoner asks both lists: their keys, taken for the first, not scans. A king's first
  // record holds its count; one made here is asked no more, as each summoner asks once.
  ReapScratch& r = s.scratch.reap;
  bool indexed = false;
  bool any = false;
  for (const std::uint32_t i : s.ents.live_indices()) {
    const card::SoulSummonDef* def = summon_of(s.row(s.ents.card[i]));
    if (def == nullptr) continue;
    // The lookups are built when the first summoner turns up, so a battle without one doesn't pay
    // for them.
    if (!indexed) {
      indexed = true;
      r.dying.assign(dead, id_key);
      r.kings.assign(warps.souls, [](const SoulKing& king) { return id_key(king.id); });
    }
    const EntityId id = s.ents.id_of(i);
    // A summoner dying in this same wave gains nothing from it.
    if (r.dying.contains(id_key(id))) continue;
    any = true;
    // The count is capped at the limit less the base: limit 16 and base 6 cap it at 10, so 8 souls
    // and 4 new dead leave 10.
    const std::int32_t cap = fixed::sub(def->limit, def->base);
    const std::size_t k = r.kings.first(id_key(id));
    if (k == r.kings.NONE)
      warps.souls.push_back(SoulKing{id, std::min(cap, souls)});
    else
      warps.souls[k].souls = std::min(cap, fixed::add(warps.souls[k].souls, souls));
  }
  // Removal waits for the end of the loop, because the lookup holds positions in this list.
  // Appending leaves those positions valid, but erasing would shift them.
  if (any)
    std::erase_if(warps.souls, [&](const SoulKing& king) { return !s.ents.is_alive(king.id); });
}

namespace {

// Where a summoned soul unit lands: a scheduled point, and for a ground unit the nearest land when
// that is off the arena or wet.
Vec2 soul_landing(const BattleCore& s, Team team, std::int32_t x, std::int32_t y, bool flying) {
  const Vec2 p = s.scheduled_point(team, x, y, card::SpawnOffset{}, flying);
  if (flying) return p;
  const Arena& a = s.arena();
  const bool off = p.x < 0 || p.y < 0 || p.x > a.width || p.y > a.height;
  // Being off the arena is tested first, so the ground bits are read only for points inside its
  // bounds. If no land is found, the point stays as it was.
  if (off || (a.touching_bits(p) & a.bit_water) != 0) return a.nearest_land_grid(p).value_or(p);
  return p;
}

// Whether a soul's landing falls on no-deploy ground, a summoning spell in flight or a building.
bool soul_refused(const BattleCore& s, Vec2 p, std::int32_t radius) {
  const Arena& a = s.arena();
  // Floor division puts a point just below zero in cell -1; truncation would put it in cell 0.
  // Cells outside the grid have no bits to read and don't refuse the point here.
  const std::int32_t col = fixed::floor_div(p.x, a.cell), cell_row = fixed::floor_div(p.y, a.cell);
  if (col >= 0 && cell_row >= 0 && col < a.cols && cell_row < a.rows &&
      (a.cell_bits(col, cell_row) & a.bit_no_deploy) != 0)
    return true;
  for (const Spell& sp : s.spells) {
    const auto* f = std::get_if<motion::Flight>(&sp.motion);
    // Only a flight whose delay is still running blocks the spot, and then only if its card does
    // nothing but summon.
    if (f == nullptr || f->delay_ms <= 0) continue;
    const card::CardDef& d = s.row(sp.card);
    if (d.summon_only && d.spell && strictly_within(p, f->pos, radius, d.collision_radius))
      return true;
  }
  for (const std::uint32_t j : s.ents.live_indices())
    if (s.ents.kind[j] != EntityKind::Troop &&
        strictly_within(p, s.ents.pos[j], radius, s.ents.radius[j]))
      return true;
  return false;
}

}  // namespace

// Runs that go on are moved to the front of the list as the loop proceeds, and the tail is cut off
// at the end. A run whose card has no soul summon falls away.
void soul_pass(BattleCore& s, WarpBoard& warps, std::optional<ClientRng>& client_rng) {
  const Calib& c = s.calib();
  const std::int64_t tm = c.tick_ms;
  const std::int64_t now = s.tick;
  std::vector<SoulRun>& runs = warps.soul_runs;
  std::size_t kept = 0;
  for (std::size_t k = 0; k < runs.size(); ++k) {
    SoulRun& r = runs[k];
    const card::SoulSummonDef* def = summon_of(s.row(r.card));
    if (def == nullptr) continue;
    // The ring follows the hero while it lives. After its death the run goes on around its last
    // position.
    if (s.ents.is_alive(r.id)) r.at = s.ents.pos[r.id.index];
    // The ring has one slot fewer than there are units, with at least one: seven units share six
    // slots.
    const std::int32_t n = std::max(fixed::sub(r.count, 1), 1);
    // The order is drawn on the tick after the run is made. Until it exists no unit can appear,
    // which the due test below checks.
    if (now == std::int64_t{r.made} + 1 && r.order.empty()) {
      r.order.resize(static_cast<std::uint8_t>(n));
      for (std::size_t o = 0; o < r.order.size(); ++o) r.order[o] = static_cast<std::uint8_t>(o);
      // Fifty swaps for each slot, so six slots take 300 rounds of two draws. Both are drawn even
      // when they match and nothing is swapped, so the stream advances by the same number of
      // draws.
      for (std::int64_t m = fixed::mul(std::int64_t{n}, std::int64_t{50}); m > 0; --m) {
        const std::uint32_t i = draw(s, client_rng, n), j = draw(s, client_rng, n);
        if (i != j) std::swap(r.order.at(i), r.order.at(j));
      }
    }
    // The next unit's time since the start of the run. With a first unit at 1000 ms, one every 250
    // ms and a 50 ms tick, the third is due at 1500 ms, 30 ticks after the run was made.
    const std::int64_t e = fixed::add(fixed::mul(std::int64_t{r.done}, std::int64_t{def->every_ms}),
                                      std::int64_t{def->first_ms});
    if (now == std::int64_t{r.made} + e / tm && e < def->life_ms && !r.order.empty()) {
      const card::CardDef& unit = s.row(def->unit);
      const bool flying = unit.flying_height > 0;
      // The first n units take different slots and a further one begins again: with n = 6, unit 0
      // reads entry 38 % 6 = 2, and unit 6 reads entry 2 again.
      const std::int64_t slot = r.order.at(static_cast<std::size_t>((r.done + 38) % n));
      const std::int64_t deg = slot * 360 / n;
      const std::int32_t min_r = def->min_radius / 18;
      // Distances are in units of 18 subtiles, as ring_step expects. An outer radius of 3000, an
      // inner one of 1000 and a unit radius of 500 leave a span of 1500, so the draw lands from
      // 1000 to 2499.
      const std::int32_t span = std::max(
          fixed::sub(fixed::sub(def->area_radius / 18, min_r), unit.collision_radius / 18), 1);
      const std::int64_t dist =
          fixed::add(std::int64_t{min_r}, std::int64_t{draw(s, client_rng, span)});
      const Vec2 p = ring_point(c.soul_offset_rounding, r.at, dist, deg);
      Vec2 landing = soul_landing(s, r.team, p.x, p.y, flying);
      // A refused spot gets one new draw, from the whole circle with no inner limit. The second
      // landing isn't tested again, so the unit appears on its due tick either way.
      if (soul_refused(s, landing, unit.collision_radius)) {
        const std::int64_t b = draw(s, client_rng, 360);
        const std::int64_t cd = draw(s, client_rng, std::max(def->area_radius / 18, 1));
        const Vec2 q = ring_point(c.soul_offset_rounding, r.at, cd, b);
        landing = soul_landing(s, r.team, q.x, q.y, flying);
      }
      PendingSpawn ps;
      ps.team = r.team;
      ps.card = def->unit;
      ps.level = r.level;
      ps.pos = landing;
      ps.deploy_ms = def->deploy_ms;
      ps.source = card::NO_ROW;
      ps.first_update =
          c.scheduled_unit_first_update == ScheduledUnitFirstUpdate::ClientCreationTick;
      ps.cloned = true;
      ps.action_made = true;
      (c.release_timing == ReleaseTiming::NextSpawnPhase ? s.spawn_queue : s.released)
          .push_back(ps);
      r.done = fixed::add(r.done, 1);
    }
    const std::int64_t next = fixed::add(
        std::int64_t{def->first_ms}, fixed::mul(std::int64_t{def->every_ms}, std::int64_t{r.done}));
    // The run ends once all its units are made, or when the next would come at or after the end of
    // its life.
    if (r.done < r.count && next < def->life_ms) {
      if (kept != k) runs[kept] = std::move(r);
      ++kept;
    }
  }
  runs.resize(kept);
}

void soul_drain(BattleCore& s, EvoBoard& evo, EntityId dead) {
  const std::optional<EntityId>& by = s.ents.spawned_by[dead.index];
  // The soul needs a maker that is still alive with health left.
  if (!by || !s.ents.is_alive(*by) || s.ents.hp[by->index] <= 0) return;
  const card::CardDef& def = s.row(s.ents.card[by->index]);
  if (!def.evo || !def.evo->soul_drain) return;
  const card::SoulDrainDef& d = *def.evo->soul_drain;
  const std::int32_t t = s.calib().tick_ms;
  // The cutoff is one tick before the first wave: 1000 ms at a 50 ms tick gives 19. For a maker
  // spawned at tick 100, units spawned from tick 119 on yield no soul.
  std::uint32_t w = static_cast<std::uint32_t>(std::max(d.waves.first_ms / t, 0));
  if (w != 0) --w;
  if (s.ents.spawn_tick[dead.index] >= s.ents.spawn_tick[by->index] + w) return;
  // Arrival is the flight's whole ticks plus one: 850 ms from tick 200 gives 200 + 17 + 1 = 218.
  const std::uint32_t due =
      tick_at(tick_at(s.tick, static_cast<std::uint32_t>(std::max(d.flight_ms / t, 0))), 1u);
  evo.souls.emplace_back(*by, due);
}

void detail::soul_heals(BattleCore& s, EvoBoard& evo) {
  const Calib& c = s.calib();
  const card::CardDb& db = s.cards();
  std::vector<UnitTick>& souls = evo.souls;
  std::size_t kept = 0;
  for (std::size_t k = 0; k < souls.size(); ++k) {
    const auto [id, due] = souls[k];
    // A maker that died or ran out of health before the arrival loses the soul.
    if (!s.ents.is_alive(id) || s.ents.hp[id.index] <= 0) continue;
    // Souls still on their way are moved down in the list; those that have arrived are left out,
    // whether or not they heal.
    if (due > s.tick) {
      souls[kept++] = souls[k];
      continue;
    }
    const std::uint16_t card = s.ents.card[id.index];
    const card::CardDef& def = s.row(card);
    if (!def.evo || !def.evo->soul_drain) continue;
    const std::uint16_t b = def.evo->soul_drain->heal.buff;
    require(b < db.buffs.size(), "a soul heal names no buff row");
    const auto mult = db.level_multiplier(card, s.ents.level[id.index]);
    if (!mult.ok()) continue;
    const std::int32_t pulse = combat::pulse_amount(c.buff_pulse_amount, db.buffs[b], *mult);
    // Healing pulses are negative, so -120 is queued as a heal of 120. A zero or positive pulse
    // queues nothing.
    if (pulse < 0)
      s.scratch.buff_heals.push_back(
          combat::BuffHeal{id, fixed::neg(pulse), db.buffs[b].over_heal_pct});
  }
  souls.resize(kept);
}

}  // namespace skirmosim::state
