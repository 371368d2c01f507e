// The contact state of each troop, as the 16402 move pass leaves it between ticks.
#include <vector>

#include "py/host.hpp"
#include "py/host_support.hpp"
#include "state/view.hpp"

namespace skirmosim::py {

PyObject* battle_debug_contact(PyObject* self, PyObject*) {
  return with_self(self, false, [](Battle& b) {
    const state::BattleState& s = battle_of(b);
    std::vector<Ref> rows;
    for (const std::uint32_t i : s.ents.live_indices()) {
      const state::EntityView v = state::view(s, i);
      if (v.kind != EntityKind::Troop) continue;
      rows.push_back(tuple_of(integer(v.uid()), integer(v.avoid_offset), integer(v.seg_dir.x),
                              integer(v.seg_dir.y), integer(v.facing.x), integer(v.facing.y)));
    }
    return list(std::move(rows));
  });
}

}  // namespace skirmosim::py
