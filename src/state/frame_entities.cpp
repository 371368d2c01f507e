/*
 * Writes every live entity as one array row by running a compile-time table of columns from first
 * to last. The exported field names come from the same table, so names and values keep one order.
 * write_entities builds the lookups shared by all rows once, then gathers each slot's status and
 * tower slot into an EntityRow and passes it to write_row with the room its buffs need. Columns
 * that write more than a plain number also declare their room in the table.
 */
#include "state/frame_entities.hpp"

#include "state/frame_rows.hpp"
#include "state/view.hpp"

namespace skirmosim::state {

using fixed::add;
using fixed::mul;
using fixed::sub;

namespace frames {

namespace {

// One live slot, read straight from the entity columns.
struct EntityRow {
  // Made per slot and used at once: it refers to the battle and inputs, and i must be a live slot.
  const BattleState& s;
  const FrameInputs& in;
  std::uint32_t i = 0;
  std::optional<std::uint8_t> tower_slot;  // the host slot of a crown tower
  SlotStatus status;
  std::int32_t tick_ms = 0;

  const Entities& e() const { return s.ents; }
};

// A crown tower reads -1. Otherwise the source row's id is preferred, and the unit's own card is
// used when there is no source or the source has no id.
std::int64_t entity_card_id(const EntityRow& r) {
  if (r.tower_slot) return -1;
  const Entities& e = r.e();
  const std::uint16_t card = e.card[r.i];
  const std::int64_t id = id_of(r.in, e.source[r.i] != NO_ROW ? e.source[r.i] : card);
  if (id >= 0) return id;
  require(card < r.in.card_ids.size(), "an entity row within the catalogue");
  return r.in.card_ids[card];
}

// A building's footprint box, null for a troop.
void write_footprint(Text& w, const EntityRow& r) {
  const Entities& e = r.e();
  if (e.kind[r.i] == EntityKind::Troop) return w.null();
  const Vec2 pos = e.pos[r.i];
  // The box is [min x, min y, max x, max y] around the centre: a 3-tile footprint has half 27000,
  // so x = 100000 spans 73000 to 127000.
  const std::int32_t half = mul(footprint_tiles(e.radius[r.i]), 9000);
  w.nums(std::array<std::int64_t, 4>{sub(pos.x, half), sub(pos.y, half), add(pos.x, half),
                                     add(pos.y, half)});
}

std::string_view buff_name(const EntityRow& r, const BuffSlot& b) {
  const auto& names = r.in.cards->buff_names;
  // Buff ids start at 1, so id 1 reads names[0]. An id past the list gives an empty name instead
  // of reading out of bounds.
  const std::size_t k = b.id - 1u;
  return k < names.size() ? std::string_view(names[k]) : std::string_view();
}

void write_buffs(Text& w, const EntityRow& r) {
  w.ch('[');
  // A flag, not the slot's index, decides the comma, because unused slots with id 0 are skipped
  // and the first pair may sit in a later slot.
  bool first = true;
  for (const BuffSlot& b : r.e().buffs_of(r.i)) {
    if (b.id == 0) continue;
    if (!first) w.ch(',');
    first = false;
    w.ch('[');
    w.str(buff_name(r, b));
    w.ch(',');
    w.num(b.ms);
    w.ch(']');
  }
  w.ch(']');
}

// The room of the buff pairs, which a row's fixed room leaves out: ",[", the name, "," and "]".
std::size_t buffs_room(const EntityRow& r) {
  // Must skip the same slots and take the same names as write_buffs; a buff written but not
  // counted here would exceed the room set aside for the row.
  std::size_t k = 0;
  for (const BuffSlot& b : r.e().buffs_of(r.i))
    if (b.id != 0) k += 2 + str_room(buff_name(r, b)) + INT_ROOM + 1;
  return k;
}

std::int64_t knockback_ticks(const EntityRow& r) {
  const Entities& e = r.e();
  // An active push is counted from its speed and the knock timer is ignored: speed 100 gives 100 /
  // 25 + 1 = 5.
  if (e.push_active[r.i]) return e.push_speed[r.i] / 25 + 1;
  return ceil_ticks(e.knock_ms[r.i], r.tick_ms);
}

std::optional<Vec2> tunnel_dest(const EntityRow& r) {
  const Entities& e = r.e();
  // The column may be shorter than the entity table; a slot past its end counts as having no
  // destination.
  return r.i < e.tunnel_dest.size() ? e.tunnel_dest[r.i] : std::nullopt;
}

std::int64_t uid_of(const EntityRow& r) {
  const Entities& e = r.e();
  // Interleaves the teams so that equal sequence numbers don't collide: sequence 7 is 14 for Blue
  // and 15 for Red. Widened before doubling, so a large sequence can't overflow.
  return 2 * std::int64_t{e.team_seq[r.i]} + (e.team[r.i] == Team::Red ? 1 : 0);
}

using E = const EntityRow&;
// Position in this table is position in the row, so moving an entry changes what the host reads at
// each index. The array size must grow with each new column. The optional third value is the
// column's text room, with brackets and commas counted: facing needs two integers plus 2.
constexpr std::array<Column<EntityRow>, 28> ENTITY_COLUMNS = {{
    {"uid", [](Text& w, E r) { w.num(uid_of(r)); }},
    {"team", [](Text& w, E r) { w.num(static_cast<std::int64_t>(team_index(r.e().team[r.i]))); }},
    {"kind", [](Text& w, E r) { w.num(static_cast<std::int64_t>(r.e().kind[r.i])); }},
    {"card_id", [](Text& w, E r) { w.num(entity_card_id(r)); }},
    {"tower_slot", [](Text& w, E r) { w.num(r.tower_slot ? *r.tower_slot : -1); }},
    {"x", [](Text& w, E r) { w.num(r.e().pos[r.i].x); }},
    {"y", [](Text& w, E r) { w.num(r.e().pos[r.i].y); }},
    {"hp", [](Text& w, E r) { w.num(r.e().hp[r.i]); }},
    {"max_hp", [](Text& w, E r) { w.num(r.e().max_hp[r.i]); }},
    {"radius", [](Text& w, E r) { w.num(r.e().radius[r.i]); }},
    {"flying", [](Text& w, E r) { w.flag(r.e().flying[r.i]); }},
    {"deploy_ticks", [](Text& w, E r) { w.num(ceil_ticks(r.e().deploy_ms[r.i], r.tick_ms)); }},
    {"stun_ticks", [](Text& w, E r) { w.num(ceil_ticks(r.e().stun_ms[r.i], r.tick_ms)); }},
    {"knockback_ticks", [](Text& w, E r) { w.num(knockback_ticks(r)); }},
    {"footprint", write_footprint, 4 * INT_ROOM + 2},
    {"target_uid", [](Text& w, E r) { w.num(protocol_uid(r.s, r.e().target[r.i])); }},
    {"attack_phase",
     [](Text& w, E r) { w.num(static_cast<std::int64_t>(r.e().attack_phase[r.i])); }},
    {"facing",
     [](Text& w, E r) {
       const Vec2 f = r.e().facing[r.i];
       w.nums(std::array<std::int64_t, 2>{f.x, f.y});
     },
     2 * INT_ROOM + 2},
    {"shield", [](Text& w, E r) { w.num(r.e().shield[r.i]); }},
    {"buffs", write_buffs, 3},
    {"status_flags", [](Text& w, E r) { w.num(r.status.flags); }},
    {"level", [](Text& w, E r) { w.num(r.e().level[r.i]); }},
    // A mount that is gone reads -1, as any stale reference does.
    {"mount_uid", [](Text& w, E r) { w.num(protocol_uid(r.s, r.e().attached_to[r.i])); }},
    {"charge", [](Text& w, E r) { w.num(charge_meter(r.s, r.i)); }},
    {"dest_x",
     [](Text& w, E r) {
       // Without a destination both coordinates read -1.
       const auto d = tunnel_dest(r);
       w.num(d ? d->x : -1);
     }},
    {"dest_y",
     [](Text& w, E r) {
       const auto d = tunnel_dest(r);
       w.num(d ? d->y : -1);
     }},
    {"ability_ticks", [](Text& w, E r) { w.num(r.status.ability_ticks); }},
    {"unit_type",
     [](Text& w, E r) {
       const auto& types = r.in.unit_type_of_row;
       const std::uint16_t card = r.e().card[r.i];
       // A row past the type table reads -1 and does not stop the frame, unlike the card id's
       // fallback, which requires the row to exist.
       w.num(card < types.size() ? types[card] : -1);
     }},
}};
constexpr auto ENTITY_FIELDS = names_of(ENTITY_COLUMNS);

std::optional<std::uint8_t> tower_slot(const BattleState& s, const FrameInputs& in,
                                       std::uint32_t i) {
  const std::size_t side = team_index(s.ents.team[i]);
  // The generation is part of the comparison, so a unit that later takes over a fallen tower's
  // slot isn't reported as that tower.
  const EntityId id{i, s.ents.generation[i]};
  for (std::size_t k = 0; k < 3; ++k)
    if (s.towers[side][k] == id) return in.slot_of_k[side][k];
  return std::nullopt;
}

}  // namespace

void write_entities(Writer& w, const BattleState& s, const FrameInputs& in) {
  // Built once outside the loop and shared by all rows, so the work isn't repeated for each
  // entity.
  const CardStatusBits card_bits(s.cards());
  const RunTable runs(s);
  const std::int32_t tick_ms = s.config.calib.tick_ms;
  w.array(s.ents.live_indices(), [&](std::uint32_t i) {
    require(i < s.ents.len(), "a live slot within the entity table");
    const SlotStatus status = slot_status(s, i, card_bits.of(s.ents.card[i]), runs.of(i));
    const EntityRow row{s, in, i, tower_slot(s, in, i), status, tick_ms};
    write_row<ENTITY_COLUMNS>(w, row, buffs_room(row));
  });
}

}  // namespace frames

// The span stays valid for the whole program, as it views a constant at namespace scope.
std::span<const std::string_view> entity_fields() { return frames::ENTITY_FIELDS; }

}  // namespace skirmosim::state
