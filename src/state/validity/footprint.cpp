/*
 * Holds standing buildings to footprints the 16402 grid can take. Each live entity that is not a
 * troop has its occluder rebuilt from its shape, position and radius, and the first that does not
 * fit ends the pass with a refusal naming its slot.
 */
#include "state/validity/footprint.hpp"

#include <optional>
#include <string>

#include "core/fixed.hpp"
#include "state/validity/refusal.hpp"

namespace skirmosim::state::validity {

bool occluder_fits(const Arena& a, const path16402::Occluder& o) {
  // Natively: a subtile point scaled down stays as near, so a building's box fits where it does.
  constexpr std::int64_t K = fixed::SUBTILE_PER_MILLITILE;
  // K is 64-bit, so the products are too. A negative half side needs its own test, since it would
  // pass the upper limit.
  return a.is_near(o.x * K, o.y * K) && o.r >= 0 && o.r * K <= std::int64_t{a.width} + a.height;
}

Status check_footprints(const BattleCore& s) {
  const Arena& a = s.arena();
  const Entities& e = s.ents;
  for (std::uint32_t i : e.live_indices()) {
    if (e.kind[i] == EntityKind::Troop) continue;
    const std::optional<Team> king =
        e.kind[i] == EntityKind::KingTower ? std::optional{e.team[i]} : std::nullopt;
    const path16402::Occluder o = path16402::occluder_of(
        a.building_shape(s.config.footprint_model, e.pos[i], e.radius[i], king), e.radius[i]);
    if (occluder_fits(a, o)) continue;
    std::string box = "(";
    box.append(str(e.pos[i].x)).append(", ").append(str(e.pos[i].y)).append(", radius ");
    box.append(str(e.radius[i])).append(") is not a building's footprint on the arena");
    return refuse(at("ents.pos", i), box);
  }
  return {};
}

}  // namespace skirmosim::state::validity
