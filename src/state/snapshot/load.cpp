#include "state/snapshot/load.hpp"

#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "json/codec.hpp"
#include "path2026.hpp"
#include "state/snapshot/document.hpp"
#include "state/snapshot/fingerprint.hpp"
#include "state/snapshot/load_checks.hpp"
#include "state/snapshot/migrate_v3.hpp"
#include "state/snapshot/state_hash.hpp"

namespace skirmosim::state {

namespace {

// A spatial hash of more buckets than this would be a cell far below any the engine uses.
constexpr std::int64_t MAX_BUCKETS = std::int64_t{1} << 20;

std::string hex(std::uint64_t v) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "0x%llx", static_cast<unsigned long long>(v));
  return buf;
}

bool buckets_fit(const Arena& a, std::int32_t cell) {
  const std::int64_t c = std::max<std::int64_t>(cell, 1);
  const std::int64_t cols = (std::int64_t{a.width} + c - 1) / c + 1;
  const std::int64_t rows = (std::int64_t{a.height} + c - 1) / c + 1;
  return cols * rows <= MAX_BUCKETS;
}

// The catalogue under a calibration's card values, reused while the catalogue and the overlay
// agree with the last load's: a copy of the catalogue and its fingerprint cost far more than the
// rest of a load.
Result<CatalogueHandle> overlaid_for(const Calib& c, const CatalogueHandle& cards) {
  struct Memo {
    std::mutex lock;
    std::weak_ptr<const card::CardDb> base;
    CardValuesArm arm{};
    std::string table;
    std::vector<CardValue> values;
    CatalogueHandle result;
  };
  static Memo memo;
  std::lock_guard<std::mutex> hold(memo.lock);
  const bool same_base =
      !memo.base.owner_before(cards) && !cards.owner_before(memo.base) && !memo.base.expired();
  if (memo.result && same_base && memo.arm == c.card_values && memo.table == c.card_values_table &&
      memo.values == c.card_value_overrides)
    return memo.result;
  auto r = with_card_values(c, cards);
  if (!r.ok()) return r;
  memo.base = cards;
  memo.arm = c.card_values;
  memo.table = c.card_values_table;
  memo.values = c.card_value_overrides;
  memo.result = r.value();
  return r;
}

BattleState assemble(Snapshot&& d, CatalogueHandle cards, Arena&& arena) {
  BattleState s;
  BattleConfig& c = s.config;
  c.calib = std::move(d.calib);
  c.arena = std::move(arena);
  c.cards = std::move(cards);
  c.decks = std::move(d.decks);
  c.card_level = d.card_level;
  c.tower_level = d.tower_level;
  c.deck_levels = std::move(d.deck_levels);
  c.forms = std::move(d.forms);
  c.shuffle_decks = d.shuffle_decks;
  c.bucket_subtiles = d.bucket_subtiles;
  c.path_model = d.path_model;
  c.push_model = d.push_model;
  c.footprint_model = d.footprint_model;
  c.tower_sight_reading = d.tower_sight_reading;
  c.command_delay_ticks = d.command_delay_ticks;
  s.ents = std::move(d.ents);
  s.rng = d.rng;
  s.players = std::move(d.players);
  s.dmg = std::move(d.dmg);
  s.projectiles = std::move(d.projectiles);
  s.spells = std::move(d.spells);
  s.effects = std::move(d.effects);
  s.spawn_queue = std::move(d.spawn_queue);
  s.death_queue = std::move(d.death_queue);
  s.tick = d.tick;
  s.crowns = d.crowns;
  s.towers = d.towers;
  s.towers_down = d.towers_down;
  s.king_wake_ms = d.king_wake_ms;
  s.king_active = d.king_active;
  s.overtime = d.overtime;
  s.outcome = d.outcome;
  s.lifetime_ms = std::move(d.lifetime_ms);
  s.lifetime_acc = std::move(d.lifetime_acc);
  s.mana_unit = d.mana_unit;
  s.mana_rate = d.mana_rate;
  s.scheduled = std::move(d.scheduled);
  s.evo = std::move(d.evo);
  s.hero_units = std::move(d.hero_units);
  s.chains = std::move(d.chains);
  s.throws = std::move(d.throws);
  s.spins = std::move(d.spins);
  s.lifts = std::move(d.lifts);
  s.quests = std::move(d.quests);
  s.falls = std::move(d.falls);
  s.taunts = std::move(d.taunts);
  if (d.client_rng) s.client_rng = ClientRng{*d.client_rng};
  s.warps = std::move(d.warps);
  s.slaps = std::move(d.slaps);
  s.deflects = std::move(d.deflects);
  s.ladder_asks = std::move(d.ladder_asks);
  s.commands = std::move(d.commands);
  // What the document does not store.
  const Arena& a = s.config.arena;
  if (d.grid16402)
    s.grid16402 = path16402::Grid16402::from_saved(
        a, path16402::PathCosts::from_calib(s.config.calib), *d.grid16402);
  s.spatial = SpatialHash(a.width, a.height, s.config.bucket_subtiles);
  s.spatial.rebuild(s.ents);
  return s;
}

// Format 3 numbered its cards by place in its own row list; NO_ROW stays.
Status renumber_v3(BattleState& s, const std::vector<std::uint16_t>& rows) {
  bool ok = true;
  auto map = [&](std::uint16_t& c) {
    if (c == card::NO_ROW) return;
    if (c >= rows.size()) {
      ok = false;
      return;
    }
    c = rows[c];
  };
  for (std::uint16_t& c : s.ents.card) map(c);
  for (std::uint16_t& c : s.ents.source) map(c);
  for (PlayerState& p : s.players) {
    for (std::uint16_t& c : p.hand) map(c);
    for (std::uint16_t& c : p.queue) map(c);
  }
  for (PendingSpawn& e : s.spawn_queue) {
    map(e.card);
    map(e.source);
  }
  if (!ok) return err("format-3 snapshot: card number beyond the format-3 card list");
  return {};
}

}  // namespace

Result<BattleState> load_with(std::string_view document, const CatalogueHandle& cards,
                              Arena arena) {
  auto probe = json::read<FormatOnly>(document);
  if (!probe.ok()) return err("snapshot: " + probe.error());
  const std::uint32_t format = probe.value().format;
  if (format != 3 && format != static_cast<std::uint32_t>(SNAPSHOT_FORMAT))
    return err("snapshot format " + std::to_string(format) + " != engine format " +
               std::to_string(SNAPSHOT_FORMAT));
  const bool v3 = format == 3;

  Snapshot d;
  std::vector<std::uint16_t> v3_rows;
  if (!v3) {
    auto read = json::read<Snapshot>(document);
    if (!read.ok()) return err("snapshot: " + read.error());
    d = std::move(read).value();
  } else {
    auto tree = json::parse(document);
    if (!tree.ok()) return err("snapshot: " + tree.error());
    json::Value doc = std::move(tree).value();
    auto rows = migrate_v3(doc, *cards);
    if (!rows.ok()) return std::move(rows).take_error();
    v3_rows = std::move(rows).value();
    auto read = json::from_tree<Snapshot>(std::move(doc));
    if (!read.ok()) return err("snapshot (migrated from format 3): " + read.error());
    d = std::move(read).value();
  }

  auto overlaid = overlaid_for(d.calib, cards);
  if (!overlaid.ok()) return std::move(overlaid).take_error();
  const CatalogueHandle catalogue = overlaid.value();
  // A calibration the engine cannot run (a zero tick length, say) never reaches a tick.
  if (Status v = d.calib.validate(); !v.ok()) return err("snapshot: " + v.error());
  if (!v3 && cards_fingerprint(catalogue) != d.cards_fingerprint)
    return err("snapshot was saved against different card data");
  if (arena_fingerprint(arena) != d.arena_fingerprint)
    return err("snapshot was saved against a different arena");

  SK_TRY(snapshot::fit_optional_columns(d.ents));
  SK_TRY(snapshot::check_table_shape(d));
  SK_TRY(snapshot::check_references(d, *catalogue));
  if (!buckets_fit(arena, d.bucket_subtiles))
    return err("snapshot: bucket_subtiles " + std::to_string(d.bucket_subtiles) +
               " is too small a spatial-hash cell");
  SK_TRY(snapshot::check_rebuild_inputs(d, arena));

  const std::uint64_t saved = d.state_hash;
  BattleState s = assemble(std::move(d), catalogue, std::move(arena));
  const std::uint64_t rebuilt = hash_state(s, v3);
  if (rebuilt != saved)
    return err("snapshot self-check failed: saved hash " + hex(saved) + ", rebuilt " +
               hex(rebuilt) + (v3 ? " (format-3 hash of the migrated state)" : ""));
  if (v3) SK_TRY(renumber_v3(s, v3_rows));
  SK_TRY(snapshot::check_setup(s));
  return s;
}

}  // namespace skirmosim::state
