#pragma once
// The sections of the state hash, each fed in its place by digest_state. Every walker binds all
// members of the record it walks, so a member added to a record fails to compile here until the
// hash decides whether it is fed.

#include "state/battle_state.hpp"
#include "state/snapshot/feed.hpp"

namespace skirmosim::state::snapshot {

void feed_header(Feed& f, const BattleState& s);
void feed_players(Feed& f, const BattleState& s, bool legacy);
void feed_entities(Feed& f, const BattleState& s, bool legacy);
void feed_projectiles(Feed& f, const BattleState& s, bool legacy);
void feed_spells_and_effects(Feed& f, const BattleState& s);
void feed_spawn_queue(Feed& f, const BattleState& s, bool legacy);
void feed_hits(Feed& f, const BattleState& s);
void feed_hero_runs(Feed& f, const BattleState& s);
void feed_warp_board(Feed& f, const WarpBoard& w);
void feed_client_rng(Feed& f, const BattleState& s);
void feed_unit_runs(Feed& f, const BattleState& s);
void feed_evo_board(Feed& f, const EvoBoard& e);
void feed_scheduled(Feed& f, const std::vector<Scheduled>& list);

// An id list: its count, then each id.
inline void ids(Feed& f, const std::vector<EntityId>& v) {
  f.count(v.size());
  for (const EntityId& e : v) f.id(e);
}

// A list fed only when it has elements: its tag, its count, then each element.
template <class List, class Each>
void tagged(Feed& f, std::string_view tag, const List& list, Each each) {
  if (list.empty()) return;
  f.tag(tag_of(tag));
  f.count(list.size());
  for (const auto& e : list) each(e);
}

// The elements of a list after its count.
template <class List, class Each>
void counted(Feed& f, const List& list, Each each) {
  f.count(list.size());
  for (const auto& e : list) each(e);
}

// A buff row of the catalogue's buff table that releases a unit on death.
inline bool buff_with_death_spawn(const card::CardDb& cards, std::uint32_t row) {
  return row < cards.buffs.size() && cards.buffs[row].death_spawn.has_value();
}

}  // namespace skirmosim::state::snapshot
