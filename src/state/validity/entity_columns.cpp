/*
 * Sets out the entity table's members as rows of a name, a check or none, and the bound in words,
 * and runs the checks those rows name. Many rows share a check, and a check goes over its columns
 * by itself, so a row decides which check runs and its place in the order, while its text plays no
 * part in the walk. The battle is only read, and the first refusal ends the walk. check_entities
 * calls it after the levels have been checked, and the table's own words lean on that and on the
 * load's checks of dead rows and cards.
 */
#include "state/validity/entity_columns.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "state/validity/entity_checks.hpp"

namespace skirmosim::state::validity {

namespace {

namespace ec = entity_checks;

// Goes with a null check in the rows that use it, since neither value of a flag needs a test.
constexpr const char* FLAG = "a flag: either value runs";
// Also goes with a null check: the bound is kept where the value is read in by name, so nothing is
// tested again here.
constexpr const char* ENUM = "an enum the reader takes by its names alone";
// Rows with this text name ec::timers, whose floor is -(1 << 30). From -1073741824 a tick can
// still be subtracted without leaving 32 bits, as long as it is no longer than 2^30 ms.
constexpr const char* TIMER = "a countdown with room for a tick below it";
// Rows with this text name ec::ids. Bounds::id draws the same line: it compares the index with the
// table's length and leaves the generation alone.
constexpr const char* ID = "a slot of the table; a stale generation reads as a unit gone";
// Shared by rows of two checks, ec::positions for the route and its goal and ec::points for the
// others, so a change of wording speaks for both.
constexpr const char* POINT = "on the arena or as near it as a unit stands";
// Goes with a null check, which holds only while the number is compared and set. A member that
// comes to be counted up or used as an index needs a bound of its own, as life_n has.
constexpr const char* STATE = "a small state number the mechanics compare and set, never count";

// In the table's stored order.
constexpr std::array<MemberBound, 104> BOUNDS = {{
    {"generation", nullptr, "advanced at each reuse of the row, wrapping at 2^32 by design"},
    {"alive", nullptr, FLAG},
    {"free", nullptr, "dead rows, each once: the load's shape check holds it"},
    {"team_counter", ec::counters,
     "past every team_seq its side's rows hold, no more than a tick's worth of slots a tick"},
    {"creation_counter", ec::counters,
     "one past the largest creation_seq a row holds, no more than a tick's worth of slots a tick"},
    {"team", nullptr, ENUM},
    {"kind", nullptr, ENUM},
    {"card", nullptr, "a catalogue row, and not a stand-in: the load's reference check holds it"},
    {"level", ec::forms,
     "a level the card has (checked before this table), kept by every form the unit may take"},
    {"team_seq", ec::sequence_numbers, "below its side's counter, no two live units alike"},
    {"spawn_tick", ec::stamps, "the tick the unit was made at, no later than the clock"},
    {"creation_seq", ec::sequence_numbers, "below the counter, no two live units alike"},
    {"pos", ec::positions, "a troop near the arena, a building or tower on it"},
    {"hp", nullptr,
     "hits land in 64 bits clamped at the 32-bit floor, heals in 64 bits up to a cap, and a "
     "reset may set any count: every value runs"},
    {"max_hp", ec::max_hp, "the most a row gives at the unit's level, a tower's or a clone's"},
    {"shield", ec::shield, "none or more: a shield only takes hits"},
    {"damage", ec::hits, "none up to the row's hit at its top level (a tower's at its own)"},
    {"death_damage", ec::hits, "none up to the row's death damage at its top level"},
    {"radius", ec::radius, "the row's own radius"},
    {"mass", nullptr, "the row's mass, read through a clamp or by radius: every value runs"},
    {"speed", ec::speed, "the row's own speed; buffs and charges scale it where it is read"},
    {"flying", nullptr, FLAG},
    {"target", ec::ids, ID},
    {"target_locked", nullptr, FLAG},
    {"attack_phase", nullptr, ENUM},
    {"attack_ms", ec::timers, "a tick's attack step a tick since the unit was made, at most"},
    {"attack_load_ms", ec::timers, "none up to the longest load time and a tick"},
    {"deploy_ms", ec::timers, TIMER},
    {"stun_ms", ec::timers, TIMER},
    {"buffs", ec::buffs, "buff rows whose countdowns and pulses run in 32 bits"},
    {"retarget_on_resume", nullptr, FLAG},
    {"retarget_wait", nullptr, "counted down in int and narrowed: every 16-bit value runs"},
    {"target_doomed", nullptr, FLAG},
    {"fired_at", ec::ids, ID},
    {"launched_beyond", nullptr, FLAG},
    {"life_state", nullptr, STATE},
    {"life_ms", ec::timers, TIMER},
    {"life_target", ec::ids, ID},
    {"life_n", ec::counts,
     "one a unit a life-state spawner emitted, so no more than the creations"},
    {"reveal_from", ec::stamps, "the tick of a hit plus one at most"},
    {"mana_ms", ec::timers, TIMER},
    {"attached_to", ec::ids, ID},
    {"attach_offset", ec::headings, "a seat its mount's heading turns in 32 bits"},
    {"attack_seq", nullptr, STATE},
    {"enchant_state", nullptr, STATE},
    {"enchant_ms", ec::timers, TIMER},
    {"enchant_picks", ec::ids, ID},
    {"enchant", ec::enchant, "an enchanter at its level, a count of one attack a tick at most"},
    {"parry_ms", ec::timers, TIMER},
    {"idle_back", ec::stamps, "a tick ahead of the clock by an idle time at most"},
    {"chase_dropped", ec::ids, ID},
    {"chase_inside", ec::ids, ID},
    {"chase_last_pos", ec::points, POINT},
    {"chase_lane_walk", nullptr, FLAG},
    {"load_hold", nullptr, STATE},
    {"landed_at", ec::stamps, "the tick of a landing plus one at most"},
    {"combo_ix", nullptr, "a stage index the reader caps at its card's stages"},
    {"spawn_lane", nullptr, "lane bits, compared and masked only"},
    {"lane_window_end", ec::stamps, "open (the top tick) or a lane window ahead of the clock"},
    {"stagger_ms", ec::timers, TIMER},
    {"death_slide_centre", ec::points, POINT},
    {"death_slide_radius", ec::points, "none or a card's slide radius, within the arena's size"},
    {"death_slide_until", nullptr, "compared with the clock only: every value runs"},
    {"death_slide_end", ec::points, POINT},
    {"kamikaze_from", ec::stamps, "the tick of a hit plus one at most"},
    {"acquirable_from", ec::stamps, "seven ticks after the unit's making at most"},
    {"dash_state", nullptr, ENUM},
    {"dash_mark", ec::stamps, "the clock plus a card wait at most"},
    {"dash_goal", ec::points, POINT},
    {"dash_target", ec::ids, ID},
    {"dash_blocked", nullptr, FLAG},
    {"dash_immune_until", nullptr, "compared with the clock only, its top meaning for good"},
    {"special_ms", ec::timers, TIMER},
    {"special_on", ec::ids, ID},
    {"hooked_by", ec::ids, ID},
    {"drag_idle", nullptr, FLAG},
    {"tunnel_dest", ec::points, "on the arena: a deploy point or a unit's mirror across it"},
    {"grounded_ms", ec::timers, TIMER},
    {"cloned", nullptr, FLAG},
    {"knock_rem", ec::points,
     "a knock's way left, less than across the arena, and a clone's slide under the battle's "
     "tick"},
    {"push_applied", nullptr, "the contact pass's push, read in 64 bits: every value runs"},
    {"push_neighbours", nullptr, "compared with one only: every value runs"},
    {"knock_ms", ec::timers, TIMER},
    {"push_target", ec::pushes, "the longest pushback from where the unit stood, in native units"},
    {"push_speed", ec::pushes, "a pushback ladder's speed, from its top to a step below none"},
    {"push_active", nullptr, FLAG},
    {"jumping", nullptr, FLAG},
    {"hide", nullptr, ENUM},
    {"hide_ms", ec::timers, TIMER},
    {"spawn_ms", ec::timers, TIMER},
    {"spawn_wave_left", ec::spawner, "none, or fewer than the card's wave"},
    {"spawned_by", ec::ids, ID},
    {"source", ec::source, "a catalogue row or none"},
    {"charge_progress", ec::counts, "a run-up that grows from none and saturates at the top"},
    {"charged", nullptr, FLAG},
    {"move_frac", ec::points, "the Q16 fraction of a step"},
    {"route", ec::positions, POINT},
    {"route_goal", ec::positions, POINT},
    {"last_plan_tick", ec::stamps,
     "the tick of the last plan, or under the 2026 model a signature compared only"},
    {"seg_dir", ec::headings,
     "a heading of length 256, longer for a way wider than the saturated root of its square"},
    {"move_ticks", nullptr, "counted up to the top and held there: every value runs"},
    {"stomp_clock", ec::stomp_clock, "a walk's credit and cycle run on it in 32 bits"},
    {"facing", ec::headings, "a heading whose dot products run in 32 bits"},
    {"avoid_offset", ec::points, "the contact pass's offset, within its limit either way"},
}};

}  // namespace

// The span views a constant array that lives as long as the program, so a caller may keep it. It
// includes the rows whose check is null, so a caller that runs checks must test for that first.
// The array's length is written out: a row too many does not compile, but a row too few leaves an
// empty one at the end, so the number must change with the rows.
std::span<const MemberBound> entity_member_bounds() { return BOUNDS; }

// A check runs where its first row stands, not where a given member does. ec::points runs at
// chase_last_pos, so avoid_offset, the last row, is covered well before ec::stomp_clock runs.
// Moving a row can therefore change which refusal is reported for a battle with several values out
// of bound.
Status check_entity_members(const BattleCore& s) {
  // Remembers the checks already run by their function pointers. The list stays at a couple of
  // dozen entries at most, so a linear search is enough.
  std::vector<Status (*)(const BattleCore&)> ran;
  for (const MemberBound& m : BOUNDS) {
    // The null test comes first, so a row without a check is neither recorded nor called. For
    // shared checks the search saves whole passes over the table: ec::timers is named by 14 rows
    // and runs once, at attack_ms.
    if (!m.check || std::find(ran.begin(), ran.end(), m.check) != ran.end()) continue;
    ran.push_back(m.check);
    // A refusal returns from here at once and the later checks do not run, so the caller learns of
    // one member at a time.
    SK_TRY(m.check(s));
  }
  // Reached only when every check named in the table has passed.
  return {};
}

}  // namespace skirmosim::state::validity
