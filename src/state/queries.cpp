#include "state/queries.hpp"

#include <algorithm>
#include <limits>
#include <utility>

namespace skirmosim::state {

using fixed::add;
using fixed::sub;

Result<std::array<std::array<Rect, 3>, 2>> tower_no_deploy_rects(const card::CardDb& cards) {
  std::array<Vec2, 2> size{};
  const char* names[2] = {"KingTower", "PrincessTower"};
  for (std::size_t i = 0; i < 2; ++i) {
    const auto r = cards.index(names[i]);
    if (!r || !cards.row(*r).no_deploy_size)
      return err(std::string(names[i]) + " has no no_deploy_size_tiles in cards.json");
    size[i] = *cards.row(*r).no_deploy_size;
  }
  const auto centres = arena::tower_positions(Arena::shipped());
  std::array<std::array<Rect, 3>, 2> out{};
  for (std::size_t t = 0; t < 2; ++t)
    for (std::size_t k = 0; k < 3; ++k) {
      const Vec2 half{size[k == 0 ? 0 : 1].x / 2, size[k == 0 ? 0 : 1].y / 2};
      const Vec2 c = centres[t][k];
      out[t][k] = Rect{c.sub(half), c.add(half)};
    }
  return out;
}

namespace {

// A line's centre is sought on rings of tiles up to 18 out, so at most 19 tiles from the point.
constexpr std::int64_t LINE_SEARCH = 19 * std::int64_t{fixed::SUBTILE};

// How far from 0 a coordinate of the point may lie for every sum of the layout to hold in 32 bits:
// the layout mirrors the point into the side's frame and its members back (each adds at most the
// board's longer side), moves it by a cell's snap or a line's search at most, and the engine's
// grid spreads the members by at most the collision radius for each member.
std::int64_t preview_reach(const BattleState& s, std::uint16_t row) {
  const Arena& a = s.arena();
  const std::int64_t spread =
      fixed::mul<std::int64_t>(s.row(row).collision_radius, s.formation_size(row));
  const std::int64_t taken =
      2 * std::int64_t{std::max(a.width, a.height)} + std::max<std::int64_t>(a.cell, LINE_SEARCH);
  return std::numeric_limits<std::int32_t>::max() - taken - (spread < 0 ? -spread : spread);
}

Error refused(const DeployError& e) { return err(debug_string(e)); }

}  // namespace

Result<std::vector<PreviewMember>> formation_preview(const BattleState& s, Team team,
                                                     std::string_view name, std::int32_t x,
                                                     std::int32_t y) {
  const auto found = BattleState::simulable(
      s.config.calib.spawn_pathfind != SpawnPathfind::NotModelled, s.cards(), name);
  if (!found.ok()) return refused(found.error());
  const std::uint16_t row = found.value();
  const card::CardDef& d = s.row(row);
  if (d.spell) {
    if (d.spell->shape.is<card::SpellShape::Mirror>())
      return refused(DeployError::unsupported_card(
          d.name,
          "a Mirror replays its side's last play; play it from a hand, or place the copied card "
          "by name"));
    if (const auto* v = d.spell->shape.get_if<card::SpellShape::Variant>()) {
      std::string forms;
      for (std::size_t i = 0; i < v->options.size(); ++i)
        forms += (i ? ", " : "") + s.row(v->options[i].card).name;
      return refused(DeployError::unsupported_card(
          d.name,
          "its form is chosen by the elixir at play; place a form by name (" + forms + ")"));
    }
  }
  const std::size_t t = team_index(team);
  std::int32_t level = s.config.card_level[t];
  const auto& deck = s.config.decks[t];
  for (std::size_t i = 0; i < deck.size(); ++i) {
    const auto r = s.cards().index(deck[i]);
    if (!r || *r != row) continue;
    if (i < s.config.deck_levels[t].size()) level = s.config.deck_levels[t][i];
    break;
  }
  std::vector<std::pair<std::uint16_t, std::int32_t>> visited;
  if (auto ok = s.cards().check_levels_at(row, level, visited); !ok.ok())
    return refused(DeployError::invalid_level(ok.error()));
  std::uint16_t lay = row;
  std::int32_t lay_level = level;
  if (const auto* summon = d.spell ? d.spell->shape.get_if<card::SpellShape::Summon>() : nullptr) {
    auto sl = s.cards().summon_level(row, level);
    if (!sl.ok()) return refused(DeployError::invalid_level(sl.error()));
    lay = summon->unit;
    lay_level = sl.value();
  }
  const std::int64_t reach = preview_reach(s, lay);
  for (const auto& [axis, v] : {std::pair{"x", x}, std::pair{"y", y}})
    if (v < -reach || v > reach)
      return err(std::string(axis) + " " + std::to_string(v) + " lies farther than " +
                 std::to_string(reach) + " from 0, past which the layout's sums overflow");
  std::vector<PreviewMember> out;
  for (const PendingSpawn& m : s.formation_members_with(team, lay, lay_level, x, y))
    out.push_back(PreviewMember{s.row(m.card).name, m.pos,
                                m.deploy_ms.value_or(s.row(m.card).deploy_time_ms)});
  return out;
}

std::int32_t mirror_target(const BattleState& s, Team team,
                           std::span<const std::int32_t> card_ids) {
  const auto& last = s.player(team).last_played;
  if (!last || *last >= card_ids.size()) return -1;
  return card_ids[*last];
}

}  // namespace skirmosim::state
