/*
 * Lays out the JSON of projectiles, what they carry and the buffered hits, as one constant field
 * table per record for the generic codec. The tables of the smaller parts come before Projectile,
 * and Hit comes before DamageBuffer, since a specialization must be declared before anything
 * instantiates it. Table order doubles as array order, while objects go by key. Records in which
 * an unmarked member follows a defaulted one ask for the lenient array form; the others keep the
 * default form.
 */
#pragma once
// JSON forms of the shots in flight, their attachments and the damage buffer. Every member is
// written; the members a record gained after its first form read their defaults when absent,
// also from a short array.

#include <array>
#include <string_view>
#include <vector>

#include "combat/projectile.hpp"
#include "core/status.hpp"
#include "json/codec.hpp"
#include "state/snapshot/codec_ids.hpp"

namespace skirmosim::json {

template <>
struct Record<BuffApply> {
  static constexpr std::string_view name = "BuffApply";
  static constexpr std::array fields = {field<&BuffApply::buff>("buff"),
                                        field<&BuffApply::time_ms>("time_ms")};
};
// Stands after the Record it names, because the table must be declared before use. Each of the
// eleven records here has a DEFINE line in the source file of the same name; a new record needs
// both lines.
SKIRMOSIM_JSON_ONCE_RECORD(BuffApply)

template <>
struct Record<state::EnchantPayload> {
  using R = state::EnchantPayload;
  static constexpr std::string_view name = "EnchantPayload";
  static constexpr std::array fields = {field<&R::source>("source"), field<&R::card>("card"),
                                        field<&R::level>("level")};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::EnchantPayload)

template <>
struct Record<state::Straight> {
  using R = state::Straight;
  static constexpr std::string_view name = "Straight";
  // Lenient is set because the defaulted stop_on_hit is eleventh and thrower, which has no
  // or_default, comes after it. An array of ten elements lacks both, so the defaulted member is
  // not simply the tail of the list.
  static constexpr ArrayForm array_form = ArrayForm::Lenient;
  static constexpr std::array fields = {field<&R::origin>("origin"),
                                        field<&R::reach>("reach"),
                                        field<&R::push>("push"),
                                        field<&R::push_all>("push_all"),
                                        field<&R::only_enemies>("only_enemies"),
                                        field<&R::hold>("hold"),
                                        field<&R::period>("period"),
                                        field<&R::start>("start"),
                                        field<&R::t>("t"),
                                        field<&R::hit>("hit"),
                                        field<&R::stop_on_hit>("stop_on_hit").or_default(),
                                        field<&R::thrower>("thrower")};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::Straight)

template <>
struct Record<state::Carrier> {
  using R = state::Carrier;
  static constexpr std::string_view name = "Carrier";
  // The two bonus members are last and defaulted, so an array of three elements, from, card and
  // damage, is complete. With four elements the fourth is read as bonus, and only bonus_crown
  // takes its default.
  static constexpr std::array fields = {
      field<&R::from>("from"), field<&R::card>("card"), field<&R::damage>("damage"),
      field<&R::bonus>("bonus").or_default(), field<&R::bonus_crown>("bonus_crown").or_default()};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::Carrier)

template <>
struct Record<state::EvoHop> {
  using R = state::EvoHop;
  static constexpr std::string_view name = "EvoHop";
  static constexpr std::array fields = {field<&R::n>("n"), field<&R::shot>("shot")};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::EvoHop)

template <>
struct Record<state::ChainHop> {
  using R = state::ChainHop;
  static constexpr std::string_view name = "ChainHop";
  static constexpr ArrayForm array_form = ArrayForm::Lenient;
  // The defaulted wait sits fourth, before evo. An array has no keys, so a fourth element is
  // always taken as wait, and evo can be given only as the fifth. To give evo without wait, use
  // the object form.
  static constexpr std::array fields = {field<&R::left>("left"), field<&R::radius>("radius"),
                                        field<&R::hit>("hit"), field<&R::wait>("wait").or_default(),
                                        field<&R::evo>("evo")};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::ChainHop)

template <>
struct Record<state::BounceHop> {
  using R = state::BounceHop;
  static constexpr std::string_view name = "BounceHop";
  // Only hit, the last member, may be left off, so arrays of three and four elements are both
  // complete. This is why the default array form is enough here, unlike in ChainHop.
  static constexpr std::array fields = {field<&R::left>("left"), field<&R::range>("range"),
                                        field<&R::from>("from"),
                                        field<&R::hit>("hit").or_default()};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::BounceHop)

template <>
struct Record<state::SpearTrail> {
  using R = state::SpearTrail;
  static constexpr std::string_view name = "SpearTrail";
  static constexpr std::array fields = {field<&R::card>("card"), field<&R::level>("level"),
                                        field<&R::steps>("steps"), field<&R::next>("next")};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::SpearTrail)

template <>
struct Record<state::Projectile> {
  using R = state::Projectile;
  static constexpr std::string_view name = "Projectile";
  // Defaulted members are scattered through this record, at positions 12, 14, 17, 21, 23, 24, 26
  // and 27, with unmarked ones between and after them, the last being bounce at 30. The lenient
  // form is therefore chosen for short arrays.
  static constexpr ArrayForm array_form = ArrayForm::Lenient;
  // Keep the order of these thirty entries: an array that skipped fresh, the twelfth, would have
  // its buff read as fresh and every later value one place off. In an object, fresh can be left
  // out without moving anything. A new entry belongs at the end, marked or_default unless its
  // absence should be an error.
  static constexpr std::array fields = {field<&R::team>("team"),
                                        field<&R::pos>("pos"),
                                        field<&R::target>("target"),
                                        field<&R::aim>("aim"),
                                        field<&R::speed>("speed"),
                                        field<&R::damage>("damage"),
                                        field<&R::crown_pct>("crown_pct"),
                                        field<&R::splash>("splash"),
                                        field<&R::hits_air>("hits_air"),
                                        field<&R::hits_ground>("hits_ground"),
                                        field<&R::frac>("frac"),
                                        field<&R::fresh>("fresh").or_default(),
                                        field<&R::buff>("buff"),
                                        field<&R::pulse>("pulse").or_default(),
                                        field<&R::firer_card>("firer_card"),
                                        field<&R::firer>("firer"),
                                        field<&R::deflected>("deflected").or_default(),
                                        field<&R::straight>("straight"),
                                        field<&R::hook>("hook"),
                                        field<&R::carrier>("carrier"),
                                        field<&R::fixed>("fixed").or_default(),
                                        field<&R::release>("release"),
                                        field<&R::buff_first>("buff_first").or_default(),
                                        field<&R::src_level>("src_level").or_default(),
                                        field<&R::enchant>("enchant"),
                                        field<&R::bonus>("bonus").or_default(),
                                        field<&R::bonus_crown>("bonus_crown").or_default(),
                                        field<&R::trail>("trail"),
                                        field<&R::chain>("chain"),
                                        field<&R::bounce>("bounce")};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::Projectile)

template <>
struct Record<state::Hit> {
  using R = state::Hit;
  static constexpr std::string_view name = "Hit";
  // An array of target and amount alone is complete, and a third element is read as ignores_hide,
  // not own. To set own in an array, ignores_hide must be given as well.
  static constexpr std::array fields = {field<&R::target>("target"), field<&R::amount>("amount"),
                                        field<&R::ignores_hide>("ignores_hide").or_default(),
                                        field<&R::own>("own").or_default()};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::Hit)

template <>
struct Record<state::DamageBuffer> {
  using R = state::DamageBuffer;
  static constexpr std::string_view name = "DamageBuffer";
  // Even with a single member the buffer keeps its record shape, an object with the key hits and
  // not a bare list, which leaves room for further members.
  static constexpr std::array fields = {field<&R::hits>("hits")};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::DamageBuffer)

}  // namespace skirmosim::json
