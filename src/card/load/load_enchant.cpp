// Enchant target tables: an enchanter's multipliers are keyed by card-table names of units and
// projectiles; once every row that can carry a name exists, they become per-row tables.

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "card/load/load_catalogue_steps.hpp"

namespace skirmosim::card {

namespace {

// The names an attacker is known by in a multiplier list: its own shot, a different first shot,
// and the projectile its shot releases.
struct AttackNames {
  std::optional<std::string_view> shot;
  std::optional<std::string_view> first_shot;
  std::optional<std::string_view> released;
};

std::optional<std::string_view> string_at(const json::Value* v, std::string_view key) {
  const json::Value* m = v ? v->get(key) : nullptr;
  return m ? m->as_string() : std::nullopt;
}

AttackNames attack_names(std::string_view unit, const RawMap<json::Value>& units,
                         const RawMap<json::Value>& projectiles) {
  AttackNames out;
  auto it = units.find(std::string(unit));
  if (it == units.end()) return out;
  const json::Value* raw = it->second.get("raw");
  if (!raw || !raw->is_object()) return out;
  out.shot = string_at(raw, "Projectile");
  out.first_shot = string_at(raw, "CustomFirstProjectile");
  if (out.first_shot == out.shot) out.first_shot.reset();
  if (out.shot) {
    auto p = projectiles.find(std::string(*out.shot));
    if (p != projectiles.end()) out.released = string_at(p->second.get("spawn_projectile"), "name");
  }
  return out;
}

}  // namespace

void fill_enchant_tables(CardDb& db, const RawMap<json::Value>& units,
                         const RawMap<json::Value>& projectiles) {
  // Refused rows have lost their names by now, so they are never candidates.
  std::set<std::uint16_t> named;
  for (const auto& entry : db.names) named.insert(entry.second);
  std::vector<std::uint16_t> candidates;
  for (std::uint16_t r : named)
    if (!db.row(r).spell) candidates.push_back(r);

  for (CardDef& e : db.rows) {
    if (!e.enchant) continue;
    std::map<std::string, std::int32_t, std::less<>> lookup;
    for (const auto& [name, mult] : e.enchant->multipliers) lookup.insert_or_assign(name, mult);
    auto find = [&lookup](std::optional<std::string_view> name) -> std::optional<std::int32_t> {
      if (!name) return std::nullopt;
      auto it = lookup.find(*name);
      if (it == lookup.end()) return std::nullopt;
      return it->second;
    };

    std::vector<std::tuple<std::uint16_t, std::int32_t, std::int32_t>> per_attacker;
    std::vector<std::uint16_t> excluded;
    const auto& excluded_units = e.enchant->excluded_units;
    for (std::uint16_t r : candidates) {
      const CardDef& c = db.row(r);
      if (std::find(excluded_units.begin(), excluded_units.end(), c.unit_name) !=
          excluded_units.end())
        excluded.push_back(r);
      const AttackNames names = attack_names(c.unit_name, units, projectiles);
      std::optional<std::int32_t> a = find(names.shot);
      if (!a) a = find(names.first_shot);
      if (!a) a = find(c.unit_name);
      const std::optional<std::int32_t> b = find(names.released);
      if (b)
        per_attacker.emplace_back(r, a.value_or(1000), *b);
      else if (a)
        per_attacker.emplace_back(r, *a, 1000);
    }
    e.enchant->per_attacker = std::move(per_attacker);
    e.enchant->excluded = std::move(excluded);
  }
}

}  // namespace skirmosim::card
