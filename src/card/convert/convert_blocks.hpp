#pragma once
// A unit row's behaviour blocks into their catalogue definitions: dash, jump, charge, hook,
// attached riders, periodic spawner, death spawn, elixir production, combo, reflected attack,
// variable damage and underground travel. Each answers none (no block), the definition, or a
// refusal naming the card data's column.

#include <optional>
#include <string>

#include "card/card_def.hpp"
#include "card/convert/buff_table.hpp"
#include "card/table/raw_blocks.hpp"
#include "core/result.hpp"

namespace skirmosim::card {

// A definition that puts a unit down, with the unit's name for the loader to resolve.
template <class D>
struct WithUnit {
  D def;
  std::string unit;
  bool operator==(const WithUnit&) const = default;
};

Result<std::optional<DashDef>> convert_dash(const std::optional<RawDash>& block, CardKind kind);
Result<std::optional<JumpDef>> convert_jump(const std::optional<RawJump>& block, CardKind kind);
Result<std::optional<ChargeDef>> convert_charge(const std::optional<RawCharge>& block,
                                                CardKind kind);
Result<std::optional<SpecialDef>> convert_special(const std::optional<RawSpecial>& block,
                                                  CardKind kind);
// The spawner block of a row whose block is marked as riders on their mount.
Result<std::optional<WithUnit<AttachDef>>> convert_attach(const std::optional<RawSpawner>& block);
Result<std::optional<WithUnit<SpawnerDef>>> convert_spawner(const std::optional<RawSpawner>& block);
Result<std::optional<WithUnit<DeathSpawnDef>>> convert_death_spawn(
    const std::optional<RawDeathSpawn>& block);
Result<std::optional<ManaDef>> convert_mana(const std::optional<RawMana>& block, CardKind kind);
Result<std::optional<ComboDef>> convert_combo(const std::optional<RawCombo>& block);
Result<std::optional<ReflectDef>> convert_reflect(const std::optional<RawReflectedAttack>& block,
                                                  BuffTable& buffs);
Result<std::optional<VariableDamageDef>> convert_variable_damage(
    const std::optional<RawVariableDamage>& block);

struct SpawnPathfind {
  SpawnPathfindDef def;
  std::optional<std::string> morph;  // the unit it travels as, when it names one
  bool operator==(const SpawnPathfind&) const = default;
};
Result<std::optional<SpawnPathfind>> spawn_pathfind_of(const std::optional<RawSpawnPathfind>& block,
                                                       bool can_deploy_on_enemy_side);

}  // namespace skirmosim::card
