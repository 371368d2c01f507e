// The card table is read whenever a catalogue is built, that is for every Battle constructed.
// A generated table of about 2.5 MB, shaped like the shipped one at full size (145 cards, 335
// unit rows with bulky members the reader skips, 167 projectiles, 143 areas, evolutions, hero
// forms and a top-level buffs map nobody reads), is read three ways: typed in one pass from the
// text, as a generic tree, and as a tree then read into records.
#include <benchmark/benchmark.h>

#include <string>

#include "card/load/load_catalogue.hpp"
#include "card/table/read_card.hpp"
#include "json/json.hpp"

namespace card_read_bench {

namespace {

using namespace skirmosim;
using json::Value;

// Builds a large synthetic card document once and times four ways of reading it. The small helpers
// make JSON values, the row builders nest them into buffs, areas, projectiles, cards and units,
// and table joins these into one document and prints it as indented text. The benchmarks share
// that one text, so their times and byte rates can be set side by side: a typed read, a tree
// parse, a tree turned into records, and the full catalogue load. Row contents depend only on the
// row number, so the text is the same in every run.
Value obj(std::initializer_list<std::pair<const char*, Value>> m) {
  Value v = Value::object();
  for (const auto& [k, x] : m) v.insert(k, x);
  return v;
}
Value list(std::initializer_list<Value> items) { return Value::array(std::vector<Value>(items)); }
// Counts up from base in steps of 7: ints(16, 100) gives 100, 107 and so on up to 205.
Value ints(int n, int base) {
  std::vector<Value> v;
  for (int i = 0; i < n; ++i) v.emplace_back(base + 7 * i);
  return Value::array(std::move(v));
}

// Most members are the same in every buff; the name and the damage vary. Rows 0, 3, 6 and so on
// carry a damage of 60 and the others an empty value, so a reader meets both forms of that member.
Value buff(int i) {
  return obj({{"name", Value("Buff" + std::to_string(i))},
              {"speed_multiplier_raw", Value(-35)},
              {"hit_speed_multiplier_raw", Value(-35)},
              {"spawn_speed_multiplier_raw", Value()},
              {"damage_per_second", Value(i % 3 ? Value() : Value(60))},
              {"hit_frequency_ms", Value(1000)},
              {"heal_per_second", Value()},
              {"damage_reduction", Value()},
              {"damage_multiplier", Value()},
              {"crown_tower_damage_percent", Value(100)},
              {"no_effect_to_crown_towers", Value(false)},
              {"building_damage_percent", Value(100)},
              {"enable_stacking", Value(false)},
              {"attract_percentage", Value()},
              {"hit_tick_from_source", Value(false)},
              {"controlled_by_parent", Value(false)},
              {"death_spawn", Value()},
              {"ignore_buildings", Value(false)},
              {"crown_tower_damage_per_hit", Value()},
              {"immune_to_anti_magic", Value()}});
}

// Holds a whole buff inside it, so the same buff shape turns up both nested here and in the
// top-level map. Every fourth area, from 0 on, also has a schedule with one entry; the others hold
// an empty value under that key.
Value area(int i) {
  return obj({{"name", Value("Area" + std::to_string(i))},
              {"life_duration_ms", Value(4000 + i)},
              {"radius_milli", Value(3000)},
              {"hit_speed_ms", Value(500)},
              {"damage", Value(40 + i)},
              {"crown_tower_damage_percent", Value(30)},
              {"crown_tower_damage_percent_raw", Value(-70)},
              {"affects_hidden", Value(false)},
              {"buff", buff(i)},
              {"buff_time_ms", Value(500)},
              {"only_enemies", Value(true)},
              {"hits_ground", Value(true)},
              {"hits_air", Value(true)},
              {"action_graph", obj({{"roots", obj({{"OnStartingAction", Value("Start")}})},
                                    {"class_types", list({Value("ActionPlayEffect")})},
                                    {"spawns", Value::array()},
                                    {"mechanic", Value(false)}})},
              {"schedule", i % 4 ? Value()
                                 : obj({{"root", Value("Group")},
                                        {"entries", list({obj({{"delay_ms", Value(0)},
                                                               {"class", Value("ActionSpawn")},
                                                               {"spawn", Value("Skeleton")},
                                                               {"unread", Value::array()}})})}})}});
}

// Every fifth projectile, from 0 on, carries a nested buff: numbers 0 and 5 do, 1 to 4 do not.
Value projectile(int i) {
  return obj({{"name", Value("Projectile" + std::to_string(i))},
              {"speed", Value(600)},
              {"damage", Value(100 + i)},
              {"crown_tower_damage_percent", Value(100)},
              {"radius_milli", Value(1500)},
              {"homing", Value(true)},
              {"aoe_to_air", Value(true)},
              {"aoe_to_ground", Value(true)},
              {"only_enemies", Value(true)},
              {"pushback_milli", Value()},
              {"target_buff", i % 5 ? Value() : buff(i)},
              {"buff_time_ms", Value(1000)},
              {"spawn_radius_raw", Value()},
              {"random_delay_ms", Value()},
              {"chained_hit_count", Value()},
              {"check_collisions", Value(false)}});
}

// The common shape for cards, towers, evolutions, hero forms and, with changes, units. The elixir
// runs from 1 to 9 and starts over, so row 8 costs 9 and row 9 costs 1. Every sixth row has a
// spawner. A projectile is written out in full inside each row, which makes up a good part of the
// text.
Value card_row(int i, const char* kind) {
  Value r = obj({{"name", Value("Card" + std::to_string(i))},
                 {"display_name", Value("Card " + std::to_string(i))},
                 {"kind", Value(kind)},
                 {"elixir", Value(1 + i % 9)},
                 {"rarity", Value("Common")},
                 {"hitpoints", Value(500 + i)},
                 {"damage", Value(80 + i)},
                 {"hit_speed_ms", Value(1200)},
                 {"load_time_ms", Value(600)},
                 {"speed", Value(60)},
                 {"range_milli", Value(1200)},
                 {"sight_range_milli", Value(5500)},
                 {"collision_radius_milli", Value(500)},
                 {"mass", Value(6)},
                 {"deploy_time_ms", Value(1000)},
                 {"attacks_air", Value(false)},
                 {"attacks_ground", Value(true)},
                 {"target_only_buildings", Value(false)},
                 {"flying_height", Value(0)},
                 {"area_damage_radius_milli", Value(0)},
                 {"projectile", projectile(i)},
                 {"count", Value(1)},
                 {"crown_tower_damage_percent", Value(100)},
                 {"level_scaling", obj({{"multiplier_percent_by_level", ints(16, 100)},
                                        {"base_level", Value(1)},
                                        {"reading", Value("object_rarity_local_1")},
                                        {"rarity", Value("Common")}})},
                 {"spawner", i % 6 ? Value()
                                   : obj({{"character", Value("Skeleton")},
                                          {"number", Value(4)},
                                          {"pause_time_ms", Value(7000)}})},
                 {"death_spawn", Value()},
                 {"charge", Value()},
                 {"dash", Value()},
                 {"special", Value()},
                 {"summon_character", Value("Unit" + std::to_string(i))},
                 {"summon_resolution",
                  obj({{"source", Value("units")}, {"characters", list({Value("Unit")})}})},
                 {"damage_source", Value("columns")},
                 {"defaults_applied", list({Value("mass"), Value("speed")})}});
  // Compared as a string_view because kind is a plain char pointer, and comparing two of those
  // would compare addresses. Only spells get this block, and with it a nested area and that area's
  // buff.
  if (std::string_view(kind) == "spell")
    r.insert("spell", obj({{"radius_milli", Value(2500)},
                           {"first_projectile", Value()},
                           {"pushback_milli", Value()},
                           {"area_effect_object", area(i)},
                           {"can_deploy_on_enemy_side", Value(true)}}));
  return r;
}

// A unit row, with the bulky source columns that no reader keeps.
Value unit_row(int i) {
  // Numbers from 1000 up keep the names of unit rows apart from those of the cards, which stop at
  // Card144.
  Value r = card_row(1000 + i, "troop");
  // A unit row has no kind; it names its source table instead.
  r.remove("kind");
  r.insert("source_table", Value("characters"));
  std::vector<Value> raw;
  // Forty small objects a row come to 13,400 over the 335 units, so much of a read goes on
  // stepping over members that are not kept.
  for (int k = 0; k < 40; ++k)
    raw.push_back(obj({{"column", Value("Column" + std::to_string(k))},
                       {"value", Value(k * 13 + i)},
                       {"note", Value("taken as written")}}));
  r.insert("raw", Value::array(std::move(raw)));
  r.insert("list_columns", ints(40, i));
  return r;
}

// Pretty-printed with one blank of indent a level, as the shipped document is.
void pretty(std::string& out, const Value& v, int depth) {
  auto nl = [&](int d) {
    out += '\n';
    out.append(static_cast<std::size_t>(d), ' ');
  };
  // Empty objects and arrays fail both size tests and go to json::write at the end, so they are
  // not broken over lines.
  if (v.is_object() && v.size() > 0) {
    out += '{';
    bool first = true;
    for (const auto& m : v.members()) {
      if (!first) out += ',';
      first = false;
      nl(depth + 1);
      // The key goes through the JSON writer as a string value, which gives it its quotes and any
      // escapes it needs.
      out += json::write(Value(m.key));
      out += ": ";
      pretty(out, m.value, depth + 1);
    }
    // Back at the depth of the opening brace, so the two line up.
    nl(depth);
    out += '}';
  } else if (v.is_array() && v.size() > 0) {
    out += '[';
    bool first = true;
    for (const auto& e : v.items()) {
      if (!first) out += ',';
      first = false;
      nl(depth + 1);
      pretty(out, e, depth + 1);
    }
    nl(depth);
    out += ']';
  } else {
    out += json::write(v);
  }
}

// The static is filled on the first call, and later calls return a reference to the same string,
// so the readers all get identical bytes and the text stays valid until the program ends.
const std::string& table() {
  static const std::string text = [] {
    Value cards = Value::array(), towers = Value::array(), evolutions = Value::array(),
          heroes = Value::array();
    // Numbers ending in 4 or 9 are spells: 29 of the 145 cards.
    for (int i = 0; i < 145; ++i) cards.push_back(card_row(i, i % 5 == 4 ? "spell" : "troop"));
    // Towers count from 500, evolutions from 2000 and hero forms from 3000, so no two rows in
    // these lists share a name.
    for (int i = 0; i < 2; ++i) towers.push_back(card_row(500 + i, "building"));
    for (int i = 0; i < 20; ++i) evolutions.push_back(card_row(2000 + i, "troop"));
    for (int i = 0; i < 8; ++i) heroes.push_back(card_row(3000 + i, "troop"));
    Value units = Value::object(), areas = Value::object(), projectiles = Value::object(),
          buffs = Value::object();
    // The key is the unit's number, not the name inside the row: Unit0 holds the row named
    // Card1000. Cards 0 to 144 summon Unit0 to Unit144, and all of those are among these 335.
    for (int i = 0; i < 335; ++i) units.insert("Unit" + std::to_string(i), unit_row(i));
    for (int i = 0; i < 143; ++i) areas.insert("Area" + std::to_string(i), area(i));
    for (int i = 0; i < 167; ++i)
      projectiles.insert("Projectile" + std::to_string(i), projectile(i));
    for (int i = 0; i < 140; ++i) buffs.insert("Buff" + std::to_string(i), buff(i));
    // The only rarity, and the one every row names. Its level count of 16 matches the 16
    // multipliers that ints makes.
    Value rarities = obj({{"Common", obj({{"level_count", Value(16)},
                                          {"relative_level", Value(0)},
                                          {"multiplier_percent_by_level", ints(16, 100)}})}});
    Value doc = obj({{"version", Value("bench.1")},
                     {"cards", std::move(cards)},
                     {"towers", std::move(towers)},
                     {"units", std::move(units)},
                     {"rarities", std::move(rarities)},
                     {"area_effect_objects", std::move(areas)},
                     {"projectiles", std::move(projectiles)},
                     {"globals", obj({{"MIRROR_LEVEL_OFFSET", Value(1)}})},
                     {"evolutions", std::move(evolutions)},
                     {"hero_forms", std::move(heroes)},
                     {"buffs", std::move(buffs)}});
    std::string s;
    pretty(s, doc, 0);
    return s;
  }();
  return text;
}

// The text is fetched before the loop, so building it is not timed. The result is destroyed at the
// end of each iteration, so freeing the records is part of the time.
void BM_TypedRead(benchmark::State& state) {
  const std::string& text = table();
  for (auto _ : state) {
    auto r = card::read_cards_file(text);
    if (!r.ok()) state.SkipWithError(r.error().c_str());
    benchmark::DoNotOptimize(r);
  }
  // Bytes read over all iterations, from which the library works out a throughput that can be
  // compared with the other readers.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_TypedRead)->Unit(benchmark::kMillisecond);

// Stops at the generic tree, so the gap between this and the next benchmark is roughly the cost of
// turning a tree into records.
void BM_TreeParse(benchmark::State& state) {
  const std::string& text = table();
  for (auto _ : state) {
    auto r = json::parse(text);
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_TreeParse)->Unit(benchmark::kMillisecond);

void BM_TreeThenRecords(benchmark::State& state) {
  const std::string& text = table();
  for (auto _ : state) {
    // The parsed tree is a temporary that lives until the end of this statement, so it is still
    // there while from_tree reads it; building and freeing it are both timed.
    auto r = json::from_tree<card::RawCardsFile>(json::parse(text).value());
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_TreeThenRecords)->Unit(benchmark::kMillisecond);

}  // namespace

// The whole catalogue load on the same table: what constructing a Battle costs at this size.
void BM_WholeLoad(benchmark::State& state) {
  // Filled by the first load that succeeds and set on the state after the loop.
  std::string label;
  for (auto _ : state) {
    auto db = card::load_catalogue(table());
    if (!db) {
      state.SkipWithError(db.error().c_str());
      // SkipWithError does not leave a range-for loop by itself, and db holds no catalogue here,
      // so the function returns before the code below reads it.
      return;
    }
    // The emptiness test means the text is put together once; later iterations pay only for the
    // check.
    if (label.empty())
      label = std::to_string(db->rows.size()) + " rows, " +
              std::to_string(db->skipped_cards.size()) + " skipped";
    benchmark::DoNotOptimize(db);
  }
  state.SetLabel(label);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(table().size()));
}
BENCHMARK(BM_WholeLoad)->Unit(benchmark::kMillisecond);

}  // namespace card_read_bench
