#pragma once
// The snapshot records through the typed-reading properties: one value or one positioned error,
// what reads writes back and reads the same, and the tree agrees where it takes the same forms.

#include <string_view>
#include <vector>

#include "json_checks.hpp"
#include "state/snapshot/codec_boards.hpp"
#include "state/snapshot/codec_buffers.hpp"
#include "state/snapshot/codec_hero_runs.hpp"
#include "state/snapshot/codec_projectiles.hpp"
#include "state/snapshot/codec_spells.hpp"

namespace fuzz {

inline void check_snapshot_records(std::string_view in) {
  namespace st = skirmosim::state;
  auto tree = json::parse(in);
  check_typed<std::vector<st::Projectile>>(in, tree, true);
  check_typed<st::DamageBuffer>(in, tree, true);
  // A struct variant's payload may be an array in text only.
  check_typed<std::vector<st::Spell>>(in, tree, false);
  check_typed<st::EffectBuffer>(in, tree, false);
  check_typed<std::vector<st::HeroUnit>>(in, tree, true);
  check_typed<std::vector<st::ChainRun>>(in, tree, true);
  check_typed<std::vector<st::ThrowRun>>(in, tree, true);
  check_typed<std::vector<st::SpinRun>>(in, tree, true);
  check_typed<std::vector<st::QuestRun>>(in, tree, true);
  check_typed<st::TauntBoard>(in, tree, true);
  check_typed<st::SlapBoard>(in, tree, true);
  check_typed<std::vector<st::LiftRun>>(in, tree, true);
  check_typed<std::vector<st::FallRun>>(in, tree, true);
  check_typed<st::EvoBoard>(in, tree, true);
  check_typed<st::WarpBoard>(in, tree, true);
}

}  // namespace fuzz
