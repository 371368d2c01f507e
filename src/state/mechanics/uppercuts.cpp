// Uppercuts: an evolved attacker counts its attacks, and every so many knocks the struck troop
// back toward its own king, stunned for the push, then roots it in place for a while.

#include "state/mechanics/uppercuts.hpp"

#include <algorithm>

#include "core/tick_time.hpp"
#include "state/mechanics/knock_back.hpp"
#include "state/mechanics/step_runs.hpp"

namespace skirmosim::state {

using fixed::add;
using fixed::sub;

namespace {

// The centre of the side's king block, subtiles.
Vec2 king_centre(const Arena& a, Team team) {
  const Rect& b = a.king_blocks.at(team_index(team));
  return {(b.min.x + b.max.x) / 2, (b.min.y + b.max.y) / 2};
}

}  // namespace

// The count belongs to the attacker, not to the struck unit, so changing targets does not restart
// it.
void uppercut_count(BattleCore& s, EvoBoard& evo, std::uint32_t attacker, std::uint32_t struck,
                    std::uint32_t generation) {
  const card::CardDef& def = s.row(s.ents.card[attacker]);
  if (!def.evo || !def.evo->uppercut) return;
  const card::UppercutDef& u = *def.evo->uppercut;
  require(u.every != 0, "an uppercut every 0 attacks");
  const EntityId self = s.ents.id_of(attacker);
  auto& counts = evo.uppercut_counts;
  const auto found =
      std::find_if(counts.begin(), counts.end(), [&](const auto& x) { return x.first == self; });
  if (found != counts.end()) {
    // With every at 3, the first attack stores 1, the second 2, and the third wraps to 0 and goes
    // on to the knock. With every at 1 each attack does.
    found->second = static_cast<std::uint8_t>((found->second + 1) % u.every);
    if (found->second != 0) return;
  } else {
    counts.emplace_back(self, static_cast<std::uint8_t>(u.every != 1 ? 1 : 0));
    if (u.every != 1) return;
  }
  const EntityId victim{struck, generation};
  // The count has already moved on, so a knock that falls due on a dead unit or a non-troop is
  // spent, and the next one takes a full round.
  if (!s.ents.is_alive(victim) || s.ents.kind[struck] != EntityKind::Troop) return;
  const std::int32_t tt = s.calib().tick_ms;
  const std::uint32_t root_from = tick_at(s.tick, static_cast<std::uint32_t>(u.root_delay_ms / tt));
  // A unit has one uppercut at a time; a new one drops the old push and its pin and starts over.
  std::erase_if(evo.uppercuts, [&](const UppercutRun& r) { return r.id == victim; });
  evo.uppercuts.push_back(
      UppercutRun{victim, s.tick, u.push, root_from,
                  tick_at(root_from, static_cast<std::uint32_t>(u.root_ms / tt)), std::nullopt});
}

void detail::uppercut_runs(BattleCore& s, EvoBoard& evo) {
  if (evo.uppercut_counts.empty() && evo.uppercuts.empty()) return;
  // Attackers that died leave the count here, which also lets the inline test find both lists
  // empty again.
  std::erase_if(evo.uppercut_counts, [&](const auto& x) { return !s.ents.is_alive(x.first); });
  const Arena& a = s.arena();
  const std::int32_t tt = s.calib().tick_ms;
  const std::int64_t t = s.tick;
  bool moved = false;
  const auto step = [&](UppercutRun& r) {
    if (!s.ents.is_alive(r.id)) return false;
    const std::uint32_t i = r.id.index;
    const std::int32_t n = knock::steps(r.push);
    const std::int64_t len = std::int64_t{n} + 1;
    // The push runs while h is 1 to len, so it starts two ticks after the attack. With n at 5 and
    // a mark of 100, len is 6 and the unit moves on ticks 102 to 107.
    const std::int64_t h = t - r.mark - 1;
    if (h >= 1 && h <= len) {
      // Given once, on the first push tick, and long enough for the whole push: 6 steps at 50 ms
      // make 300 ms. A longer stun is kept.
      if (h == 1)
        s.ents.stun_ms[i] = std::max(s.ents.stun_ms[i], fixed::narrow<std::int32_t>(len * tt));
      const std::int32_t m = knock::move_on(n, static_cast<std::int32_t>(h));
      const Vec2 p = s.ents.pos[i];
      const Vec2 c = king_centre(a, s.ents.team[i]);
      const std::int64_t g = sub(c.x, p.x) / fixed::SUBTILE_PER_MILLITILE;
      const std::int64_t hh = sub(c.y, p.y) / fixed::SUBTILE_PER_MILLITILE;
      const std::int64_t d2 = g * g + hh * hh;
      // At least 1, so a unit standing on the king's centre does not cause a division by zero.
      const std::int64_t d = d2 < 4 ? 1 : std::max<std::int64_t>(fixed::isqrt(d2), 1);
      const auto along = [&](std::int64_t axis) {
        // The move is shared between the axes by their part of the distance. With offsets 300 and
        // 400, d is 500, and an m of 100 gives 60 and 80 millitiles.
        return fixed::narrow<std::int32_t>(axis * m / d * fixed::SUBTILE_PER_MILLITILE);
      };
      const std::int32_t rad = s.ents.radius[i];
      s.ents.pos[i] = {knock::clamp_inside(add(p.x, along(g)), rad, a.width),
                       knock::clamp_inside(add(p.y, along(hh)), rad, a.height)};
      moved = true;
    }
    if (t >= r.root_from && t < r.root_until) {
      // The pin is taken on the first root tick, after that tick's push. Later moves are put back,
      // including push steps that overlap the root.
      if (!r.pin) r.pin = s.ents.pos[i];
      if (s.ents.pos[i] != *r.pin) {
        s.ents.pos[i] = *r.pin;
        moved = true;
      }
    }
    // The run stays while a push step or a root tick is still to come; root_until itself is no
    // longer rooted.
    return h < len || t + 1 < r.root_until;
  };
  step_runs(evo.uppercuts, step);
  if (moved) s.spatial.rebuild(s.ents);
}

}  // namespace skirmosim::state
