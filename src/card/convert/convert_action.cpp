// Unit action blocks, each checked against the row's action graph before it is read.

#include "card/convert/convert_action.hpp"

#include <algorithm>
#include <set>

#include "card/convert/action_graph.hpp"
#include "card/convert/convert_text.hpp"
#include "core/fixed.hpp"

namespace skirmosim::card {

using text::dbg;
using text::num;
using text::refuse;

namespace {

// Sets an upper limit only: a graph with no classes at all passes. Where a class must be present,
// has_class is asked as well.
bool only_classes(const RawActionGraph& g, std::initializer_list<std::string_view> allowed) {
  return std::all_of(g.class_types.begin(), g.class_types.end(), [&](const std::string& c) {
    return std::find(allowed.begin(), allowed.end(), c) != allowed.end();
  });
}

bool has_class(const RawActionGraph& g, std::string_view c) {
  return std::find(g.class_types.begin(), g.class_types.end(), c) != g.class_types.end();
}

std::string classes(const RawActionGraph& g) { return text::join(g.class_types); }

// The block converters' own texts sit inside "{prefix}: {}; not simulated".
auto wrapper(std::string_view prefix) {
  // The closure holds a view of the prefix, not a copy, so the prefix has to outlive it; the
  // callers pass string literals. What it returns converts to the result type of whichever
  // converter uses it.
  return [prefix](const std::string& reason) {
    return refuse("{}: {}; not simulated", {prefix, reason});
  };
}

}  // namespace

// Reads a controller that releases one unit per wave. The unit comes back by name beside the
// definition, because its row is not known here and d.unit holds NO_ROW until the name is
// resolved.
Result<WithUnit<LifeStateDef>> life_state_of(const Graph& graph, const RawLifeState& b) {
  const auto wrap = wrapper("the unit's life-state controller");
  if (!graph) return wrap("no action graph carries it");
  // The released character comes from the block, so a spawn listed in the graph would be something
  // further that the definition has no field for.
  if (!graph->spawns.empty() ||
      !only_classes(*graph, {"ActionGroup", "ActionPlayEffect", "ActionGoblinHutLifeState"}))
    return wrap(text::fill("the graph runs more than the controller ({})", {classes(*graph)}));
  if (b.object_filter != "DefaultCharacterTargets")
    return wrap(text::fill("object filter {}", {dbg(b.object_filter)}));
  // An absent count becomes 0 and is refused with the rest; one unit a wave is the one form read.
  const std::int32_t number = b.number.value_or(0);
  if (number != 1) return wrap(text::fill("{} units a wave", {num(number)}));
  if (!b.spawn_interval_ms || *b.spawn_interval_ms < 1)
    return err("the unit's life-state controller has no SpawnInterval");
  // The delay may be 0, unlike the interval and the offset, which have to be at least 1. The angle
  // below just has to be present.
  if (!b.action_delay_ms || *b.action_delay_ms < 0)
    return err("the unit's life-state controller has no ActionDelay");
  if (!b.offset_milli || *b.offset_milli < 1)
    return err("the unit's life-state controller has no SpawnOffset");
  if (!b.offset_angle_deg)
    return err("the unit's life-state controller has no SingleDeployOffsetAngle");
  if (!b.character || b.character->empty())
    return err("the unit's life-state controller spawns no character");
  LifeStateDef d;
  d.unit = NO_ROW;
  d.number = 1;
  d.action_delay_ms = *b.action_delay_ms;
  d.interval_ms = *b.spawn_interval_ms;
  // The table's millitiles become subtiles, the unit of distances in the card model.
  d.offset = fixed::millitiles(*b.offset_milli);
  d.offset_angle_deg = *b.offset_angle_deg;
  return WithUnit<LifeStateDef>{d, *b.character};
}

// Expresses an interval action as an ordinary spawner: one unit per wave, sent to a place given by
// MirroredY, optionally tied to a health share. The source field records that it came from an
// action.
Result<WithUnit<SpawnerDef>> interval_spawner_of(const Graph& graph, const RawIntervalSpawner& b) {
  const auto wrap = wrapper("the unit's interval spawner");
  if (!graph) return wrap("no action graph carries it");
  if (!b.character || b.character->empty()) return wrap("it spawns no character");
  const bool at_health = b.health_pct.has_value();
  const bool allowed =
      std::all_of(graph->class_types.begin(), graph->class_types.end(), [&](const std::string& c) {
        // The health action is allowed just when the block gives a health share. Otherwise the
        // graph would hold a health condition that the definition silently loses.
        return c == "ActionInterval" || c == "ActionPlayEffect" || c == "ActionAnimatorLayer" ||
               c == "ActionSpawnToLocation" || (at_health && c == "ActionRunActionAtHealth");
      });
  if (!allowed)
    return wrap(
        text::fill("the graph runs more than the interval and its spawn ({})", {classes(*graph)}));
  // The graph names its spawns with a type prefix, so a block for Goblin needs exactly one entry,
  // "CharacterType:Goblin".
  if (graph->spawns.size() != 1 || graph->spawns[0] != "CharacterType:" + *b.character)
    return wrap(text::fill("the graph spawns {} rather than the block's one character",
                           {text::join(graph->spawns)}));
  if (!b.affected_by_spawn_speed.value_or(false))
    return wrap("an interval that does not run at the spawner's SpawnSpeed");
  for (const std::string& tag : b.pause_tags)
    if (tag != "NO_SUMMON" && tag != "UNIT_CUSTOM_TAG_1")
      return wrap(text::fill("pause tag {}", {tag}));
  if (!b.start_counter_at_ms || *b.start_counter_at_ms < 0)
    return err("the unit's interval spawner has no StartCounterAt");
  if (!b.interval_ms || *b.interval_ms < 1)
    return err("the unit's interval spawner has no Interval");
  if (!b.mirrored_x || !b.mirrored_y) return wrap("its spawn has no MirroredX / MirroredY");
  if (*b.mirrored_x != 0)
    return wrap(text::fill("MirroredX {}, an x offset nothing measured", {num(*b.mirrored_x)}));
  if (b.deploy_time_ms && *b.deploy_time_ms < 0)
    return wrap(text::fill("DeployTime {}", {num(*b.deploy_time_ms)}));
  // An absent share means no health condition; a given one has to lie from 1 to 99.
  if (b.health_pct && (*b.health_pct < 1 || *b.health_pct > 99))
    return wrap(text::fill("a health share of {}", {dbg(b.health_pct)}));
  SpawnerDef d;
  d.unit = NO_ROW;
  d.number = 1;
  // The block's Interval goes into pause_time_ms, and interval_ms stays 0. A StartCounterAt of
  // 1000 with an Interval of 5000 gives start_time_ms 1000 and pause_time_ms 5000.
  d.interval_ms = 0;
  d.start_time_ms = *b.start_counter_at_ms;
  d.pause_time_ms = *b.interval_ms;
  d.source = SpawnerSource::ActionInterval;
  // The x part can be written as 0 because a MirroredX other than 0 was refused above.
  d.to_location = std::pair{0, *b.mirrored_y};
  d.emit_deploy_ms = b.deploy_time_ms.value_or(0);
  d.below_hp_pct = b.health_pct;
  return WithUnit<SpawnerDef>{d, *b.character};
}

// Reads a choice between a melee and a ranged attack. The definition keeps the melee range and
// damage but no sequence indexes, so the block has to use the expected ones.
Result<AttackSelectDef> attack_select_of(const Graph& graph, const RawAttackSelect& b) {
  const auto wrap = wrapper("the unit's attack selector");
  if (!graph) return wrap("no action graph carries it");
  if (!graph->spawns.empty() ||
      !only_classes(*graph, {"ActionFilter", "ActionDealDamage", "ActionPlayEffect",
                             "ActionRunOnInstigator", "ActionSetAttackSequenceIndex"}))
    return wrap(text::fill("the graph runs more than the selector ({})", {classes(*graph)}));
  // The test above forbids extra classes, this one missing ones. ActionPlayEffect is the one
  // allowed class that may be absent.
  for (std::string_view need : {"ActionFilter", "ActionSetAttackSequenceIndex",
                                "ActionRunOnInstigator", "ActionDealDamage"})
    if (!has_class(*graph, need)) return wrap(text::fill("the graph does not reach {}", {need}));
  // These indexes are checked and then dropped: melee has to be entry 1 and ranged entry 0.
  if (b.melee_index != 1 || b.ranged_index != 0)
    return wrap(text::fill("sequence entries melee {} / ranged {}",
                           {dbg(b.melee_index), dbg(b.ranged_index)}));
  if (!b.melee_ground_only.value_or(false))
    return wrap("a melee branch that also takes air targets");
  if (!b.melee_range_milli || *b.melee_range_milli <= 0)
    return err("the unit's attack selector has no melee range");
  if (!b.melee_damage || *b.melee_damage <= 0)
    return err("the unit's attack selector has no melee damage");
  return AttackSelectDef{fixed::millitiles(*b.melee_range_milli), true, *b.melee_damage};
}

// Checks the graph, then the block's class list, then that the columns are present, then their
// ranges, and fills the definition last. The order matters because the range checks and the
// filling read the optionals without testing them again.
Result<EnchantDef> enchant_of(const Graph& graph, const RawEnchantFriends& b) {
  const auto wrap = wrapper("the unit's enchant");
  if (!graph) return wrap("no action graph carries it");
  if (!graph->spawns.empty() ||
      !only_classes(*graph, {"ActionGroup", "ActionPlayEffect", "ActionGiantBufferBuff",
                             "ActionGiantBufferBuffVisual", "ActionGiantBufferCollectFriends"}))
    return wrap(text::fill("the graph runs more than the enchant ({})", {classes(*graph)}));
  // Sorting a copy makes the order of the block's classes irrelevant. A repeated class still
  // fails, as whole lists are compared, and the expected list has to stay in sorted order.
  std::vector<std::string> sorted = b.classes;
  std::sort(sorted.begin(), sorted.end());
  const std::vector<std::string> expected = {"ActionGiantBufferBuff", "ActionGiantBufferBuffVisual",
                                             "ActionGiantBufferCollectFriends"};
  if (sorted != expected) return wrap(text::fill("the block stands for {}", {text::join(sorted)}));

  const RawEnchantCollect& c = b.collect;
  const RawEnchantBuff& e = b.enchant;
  // Each column dereferenced further down is listed here. Reading a further one without adding it
  // would dereference an optional that may be empty.
  const std::pair<const std::optional<std::int32_t>*, const char*> columns[] = {
      {&c.max_targets, "MaxFriendlyTroops"},
      {&c.action_delay_ms, "ActionDelay"},
      {&c.cooldown_ms, "Cooldown"},
      {&c.pick_radius_milli, "DistanceToGetTargets"},
      {&c.buff_radius_milli, "DistanceToBuff"},
      {&c.buff_delay_ms, "BuffDelay"},
      {&b.projectile.speed, "projectile Speed"},
      {&e.attack_amount, "AttackAmount"},
      {&e.added_damage, "AddedDamage"},
      {&e.added_crown_tower_damage, "AddedCrownTowerDamage"},
      {&e.finish_if_instigator_dies_ms, "FinishIfInstigatorDies"},
  };
  // v points at the optional, so this asks whether the column is present; a stored 0 passes and is
  // left to the range checks.
  for (const auto& [v, column] : columns)
    if (!*v) return refuse("the unit's enchant has no {}; not simulated", {column});

  if (*c.max_targets < 1 || *c.max_targets > 4)
    return wrap(text::fill("{} friends at once", {num(*c.max_targets)}));
  // The cooldown has to be positive, while the three delays may be 0.
  if (*c.cooldown_ms <= 0 || *c.action_delay_ms < 0 || *c.buff_delay_ms < 0 ||
      *e.finish_if_instigator_dies_ms < 0)
    return wrap(text::fill("times {} / {} / {} / {} ms",
                           {num(*c.action_delay_ms), num(*c.cooldown_ms), num(*c.buff_delay_ms),
                            num(*e.finish_if_instigator_dies_ms)}));
  // The buff reach may equal the pick reach but not fall short of it: 5000 to pick and 4000 to
  // buff is refused.
  if (*c.pick_radius_milli <= 0 || *c.buff_radius_milli < *c.pick_radius_milli)
    return wrap(text::fill("pick reach {} and buff reach {}",
                           {num(*c.pick_radius_milli), num(*c.buff_radius_milli)}));
  // AttackAmount is stored in eight bits, hence the limit of 255: 256 would be cut to 0. The
  // bonuses may be 0.
  if (!(*b.projectile.speed > 0 && *e.attack_amount >= 1 && *e.attack_amount <= 255 &&
        *e.added_damage >= 0 && *e.added_crown_tower_damage >= 0))
    return wrap(text::fill("speed {}, every {} attacks, bonus {} / {}",
                           {num(*b.projectile.speed), num(*e.attack_amount), num(*e.added_damage),
                            num(*e.added_crown_tower_damage)}));
  // A multiplier of 1000 is accepted and 1001 refused, with the unit named in the message.
  for (const auto& [unit, value] : e.multipliers)
    if (value > 1000) return wrap(text::fill("multiplier {} for {}", {num(value), unit}));

  EnchantDef d;
  d.first_ms = *c.action_delay_ms;
  d.cooldown_ms = *c.cooldown_ms;
  d.max_targets = static_cast<std::uint8_t>(*c.max_targets);
  d.pick_radius = fixed::millitiles(*c.pick_radius_milli);
  d.buff_radius = fixed::millitiles(*c.buff_radius_milli);
  d.buff_delay_ms = *c.buff_delay_ms;
  d.bolt_speed = *b.projectile.speed;
  d.period = static_cast<std::uint8_t>(*e.attack_amount);
  d.added = *e.added_damage;
  d.added_crown = *e.added_crown_tower_damage;
  d.finish_ms = *e.finish_if_instigator_dies_ms;
  d.multipliers = e.multipliers;
  d.excluded_units = b.excluded_units;
  return d;
}

// Reads a change into another character at a health percentage, with an optional delay. The new
// character comes back by name, since its row is still unresolved here.
Result<WithUnit<TransformDef>> transform_of(const Graph& graph, const RawTransform& b) {
  const auto wrap = wrapper("the unit's transformation");
  if (!graph) return wrap("no action graph carries it");
  const std::vector<std::string> noop = b.noop_spawns.value_or(std::vector<std::string>{});
  // Compared as sets, so order and repeats do not matter. The graph may spawn exactly what the
  // block lists as having no effect; if both lists are empty they agree as well.
  const std::set<std::string> spawns(graph->spawns.begin(), graph->spawns.end());
  const std::set<std::string> noops(noop.begin(), noop.end());
  const bool shape =
      only_classes(*graph, {"ActionGroup", "ActionSpawn", "ActionPlayEffect",
                            "ActionRunActionAtHealth", "ActionChangeGameObjectData"}) &&
      spawns == noops && has_class(*graph, "ActionRunActionAtHealth") &&
      has_class(*graph, "ActionChangeGameObjectData");
  if (!shape) {
    // A graph flagged as doing game work is reported by the general refusal, which also names its
    // spawns. The text below covers a graph without that flag.
    SK_TRY(refuse_action_mechanic(graph, "the unit"));
    return wrap(text::fill("the graph is not a transformation ({})", {classes(*graph)}));
  }
  if (!b.pct || *b.pct < 1 || *b.pct > 99)
    return refuse(
        "the unit's transformation: HealthPercentages {} is not a percent from 1 to 99; not "
        "simulated",
        {dbg(b.pct)});
  if (!b.into || b.into->empty())
    return err("the unit's transformation names no character; not simulated");
  // An absent place counts as the first in the group.
  const std::int32_t at = b.at.value_or(0);
  std::int32_t delay = 0;
  const std::vector<std::int32_t> group = b.group_delays_ms.value_or(std::vector<std::int32_t>{});
  if (!group.empty()) {
    const auto n = static_cast<std::int64_t>(group.size());
    if (at < 0 || at >= n)
      return refuse(
          "the unit's transformation: its place {} is outside its group of {}; not simulated",
          {num(at), num(n)});
    if (std::any_of(group.begin(), group.end(), [](std::int32_t d) { return d < 0; }))
      return wrap(text::fill("SubActionsDelay {} holds a negative delay", {dbg(group)}));
    // Delays before the action's own place have to be 0. For place 2 in {0, 200, 500} the delay
    // would be 500 counted from the start of the group, or 700 if the entries add up. With {0, 0,
    // 500} both readings give 500.
    for (std::int32_t i = 0; i < at; ++i)
      if (group[static_cast<std::size_t>(i)] != 0)
        return refuse("the transformation's SubActionsDelay {} reads two ways; not simulated",
                      {dbg(group)});
    delay = group[static_cast<std::size_t>(at)];
  } else if (at != 0) {
    // An empty delay list is treated like an absent one, and place 0 is then the one accepted,
    // with a delay of 0.
    return wrap(text::fill("its place {} in a group with no delays", {num(at)}));
  }
  return WithUnit<TransformDef>{TransformDef{*b.pct, NO_ROW, b.reset_target.value_or(false), delay},
                                *b.into};
}

// Reads a counter that stuns the attacker and reflects damage. It differs from the other
// graph-checked converters in that it also enters a row in the buff table, so the checks up to
// that point decide whether a row is made at all.
Result<ParryDef> parry_of(const Graph& graph, BuffTable& buffs, const RawParry& b) {
  const auto wrap = wrapper("the unit's counter");
  if (!graph) return wrap("no action graph carries it");
  const std::string stun_name = b.stun ? b.stun->name.value_or("") : "";
  // The graph has to contain the counter itself and spawn one thing, the stun buff the block
  // names. ActionSpawn is tolerated for that buff alone.
  const bool shape = !graph->class_types.empty() &&
                     only_classes(*graph, {"ActionGroup", "ActionSpawn", "ActionCounter",
                                           "ActionDealDamage", "ActionPlayEffect",
                                           "ActionWithDuration", "ActionRunForcedAnimationOnce"}) &&
                     has_class(*graph, "ActionCounter") && graph->spawns.size() == 1 &&
                     graph->spawns[0] == "BuffType:" + stun_name;
  if (!shape) {
    SK_TRY(refuse_action_mechanic(graph, "the unit"));
    return wrap(text::fill("the graph is not a counter ({})", {classes(*graph)}));
  }
  if (!b.counter_cooldown_ms || *b.counter_cooldown_ms <= 0)
    return wrap(text::fill("Cooldown {} is not a positive time", {dbg(b.counter_cooldown_ms)}));
  if (!b.deploy_active) return err("the unit's counter: no DeployActive column; not simulated");
  if (!b.defense_scalar_pct || *b.defense_scalar_pct < 0 || *b.defense_scalar_pct > 100)
    return wrap(
        text::fill("DefenseScalar {} is not a percent from 0 to 100", {dbg(b.defense_scalar_pct)}));
  if (!b.damage_scalar_pct || *b.damage_scalar_pct < 0)
    return wrap(text::fill("DamageScalar {} is not a percent", {dbg(b.damage_scalar_pct)}));
  const std::pair<const std::optional<std::vector<std::int32_t>>*, const char*> zero_groups[] = {
      {&b.root_delays_ms, "the counter's own group"}, {&b.self_delays_ms, "the self group"}};
  // The definition keeps delays for the instigator group only, so a delay in the other two groups
  // would be lost. An absent group passes.
  for (const auto& [group, label] : zero_groups)
    if (*group && std::any_of((*group)->begin(), (*group)->end(), [](std::int32_t d) { return d; }))
      return wrap(text::fill("{} has a SubActionsDelay {} that is not 0", {label, dbg(**group)}));
  // An absent group counts as length 0 and is refused. The upper limit of 4 bounds the writes into
  // delays_ms at the end.
  const std::size_t len = b.instigator_delays_ms ? b.instigator_delays_ms->size() : 0;
  if (len < 1 || len > 4)
    return wrap(
        text::fill("an instigator group of {} actions", {num(static_cast<std::int64_t>(len))}));
  const std::vector<std::int32_t>& delays = *b.instigator_delays_ms;
  if (std::any_of(delays.begin(), delays.end(), [](std::int32_t d) { return d < 0; }))
    return wrap(text::fill("the instigator group's SubActionsDelay {} holds a negative delay",
                           {dbg(delays)}));
  // Turns a zero-based place into a byte after checking it against the group: with three actions,
  // places 0 to 2 pass and 3 is refused.
  auto place = [&](const std::optional<std::int32_t>& at,
                   std::string_view what) -> Result<std::uint8_t> {
    if (!at || *at < 0 || *at >= 256 || static_cast<std::size_t>(*at) >= len)
      return refuse("the unit's counter: its {} is not in its group of {}; not simulated",
                    {what, num(static_cast<std::int64_t>(len))});
    return static_cast<std::uint8_t>(*at);
  };
  auto stun_at = place(b.stun_at, "stun");
  SK_TRY(stun_at);
  auto reflect_at = place(b.reflect_at, "reflect");
  SK_TRY(reflect_at);
  if (*stun_at == *reflect_at) return wrap("its stun and its reflect are one action");
  if (!b.stun) return err("the unit's counter spawns no buff; not simulated");
  constexpr std::string_view subject = "the unit's counter stun";
  // Converted here just to look at the pulses; apply converts the record again and interns it.
  // Looking first means a stun refused for pulsing leaves no row in the table.
  auto def = b.stun->convert_opts(subject, false, false);
  SK_TRY(def);
  if (def->damage_per_second != 0 || def->heal_per_second != 0)
    return wrap("its stun pulses damage or healing");
  auto stun = buffs.apply(*b.stun, b.stun_time_ms, subject);
  SK_TRY(stun);
  // An explicit false is required, so an absent column is refused as well as a true one.
  if (b.reflect_level_scaling != std::optional<bool>(false))
    return wrap(text::fill("a reflect whose level scaling is {} has no reading here",
                           {dbg(b.reflect_level_scaling)}));
  // The definition has a single cooldown, so the tag and the counter have to last equally long: a
  // tag of 2500 beside a Cooldown of 3000 is refused, and so is a missing tag.
  if (b.self_tag_ms != b.counter_cooldown_ms)
    return wrap(text::fill("the cooldown tag lasts {} and the Cooldown is {}",
                           {dbg(b.self_tag_ms), num(*b.counter_cooldown_ms)}));
  if (!b.self_forced_ms || *b.self_forced_ms < 0)
    return err("the unit's counter: its forced animation has no ForcedDuration; not simulated");
  // The place has to be present but is not carried into the definition.
  if (!b.counter_at || *b.counter_at < 0)
    return err("the unit's counter: no place in its group; not simulated");
  ParryDef d;
  d.cooldown_ms = *b.counter_cooldown_ms;
  d.ready_at_deploy = *b.deploy_active;
  d.taken_pct = *b.defense_scalar_pct;
  d.reflect_pct = *b.damage_scalar_pct;
  d.self_lock_ms = *b.self_forced_ms;
  d.stun = *stun;
  // Places past the group's length keep their defaults; group_len tells how many entries count.
  for (std::size_t i = 0; i < len; ++i) d.delays_ms[i] = delays[i];
  d.group_len = static_cast<std::uint8_t>(len);
  d.stun_at = *stun_at;
  d.reflect_at = *reflect_at;
  return d;
}

// Covers two forms. Without an area, the buff itself acts and gets a row in the table. With an
// area, the buff is a mere carrier, and the result holds the area's name and its interval instead.
Result<IdleBuff> idle_buff_of(BuffTable& buffs, const RawIdleBuff& b) {
  // Messages and the table use the record's own name where there is one, and otherwise the name
  // the unit's column gave.
  const std::string buff_name = b.buff && b.buff->name ? *b.buff->name : b.buff_name.value_or("");
  auto wrap = [&](const std::string& reason) {
    return refuse("the unit's idle buff {}: {}; not simulated", {buff_name, reason});
  };
  if (!b.buff) return wrap("BuffWhenNotAttacking names no buff row");
  if (b.action_graph) {
    std::string spawns;
    if (!b.action_graph->spawns.empty()) spawns = "; spawns " + text::join(b.action_graph->spawns);
    return wrap(
        text::fill("its OnStartAction runs an action graph this loader does not read ({}{})",
                   {classes(*b.action_graph), spawns}));
  }
  // An idle time of 0 is accepted; an absent or negative one is not.
  if (!b.time_ms || *b.time_ms < 0) return wrap("no BuffWhenNotAttackingTime");
  constexpr std::string_view subject = "the unit's idle buff";
  IdleBuff out;
  out.def.idle_ms = *b.time_ms;
  if (!b.area) {
    auto def = b.buff->convert_opts(subject, false, false);
    SK_TRY(def);
    // Clearing the reduction on a copy and asking whether the rest is inert shows that the
    // reduction is the buff's one effect, without listing the other fields.
    BuffDef rest = *def;
    rest.damage_reduction = 0;
    if (def->damage_reduction == 0 || !rest.is_inert())
      return wrap(
          "an idle buff of the unit's own is read for its DamageReduction alone, and this row "
          "carries another effect");
    // Interned directly rather than through apply, which would demand a positive buff duration;
    // this form has an idle time but no duration.
    auto row = buffs.intern(*def, buff_name, std::nullopt);
    SK_TRY(row);
    out.def.own = *row;
    out.def.area_every_ms = 0;
    return out;
  }
  // Markers are admitted because this buff is expected to have no effect columns, which the
  // conversion would otherwise refuse.
  auto def = b.buff->convert_opts(subject, true, false);
  SK_TRY(def);
  if (!def->is_inert())
    return wrap("a buff with effect columns of its own beside the area its action puts down");
  if (!b.area->interval_ms || *b.area->interval_ms <= 0)
    return refuse("the unit's idle buff {}: its interval has no positive Interval; not simulated",
                  {buff_name});
  if (!b.area->area || b.area->area->empty())
    return refuse("the unit's idle buff {}: its interval spawns no area; not simulated",
                  {buff_name});
  // No buff row is entered on this path. The area is handed back by name for the caller to
  // resolve.
  out.def.area_every_ms = *b.area->interval_ms;
  out.area = *b.area->area;
  return out;
}

}  // namespace skirmosim::card
