/*
 * Keeps battle entities as rows spread over parallel columns and answers queries about a row.
 * spawn takes the most recently freed row or appends one, blanks its columns, then has reset_row
 * fill in the starting values; despawn marks the row dead and puts it on the free list. An id
 * pairs the row with a generation raised on reuse, so an earlier occupant's id differs from the
 * new one until the generation wraps.
 */
#include "entity.hpp"

#include <type_traits>

#include "fault.hpp"
#include "state/laws_status.hpp"

namespace skirmosim::entity {

namespace {

template <class T>
struct is_nested_list : std::false_type {};
template <class T, class A>
struct is_nested_list<std::vector<std::vector<T>, A>> : std::true_type {};

}  // namespace

EntityId Entities::spawn(const NewEntity& e) {
  const std::size_t t = team_index(e.team);
  const std::uint32_t s = team_counter[t];
  // fixed::add faults at the counter's top, so a sequence number does not wrap back to a used one.
  team_counter[t] = fixed::add(s, std::uint32_t{1});
  const std::uint32_t c = creation_counter;
  creation_counter = fixed::add(c, std::uint32_t{1});

  std::uint32_t i;
  if (!free.empty()) {
    i = free.back();
    free.pop_back();
    require(i < alive.size(), "free list names a row beyond the store");
    generation[i] += 1;  // wraps at 2^32 by design
    alive[i] = true;
    // Every column back to its empty value; nested lists keep their storage.
    visit_row_columns([i](std::string_view name, auto& col) {
      using Col = std::remove_cvref_t<decltype(col)>;
      if (name == "buffs") {
        // The buffs column holds several slots per row, so row i is a run of slots rather than
        // col[i].
        for (BuffSlot& b : status::slots_of(col, i)) b.clear();
      } else if constexpr (is_nested_list<Col>::value) {
        col[i].clear();
      } else {
        col[i] = typename Col::value_type{};
      }
    });
  } else {
    i = fixed::narrow<std::uint32_t>(alive.size());
    generation.push_back(0);
    alive.push_back(true);
    visit_row_columns([](std::string_view name, auto& col) {
      using Col = std::remove_cvref_t<decltype(col)>;
      // A new row needs BUFF_SLOTS entries in buffs and one in other columns; a wrong count would
      // shift the slots of later rows.
      const std::size_t n = name == "buffs" ? status::BUFF_SLOTS : 1;
      for (std::size_t k = 0; k < n; ++k) col.emplace_back();
    });
  }
  reset_row(i, e, s, c);
  return EntityId{i, generation[i]};
}

// Sets only the columns whose start depends on the spawn, so it must run after spawn has blanked
// or appended the row.
void Entities::reset_row(std::uint32_t i, const NewEntity& e, std::uint32_t team_seq_v,
                         std::uint32_t creation_seq_v) {
  team[i] = e.team;
  kind[i] = e.kind;
  card[i] = e.card;
  level[i] = e.level;
  team_seq[i] = team_seq_v;
  spawn_tick[i] = e.spawn_tick;
  creation_seq[i] = creation_seq_v;
  pos[i] = e.pos;
  hp[i] = e.hp;
  max_hp[i] = e.hp;
  shield[i] = e.shield;
  damage[i] = e.damage;
  death_damage[i] = e.death_damage;
  radius[i] = e.radius;
  mass[i] = e.mass;
  speed[i] = e.speed;
  flying[i] = e.flying;
  deploy_ms[i] = e.deploy_ms;
  chase_last_pos[i] = e.pos;
  source[i] = e.card;
  last_plan_tick[i] = e.spawn_tick;
  facing[i] = e.team == Team::Blue ? Vec2{0, 256} : Vec2{0, -256};
}

bool Entities::despawn(EntityId id) {
  // Without this test a repeated despawn could put the row on the free list twice, and two
  // entities would then share it.
  if (!is_alive(id)) return false;
  const std::uint32_t i = id.index;
  alive[i] = false;
  require(i < target.size() && i < route.size(), "despawn of a row beyond the columns");
  target[i].reset();
  route[i].clear();
  free.push_back(i);
  return true;
}

EntityId Entities::id_of(std::uint32_t i) const {
  require(i < generation.size(), "entity row beyond the store");
  return EntityId{i, generation[i]};
}

// Interleaves the teams' sequences: sequence 3 with team index 1 gives 7. Widening to 64 bits
// first keeps the doubling from overflowing.
std::int64_t Entities::uid(std::uint32_t i) const {
  require(i < team_seq.size() && i < team.size(), "entity row beyond the store");
  return 2 * std::int64_t{team_seq[i]} + static_cast<std::int64_t>(team_index(team[i]));
}

// A link to an entity that is no longer alive counts as unattached, though it stays stored.
bool Entities::attached(std::uint32_t i) const {
  if (i >= attached_to.size() || !attached_to[i]) return false;
  return is_alive(*attached_to[i]);
}

bool Entities::in_air(std::uint32_t i) const {
  require(i < flying.size(), "entity row beyond the store");
  const bool grounded = i < grounded_ms.size() && grounded_ms[i] > 0;
  return flying[i] && !grounded;
}

// A stun alone is enough. Otherwise the speed product must be below 100 and, with hit_speed_too,
// the hit-speed product as well.
bool Entities::held(std::span<const BuffDef> buff_table, std::uint32_t i,
                    bool hit_speed_too) const {
  require(i < stun_ms.size(), "entity row beyond the store");
  if (stun_ms[i] > 0) return true;
  const auto slots = buffs_of(i);
  if (status::speed_product(buff_table, slots, &BuffDef::speed_pct) >= 100) return false;
  if (!hit_speed_too) return true;
  return status::speed_product(buff_table, slots, &BuffDef::hit_speed_pct) < 100;
}

bool Entities::held(std::span<const BuffDef> buff_table, std::uint32_t i,
                    state::FullStopBuff law) const {
  return held(buff_table, i, law == state::FullStopBuff::SpeedAndHitSpeedZero);
}

bool PoisonReach::operator()(std::uint32_t i) const {
  if (e->team[i] == side || e->hp[i] <= 0) return false;
  const std::int64_t d2 = e->pos[i].dist2(centre);
  const std::int64_t s = std::int64_t{e->radius[i]} + radius;
  // Touching counts as reach: radii 9000 and 9000 sum to 18000, so a squared distance of 324000000
  // is still inside.
  if (d2 > fixed::mul(s, s)) return false;
  return e->in_air(i) ? hits_air : hits_ground;
}

}  // namespace skirmosim::entity
