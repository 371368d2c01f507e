/*
 * Reads single calibration entries out of a parsed JSON tree and turns absence, a wrong type or an
 * out-of-range number into an error. Each reader first calls walk, where a null pointer means the
 * path is missing, and only then looks at the type. Integers pass through as_i32, which does the
 * range check. Entries that accept several forms try them one after another and refuse when none
 * fits. The readers share no state, so they can be called in any order.
 */
#include "ledger/ledger.hpp"

#include <initializer_list>
#include <limits>

#include "core/fixed.hpp"
#include "json/writer.hpp"

namespace skirmosim::state {

namespace {

constexpr std::string_view PREFIX = "calibration.json: ";

Error refuse(std::string_view what, std::string_view rest = {}) {
  std::string t(PREFIX);
  t.append(what).append(rest);
  return err(std::move(t));
}

// Walks object members by exact name; nullptr when a step is no object or lacks the member.
const json::Value* walk(const json::Value& root, std::initializer_list<std::string_view> names) {
  const json::Value* v = &root;
  for (std::string_view n : names) {
    v = v->get(n);  // nullptr unless v is an object holding n
    if (v == nullptr) return nullptr;
  }
  return v;
}

// Must take the same steps as LedgerKey::path(), so that a refusal names the path really walked.
const json::Value* walk(const json::Value& root, const LedgerKey& key) {
  if (key.member.empty()) return walk(root, {key.section, key.key, "value"});
  return walk(root, {key.section, key.key, "value", key.member});
}

// The range is checked on the 64-bit value before narrowing, so 2147483648 gives nullopt instead
// of wrapping to a negative number. Callers pass 0 as lo to rule out negatives, or I32_MIN for the
// full range.
std::optional<std::int32_t> as_i32(const json::Value& v, std::int64_t lo) {
  const auto i = v.as_i64();
  if (!i || *i < lo || *i > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  return static_cast<std::int32_t>(*i);
}

constexpr std::int64_t I32_MIN = std::numeric_limits<std::int32_t>::min();

}  // namespace

Result<const json::Value*> at(const json::Value& root, const LedgerKey& key) {
  const json::Value* v = walk(root, key);
  if (v == nullptr) return refuse("missing ", key.path());
  return v;
}

Result<std::int32_t> int_at(const json::Value& root, const LedgerKey& key) {
  const json::Value* v = walk(root, key);
  if (v == nullptr) return refuse("missing ", key.path());
  const auto i = as_i32(*v, I32_MIN);
  if (!i) return refuse(key.path(), " is not an i32");
  return *i;
}

Result<std::string_view> string(const json::Value& root, const LedgerKey& key) {
  const json::Value* v = walk(root, key);
  if (v == nullptr) return refuse("missing ", key.path());
  const auto s = v->as_string();
  if (!s) return refuse(key.path(), " is not a string");
  return *s;
}

Result<bool> boolean(const json::Value& root, const LedgerKey& key) {
  const json::Value* v = walk(root, key);
  if (v == nullptr) return refuse("missing ", key.path());
  const auto b = v->as_bool();
  if (!b) return refuse(key.path(), " is not a bool");
  return *b;
}

Status only(const json::Value& root, const LedgerKey& key, std::string_view implemented) {
  auto s = string(root, key);
  if (!s.ok()) return std::move(s).take_error();
  if (*s == implemented) return {};
  std::string t = key.path();
  // Worded like the refusal of select_variant, with the one accepted text added.
  t.append(" = ").append(*s).append(" has no engine implementation (only ");
  t.append(implemented).append(")");
  return err(std::move(t));
}

Result<PreserveTarget> preserve_value(const json::Value& root) {
  const LedgerKey key{"targeting", "LOGIC_PRESERVE_TARGET_IF_HIT_STARTED"};
  const json::Value* v = walk(root, key);
  if (v == nullptr) return refuse("missing ", key.path());
  // A plain true or false keeps the AllAttackers scope; the text form below implies true and
  // narrows the scope.
  if (const auto b = v->as_bool()) return PreserveTarget{*b, PreserveTargetScope::AllAttackers};
  // A value that is no string yields an empty optional, which never equals the text, so it falls
  // through to the refusal.
  if (v->as_string() == std::optional<std::string_view>("projectile_attackers_only"))
    return PreserveTarget{true, PreserveTargetScope::ProjectileAttackersOnly};
  return refuse(key.path(),
                " is " + json::write(*v) + ", not true, false or \"projectile_attackers_only\"");
}

Result<TowerCancelRange> tower_cancel_value(const json::Value& root) {
  const LedgerKey key{"targeting", "TOWER_CANCEL_HIT_FROM_LONG_DISTANCE_RANGE"};
  const json::Value* v = walk(root, key);
  if (v == nullptr) return refuse("missing ", key.path());
  if (v->as_string() == std::optional<std::string_view>("global"))
    return TowerCancelRange::global();
  if (const auto mt = as_i32(*v, 0)) {
    std::int32_t st = 0;
    // Millitiles that fit an i32 may overflow once scaled: at 18 subtiles each, 119304647 still
    // fits and 119304648 does not, and the latter ends in the refusal below.
    if (!__builtin_mul_overflow(*mt, fixed::SUBTILE_PER_MILLITILE, &st))
      return TowerCancelRange::beyond_subtiles(st);
  }
  return refuse(key.path(), " is " + json::write(*v) +
                                ", not \"global\" or a non-negative number of millitiles");
}

// Success with an empty optional means "none"; a cooldown of 0 is a value of its own and stays
// distinct from it.
Result<std::optional<std::int32_t>> dash_chain_cooldown(const json::Value& root) {
  const LedgerKey key{"combat", "DASH_CHAIN_COOLDOWN"};
  const json::Value* v = walk(root, key);
  if (v == nullptr) return refuse("missing ", key.path());
  if (v->as_string() == std::optional<std::string_view>("none"))
    return std::optional<std::int32_t>();
  if (const auto ms = as_i32(*v, 0)) return std::optional<std::int32_t>(*ms);
  // This one text carries no file prefix.
  return err(key.path() + ": not \"none\" or a number of ms: " + json::write(*v));
}

Result<PulsingOffsets> pulsing_area_offsets(const json::Value& root) {
  constexpr std::string_view path = "spells.PULSING_AREA_EFFECT.hit_speed_offset_ms";
  // Walked by names because a LedgerKey always steps through "value", and this member lies beside
  // it. The path text above has to match these names.
  const json::Value* v = walk(root, {"spells", "PULSING_AREA_EFFECT", "hit_speed_offset_ms"});
  if (v == nullptr) return refuse("missing ", path);
  if (!v->is_object()) return refuse(path, ": an object of card names is required");
  PulsingOffsets out;
  out.reserve(v->members().size());
  // One bad offset refuses the whole object, while an empty object gives an empty list.
  for (const json::Member& m : v->members()) {  // the tree keeps members in key order
    const auto ms = as_i32(m.value, 0);
    if (!ms) {
      std::string t(path);
      t.append(".").append(m.key).append(": ").append(json::write(m.value));
      return refuse(t, " is not an i32 of 0 or more");
    }
    out.emplace_back(m.key, *ms);
  }
  return out;
}

}  // namespace skirmosim::state
