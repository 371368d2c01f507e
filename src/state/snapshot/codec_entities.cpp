// The entity table's codec. Columns 32 to 79, 81, 82 and 93 may be absent; a short array
// form ends at the first required member it lacks.

#include "state/snapshot/codec_entities.hpp"

#include <utility>

#include "json/codec_define.hpp"

namespace skirmosim::json {

// This specialization stands in the source file, ahead of the four functions below that use it
// through RecordCodec: the language wants an explicit specialization declared before anything
// instantiates it. Code that includes only the header sees the declared Codec and not this table,
// so reading or writing Entities goes through those functions.
template <>
struct Record<Entities> {
  using E = Entities;
  static constexpr std::string_view name = "Entities";
  // The list order is the array form, so moving or inserting an entry shifts every later position
  // and changes what an existing array means; in an object each column is found by its key. An
  // array of 31 elements ends after retarget_on_resume: positions 32 to 79 can take defaults, but
  // knock_rem at 80 cannot, so the read stops there. The last entry, avoid_offset, is also
  // required, so no shorter array is complete. Flag columns name FlagList explicitly, and a new
  // flag column should do the same. The array's element type is deduced, so every entry, with or
  // without or_default, must have one common type.
  static constexpr std::array fields = {
      json::field<&E::generation>("generation"),
      json::field<&E::alive, state::snapshot::FlagList>("alive"),
      json::field<&E::free>("free"),
      json::field<&E::team_counter>("team_counter"),
      json::field<&E::creation_counter>("creation_counter"),
      json::field<&E::team>("team"),
      json::field<&E::kind>("kind"),
      json::field<&E::card>("card"),
      json::field<&E::level>("level"),
      json::field<&E::team_seq>("team_seq"),
      json::field<&E::spawn_tick>("spawn_tick"),
      json::field<&E::creation_seq>("creation_seq"),
      json::field<&E::pos>("pos"),
      json::field<&E::hp>("hp"),
      json::field<&E::max_hp>("max_hp"),
      json::field<&E::shield>("shield"),
      json::field<&E::damage>("damage"),
      json::field<&E::death_damage>("death_damage"),
      json::field<&E::radius>("radius"),
      json::field<&E::mass>("mass"),
      json::field<&E::speed>("speed"),
      json::field<&E::flying, state::snapshot::FlagList>("flying"),
      json::field<&E::target>("target"),
      json::field<&E::target_locked, state::snapshot::FlagList>("target_locked"),
      json::field<&E::attack_phase>("attack_phase"),
      json::field<&E::attack_ms>("attack_ms"),
      json::field<&E::attack_load_ms>("attack_load_ms"),
      json::field<&E::deploy_ms>("deploy_ms"),
      json::field<&E::stun_ms>("stun_ms"),
      json::field<&E::buffs>("buffs"),
      json::field<&E::retarget_on_resume, state::snapshot::FlagList>("retarget_on_resume"),
      json::field<&E::retarget_wait>("retarget_wait").or_default(),
      json::field<&E::target_doomed, state::snapshot::FlagList>("target_doomed").or_default(),
      json::field<&E::fired_at>("fired_at").or_default(),
      json::field<&E::launched_beyond, state::snapshot::FlagList>("launched_beyond").or_default(),
      json::field<&E::life_state>("life_state").or_default(),
      json::field<&E::life_ms>("life_ms").or_default(),
      json::field<&E::life_target>("life_target").or_default(),
      json::field<&E::life_n>("life_n").or_default(),
      json::field<&E::reveal_from>("reveal_from").or_default(),
      json::field<&E::mana_ms>("mana_ms").or_default(),
      json::field<&E::attached_to>("attached_to").or_default(),
      json::field<&E::attach_offset>("attach_offset").or_default(),
      json::field<&E::attack_seq>("attack_seq").or_default(),
      json::field<&E::enchant_state>("enchant_state").or_default(),
      json::field<&E::enchant_ms>("enchant_ms").or_default(),
      json::field<&E::enchant_picks>("enchant_picks").or_default(),
      json::field<&E::enchant>("enchant").or_default(),
      json::field<&E::parry_ms>("parry_ms").or_default(),
      json::field<&E::idle_back>("idle_back").or_default(),
      json::field<&E::chase_dropped>("chase_dropped").or_default(),
      json::field<&E::chase_inside>("chase_inside").or_default(),
      json::field<&E::chase_last_pos>("chase_last_pos").or_default(),
      json::field<&E::chase_lane_walk, state::snapshot::FlagList>("chase_lane_walk").or_default(),
      json::field<&E::load_hold>("load_hold").or_default(),
      json::field<&E::landed_at>("landed_at").or_default(),
      json::field<&E::combo_ix>("combo_ix").or_default(),
      json::field<&E::spawn_lane>("spawn_lane").or_default(),
      json::field<&E::lane_window_end>("lane_window_end").or_default(),
      json::field<&E::stagger_ms>("stagger_ms").or_default(),
      json::field<&E::death_slide_centre>("death_slide_centre").or_default(),
      json::field<&E::death_slide_radius>("death_slide_radius").or_default(),
      json::field<&E::death_slide_until>("death_slide_until").or_default(),
      json::field<&E::death_slide_end>("death_slide_end").or_default(),
      json::field<&E::kamikaze_from>("kamikaze_from").or_default(),
      json::field<&E::acquirable_from>("acquirable_from").or_default(),
      json::field<&E::dash_state>("dash_state").or_default(),
      json::field<&E::dash_mark>("dash_mark").or_default(),
      json::field<&E::dash_goal>("dash_goal").or_default(),
      json::field<&E::dash_target>("dash_target").or_default(),
      json::field<&E::dash_blocked, state::snapshot::FlagList>("dash_blocked").or_default(),
      json::field<&E::dash_immune_until>("dash_immune_until").or_default(),
      json::field<&E::special_ms>("special_ms").or_default(),
      json::field<&E::special_on>("special_on").or_default(),
      json::field<&E::hooked_by>("hooked_by").or_default(),
      json::field<&E::drag_idle, state::snapshot::FlagList>("drag_idle").or_default(),
      json::field<&E::tunnel_dest>("tunnel_dest").or_default(),
      json::field<&E::grounded_ms>("grounded_ms").or_default(),
      json::field<&E::cloned, state::snapshot::FlagList>("cloned").or_default(),
      json::field<&E::knock_rem>("knock_rem"),
      json::field<&E::push_applied>("push_applied").or_default(),
      json::field<&E::push_neighbours>("push_neighbours").or_default(),
      json::field<&E::knock_ms>("knock_ms"),
      json::field<&E::push_target>("push_target"),
      json::field<&E::push_speed>("push_speed"),
      json::field<&E::push_active, state::snapshot::FlagList>("push_active"),
      json::field<&E::jumping, state::snapshot::FlagList>("jumping"),
      json::field<&E::hide>("hide"),
      json::field<&E::hide_ms>("hide_ms"),
      json::field<&E::spawn_ms>("spawn_ms"),
      json::field<&E::spawn_wave_left>("spawn_wave_left"),
      json::field<&E::spawned_by>("spawned_by"),
      json::field<&E::source>("source").or_default(),
      json::field<&E::charge_progress>("charge_progress"),
      json::field<&E::charged, state::snapshot::FlagList>("charged"),
      json::field<&E::move_frac>("move_frac"),
      json::field<&E::route>("route"),
      json::field<&E::route_goal>("route_goal"),
      json::field<&E::last_plan_tick>("last_plan_tick"),
      json::field<&E::seg_dir>("seg_dir"),
      json::field<&E::move_ticks>("move_ticks"),
      json::field<&E::stomp_clock>("stomp_clock"),
      json::field<&E::facing>("facing"),
      json::field<&E::avoid_offset>("avoid_offset"),
  };
};

// Passes the whole job to the generic record reader, giving it the texts built for this record,
// and hands its result back unchanged. A false return means the read failed, and the caller must
// not go on to use the table. A true return says nothing about whether the columns have equal
// lengths, so code that indexes several columns by one row must wait for the loading step.
bool Codec<Entities>::read(Reader& r, Entities& out) {
  return detail::RecordCodec<Entities>::read(r, out, detail::RecordCodec<Entities>::texts());
}

// Reads the same field table from a parsed tree, so both sources follow the same rules on absent
// columns. The value is moved on to the record reader, so the caller must not rely on what its
// tree holds afterwards, even when the result is false.
bool Codec<Entities>::read(TreeReader& t, Value&& v, Entities& out) {
  return detail::RecordCodec<Entities>::read(t, std::move(v), out,
                                             detail::RecordCodec<Entities>::texts());
}

// The general write gives the keyed object, which still reads after a new optional column is added
// in the middle of the list. Choosing the array here would tie stored snapshots to the exact
// column order.
void Codec<Entities>::write(Out& o, const Entities& v) {
  detail::RecordCodec<Entities>::write_object(o, v);
}

// Separate from write, so a caller gets this form only by asking for it by name. With no keys in
// the output, a column is known by its place alone: generation is first, knock_rem eightieth and
// avoid_offset last. Writer and reader must therefore share the same field list.
void Codec<Entities>::write_array(Out& o, const Entities& v) {
  detail::RecordCodec<Entities>::write_array(o, v);
}

}  // namespace skirmosim::json

namespace skirmosim::json {

// The header marks both slot records with the matching ONCE macro, and their definitions belong in
// this one source file, where codec_define.hpp is included. Entities has no such line because its
// Codec is declared and written out by hand above. A further slot record needs its Record and ONCE
// line in the header and a line here.
SKIRMOSIM_JSON_DEFINE_RECORD(EnchantSlot)
SKIRMOSIM_JSON_DEFINE_RECORD(BuffSlot)

}  // namespace skirmosim::json
