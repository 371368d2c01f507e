// Reading a generated document shaped like the card table (about 2.5 MB): checked only, into a
// tree, and typed in one pass. Each benchmark reports bytes per second.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "json/json.hpp"

namespace json_bench {

namespace json = skirmosim::json;

// An optional member stands for a key the generator may leave out, such as pushback_milli, which
// block() writes on a coin toss. The plain vector has no such state, so its field is marked
// or_default() in the record.
struct Block {
  std::optional<std::int32_t> damage, radius_milli, hit_speed_ms, pushback_milli;
  std::optional<bool> hits_air, hits_ground;
  std::optional<std::string> buff;
  std::vector<std::int32_t> stages;
};

// Only name and kind are neither optional nor defaulted in the record, and card() writes both
// every time. The json::Value members keep their part of the document as a tree, because
// raw_object() gives them random keys that no record could list.
struct Card {
  std::string name;
  std::string kind;
  std::optional<std::int32_t> hitpoints, damage, speed, range_milli, sight_range_milli,
      hit_speed_ms, load_time_ms, deploy_time_ms, mass, collision_radius_milli, elixir, count,
      shield, spawn_number, spawn_pause_ms, death_damage, crown_tower_damage_percent;
  std::optional<bool> attacks_air, attacks_ground, flying, is_building, hides, jumps;
  std::optional<std::string> target_only, projectile_name, rarity, summon_character;
  std::optional<json::Value> projectile, level_scaling, summon_resolution;
  std::optional<std::vector<std::string>> ignore_buffs;
  std::optional<Block> spell, charge, dash, death_spawn;
  std::optional<std::array<std::int32_t, 2>> no_deploy_size_tiles;
};

struct Area {
  std::optional<std::string> name, buff, spawn_character;
  std::optional<std::int32_t> damage, radius_milli, life_duration_ms, hit_speed_ms, maximum_targets,
      spawn_interval_ms, pushback_milli;
  std::optional<bool> hits_air, hits_ground, hit_biggest_targets;
  std::optional<json::Value> projectile;
  std::optional<Block> on_hit;
};

struct Rarity {
  std::optional<std::int32_t> level_count, relative_level;
  std::optional<std::vector<std::int32_t>> multiplier_percent_by_level;
};

// The units are kept as trees although card() generates them, so a typed read mixes real records
// with subtrees. The top-level keys provenance and buffs have no member here, which gives the
// reader large parts to pass over.
struct File {
  std::string version;
  std::vector<Card> cards, towers;
  std::map<std::string, json::Value> units;
  std::map<std::string, Rarity> rarities;
  std::map<std::string, Area> area_effect_objects;
  std::map<std::string, json::Value> projectiles, globals;
  std::vector<json::Value> evolutions, hero_forms;
};

// Every record below inherits these two settings, so all the types are read under the same rules.
// CheckedOnly skips the whole document with the same Skip mode, which keeps its figure comparable
// with the typed read.
struct Counted {
  static constexpr json::Skip skip = json::Skip::Counted;
  static constexpr json::ArrayForm array_form = json::ArrayForm::Lenient;
};

}  // namespace json_bench

namespace skirmosim::json {

// The specialisations belong to the library's namespace, so json_bench is closed above and opened
// again after them. Each must be declared before anything instantiates Record for its type, which
// is why Block comes before Card and Area, which hold it, and File comes last.
template <>
struct Record<json_bench::Block> : json_bench::Counted {
  using B = json_bench::Block;
  static constexpr std::string_view name = "Block";
  // The array's element type and length are deduced from the entries, so a field can be added
  // without keeping a count, but every entry must have the same type whatever member it points to.
  static constexpr std::array fields = {
      field<&B::damage>("damage"),
      field<&B::radius_milli>("radius_milli"),
      field<&B::hit_speed_ms>("hit_speed_ms"),
      field<&B::pushback_milli>("pushback_milli"),
      field<&B::hits_air>("hits_air"),
      field<&B::hits_ground>("hits_ground"),
      field<&B::buff>("buff"),
      field<&B::stages>("stages").or_default(),
  };
};

template <>
struct Record<json_bench::Card> : json_bench::Counted {
  using C = json_bench::Card;
  static constexpr std::string_view name = "RawCard";
  static constexpr std::array fields = {
      field<&C::name>("name"),
      field<&C::kind>("kind"),
      field<&C::hitpoints>("hitpoints"),
      field<&C::damage>("damage"),
      field<&C::speed>("speed"),
      field<&C::range_milli>("range_milli"),
      field<&C::sight_range_milli>("sight_range_milli"),
      field<&C::hit_speed_ms>("hit_speed_ms"),
      field<&C::load_time_ms>("load_time_ms"),
      field<&C::deploy_time_ms>("deploy_time_ms"),
      field<&C::mass>("mass"),
      field<&C::collision_radius_milli>("collision_radius_milli"),
      field<&C::elixir>("elixir"),
      field<&C::count>("count"),
      field<&C::shield>("shield"),
      field<&C::spawn_number>("spawn_number"),
      field<&C::spawn_pause_ms>("spawn_pause_ms"),
      field<&C::death_damage>("death_damage"),
      field<&C::crown_tower_damage_percent>("crown_tower_damage_percent"),
      field<&C::attacks_air>("attacks_air"),
      field<&C::attacks_ground>("attacks_ground"),
      field<&C::flying>("flying"),
      field<&C::is_building>("is_building"),
      field<&C::hides>("hides"),
      field<&C::jumps>("jumps"),
      field<&C::target_only>("target_only"),
      field<&C::projectile_name>("projectile_name"),
      field<&C::rarity>("rarity"),
      field<&C::summon_character>("summon_character"),
      field<&C::projectile>("projectile"),
      field<&C::level_scaling>("level_scaling"),
      field<&C::summon_resolution>("summon_resolution"),
      field<&C::ignore_buffs>("ignore_buffs"),
      field<&C::spell>("spell"),
      field<&C::charge>("charge"),
      field<&C::dash>("dash"),
      field<&C::death_spawn>("death_spawn"),
      field<&C::no_deploy_size_tiles>("no_deploy_size_tiles"),
  };
};

template <>
struct Record<json_bench::Area> : json_bench::Counted {
  using A = json_bench::Area;
  static constexpr std::string_view name = "RawAreaEffect";
  static constexpr std::array fields = {
      field<&A::name>("name"),
      field<&A::buff>("buff"),
      field<&A::spawn_character>("spawn_character"),
      field<&A::damage>("damage"),
      field<&A::radius_milli>("radius_milli"),
      field<&A::life_duration_ms>("life_duration_ms"),
      field<&A::hit_speed_ms>("hit_speed_ms"),
      field<&A::maximum_targets>("maximum_targets"),
      field<&A::spawn_interval_ms>("spawn_interval_ms"),
      field<&A::pushback_milli>("pushback_milli"),
      field<&A::hits_air>("hits_air"),
      field<&A::hits_ground>("hits_ground"),
      field<&A::hit_biggest_targets>("hit_biggest_targets"),
      field<&A::projectile>("projectile"),
      field<&A::on_hit>("on_hit"),
  };
};

template <>
struct Record<json_bench::Rarity> : json_bench::Counted {
  using R = json_bench::Rarity;
  static constexpr std::string_view name = "RawRarity";
  static constexpr std::array fields = {
      field<&R::level_count>("level_count"),
      field<&R::relative_level>("relative_level"),
      field<&R::multiplier_percent_by_level>("multiplier_percent_by_level"),
  };
};

// Everything but cards is marked or_default(). A key added to document() needs a member and a
// field here before the typed read stores it.
template <>
struct Record<json_bench::File> : json_bench::Counted {
  using F = json_bench::File;
  static constexpr std::string_view name = "RawCardsFile";
  static constexpr std::array fields = {
      field<&F::version>("version").or_default(),
      field<&F::cards>("cards"),
      field<&F::towers>("towers").or_default(),
      field<&F::units>("units").or_default(),
      field<&F::rarities>("rarities").or_default(),
      field<&F::area_effect_objects>("area_effect_objects").or_default(),
      field<&F::projectiles>("projectiles").or_default(),
      field<&F::globals>("globals").or_default(),
      field<&F::evolutions>("evolutions").or_default(),
      field<&F::hero_forms>("hero_forms").or_default(),
  };
};

}  // namespace skirmosim::json

namespace json_bench {

// A small deterministic generator: the document is the same on every run.
struct Gen {
  // The fixed start value makes each new Gen repeat the same sequence. Every draw advances it, so
  // adding, removing or reordering one draw in the functions below changes all the generated
  // content after it.
  std::uint64_t s = 0x9E3779B97F4A7C15ull;
  // The multiplication wraps modulo 2^64, which is defined for unsigned types. Only the top 31
  // bits are returned, because the low bits of such a generator repeat after short periods, and
  // coin() and the small remainders depend on the low bits of the result.
  std::uint32_t next() {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    return std::uint32_t(s >> 33);
  }
  // Gives 0 to hi - 1, so num(4) is 0, 1, 2 or 3. The bound must be above zero, as it is used as a
  // divisor; the result of next() is below 2^31, so the cast cannot turn it negative.
  std::int32_t num(std::int32_t hi) { return std::int32_t(next() % std::uint32_t(hi)); }
  bool coin() { return next() & 1; }
  std::string word() {
    static const char* parts[] = {"Knight", "Archer", "Giant", "Goblin", "Spear", "Fire",  "Ice",
                                  "Hog",    "Rider",  "Bomb",  "Tower",  "Dart",  "Royal", "Mega"};
    // The 14 here and on the next line is the length of parts and must change with it. The two
    // parts may be the same, and the number is there half the time, as in "FireTower" or
    // "FireTower57".
    std::string w = parts[next() % 14];
    w += parts[next() % 14];
    if (coin()) w += std::to_string(num(100));
    return w;
  }
};

json::Value block(Gen& g) {
  json::Value b = json::Value::object();
  b.insert("damage", g.num(2000));
  b.insert("radius_milli", g.num(5000));
  b.insert("hit_speed_ms", g.num(3000));
  if (g.coin()) b.insert("pushback_milli", g.num(1500));
  b.insert("hits_air", g.coin());
  b.insert("hits_ground", true);
  if (g.coin()) b.insert("buff", g.word());
  json::Value st = json::Value::array();
  // The length is drawn once, in the initialiser, giving 0 to 3 stages. Drawn in the condition, it
  // would change on every turn of the loop and use up further numbers.
  for (int i = 0, n = g.num(4); i < n; ++i) st.push_back(g.num(900));
  b.insert("stages", std::move(st));
  // No field of the Block record has this key, so each block makes a typed read pass over an
  // unknown member.
  b.insert("unknown_note", "kept by the table, read by nobody");
  return b;
}

// Builds an object of random keys and mixed values, with depth limiting how far objects nest.
json::Value raw_object(Gen& g, int members, int depth) {
  json::Value o = json::Value::object();
  for (int i = 0; i < members; ++i) {
    // The index keeps the keys of one object distinct even when word() repeats itself, since a
    // word never contains an underscore.
    std::string key = g.word() + "_" + std::to_string(i);
    // With depth left the draw is 0 to 6, and 5 and 6 both reach the default, so about two members
    // in seven are nested objects. At depth 0 the draw stops at 4, the default cannot be reached
    // and the recursion ends.
    switch (g.num(depth > 0 ? 7 : 5)) {
      case 0:
        o.insert(key, g.num(100000));
        break;
      case 1:
        o.insert(key, g.word());
        break;
      case 2:
        o.insert(key, g.coin());
        break;
      case 3:
        o.insert(key, nullptr);
        break;
      case 4: {
        json::Value a = json::Value::array();
        for (int k = 0, n = g.num(6); k < n; ++k) a.push_back(g.num(1000) - 500);
        o.insert(key, std::move(a));
        break;
      }
      default:
        // A nested object has 3 to 8 members, whatever the size of its parent.
        o.insert(key, raw_object(g, 3 + g.num(6), depth - 1));
    }
  }
  return o;
}

json::Value card(Gen& g, bool tower) {
  json::Value c = json::Value::object();
  c.insert("name", g.word());
  // A tower takes no coin toss here, so the two kinds of card use up the sequence differently.
  c.insert("kind", tower ? "building" : (g.coin() ? "troop" : "spell"));
  // These names have to match the integer fields of the Card record; a name without a field would
  // be passed over as unknown instead of being read as a number.
  const char* ints[] = {"hitpoints",
                        "damage",
                        "speed",
                        "range_milli",
                        "sight_range_milli",
                        "hit_speed_ms",
                        "load_time_ms",
                        "deploy_time_ms",
                        "mass",
                        "collision_radius_milli",
                        "elixir",
                        "count",
                        "shield",
                        "spawn_number",
                        "spawn_pause_ms",
                        "death_damage",
                        "crown_tower_damage_percent"};
  // About three in four of the numbers are present, so the typed read meets both filled and
  // missing optionals.
  for (const char* k : ints)
    if (g.num(4)) c.insert(k, g.num(20000));
  // The first toss decides whether the key is there and the second its value, so a flag can be
  // absent, false or true.
  for (const char* k : {"attacks_air", "attacks_ground", "flying", "is_building", "hides", "jumps"})
    if (g.coin()) c.insert(k, g.coin());
  for (const char* k : {"target_only", "projectile_name", "rarity", "summon_character"})
    if (g.coin()) c.insert(k, g.word());
  c.insert("projectile", raw_object(g, 12, 1));
  c.insert("level_scaling", raw_object(g, 4, 1));
  if (g.coin()) c.insert("summon_resolution", raw_object(g, 3, 0));
  json::Value buffs = json::Value::array();
  for (int i = 0, n = g.num(3); i < n; ++i) buffs.push_back(g.word());
  c.insert("ignore_buffs", std::move(buffs));
  for (const char* k : {"spell", "charge", "dash", "death_spawn"})
    if (g.num(3) == 0) c.insert(k, block(g));
  // Exactly two numbers, to fit the std::array of two in Card. A braced list is evaluated from
  // left to right, so the order of the draws is fixed.
  if (g.coin()) c.insert("no_deploy_size_tiles", json::Value::array({g.num(5), g.num(5)}));
  // This member and the next have no field in the Card record, so a typed read skips one short
  // string and one whole object per card.
  c.insert("damage_source", g.word());
  c.insert("defaults_applied", raw_object(g, 4, 0));
  return c;
}

json::Value area(Gen& g) {
  json::Value a = json::Value::object();
  a.insert("name", g.word());
  if (g.coin()) a.insert("buff", g.word());
  for (const char* k : {"damage", "radius_milli", "life_duration_ms", "hit_speed_ms",
                        "maximum_targets", "spawn_interval_ms", "pushback_milli"})
    if (g.num(3)) a.insert(k, g.num(10000));
  for (const char* k : {"hits_air", "hits_ground", "hit_biggest_targets"}) a.insert(k, g.coin());
  if (g.coin()) a.insert("projectile", raw_object(g, 6, 0));
  if (g.coin()) a.insert("on_hit", block(g));
  // The largest part of an area, 20 members that may nest once, has no field in the Area record,
  // so a typed read has to skip it while Tree builds it.
  a.insert("raw", raw_object(g, 20, 1));
  return a;
}

// Written like the project's own table: one member per line, one blank of indentation per
// level, and members in the order a writer declares them rather than sorted (here: each
// object's members rotated by a varying amount).
void pretty(std::string& out, const json::Value& v, int indent, std::uint32_t& turn) {
  auto nl = [&](int n) {
    out += '\n';
    out.append(std::size_t(n), ' ');
  };
  // Empty arrays and objects fall through to the last branch and come out without line breaks. For
  // objects the size test also keeps the remainder below from dividing by zero.
  if (v.is_array() && v.size()) {
    out += '[';
    bool first = true;
    for (const auto& e : v.items()) {
      if (!first) out += ',';
      first = false;
      nl(indent + 1);
      pretty(out, e, indent + 1, turn);
    }
    nl(indent);
    out += ']';
  } else if (v.is_object() && v.size()) {
    out += '{';
    auto m = v.members();
    // The counter is shared by reference through the whole recursion, and an object takes its turn
    // before its children do. The outermost object has turn 0 and is not rotated; an object of 5
    // members at turn 2 gets 14 % 5 = 4, so its members come out as 4, 0, 1, 2, 3.
    const std::size_t shift = (turn++ * 7) % m.size();
    for (std::size_t k = 0; k < m.size(); ++k) {
      const auto& e = m[(k + shift) % m.size()];
      if (k) out += ',';
      nl(indent + 1);
      // The key goes through the writer as a string value, which gives it its quotes and any
      // escapes.
      out += json::write(json::Value(e.key));
      out += ": ";
      pretty(out, e.value, indent + 1, turn);
    }
    nl(indent);
    out += '}';
  } else {
    out += json::write(v);
  }
}

// The text is built on the first call and kept until the program ends, so the references handed
// out stay valid. The benchmarks ask for it before their loops, which keeps the generation out of
// the timing.
const std::string& document() {
  static const std::string doc = [] {
    Gen g;
    json::Value top = json::Value::object();
    top.insert("version", "cards-bench.1");
    top.insert("provenance", raw_object(g, 30, 0));
    json::Value cards = json::Value::array();
    for (int i = 0; i < 145; ++i) cards.push_back(card(g, false));
    top.insert("cards", std::move(cards));
    top.insert("towers", json::Value::array({card(g, true), card(g, true)}));
    json::Value units = json::Value::object();
    for (int i = 0; i < 335; ++i) {
      json::Value u = card(g, false);
      // This makes a unit much larger than a card: 24 more members, some of them objects of their
      // own.
      u.insert("raw", raw_object(g, 24, 1));
      units.insert(g.word() + std::to_string(i), std::move(u));
    }
    top.insert("units", std::move(units));
    json::Value rar = json::Value::object();
    for (const char* r : {"Common", "Rare", "Epic", "Legendary", "Champion"}) {
      json::Value x = json::Value::object();
      x.insert("level_count", 14);
      x.insert("relative_level", 0);
      json::Value m = json::Value::array();
      // Gives 14 multipliers from 100 to 230 in steps of 10, as many as level_count says.
      for (int k = 0; k < 14; ++k) m.push_back(100 + 10 * k);
      x.insert("multiplier_percent_by_level", std::move(m));
      rar.insert(r, std::move(x));
    }
    top.insert("rarities", std::move(rar));
    json::Value areas = json::Value::object();
    for (int i = 0; i < 143; ++i) areas.insert(g.word() + std::to_string(i), area(g));
    top.insert("area_effect_objects", std::move(areas));
    json::Value proj = json::Value::object();
    for (int i = 0; i < 167; ++i) proj.insert(g.word() + std::to_string(i), raw_object(g, 25, 1));
    top.insert("projectiles", std::move(proj));
    json::Value glob = json::Value::object();
    glob.insert("MIRROR_LEVEL_OFFSET", 1);
    glob.insert("CLONE_DISTANCE_Y", 500);
    top.insert("globals", std::move(glob));
    json::Value evo = json::Value::array();
    for (int i = 0; i < 30; ++i) evo.push_back(card(g, false));
    top.insert("evolutions", std::move(evo));
    json::Value hero = json::Value::array();
    for (int i = 0; i < 8; ++i) hero.push_back(card(g, false));
    top.insert("hero_forms", std::move(hero));
    json::Value buffs = json::Value::object();
    for (int i = 0; i < 40; ++i) buffs.insert(g.word() + std::to_string(i), raw_object(g, 15, 0));
    top.insert("buffs", std::move(buffs));
    std::string out;
    std::uint32_t turn = 0;
    pretty(out, top, 0, turn);
    out += '\n';
    return out;
  }();
  return doc;
}

// The same document without blanks (and with its members sorted).
const std::string& compact() {
  // Made from the indented text, so both inputs hold the same data and differ only in blanks and
  // member order.
  static const std::string doc = json::write(json::parse(document()).value());
  return doc;
}

// Argument 0: the indented document; 1: the compact one.
const std::string& input(const benchmark::State& state) {
  return state.range(0) ? compact() : document();
}

// Goes through the text without building anything, so it is the base against which Tree and Typed
// show what storing the values costs.
void CheckedOnly(benchmark::State& state) {
  const std::string& doc = input(state);
  for (auto _ : state) {
    // A reader moves through its text as it goes, so each iteration needs a new one. finish() is
    // called only when the skip has succeeded.
    json::Reader r(doc);
    bool ok = r.skip(json::Skip::Counted) && r.finish();
    benchmark::DoNotOptimize(ok);
    if (!ok) state.SkipWithError("document does not read");
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(doc.size()));
  state.counters["bytes"] = double(doc.size());
}

// The tree is local to the loop body, so the time covers freeing it as well as building it.
void Tree(benchmark::State& state) {
  const std::string& doc = input(state);
  for (auto _ : state) {
    auto v = json::parse(doc);
    if (!v.ok()) state.SkipWithError(v.error().c_str());
    benchmark::DoNotOptimize(v);
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(doc.size()));
}

// The time includes the subtrees that File keeps as json::Value, and freeing the whole result at
// the end of each iteration.
void Typed(benchmark::State& state) {
  const std::string& doc = input(state);
  for (auto _ : state) {
    auto f = json::read<File>(doc);
    if (!f.ok()) state.SkipWithError(f.error().c_str());
    benchmark::DoNotOptimize(f);
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(doc.size()));
}

// Parses once before the loop and times only the writing. The bytes counted are those of the text
// written, which has no indentation, and not those of the document that was read.
void WriteTree(benchmark::State& state) {
  const std::string& doc = document();
  const json::Value v = json::parse(doc).value();
  std::size_t n = 0;
  for (auto _ : state) {
    std::string s = json::write(v);
    n = s.size();
    benchmark::DoNotOptimize(s);
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(n));
}

// Each reading benchmark runs once per input, 0 for the indented text and 1 for the compact one.
// WriteTree takes no argument, because it does not call input().
BENCHMARK(CheckedOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Tree)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Typed)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteTree)->Unit(benchmark::kMillisecond);

}  // namespace json_bench
