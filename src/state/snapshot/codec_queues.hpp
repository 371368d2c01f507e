#pragma once
// The queues of work waiting for a later tick, as snapshots carry them: `spawn_queue` (units to
// create), `scheduled` (timed actions) and `grid16402` (the saved path grid, or null).
//
// A queued unit read without its later members has no owner, no source (65535), no slide and no
// facing; a scheduled ability read with only its hero is Blue's, free, not started and not
// waited. From text a scheduled action's members may also come as an array; a tree holds them
// only as an object.

#include <array>
#include <string_view>

#include "json/codec.hpp"
#include "movement/path16402.hpp"
#include "state/boards.hpp"
#include "state/records.hpp"
#include "state/snapshot/snapshot_read.hpp"

namespace skirmosim::json {

template <>
struct Record<state::PendingSpawn> {
  using S = state::PendingSpawn;
  static constexpr std::string_view name = "PendingSpawn";
  // `deploy_ms` and `owner` must stand in an array; the members after them may be left off.
  static constexpr std::array fields = {field<&S::team>("team"),
                                        field<&S::card>("card"),
                                        field<&S::level>("level"),
                                        field<&S::pos>("pos"),
                                        field<&S::deploy_ms>("deploy_ms"),
                                        field<&S::owner>("owner"),
                                        field<&S::source>("source").or_default(),
                                        field<&S::stagger_ms>("stagger_ms").or_default(),
                                        field<&S::slide_centre>("slide_centre").or_default(),
                                        field<&S::slide_radius>("slide_radius").or_default(),
                                        field<&S::slide_ticks>("slide_ticks").or_default(),
                                        field<&S::slide_end>("slide_end").or_default(),
                                        field<&S::acquire_delay>("acquire_delay").or_default(),
                                        field<&S::first_update>("first_update").or_default(),
                                        field<&S::facing>("facing").or_default(),
                                        field<&S::summon_x>("summon_x").or_default(),
                                        field<&S::morph_birth>("morph_birth").or_default(),
                                        field<&S::cloned>("cloned").or_default(),
                                        field<&S::action_made>("action_made").or_default()};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::PendingSpawn)

template <>
struct Record<state::action::Transform> {
  using A = state::action::Transform;
  static constexpr std::string_view name = "Transform";
  static constexpr std::array fields = {field<&A::entity>("entity"), field<&A::into>("into"),
                                        field<&A::reset_target>("reset_target")};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::action::Transform)

template <>
struct Record<state::action::Damage> {
  using A = state::action::Damage;
  static constexpr std::string_view name = "Damage";
  static constexpr std::array fields = {field<&A::target>("target"), field<&A::amount>("amount"),
                                        field<&A::crown_pct>("crown_pct")};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::action::Damage)

template <>
struct Record<state::action::Buff> {
  using A = state::action::Buff;
  static constexpr std::string_view name = "Buff";
  static constexpr std::array fields = {field<&A::target>("target"), field<&A::buff>("buff"),
                                        field<&A::time_ms>("time_ms")};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::action::Buff)

template <>
struct Record<state::action::Ability> {
  using A = state::action::Ability;
  static constexpr std::string_view name = "Ability";
  static constexpr std::array fields = {
      field<&A::hero>("hero"), field<&A::team>("team").or_default(),
      field<&A::cost>("cost").or_default(), field<&A::started>("started").or_default(),
      field<&A::waited>("waited").or_default()};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::action::Ability)

template <>
struct Variants<state::ScheduledAction> {
  static constexpr std::string_view name = "ScheduledAction";
  static constexpr std::array<VariantDesc, 4> list = {{{"Transform", VariantKind::Struct},
                                                       {"Damage", VariantKind::Struct},
                                                       {"Buff", VariantKind::Struct},
                                                       {"Ability", VariantKind::Struct}}};
};
SKIRMOSIM_JSON_ONCE_VARIANTS(state::ScheduledAction)

template <>
struct Record<state::Scheduled> {
  static constexpr std::string_view name = "Scheduled";
  static constexpr std::array fields = {field<&state::Scheduled::ms>("ms"),
                                        field<&state::Scheduled::action>("action")};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::Scheduled)

template <>
struct Record<path16402::Occluder> {
  using O = path16402::Occluder;
  static constexpr std::string_view name = "Occluder";
  static constexpr std::array fields = {field<&O::x>("x"), field<&O::y>("y"), field<&O::r>("r")};
};
SKIRMOSIM_JSON_ONCE_RECORD(path16402::Occluder)

template <>
struct Record<path16402::GridSaved> {
  using G = path16402::GridSaved;
  static constexpr std::string_view name = "GridSaved";
  static constexpr std::array fields = {field<&G::epochs>("epochs"), field<&G::cur>("cur"),
                                        field<&G::prev>("prev")};
};
SKIRMOSIM_JSON_ONCE_RECORD(path16402::GridSaved)

}  // namespace skirmosim::json
