#pragma once
// The mechanic blocks of an evolved form: each turns its card-table block into the record the
// engine runs, checking every value the engine would read and refusing, with one text, what it
// does not simulate. The evolution loader calls them in its fixed order; distances in
// millitiles become subtiles (x 18), and an overflow there is an internal fault.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "card/card_db.hpp"
#include "card/card_def.hpp"
#include "card/convert/buff_table.hpp"
#include "card/convert/convert_context.hpp"
#include "card/table/raw_evo.hpp"
#include "core/result.hpp"

namespace skirmosim::card {

// What the blocks of one evolution element read besides their own block.
struct EvoScope {
  const CardDb& db;  // the catalogue so far; the element's own rows are not in it yet
  BuffTable& buffs;
  const ConvertContext& ctx;
  const RawEvo& evo;
  const CardDef& base;  // a copy of the base card's row
  std::uint16_t base_row = NO_ROW;
  std::uint8_t cycles = 0;
};

// ---- shots: the attack of an evolved troop ----

Result<AxeDef> axe_of(const RawAxe& raw, const CardDef& evolved);
Result<BounceDef> bounce_of(const RawBounce& raw, const CardDef& evolved);
Result<FarShotDef> far_shot_of(const RawFarShot& raw, const CardDef& evolved);
Result<EvoChainDef> chain_of(const RawEvoChain& raw, const CardDef& evolved);
Result<DartPoisonDef> dart_poison_of(const RawDartPoison& raw, const CardDef& evolved);
Result<FireworksDef> fireworks_of(const RawFireworks& raw, const CardDef& evolved, BuffTable& buffs,
                                  const ConvertContext& ctx);
Result<AttackAreaDef> attack_area_of(const RawAttackArea& raw, BuffTable& buffs,
                                     const ConvertContext& ctx);
// The snipe's own members; the loader first checks that the row has a shot of its own.
Result<SnipeDef> snipe_of(const RawSnipe& raw);
// The spear's own members.
Result<SpearDef> spear_of(const RawSpear& raw);
// The area the spear leaves where it lands, into the evolved row's projectile area.
Status spear_area(const RawSpear& raw, CardDef& evolved, BuffTable& buffs,
                  const ConvertContext& ctx);
Result<NetDef> net_of(const RawNet& raw, BuffTable& buffs);
// Also sets the evolved row's first projectile to the volley's ordinary arrow.
Result<FreezeVolleyDef> freeze_volley_of(const RawFreezeVolley& raw, CardDef& evolved,
                                         BuffTable& buffs, const ConvertContext& ctx);
// The form's own death area, named by its row, for a freeze-volley form.
Result<SpellDef> freeze_volley_death_area(std::string_view name, BuffTable& buffs,
                                          const ConvertContext& ctx);

// ---- areas, the barrage and the capture roll ----

Result<BarrageDef> barrage_of(const RawBarrage& raw, BuffTable& buffs);
Result<CaptureRollDef> capture_of(const RawCapture& raw, std::int32_t flight_speed,
                                  BuffTable& buffs);
// Turns the evolved spell's flight into a capture roll.
Status capture_roll(const RawCapture& raw, CardDef& evolved, BuffTable& buffs);
// The area the form's shot leaves, named `used` by the row (`taken` when one was already
// met): it becomes the row's projectile area; the result is the impact block's attached area.
Result<AttachedArea> impact_area(const RawImpactArea& raw, std::string_view used, bool taken,
                                 CardDef& evolved, BuffTable& buffs, const ConvertContext& ctx);
Result<SpellDef> shield_blast_of(const RawShieldBlast& raw, const CardDef& evolved,
                                 BuffTable& buffs, const ConvertContext& ctx);
Result<RingDef> ring_of(const RawRing& raw, const CardDef& evolved, BuffTable& buffs);
Result<WindDef> wind_of(const RawWind& raw, BuffTable& buffs);

// ---- buffs, counters and pushes ----

Result<BuffApply> first_hit_of(const RawFirstHit& raw, BuffTable& buffs);
Result<DuplicationDef> duplication_of(const RawDuplication& raw, const CardDef& evolved);
Status charge_after_shield_check(const RawChargeAfterShield& raw, const CardDef& evolved);
Status data_only_check(const RawDataOnly& raw, const CardDef& evolved);
Result<HitRageDef> hit_rage_of(const RawSpawnRage& raw, BuffTable& buffs);
Result<RamDef> ram_of(const RawRam& raw);
// Gives the ram's rage unit its own evolution: the hit rage of the ram's spawn_rage.
Status ram_rage_unit(const RawRam& raw, std::string_view name, CardDef& unit,
                     const EvoScope& scope);
Result<StagesDef> stages_of(const RawStages& raw);
// The first stage must deal the row's own damage (the evolution row's `damage` member).
Status stages_match_row(const StagesDef& stages, std::optional<std::int32_t> row_damage);
Result<KillHealDef> kill_heal_of(const RawKillHeal& raw, BuffTable& buffs);
Result<SoulDrainDef> soul_drain_of(const RawSoulDrain& raw, const CardDef& evolved,
                                   BuffTable& buffs);
Result<UppercutDef> uppercut_of(const RawUppercut& raw);
Status spawn_below_check(const RawSpawnBelow& raw, const CardDef& evolved);

// ---- blocks with units of their own ----

// The rows a form adds for its pairs, army, drops and grounded unit (its extra unit lists).
struct ExtraUnits {
  std::vector<CardDef> pair;  // the ghost's left and right units
  std::optional<CardDef> general;
  std::optional<CardDef> spectral;
  std::optional<CardDef> extra_drop;
  std::optional<CardDef> death_drop;
  std::optional<CardDef> grounded;
};

// The ghost's left then right unit, as pair units.
Status ghost_pair_units(const RawGhost& raw, const EvoScope& scope, ExtraUnits& out);
// The army's general then spectral.
Status army_units(const RawArmy& raw, const EvoScope& scope, ExtraUnits& out);
// The barrel's two drops; the evolved row then takes its base's death spawn.
Status barrel_drops(const RawBarrel& raw, CardDef& evolved, const EvoScope& scope, ExtraUnits& out);
Status fall_grounded_row(const RawFall& raw, const EvoScope& scope, ExtraUnits& out);

Result<GhostDef> ghost_of(const RawGhost& raw);
Result<ArmyDef> army_of(const RawArmy& raw, BuffTable& buffs);
Result<BarrelDef> barrel_of(const RawBarrel& raw);
Result<CageDef> cage_of(const RawCage& raw, const CardDef& evolved, BuffTable& buffs);
Status death_action_check(const CardDef& evolved);
// The building a drill surfaces as, named `used` by the row's dig (`taken` when one was already
// met): a copy of its base's dig morph, under a name of its own.
Result<CardDef> drill_building(const RawDrill& raw, std::string_view used, bool taken,
                               const EvoScope& scope);
Result<DrillDef> drill_of(const RawDrill& raw, const std::optional<CardDef>& building,
                          const CardDb& db);
Result<FallDef> fall_of(const RawFall& raw, const CardDef& evolved, BuffTable& buffs,
                        const ConvertContext& ctx);
// The rage ghost's unit row, made from the block's inline record; the result's `ghost` is
// NO_ROW until the row is pushed.
struct RageGhost {
  RageGhostDef def;
  CardDef row;
};
Result<RageGhost> rage_ghost_of(const RawRageGhost& raw, const EvoScope& scope);
// The unit the evolved spell releases, taken over from a loaded troop.
Status mirror_spell_unit(std::string_view used, CardDef& evolved, const CardDb& db);
Result<ShotSpawnDef> shot_spawn_of(const RawShotSpawn& raw, const CardDef& evolved,
                                   const CardDb& db);
// Also gives the evolved row a copy of its base's spawner.
Result<FurnaceDef> furnace_of(const RawFurnace& raw, CardDef& evolved, const EvoScope& scope);

// ---- the shared unit-row step ----

// Why a form loads a unit row from the card table's units; each role has its own action-graph
// rule and its own messages.
enum class FormRole : std::uint8_t { ArmyUnit, PairUnit, DecoyUnit, Member, DeathSpawn };

// Makes a catalogue row of a unit the form needs from the card table's units: read, judged by
// the role's action-graph rule, converted, checked to put nothing down and made summon-only.
// The army and pair roles also test the rarity and the name here; the member and death-spawn
// roles leave those tests to the loader, the decoy role to the push.
Result<CardDef> load_form_unit(FormRole role, std::string_view name, const EvoScope& scope);
// The late tests of a unit loaded in the member or death-spawn role.
Status check_rarity(FormRole role, std::string_view name, const CardDef& row, const CardDb& db);
Status check_name_free(FormRole role, std::string_view name, const CardDef& row, const CardDb& db);

// ---- the action-graph rules ----

// The action classes a form's own graph may use: those of its first block that lists any.
std::span<const std::string_view> allowed_action_classes(const RawEvo& evo);
// The classes an army's units and a spear's members may use.
std::span<const std::string_view> army_action_classes();
std::span<const std::string_view> spear_action_classes();
// Whether every class is in the list.
bool classes_allowed(const std::vector<std::string>& classes,
                     std::span<const std::string_view> allowed);
// Whether every spawn entry names the army's spectral or a buff.
bool army_spawns_ok(const RawArmy& raw, const std::vector<std::string>& spawns);
// Whether some present block accounts for every spawn entry of the form's own graph.
bool spawns_accounted(const RawEvo& evo, const std::vector<std::string>& spawns);

}  // namespace skirmosim::card
