#pragma once
// The six unit action blocks (life-state controller, interval spawner, attack selector,
// enchant, transformation, counter) and the idle buff. Each block is checked against the row's
// action graph: the graph must do exactly what the block says and nothing more.

#include <optional>
#include <string>

#include "card/card_def.hpp"
#include "card/convert/buff_table.hpp"
#include "card/convert/convert_blocks.hpp"
#include "card/table/raw_action_graph.hpp"
#include "card/table/raw_blocks.hpp"
#include "core/result.hpp"

namespace skirmosim::card {

using Graph = std::optional<RawActionGraph>;

Result<WithUnit<LifeStateDef>> life_state_of(const Graph& graph, const RawLifeState& block);
// The interval spawner fills the row's SpawnerDef, in its interval form.
Result<WithUnit<SpawnerDef>> interval_spawner_of(const Graph& graph,
                                                 const RawIntervalSpawner& block);
Result<AttackSelectDef> attack_select_of(const Graph& graph, const RawAttackSelect& block);
Result<EnchantDef> enchant_of(const Graph& graph, const RawEnchantFriends& block);
// The definition with the name of the unit the row turns into.
Result<WithUnit<TransformDef>> transform_of(const Graph& graph, const RawTransform& block);
Result<ParryDef> parry_of(const Graph& graph, BuffTable& buffs, const RawParry& block);

// The idle buff: an own damage reduction, or an area put down at an interval (its name set).
struct IdleBuff {
  IdleBuffDef def;
  std::optional<std::string> area;
  bool operator==(const IdleBuff&) const = default;
};
Result<IdleBuff> idle_buff_of(BuffTable& buffs, const RawIdleBuff& block);

}  // namespace skirmosim::card
