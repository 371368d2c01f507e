#include "card/card_db.hpp"

#include <cstring>
#include <mutex>

#include "core/debug.hpp"

namespace skirmosim::card {

// `names` by hash, for the lookups of every frame and deploy check: open addressing over views of
// its keys, which stay where they are, since a sealed catalogue never changes.
class NameIndex {
 public:
  NameIndex() = default;
  explicit NameIndex(const std::map<std::string, std::uint16_t, std::less<>>& names) {
    std::size_t n = 16;
    while (n < 2 * names.size()) n *= 2;  // at most half full: probes stay short
    slots_.resize(n);
    for (const auto& [name, row] : names) {
      const std::uint64_t h = hash(name);
      std::size_t i = h & (n - 1);
      while (slots_[i].name.data() != nullptr) i = (i + 1) & (n - 1);
      slots_[i] = {name, static_cast<std::uint32_t>(h >> 32), row};
    }
  }
  std::optional<std::uint16_t> find(std::string_view name) const {
    const std::uint64_t h = hash(name);
    const std::size_t mask = slots_.size() - 1;
    const auto tag = static_cast<std::uint32_t>(h >> 32);
    // A key's view is never null, so a null view marks a free slot.
    for (std::size_t i = h & mask; slots_[i].name.data() != nullptr; i = (i + 1) & mask)
      if (slots_[i].tag == tag && same(slots_[i].name, name)) return slots_[i].row;
    return std::nullopt;
  }

 private:
  // Names are short: eight bytes a step, the last eight read again where they overlap, and no
  // call; the same walk hashes a name and compares two of one length.
  static std::uint64_t word(const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
  }
  static std::uint64_t half(const char* p) {
    std::uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
  }
  // The bytes of `s` as words: each one full, or for fewer than 8 bytes the one word they make.
  template <class F>
  static void words(std::string_view s, F f) {
    const char* p = s.data();
    const std::size_t n = s.size();
    if (n >= 8) {
      for (std::size_t k = 0; k + 8 < n; k += 8) f(word(p + k));
      f(word(p + n - 8));
    } else if (n >= 4) {
      f(half(p) << 32 | half(p + n - 4));
    } else if (n > 0) {
      const auto byte = [&](std::size_t k) {
        return std::uint64_t{static_cast<unsigned char>(p[k])};
      };
      f(byte(0) | byte(n / 2) << 8 | byte(n - 1) << 16);
    }
  }
  static std::uint64_t hash(std::string_view s) {
    constexpr std::uint64_t K = 0x9E3779B97F4A7C15ull;
    std::uint64_t h = s.size() * K;
    words(s, [&](std::uint64_t w) {
      h = (h ^ w) * K;
      h ^= h >> 32;
    });
    return (h ^ (h >> 29)) * K;
  }
  static bool same(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    if (a.size() < 8) return a == b;
    for (std::size_t k = 0; k + 8 < a.size(); k += 8)
      if (word(a.data() + k) != word(b.data() + k)) return false;
    return word(a.data() + a.size() - 8) == word(b.data() + b.size() - 8);
  }
  struct Slot {
    std::string_view name;
    std::uint32_t tag = 0;  // the hash's high half: most misses end here, with no compare
    std::uint16_t row = 0;
  };
  std::vector<Slot> slots_;
};

struct SealedFacts {
  NameIndex by_name;
  std::once_flag fingerprinted;
  std::uint64_t fingerprint = 0;
  std::mutex lock;  // over `overlays`
  struct Kept {
    std::string key;
    std::weak_ptr<const CardDb> made;
    std::shared_ptr<const CardDb> held;  // set for the last few made
  };
  std::vector<Kept> overlays;
};

// Overlays held even when no battle does, newest first: a load whose battle is dropped (a search
// that tries a branch and lets it go) finds its overlay still made. More distinct card values
// than this are kept only while a battle holds them.
constexpr std::size_t HELD_OVERLAYS = 4;

Sealed::Sealed() noexcept = default;
Sealed::Sealed(const Sealed&) noexcept {}
Sealed& Sealed::operator=(const Sealed&) noexcept {
  facts.reset();
  return *this;
}
Sealed::~Sealed() = default;

SharedCardDb seal(CardDb db) {
  auto shared = std::make_shared<CardDb>(std::move(db));
  auto facts = std::make_unique<SealedFacts>();
  facts->by_name = NameIndex(shared->names);
  shared->sealed.facts = std::move(facts);
  return shared;
}

std::uint64_t CardDb::fingerprint() const {
  SealedFacts* f = sealed.facts.get();
  if (!f) return debug::fnv1a64(fingerprint_text(*this));
  std::call_once(f->fingerprinted,
                 [&] { f->fingerprint = debug::fnv1a64(fingerprint_text(*this)); });
  return f->fingerprint;
}

std::shared_ptr<const CardDb> CardDb::overlay(std::string_view key) const {
  SealedFacts* f = sealed.facts.get();
  if (!f) return nullptr;
  std::lock_guard<std::mutex> hold(f->lock);
  for (const SealedFacts::Kept& k : f->overlays)
    if (k.key == key) return k.made.lock();
  return nullptr;
}

void CardDb::keep_overlay(std::string key, const std::shared_ptr<const CardDb>& made) const {
  SealedFacts* f = sealed.facts.get();
  if (!f) return;
  std::lock_guard<std::mutex> hold(f->lock);
  // The list stays as long as the live overlays and the held ones.
  std::erase_if(f->overlays, [&](const SealedFacts::Kept& k) {
    return k.key == key || (!k.held && k.made.expired());
  });
  // An overlay that is the catalogue itself (no values to lay over) needs no holding.
  f->overlays.push_back({std::move(key), made, made.get() == this ? nullptr : made});
  std::size_t held = 0;
  for (auto k = f->overlays.rbegin(); k != f->overlays.rend(); ++k)
    if (k->held && ++held > HELD_OVERLAYS) k->held.reset();
}

CardDb::CardDb() = default;
CardDb::CardDb(const CardDb&) = default;
CardDb::CardDb(CardDb&&) noexcept = default;
CardDb& CardDb::operator=(const CardDb&) = default;
CardDb& CardDb::operator=(CardDb&&) noexcept = default;
CardDb::~CardDb() = default;

std::optional<bool> CardGlobals::clone_flag(std::string_view name) const {
  for (std::size_t i = 0; i < FLAG_NAMES.size(); ++i)
    if (FLAG_NAMES[i] == name) return clone_flags[i];
  return std::nullopt;
}

bool CardGlobals::clone_number(std::string_view name) const {
  for (std::size_t i = 0; i < NUMBER_NAMES.size(); ++i)
    if (NUMBER_NAMES[i] == name) return clone_numbers[i].has_value();
  return false;
}

Result<std::uint16_t> CardDb::push(CardDef row, std::optional<std::string> second_name) {
  if (names.contains(row.name)) return err("duplicate card " + row.name);
  if (rows.size() >= MAX_ROWS) return err("too many cards");
  const auto n = static_cast<std::uint16_t>(rows.size());
  names.emplace(row.name, n);
  // A second name that is already registered keeps its earlier row.
  if (second_name) names.emplace(std::move(*second_name), n);
  rows.push_back(std::move(row));
  return n;
}

std::optional<std::uint16_t> CardDb::index(std::string_view name) const {
  if (const SealedFacts* f = sealed.facts.get()) return f->by_name.find(name);
  auto it = names.find(name);
  if (it == names.end()) return std::nullopt;
  return it->second;
}

const SiegeDef* CardDb::siege_of(std::uint16_t unit) const {
  for (const auto& [base, form] : hero_form_links) {
    (void)base;
    const auto& ab = row(form).ability;
    if (!ab) continue;
    if (const auto* sg = ab->effect.get_if<AbilityEffect::Siege>())
      if (sg->def.unit == unit) return &sg->def;
  }
  return nullptr;
}

CardDef& CardDb::row_mut(std::uint16_t r) {
  require(r < rows.size(), "catalogue row out of range");
  return rows[r];
}

const RarityRow* CardDb::rarity_of(const CardDef& row) const {
  for (const RarityRow& r : rarities)
    if (r.name == row.rarity) return &r;
  return nullptr;
}

Status rider_shape(const CardDef& unit, bool leaves_other, std::string_view name) {
  std::string reason;
  if (unit.kind != CardKind::Troop) {
    reason = "is a building";
  } else if (leaves_other || unit.death_damage > 0) {
    reason =
        "leaves something on the board of its own besides its dismount (a spawn, an area, a "
        "projectile or a death blow)";
  } else if (unit.death_spawn && unit.death_spawn->count != 1) {
    reason = "leaves " + std::to_string(unit.death_spawn->count) + " units where it dies";
  } else if (unit.jump || unit.charge || unit.dash || unit.special) {
    reason = "moves on its own (a charge, a leap, a dash or a hook)";
  } else if (unit.kamikaze) {
    reason = "dies on its own hit";
  } else {
    return {};
  }
  return err("units." + std::string(name) + ": an attached rider that " + reason +
             " is not simulated");
}

void debug_text(debug::DebugText& t, const CardGlobals& v) {
  t.record("CardGlobals")
      .field("mirror_level_offset", v.mirror_level_offset)
      .field("clone_numbers", v.clone_numbers)
      .field("clone_flags", v.clone_flags);
}

namespace {

constexpr std::string_view UNIT_USE_NAMES[] = {"Spell",
                                               "Spawner",
                                               "DeathSpawn",
                                               "DeathAreaEffect",
                                               "SecondSummon",
                                               "DeathProjectile",
                                               "DeathProjectileRelease",
                                               "DeployAreaEffect",
                                               "SpawnAreaEffect",
                                               "IdleArea",
                                               "SpellSummon",
                                               "ProjectileArea",
                                               "LifeState",
                                               "Morph",
                                               "Attach",
                                               "GuardUnit",
                                               "LaneSwitchBomb",
                                               "SoulUnit",
                                               "SummonMember",
                                               "VariantForm",
                                               "BuffDeathSpawn",
                                               "Transform",
                                               "Scheduled",
                                               "DeploySpawnArea",
                                               "DeploySpawn"};

constexpr std::string_view UNIT_REF_NAMES[] = {
    "SpellSpawn",  "Spawner",        "DeathSpawn", "SecondSummon", "DeathProjectileSpawn",
    "SpellSummon", "LifeState",      "Morph",      "Attach",       "SummonMember",
    "VariantForm", "BuffDeathSpawn", "Transform",  "Scheduled",    "Ability",
    "EvoForm",     "DeploySpawn"};

bool use_has_payload(UnitUseTag t) {
  return t == UnitUseTag::SummonMember || t == UnitUseTag::VariantForm ||
         t == UnitUseTag::BuffDeathSpawn || t == UnitUseTag::Scheduled ||
         t == UnitUseTag::DeploySpawn;
}

bool ref_has_payload(UnitRefTag t) {
  return t == UnitRefTag::SummonMember || t == UnitRefTag::VariantForm ||
         t == UnitRefTag::Scheduled || t == UnitRefTag::EvoForm || t == UnitRefTag::DeploySpawn;
}

}  // namespace

void debug_text(debug::DebugText& t, const UnitUse& v) {
  const auto i = static_cast<std::size_t>(v.tag);
  require(i < std::size(UNIT_USE_NAMES), "UnitUse tag out of range");
  if (use_has_payload(v.tag))
    t.tuple_record(UNIT_USE_NAMES[i], v.payload);
  else
    t.unit(UNIT_USE_NAMES[i]);
}

void debug_text(debug::DebugText& t, const UnitRefKind& v) {
  const auto i = static_cast<std::size_t>(v.tag);
  require(i < std::size(UNIT_REF_NAMES), "UnitRefKind tag out of range");
  if (ref_has_payload(v.tag))
    t.tuple_record(UNIT_REF_NAMES[i], v.payload);
  else
    t.unit(UNIT_REF_NAMES[i]);
}

}  // namespace skirmosim::card
