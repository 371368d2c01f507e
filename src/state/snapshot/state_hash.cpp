// The top-level order of the state hash, the match header and the players.
#include "state/snapshot/state_hash.hpp"

#include "state/snapshot/sections.hpp"
#include "state/snapshot/snapshot_read.hpp"

namespace skirmosim::state {

using snapshot::Feed;

// Walks the battle section by section. Both bases are bound in full, although just warps, evo and
// scheduled are used by name below; the other sections read their members through s. The order of
// the calls is part of the result: swapping two of them changes the hash of a battle that has not
// changed.
StateDigest digest_state(const BattleState& s, bool legacy) {
  // Where each member of the battle goes; the comments name those never fed.
  const auto& [config,  // fed in part by the header
               ents, spatial /* rebuilt from ents */, rng, players, dmg, projectiles, spells,
               effects, spawn_queue, released /* drained within the tick */, death_queue, tick,
               crowns, towers, towers_down, king_wake_ms, king_active, overtime, outcome,
               lifetime_ms, lifetime_acc, mana_unit /* fixed setup */, mana_rate /* fixed setup */,
               grid16402 /* a derived search grid */, scheduled, scratch] =
      static_cast<const BattleCore&>(s);
  const auto& [evo, hero_units, chains, throws, spins, lifts, quests, falls, taunts, client_rng,
               warps, slaps, deflects, ladder_asks, commands,
               commands_run /* a log, emptied each tick */, running_commands, next_source,
               phase_log] = static_cast<const BattleBoards&>(s);
  Feed f;
  snapshot::feed_header(f, s);
  snapshot::feed_players(f, s, legacy);
  snapshot::feed_entities(f, s, legacy);
  snapshot::feed_projectiles(f, s, legacy);
  if (!legacy) snapshot::feed_spells_and_effects(f, s);
  snapshot::feed_spawn_queue(f, s, legacy);
  snapshot::feed_hits(f, s);
  snapshot::feed_hero_runs(f, s);
  snapshot::feed_warp_board(f, warps);
  snapshot::feed_client_rng(f, s);
  snapshot::feed_unit_runs(f, s);
  if (!legacy) {
    snapshot::feed_evo_board(f, evo);
    snapshot::feed_scheduled(f, scheduled);
  }
  return StateDigest{f.digest(), f.bytes()};
}

}  // namespace skirmosim::state

namespace skirmosim::state::snapshot {

namespace {

// The generator as its snapshot text, byte for byte.
void feed_rng(Feed& f, const Rng& r) { f.raw(json::write(r)); }

// The codes are 0 for a battle still running, 1 for a draw, 2 for Blue and 3 for the other side.
// They go into a stored digest, so renumbering them would break the comparison with saved hashes.
std::uint32_t outcome_code(const std::optional<Outcome>& o) {
  if (!o) return 0;
  if (o->is_draw()) return 1;
  return o->team == Team::Blue ? 2 : 3;
}

bool is_mirror(const card::CardDb& cards, std::uint16_t row) {
  const card::CardDef& d = cards.row(row);
  return d.spell && d.spell->shape.is<card::SpellShape::Mirror>();
}

bool holds_mirror(const card::CardDb& cards, const PlayerState& p) {
  for (std::uint16_t c : p.hand)
    if (c != NO_ROW && is_mirror(cards, c)) return true;
  for (std::uint16_t c : p.queue)
    if (c != NO_ROW && is_mirror(cards, c)) return true;
  return false;
}

// The count marks where one list ends and the next begins. Without it a hand of 1, 2 with a queue
// of 3 would feed the same ids as a hand of 1 with a queue of 2, 3.
void feed_cards(Feed& f, const auto& list) {
  f.count(list.size());
  for (std::uint16_t c : list) f.wide(c);
}

}  // namespace

void feed_header(Feed& f, const BattleState& s) {
  // The whole configuration is bound, but this section feeds just the four model selectors at its
  // end.
  const auto& [calib, arena, cards, decks, card_level, tower_level, deck_levels, forms,
               shuffle_decks, bucket_subtiles, path_model, push_model, footprint_model,
               tower_sight_reading, command_delay_ticks] = s.config;
  f.u32(s.tick);
  for (std::uint8_t c : s.crowns) f.byte(c);
  for (const auto& side : s.towers_down)
    for (bool down : side) f.flag(down);
  for (const auto& side : s.towers)
    for (const auto& t : side) f.flagged_id(t);
  // The two sides are interleaved: wake time then active flag for one side, then the same pair for
  // the other.
  for (std::size_t t = 0; t < 2; ++t) {
    f.minus_one(s.king_wake_ms[t]);
    f.flag(s.king_active[t]);
  }
  f.flag(s.overtime);
  f.u32(outcome_code(s.outcome));
  feed_rng(f, s.rng);
  f.wide(path_model);
  f.wide(push_model);
  f.wide(footprint_model);
  f.wide(tower_sight_reading);
}

void feed_players(Feed& f, const BattleState& s, bool legacy) {
  for (const PlayerState& p : s.players) {
    const auto& [mana, hand, queue, refill_ms, last_played, evo, heroes, champions] = p;
    f.u64(static_cast<std::uint64_t>(mana));
    feed_cards(f, hand);
    feed_cards(f, queue);
    // A zero refill feeds nothing, so such a player hashes as if the member did not exist. The tag
    // keeps a non-zero value from being read as the start of the next member.
    if (refill_ms != 0) {
      f.tag(tag_of("RFLL"));
      f.u64(static_cast<std::uint64_t>(static_cast<std::int64_t>(refill_ms)));
    }
    // The last card played counts while a mirror card is in the hand or queue. For a player
    // without one, two battles that differ just in this member hash alike.
    if (!legacy && holds_mirror(s.cards(), p)) {
      f.u32(last_played ? 1 : 0);
      if (last_played) f.wide(*last_played);
    }
    if (!legacy && !evo.empty()) {
      f.count(evo.size());
      for (const EvoCounter& e : evo) {
        // The cycles member is bound to keep the record fully named, but it is not fed.
        const auto& [card, form, plays, cycles] = e;
        f.wide(card);
        f.wide(form);
        f.wide(plays);
      }
    }
    // Heroes and champions are fed under legacy as well; an empty list leaves no trace, not even
    // its tag.
    if (!heroes.empty()) {
      f.tag(tag_of("HERO"));
      feed_cards(f, heroes);
    }
    if (!champions.empty()) {
      f.tag(tag_of("CHAM"));
      feed_cards(f, champions);
    }
  }
}

}  // namespace skirmosim::state::snapshot
