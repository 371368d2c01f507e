/*
 * Rewrites a format-3 tree into the format-20 layout, driven by migrate_v3. The card fingerprint
 * is compared before anything is written; then the new format and fingerprint are stamped, and the
 * calibration, the entity columns and the queue and effect members are completed in turn, the
 * first failure ending the run. The old fingerprint is recomputed from the debug text of today's
 * card rows, so a change to that printer, or to the members it prints up to the cut, changes which
 * snapshots are accepted.
 */
#include "state/snapshot/migrate_v3.hpp"

#include <algorithm>
#include <numeric>
#include <string_view>
#include <utility>

#include "core/debug.hpp"
#include "core/fault.hpp"
#include "json/codec.hpp"
#include "ledger/calib_codec.hpp"
#include "state/snapshot/codec_ids.hpp"
#include "state/snapshot/fingerprint.hpp"
#include "state/snapshot/load_checks.hpp"
#include "state/snapshot/v3_pins.hpp"

namespace skirmosim::state {

namespace {

Error fail(std::string_view what) { return err("format-3 snapshot: " + std::string(what)); }

// The row's debug text as format 3 printed it: the members up to `no_deploy_size`.
std::string v3_text(const card::CardDef& row) {
  // Finds where the member after no_deploy_size begins, cuts the text there and puts the closing
  // brace back, so members printed later do not touch the old hash.
  std::string t = debug::debug_string(row);
  const std::size_t from = t.find(", no_deploy_size: ");
  const std::size_t cut = t.find(", ignore_pushback: ", from);
  // A renamed member stops the program here instead of quietly giving a different fingerprint.
  require(from != std::string::npos && cut != std::string::npos,
          "a card row's debug text names no_deploy_size and ignore_pushback");
  t.resize(cut);
  t += " }";
  return t;
}

json::Value copies(std::size_t n, const json::Value& v) {
  std::vector<json::Value> items(n, v);
  return json::Value::array(std::move(items));
}

json::Value vec2(std::int32_t x, std::int32_t y) {
  json::Value v = json::Value::object();
  v.insert("x", x);
  v.insert("y", y);
  return v;
}

// Adds a column that must not be there yet.
Status add_column(json::Value& ents, std::string_view name, json::Value column) {
  if (ents.get(name)) return fail("already has ents." + std::string(name));
  ents.insert(name, std::move(column));
  return {};
}

// The length of alive sets the slot count n, and the default, buff and creation columns are sized
// from it. A column that is already present is refused rather than overwritten.
Status upgrade_ents(json::Value& doc) {
  json::Value* ents = doc.get("ents");
  if (!ents || !ents->is_object()) return fail("no ents");
  const json::Value* alive = ents->get("alive");
  if (!alive || !alive->is_array()) return fail("no ents.alive");
  const std::size_t n = alive->size();
  // Checked before any column is built, since the buffs column alone takes 4 * n records.
  if (n > snapshot::MAX_SLOTS) return fail("ents.alive length");
  // The table below stores pointers to these values, so they have to stay in scope until the loop
  // has copied them.
  const json::Value zero(0), no(false), none, flat = vec2(0, 0), up("Up");
  const std::pair<std::string_view, const json::Value*> defaults[] = {
      {"retarget_on_resume", &no}, {"knock_rem", &flat},       {"knock_ms", &zero},
      {"seg_dir", &flat},          {"move_ticks", &zero},      {"hide", &up},
      {"hide_ms", &zero},          {"spawn_ms", &zero},        {"spawn_wave_left", &zero},
      {"spawned_by", &none},       {"charge_progress", &zero}, {"charged", &no},
      {"avoid_offset", &zero},     {"push_target", &flat},     {"push_speed", &zero},
      {"push_active", &no},        {"jumping", &no},           {"attack_load_ms", &zero},
      {"stomp_clock", &zero}};
  for (const auto& [name, value] : defaults) SK_TRY(add_column(*ents, name, copies(n, *value)));

  // One empty buff slot. Four of them go to each entity, the layout check_table_shape expects of
  // the buffs column.
  json::Value slot = json::Value::object();
  for (std::string_view k : {"id", "ms", "pulse_ms", "pulse_amount", "src_level", "crown_amount"})
    slot.insert(k, 0);
  slot.insert("source", nullptr);
  slot.insert("reach_hidden", false);
  SK_TRY(add_column(*ents, "buffs", copies(4 * n, slot)));
  // Dropped without carrying its values over: the buff slots added above start out at zero.
  ents->remove("slow_ms");

  // Format 3 kept no creation order, so it is derived from the spawn ticks.
  const json::Value* ticks = ents->get("spawn_tick");
  if (!ticks || !ticks->is_array()) return fail("no ents.spawn_tick");
  std::vector<std::uint64_t> born;
  born.reserve(ticks->size());
  for (const json::Value& t : ticks->items()) {
    const auto v = t.as_u64();
    if (!t.is_integer() || !v) return fail("ents.spawn_tick entry");
    born.push_back(*v);
  }
  if (born.size() != n) return fail("ents.spawn_tick length");
  std::vector<std::uint32_t> order(n);
  std::iota(order.begin(), order.end(), 0u);
  // Stability settles ties by slot order. Spawn ticks 20, 30, 10, 20 give the order 2, 0, 3, 1.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return born[a] < born[b]; });
  std::vector<json::Value> seq(n);
  // Inverts the order into a number per slot. The order 2, 0, 3, 1 becomes the sequence 1, 3, 0,
  // 2, so slot 2, the oldest, gets 0.
  for (std::size_t k = 0; k < n; ++k) seq[order[k]] = json::Value(k);
  SK_TRY(add_column(*ents, "creation_seq", json::Value::array(std::move(seq))));
  // The numbers 0 to n - 1 are taken, so the counter stands at n.
  SK_TRY(add_column(*ents, "creation_counter", json::Value(static_cast<std::uint32_t>(n))));

  const json::Value* team = ents->get("team");
  if (!team || !team->is_array()) return fail("no ents.team");
  std::vector<json::Value> facing;
  facing.reserve(team->size());
  for (const json::Value& t : team->items()) {
    auto side = json::from_tree<Team>(t);
    if (!side.ok()) return std::move(side).take_error();
    // Units face straight up or down the arena: Blue towards rising y, Red towards falling y.
    facing.push_back(vec2(0, side.value() == Team::Blue ? 256 : -256));
  }
  return add_column(*ents, "facing", json::Value::array(std::move(facing)));
}

Status upgrade_queues(json::Value& doc) {
  json::Value* queue = doc.get("spawn_queue");
  if (!queue || !queue->is_array()) return fail("no spawn_queue");
  for (json::Value& e : queue->items()) {
    if (!e.is_object()) return fail("spawn_queue entry");
    // Null leaves the deploy time to the card, because spawn_unit overrides it just when the entry
    // holds a value.
    e.insert("deploy_ms", nullptr);
    e.insert("owner", nullptr);
  }
  doc.insert("spells", json::Value::array());
  json::Value effects = json::Value::object();
  for (std::string_view k : {"knocks", "stuns", "buffs", "hooks", "enchants", "grounds"})
    effects.insert(k, json::Value::array());
  doc.insert("effects", std::move(effects));
  return {};
}

}  // namespace

// The position in the result is the old card number and the value is today's row. If row 1 is a
// spell between two known rows, the result starts 0, 2, and old card 1 is row 2.
std::vector<std::uint16_t> v3_card_rows(const card::CardDb& cards) {
  std::vector<std::uint16_t> out;
  for (std::size_t i = 0; i < cards.rows.size(); ++i) {
    const card::CardDef& d = cards.rows[i];
    const bool idle_building =
        d.kind == card::CardKind::Building && d.range == 0 && d.damage == 0 && !d.projectile;
    if (!d.spell && !d.summon_only && !d.evo && !idle_building)
      out.push_back(static_cast<std::uint16_t>(i));
  }
  return out;
}

// Rebuilds the debug text of a whole list, with brackets and comma separators, because the
// separators are hashed along with the rows. No rows at all hash as an empty pair of brackets.
std::uint64_t v3_cards_fingerprint(const card::CardDb& cards) {
  std::string text = "[";
  bool first = true;
  for (std::uint16_t r : v3_card_rows(cards)) {
    if (!first) text += ", ";
    first = false;
    text += v3_text(cards.rows[r]);
  }
  text += "]";
  return debug::fnv1a64(text);
}

// Layers the values from weakest to strongest in a separate object, then moves across the ones the
// document lacks. Changing the order of the layers changes which value wins.
Status complete_v3_calib(json::Value& doc) {
  json::Value* calib = doc.get("calib");
  if (!calib || !calib->is_object()) return fail("no calib");
  const json::Value* speed = calib->get("speed_to_subtiles_per_tick");
  if (!speed) return fail("no speed_to_subtiles_per_tick");
  json::Value fill = calib_to_tree(Calib::shipped());
  require(fill.is_object(), "Calib serializes to an object");
  // Cloned because the document keeps its own speed factor as well.
  fill.insert("projectile_speed_to_subtiles_per_tick", speed->clone());
  for (const CalibPin& p : V3_CALIB_PINS) {
    auto v = json::parse(p.json);
    // The pins are built into the program, so one that does not parse is a programming error and
    // not a bad snapshot.
    require(v.ok(), "a format-3 pin is JSON");
    fill.insert(p.key, std::move(v).value());
  }
  // The members are moved out of the scratch object, which is not used again. The speed pointer
  // into calib has had its last use by now, so inserting there cannot disturb it.
  for (json::Member& m : fill.members_mut())
    if (!calib->get(m.key)) calib->insert(m.key, std::move(m.value));
  return {};
}

// Returns the format-3 row list, which the caller needs to translate the card numbers. They are
// still the old ones in the tree when this returns.
Result<std::vector<std::uint16_t>> migrate_v3(json::Value& doc, const card::CardDb& cards) {
  const json::Value* fp = doc.is_object() ? doc.get("cards_fingerprint") : nullptr;
  const auto given = fp && fp->is_integer() ? fp->as_u64() : std::nullopt;
  // A missing, non-integer or different fingerprint ends here, with the document still untouched.
  if (!given || *given != v3_cards_fingerprint(cards))
    return err("snapshot was saved against different card data (format-3 fingerprint)");
  doc.insert("format", 20);
  doc.insert("cards_fingerprint", cards_fingerprint(cards));
  SK_TRY(complete_v3_calib(doc));
  SK_TRY(upgrade_ents(doc));
  SK_TRY(upgrade_queues(doc));
  return v3_card_rows(cards);
}

}  // namespace skirmosim::state
