/*
 * Describes how five hero run records and one phase enumeration map to JSON, as constant tables
 * that the generic codec reads. Each table pairs a key with a member pointer, and its order is
 * also the order of the array form. Each ONCE line follows its table and has a DEFINE line in the
 * source file of the same name, so the two lists must be kept in step.
 */
#pragma once
// JSON forms of the hero ability runs. Members added after a record's first form read their
// defaults when absent; a none member keeps its place in the array form.

#include <array>
#include <string_view>

#include "json/codec.hpp"
#include "state/boards.hpp"
#include "state/snapshot/codec_ids.hpp"

namespace skirmosim::json {

template <>
struct Enum<state::ChainPhase> {
  // The names carry no numbers, so each belongs to an enumerator by position: Seek is the first
  // and Poise the fifth. Reordering either side alone would change the meaning of stored phases; a
  // new phase goes at the end of both.
  static constexpr std::array<std::string_view, 5> names = {"Seek", "Aim", "Dash", "Landed",
                                                            "Poise"};
};

template <>
struct Record<state::HeroUnit> {
  using R = state::HeroUnit;
  static constexpr std::string_view name = "HeroUnit";
  // The four defaulted members close the list, so an array holding just id and spent is complete,
  // and so is one of three, four or five elements. A new member placed before them would break
  // those arrays.
  static constexpr std::array fields = {field<&R::id>("id"),
                                        field<&R::spent>("spent"),
                                        field<&R::casting>("casting").or_default(),
                                        field<&R::recharge_at>("recharge_at").or_default(),
                                        field<&R::uses>("uses").or_default(),
                                        field<&R::superseded>("superseded").or_default()};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::HeroUnit)

template <>
struct Record<state::ChainRun> {
  using R = state::ChainRun;
  static constexpr std::string_view name = "ChainRun";
  // `aim` came last and alone may be left off a short array.
  static constexpr std::array fields = {field<&R::id>("id"),
                                        field<&R::phase>("phase"),
                                        field<&R::mark>("mark"),
                                        field<&R::target>("target"),
                                        field<&R::hit>("hit"),
                                        field<&R::left>("left"),
                                        field<&R::aim>("aim").or_default()};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::ChainRun)

template <>
struct Record<state::ThrowRun> {
  using R = state::ThrowRun;
  static constexpr std::string_view name = "ThrowRun";
  // None of the twelve members is marked or_default. A member added later needs that mark and the
  // last place if earlier snapshots are to stay readable in both forms.
  static constexpr std::array fields = {field<&R::hero>("hero"),
                                        field<&R::team>("team"),
                                        field<&R::card>("card"),
                                        field<&R::level>("level"),
                                        field<&R::seek_at>("seek_at"),
                                        field<&R::target>("target"),
                                        field<&R::appear_at>("appear_at"),
                                        field<&R::flying>("flying"),
                                        field<&R::pos>("pos"),
                                        field<&R::aim>("aim"),
                                        field<&R::frac>("frac"),
                                        field<&R::moves>("moves")};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::ThrowRun)

template <>
struct Record<state::SpinRun> {
  using R = state::SpinRun;
  static constexpr std::string_view name = "SpinRun";
  static constexpr std::array fields = {
      field<&R::id>("id"),           field<&R::fired>("fired"),       field<&R::pending>("pending"),
      field<&R::began>("began"),     field<&R::chaining>("chaining"), field<&R::target>("target"),
      field<&R::reached>("reached"), field<&R::left>("left"),         field<&R::blows>("blows")};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::SpinRun)

template <>
struct Record<state::QuestRun> {
  using R = state::QuestRun;
  static constexpr std::string_view name = "QuestRun";
  // As in ThrowRun, no entry is marked or_default, so position and presence both matter when this
  // list changes.
  static constexpr std::array fields = {
      field<&R::id>("id"),       field<&R::born>("born"),     field<&R::filled_ms>("filled_ms"),
      field<&R::stack>("stack"), field<&R::resets>("resets"), field<&R::stopped>("stopped")};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::QuestRun)

}  // namespace skirmosim::json
