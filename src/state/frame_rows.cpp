/*
 * Flattens each spell and projectile of the battle into a record of plain integers and writes the
 * records as arrays of positional rows. A record is filled first, then write_row walks that
 * record's column table into the writer. The field lists given to the host are derived from the
 * same tables, so reordering a table moves names and values together. Card rows become catalogue
 * ids through id_of, which answers a row without an id with a number instead of failing.
 */
#include "state/frame_rows.hpp"

#include <bit>
#include <type_traits>

#include "state/view.hpp"

namespace skirmosim::state {

using fixed::add;
using fixed::mul;
using fixed::sub;

namespace frames {

// A row past the end of card_ids gives -1 instead of an out-of-range read, so an empty list gives
// -1 for every row.
std::int64_t id_of(const FrameInputs& in, std::uint16_t row) {
  return row < in.card_ids.size() ? in.card_ids[row] : -1;
}

namespace {

// A column named after the member it writes.
#define SKIRMOSIM_MEMBER(R, m) \
  Column<R> { #m, member<R, &R::m> }

// ---- spells ----

struct SpellRow {
  // The zero defaults are part of the output: spell_row sets only what a motion has, and the rest
  // of its row reads 0.
  std::int64_t team = 0, card_id = 0, motion = 0, x = 0, y = 0, aim_x = 0, aim_y = 0,
               delay_ticks = 0, travelled = 0, length = 0, hits = 0, ticks_flown = 0;
};

// The count must match the entries: too few would leave a column with an empty name and a null
// writer.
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

// Every motion must have a pos. The visit fills in what the motion adds, and the delay is gathered
// in milliseconds so that all branches share the one rounding at the end.
SpellRow spell_row(const Spell& sp, const FrameInputs& in, std::int32_t tick_ms) {
  SpellRow r;
  r.team = static_cast<std::int64_t>(team_index(sp.team));
  r.card_id = id_of(in, sp.card);
  std::int64_t delay_ms = 0;
  const auto moves = [&](MotionCode m) { r.motion = static_cast<std::int64_t>(m); };
  std::visit(
      [&](const auto& m) {
        using M = std::decay_t<decltype(m)>;
        // The aim starts on the spell itself; only a motion with somewhere to go overrides it
        // below.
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
          // Blue rolls toward greater y and Red toward smaller, so the aim is the point where the
          // remaining length runs out: a Red roll at y 9000 with 2000 of 5000 travelled aims at
          // 9000 - 3000 = 6000.
          const std::int32_t dir = sp.team == Team::Blue ? 1 : -1;
          r.aim_y = add(m.pos.y, mul(dir, sub(m.len, m.travelled)));
          r.travelled = m.travelled;
          r.length = m.len;
          r.hits = static_cast<std::int64_t>(m.hit.size());
        } else if constexpr (std::is_same_v<M, motion::CaptureRoll>) {
          // Shares the Rolling code, but length stays 0 and the aim stays on the position.
          moves(MotionCode::Rolling);
          r.travelled = m.travelled;
          r.hits = static_cast<std::int64_t>(m.captives.size());
        } else if constexpr (std::is_same_v<M, motion::Area>) {
          moves(MotionCode::Area);
        } else if constexpr (std::is_same_v<M, motion::Pulsing> ||
                             std::is_same_v<M, motion::Attached>) {
          // The host sees one code for both types.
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
          // Takes whatever type has no branch above, so a motion added to the variant lands here
          // and compiles only if it has an unsigned `fired`.
          moves(MotionCode::Scheduled);
          // Counts the set bits: a mask of binary 1011 gives 3.
          r.travelled = std::popcount(m.fired);
        }
      },
      sp.motion);
  // A negative delay counts as 0 before rounding up: with 50 ms ticks, 120 ms gives 169 / 50 = 3
  // and 100 ms gives 149 / 50 = 2.
  r.delay_ticks = ceil_ticks(std::max<std::int64_t>(delay_ms, 0), tick_ms);
  return r;
}

// ---- projectiles ----

struct ProjectileRow {
  // projectile_row fills this by position and nearly all values are integers, so a member moved
  // here must move there too, or values swap without a compile error.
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
  // Tested before the id lookup, so a tower answers -1 even if the catalogue gives it an id.
  if (n == "KingTower" || n == "PrincessTower") return -1;
  const std::int64_t id = id_of(in, *q.firer_card);
  // id_of's -1 for no id would read as a tower here, so it becomes -2.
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

void write_spells(Writer& w, const BattleState& s, const FrameInputs& in) {
  w.array(s.spells, [&](const Spell& sp) {
    write_row<SPELL_COLUMNS>(w, spell_row(sp, in, s.config.calib.tick_ms));
  });
}

void write_projectiles(Writer& w, const BattleState& s, const FrameInputs& in) {
  w.array(s.projectiles,
          [&](const Projectile& q) { write_row<PROJECTILE_COLUMNS>(w, projectile_row(s, q, in)); });
}

}  // namespace frames

// The span points at a namespace-scope constant, so it stays valid for the whole run.
std::span<const std::string_view> spell_fields() { return frames::SPELL_FIELDS; }
std::span<const std::string_view> projectile_fields() { return frames::PROJECTILE_FIELDS; }

}  // namespace skirmosim::state
