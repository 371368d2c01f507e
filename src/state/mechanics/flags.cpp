// Flags: a hero that falls leaves its flag, hidden; pressed in time it puts down its units, else
// it fades, and playing the hero again while it waits takes it away.

#include "state/mechanics/flags.hpp"

#include <algorithm>
#include <optional>
#include <tuple>

#include "core/fault.hpp"
#include "core/fixed.hpp"
#include "state/mechanics/queue_death.hpp"
#include "state/mechanics/run_time.hpp"
#include "state/reap_scratch.hpp"

namespace skirmosim::state {

namespace {

const card::FlagSpawnsDef* flag_of(const card::CardDef& d) {
  if (!d.ability) return nullptr;
  const auto* f = d.ability->effect.get_if<card::AbilityEffect::FlagSpawns>();
  return f ? &f->def : nullptr;
}

// The tick of the side's latest play counted for the form, if any.
std::optional<std::uint32_t> latest_play(const WarpBoard& w, Team side, std::uint16_t form) {
  std::optional<std::uint32_t> latest;
  for (const auto& [by, of, at] : w.flag_plays)
    if (by == side && of == form && (!latest || at > *latest)) latest = at;
  return latest;
}

// Whether a play of that latest tick came after `since`.
bool after(std::optional<std::uint32_t> latest, std::uint32_t since) {
  return latest && *latest > since;
}

// The side's latest play of the form, looked up in the plays once a pass: few forms leave flags,
// so the answers kept stay few however many flags wait.
std::optional<std::uint32_t> latest_for_pass(BattleCore& s, const WarpBoard& w, Team side,
                                             std::uint16_t form) {
  auto& known = s.scratch.flag_latest;
  for (const auto& [by, of, latest] : known)
    if (by == side && of == form) return latest;
  known.emplace_back(side, form, latest_play(w, side, form));
  return std::get<2>(known.back());
}

}  // namespace

void reap_flags(BattleCore& s, WarpBoard& warps) {
  ReapScratch& r = s.scratch.reap;
  const std::vector<EntityId>& dead = r.dead;
  bool dropped[2] = {false, false};
  // Whether a unit of the form stands (live, not dying) for the side, and the side's latest play
  // of it, depend on the form and the side alone: asked once for each, however many of it die.
  std::vector<FlagHeld>& known = r.flag_held;
  known.clear();
  bool indexed = false;
  for (const EntityId id : dead) {
    if (!s.ents.is_alive(id)) continue;
    const std::uint32_t i = id.index;
    const std::uint16_t c = s.ents.card[i];
    const card::FlagSpawnsDef* def = flag_of(s.row(c));
    if (def == nullptr || def->flag == c) continue;
    const Team side = s.ents.team[i];
    if (dropped[team_index(side)]) continue;
    // Few forms leave flags, so the list stays short.
    auto k = std::find_if(known.begin(), known.end(),
                          [&](const FlagHeld& h) { return h.form == c && h.side == side; });
    if (k == known.end()) {
      if (!indexed) {
        indexed = true;
        r.dying.assign(dead, id_key);
      }
      FlagHeld h{c, side, latest_play(warps, side, c), false};
      for (const std::uint32_t j : s.ents.live_indices()) {
        if (s.ents.card[j] != c || s.ents.team[j] != side) continue;
        if (r.dying.contains(id_key(s.ents.id_of(j)))) continue;
        if (!after(h.latest, s.ents.spawn_tick[j])) {
          h.held = true;
          break;
        }
      }
      known.push_back(h);
      k = known.end() - 1;
    }
    if (after(k->latest, s.ents.spawn_tick[i]) || k->held) continue;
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
  s.scratch.flag_latest.clear();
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
      end = now >= fade_end ||
            (now < window_end && after(latest_for_pass(s, warps, side, r.form), r.made));
    }
    if (end)
      queue_death(s.death_queue, r.id);
    else
      list[kept++] = r;
  }
  list.resize(kept);
}

}  // namespace skirmosim::state
