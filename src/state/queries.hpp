#pragma once
// Questions a host asks of the board and of plays without changing anything; they call the very
// operations a deploy uses, so their answers agree with what a step would do.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "state/battle_state.hpp"

namespace skirmosim::state {

// Per team and tower k, the closed no-deploy rectangle around every crown tower of the shipped
// arena, standing or not.
Result<std::array<std::array<Rect, 3>, 2>> tower_no_deploy_rects(const card::CardDb& cards);

struct PreviewMember {
  std::string name;
  Vec2 pos;
  std::int32_t deploy_ms = 0;
  friend bool operator==(const PreviewMember&, const PreviewMember&) = default;
};

// The members a deploy of the named card would lay at the point taken as given; a refusal is the
// debug text of the play's DeployError, or names the coordinate too far off for the layout.
Result<std::vector<PreviewMember>> formation_preview(const BattleState& s, Team team,
                                                     std::string_view name, std::int32_t x,
                                                     std::int32_t y);

// The catalogue id of the card a Mirror of the side would copy, or -1.
std::int32_t mirror_target(const BattleState& s, Team team, std::span<const std::int32_t> card_ids);

}  // namespace skirmosim::state
