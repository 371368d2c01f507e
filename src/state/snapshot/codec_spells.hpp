/*
 * Describes a spell to the JSON codec from the inside out: first the small records, then one
 * record for each motion, then the tagged choice among motions, and last the spell that carries
 * one. When a spell is read, the tag under `motion` picks the table that reads the rest. Keys
 * serve the object form and the order of entries serves the array form. A new motion needs its
 * Record and once line, an entry in the variant list and a define line in codec_spells.cpp.
 */
#pragma once
// JSON forms of the spells on the board and their motions. A motion is externally tagged; a
// pulsing area carries its Pulse record whole, so that record's own texts name it.

#include <array>
#include <string_view>

#include "json/codec.hpp"
#include "spell/spell.hpp"
#include "state/snapshot/codec_ids.hpp"

namespace skirmosim::json {

// Comes before CaptureRoll, whose `captives` are written with this table, so a change here also
// changes the text of that motion.
template <>
struct Record<state::Captive> {
  using R = state::Captive;
  static constexpr std::string_view name = "Captive";
  static constexpr std::array fields = {field<&R::id>("id"), field<&R::d0>("d0"),
                                        field<&R::joined>("joined")};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::Captive)

template <>
struct Record<state::Pulse> {
  using R = state::Pulse;
  static constexpr std::string_view name = "Pulse";
  // There is no motion record called Pulsing: the variant of that name below uses this table
  // directly, so these three keys are the whole content of a pulsing motion.
  static constexpr std::array fields = {field<&R::pos>("pos"), field<&R::life_ms>("life_ms"),
                                        field<&R::next_ms>("next_ms")};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::Pulse)

template <>
struct Record<state::motion::Flight> {
  using R = state::motion::Flight;
  static constexpr std::string_view name = "Flight";
  static constexpr std::array fields = {field<&R::pos>("pos"), field<&R::aim>("aim"),
                                        field<&R::frac>("frac"), field<&R::delay_ms>("delay_ms")};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::motion::Flight)

template <>
struct Record<state::motion::Airborne> {
  using R = state::motion::Airborne;
  static constexpr std::string_view name = "Airborne";
  // The first three entries are the same as Flight's, but index 3 is `roll_start` here and
  // `delay_ms` there. In the array form only the tag around the motion tells the two apart.
  static constexpr std::array fields = {
      field<&R::pos>("pos"), field<&R::aim>("aim"), field<&R::frac>("frac"),
      field<&R::roll_start>("roll_start"), field<&R::roll_len>("roll_len")};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::motion::Airborne)

template <>
struct Record<state::motion::Rolling> {
  using R = state::motion::Rolling;
  static constexpr std::string_view name = "Rolling";
  static constexpr std::array fields = {field<&R::pos>("pos"), field<&R::travelled>("travelled"),
                                        field<&R::len>("len"), field<&R::hit>("hit")};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::motion::Rolling)

template <>
struct Record<state::motion::CaptureRoll> {
  using R = state::motion::CaptureRoll;
  static constexpr std::string_view name = "CaptureRoll";
  // Shares `pos` and `travelled` with Rolling and then parts from it: index 2 is `age` here and
  // `len` there.
  static constexpr std::array fields = {field<&R::pos>("pos"), field<&R::travelled>("travelled"),
                                        field<&R::age>("age"), field<&R::captives>("captives")};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::motion::CaptureRoll)

template <>
struct Record<state::motion::Area> {
  using R = state::motion::Area;
  static constexpr std::string_view name = "Area";
  // The deduced length is 1. The motion stays a record, written as an object with the key `pos`
  // and not as the bare position.
  static constexpr std::array fields = {field<&R::pos>("pos")};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::motion::Area)

template <>
struct Record<state::motion::Fuse> {
  using R = state::motion::Fuse;
  static constexpr std::string_view name = "Fuse";
  static constexpr std::array fields = {field<&R::pos>("pos"), field<&R::ms>("ms")};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::motion::Fuse)

template <>
struct Record<state::motion::Strikes> {
  using R = state::motion::Strikes;
  static constexpr std::string_view name = "Strikes";
  static constexpr std::array fields = {field<&R::pos>("pos"), field<&R::life_ms>("life_ms"),
                                        field<&R::next_ms>("next_ms"), field<&R::k>("k"),
                                        field<&R::struck>("struck")};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::motion::Strikes)

template <>
struct Record<state::motion::Scheduled> {
  using R = state::motion::Scheduled;
  // The timed actions in codec_queues.hpp also have a record named "Scheduled". The two do not
  // clash, because a Record is chosen by its C++ type and the name only goes into texts, but a
  // message with that name alone may mean either.
  static constexpr std::string_view name = "Scheduled";
  static constexpr std::array fields = {field<&R::pos>("pos"), field<&R::born>("born"),
                                        field<&R::fired>("fired")};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::motion::Scheduled)

template <>
struct Record<state::motion::Attached> {
  using R = state::motion::Attached;
  static constexpr std::string_view name = "Attached";
  // `parent` is index 0 and `pos` index 1, whereas the other motion records all open with `pos`.
  static constexpr std::array fields = {field<&R::parent>("parent"), field<&R::pos>("pos"),
                                        field<&R::part>("part"), field<&R::life_ms>("life_ms"),
                                        field<&R::next_ms>("next_ms")};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::motion::Attached)

template <>
struct Variants<state::SpellMotion> {
  static constexpr std::string_view name = "SpellMotion";
  // Entries match the alternatives of SpellMotion by position, so both must keep one order. A
  // motion is written as an object with its tag as the only key: a fuse is
  // {"Fuse":{"pos":…,"ms":…}}. Struct tags name a record of the same name, while "Pulsing" is a
  // Newtype wrapped around Pulse. The count is written out, so an eleventh motion does not compile
  // until the 10 is raised.
  static constexpr std::array<VariantDesc, 10> list = {{{"Flight", VariantKind::Struct},
                                                        {"Airborne", VariantKind::Struct},
                                                        {"Rolling", VariantKind::Struct},
                                                        {"CaptureRoll", VariantKind::Struct},
                                                        {"Area", VariantKind::Struct},
                                                        {"Pulsing", VariantKind::Newtype},
                                                        {"Fuse", VariantKind::Struct},
                                                        {"Strikes", VariantKind::Struct},
                                                        {"Scheduled", VariantKind::Struct},
                                                        {"Attached", VariantKind::Struct}}};
};
SKIRMOSIM_JSON_ONCE_VARIANTS(state::SpellMotion)

template <>
struct Record<state::Spell> {
  using R = state::Spell;
  static constexpr std::string_view name = "Spell";
  // The last two entries may be missing, so arrays of six, seven or eight entries can be read.
  // Seven give `depth` and leave `flown` at its default; an array cannot give `flown` without
  // `depth`, though an object can.
  static constexpr std::array fields = {field<&R::team>("team"),
                                        field<&R::card>("card"),
                                        field<&R::level>("level"),
                                        field<&R::damage>("damage"),
                                        field<&R::pulse>("pulse"),
                                        field<&R::motion>("motion"),
                                        field<&R::depth>("depth").or_default(),
                                        field<&R::flown>("flown").or_default()};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::Spell)

}  // namespace skirmosim::json
