// A battle object's snapshot methods: the document of its battle, and a load that installs the
// loaded battle only once every card it holds belongs to the object's catalogue.
#include <string>

#include "state/engine.hpp"
#include "state/snapshot/document.hpp"
#include "state/snapshot/load.hpp"

namespace skirmosim::state {

namespace {

// card_ids is indexed by card row, and a negative entry marks a row outside the catalogue. With
// entries 0, -1, 1, row 1 is refused for its entry and row 3 for lying past the end.
bool in_catalogue(const Battle& b, std::uint16_t row) {
  return row < b.card_ids.size() && b.card_ids[row] >= 0;
}

bool is_crown_tower(const BattleState& s, std::uint32_t slot) {
  const EntityId id = s.ents.id_of(slot);
  for (const auto& t : s.towers[team_index(s.ents.team[slot])])
    if (t && *t == id) return true;
  return false;
}

Status outside(std::string_view what, const std::string& name) {
  return err("snapshot " + std::string(what) + " " + name + " not in catalogue");
}

// Stops at the first card that fails and names it. NO_ROW is let through in a hand but not in a
// queue.
Status check_catalogue(const Battle& b, const BattleState& s) {
  for (const PlayerState& p : s.players) {
    for (std::uint16_t c : p.hand)
      if (c != card::NO_ROW && !in_catalogue(b, c)) return outside("hand card", s.row(c).name);
    for (std::uint16_t c : p.queue)
      if (!in_catalogue(b, c)) return outside("queue card", s.row(c).name);
  }
  for (const PendingSpawn& e : s.spawn_queue)
    if (!in_catalogue(b, e.card)) return outside("pending spawn", s.row(e.card).name);
  for (std::uint32_t slot : s.ents.live_indices()) {
    // Crown towers are passed over, so the catalogue need not list their cards.
    if (is_crown_tower(s, slot)) continue;
    const std::uint16_t card = s.ents.card[slot];
    if (!in_catalogue(b, card)) return outside("board entity", s.row(card).name);
  }
  return {};
}

}  // namespace

std::string save(const BattleState& s) { return save_document(s); }

// A halted battle is not saved: the caller gets the halt text as the error.
Result<std::string> save(const Battle& b) {
  require(b.state.has_value(), "a save needs a reset battle");
  if (b.halted) return err(*b.halted);
  return save_document(*b.state);
}

// The new battle is built and checked apart from b, so a failed load leaves b as it was.
Status load(Battle& b, std::string_view blob) {
  auto loaded = load_with(blob, b.cards, Arena::shipped());
  if (!loaded.ok()) return std::move(loaded).take_error();
  SK_TRY(check_catalogue(b, loaded.value()));
  b.state = std::move(loaded).value();
  // The log and the halt belong to the replaced battle, so a halted object can go on after a load.
  b.step_log.clear();
  b.halted.reset();
  return {};
}

}  // namespace skirmosim::state
