#include "state/frame_rows.hpp"

#include <bit>
#include <type_traits>

#include "state/view.hpp"

namespace skirmosim::state {

using fixed::add;
using fixed::mul;
using fixed::sub;

namespace frames {

std::int64_t id_of(const FrameInputs& in, std::uint16_t row) {
  return row < in.card_ids.size() ? in.card_ids[row] : -1;
}

namespace {

// ---- entities ----

// One live slot, read straight from the entity columns.
struct EntityRow {
  const BattleState& s;
  const FrameInputs& in;
  std::uint32_t i = 0;
  std::optional<std::uint8_t> tower_slot;  // the host slot of a crown tower
  SlotStatus status;
  std::int32_t tick_ms = 0;

  const Entities& e() const { return s.ents; }
};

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
void write_footprint(Writer& w, const EntityRow& r) {
  const Entities& e = r.e();
  if (e.kind[r.i] == EntityKind::Troop) return w.null();
  const Vec2 pos = e.pos[r.i];
  const std::int32_t half = mul(footprint_tiles(e.radius[r.i]), 9000);
  w.nums(std::array<std::int64_t, 4>{sub(pos.x, half), sub(pos.y, half), add(pos.x, half),
                                     add(pos.y, half)});
}

void write_buffs(Writer& w, const EntityRow& r) {
  const auto& names = r.in.cards->buff_names;
  w.ch('[');
  bool first = true;
  for (const BuffSlot& b : r.e().buffs_of(r.i)) {
    if (b.id == 0) continue;
    w.sep(first);
    w.ch('[');
    const std::size_t k = b.id - 1u;
    w.str(k < names.size() ? std::string_view(names[k]) : std::string_view());
    w.ch(',');
    w.num(b.ms);
    w.ch(']');
  }
  w.ch(']');
}

std::int64_t knockback_ticks(const EntityRow& r) {
  const Entities& e = r.e();
  if (e.push_active[r.i]) return e.push_speed[r.i] / 25 + 1;
  return ceil_ticks(e.knock_ms[r.i], r.tick_ms);
}

std::optional<Vec2> tunnel_dest(const EntityRow& r) {
  const Entities& e = r.e();
  return r.i < e.tunnel_dest.size() ? e.tunnel_dest[r.i] : std::nullopt;
}

std::int64_t uid_of(const EntityRow& r) {
  const Entities& e = r.e();
  return 2 * std::int64_t{e.team_seq[r.i]} + (e.team[r.i] == Team::Red ? 1 : 0);
}

using E = const EntityRow&;
constexpr std::array<Column<EntityRow>, 28> ENTITY_COLUMNS = {{
    {"uid", [](Writer& w, E r) { w.num(uid_of(r)); }},
    {"team", [](Writer& w, E r) { w.num(static_cast<std::int64_t>(team_index(r.e().team[r.i]))); }},
    {"kind", [](Writer& w, E r) { w.num(static_cast<std::int64_t>(r.e().kind[r.i])); }},
    {"card_id", [](Writer& w, E r) { w.num(entity_card_id(r)); }},
    {"tower_slot", [](Writer& w, E r) { w.num(r.tower_slot ? *r.tower_slot : -1); }},
    {"x", [](Writer& w, E r) { w.num(r.e().pos[r.i].x); }},
    {"y", [](Writer& w, E r) { w.num(r.e().pos[r.i].y); }},
    {"hp", [](Writer& w, E r) { w.num(r.e().hp[r.i]); }},
    {"max_hp", [](Writer& w, E r) { w.num(r.e().max_hp[r.i]); }},
    {"radius", [](Writer& w, E r) { w.num(r.e().radius[r.i]); }},
    {"flying", [](Writer& w, E r) { w.flag(r.e().flying[r.i]); }},
    {"deploy_ticks", [](Writer& w, E r) { w.num(ceil_ticks(r.e().deploy_ms[r.i], r.tick_ms)); }},
    {"stun_ticks", [](Writer& w, E r) { w.num(ceil_ticks(r.e().stun_ms[r.i], r.tick_ms)); }},
    {"knockback_ticks", [](Writer& w, E r) { w.num(knockback_ticks(r)); }},
    {"footprint", write_footprint},
    {"target_uid", [](Writer& w, E r) { w.num(protocol_uid(r.s, r.e().target[r.i])); }},
    {"attack_phase",
     [](Writer& w, E r) { w.num(static_cast<std::int64_t>(r.e().attack_phase[r.i])); }},
    {"facing",
     [](Writer& w, E r) {
       const Vec2 f = r.e().facing[r.i];
       w.nums(std::array<std::int64_t, 2>{f.x, f.y});
     }},
    {"shield", [](Writer& w, E r) { w.num(r.e().shield[r.i]); }},
    {"buffs", write_buffs},
    {"status_flags", [](Writer& w, E r) { w.num(r.status.flags); }},
    {"level", [](Writer& w, E r) { w.num(r.e().level[r.i]); }},
    // A mount that is gone reads -1, as any stale reference does.
    {"mount_uid", [](Writer& w, E r) { w.num(protocol_uid(r.s, r.e().attached_to[r.i])); }},
    {"charge", [](Writer& w, E r) { w.num(charge_meter(r.s, r.i)); }},
    {"dest_x",
     [](Writer& w, E r) {
       const auto d = tunnel_dest(r);
       w.num(d ? d->x : -1);
     }},
    {"dest_y",
     [](Writer& w, E r) {
       const auto d = tunnel_dest(r);
       w.num(d ? d->y : -1);
     }},
    {"ability_ticks", [](Writer& w, E r) { w.num(r.status.ability_ticks); }},
    {"unit_type",
     [](Writer& w, E r) {
       const auto& types = r.in.unit_type_of_row;
       const std::uint16_t card = r.e().card[r.i];
       w.num(card < types.size() ? types[card] : -1);
     }},
}};
constexpr auto ENTITY_FIELDS = names_of(ENTITY_COLUMNS);

std::optional<std::uint8_t> tower_slot(const BattleState& s, const FrameInputs& in,
                                       std::uint32_t i) {
  const std::size_t side = team_index(s.ents.team[i]);
  const EntityId id{i, s.ents.generation[i]};
  for (std::size_t k = 0; k < 3; ++k)
    if (s.towers[side][k] == id) return in.slot_of_k[side][k];
  return std::nullopt;
}

// The card-only status bits of the rows met so far in one frame: a board holds few cards, and
// each one's bits take a walk over the catalogue's hero forms.
class CardBits {
 public:
  explicit CardBits(const card::CardDb& db) : db_(db) {}
  std::uint32_t of(std::uint16_t card) {
    for (const auto& [c, bits] : seen_)
      if (c == card) return bits;
    const std::uint32_t bits = card_status_bits(db_, card);
    seen_.emplace_back(card, bits);
    return bits;
  }

 private:
  const card::CardDb& db_;
  std::vector<std::pair<std::uint16_t, std::uint32_t>> seen_;
};

// A column named after the member it writes.
#define SKIRMOSIM_MEMBER(R, m) \
  Column<R> { #m, member<R, &R::m> }

// ---- spells ----

struct SpellRow {
  std::int64_t team = 0, card_id = 0, motion = 0, x = 0, y = 0, aim_x = 0, aim_y = 0,
               delay_ticks = 0, travelled = 0, length = 0, hits = 0, ticks_flown = 0;
};

constexpr std::array<Column<SpellRow>, 12> SPELL_COLUMNS = {{
    SKIRMOSIM_MEMBER(SpellRow, team),
    SKIRMOSIM_MEMBER(SpellRow, card_id),
    SKIRMOSIM_MEMBER(SpellRow, motion),
    SKIRMOSIM_MEMBER(SpellRow, x),
    SKIRMOSIM_MEMBER(SpellRow, y),
    SKIRMOSIM_MEMBER(SpellRow, aim_x),
    SKIRMOSIM_MEMBER(SpellRow, aim_y),
    SKIRMOSIM_MEMBER(SpellRow, delay_ticks),
    SKIRMOSIM_MEMBER(SpellRow, travelled),
    SKIRMOSIM_MEMBER(SpellRow, length),
    SKIRMOSIM_MEMBER(SpellRow, hits),
    SKIRMOSIM_MEMBER(SpellRow, ticks_flown),
}};
constexpr auto SPELL_FIELDS = names_of(SPELL_COLUMNS);

SpellRow spell_row(const Spell& sp, const FrameInputs& in, std::int32_t tick_ms) {
  SpellRow r;
  r.team = static_cast<std::int64_t>(team_index(sp.team));
  r.card_id = id_of(in, sp.card);
  std::int64_t delay_ms = 0;
  const auto moves = [&](MotionCode m) { r.motion = static_cast<std::int64_t>(m); };
  std::visit(
      [&](const auto& m) {
        using M = std::decay_t<decltype(m)>;
        r.x = r.aim_x = m.pos.x;
        r.y = r.aim_y = m.pos.y;
        if constexpr (std::is_same_v<M, motion::Flight>) {
          moves(MotionCode::Flight);
          r.aim_x = m.aim.x;
          r.aim_y = m.aim.y;
          delay_ms = m.delay_ms;
          r.ticks_flown = sp.flown;
        } else if constexpr (std::is_same_v<M, motion::Airborne>) {
          moves(MotionCode::Airborne);
          r.aim_x = m.aim.x;
          r.aim_y = m.aim.y;
        } else if constexpr (std::is_same_v<M, motion::Rolling>) {
          moves(MotionCode::Rolling);
          const std::int32_t dir = sp.team == Team::Blue ? 1 : -1;
          r.aim_y = add(m.pos.y, mul(dir, sub(m.len, m.travelled)));
          r.travelled = m.travelled;
          r.length = m.len;
          r.hits = static_cast<std::int64_t>(m.hit.size());
        } else if constexpr (std::is_same_v<M, motion::CaptureRoll>) {
          moves(MotionCode::Rolling);
          r.travelled = m.travelled;
          r.hits = static_cast<std::int64_t>(m.captives.size());
        } else if constexpr (std::is_same_v<M, motion::Area>) {
          moves(MotionCode::Area);
        } else if constexpr (std::is_same_v<M, motion::Pulsing> ||
                             std::is_same_v<M, motion::Attached>) {
          moves(MotionCode::Pulsing);
          delay_ms = m.life_ms;
        } else if constexpr (std::is_same_v<M, motion::Fuse>) {
          moves(MotionCode::Fuse);
          delay_ms = m.ms;
        } else if constexpr (std::is_same_v<M, motion::Strikes>) {
          moves(MotionCode::Strikes);
          delay_ms = m.next_ms;
          r.travelled = m.k;
          r.hits = static_cast<std::int64_t>(m.struck.size());
        } else {
          moves(MotionCode::Scheduled);
          r.travelled = std::popcount(m.fired);
        }
      },
      sp.motion);
  r.delay_ticks = ceil_ticks(std::max<std::int64_t>(delay_ms, 0), tick_ms);
  return r;
}

// ---- projectiles ----

struct ProjectileRow {
  std::int64_t team = 0, x = 0, y = 0, aim_x = 0, aim_y = 0, target_uid = 0, splash = 0,
               firer_card_id = 0;
};

constexpr std::array<Column<ProjectileRow>, 8> PROJECTILE_COLUMNS = {{
    SKIRMOSIM_MEMBER(ProjectileRow, team),
    SKIRMOSIM_MEMBER(ProjectileRow, x),
    SKIRMOSIM_MEMBER(ProjectileRow, y),
    SKIRMOSIM_MEMBER(ProjectileRow, aim_x),
    SKIRMOSIM_MEMBER(ProjectileRow, aim_y),
    SKIRMOSIM_MEMBER(ProjectileRow, target_uid),
    SKIRMOSIM_MEMBER(ProjectileRow, splash),
    SKIRMOSIM_MEMBER(ProjectileRow, firer_card_id),
}};
constexpr auto PROJECTILE_FIELDS = names_of(PROJECTILE_COLUMNS);

#undef SKIRMOSIM_MEMBER

// -1 for a crown tower, -2 for no firer or one without a catalogue id.
std::int64_t firer_id(const Projectile& q, const FrameInputs& in) {
  if (!q.firer_card) return -2;
  const card::CardDb& db = *in.cards;
  require(*q.firer_card < db.rows.size(), "a firer row within the catalogue");
  const std::string& n = db.row(*q.firer_card).name;
  if (n == "KingTower" || n == "PrincessTower") return -1;
  const std::int64_t id = id_of(in, *q.firer_card);
  return id < 0 ? -2 : id;
}

ProjectileRow projectile_row(const BattleState& s, const Projectile& q, const FrameInputs& in) {
  return ProjectileRow{static_cast<std::int64_t>(team_index(q.team)),
                       q.pos.x,
                       q.pos.y,
                       q.aim.x,
                       q.aim.y,
                       protocol_uid(s, q.target),
                       q.splash,
                       firer_id(q, in)};
}

}  // namespace

void write_entities(Writer& w, const BattleState& s, const FrameInputs& in) {
  CardBits card_bits(s.cards());
  const std::int32_t tick_ms = s.config.calib.tick_ms;
  w.array(s.ents.live_indices(), [&](std::uint32_t i) {
    require(i < s.ents.len(), "a live slot within the entity table");
    const SlotStatus status = slot_status(s, i, card_bits.of(s.ents.card[i]));
    write_row(w, ENTITY_COLUMNS, EntityRow{s, in, i, tower_slot(s, in, i), status, tick_ms});
  });
}

void write_spells(Writer& w, const BattleState& s, const FrameInputs& in) {
  w.array(s.spells, [&](const Spell& sp) {
    write_row(w, SPELL_COLUMNS, spell_row(sp, in, s.config.calib.tick_ms));
  });
}

void write_projectiles(Writer& w, const BattleState& s, const FrameInputs& in) {
  w.array(s.projectiles,
          [&](const Projectile& q) { write_row(w, PROJECTILE_COLUMNS, projectile_row(s, q, in)); });
}

}  // namespace frames

std::span<const std::string_view> entity_fields() { return frames::ENTITY_FIELDS; }
std::span<const std::string_view> spell_fields() { return frames::SPELL_FIELDS; }
std::span<const std::string_view> projectile_fields() { return frames::PROJECTILE_FIELDS; }

}  // namespace skirmosim::state
