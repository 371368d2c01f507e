/*
 * Describes how the effects queued during a tick are saved and read back. Tables of member
 * pointers and keys cover the buffer, its knocks and its buff hits, and the buffer's table reaches
 * the others through its lists. The entries for ids and the remaining list elements rely on the
 * included codec headers. Each macro after a table is matched by a definition in
 * codec_buffers.cpp, so a type added here needs a line there as well.
 */
#pragma once
// JSON forms of the effect buffer: knocks (externally tagged), stuns, buffs waiting to land,
// hook catches, enchantments and groundings, each list in the order queued.

#include <array>
#include <string_view>

#include "combat/effect_buffer.hpp"
#include "core/status.hpp"
#include "json/codec.hpp"
#include "state/snapshot/codec_ids.hpp"
#include "state/snapshot/codec_projectiles.hpp"

namespace skirmosim::json {

template <>
struct Record<state::knock::Displacement> {
  using R = state::knock::Displacement;
  static constexpr std::string_view name = "Displacement";
  static constexpr std::array fields = {field<&R::id>("id"), field<&R::by>("by")};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::knock::Displacement)

template <>
struct Record<state::knock::Push> {
  using R = state::knock::Push;
  static constexpr std::string_view name = "Push";
  // `now` may be missing and then reads as its default; the other four members are required.
  static constexpr std::array fields = {
      field<&R::id>("id"), field<&R::src>("src"), field<&R::strength>("strength"),
      field<&R::caster>("caster"), field<&R::now>("now").or_default()};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::knock::Push)

template <>
struct Variants<state::Knock> {
  static constexpr std::string_view name = "Knock";
  // The tag is the alternative's name, so these strings are part of the saved format. The two
  // alternatives differ in kind: Displacement is carried as a tuple and Push as a struct.
  static constexpr std::array<VariantDesc, 2> list = {
      {{"Displacement", VariantKind::Tuple}, {"Push", VariantKind::Struct}}};
};
SKIRMOSIM_JSON_ONCE_VARIANTS(state::Knock)

template <>
struct Record<BuffHit> {
  static constexpr std::string_view name = "BuffHit";
  // The only record here that picks its own array form. The first six members are required, while
  // the last four have defaults, so a hit saved without them still reads.
  static constexpr ArrayForm array_form = ArrayForm::Lenient;
  static constexpr std::array fields = {
      field<&BuffHit::target>("target"),
      field<&BuffHit::buff>("buff"),
      field<&BuffHit::time_ms>("time_ms"),
      field<&BuffHit::pulse_amount>("pulse_amount"),
      field<&BuffHit::first_pulse_ms>("first_pulse_ms"),
      field<&BuffHit::source>("source"),
      field<&BuffHit::src_level>("src_level").or_default(),
      field<&BuffHit::before_damage>("before_damage").or_default(),
      field<&BuffHit::crown_amount>("crown_amount").or_default(),
      field<&BuffHit::reach_hidden>("reach_hidden").or_default()};
};
SKIRMOSIM_JSON_ONCE_RECORD(BuffHit)

template <>
struct Record<state::EffectBuffer> {
  using R = state::EffectBuffer;
  static constexpr std::string_view name = "EffectBuffer";
  // The first three lists are required and the last three default to empty when missing. None is
  // marked to be left out, so a buffer with nothing queued still writes all six keys.
  static constexpr std::array fields = {field<&R::knocks>("knocks"),
                                        field<&R::stuns>("stuns"),
                                        field<&R::buffs>("buffs"),
                                        field<&R::hooks>("hooks").or_default(),
                                        field<&R::enchants>("enchants").or_default(),
                                        field<&R::grounds>("grounds").or_default()};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::EffectBuffer)

}  // namespace skirmosim::json

namespace skirmosim::state {

// The tree of an effect buffer, as an upgraded older snapshot carries it.
json::Value effects_to_tree(const EffectBuffer& b);

}  // namespace skirmosim::state
