#include "state/snapshot/load.hpp"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "json/codec.hpp"
#include "movement/path2026.hpp"
#include "state/snapshot/document.hpp"
#include "state/snapshot/fingerprint.hpp"
#include "state/snapshot/load_checks.hpp"
#include "state/snapshot/migrate_v3.hpp"
#include "state/snapshot/state_hash.hpp"
#include "state/valid_battle.hpp"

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

// The text of what an overlay is made from, besides the catalogue: every string with its length
// before it, so that no two different sets of values write the same text.
std::string card_values_key(const Calib& c) {
  std::string key = std::to_string(static_cast<int>(c.card_values)) + ';';
  const auto text = [&](std::string_view t) {
    key += std::to_string(t.size());
    key += ':';
    key += t;
  };
  text(c.card_values_table);
  for (const CardValue& v : c.card_value_overrides) {
    text(v.card);
    key += std::to_string(static_cast<int>(v.column)) + ',' + std::to_string(v.value) + ';';
  }
  return key;
}

// The catalogue under a calibration's card values. A sealed catalogue keeps the overlays made
// from it by the values they were made with, so each is made, and fingerprinted, once.
Result<CatalogueHandle> overlaid_for(const Calib& c, const CatalogueHandle& cards) {
  std::string key = card_values_key(c);
  if (CatalogueHandle kept = cards->overlay(key)) return kept;
  auto r = with_card_values(c, cards);
  if (!r.ok()) return r;
  cards->keep_overlay(std::move(key), r.value());
  return r;
}

BattleState assemble(Snapshot&& d, CatalogueHandle catalogue, Arena&& board) {
  BattleState s;
  // Guards: a member added to the battle or to its setup fails to compile here until it is
  // loaded below or named as rebuilt or unsaved.
  auto& [config, ents, spatial /* rebuilt */, rng, players, dmg, projectiles, spells, effects,
         spawn_queue, released /* unsaved */, death_queue, tick, crowns, towers, towers_down,
         king_wake_ms, king_active, overtime, outcome, lifetime_ms, lifetime_acc, mana_unit,
         mana_rate, grid16402 /* rebuilt from its saved form */, scheduled, scratch /* unsaved */] =
      static_cast<BattleCore&>(s);
  auto& [evo, hero_units, chains, throws, spins, lifts, quests, falls, taunts, client_rng, warps,
         slaps, deflects, ladder_asks, commands, commands_run, running_commands, next_source,
         phase_log /* the working members, unsaved */] = static_cast<BattleBoards&>(s);
  auto& [calib, arena, cards, decks, card_level, tower_level, deck_levels, forms, shuffle_decks,
         bucket_subtiles, path_model, push_model, footprint_model, tower_sight_reading,
         command_delay_ticks] = config;
  calib = std::move(d.calib);
  arena = std::move(board);
  cards = std::move(catalogue);
  decks = std::move(d.decks);
  card_level = d.card_level;
  tower_level = d.tower_level;
  deck_levels = std::move(d.deck_levels);
  forms = std::move(d.forms);
  shuffle_decks = d.shuffle_decks;
  bucket_subtiles = d.bucket_subtiles;
  path_model = d.path_model;
  push_model = d.push_model;
  footprint_model = d.footprint_model;
  tower_sight_reading = d.tower_sight_reading;
  command_delay_ticks = d.command_delay_ticks;
  ents = std::move(d.ents);
  rng = d.rng;
  players = std::move(d.players);
  dmg = std::move(d.dmg);
  projectiles = std::move(d.projectiles);
  spells = std::move(d.spells);
  effects = std::move(d.effects);
  spawn_queue = std::move(d.spawn_queue);
  death_queue = std::move(d.death_queue);
  tick = d.tick;
  crowns = d.crowns;
  towers = d.towers;
  towers_down = d.towers_down;
  king_wake_ms = d.king_wake_ms;
  king_active = d.king_active;
  overtime = d.overtime;
  outcome = d.outcome;
  lifetime_ms = std::move(d.lifetime_ms);
  lifetime_acc = std::move(d.lifetime_acc);
  mana_unit = d.mana_unit;
  mana_rate = d.mana_rate;
  scheduled = std::move(d.scheduled);
  evo = std::move(d.evo);
  hero_units = std::move(d.hero_units);
  chains = std::move(d.chains);
  throws = std::move(d.throws);
  spins = std::move(d.spins);
  lifts = std::move(d.lifts);
  quests = std::move(d.quests);
  falls = std::move(d.falls);
  taunts = std::move(d.taunts);
  if (d.client_rng) client_rng = ClientRng{*d.client_rng};
  warps = std::move(d.warps);
  slaps = std::move(d.slaps);
  deflects = std::move(d.deflects);
  ladder_asks = std::move(d.ladder_asks);
  commands = std::move(d.commands);
  // What the document does not store.
  if (d.grid16402)
    grid16402 = path16402::Grid16402::from_saved(arena, path16402::PathCosts::from_calib(calib),
                                                 *d.grid16402);
  spatial = SpatialHash(arena.width, arena.height, bucket_subtiles);
  spatial.rebuild(ents);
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
  // A document that starts as a save writes it is read whole first. Whatever that read takes, the
  // probe takes too and finds the same format in: it reads over the other members with the same
  // grammar and nests no deeper. Short of that, the probe's error and format come first, as ever.
  static const std::string head = "{\"format\":" + std::to_string(SNAPSHOT_FORMAT) + ",";
  const auto current = static_cast<std::uint32_t>(SNAPSHOT_FORMAT);
  std::optional<Result<Snapshot>> whole;
  if (document.starts_with(head)) whole = json::read<Snapshot>(document);
  if (!whole || !whole->ok() || whole->value().format != current) {
    auto probe = json::read<FormatOnly>(document);
    if (!probe.ok()) return err("snapshot: " + probe.error());
    const std::uint32_t format = probe.value().format;
    if (format != 3 && format != current)
      return err("snapshot format " + std::to_string(format) + " != engine format " +
                 std::to_string(SNAPSHOT_FORMAT));
    if (format == 3) {
      whole.reset();
    } else if (!whole) {
      whole = json::read<Snapshot>(document);
    }
  }
  const bool v3 = !whole;

  Snapshot d;
  std::vector<std::uint16_t> v3_rows;
  if (!v3) {
    if (!whole->ok()) return err("snapshot: " + whole->error());
    d = std::move(*whole).value();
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
  SK_TRY(check_battle(s));
  return s;
}

}  // namespace skirmosim::state
