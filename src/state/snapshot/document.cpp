// The snapshot record's members and codecs, and the writer of the document.
#include "state/snapshot/document.hpp"

#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "core/fault.hpp"
#include "json/codec_define.hpp"
#include "ledger/calib_codec.hpp"
#include "state/snapshot/codec_boards.hpp"
#include "state/snapshot/codec_buffers.hpp"
#include "state/snapshot/codec_entities.hpp"
#include "state/snapshot/codec_hero_runs.hpp"
#include "state/snapshot/codec_players.hpp"
#include "state/snapshot/codec_projectiles.hpp"
#include "state/snapshot/codec_queues.hpp"
#include "state/snapshot/codec_runs.hpp"
#include "state/snapshot/codec_spells.hpp"
#include "state/snapshot/fingerprint.hpp"
#include "state/snapshot/state_hash.hpp"

namespace skirmosim::state::snapshot {

namespace {

// A model code read as a u8 and refused at or above `Count`, naming the model.
template <std::uint8_t Count, const std::string_view& Model>
struct ModelCode {
  // Appended rather than joined with operator+, which gcc 12 at -O3 takes for an overflow.
  static std::string unknown(std::uint8_t c) {
    // to_string takes the code as an int and gives its digits. Appending the u8 itself would add
    // the character with that value.
    std::string s = "unknown ";
    s += Model;
    s += " code ";
    s += std::to_string(c);
    return s;
  }
  // The number codec runs first, so input that is not a u8 fails with that codec's own message.
  // The bound is then checked: with a Count of 4, codes 0 to 3 pass and 4 fails as "unknown
  // PathModel code 4". On that failure `out` already holds the refused code.
  static bool read(json::Reader& r, std::uint8_t& out) {
    if (!json::Codec<std::uint8_t>::read(r, out)) return false;
    return out < Count || r.fail_here(unknown(out));
  }
  // The same rule for a value already parsed into a tree. Both readers need the check, or a code
  // refused from text would pass from a tree.
  static bool read(json::TreeReader& t, json::Value&& v, std::uint8_t& out) {
    if (!json::Codec<std::uint8_t>::read(t, std::move(v), out)) return false;
    return out < Count || t.fail(unknown(out));
  }
  static void write(json::Out& o, std::uint8_t v) { o.u64(v); }
};

// Named objects, because a template parameter that is a reference needs an object with static
// storage; a string literal cannot be given in its place.
constexpr std::string_view PATH_MODEL = "PathModel";
constexpr std::string_view PUSH_MODEL = "PushModel";
using PathModelCode = ModelCode<4, PATH_MODEL>;
using PushModelCode = ModelCode<3, PUSH_MODEL>;

// Hands the footprint model to the arena's own reader and writer, so that its form is defined in
// one place. It has the same three functions as ModelCode, which is what lets either stand as the
// second argument of field.
struct FootprintCodec {
  static bool read(json::Reader& r, FootprintModel& out) {
    return arena::read_footprint_model_text(r, out);
  }
  // The arena returns a result instead of reporting to the reader, so its error is passed on
  // through the TreeReader. `out` is set only when the value was good.
  static bool read(json::TreeReader& t, json::Value&& v, FootprintModel& out) {
    auto m = arena::read_footprint_model_tree(std::move(v));
    if (!m.ok()) return t.fail(m.error());
    out = m.value();
    return true;
  }
  static void write(json::Out& o, FootprintModel v) { o.value(arena::footprint_model_to_tree(v)); }
};

}  // namespace

}  // namespace skirmosim::state::snapshot

namespace skirmosim::json {

// Lives in this source file, so users of the snapshot's codec need none of the codec headers
// above. The order here is the order of the array form. An object may lack the or_default members,
// as one saved without them does. `state_hash` is last and required, so an array cannot simply
// stop early.
template <>
struct Record<state::Snapshot> {
  using S = state::Snapshot;
  static constexpr std::string_view name = "Snapshot";
  static constexpr std::array fields = {
      field<&S::format>("format"),
      field<&S::cards_fingerprint>("cards_fingerprint"),
      field<&S::arena_fingerprint>("arena_fingerprint"),
      field<&S::calib>("calib"),
      field<&S::path_model, state::snapshot::PathModelCode>("path_model"),
      field<&S::push_model, state::snapshot::PushModelCode>("push_model"),
      field<&S::footprint_model, state::snapshot::FootprintCodec>("footprint_model"),
      field<&S::tower_sight_reading>("tower_sight_reading"),
      field<&S::decks>("decks"),
      field<&S::card_level>("card_level"),
      field<&S::tower_level>("tower_level"),
      field<&S::deck_levels>("deck_levels").or_default(),
      field<&S::shuffle_decks>("shuffle_decks"),
      field<&S::bucket_subtiles>("bucket_subtiles"),
      field<&S::ents>("ents"),
      field<&S::rng>("rng"),
      field<&S::players>("players"),
      field<&S::dmg>("dmg"),
      field<&S::projectiles>("projectiles"),
      field<&S::spells>("spells"),
      field<&S::effects>("effects"),
      field<&S::spawn_queue>("spawn_queue"),
      field<&S::death_queue>("death_queue"),
      field<&S::tick>("tick"),
      field<&S::crowns>("crowns"),
      field<&S::towers>("towers"),
      field<&S::towers_down>("towers_down"),
      field<&S::king_wake_ms>("king_wake_ms"),
      field<&S::king_active>("king_active"),
      field<&S::overtime>("overtime"),
      field<&S::outcome>("outcome"),
      field<&S::lifetime_ms>("lifetime_ms"),
      field<&S::lifetime_acc>("lifetime_acc").or_default(),
      field<&S::mana_unit>("mana_unit"),
      field<&S::mana_rate>("mana_rate"),
      field<&S::grid16402>("grid16402"),
      field<&S::scheduled>("scheduled").or_default(),
      field<&S::forms>("forms").or_default(),
      field<&S::evo>("evo").or_default(),
      field<&S::hero_units>("hero_units").or_default(),
      field<&S::chains>("chains").or_default(),
      field<&S::throws>("throws").or_default(),
      field<&S::spins>("spins").or_default(),
      field<&S::lifts>("lifts").or_default(),
      field<&S::quests>("quests").or_default(),
      field<&S::falls>("falls").or_default(),
      field<&S::taunts>("taunts").or_default(),
      field<&S::client_rng>("client_rng").omit_if_empty(),
      field<&S::warps>("warps").or_default(),
      field<&S::slaps>("slaps").or_default(),
      field<&S::deflects>("deflects").or_default(),
      field<&S::ladder_asks>("ladder_asks").or_default(),
      field<&S::command_delay_ticks>("command_delay_ticks").or_default(),
      field<&S::commands>("commands").or_default(),
      field<&S::state_hash>("state_hash"),
  };
};

// Written by hand where the other records use the define macro. It and the three functions below
// only pass the work to the generic record codec, and the readers also give it the record's texts
// for messages.
bool Codec<state::Snapshot>::read(Reader& r, state::Snapshot& out) {
  using RC = detail::RecordCodec<state::Snapshot>;
  return RC::read(r, out, RC::texts());
}

bool Codec<state::Snapshot>::read(TreeReader& t, Value&& v, state::Snapshot& out) {
  using RC = detail::RecordCodec<state::Snapshot>;
  return RC::read(t, std::move(v), out, RC::texts());
}

void Codec<state::Snapshot>::write(Out& o, const state::Snapshot& v) {
  detail::RecordCodec<state::Snapshot>::write_object(o, v);
}

// Writes the members by position without keys, so the result depends wholly on the order of the
// table above.
void Codec<state::Snapshot>::write_array(Out& o, const state::Snapshot& v) {
  detail::RecordCodec<state::Snapshot>::write_array(o, v);
}

}  // namespace skirmosim::json

namespace skirmosim::state {

// Guard: a member added to the document fails to compile here, and then below until the codec
// lists it.
using SnapshotMembers = decltype([](Snapshot& d) {
  // A structured binding must name exactly as many members as the struct has, which is what makes
  // the compiler stop on a new one.
  auto& [format, cards_fingerprint, arena_fingerprint, calib, path_model, push_model,
         footprint_model, tower_sight_reading, decks, card_level, tower_level, deck_levels,
         shuffle_decks, bucket_subtiles, ents, rng, players, dmg, projectiles, spells, effects,
         spawn_queue, death_queue, tick, crowns, towers, towers_down, king_wake_ms, king_active,
         overtime, outcome, lifetime_ms, lifetime_acc, mana_unit, mana_rate, grid16402, scheduled,
         forms, evo, hero_units, chains, throws, spins, lifts, quests, falls, taunts, client_rng,
         warps, slaps, deflects, ladder_asks, command_delay_ticks, commands, state_hash] = d;
  // The names of a binding cannot be counted, so they are tied into a tuple that can. A new name
  // must go in both lists: added only to the binding, it would leave the tuple at 55 and the check
  // below would still pass.
  return std::tie(format, cards_fingerprint, arena_fingerprint, calib, path_model, push_model,
                  footprint_model, tower_sight_reading, decks, card_level, tower_level, deck_levels,
                  shuffle_decks, bucket_subtiles, ents, rng, players, dmg, projectiles, spells,
                  effects, spawn_queue, death_queue, tick, crowns, towers, towers_down,
                  king_wake_ms, king_active, overtime, outcome, lifetime_ms, lifetime_acc,
                  mana_unit, mana_rate, grid16402, scheduled, forms, evo, hero_units, chains,
                  throws, spins, lifts, quests, falls, taunts, client_rng, warps, slaps, deflects,
                  ladder_asks, command_delay_ticks, commands, state_hash);
}(std::declval<Snapshot&>()));
// Compares counts and not names, so a field listed twice in place of another would pass. Check the
// entries themselves when editing the table.
static_assert(std::tuple_size_v<SnapshotMembers> == std::size(json::Record<Snapshot>::fields),
              "every member of the snapshot has a codec field");
// Catches what the check above cannot: a member taken out of the struct and the table together
// leaves the two equal, but no longer 55.
static_assert(std::size(json::Record<Snapshot>::fields) == 55, "a snapshot has 55 members");

// Splits the battle into its core, its boards and its setup, copies what is to be kept into a
// Snapshot, adds the hash and writes the whole as text. The battle is only read. The bindings are
// references, so the copying happens in the assignments to `d`.
std::string save_document(const BattleState& s) {
  // Guards: a member added to the battle or to its setup fails to compile here until it is
  // saved below or named unsaved; the comments name those not saved.
  const auto& [config, ents, spatial /* rebuilt from ents */, rng, players, dmg, projectiles,
               spells, effects, spawn_queue, released /* drained within the tick */, death_queue,
               tick, crowns, towers, towers_down, king_wake_ms, king_active, overtime, outcome,
               lifetime_ms, lifetime_acc, mana_unit, mana_rate, grid16402, scheduled,
               scratch /* working members */] = static_cast<const BattleCore&>(s);
  // The core and the boards are bound through separate casts because a structured binding requires
  // all the members it names to belong to one class, and these come from two bases.
  const auto& [evo, hero_units, chains, throws, spins, lifts, quests, falls, taunts, client_rng,
               warps, slaps, deflects, ladder_asks, commands,
               commands_run /* a log, emptied each tick */, running_commands, next_source,
               phase_log /* working members */] = static_cast<const BattleBoards&>(s);
  // `config` is the first name bound from the core. Calibration is saved whole, but the arena and
  // the cards only as fingerprints, so whoever loads the document must already have them and can
  // use the fingerprints to tell whether they match.
  const auto& [calib, arena /* fingerprinted */, cards /* fingerprinted */, decks, card_level,
               tower_level, deck_levels, forms, shuffle_decks, bucket_subtiles, path_model,
               push_model, footprint_model, tower_sight_reading, command_delay_ticks] = config;
  // The order of the assignments does not affect the document, which follows the Record table. A
  // forgotten assignment does compile, though: the guards check that a member is named, not that
  // it is copied.
  Snapshot d;
  d.format = SNAPSHOT_FORMAT;
  d.cards_fingerprint = cards_fingerprint(cards);
  d.arena_fingerprint = arena_fingerprint(arena);
  d.calib = calib;
  d.path_model = path_model;
  d.push_model = push_model;
  d.footprint_model = footprint_model;
  d.tower_sight_reading = tower_sight_reading;
  d.decks = decks;
  d.card_level = card_level;
  d.tower_level = tower_level;
  d.deck_levels = deck_levels;
  d.shuffle_decks = shuffle_decks;
  d.bucket_subtiles = bucket_subtiles;
  d.ents = ents;
  d.rng = rng;
  d.players = players;
  d.dmg = dmg;
  d.projectiles = projectiles;
  d.spells = spells;
  d.effects = effects;
  d.spawn_queue = spawn_queue;
  d.death_queue = death_queue;
  d.tick = tick;
  d.crowns = crowns;
  d.towers = towers;
  d.towers_down = towers_down;
  d.king_wake_ms = king_wake_ms;
  d.king_active = king_active;
  d.overtime = overtime;
  d.outcome = outcome;
  d.lifetime_ms = lifetime_ms;
  d.lifetime_acc = lifetime_acc;
  d.mana_unit = mana_unit;
  d.mana_rate = mana_rate;
  // Without a grid the member stays empty. Its field has no omit_if_empty, so the key is still
  // written, as null.
  if (grid16402) d.grid16402 = grid16402->saved();
  d.scheduled = scheduled;
  d.forms = forms;
  d.evo = evo;
  d.hero_units = hero_units;
  d.chains = chains;
  d.throws = throws;
  d.spins = spins;
  d.lifts = lifts;
  d.quests = quests;
  d.falls = falls;
  d.taunts = taunts;
  // Only the generator's state is kept. Without a generator the member stays empty and, through
  // omit_if_empty, its key is left out of the object altogether, unlike the grid's.
  if (client_rng) d.client_rng = client_rng->state;
  d.warps = warps;
  d.slaps = slaps;
  d.deflects = deflects;
  d.ladder_asks = ladder_asks;
  d.command_delay_ticks = command_delay_ticks;
  d.commands = commands;
  // Hashes the battle itself and not the copy in `d`, so the value can be compared with the hash
  // of a battle rebuilt from this document.
  d.state_hash = hash_state(s, false);
  return json::write(d);
}

}  // namespace skirmosim::state

namespace skirmosim::json {

// Takes the macro like the records of codec_runs.cpp, as it needs none of the hand-written
// functions the full Snapshot has.
SKIRMOSIM_JSON_DEFINE_RECORD(state::FormatOnly)

}  // namespace skirmosim::json
