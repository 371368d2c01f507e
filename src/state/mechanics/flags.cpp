// Flags: a hero that falls leaves its flag, hidden; pressed in time it puts down its units, else
// it fades, and playing the hero again while it waits takes it away.

#include "state/mechanics/flags.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "core/fault.hpp"
#include "core/fixed.hpp"
#include "state/mechanics/queue_death.hpp"
#include "state/mechanics/run_time.hpp"

namespace skirmosim::state {

namespace {

const card::FlagSpawnsDef* flag_of(const card::CardDef& d) {
  if (!d.ability) return nullptr;
  const auto* f = d.ability->effect.get_if<card::AbilityEffect::FlagSpawns>();
  return f ? &f->def : nullptr;
}

// Whether the side's latest play counted for the form came after `since`.
bool played_after(const WarpBoard& w, Team side, std::uint16_t form, std::uint32_t since) {
  return std::any_of(w.flag_plays.begin(), w.flag_plays.end(), [&](const auto& e) {
    return std::get<0>(e) == side && std::get<1>(e) == form && std::get<2>(e) > since;
  });
}

}  // namespace

void reap_flags(BattleCore& s, WarpBoard& warps) {
  const std::vector<EntityId>& dead = s.scratch.reap.dead;
  bool dropped[2] = {false, false};
  std::unordered_map<std::uint32_t, bool> held;  // by form and side
  std::unordered_set<std::uint64_t> dying;
  for (const EntityId id : dead) {
    if (!s.ents.is_alive(id)) continue;
    const std::uint32_t i = id.index;
    const std::uint16_t c = s.ents.card[i];
    const card::FlagSpawnsDef* def = flag_of(s.row(c));
    if (def == nullptr || def->flag == c) continue;
    const Team side = s.ents.team[i];
    if (dropped[team_index(side)]) continue;
    if (played_after(warps, side, c, s.ents.spawn_tick[i])) continue;
    // Whether a unit of the form stands (live, not dying) for the side depends on the form and
    // the side alone: asked once for each, with the dead as a set, however many of it die.
    const auto [known, fresh] = held.emplace(std::uint32_t{c} << 1 | team_index(side), false);
    if (fresh) {
      if (dying.empty())
        for (const EntityId d : dead) dying.insert(id_key(d));
      for (const std::uint32_t j : s.ents.live_indices()) {
        if (j == i || s.ents.card[j] != c || s.ents.team[j] != side) continue;
        if (dying.contains(id_key(s.ents.id_of(j)))) continue;
        if (warps.flag_plays.empty() || !played_after(warps, side, c, s.ents.spawn_tick[j])) {
          known->second = true;
          break;
        }
      }
    }
    if (known->second) continue;
    auto level = s.cards().unit_level(c, def->flag, std::nullopt, s.ents.level[i]);
    require(level.ok(), "the flag's level is validated at try_new");
    PendingSpawn flag;
    flag.team = side;
    flag.card = def->flag;
    flag.level = level.value();
    flag.pos = s.ents.pos[i];
    flag.action_made = true;
    s.release(std::move(flag));
    dropped[team_index(side)] = true;
  }
}

void detail::flag_runs(BattleCore& s, WarpBoard& warps) {
  if (warps.flags.empty()) return;
  const Calib& c = s.calib();
  const std::uint32_t now = s.tick;
  std::vector<FlagRun>& list = warps.flags;
  std::size_t kept = 0;
  for (std::size_t k = 0; k < list.size(); ++k) {
    const FlagRun r = list[k];
    if (!s.ents.is_alive(r.id)) continue;
    const card::FlagSpawnsDef* def = flag_of(s.row(r.form));
    if (def == nullptr) continue;
    const std::uint32_t i = r.id.index;
    const Team side = s.ents.team[i];
    bool end = false;
    if (r.trigger) {
      const std::uint32_t t = *r.trigger;
      for (const card::FlagSpawn& f : def->spawns) {
        if (runs::at(t, runs::ticks(c, f.delay_ms)) != now) continue;
        require(f.unit != NO_ROW,
                s.row(r.form).name +
                    ": spawned unit unresolved (the card was rejected after its push)");
        require(s.cards().level_multiplier(f.unit, s.ents.level[i]).ok(),
                "the flag's spawn's level is validated at try_new");
        PendingSpawn u;
        u.team = side;
        u.card = f.unit;
        u.level = s.ents.level[i];
        // The offsets are subtiles, mirrored by the half the flag stands in and by its side.
        u.pos = s.scheduled_point(side, s.ents.pos[i].x, s.ents.pos[i].y,
                                  card::SpawnOffset{card::SpawnOffset::MirroredToWall{f.dx, f.dy}},
                                  false);
        u.acquire_delay = true;
        u.action_made = true;
        s.release(std::move(u));
      }
      end = now >= runs::at(t, runs::ticks(c, def->kill_ms));
    } else {
      const std::uint32_t window_end = runs::at(r.made, runs::ticks(c, def->window_ms));
      const std::uint32_t fade_end = runs::at(window_end, runs::ticks(c, def->fade_ms));
      end = now >= fade_end || (now < window_end && played_after(warps, side, r.form, r.made));
    }
    if (end)
      queue_death(s.death_queue, r.id);
    else
      list[kept++] = r;
  }
  list.resize(kept);
}

}  // namespace skirmosim::state
