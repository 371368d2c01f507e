/*
 * Turns the Calib record into JSON and back, from text or from a tree, through one compile-time
 * table of its members. The hand-listed members and the laws of laws.def are put into one array,
 * sorted by their offset in the struct, and given to the JSON layer's RecordCodec. A read first
 * fills the record with the when-missing values and then overwrites the members that the input
 * gives, so that step has to come before the codec runs. TowerCancelRange goes through a small
 * variant on its way in and is written by hand on its way out.
 */
#include "ledger/calib_codec.hpp"

#include <cstddef>
#include <utility>
#include <variant>

#include "core/fault.hpp"
#include "json/codec_define.hpp"
#include "ledger/law_codec.hpp"

namespace skirmosim::state {

namespace {

// A model code travels as its byte: first read as any u8, then checked against the codes the
// engine knows.
template <class M, std::uint8_t COUNT>
struct ModelCode {
  // Has no general definition: each model supplies its own text by specialisation below, so a new
  // ModelCode alias needs one too or it won't link.
  static std::string unknown(std::uint8_t code);
  static bool read(json::Reader& r, M& out) {
    std::uint8_t code = 0;
    if (!json::read_int(r, code, "u8")) return false;
    // The test comes before the cast, so an M outside the known codes is never stored. For
    // PushModelCodec COUNT is 3: codes 0 to 2 pass, and 3 is refused as "unknown PushModel code
    // 3". COUNT must follow the enumeration when a model is added.
    if (code >= COUNT) return r.fail_here(unknown(code));
    out = static_cast<M>(code);
    return true;
  }
  static bool read(json::TreeReader& t, json::Value&& v, M& out) {
    std::uint8_t code = 0;
    if (!json::read_int(t, v, code, "u8")) return false;
    // Same bound and same text as the text reader, so both input forms refuse the same codes.
    if (code >= COUNT) return t.fail(unknown(code));
    out = static_cast<M>(code);
    return true;
  }
  // The cast gives the numeric code, which is what both reads above take back.
  static void write(json::Out& o, M v) { o.u64(static_cast<std::uint8_t>(v)); }
};

using PushModelCodec = ModelCode<PushModel, 3>;
using PathModelCodec = ModelCode<PathModel, 4>;

template <>
std::string PushModelCodec::unknown(std::uint8_t code) {
  return "unknown PushModel code " + std::to_string(code);
}
template <>
std::string PathModelCodec::unknown(std::uint8_t code) {
  return "unknown PathModel code " + std::to_string(code);
}

// Gets a law's type back from a pointer to its member, so law() below needs only the pointer as
// its argument.
template <class P>
struct LawOf;
template <class L>
struct LawOf<L Calib::*> {
  using type = L;
};

// A law member: required or defaulted as its written-name table says, under the member name
// that table gives it.
template <auto P>
consteval json::FieldDesc<Calib> law() {
  using L = typename LawOf<decltype(P)>::type;
  const auto f = law_field<P>(LawNames<L>::member);
  // This test must stay the same as the one in make_when_missing: a law made optional here takes
  // its value from there when it is absent.
  return LawNames<L>::absent == REQUIRED ? f : f.or_default();
}

// A member's codec with the member's offset, by which the record's fields are put in order.
struct Placed {
  std::size_t offset;
  json::FieldDesc<Calib> field;
  // Keeps the offset while marking the field, so a table entry can end in .or_default() and still
  // be sorted.
  constexpr Placed or_default() const { return {offset, field.or_default()}; }
};

// An insertion sort over pointers into the table, run by the compiler; the descriptors themselves
// are copied once, at the end. With offsets 8, 0, 4 the order grows as 8, then 0 8, then 0 4 8.
// The array form of the record and the member indices both rest on this order.
template <std::size_t N>
consteval std::array<json::FieldDesc<Calib>, N> in_declaration_order(const Placed (&placed)[N]) {
  std::array<const Placed*, N> order{};
  for (std::size_t i = 0; i < N; ++i) {
    std::size_t j = i;
    for (; j > 0 && order[j - 1]->offset > placed[i].offset; --j) order[j] = order[j - 1];
    order[j] = &placed[i];
  }
  std::array<json::FieldDesc<Calib>, N> fields{};
  for (std::size_t i = 0; i < N; ++i) {
    // After sorting, two entries for one member are neighbours, so comparing with the one before
    // is enough. A throw reached during constant evaluation stops the build.
    if (i > 0 && order[i - 1]->offset == order[i]->offset) throw "a member is placed twice";
    fields[i] = order[i]->field;
  }
  return fields;
}

// Each member with its place in the record: the laws are those of the law table, every other member
// is listed here, and the codec walks them all in declaration order.
#define CALIB_FIELD(m) \
  Placed { offsetof(Calib, m), json::field<&Calib::m>(#m) }
// For a member whose JSON form is not the one its type would get by default; C is the codec used
// in its place.
#define CALIB_FIELD_WITH(m, C) \
  Placed { offsetof(Calib, m), json::field<&Calib::m, C>(#m) }
// Takes no name from the macro argument: law() gets it from LawNames, so the written name may
// differ from a plain copy of the member's.
#define CALIB_LAW_FIELD(m) \
  Placed { offsetof(Calib, m), law<&Calib::m>() }
// The order of entries here is free, since they are sorted later. preserve_target_scope uses the
// law macro but is listed by hand and counts among the 74 non-laws; listing it in laws.def as well
// would place it twice. Ending an entry in .or_default() lets the member be absent, and its value
// then comes from make_when_missing.
constexpr Placed PLACED_FIELDS[] = {
    CALIB_FIELD(tick_ms),
    CALIB_FIELD(speed_to_subtiles_per_tick),
    CALIB_FIELD(add_character_range_to_radius),
    CALIB_FIELD(extra_sight_range_to_crown_towers),
    CALIB_FIELD(extra_sight_range_to_building),
    CALIB_FIELD(range_extension_to_keep_target),
    CALIB_FIELD(cancel_hit_from_long_distance_range),
    CALIB_FIELD(preserve_target_if_hit_started),
    CALIB_LAW_FIELD(preserve_target_scope),
    CALIB_FIELD(xpos_based_tower_targeting),
    CALIB_FIELD(melee_range_limit),
    CALIB_FIELD_WITH(push_model, PushModelCodec),
    CALIB_FIELD(separation_iterations),
    CALIB_FIELD(footprint_model),
    CALIB_FIELD_WITH(path_model, PathModelCodec),
    CALIB_FIELD(repath_interval_ticks),
    CALIB_FIELD(path_cost_default),
    CALIB_FIELD(path_cost_road),
    CALIB_FIELD(path_cost_blocked),
    CALIB_FIELD(path_cost_water),
    CALIB_FIELD(path_cost_building),
    CALIB_FIELD(path_cost_heuristic),
    CALIB_FIELD(diag_num),
    CALIB_FIELD(diag_den),
    CALIB_FIELD(waypoint_arrive_radius),
    CALIB_FIELD(mana_regen_ms_1x),
    CALIB_FIELD(mana_regen_ms_2x),
    CALIB_FIELD(mana_regen_ms_3x).or_default(),
    CALIB_FIELD(mana_triple_after_overtime_s).or_default(),
    CALIB_FIELD(hand_refill_ms).or_default(),
    CALIB_FIELD(start_mana),
    CALIB_FIELD(max_mana),
    CALIB_FIELD(king_activate_time_ms),
    CALIB_FIELD(battle_start_cooldown_ms),
    CALIB_FIELD(regular_time_s),
    CALIB_FIELD(overtime_s),
    CALIB_FIELD(three_crown_instant_win),
    CALIB_FIELD(deploy_lockout_ticks),
    CALIB_FIELD(mana_speed_up_remaining_s),
    CALIB_FIELD(territory_model),
    CALIB_FIELD(card_value_overrides).or_default(),
    CALIB_FIELD(card_values_table).or_default(),
    CALIB_FIELD(tower_cancel_range).or_default(),
    CALIB_FIELD(post_kill_wait_units).or_default(),
    CALIB_FIELD(post_kill_wait_ticks).or_default(),
    CALIB_FIELD(post_kill_wait_override_units).or_default(),
    CALIB_FIELD(dash_chain_cooldown_ms).or_default(),
    CALIB_FIELD(stun_pauses_production).or_default(),
    CALIB_FIELD(clone_hitpoints).or_default(),
    CALIB_FIELD(projectile_speed_to_subtiles_per_tick),
    CALIB_FIELD(max_pushback_length),
    CALIB_FIELD(knock_duration_ms),
    CALIB_FIELD(knock_affects_deploying),
    CALIB_FIELD(knock_rolling_contact_radius).or_default(),
    CALIB_FIELD(stun_retarget_on_resume),
    CALIB_FIELD(stun_pauses_deploy),
    CALIB_FIELD(stun_pauses_building_lifetime),
    CALIB_FIELD(stun_pauses_king_activation),
    CALIB_FIELD(hide_starts_hidden),
    CALIB_FIELD(hide_targetable_while_rising),
    CALIB_FIELD(hide_hidden_immune),
    CALIB_FIELD(death_spawn_at_emission_units).or_default(),
    CALIB_FIELD(spawner_stun_pauses),
    CALIB_FIELD(charge_reset_on_attack),
    CALIB_FIELD(charge_reset_on_stun),
    CALIB_FIELD(charge_reset_on_knockback),
    CALIB_FIELD(charge_reset_on_retarget),
    CALIB_FIELD(tower_ladder_cap_level),
    CALIB_FIELD(tower_hp_pct),
    CALIB_FIELD(tower_dmg_pct),
    CALIB_FIELD(lane_id_based_deploy_sequence),
    CALIB_FIELD(death_ring_units).or_default(),
    CALIB_FIELD(spawn_pathfind_reach_from_speed).or_default(),
    CALIB_FIELD(pulsing_area_offsets).or_default(),
#define LAW(L, member, ...) CALIB_LAW_FIELD(member),
#include "ledger/laws.def"
#undef LAW
};
#undef CALIB_FIELD
#undef CALIB_FIELD_WITH
#undef CALIB_LAW_FIELD

}  // namespace

}  // namespace skirmosim::state

namespace skirmosim::json {

template <>
struct Record<state::Calib> {
  static constexpr std::string_view name = "Calib";
  static constexpr auto fields = state::in_declaration_order(state::PLACED_FIELDS);
  // Together with the duplicate test this catches a forgotten member: one listed twice can't make
  // up the count for one left out. A new non-law member needs both an entry in the table and a
  // higher 74 in the header.
  static_assert(std::size(fields) == state::CALIB_MEMBERS);
};

}  // namespace skirmosim::json

namespace skirmosim::state {

namespace {

using CalibCodec = json::detail::RecordCodec<Calib>;

// What an absent member reads as. The record holds the type's own default everywhere else.
Calib make_when_missing() {
  // Values set here count only for members marked or_default; an absent required member is an
  // error whatever this record holds.
  Calib c{};
  c.mana_triple_after_overtime_s = 60;
  // The entries are for the 1X, 2X and 3X rates, in the order the ledger load fills them.
  c.hand_refill_ms = {1000, 500, 350};
  // The member is an optional, so leaving it out reads as 11000 and not as an empty one.
  c.dash_chain_cooldown_ms = 11000;
  c.stun_pauses_production = true;
  // Hitpoints, then shield. The pair passes the ledger's clone check, which wants hitpoints above
  // 0.
  c.clone_hitpoints = {1, 1};
// Laws marked REQUIRED are left at the type's default, as their absence is refused. For the
// others, the number in LawNames is cast to the law's own type.
#define LAW(L, member, ...) \
  if constexpr (LawNames<L>::absent != REQUIRED) c.member = static_cast<L>(LawNames<L>::absent);
#include "ledger/laws.def"
#undef LAW
  return c;
}

// Built on first use and then shared; each read copies it into its own record.
const Calib& when_missing() {
  static const Calib c = make_when_missing();
  return c;
}

// The Global arm of a cancel range's JSON form, which carries nothing.
struct CancelGlobal {};
using CancelForm = std::variant<CancelGlobal, std::int32_t>;

// Takes the distance as it stands, negative ones too; Calib::check_as_read is where its range is
// judged.
TowerCancelRange from_form(const CancelForm& f) {
  if (const auto* d = std::get_if<std::int32_t>(&f)) return TowerCancelRange::beyond_subtiles(*d);
  return TowerCancelRange::global();
}

}  // namespace

}  // namespace skirmosim::state

namespace skirmosim::json {

template <>
struct Variants<state::CancelForm> {
  // Only a struct variant's errors name the enumeration; this one has none.
  [[maybe_unused]] static constexpr std::string_view name = "TowerCancelRange";
  // The entries stand in the order of CancelForm's alternatives: Global for the empty struct,
  // Beyond for the number. Changing one order means changing the other.
  static constexpr std::array<VariantDesc, 2> list = {
      {{"Global", VariantKind::Unit}, {"Beyond", VariantKind::Newtype}}};
};

// Reads into a local form first, so `out` keeps its old value when the read is refused.
bool Codec<state::TowerCancelRange>::read(Reader& r, state::TowerCancelRange& out) {
  state::CancelForm f;
  if (!Codec<state::CancelForm>::read(r, f)) return false;
  out = state::from_form(f);
  return true;
}

bool Codec<state::TowerCancelRange>::read(TreeReader& t, Value&& v, state::TowerCancelRange& out) {
  state::CancelForm f;
  if (!Codec<state::CancelForm>::read(t, std::move(v), f)) return false;
  out = state::from_form(f);
  return true;
}

// Builds the compact text directly, without the variant: a distance of 500 gives {"Beyond":500}.
// The names must match those in the variant list, or the output can't be read back.
void Codec<state::TowerCancelRange>::write(Out& o, const state::TowerCancelRange& v) {
  switch (v.kind) {
    case state::TowerCancelRange::Kind::Global:
      o.str("Global");
      return;
    case state::TowerCancelRange::Kind::Beyond:
      o.raw("{\"Beyond\":");
      o.i64(v.beyond);
      o.ch('}');
      return;
  }
  fault("tower cancel range outside its variants");
}

// `out` is overwritten before anything is parsed, so after a refusal it holds defaults mixed with
// members already read and its former content is gone.
bool Codec<state::Calib>::read(Reader& r, state::Calib& out) {
  out = state::when_missing();
  return state::CalibCodec::read(r, out, state::CalibCodec::texts());
}

bool Codec<state::Calib>::read(TreeReader& t, Value&& v, state::Calib& out) {
  out = state::when_missing();
  return state::CalibCodec::read(t, std::move(v), out, state::CalibCodec::texts());
}

void Codec<state::Calib>::write(Out& o, const state::Calib& v) {
  state::CalibCodec::write_object(o, v);
}

}  // namespace skirmosim::json

namespace skirmosim::state {

void write_calib(json::Out& out, const Calib& calib) { json::write(out, calib); }

std::string calib_text(const Calib& calib) { return json::write(calib); }

json::Value calib_to_tree(const Calib& calib) { return json::to_tree(calib); }

bool read_calib_text(json::Reader& r, Calib& out) {
  if (json::read_value(r, out)) return true;
  r.place();
  return false;
}

Result<Calib> read_calib(std::string_view text) { return json::read<Calib>(text); }

Result<Calib> read_calib_tree(json::Value tree) { return json::from_tree<Calib>(std::move(tree)); }

std::optional<std::size_t> calib_member_index(std::string_view name) {
  const int i = CalibCodec::find(name, CALIB_MEMBERS);
  // The search answers with a negative number when no member has the name; that becomes an empty
  // optional before the cast to an unsigned index.
  if (i < 0) return std::nullopt;
  return static_cast<std::size_t>(i);
}

std::span<const std::string_view, CALIB_MEMBERS> calib_member_names() {
  // Filled once from the codec's own sorted fields, so entry i agrees with calib_member_index.
  // Being static, the array outlives any span handed out.
  static const auto names = [] {
    std::array<std::string_view, CALIB_MEMBERS> a{};
    for (std::size_t i = 0; i < CALIB_MEMBERS; ++i) a[i] = CalibCodec::F[i].key;
    return a;
  }();
  return names;
}

}  // namespace skirmosim::state

namespace skirmosim::json {

// Pairs with the SKIRMOSIM_JSON_ONCE_RECORD lines in the header for the same two types.
SKIRMOSIM_JSON_DEFINE_RECORD(state::CardValue)
SKIRMOSIM_JSON_DEFINE_RECORD(state::TowerPercents)

}  // namespace skirmosim::json
