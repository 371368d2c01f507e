// Which action graphs an evolved form may keep: the classes each block's graph is made of, and
// the objects its spawns may name.

#include <algorithm>
#include <array>
#include <string>

#include "card/load/evo_blocks.hpp"

namespace skirmosim::card {

namespace {

using L = std::string_view;

// The lists in this block work as sets: classes_allowed searches them linearly, so the order of
// entries has no meaning. They hold views of string literals in static storage, so the spans
// handed out below stay valid for the life of the program.
constexpr std::array<L, 2> BARRAGE = {"ActionCannonBarrage", "ActionGroup"};
constexpr std::array<L, 3> SNIPE = {"ActionGroup", "ActionFusilierSnipe", "ActionPlayEffect"};
constexpr std::array<L, 8> SPEAR = {"ActionFilter",
                                    "ActionGroup",
                                    "ActionInterval",
                                    "ActionPlayEffect",
                                    "ActionSetAnimationModifier",
                                    "ActionSetAttackSequenceIndex",
                                    "ActionSetVariable",
                                    "ActionWaitToActivate"};
constexpr std::array<L, 1> RAM = {"ActionDamagingPushBack"};
constexpr std::array<L, 5> STAGES = {"ActionAnimatorLayer", "ActionInterval", "ActionPlayEffect",
                                     "ActionSelect", "ActionSetVariable"};
constexpr std::array<L, 1> WIND = {"ActionSpawnResetableAeO"};
constexpr std::array<L, 5> GHOST = {"ActionAnimatorLayer", "ActionGhostEvoAction",
                                    "ActionGhostEvoSpawnSummon", "ActionGroup", "ActionPlayEffect"};
constexpr std::array<L, 7> ARMY = {"ActionGroup",
                                   "ActionKill",
                                   "ActionPlayEffect",
                                   "ActionRunActionIfUnitGroupContains",
                                   "ActionRunOnMatchingUnitsInGroup",
                                   "ActionSpawn",
                                   "ActionSpawnToLocation"};
constexpr std::array<L, 4> BARREL = {"ActionAddHealthBarPart", "ActionGroup",
                                     "ActionRunActionAtHealth", "ActionSkeletonBarrelPopBalloon"};
constexpr std::array<L, 8> FALL = {"ActionAirToGround",
                                   "ActionChangeGameObjectData",
                                   "ActionGroup",
                                   "ActionPlayEffect",
                                   "ActionResetPath",
                                   "ActionRunActionAtHealth",
                                   "ActionRunForcedAnimationOnce",
                                   "ActionSpawn"};
constexpr std::array<L, 4> FIRST_HIT = {"ActionGroup", "ActionPlayEffect", "ActionSetVariable",
                                        "ActionSpawn"};
constexpr std::array<L, 2> RING = {"ActionPlayEffect", "ActionSpawn"};
// Shared by three blocks: the charge after a shield, the attack area and the death action. A class
// added here for one of them is let in for the other two as well.
constexpr std::array<L, 1> SPAWN_ONLY = {"ActionSpawn"};
constexpr std::array<L, 3> SHIELD_BLAST = {"ActionGroup", "ActionPlayEffect", "ActionSpawn"};
constexpr std::array<L, 2> FAR_SHOT = {"ActionFilter", "ActionSetAttackSequenceIndex"};
constexpr std::array<L, 1> MIRROR = {"ActionMirroredExtraSpell"};
constexpr std::array<L, 2> CHAIN = {"ActionChainProjectileAttack", "ActionGroup"};
constexpr std::array<L, 9> FURNACE = {
    "ActionAnimatorLayer", "ActionFlipFlop",        "ActionGroup",
    "ActionInterval",      "ActionPlayEffect",      "ActionSelect",
    "ActionSetVariable",   "ActionSpawnToLocation", "ActionWithDuration"};
constexpr std::array<L, 2> DART_POISON = {"ActionBlowdartGoblinEvoController",
                                          "ActionBlowdartGoblinEvoDartSelect"};
constexpr std::array<L, 2> NET = {"ActionHunterNetAttack", "ActionPlayEffect"};
constexpr std::array<L, 5> FREEZE_VOLLEY = {"ActionFilter", "ActionGroup", "ActionPlayEffect",
                                            "ActionSetAttackSequenceIndex", "ActionSetVariable"};
constexpr std::array<L, 5> SPAWN_BELOW = {"ActionAnimatorLayer", "ActionInterval",
                                          "ActionPlayEffect", "ActionRunActionAtHealth",
                                          "ActionSpawnToLocation"};
constexpr std::array<L, 5> CAGE = {"ActionCaptureCharacter", "ActionGroup", "ActionHide",
                                   "ActionPlayAnimationIfHasTarget", "ActionPlayEffect"};
constexpr std::array<L, 8> SOUL_DRAIN = {"ActionAnimatorLayer",
                                         "ActionGroup",
                                         "ActionInterval",
                                         "ActionPlayEffect",
                                         "ActionRunActionOnTroopDestroyed",
                                         "ActionSoulDrain",
                                         "ActionSpawn",
                                         "ActionSpawnToLocation"};
constexpr std::array<L, 2> KILL_HEAL = {"ActionAnimatorLayer", "ActionSelect"};
constexpr std::array<L, 8> UPPERCUT = {
    "ActionGroup",       "ActionKnockback",   "ActionGrandKnightUppercut",
    "ActionPlayEffect",  "ActionSelect",      "ActionSetAttackSequenceIndex",
    "ActionSetVariable", "ActionWithDuration"};

// substr clamps the length, so a string shorter than the prefix simply compares unequal. An empty
// prefix would match every string, which is why each_is tests for that case before calling this.
bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// Builds the form a spawn entry is compared in, a kind tag followed directly by the name:
// "BuffType:" and a buff named X give "BuffType:X". With no name the result is empty rather than
// the bare tag, and each_is skips empty names, so an absent name can never admit an entry.
std::string typed(std::string_view kind, const std::optional<std::string>& name) {
  return name ? std::string(kind) + *name : std::string();
}

// Every entry is one of `names` (an empty name matches nothing) or begins with `prefix`.
bool each_is(const std::vector<std::string>& spawns, std::initializer_list<std::string> names,
             std::string_view prefix = {}) {
  // An empty spawn list passes, since there is nothing left to account for. The names are
  // alternatives and none is required to appear, so a list holding just one of two permitted names
  // passes too.
  return std::all_of(spawns.begin(), spawns.end(), [&](const std::string& s) {
    if (!prefix.empty() && starts_with(s, prefix)) return true;
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& n) { return !n.empty() && n == s; });
  });
}

// Folds two cases into one: a block without a buff and a buff without a name both give no name,
// which typed then turns into an entry that matches nothing.
std::optional<std::string> buff_name(const std::optional<RawBuff>& b) {
  return b ? b->name : std::nullopt;
}

}  // namespace

// Picks a single list and never merges two. If a form carried both an army and a ring block, the
// army row comes first and the ring's classes would not be added, so moving a row changes the
// result for such forms. A new block needs a row here, and one in spawns_accounted too if its
// graph may spawn objects.
std::span<const std::string_view> allowed_action_classes(const RawEvo& e) {
  // In this order; the first present block decides.
  const std::pair<bool, std::span<const L>> table[] = {
      {e.evo_barrage.has_value(), BARRAGE},
      {e.evo_snipe.has_value(), SNIPE},
      {e.evo_spear.has_value(), SPEAR},
      {e.evo_ram.has_value(), RAM},
      {e.evo_stages.has_value(), STAGES},
      {e.evo_wind.has_value(), WIND},
      {e.evo_ghost.has_value(), GHOST},
      {e.evo_army.has_value(), ARMY},
      {e.evo_barrel.has_value(), BARREL},
      {e.evo_fall.has_value(), FALL},
      {e.evo_first_hit.has_value(), FIRST_HIT},
      {e.evo_ring.has_value(), RING},
      {e.evo_charge_after_shield.has_value(), SPAWN_ONLY},
      {e.evo_shield_blast.has_value(), SHIELD_BLAST},
      {e.evo_attack_area.has_value(), SPAWN_ONLY},
      {e.evo_far_shot.has_value(), FAR_SHOT},
      {e.evo_mirror.has_value(), MIRROR},
      {e.evo_chain.has_value(), CHAIN},
      {e.evo_furnace.has_value(), FURNACE},
      {e.evo_dart_poison.has_value(), DART_POISON},
      {e.evo_net.has_value(), NET},
      {e.evo_freeze_volley.has_value(), FREEZE_VOLLEY},
      {e.evo_spawn_below.has_value(), SPAWN_BELOW},
      {e.evo_cage.has_value(), CAGE},
      {e.evo_soul_drain.has_value(), SOUL_DRAIN},
      {e.evo_death_action.has_value(), SPAWN_ONLY},
      {e.evo_kill_heal.has_value(), KILL_HEAL},
      {e.evo_uppercut.has_value(), UPPERCUT},
  };
  // The table lives on the stack but its spans point at the static arrays, so returning one of
  // them outlives this call.
  for (const auto& [present, list] : table)
    if (present) return list;
  // No known block gives an empty list. Passed to classes_allowed, it rejects a graph with any
  // class at all and accepts only one that names none.
  return {};
}

// Lets the unit loader hold an army's units to the same list as the army form itself; the spear
// list below does the same for members.
std::span<const std::string_view> army_action_classes() { return ARMY; }
std::span<const std::string_view> spear_action_classes() { return SPEAR; }

bool classes_allowed(const std::vector<std::string>& classes,
                     std::span<const std::string_view> allowed) {
  // Asks only that nothing foreign is present. Repeated classes and missing ones do not matter,
  // and an empty class list is accepted.
  return std::all_of(classes.begin(), classes.end(), [&](const std::string& c) {
    return std::find(allowed.begin(), allowed.end(), c) != allowed.end();
  });
}

bool army_spawns_ok(const RawArmy& raw, const std::vector<std::string>& spawns) {
  // The only unit an army graph may spawn is the block's own spectral, while buffs are accepted by
  // their tag under any name. If the block names no spectral, only buff entries can pass.
  return each_is(spawns, {typed("CharacterType:", raw.spectral)}, "BuffType:");
}

// Checks the spawn entries against what the blocks themselves name. Unlike allowed_action_classes,
// a present block that does not account for the list is no final answer: control falls to the next
// test, and one accepting block is enough. Each test judges the whole list, so two blocks cannot
// share it between them.
bool spawns_accounted(const RawEvo& e, const std::vector<std::string>& s) {
  if (e.evo_army && army_spawns_ok(*e.evo_army, s)) return true;
  if (e.evo_fall && each_is(s, {typed("AreaEffectType:", e.evo_fall->landing_area)})) return true;
  if (e.evo_first_hit && each_is(s, {typed("BuffType:", buff_name(e.evo_first_hit->buff))}))
    return true;
  if (e.evo_ring && each_is(s, {typed("AreaEffectType:", e.evo_ring->area)})) return true;
  if (e.evo_charge_after_shield &&
      each_is(s, {typed("BuffType:", e.evo_charge_after_shield->buff)}))
    return true;
  // Either the area or the shown buff may be missing from the block; the missing one then
  // contributes an empty name and the other still counts.
  if (e.evo_shield_blast && each_is(s, {typed("AreaEffectType:", e.evo_shield_blast->area),
                                        typed("BuffType:", e.evo_shield_blast->shown_buff)}))
    return true;
  if (e.evo_attack_area &&
      each_is(s, {typed("AreaEffectType:", e.evo_attack_area->area.name),
                  typed("BuffType:", buff_name(e.evo_attack_area->self_buff))}))
    return true;
  // The unit must be the one the block names, but projectiles pass under any name. The furnace
  // test further down follows the same pattern.
  if (e.evo_death_action &&
      each_is(s, {typed("CharacterType:", e.evo_death_action->unit)}, "ProjectileType:"))
    return true;
  if (e.evo_soul_drain && each_is(s, {typed("BuffType:", buff_name(e.evo_soul_drain->heal)),
                                      typed("CharacterType:", e.evo_soul_drain->unit)}))
    return true;
  // Only the count is tested here, not the entry's kind or name: exactly one spawn passes, while
  // none or two fall through to the tests below.
  if (e.evo_spawn_below && s.size() == 1) return true;
  if (e.evo_furnace &&
      each_is(s, {typed("CharacterType:", e.evo_furnace->character)}, "ProjectileType:"))
    return true;
  // Chain and mirror forms may spawn projectiles of any name and nothing else; the empty name list
  // leaves the prefix as the sole way in.
  if (e.evo_chain && each_is(s, {}, "ProjectileType:")) return true;
  if (e.evo_mirror && each_is(s, {}, "ProjectileType:")) return true;
  // Also reached by forms whose only block has no test above, such as a spear or a cage, even when
  // their spawn list is empty. A caller must therefore not read false as proof that a foreign
  // object is spawned.
  return false;
}

}  // namespace skirmosim::card
