#pragma once
// The calibration record as snapshots carry it: one JSON object of the 430 members, keyed by
// member name, in declaration order, with no blanks; it is also read from the array of the 430
// members in that order, from text and from a tree.
//
// A member left out of the object takes the reader's fixed when-missing value, which is not the
// shipped ledger's choice (an absent `knock_rolling_contact_radius` reads 0, the ledger holds 475);
// 115 members have none and are refused with "missing field `name`". In the array form only the
// members after the last element may be left out, and the last member has no default, so every
// short array is refused.
//
//   json::Codec<Calib>           the record's codec: a field of type Calib in another record
//                                reads and writes through it
//   write_calib(out, calib)      appends the compact object text
//   calib_text(calib)            the compact object text
//   calib_to_tree(calib)         the same object as a tree (members then in key order)
//   read_calib_text(reader, c)   reads one record at the reader's position, object or array
//   read_calib(text)             a whole document that holds one record
//   read_calib_tree(tree)        from a tree, consumed
//   calib_member_index(name)     the declaration index of the member of that exact name

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "json/codec.hpp"
#include "ledger/calib.hpp"
#include "ledger/card_values.hpp"

namespace skirmosim::state {

// The laws and the 74 members that are none.
inline constexpr std::size_t CALIB_MEMBERS = 74 + LAW_COUNT;

void write_calib(json::Out& out, const Calib& calib);
std::string calib_text(const Calib& calib);
json::Value calib_to_tree(const Calib& calib);

// False with the error in the reader, positioned: an error found only once the record has been
// read (a missing member, say) points at the record's end.
bool read_calib_text(json::Reader& r, Calib& out);
Result<Calib> read_calib(std::string_view text);
Result<Calib> read_calib_tree(json::Value tree);

std::optional<std::size_t> calib_member_index(std::string_view name);
// Entry i is the name of member i.
std::span<const std::string_view, CALIB_MEMBERS> calib_member_names();

}  // namespace skirmosim::state

namespace skirmosim::json {

template <>
struct Enum<state::CardColumn> {
  static constexpr std::array<std::string_view, 5> names = {
      "Hitpoints", "ProjectileDamage", "CrownTowerDamagePercent", "AreaHitSpeed", "AreaBuffTime"};
};

template <>
struct Record<state::CardValue> {
  static constexpr std::string_view name = "CardValue";
  static constexpr std::array fields = {json::field<&state::CardValue::card>("card"),
                                        json::field<&state::CardValue::column>("column"),
                                        json::field<&state::CardValue::value>("value")};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::CardValue)

template <>
struct Record<state::TowerPercents> {
  static constexpr std::string_view name = "TowerPercents";
  static constexpr std::array fields = {json::field<&state::TowerPercents::king>("king"),
                                        json::field<&state::TowerPercents::princess>("princess"),
                                        json::field<&state::TowerPercents::after_cap>("after_cap")};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::TowerPercents)

// "Global", or {"Beyond": distance}; {"Global": null} is read as well.
template <>
struct Codec<state::TowerCancelRange> {
  static bool read(Reader& r, state::TowerCancelRange& out);
  static bool read(TreeReader& t, Value&& v, state::TowerCancelRange& out);
  static void write(Out& o, const state::TowerCancelRange& v);
};

// The record's own declaration lives with its codec; this one starts every read from the
// when-missing values, which the JSON layer's defaulted members keep when they are absent.
template <>
struct Codec<state::Calib> {
  static bool read(Reader& r, state::Calib& out);
  static bool read(TreeReader& t, Value&& v, state::Calib& out);
  static void write(Out& o, const state::Calib& v);
};

}  // namespace skirmosim::json
