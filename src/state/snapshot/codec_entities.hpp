#pragma once
// The entity table as snapshots carry it (`ents`): one object of its 104 members in declaration
// order, every column written, also read from the array of the 104 members. Columns of the
// later rules may be left out and then read as empty lists; the readers check each element's
// form and width only, not that the columns agree (loading completes and checks them).
//
// The slot records (BuffSlot, EnchantSlot) and the one-byte enumerations of a row travel by the
// same rules; the battle-wide tower sight choice travels as its variant name.
//
//   json::write(out, ents)            appends the compact object
//   json::read<Entities>(text)        a whole document holding one table
//   json::read_value(reader, ents)    one table at the reader's position
//   json::from_tree<Entities>(tree)   from a tree, consumed

#include <array>
#include <cstdint>
#include <string_view>

#include "core/entity.hpp"
#include "core/status.hpp"
#include "json/codec.hpp"
#include "state/snapshot/snapshot_read.hpp"

namespace skirmosim::state {
enum class TowerSightReading : std::uint8_t;
}

namespace skirmosim::json {

template <>
struct Enum<EntityKind> {
  static constexpr std::array<std::string_view, 4> names = {"Troop", "Building", "KingTower",
                                                            "PrincessTower"};
};
template <>
struct Enum<AttackPhase> {
  static constexpr std::array<std::string_view, 3> names = {"Idle", "Windup", "Cooldown"};
};
template <>
struct Enum<DashState> {
  static constexpr std::array<std::string_view, 3> names = {"None", "Standing", "Dashing"};
};
template <>
struct Enum<HideState> {
  static constexpr std::array<std::string_view, 3> names = {"Up", "Hidden", "Rising"};
};
template <>
struct Enum<state::TowerSightReading> {
  static constexpr std::array<std::string_view, 2> names = {"UnitsSeeTowersFarther",
                                                            "TowersSeeUnitsFarther"};
};

template <>
struct Record<EnchantSlot> {
  using S = EnchantSlot;
  static constexpr std::string_view name = "EnchantSlot";
  static constexpr std::array fields = {field<&S::source>("source"), field<&S::card>("card"),
                                        field<&S::level>("level"), field<&S::count>("count"),
                                        field<&S::finish_ms>("finish_ms")};
};
SKIRMOSIM_JSON_ONCE_RECORD(EnchantSlot)

// An array of the first four members is complete: the rest take their defaults.
template <>
struct Record<BuffSlot> {
  using S = BuffSlot;
  static constexpr std::string_view name = "BuffSlot";
  static constexpr ArrayForm array_form = ArrayForm::Lenient;
  static constexpr std::array fields = {field<&S::id>("id"),
                                        field<&S::ms>("ms"),
                                        field<&S::pulse_ms>("pulse_ms"),
                                        field<&S::pulse_amount>("pulse_amount"),
                                        field<&S::source>("source"),
                                        field<&S::src_level>("src_level").or_default(),
                                        field<&S::crown_amount>("crown_amount").or_default(),
                                        field<&S::reach_hidden>("reach_hidden").or_default()};
};
SKIRMOSIM_JSON_ONCE_RECORD(BuffSlot)

// The record's declaration lives with its codec, away from the many readers of entity.hpp.
template <>
struct Codec<Entities> {
  static bool read(Reader& r, Entities& out);
  static bool read(TreeReader& t, Value&& v, Entities& out);
  static void write(Out& o, const Entities& v);
  // The array of the 104 members, the form a reader also accepts.
  static void write_array(Out& o, const Entities& v);
};

}  // namespace skirmosim::json
