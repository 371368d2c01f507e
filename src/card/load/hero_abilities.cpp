/*
 * Picks the reader for a hero ability by comparing the effect's kind text with a fixed table, and
 * returns that reader's result unchanged, error included. A kind with no entry becomes a refusal
 * that names the ability label and the kind, so a new kind needs both a reader and an entry here.
 */
#include "card/load/hero_abilities.hpp"

#include <utility>

#include "card/load/hero_abilities_checks.hpp"

namespace skirmosim::card {

Result<HeroKind> read_hero_kind(const HeroKindInput& in) {
  using Reader = Result<HeroKind> (*)(const HeroKindInput&);
  static constexpr struct {
    std::string_view kind;
    Reader read;
  } READERS[] = {
      {"spawn_ahead", read_spawn_ahead},
      {"parent_areas", read_parent_areas},
      {"action_group", read_action_group},
      {"throw", read_throw},
      {"spin_chain", read_spin_chain},
      {"ground_to_air", read_ground_to_air},
      {"level_up", read_level_up},
      {"tomb_monster", read_tomb_monster},
      {"warp", read_warp},
      {"slap", read_slap},
      {"decoy_warp", read_decoy_warp},
      {"siege", read_siege},
      {"flag_spawns", read_flag_spawns},
      {"reroll", read_reroll},
      {"dismount", read_dismount},
  };
  const std::string& kind = in.ability.effect.kind;
  for (const auto& r : READERS) {
    if (r.kind == kind) return r.read(in);
  }
  return text::refuse("{}: effect {} is not simulated", {in.label, kind});
}

}  // namespace skirmosim::card
