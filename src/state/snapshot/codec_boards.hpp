/*
 * Maps the board structs to and from JSON through compile-time tables. Each Record specialisation
 * pairs member pointers with their keys, and the generic codec works from that table. The order of
 * a table is also the order of the array form, so moving or inserting an entry changes what an
 * existing array means. Markers chained on an entry say whether it may be missing on reading and
 * whether it is left out on writing. The macro after each table has its counterpart in
 * codec_boards.cpp, and a new record needs both.
 */
#pragma once
// JSON forms of the boards: taunt, slap, evolution and warp, and the lift and fall runs. In the
// run records every member is required but a none one, which may be absent from an object and
// keeps its place in an array.

#include <array>
#include <string_view>

#include "json/codec.hpp"
#include "state/boards.hpp"
#include "state/snapshot/codec_ids.hpp"
#include "state/snapshot/codec_runs.hpp"

namespace skirmosim::json {

template <>
struct Record<state::TauntRun> {
  using R = state::TauntRun;
  static constexpr std::string_view name = "TauntRun";
  // Deducing the size of a std::array requires all its entries to have one type, so `field`
  // describes members of different types with the same descriptor. In array form `by` is at index
  // 0, `made` at 1 and `taken` at 2.
  static constexpr std::array fields = {field<&R::by>("by"), field<&R::made>("made"),
                                        field<&R::taken>("taken")};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::TauntRun)

template <>
struct Record<state::Taunted> {
  using R = state::Taunted;
  static constexpr std::string_view name = "Taunted";
  // The key strings are the saved format: renaming a member in the struct is harmless while its
  // key here stays the same.
  static constexpr std::array fields = {field<&R::victim>("victim"), field<&R::by>("by"),
                                        field<&R::until>("until")};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::Taunted)

template <>
struct Record<state::TauntBoard> {
  using R = state::TauntBoard;
  static constexpr std::string_view name = "TauntBoard";
  // Neither list carries a marker, so both are written even when empty.
  static constexpr std::array fields = {field<&R::areas>("areas"), field<&R::taunted>("taunted")};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::TauntBoard)

template <>
struct Record<state::SlapRun> {
  using R = state::SlapRun;
  static constexpr std::string_view name = "SlapRun";
  // The entries read across and then down: `id` is at index 0 of the array form, `phase` at 1 and
  // `tried` at 5.
  static constexpr std::array fields = {field<&R::id>("id"),         field<&R::phase>("phase"),
                                        field<&R::target>("target"), field<&R::mark>("mark"),
                                        field<&R::dir>("dir"),       field<&R::tried>("tried")};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::SlapRun)

template <>
struct Record<state::SlapBoard> {
  using R = state::SlapBoard;
  static constexpr std::string_view name = "SlapBoard";
  // A board with a single list is still a record, so its object form keeps the `runs` key around
  // the list.
  static constexpr std::array fields = {field<&R::runs>("runs")};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::SlapBoard)

template <>
struct Record<state::LiftRun> {
  using R = state::LiftRun;
  static constexpr std::string_view name = "LiftRun";
  // The position of `ground` matters in the array form, where a none value still takes its place;
  // in an object the key may simply be missing.
  static constexpr std::array fields = {field<&R::id>("id"), field<&R::fired>("fired"),
                                        field<&R::ground>("ground")};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::LiftRun)

template <>
struct Record<state::FallRun> {
  using R = state::FallRun;
  static constexpr std::string_view name = "FallRun";
  // `land_at` comes last, at index 2 of the array form, after the entity and the card.
  static constexpr std::array fields = {field<&R::id>("id"), field<&R::card>("card"),
                                        field<&R::land_at>("land_at")};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::FallRun)

// The evolution board: its two last lists are left out while empty.
template <>
struct Record<state::EvoBoard> {
  using R = state::EvoBoard;
  static constexpr std::string_view name = "EvoBoard";
  // The first four members must be present. From `spears` on, a missing member reads as its
  // default, so a snapshot without those lists still loads. Only `rage_ghosts` and `snipe_last`
  // are also dropped on writing; the other defaulted lists are written even when empty. A new list
  // belongs at the end with a default, so the earlier 28 positions keep their meaning.
  static constexpr std::array fields = {
      field<&R::members>("members"),
      field<&R::hits>("hits"),
      field<&R::next_group>("next_group"),
      field<&R::snipers>("snipers"),
      field<&R::spears>("spears").or_default(),
      field<&R::rams>("rams").or_default(),
      field<&R::rages>("rages").or_default(),
      field<&R::stages>("stages").or_default(),
      field<&R::winds>("winds").or_default(),
      field<&R::attack_areas>("attack_areas").or_default(),
      field<&R::uppercut_counts>("uppercut_counts").or_default(),
      field<&R::uppercuts>("uppercuts").or_default(),
      field<&R::souls>("souls").or_default(),
      field<&R::witch_waves>("witch_waves").or_default(),
      field<&R::cages>("cages").or_default(),
      field<&R::freed>("freed").or_default(),
      field<&R::spawn_gates>("spawn_gates").or_default(),
      field<&R::volleys>("volleys").or_default(),
      field<&R::nets>("nets").or_default(),
      field<&R::poisons>("poisons").or_default(),
      field<&R::furnaces>("furnaces").or_default(),
      field<&R::drills>("drills").or_default(),
      field<&R::armies>("armies").or_default(),
      field<&R::barrel_drops>("barrel_drops").or_default(),
      field<&R::first_hits>("first_hits").or_default(),
      field<&R::rings>("rings").or_default(),
      field<&R::rage_ghosts>("rage_ghosts").or_default().omit_if_empty(),
      field<&R::snipe_last>("snipe_last").or_default().omit_if_empty()};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::EvoBoard)

// The warp board: every list after the first two is left out while empty. The walk marks came
// after the board's array form was fixed at its 15 lists: only the object form carries them.
template <>
struct Record<state::WarpBoard> {
  using R = state::WarpBoard;
  static constexpr std::string_view name = "WarpBoard";
  // Leaving out an empty list works only because the same entry also has a default: without it, a
  // board written with empty lists could not be read back. Of the 16 entries, `runs` to
  // `soul_runs` hold array indexes 0 to 14, and `ramps_walked` has no index. An array therefore
  // cannot carry the walk marks, and state that needs them has to be saved as an object.
  static constexpr std::array fields = {
      field<&R::runs>("runs"),
      field<&R::strikes>("strikes"),
      field<&R::magic>("magic").or_default().omit_if_empty(),
      field<&R::sieges>("sieges").or_default().omit_if_empty(),
      field<&R::rerolls>("rerolls").or_default().omit_if_empty(),
      field<&R::tethers>("tethers").or_default().omit_if_empty(),
      field<&R::ramps>("ramps").or_default().omit_if_empty(),
      field<&R::guards>("guards").or_default().omit_if_empty(),
      field<&R::flags>("flags").or_default().omit_if_empty(),
      field<&R::flag_plays>("flag_plays").or_default().omit_if_empty(),
      field<&R::dismounts>("dismounts").or_default().omit_if_empty(),
      field<&R::tombs>("tombs").or_default().omit_if_empty(),
      field<&R::lanes>("lanes").or_default().omit_if_empty(),
      field<&R::souls>("souls").or_default().omit_if_empty(),
      field<&R::soul_runs>("soul_runs").or_default().omit_if_empty(),
      field<&R::ramps_walked>("ramps_walked").or_default().omit_if_empty().object_form_only()};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::WarpBoard)

}  // namespace skirmosim::json
