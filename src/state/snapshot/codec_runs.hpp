/*
 * Describes each run record to the JSON codec as a table that ties a text key to a pointer to a
 * member. The shared codec walks that table to read and to write, so no record has parsing code of
 * its own. The keys serve the object form, and the order of the table gives the places in the
 * array form. Renaming a C++ member therefore leaves saved documents readable, while changing a
 * key or moving an entry changes the format. The tables are compile-time constants and hold no
 * state.
 */
#pragma once
// JSON forms of the mechanic run records kept on the evolution and warp boards. Every member is
// required but the none ones, which may be absent from an object and keep their place in the
// array form.

#include <array>
#include <string_view>

#include "json/codec.hpp"
#include "state/boards.hpp"
#include "state/snapshot/codec_ids.hpp"

namespace skirmosim::json {

// Lets a role stand in a document as a word instead of a number. It comes before the ArmyMember
// record, since a specialization must be declared before any code makes use of it.
template <>
struct Enum<state::ArmyRole> {
  // Nothing but position links a name to its enumerator, so this order has to follow the one in
  // ArmyRole. "General" is at index 1 and stands for the value 1. A new enumerator needs its name
  // at the same index and a larger count.
  static constexpr std::array<std::string_view, 3> names = {"Soldier", "General", "Spectral"};
};

// The shape repeated for every record below: a short alias for the type, the name used in the
// codec's texts, then the table of fields.
template <>
struct Record<state::FurnaceRun> {
  using R = state::FurnaceRun;
  static constexpr std::string_view name = "FurnaceRun";
  // The element type and the length of the array are deduced, which compiles only because field
  // gives one common type whatever the member's own type is. Adding an entry thus needs no count
  // to be changed. The first entry is index 0 of the array form, so `landings`, the fifteenth, is
  // index 14.
  static constexpr std::array fields = {field<&R::id>("id"),
                                        field<&R::team>("team"),
                                        field<&R::card>("card"),
                                        field<&R::level>("level"),
                                        field<&R::seq>("seq"),
                                        field<&R::at>("at"),
                                        field<&R::attacking>("attacking"),
                                        field<&R::moving>("moving"),
                                        field<&R::quick>("quick"),
                                        field<&R::next>("next"),
                                        field<&R::first>("first"),
                                        field<&R::right>("right"),
                                        field<&R::hold_until>("hold_until"),
                                        field<&R::launches>("launches"),
                                        field<&R::landings>("landings")};
};
// Follows the Record because it relies on the specialization above. It pairs with the define line
// for the same type in codec_runs.cpp, and a new record needs both.
SKIRMOSIM_JSON_ONCE_RECORD(state::FurnaceRun)

template <>
struct Record<state::DrillRun> {
  using R = state::DrillRun;
  static constexpr std::string_view name = "DrillRun";
  // `wave_at` is index 3 and `wave` is index 4. Swapping the two lines would leave objects
  // readable, as those go by key, but would cross the two values in every array saved before.
  static constexpr std::array fields = {field<&R::id>("id"), field<&R::next>("next"),
                                        field<&R::under_at>("under_at"),
                                        field<&R::wave_at>("wave_at"), field<&R::wave>("wave")};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::DrillRun)

template <>
struct Record<state::RamState> {
  using R = state::RamState;
  static constexpr std::string_view name = "RamState";
  static constexpr std::array fields = {field<&R::id>("id"), field<&R::armed_at>("armed_at"),
                                        field<&R::struck>("struck"), field<&R::recoil>("recoil")};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::RamState)

template <>
struct Record<state::UppercutRun> {
  using R = state::UppercutRun;
  static constexpr std::string_view name = "UppercutRun";
  // `root_from` and `root_until` are indexes 3 and 4. If one of a record's members is none, its
  // slot in the array stays, so that the members after it do not shift down by one.
  static constexpr std::array fields = {field<&R::id>("id"),
                                        field<&R::mark>("mark"),
                                        field<&R::push>("push"),
                                        field<&R::root_from>("root_from"),
                                        field<&R::root_until>("root_until"),
                                        field<&R::pin>("pin")};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::UppercutRun)

template <>
struct Record<state::ArmyMember> {
  using R = state::ArmyMember;
  static constexpr std::string_view name = "ArmyMember";
  // `role` goes through the Enum above, so an object holds, for example, "role":"Spectral" and not
  // 2.
  static constexpr std::array fields = {field<&R::id>("id"), field<&R::group>("group"),
                                        field<&R::role>("role")};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::ArmyMember)

template <>
struct Record<state::RageGhostRun> {
  using R = state::RageGhostRun;
  static constexpr std::string_view name = "RageGhostRun";
  // This record has no `id` and opens with `team`, so code that handles runs in the array form
  // cannot take index 0 to be an id everywhere.
  static constexpr std::array fields = {field<&R::team>("team"),      field<&R::card>("card"),
                                        field<&R::level>("level"),    field<&R::pos>("pos"),
                                        field<&R::made>("made"),      field<&R::ghost>("ghost"),
                                        field<&R::last_in>("last_in")};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::RageGhostRun)

template <>
struct Record<state::WindState> {
  using R = state::WindState;
  static constexpr std::string_view name = "WindState";
  static constexpr std::array fields = {
      field<&R::id>("id"),          field<&R::team>("team"),       field<&R::card>("card"),
      field<&R::at>("at"),          field<&R::life_ms>("life_ms"), field<&R::next_ms>("next_ms"),
      field<&R::stay_ms>("stay_ms")};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::WindState)

template <>
struct Record<state::RingRun> {
  using R = state::RingRun;
  static constexpr std::string_view name = "RingRun";
  // The same keys do not have the same places from one record to the next: `at` is index 4 here,
  // but index 3 in WindState and index 5 in FurnaceRun. An array can only be read by someone who
  // knows which record it holds.
  static constexpr std::array fields = {field<&R::id>("id"),      field<&R::team>("team"),
                                        field<&R::card>("card"),  field<&R::level>("level"),
                                        field<&R::at>("at"),      field<&R::made>("made"),
                                        field<&R::taken>("taken")};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::RingRun)

template <>
struct Record<state::NetRun> {
  using R = state::NetRun;
  static constexpr std::string_view name = "NetRun";
  static constexpr std::array fields = {field<&R::id>("id"), field<&R::ready_at>("ready_at"),
                                        field<&R::target>("target"), field<&R::since>("since"),
                                        field<&R::throw_at>("throw_at")};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::NetRun)

template <>
struct Record<state::CageRun> {
  using R = state::CageRun;
  static constexpr std::string_view name = "CageRun";
  // Two entities are named here, under `cage` and `captive`, in place of a single `id`. The key
  // `d0` is also used by the Captive record of the spells, which is a separate type with its own
  // table.
  static constexpr std::array fields = {field<&R::cage>("cage"), field<&R::captive>("captive"),
                                        field<&R::grab>("grab"), field<&R::d0>("d0"),
                                        field<&R::from>("from"), field<&R::free_at>("free_at")};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::CageRun)

template <>
struct Record<state::PoisonHit> {
  using R = state::PoisonHit;
  static constexpr std::string_view name = "PoisonHit";
  // Stands ahead of PoisonRun, whose `hits` carry these records nested inside the run. A change to
  // this table therefore changes the text of the run as well.
  static constexpr std::array fields = {field<&R::pick_at>("pick_at"), field<&R::due>("due"),
                                        field<&R::damage>("damage"), field<&R::pos>("pos"),
                                        field<&R::victims>("victims")};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::PoisonHit)

template <>
struct Record<state::PoisonRun> {
  using R = state::PoisonRun;
  static constexpr std::string_view name = "PoisonRun";
  // The entries are laid out three to a row and count left to right, then down: `level` is index
  // 3, `next_spawn` is index 5 and `hits` is index 7.
  static constexpr std::array fields = {
      field<&R::target>("target"), field<&R::team>("team"),     field<&R::card>("card"),
      field<&R::level>("level"),   field<&R::stacks>("stacks"), field<&R::next_spawn>("next_spawn"),
      field<&R::until>("until"),   field<&R::hits>("hits")};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::PoisonRun)

template <>
struct Record<state::WarpRun> {
  using R = state::WarpRun;
  static constexpr std::string_view name = "WarpRun";
  static constexpr std::array fields = {field<&R::id>("id"),       field<&R::target>("target"),
                                        field<&R::made>("made"),   field<&R::step>("step"),
                                        field<&R::moves>("moves"), field<&R::arrived>("arrived")};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::WarpRun)

template <>
struct Record<state::StrikeRun> {
  using R = state::StrikeRun;
  static constexpr std::string_view name = "StrikeRun";
  static constexpr std::array fields = {field<&R::id>("id"), field<&R::until>("until"),
                                        field<&R::crown_from>("crown_from")};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::StrikeRun)

template <>
struct Record<state::MagicRun> {
  using R = state::MagicRun;
  static constexpr std::string_view name = "MagicRun";
  static constexpr std::array fields = {field<&R::id>("id"), field<&R::team>("team"),
                                        field<&R::card>("card"), field<&R::made>("made")};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::MagicRun)

template <>
struct Record<state::SiegeRun> {
  using R = state::SiegeRun;
  static constexpr std::string_view name = "SiegeRun";
  // The first three entries are the same as FlagRun's, but FlagRun also requires `trigger`. An
  // array of three is a whole SiegeRun and too short for a FlagRun.
  static constexpr std::array fields = {field<&R::id>("id"), field<&R::form>("form"),
                                        field<&R::made>("made")};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::SiegeRun)

template <>
struct Record<state::TombRun> {
  using R = state::TombRun;
  static constexpr std::string_view name = "TombRun";
  // Read the rows across and not down the columns: `monster` is index 3, `pressed` is index 5 and
  // `reset` is index 7. Realigning the columns is harmless as long as that sequence stays.
  static constexpr std::array fields = {
      field<&R::team>("team"),           field<&R::form>("form"),  field<&R::tomb>("tomb"),
      field<&R::monster>("monster"),     field<&R::made>("made"),  field<&R::pressed>("pressed"),
      field<&R::tomb_gone>("tomb_gone"), field<&R::reset>("reset")};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::TombRun)

template <>
struct Record<state::GuardRun> {
  using R = state::GuardRun;
  static constexpr std::string_view name = "GuardRun";
  // All nine members are required, so a member added here without or_default would make every
  // GuardRun saved earlier unreadable.
  static constexpr std::array fields = {
      field<&R::team>("team"), field<&R::card>("card"),       field<&R::level>("level"),
      field<&R::made>("made"), field<&R::from>("from"),       field<&R::guard>("guard"),
      field<&R::born>("born"), field<&R::arrived>("arrived"), field<&R::hit>("hit")};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::GuardRun)

template <>
struct Record<state::DismountRun> {
  using R = state::DismountRun;
  // The one record in this header with a member that may be missing. An array of six entries, up
  // to `mount`, reads with `mount_due` at its default, and an array of seven gives it. Such a
  // member has to come last, since an array can leave off only its tail.
  static constexpr std::string_view name = "DismountRun";
  // `mount_due` came last and may be left off a short array.
  static constexpr std::array fields = {field<&R::id>("id"),
                                        field<&R::team>("team"),
                                        field<&R::card>("card"),
                                        field<&R::made>("made"),
                                        field<&R::at>("at"),
                                        field<&R::mount>("mount"),
                                        field<&R::mount_due>("mount_due").or_default()};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::DismountRun)

template <>
struct Record<state::TetherRun> {
  using R = state::TetherRun;
  static constexpr std::string_view name = "TetherRun";
  // Keyed by the pair `doctor` and `monster`, with no `id` of its own.
  static constexpr std::array fields = {field<&R::doctor>("doctor"), field<&R::monster>("monster"),
                                        field<&R::card>("card"), field<&R::level>("level"),
                                        field<&R::first>("first")};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::TetherRun)

template <>
struct Record<state::FlagRun> {
  using R = state::FlagRun;
  static constexpr std::string_view name = "FlagRun";
  static constexpr std::array fields = {field<&R::id>("id"), field<&R::form>("form"),
                                        field<&R::made>("made"), field<&R::trigger>("trigger")};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::FlagRun)

template <>
struct Record<state::LaneRun> {
  using R = state::LaneRun;
  static constexpr std::string_view name = "LaneRun";
  // With only two entries the table is still a record, so the object form keeps both keys.
  static constexpr std::array fields = {field<&R::id>("id"), field<&R::made>("made")};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::LaneRun)

template <>
struct Record<state::RampRun> {
  using R = state::RampRun;
  static constexpr std::string_view name = "RampRun";
  // `grace_ms` comes before `at`, so the last entry of the array is `at` and not the value ending
  // in _ms.
  static constexpr std::array fields = {field<&R::id>("id"), field<&R::count>("count"),
                                        field<&R::grace_ms>("grace_ms"), field<&R::at>("at")};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::RampRun)

template <>
struct Record<state::RerollRun> {
  using R = state::RerollRun;
  static constexpr std::string_view name = "RerollRun";
  static constexpr std::array fields = {field<&R::id>("id"), field<&R::card>("card"),
                                        field<&R::level>("level"), field<&R::made>("made"),
                                        field<&R::start>("start")};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::RerollRun)

template <>
struct Record<state::SoulKing> {
  using R = state::SoulKing;
  static constexpr std::string_view name = "SoulKing";
  static constexpr std::array fields = {field<&R::id>("id"), field<&R::souls>("souls")};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::SoulKing)

template <>
struct Record<state::SoulRun> {
  using R = state::SoulRun;
  static constexpr std::string_view name = "SoulRun";
  // `count`, `done` and `order` are indexes 6, 7 and 8. SoulKing above is a separate record with
  // its own two members, and the tables share nothing but the key `id`.
  static constexpr std::array fields = {
      field<&R::id>("id"),       field<&R::team>("team"), field<&R::card>("card"),
      field<&R::level>("level"), field<&R::made>("made"), field<&R::at>("at"),
      field<&R::count>("count"), field<&R::done>("done"), field<&R::order>("order")};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::SoulRun)

}  // namespace skirmosim::json
