// Unit behaviour blocks. A required member must be present ("no {}") and then in range; the
// first failure is the answer. Distances become subtiles; `_raw` members keep the card data's.

#include "card/convert/convert_blocks.hpp"

#include "card/convert/convert_text.hpp"
#include "core/fixed.hpp"

namespace skirmosim::card {

using text::dbg;
using text::num;
using text::refuse;

namespace {

// "{block}: no {column}" or "{block}: {column} {value} is not positive".
Status need_positive(std::string_view block, std::string_view column,
                     const std::optional<std::int32_t>& v) {
  // Absent and non-positive get separate messages, so a missing column is never reported as a 0.
  if (!v) return refuse("{}: no {}", {block, column});
  if (*v <= 0) return refuse("{}: {} {} is not positive", {block, column, num(*v)});
  return {};
}

std::string kind_text(CardKind k) { return dbg(k); }

}  // namespace

// Checks run in a fixed order: required columns, the two ranges against each other, the card kind,
// then the optional columns. A building with a dash and no DashDamage is therefore told about the
// damage, not about being a building.
Result<std::optional<DashDef>> convert_dash(const std::optional<RawDash>& block, CardKind kind) {
  if (!block) return std::optional<DashDef>();
  const RawDash& d = *block;
  // The speed is held in a different form from the other columns. Recasting it as an optional lets
  // it go through the same table of checks.
  const std::optional<std::int32_t> speed =
      d.speed.given() ? std::optional<std::int32_t>(d.speed.value) : std::nullopt;
  // Table order is reporting order: a dash without damage and without cooldown names DashDamage.
  // The entries are pointers to the row's own members, and speed must stay a local that outlives
  // the loop.
  const std::pair<const std::optional<std::int32_t>*, const char*> required[] = {
      {&d.damage, "DashDamage"},
      {&d.min_range_milli, "DashMinRange"},
      {&d.max_range_milli, "DashMaxRange"},
      {&d.cooldown_ms, "DashCooldown"},
      {&speed, "JumpSpeed"},
  };
  for (const auto& [v, column] : required) SK_TRY(need_positive("dash", column, *v));
  // Both values can be dereferenced because the loop above has proved them present. Equal ranges
  // are accepted; only a minimum above the maximum is refused.
  if (*d.max_range_milli < *d.min_range_milli)
    return refuse("dash: DashMinRange {} is beyond DashMaxRange {}",
                  {num(*d.min_range_milli), num(*d.max_range_milli)});
  if (kind != CardKind::Troop)
    return refuse("dash block on a {}; only a troop dashes", {kind_text(kind)});
  const std::pair<const std::optional<std::int32_t>*, const char*> optional[] = {
      {&d.radius_milli, "DashRadius"},
      {&d.pushback_milli, "DashPushBack"},
      {&d.immune_to_damage_time_ms, "DashImmuneToDamageTime"},
      {&d.constant_time_ms, "DashConstantTime"},
      {&d.landing_time_ms, "DashLandingTime"},
  };
  // An absent optional column is fine, but one that is given must be above zero. DashRadius 0 is
  // thus refused and does not mean no radius.
  for (const auto& [v, column] : optional)
    if (*v && **v <= 0) return refuse("dash: {} {} is not positive", {column, num(**v)});
  DashDef out;
  out.damage = *d.damage;
  out.min_range = fixed::millitiles(*d.min_range_milli);
  out.max_range = fixed::millitiles(*d.max_range_milli);
  out.cooldown_ms = *d.cooldown_ms;
  if (d.radius_milli) out.radius = fixed::millitiles(*d.radius_milli);
  // The pushback stays in the card data's unit while the ranges and the radius are converted to
  // subtiles, so the members of one definition do not share a unit.
  out.pushback_raw = d.pushback_milli;
  out.immune_ms = d.immune_to_damage_time_ms;
  out.speed = *speed;
  out.constant_time_ms = d.constant_time_ms;
  out.landing_time_ms = d.landing_time_ms;
  return std::optional<DashDef>(out);
}

// The speed must be positive, but a height of 0 is accepted. As with the dash, the kind is tested
// only after the columns.
Result<std::optional<JumpDef>> convert_jump(const std::optional<RawJump>& block, CardKind kind) {
  if (!block) return std::optional<JumpDef>();
  const RawJump& j = *block;
  if (!j.speed) return err("jump: no JumpSpeed");
  if (*j.speed <= 0) return refuse("jump: JumpSpeed {} is not positive", {num(*j.speed)});
  if (!j.height_raw) return err("jump: no JumpHeight");
  if (*j.height_raw < 0) return refuse("jump: JumpHeight {} is negative", {num(*j.height_raw)});
  if (kind != CardKind::Troop)
    return refuse("jump block on a {}; only a troop jumps", {kind_text(kind)});
  return std::optional<JumpDef>(JumpDef{*j.speed, *j.height_raw});
}

Result<std::optional<ChargeDef>> convert_charge(const std::optional<RawCharge>& block,
                                                CardKind kind) {
  if (!block) return std::optional<ChargeDef>();
  const RawCharge& c = *block;
  const std::pair<const std::optional<std::int32_t>*, const char*> required[] = {
      {&c.damage_special, "DamageSpecial"},
      {&c.charge_range_raw, "ChargeRange"},
      {&c.charge_speed_multiplier_percent, "ChargeSpeedMultiplier"},
  };
  for (const auto& [v, column] : required) SK_TRY(need_positive("charge", column, *v));
  if (kind != CardKind::Troop)
    return refuse("charge block on a {}; only a troop charges", {kind_text(kind)});
  // The definition is filled by position and all three values are plain numbers. The order here is
  // range, damage, multiplier, which differs from the order of the checks, and a swap would still
  // compile.
  return std::optional<ChargeDef>(
      ChargeDef{*c.charge_range_raw, *c.damage_special, *c.charge_speed_multiplier_percent});
}

Result<std::optional<SpecialDef>> convert_special(const std::optional<RawSpecial>& block,
                                                  CardKind kind) {
  if (!block) return std::optional<SpecialDef>();
  const RawSpecial& s = *block;
  SK_TRY(need_positive("special", "SpecialRange", s.range_milli));
  SpecialDef out;
  out.range = fixed::millitiles(*s.range_milli);
  // Unlike the required range, an absent, zero or negative minimum is not refused; it becomes 0.
  out.min_range =
      s.min_range_milli && *s.min_range_milli > 0 ? fixed::millitiles(*s.min_range_milli) : 0;
  SK_TRY(need_positive("special", "SpecialLoadTime", s.load_time_ms));
  out.load_time_ms = *s.load_time_ms;
  if (!s.projectile) return err("special: no ProjectileSpecial row");
  SK_TRY(need_positive("special", "the special projectile's Speed", s.projectile->speed));
  out.projectile_speed = *s.projectile->speed;
  // Only the projectile's speed goes into the definition, so damage or a buff on it would be lost
  // without notice. An explicit damage of 0 loses nothing and passes.
  if (s.projectile->target_buff || (s.projectile->damage && *s.projectile->damage != 0))
    return err("special: the special projectile carries damage or a buff; not simulated");
  if (!s.drag_margin_milli) return err("special: no DragMargin");
  // The margin must be given but may be 0, so need_positive does not fit here.
  if (*s.drag_margin_milli < 0)
    return refuse("special: DragMargin {} is negative", {num(*s.drag_margin_milli)});
  out.drag_margin = fixed::millitiles(*s.drag_margin_milli);
  if (kind != CardKind::Troop)
    return refuse("special block on a {}; only a troop hooks", {kind_text(kind)});
  return std::optional<SpecialDef>(out);
}

Result<std::optional<WithUnit<AttachDef>>> convert_attach(const std::optional<RawSpawner>& block) {
  using Out = std::optional<WithUnit<AttachDef>>;
  if (!block) return Out();
  const RawSpawner& s = *block;
  if (!s.character) return err("an attached-rider block with no SpawnCharacter");
  const std::string& rider = *s.character;
  // The mere presence of a cadence column refuses the block, even when its value is 0. The card's
  // kind is not looked at here; the caller turns away riders on a building.
  if (s.pause_time_ms || s.interval_ms || s.start_time_ms || s.limit)
    return refuse(
        "attached rider {}: a periodic cadence (SpawnPauseTime, SpawnInterval, SpawnStartTime or "
        "SpawnLimit) is not simulated",
        {rider});
  if (!s.number || *s.number <= 0) return refuse("attached rider {}: no SpawnNumber", {rider});
  const std::int32_t n = *s.number;
  AttachDef out;
  out.number = n;
  // With a radius there may be one to eight riders; without one there must be exactly one. Three
  // riders at radius 500 pass, three with no radius are refused, and nine are refused at any
  // radius.
  if (s.radius_milli) {
    if (*s.radius_milli <= 0)
      return refuse("attached rider {}: SpawnRadius {} out of range",
                    {rider, num(*s.radius_milli)});
    if (n >= 9) return refuse("attached rider {}: SpawnNumber {} out of range", {rider, num(n)});
    out.radius = fixed::millitiles(*s.radius_milli);
  } else if (n != 1) {
    return refuse(
        "attached rider {}: {} riders on one mount (SpawnNumber {}) with no SpawnRadius is not "
        "simulated",
        {rider, num(n), num(n)});
  }
  // The definition holds no unit, so the rider's name travels beside it.
  return Out(WithUnit<AttachDef>{out, rider});
}

Result<std::optional<WithUnit<SpawnerDef>>> convert_spawner(
    const std::optional<RawSpawner>& block) {
  using Out = std::optional<WithUnit<SpawnerDef>>;
  if (!block) return Out();
  const RawSpawner& s = *block;
  if (!s.character) {
    // An empty block means no spawner, but any Spawn* column without a character would be lost, so
    // that is refused.
    if (s.number || s.interval_ms || s.start_time_ms || s.pause_time_ms || s.limit ||
        s.radius_milli)
      return err("spawner block with Spawn* columns but no SpawnCharacter");
    return Out();
  }
  const std::string& unit = *s.character;
  // A character alone is not a spawner.
  if (!s.number && !s.pause_time_ms) return Out();
  if (!s.number) return refuse("spawner {}: no SpawnNumber", {unit});
  if (!s.pause_time_ms) return refuse("spawner {}: no SpawnPauseTime", {unit});
  const std::int32_t interval = s.interval_ms.value_or(0);
  // Number, pause and limit must be above zero, while interval, start time and radius may be 0.
  // The start time, limit and radius are tested only if given, and one refusal prints all six
  // values.
  const bool in_range = *s.number > 0 && *s.pause_time_ms > 0 && interval >= 0 &&
                        (!s.start_time_ms || *s.start_time_ms >= 0) && (!s.limit || *s.limit > 0) &&
                        (!s.radius_milli || *s.radius_milli >= 0);
  if (!in_range)
    return refuse(
        "spawner {}: SpawnNumber {} / SpawnPauseTime {} / SpawnInterval {} / SpawnStartTime {} / "
        "SpawnLimit {} / SpawnRadius {} out of range",
        {unit, num(*s.number), num(*s.pause_time_ms), num(interval), dbg(s.start_time_ms),
         dbg(s.limit), dbg(s.radius_milli)});
  SpawnerDef out;
  // Holds the place of the row until the loader resolves the unit name returned beside the
  // definition.
  out.unit = NO_ROW;
  out.number = *s.number;
  out.interval_ms = interval;
  out.start_time_ms = s.start_time_ms;
  out.pause_time_ms = *s.pause_time_ms;
  out.limit = s.limit;
  if (s.radius_milli) out.radius = fixed::millitiles(*s.radius_milli);
  out.source = SpawnerSource::Columns;
  return Out(WithUnit<SpawnerDef>{out, unit});
}

// Answers none for an absent or empty block, and refuses one whose columns describe a spawn
// without naming the unit.
Result<std::optional<WithUnit<DeathSpawnDef>>> convert_death_spawn(
    const std::optional<RawDeathSpawn>& block) {
  using Out = std::optional<WithUnit<DeathSpawnDef>>;
  if (!block) return Out();
  const RawDeathSpawn& d = *block;
  if (!d.character) {
    if (d.count || d.radius_milli || d.deploy_time_ms)
      return err("death_spawn block with DeathSpawn* columns but no DeathSpawnCharacter");
    return Out();
  }
  // An absent count means one unit, but an explicit 0 is refused by the next check and does not
  // mean no spawn.
  const std::int32_t count = d.count.value_or(1);
  if (count <= 0 || (d.radius_milli && *d.radius_milli < 0) ||
      (d.deploy_time_ms && *d.deploy_time_ms < 0))
    return refuse(
        "death_spawn {}: DeathSpawnCount {} / DeathSpawnRadius {} / DeathSpawnDeployTime {} out "
        "of range",
        {*d.character, num(count), dbg(d.radius_milli), dbg(d.deploy_time_ms)});
  DeathSpawnDef out;
  out.count = count;
  if (d.radius_milli) out.radius = fixed::millitiles(*d.radius_milli);
  out.deploy_time_ms = d.deploy_time_ms;
  return Out(WithUnit<DeathSpawnDef>{out, *d.character});
}

Result<std::optional<ManaDef>> convert_mana(const std::optional<RawMana>& block, CardKind kind) {
  if (!block) return std::optional<ManaDef>();
  const RawMana& m = *block;
  ManaDef out;
  if (m.collect_amount || m.generate_time_ms) {
    // Production needs a positive amount and a positive time on a building. An amount of 1 with no
    // time is refused, and so is a complete pair on a troop.
    const bool ok = m.collect_amount && *m.collect_amount > 0 && m.generate_time_ms &&
                    *m.generate_time_ms > 0 && kind == CardKind::Building;
    if (!ok)
      return refuse(
          "elixir production ManaCollectAmount {} / ManaGenerateTimeMs {} on a {} is not "
          "simulated",
          {dbg(m.collect_amount), dbg(m.generate_time_ms), kind_text(kind)});
    out.collect = std::pair{*m.collect_amount, *m.generate_time_ms};
  }
  // The two death amounts do not depend on production or on the card kind. An absent one becomes
  // 0, and a negative one is refused.
  out.on_death = m.on_death.value_or(0);
  if (out.on_death < 0) return refuse("{} {} < 0", {"ManaOnDeath", num(out.on_death)});
  out.on_death_for_opponent = m.on_death_for_opponent.value_or(0);
  if (out.on_death_for_opponent < 0)
    return refuse("{} {} < 0", {"ManaOnDeathForOpponent", num(out.on_death_for_opponent)});
  return std::optional<ManaDef>(out);
}

Result<std::optional<ComboDef>> convert_combo(const std::optional<RawCombo>& block) {
  if (!block) return std::optional<ComboDef>();
  const RawCombo& c = *block;
  if (c.stages.size() != 3)
    return refuse("combo: {} stages, not 3", {num(static_cast<std::int64_t>(c.stages.size()))});
  // Bounds the copy into out.order at the end, which writes one element per sequence entry.
  if (c.sequence.empty() || c.sequence.size() > 8)
    return refuse("combo: a sequence of {} entries",
                  {num(static_cast<std::int64_t>(c.sequence.size()))});
  // Marks the stages the sequence uses, because only those need a damage. For the sequence 0, 1,
  // 0, stage 2 may leave its damage out and gets 0, but stage 1 may not.
  bool named[3] = {false, false, false};
  for (std::int64_t e : c.sequence) {
    // This range check must come before the write to named, which it keeps inside the three
    // elements.
    if (e < 0 || e > 2) return refuse("combo: sequence entry {} names no stage", {num(e)});
    named[e] = true;
  }
  ComboDef out;
  for (std::size_t i = 0; i < 3; ++i) {
    const RawComboStage& s = c.stages[i];
    const std::string stage = num(static_cast<std::int64_t>(i));
    if (s.damage && *s.damage < 0)
      return refuse("combo: stage {}'s damage {} is negative", {stage, num(*s.damage)});
    if (!s.damage && named[i]) return refuse("combo: stage {} has no damage", {stage});
    if (s.pushback_milli < 0)
      return refuse("combo: stage {}'s pushback {} is negative", {stage, num(s.pushback_milli)});
    out.stages[i] =
        ComboStage{s.damage.value_or(0), fixed::millitiles(s.pushback_milli), s.pushback_all};
  }
  // The casts lose nothing: every entry is 0 to 2 and the length is at most 8. Readers need len,
  // since only that many places of order are written.
  for (std::size_t i = 0; i < c.sequence.size(); ++i)
    out.order[i] = static_cast<std::uint8_t>(c.sequence[i]);
  out.len = static_cast<std::uint8_t>(c.sequence.size());
  return std::optional<ComboDef>(out);
}

Result<std::optional<ReflectDef>> convert_reflect(const std::optional<RawReflectedAttack>& block,
                                                  BuffTable& buffs) {
  if (!block) return std::optional<ReflectDef>();
  const RawReflectedAttack& r = *block;
  if (!r.damage) return err("reflected_attack: no ReflectedAttackDamage");
  // Damage may be 0, so a reflection can exist just for its buff, but the radius below must be
  // above zero.
  if (*r.damage < 0)
    return refuse("reflected_attack: ReflectedAttackDamage {} is negative", {num(*r.damage)});
  if (!r.radius_milli) return err("reflected_attack: no ReflectedAttackRadius");
  if (*r.radius_milli <= 0)
    return refuse("reflected_attack: ReflectedAttackRadius {} is not positive",
                  {num(*r.radius_milli)});
  ReflectDef out;
  out.damage = *r.damage;
  out.radius = fixed::millitiles(*r.radius_milli);
  // A duration alone has nothing to act on, so it is refused rather than dropped.
  if (!r.buff && r.buff_duration_ms)
    return refuse("reflected_attack: ReflectedAttackBuffDuration {} without a ReflectedAttackBuff",
                  {num(*r.buff_duration_ms)});
  if (r.buff) {
    constexpr std::string_view subject = "the unit's ReflectedAttackBuff";
    // The definition is converted first only to see whether it pulses. A buff that does is refused
    // before buffs.apply is reached.
    auto def = r.buff->convert_opts(subject, false, false);
    SK_TRY(def);
    if (def->damage_per_second != 0 || def->heal_per_second != 0)
      return err("reflected_attack: ReflectedAttackBuff pulses damage or healing; not simulated");
    auto applied = buffs.apply(*r.buff, r.buff_duration_ms, subject);
    SK_TRY(applied);
    out.buff = *applied;
  }
  out.crown_tower_damage = r.crown_tower_damage;
  return std::optional<ReflectDef>(out);
}

Result<std::optional<VariableDamageDef>> convert_variable_damage(
    const std::optional<RawVariableDamage>& block) {
  if (!block) return std::optional<VariableDamageDef>();
  const RawVariableDamage& v = *block;
  const std::pair<const std::optional<std::int32_t>*, const char*> required[] = {
      {&v.damage2, "VariableDamage2"},
      {&v.damage3, "VariableDamage3"},
      {&v.time1_ms, "VariableDamageTime1"},
      {&v.time2_ms, "VariableDamageTime2"},
  };
  // Zero is allowed for damages and times alike, which is why need_positive is not used. The
  // definition below is filled by position, so its order must stay damage2, damage3, time1, time2.
  for (const auto& [value, column] : required) {
    if (!*value) return refuse("variable_damage: no {}", {column});
    if (**value < 0) return refuse("variable_damage: {} {} is negative", {column, num(**value)});
  }
  return std::optional<VariableDamageDef>(
      VariableDamageDef{*v.damage2, *v.damage3, *v.time1_ms, *v.time2_ms});
}

Result<std::optional<SpawnPathfind>> spawn_pathfind_of(const std::optional<RawSpawnPathfind>& block,
                                                       bool can_deploy_on_enemy_side) {
  using Out = std::optional<SpawnPathfind>;
  // A block with neither a morph nor a speed means the unit does not travel. A morph without a
  // speed gets past this and is refused by the next check.
  if (!block || (!block->morph && !block->speed)) return Out();
  const RawSpawnPathfind& p = *block;
  if (!p.speed || *p.speed <= 0)
    return refuse("{} travels underground with SpawnPathfindSpeed {}, not a positive speed",
                  {"the unit", dbg(p.speed)});
  if (!can_deploy_on_enemy_side)
    return refuse(
        "{} travels underground to the tap (SpawnPathfindSpeed {}) without CanDeployOnEnemySide, "
        "a territory not simulated",
        {"the unit", dbg(p.speed)});
  SpawnPathfind out;
  out.def.speed = *p.speed;
  // Set only when a morph is named, so it goes with the name that the loader has to resolve.
  if (p.morph) out.def.morph = NO_ROW;
  out.morph = p.morph;
  return Out(out);
}

}  // namespace skirmosim::card
