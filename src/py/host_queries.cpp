// Board and play queries: they change nothing and call the operations a deploy uses, so their
// answers agree with what a step would do.
#include <cstdint>
#include <string>
#include <vector>

#include "py/host.hpp"
#include "py/host_support.hpp"
#include "state/queries.hpp"

namespace skirmosim::py {

namespace {

// The box goes out as a flat list, lower corner first: min (2, 3) and max (5, 7) give [2, 3, 5,
// 7].
Ref rect_list(const Rect& r) {
  std::vector<Ref> v;
  v.push_back(integer(r.min.x));
  v.push_back(integer(r.min.y));
  v.push_back(integer(r.max.x));
  v.push_back(integer(r.max.y));
  return list(std::move(v));
}

// The side of the queries that check it after the battle.
Team side_after_battle(std::int64_t team) {
  // The test must come before the cast: as a std::size_t, -1 would be a huge index. Callers use
  // this one after battle_of, so a missing battle is reported ahead of a bad team.
  if (team != 0 && team != 1) raise(PyExc_ValueError, "team must be 0 or 1");
  return team_of_index(static_cast<std::size_t>(team));
}

// The side of the queries that check it before the battle.
Team side_before_battle(std::int64_t team) {
  // Used ahead of battle_of, so a bad team is reported even with no battle. The text names the
  // value, as in "team 2 is not 0 or 1", unlike the text of side_after_battle.
  if (team != 0 && team != 1)
    raise(PyExc_ValueError, "team " + std::to_string(team) + " is not 0 or 1");
  return team_of_index(static_cast<std::size_t>(team));
}

// The four names stand in the order in which play_query reads a[0] to a[3]. PREVIEW_PARAMS must
// keep the same order, since both methods share that reader.
const Params PLACEMENT_PARAMS{"building_placement", {"team", "card_name", "x", "y"}, 4};
const Params PREVIEW_PARAMS{"formation_preview", {"team", "card_name", "x", "y"}, 4};
const Params COSTS_PARAMS{"hand_costs", {"team"}, 1};
const Params MIRROR_PARAMS{"mirror_target", {"team"}, 1};

// The team is still the caller's raw number here; side_after_battle has to check it before it is
// used as a side.
struct PlayQuery {
  std::int64_t team;
  std::string name;
  std::int32_t x;
  std::int32_t y;
};

// Converts all four values before anything is looked up, so an argument of the wrong type is
// reported ahead of a missing battle, a bad team or an unknown card.
PlayQuery play_query(const Args& a) {
  PlayQuery q;
  q.team = from_py<std::int64_t>(a[0], "team");
  q.name = from_py<std::string>(a[1], "card_name");
  q.x = from_py<std::int32_t>(a[2], "x");
  q.y = from_py<std::int32_t>(a[3], "y");
  return q;
}

}  // namespace

PyObject* battle_tower_no_deploy_rects(PyObject* self, PyObject*) {
  return with_self(self, false, [](Battle& b) {
    // Reads the card table alone and never calls battle_of, so it answers before the first reset
    // too. The result is nested three deep: teams, then the towers of each, then the four numbers
    // of a box.
    const auto rects = state::tower_no_deploy_rects(*b.cards);
    if (!rects.ok()) raise(PyExc_RuntimeError, rects.error());
    std::vector<Ref> teams;
    for (const auto& team : rects.value()) {
      std::vector<Ref> towers;
      for (const Rect& r : team) towers.push_back(rect_list(r));
      teams.push_back(list(std::move(towers)));
    }
    return list(std::move(teams));
  });
}

PyObject* battle_building_placement(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                    PyObject* kwnames) {
  return with_args(
      self, PLACEMENT_PARAMS, args, nargs, kwnames, false, [](Battle& b, const Args& a) {
        const PlayQuery q = play_query(a);
        const state::BattleState& s = battle_of(b);
        const Team side = side_after_battle(q.team);
        // The name is looked up here because building_placement takes a row, not a name. The test
        // below must stay ahead of *row, which has no value for an unknown card.
        const auto row = b.cards->index(q.name);
        if (!row) raise(PyExc_ValueError, "unknown card " + quoted(q.name));
        const auto placed =
            s.building_placement(static_cast<std::uint8_t>(team_index(side)), *row, q.x, q.y);
        // Having no placement is an answer, not an error: the caller gets None and must test for
        // it before unpacking the centre and the box.
        if (!placed) return none();
        return tuple_of(integer(placed->centre.x), integer(placed->centre.y),
                        rect_list(placed->box));
      });
}

PyObject* battle_formation_preview(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                   PyObject* kwnames) {
  return with_args(self, PREVIEW_PARAMS, args, nargs, kwnames, false, [](Battle& b, const Args& a) {
    const PlayQuery q = play_query(a);
    const state::BattleState& s = battle_of(b);
    const Team side = side_after_battle(q.team);
    // The name goes to the engine as it is, so whatever it rejects about the card or the place is
    // raised with the engine's own text.
    const auto members = state::formation_preview(s, side, q.name, q.x, q.y);
    if (!members.ok()) raise(PyExc_ValueError, members.error());
    std::vector<Ref> rows;
    for (const state::PreviewMember& m : members.value())
      rows.push_back(
          tuple_of(text(m.name), integer(m.pos.x), integer(m.pos.y), integer(m.deploy_ms)));
    return list(std::move(rows));
  });
}

PyObject* battle_hand_costs(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                            PyObject* kwnames) {
  return with_args(self, COSTS_PARAMS, args, nargs, kwnames, false, [](Battle& b, const Args& a) {
    // The side is settled in a statement of its own, so its check is sure to run before battle_of.
    const Team side = side_before_battle(from_py<std::int64_t>(a[0], "team"));
    std::vector<Ref> costs;
    for (std::int32_t c : battle_of(b).hand_costs(side)) costs.push_back(integer(c));
    return list(std::move(costs));
  });
}

PyObject* battle_mirror_target(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                               PyObject* kwnames) {
  return with_args(self, MIRROR_PARAMS, args, nargs, kwnames, false, [](Battle& b, const Args& a) {
    const Team side = side_before_battle(from_py<std::int64_t>(a[0], "team"));
    // card_ids is passed along because the ids lie on the Battle, not in the battle state.
    return integer(state::mirror_target(battle_of(b), side, b.card_ids));
  });
}

}  // namespace skirmosim::py
