// card::convert: one card, tower or unit row into a catalogue row. The steps run in a fixed
// order and the first refusal ends the call; the order decides which fault a row with several
// reports, so it is part of the contract.

#include "card/convert/convert_card.hpp"

#include <limits>

#include "card/convert/action_graph.hpp"
#include "card/convert/convert_action.hpp"
#include "card/convert/convert_blocks.hpp"
#include "card/convert/convert_champion.hpp"
#include "card/convert/convert_death_bomb.hpp"
#include "card/convert/convert_layout.hpp"
#include "card/convert/convert_projectile.hpp"
#include "card/convert/convert_text.hpp"
#include "card/convert/level_table.hpp"
#include "card/convert/raw_checks.hpp"
#include "card/table/read_projectile.hpp"
#include "core/fixed.hpp"
#include "json/writer.hpp"

namespace skirmosim::card {

using detail::on;
using detail::positive;
using text::dbg;
using text::num;
using text::refuse;

namespace {

// A distance column that must not be negative, in subtiles (0 when absent).
Result<std::int32_t> non_negative_milli(std::string_view key,
                                        const std::optional<std::int32_t>& v) {
  if (!v) return 0;
  if (*v < 0) return refuse("{} {} < 0", {key, num(*v)});
  return fixed::millitiles(*v);
}

// The row's own unit object's raw game columns, when the units map has them.
const json::Value* raw_columns(const ConvertContext& ctx, const std::string& unit) {
  // Null stands for a missing unit, a missing raw member or one that is no object. Otherwise the
  // pointer leads into the context's units map and is good only while that map is unchanged.
  auto it = ctx.units.find(unit);
  if (it == ctx.units.end()) return nullptr;
  const json::Value* raw = it->second.get("raw");
  return raw && raw->is_object() ? raw : nullptr;
}

// Accepts a null row, so callers can ask for a column without first checking that the unit was
// found.
const json::Value* column(const json::Value* raw, std::string_view name) {
  return raw ? raw->get(name) : nullptr;
}

Result<std::int32_t> count_column(const json::Value* raw, std::string_view name) {
  const json::Value* v = column(raw, name);
  // Absent and null both mean one: a unit without MultipleTargets gets 1, a 3 stays 3, and 0 or a
  // string is refused. The upper limit below keeps the cast from overflowing.
  if (!v || v->is_null()) return 1;
  const auto n = v->as_i64();
  if (v->is_integer() && n && *n >= 1 && *n <= std::numeric_limits<std::int32_t>::max())
    return static_cast<std::int32_t>(*n);
  return refuse("{} {} is not a count of at least 1", {name, json::write(*v)});
}

// The parts of a projectile that later steps still need. Everything else unit_projectile reads
// goes straight into the card definition.
struct Projectile {
  ProjectileDef def;
  std::optional<std::int32_t> damage;  // replaces the row's own
  std::optional<std::string> name;
  std::optional<std::string> area;  // the area the projectile leaves
};

// The unit's own projectile object and what its attacks carry.
Result<std::optional<Projectile>> unit_projectile(const RawCard& row, CardDef& d,
                                                  BuffTable& buffs) {
  using Out = std::optional<Projectile>;
  if (!row.projectile || row.projectile->is_null()) return Out();
  if (!row.projectile->is_object())
    return refuse("projectile given as {} carries no speed; need an object",
                  {json::write(*row.projectile)});
  // The reader is given a clone, so the row keeps its own projectile value.
  auto read = read_projectile_obj(row.projectile->clone());
  if (!read) return refuse("projectile: {}", {read.error()});
  const RawProjectileObj& p = *read;
  // This attack buff is provisional: attack_of compares it with the unit's BuffOnDamage
  // afterwards.
  if (p.target_buff) {
    auto applied = buffs.apply(*p.target_buff, p.buff_time_ms, "the unit's projectile");
    SK_TRY(applied);
    d.attack_buff = *applied;
  }
  d.attack_buff_first = on(p.apply_buff_before_damage);
  // A projectile that says nothing about homing counts as homing.
  d.projectile_homing = p.homing.value_or(true);
  d.range_shot = range_shot_of(p);
  // A count of 0 or 1 sets no chain, since one hit is just the ordinary one. From 2 upwards the
  // chain is set, with radius 0 when none is given.
  if (p.chained_hit_count && *p.chained_hit_count >= 2)
    d.chain_hit = ChainHitDef{
        *p.chained_hit_count,
        positive(p.chained_hit_radius_milli) ? fixed::millitiles(*p.chained_hit_radius_milli) : 0};
  if (p.spawn_projectile) d.spark = spark_of(*p.spawn_projectile);
  // Speed is tested after the buff, so a projectile at fault in both reports the buff. No
  // Projectile is returned without a speed.
  if (!p.speed) return err("projectile without speed");
  Projectile out;
  out.def = ProjectileDef{*p.speed, p.radius_milli ? fixed::millitiles(*p.radius_milli) : 0};
  out.damage = p.damage;
  out.name = p.name;
  out.area = p.spawn_area_effect_object;
  return Out(std::move(out));
}

Status ramp_of(const RawCard& row, CardDef& d, BuffTable& buffs) {
  if (!row.ramp) return {};
  RampDef ramp;
  ramp.grace_ms = row.ramp->grace_ms;
  for (const RawRampLevel& level : row.ramp->levels) {
    if (!level.buff) return err("a ramp level with no buff");
    // A ramp step lasts as long as the ramp holds: the longest time a buff slot keeps.
    auto applied = buffs.apply(*level.buff, 536870911, "a ramp level");
    SK_TRY(applied);
    // Both counts must fit the eight-bit members they are cast to below. 255 is the highest
    // accepted; 256 would wrap round to 0.
    if (level.at < 0 || level.at >= 256) return err("a ramp level's count");
    if (level.until && (*level.until < 0 || *level.until >= 256))
      return err("a ramp level's last count");
    RampLevel out;
    out.at = static_cast<std::uint8_t>(level.at);
    if (level.until) out.until = static_cast<std::uint8_t>(*level.until);
    out.buff = *applied;
    ramp.levels.push_back(out);
  }
  // Checked after the loop, so a bad level is reported before a missing grace. A ramp that reaches
  // the definition has at least one level and a grace of at least 1 ms.
  if (ramp.levels.empty() || ramp.grace_ms < 1) return err("a ramp with no grace or no level");
  d.ramp = std::move(ramp);
  return {};
}

Status hide_of(const RawCard& row, CardDef& d) {
  // The flag and the two times must agree. A hiding building needs both times, each of which may
  // be 0.
  if (on(row.hides_when_not_attacking)) {
    if (row.kind != CardKind::Building || !row.hide_time_ms || !row.up_time_ms ||
        *row.hide_time_ms < 0 || *row.up_time_ms < 0)
      return refuse(
          "hides_when_not_attacking needs non-negative hide_time_ms and up_time_ms on a building; "
          "got {} / {} on a {}",
          {dbg(row.hide_time_ms), dbg(row.up_time_ms), dbg(row.kind)});
    d.hide = HideDef{*row.hide_time_ms, *row.up_time_ms};
  } else if (row.hide_time_ms || row.up_time_ms) {
    // Times without the flag would have no effect, so the row is refused rather than converted
    // without them.
    return refuse("hide_time_ms {} / up_time_ms {} on a card that does not hide",
                  {dbg(row.hide_time_ms), dbg(row.up_time_ms)});
  }
  return {};
}

// A unit row on its way to a catalogue row: what the steps have built so far and the units they
// found it puts down.
struct UnitConversion {
  // Holds references only, so the row, the table and the context must outlive the conversion. In
  // convert the row is that function's own parameter.
  UnitConversion(RawCard& r, BuffTable& b, const ConvertContext& x) : row(r), buffs(b), ctx(x) {}

  RawCard& row;
  BuffTable& buffs;
  const ConvertContext& ctx;
  CardDef d;
  // Set by convert after construction and before the first step. It may stay null, which column()
  // accepts.
  const json::Value* raw = nullptr;  // the unit's raw game columns
  // Names found by the steps, gathered by unit_refs_of at the end. Each stays empty unless its
  // step finds such a unit or area.
  std::optional<std::string> life_state_unit, transform_unit, spawner_unit, attach_unit,
      death_spawn_unit, morph_unit, idle_area, ability_unit, projectile_area;
  // Found by action_blocks but placed only in spawners_of, which has to weigh it against the
  // Spawn* block and the riders.
  std::optional<WithUnit<SpawnerDef>> interval;
  std::optional<SpawnPathfind> pathfind;
  std::optional<Projectile> projectile;
  // Decided in attack_of and read again in base_stats, where it waives the hit speed for some
  // buildings and clears both attack flags.
  bool non_attacking = false;
  std::optional<UnitUse> ability_use;
  SummonLayout layout;

  // The steps, in the order they run.
  Status action_blocks();
  Status travel_and_idle();
  Status attack_of();
  Status spawners_of();
  Status targeting_of();
  Status mechanic_blocks();
  Status champion_and_ramp();
  Status layout_of();
  Status columns_of();
  Status base_stats();
};

// A second periodic unit, and more than one action block on the row's action graph.
Status refuse_unsimulated_blocks(const RawCard& row) {
  // This unit has no place in the conversion, and convert_spawner never looks at it, so without
  // this check it would vanish silently.
  if (row.spawner && row.spawner->character2)
    return refuse("spawner SpawnCharacter2 {}: a second periodic unit is not simulated",
                  {*row.spawner->character2});
  std::vector<std::string> present;
  if (row.life_state_spawner) present.emplace_back("a life-state controller");
  if (row.interval_spawner) present.emplace_back("an interval spawner");
  if (row.attack_select) present.emplace_back("an attack selector");
  if (row.enchant_friends) present.emplace_back("an enchant");
  if (row.transform_at_hp) present.emplace_back("a transformation");
  if (row.parry) present.emplace_back("a counter");
  // The last name is taken off the list so that the message can join the rest and put "and" before
  // it, as in "a counter" after "an enchant".
  if (present.size() >= 2) {
    const std::string last = present.back();
    present.pop_back();
    return refuse("the unit carries more than one action block ({} and {}); not simulated",
                  {text::join(present), last});
  }
  // The general check of the action graph is only for rows with no known block. A row with exactly
  // one passes its graph to that block's own converter in action_blocks.
  if (present.empty()) SK_TRY(refuse_action_mechanic(row.action_graph, "the unit"));
  return {};
}

// At most one of these branches runs, because refuse_unsimulated_blocks has already turned away
// rows with two or more blocks. Each converter gets the action graph along with its block.
Status UnitConversion::action_blocks() {
  if (row.life_state_spawner) {
    auto r = life_state_of(row.action_graph, *row.life_state_spawner);
    SK_TRY(r);
    d.life_state = r->def;
    life_state_unit = r->unit;
  }
  if (row.interval_spawner) {
    auto r = interval_spawner_of(row.action_graph, *row.interval_spawner);
    SK_TRY(r);
    interval = std::move(r).value();
  }
  if (row.attack_select) {
    auto r = attack_select_of(row.action_graph, *row.attack_select);
    SK_TRY(r);
    d.attack_select = *r;
  }
  if (row.enchant_friends) {
    auto r = enchant_of(row.action_graph, *row.enchant_friends);
    SK_TRY(r);
    d.enchant = std::move(r).value();
  }
  if (row.transform_at_hp) {
    auto r = transform_of(row.action_graph, *row.transform_at_hp);
    SK_TRY(r);
    d.transform_at_hp = r->def;
    transform_unit = r->unit;
  }
  if (row.parry) {
    auto r = parry_of(row.action_graph, buffs, *row.parry);
    SK_TRY(r);
    d.parry = *r;
  }
  return {};
}

// Underground travel, idle invisibility and the idle buff.
Status UnitConversion::travel_and_idle() {
  auto walk = spawn_pathfind_of(row.spawn_pathfind, on(row.can_deploy_on_enemy_side));
  SK_TRY(walk);
  // Kept whole and not just copied into the definition: layout_of hands it to the summon layout,
  // and base_stats uses it to decide on the enemy-side flag.
  pathfind = std::move(walk).value();
  if (pathfind) {
    d.spawn_pathfind = pathfind->def;
    morph_unit = pathfind->morph;
  }

  // A kamikaze with a positive time does not count here. Only one without it may lack an
  // invisibility time below.
  const bool true_kamikaze = on(row.kamikaze) && !positive(row.kamikaze_time_ms);
  if (row.idle_invisibility) {
    const RawIdleInvisibility& inv = *row.idle_invisibility;
    // The flag must be given and on; leaving it out is refused just like turning it off.
    if (!on(inv.area_damage_when_invisible))
      return err("an invisibility that keeps area damage off is not simulated");
    if (!positive(inv.time_ms) && !true_kamikaze)
      return err(
          "an invisibility with no BuffWhenNotAttackingTime on a unit that survives its hit");
    // The 0 arises only for the kamikaze case let through above. Any other unit has a positive
    // time at this point.
    d.invisible_when_idle = positive(inv.time_ms) ? *inv.time_ms : 0;
    // True only for an explicit false. When starts_hidden is absent, the unit does not start
    // visible.
    d.starts_visible = inv.starts_hidden == std::optional<bool>(false);
    if (row.idle_buff)
      return err("a unit with an idle invisibility and an idle buff; not simulated");
  }
  // With neither parsed block, the raw column is the last sign that the unit has an idle buff. A
  // name found there means the buff would be lost, so the row is refused.
  if (!row.idle_invisibility && !row.idle_buff) {
    const json::Value* idle = column(raw, "BuffWhenNotAttacking");
    if (idle && idle->is_string() && !idle->as_string()->empty())
      return refuse(
          "the unit's BuffWhenNotAttacking {} is read by nothing in this file; not simulated",
          {*idle->as_string()});
  }
  if (row.idle_buff) {
    auto r = idle_buff_of(buffs, *row.idle_buff);
    SK_TRY(r);
    d.idle_buff = r->def;
    idle_area = r->area;
  }
  return {};
}

// The unit's projectile, its levels, the table's own kind, the range and the buff of a hit.
Status UnitConversion::attack_of() {
  // Must run before the BuffOnDamage check below, because it may already have filled
  // d.attack_buff.
  auto shot = unit_projectile(row, d, buffs);
  SK_TRY(shot);
  projectile = std::move(shot).value();
  if (projectile) d.projectile = projectile->def;

  auto levels = level_table_of(row.level_scaling);
  SK_TRY(levels);
  d.level_table = levels->table;
  d.level_base = levels->base_level;
  // When the table gives a kind of its own, one pairing is accepted: a building card whose unit is
  // a troop. The definition then takes the unit's kind, as base_stats copies row.kind.
  if (row.card_table_kind &&
      !(row.kind == CardKind::Troop && *row.card_table_kind == CardKind::Building))
    return refuse("a {} card whose unit is a {} is not simulated",
                  {dbg(*row.card_table_kind), dbg(row.kind)});
  // A building with no damage and no projectile. Such a row may leave out its range; a troop with
  // 0 damage is not covered and still needs one.
  non_attacking = row.kind == CardKind::Building && row.damage.value_or(0) == 0 && !projectile;
  if (!row.range_milli && !non_attacking) return err("missing range_milli");

  if (row.buff_on_damage) {
    if (!row.buff_on_damage->buff) return err("buff_on_damage without a buff");
    auto applied = buffs.apply(*row.buff_on_damage->buff, row.buff_on_damage->time_ms,
                               "the unit's BuffOnDamage");
    SK_TRY(applied);
    // The projectile's buff and the unit's own share one slot. Equal ones merge into it, and a
    // difference in the applied values refuses the card.
    if (d.attack_buff && *d.attack_buff != *applied)
      return err("the unit carries both a projectile TargetBuff and a BuffOnDamage; not simulated");
    d.attack_buff = *applied;
  }
  return {};
}

// Spawner or riders, beside an interval spawner.
Status UnitConversion::spawners_of() {
  // One and the same block is read in two ways: the attach flag makes it riders, otherwise it is a
  // periodic spawner. A row therefore never gets both from its columns.
  if (row.spawner && on(row.spawner->attach)) {
    auto r = convert_attach(row.spawner);
    SK_TRY(r);
    if (*r) {
      if (row.kind == CardKind::Building)
        return err("an attached rider on a building is not simulated");
      d.attach = (*r)->def;
      attach_unit = (*r)->unit;
    }
  } else {
    auto r = convert_spawner(row.spawner);
    SK_TRY(r);
    if (*r) {
      d.spawner = (*r)->def;
      spawner_unit = (*r)->unit;
    }
  }
  // The interval spawner takes the same slot as the Spawn* block, so the two cannot be combined.
  // Riders have their own slot but are allowed beside it only if the interval spawner has a
  // hitpoint threshold.
  if (interval) {
    if (d.spawner)
      return err("the unit carries a Spawn* block and an interval spawner; not simulated");
    if (d.attach && !interval->def.below_hp_pct)
      return err("the unit carries attached riders and an interval spawner; not simulated");
    d.spawner = interval->def;
    // From here on the unit goes out under the ordinary spawner use, whichever block it came from.
    spawner_unit = interval->unit;
  }
  return {};
}

// Elixir, target classes and the target-skip buff.
Status UnitConversion::targeting_of() {
  auto mana = convert_mana(row.mana, row.kind);
  SK_TRY(mana);
  d.mana = *mana;
  if (on(row.target_only_troops) && on(row.target_only_buildings))
    return err("a unit that targets only troops and only buildings");
  if (row.ignore_targets_with_buff) {
    // Naming a buff is accepted only together with the deprioritize flag. The definition can put
    // such targets last but has no way to express ignoring them altogether.
    if (!on(row.deprioritize_targets_with_buff))
      return err(
          "a unit that ignores every target carrying a buff (IgnoreTargetsWithBuff without "
          "DeprioritizeTargetsWithBuff) is not simulated");
    const RawBuff& b = *row.ignore_targets_with_buff;
    auto def = b.convert_opts("the unit's IgnoreTargetsWithBuff", false, false);
    SK_TRY(def);
    std::optional<std::string> key;
    if (b.death_spawn) key = b.death_spawn->character;
    // Interned and not applied, because the unit does not hang this buff on anyone. It needs the
    // table's entry to recognise targets by, and no duration.
    auto r = buffs.intern(*def, b.name.value_or(""), key);
    SK_TRY(r);
    d.deprioritize_buff = *r;
  } else if (on(row.deprioritize_targets_with_buff)) {
    return err("DeprioritizeTargetsWithBuff with no IgnoreTargetsWithBuff");
  }
  return {};
}

// Each converter answers none for an absent block, which leaves that member empty. The order
// settles which of several bad blocks is named: a faulty charge is reported before a faulty dash.
Status UnitConversion::mechanic_blocks() {
  auto death = convert_death_spawn(row.death_spawn);
  SK_TRY(death);
  if (*death) {
    d.death_spawn = (*death)->def;
    death_spawn_unit = (*death)->unit;
  }
  auto charge = convert_charge(row.charge, row.kind);
  SK_TRY(charge);
  d.charge = *charge;
  auto jump = convert_jump(row.jump, row.kind);
  SK_TRY(jump);
  d.jump = *jump;
  auto dash = convert_dash(row.dash, row.kind);
  SK_TRY(dash);
  d.dash = *dash;
  auto reflect = convert_reflect(row.reflected_attack, buffs);
  SK_TRY(reflect);
  d.reflect = *reflect;
  auto variable = convert_variable_damage(row.variable_damage);
  SK_TRY(variable);
  d.variable_damage = *variable;
  auto combo = convert_combo(row.combo);
  SK_TRY(combo);
  d.combo = *combo;
  auto special = convert_special(row.special, row.kind);
  SK_TRY(special);
  d.special = *special;
  return {};
}

// The champion's button, the ramp and the attack's pushback.
Status UnitConversion::champion_and_ramp() {
  if (row.ability) {
    const RawAbilityEffect& e = row.ability->effect;
    // These three effects put a unit down, so the name is kept together with the use it has. For
    // any other kind ability_use stays empty and no reference is written.
    if (e.kind == "guard") ability_use = UnitUse::GuardUnit;
    if (e.kind == "soul_summon") ability_use = UnitUse::SoulUnit;
    if (e.kind == "lane_switch") ability_use = UnitUse::LaneSwitchBomb;
    if (ability_use) ability_unit = e.unit;
  }
  auto ability = convert_champion_ability(row.ability, row.kind, buffs);
  SK_TRY(ability);
  d.ability = std::move(ability).value();

  // Fills d.ramp and adds a buff for each level to the shared table. A row without a ramp passes
  // straight through.
  SK_TRY(ramp_of(row, d, buffs));
  auto pushback = non_negative_milli("attack_pushback_milli", row.attack_pushback_milli);
  SK_TRY(pushback);
  d.attack_pushback = *pushback;
  return {};
}

// Areas left behind, the attack selector's ranged entry, the summon layout, death
// pushback, the no-deploy footprint and hiding.
Status UnitConversion::layout_of() {
  // This relies on attack_of having filled projectile. It stays empty both for a unit without a
  // projectile and for a projectile that leaves no area.
  projectile_area = projectile ? projectile->area : std::nullopt;
  if (row.death_area_effect && projectile_area)
    return err("a card whose death and projectile both leave areas is not simulated");
  // The selector comes from action_blocks and the projectile from attack_of, so the pair cannot be
  // judged before this step.
  if (d.attack_select && !projectile)
    return err("the unit's attack selector: no projectile for its ranged entry; not simulated");
  // Needs results of two earlier steps: whether the unit carries riders, and how it travels
  // underground. A null pointer tells the layout that it does not.
  auto placed = summon_layout(row, d.attach.has_value(), pathfind ? &*pathfind : nullptr);
  SK_TRY(placed);
  layout = std::move(placed).value();
  d.formation = layout.formation;
  d.summon_members = layout.members;

  auto pushback = non_negative_milli("death_pushback_milli", row.death_pushback_milli);
  SK_TRY(pushback);
  d.death_pushback = *pushback;
  if (row.no_deploy_size_tiles) {
    const auto& size = *row.no_deploy_size_tiles;
    // Both sides must be at least one tile. The values are whole tiles, unlike the thousandths of
    // a tile in the other distances.
    if (size[0] <= 0 || size[1] <= 0)
      return refuse("no_deploy_size_tiles {} is not two positive tile counts", {dbg(size)});
    d.no_deploy_size = Vec2{fixed::tiles(size[0]), fixed::tiles(size[1])};
  }
  SK_TRY(hide_of(row, d));
  return {};
}

// The unit's raw game columns and the deploy projectile.
Status UnitConversion::columns_of() {
  auto shots = count_column(raw, "MultipleProjectiles");
  SK_TRY(shots);
  d.multiple_projectiles = *shots;
  auto targets = count_column(raw, "MultipleTargets");
  SK_TRY(targets);
  d.multiple_targets = *targets;
  const json::Value* all = column(raw, "AllTargetsHit");
  // Anything but a true value, including an absent column, leaves the flag off. Unlike the two
  // counts above, this column never refuses the row.
  d.all_targets_hit = all && all->as_bool().value_or(false);
  const json::Value* first = column(raw, "CustomFirstProjectile");
  if (first && first->is_string()) {
    const std::string name(*first->as_string());
    // A first shot with the same name as the unit's own projectile is no different from the rest,
    // so none is stored. If the own projectile has no name, the two count as different and the
    // shot is looked up.
    if (!projectile || projectile->name != name) {
      auto shot = custom_shot_of(name, ctx.projectiles);
      SK_TRY(shot);
      d.custom_first_projectile = *shot;
    }
  }

  if (row.deploy_projectile && !row.deploy_projectile->is_null()) {
    if (row.death_area_effect)
      return err(
          "the unit carries both a deploy projectile and a death area effect; not simulated "
          "(spell `shape_of` names one)");
    auto r = convert_deploy_projectile(*row.deploy_projectile);
    SK_TRY(r);
    d.deploy_projectile = std::move(r).value();
  }
  return {};
}

// Runs last, so missing basics such as rarity or hitpoints are reported only when every mechanic
// has converted. Required here are rarity, hitpoints, collision radius and, with one exception,
// hit speed.
Status UnitConversion::base_stats() {
  d.elixir = row.elixir.value_or(0);
  d.name = row.name;
  d.kind = row.kind;
  if (!row.rarity) return err("missing rarity");
  d.rarity = *row.rarity;
  if (!row.hitpoints) return refuse("missing {}", {"hitpoints"});
  d.hitpoints = *row.hitpoints;
  // A damage on the projectile wins even when it is 0: with 100 on the row and 0 on the
  // projectile, the unit deals 0. The row's value counts only if the projectile gives none.
  d.damage = projectile && projectile->damage ? *projectile->damage : row.damage.value_or(0);
  if (row.hit_speed_ms) {
    d.hit_speed_ms = *row.hit_speed_ms;
  } else if (!(non_attacking && row.mana)) {
    return err("missing hit_speed_ms");
  }
  d.range = fixed::millitiles(row.range_milli.value_or(0));
  // Sight falls back to the attack range and then to 0. A range of 5500 with no sight column gives
  // a sight of 5500 as well.
  d.sight_range = fixed::millitiles(row.sight_range_milli.value_or(row.range_milli.value_or(0)));
  d.load_time_ms = row.load_time_ms.value_or(0);
  d.speed = row.speed.value_or(0);
  d.stop_movement_after_ms = row.stop_movement_after_ms.value_or(0);
  d.wait_ms = row.wait_ms.value_or(0);
  d.deploy_time_ms = row.deploy_time_ms.value_or(0);
  d.flying_height = row.flying_height.value_or(0);
  if (!row.collision_radius_milli) return refuse("missing {}", {"collision_radius_milli"});
  d.collision_radius = fixed::millitiles(*row.collision_radius_milli);
  d.mass = row.mass;
  // A non-attacking building reaches nothing, whatever its columns say. Any other unit reaches
  // ground by default and air only when told to.
  d.attacks_ground = !non_attacking && row.attacks_ground.value_or(true);
  d.attacks_air = !non_attacking && row.attacks_air.value_or(false);
  d.area_damage_radius = fixed::millitiles(row.area_damage_radius_milli.value_or(0));
  // Absent, zero and negative counts all become 1 without a refusal.
  d.count = std::max(row.count.value_or(1), 1);
  d.shield_hitpoints = row.shield_hitpoints.value_or(0);
  d.crown_tower_damage_percent = row.crown_tower_damage_percent.value_or(100);
  d.death_damage = row.death_damage.value_or(0);
  d.death_crown_pct = row.death_damage_crown_pct;
  d.lifetime_ms = row.lifetime_ms;
  d.death_damage_radius = fixed::millitiles(row.death_damage_radius_milli.value_or(0));
  d.target_only_buildings = on(row.target_only_buildings);
  d.target_only_troops = on(row.target_only_troops);
  d.self_as_aoe_center = on(row.self_as_aoe_center);
  d.ignore_pushback = on(row.ignore_pushback);
  d.hovering = on(row.hovering);
  d.load_first_hit = on(row.load_first_hit);
  d.ignore_clone = on(row.ignore_clone);
  d.ignore_resurrect = on(row.ignore_resurrect);
  d.fly_direct_paths = on(row.fly_direct_paths);
  d.override_attack_finish = on(row.override_attack_finish);
  d.avoidance_as_obstacle = on(row.avoidance_as_obstacle);
  d.omit_from_starting_hand = on(row.omit_from_starting_hand);
  d.summon_offsets_x_mirrored = on(row.summon_offsets_x_mirrored);
  d.death_spawn_pushback = on(row.death_spawn_pushback);
  // The flag survives only for a unit that travels underground. On other units it is dropped, not
  // refused.
  d.can_deploy_on_enemy_side = pathfind && on(row.can_deploy_on_enemy_side);
  if (on(row.kamikaze)) {
    // The two members exclude each other. A time of 800 gives kamikaze false with 800 ms, and no
    // time gives kamikaze true with 0 ms.
    d.kamikaze = !positive(row.kamikaze_time_ms);
    d.kamikaze_time_ms = positive(row.kamikaze_time_ms) ? *row.kamikaze_time_ms : 0;
  }
  auto start =
      non_negative_milli("projectile_start_radius_milli", row.projectile_start_radius_milli);
  SK_TRY(start);
  d.projectile_start_radius = *start;
  auto minimum = non_negative_milli("minimum_range_milli", row.minimum_range_milli);
  SK_TRY(minimum);
  d.minimum_range = *minimum;
  // Converted without a sign check, unlike the two distances above, so a negative offset is
  // accepted.
  d.projectile_y_offset = fixed::millitiles(row.projectile_y_offset_milli.value_or(0));
  return {};
}

// The units the row puts down, in the loader's order.
UnitRefList unit_refs_of(const UnitConversion& c) {
  // Reads the names the steps collected as well as three areas and a projectile straight from the
  // row. A name that is absent adds no entry, and the order of the calls is the order of the list.
  UnitRefList refs;
  auto add = [&](UnitUse use, const std::optional<std::string>& name) {
    if (name) refs.emplace_back(use, *name);
  };
  if (c.ability_use) add(*c.ability_use, c.ability_unit);
  add(UnitUse::LifeState, c.life_state_unit);
  add(UnitUse::Transform, c.transform_unit);
  add(UnitUse::Spawner, c.spawner_unit);
  add(UnitUse::Attach, c.attach_unit);
  add(UnitUse::DeathSpawn, c.death_spawn_unit);
  add(UnitUse::DeathAreaEffect, c.row.death_area_effect);
  add(UnitUse::ProjectileArea, c.projectile_area);
  add(UnitUse::SecondSummon, c.layout.second_summon);
  // Each member keeps its place in the summon as part of its use, so several members can name
  // different units.
  for (const auto& [place, member] : c.layout.member_units)
    refs.emplace_back(UnitUse::SummonMember(place), member);
  add(UnitUse::DeathProjectile, c.row.death_spawn_projectile);
  add(UnitUse::DeployAreaEffect, c.row.deploy_area_effect);
  add(UnitUse::DeploySpawnArea, c.layout.deploy_spawn_area);
  add(UnitUse::SpawnAreaEffect, c.row.spawn_area_object);
  add(UnitUse::IdleArea, c.idle_area);
  add(UnitUse::Morph, c.morph_unit);
  return refs;
}

}  // namespace

Result<ConvertedCard> convert(RawCard row, BuffTable& buffs, const ConvertContext& ctx) {
  // Copied first because a spell row is moved into convert_spell, after which its display name can
  // no longer be read. Both the spell and the death bomb paths return through with_name, which
  // puts it back.
  std::optional<std::string> display_name = row.display_name;
  auto with_name = [&](Result<CardRefs> r) -> Result<ConvertedCard> {
    SK_TRY(r);
    return ConvertedCard{std::move(r->def), display_name, std::move(r->refs)};
  };

  // Spells, and buildings that exist only to go off.
  if (row.kind == CardKind::Spell) return with_name(convert_spell(std::move(row), buffs, ctx));
  // Must come before the unit steps, as base_stats refuses a row without hitpoints. A death bomb
  // becomes a card of its own, a bottle is refused here, and any other row goes on as a unit.
  const Hitpointless hp = hitpointless_building(row);
  if (const auto* bomb = std::get_if<Hitpointless::DeathBomb>(&hp.shape))
    return with_name(convert_death_bomb(row, bomb->fuse_ms, bomb->death_damage,
                                        bomb->death_radius_milli, bomb->death_spawn));
  if (std::holds_alternative<Hitpointless::Bottle>(hp.shape))
    return err(
        "a hitpoint-less building whose death leaves an area is a spell summon's bottle; only a "
        "spell summon releases one");
  SK_TRY(refuse_unsimulated_blocks(row));

  UnitConversion c(row, buffs, ctx);
  // The unit may go by another name than the card. This name finds the raw columns, while
  // base_stats stores the card's own name in d.name.
  c.d.unit_name = row.summon_character ? *row.summon_character : row.name;
  c.raw = raw_columns(ctx, c.d.unit_name);
  // The order carries data as well as the order of refusals: attack_of sets the projectile and
  // spawners_of the riders that layout_of reads, and base_stats needs the results of both
  // attack_of and travel_and_idle.
  for (auto step :
       {&UnitConversion::action_blocks, &UnitConversion::travel_and_idle,
        &UnitConversion::attack_of, &UnitConversion::spawners_of, &UnitConversion::targeting_of,
        &UnitConversion::mechanic_blocks, &UnitConversion::champion_and_ramp,
        &UnitConversion::layout_of, &UnitConversion::columns_of, &UnitConversion::base_stats})
    SK_TRY((c.*step)());
  UnitRefList refs = unit_refs_of(c);
  return ConvertedCard{std::move(c.d), std::move(display_name), std::move(refs)};
}

}  // namespace skirmosim::card
