/*
 * Gives the knockback, status and hide laws their fixed texts, in the same form as the other law
 * name headers: one LawNames specialization per law type, made only of compile-time constants.
 * Template code handed a law type can take the key from member, turn a variant number into text
 * through written, and find the number again from the position of the text. The variants
 * themselves come from laws_status.hpp, and each list has to follow their order. No specialization
 * reads another, so they can be moved around freely, but the strings inside a list cannot.
 */
#pragma once
// Written names of the laws of the ledger sections knockback, status and hide: the names a snapshot
// carries, entry i naming variant i, with the Calib member each law travels under.

#include "state/law_names_table.hpp"
#include "state/laws_status.hpp"

namespace skirmosim::state {

template <>
struct LawNames<RecoilRoute> {
  static constexpr std::string_view member = "recoil_route";
  static constexpr std::string_view written[] = {"Kept", "Client15535Replanned"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<LadderPathRequest> {
  static constexpr std::string_view member = "ladder_path_request";
  // The fallback is LadderEnd, entry 0, the moment a path is requested. What happens to the route
  // is a separate choice under ladder_end_route, so similar words in the two laws do not tie them
  // together.
  static constexpr std::string_view written[] = {"LadderEnd", "Client15535OnLadder",
                                                 "Client15535OnRelease"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<LadderEndRoute> {
  static constexpr std::string_view member = "ladder_end_route";
  // The fallback, entry 0, has a Client prefix here, while in many other laws entry 0 has none.
  // The prefix therefore says nothing about which variant is the default; only absent does.
  static constexpr std::string_view written[] = {"Client16402Dropped", "Client15535Kept"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<KnockLaw> {
  static constexpr std::string_view member = "knock_law";
  // Client16402 is the complete name of variant 0, though elsewhere the same word only begins a
  // longer name, as in Client16402XByIdParity just below. It must be compared as a full string and
  // within its own law.
  static constexpr std::string_view written[] = {"Client16402", "FixedDistance"};
  static constexpr int absent = REQUIRED;
};

template <>
struct LawNames<KnockZeroVector> {
  static constexpr std::string_view member = "knock_zero_vector";
  // Three names, so the valid indices are 0 to 2 and NoPush is 2. Since absent is REQUIRED, NoPush
  // is not taken by default and has to be written out.
  static constexpr std::string_view written[] = {"CasterForward", "Client16402XByIdParity",
                                                 "NoPush"};
  static constexpr int absent = REQUIRED;
};

template <>
struct LawNames<KnockStacking> {
  static constexpr std::string_view member = "knock_stacking";
  static constexpr std::string_view written[] = {"VectorSum", "FirstWinsWhileActive"};
  static constexpr int absent = REQUIRED;
};

template <>
struct LawNames<KnockAttackReset> {
  static constexpr std::string_view member = "knock_attack_reset";
  // The names combine two choices, what is reset and whether the target stays. There is no entry
  // that resets the attack and clears the target; such a variant would need a new enum value and a
  // fourth string at the end.
  static constexpr std::string_view written[] = {"ResetAttackKeepTarget", "ResetWindupKeepTarget",
                                                 "ResetWindupClearTarget"};
  static constexpr int absent = REQUIRED;
};

template <>
struct LawNames<PushLoadTimer> {
  static constexpr std::string_view member = "push_load_timer";
  static constexpr std::string_view written[] = {"ResetToLoadTime", "ClientRunsOn"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<RollDirection> {
  // The key puts the words the other way round from the type: knock_direction_rolling for
  // RollDirection. Look for the string as well as the type when tracing where this law is set.
  static constexpr std::string_view member = "knock_direction_rolling";
  // Entries 0, 2 and 3 all begin with RadialFrom, and TravelDirection sits at 1 between them.
  // Sorting the similar names together would shift the numbers and break the pairing with the
  // variants.
  static constexpr std::string_view written[] = {
      "RadialFromCentre", "TravelDirection", "RadialFromContactPoint", "RadialFromTickEndCentre"};
  static constexpr int absent = REQUIRED;
};

template <>
struct LawNames<ComboPushback> {
  static constexpr std::string_view member = "combo_pushback";
  static constexpr std::string_view written[] = {"NotRead", "LadderFromAttackerHitTick",
                                                 "Client15535LadderArmedAtHit"};
  // Index 0 is NotRead, so the two ladder variants apply only when a snapshot names them.
  static constexpr int absent = 0;
};

template <>
struct LawNames<ComboStepOffset> {
  static constexpr std::string_view member = "combo_step_offset";
  static constexpr std::string_view written[] = {"Unrotated", "Client15535HeldOffset"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<AttackPushback> {
  static constexpr std::string_view member = "attack_pushback";
  static constexpr std::string_view written[] = {"None", "LadderAwayFromTarget"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<TroopDeathPushback> {
  static constexpr std::string_view member = "troop_death_pushback";
  static constexpr std::string_view written[] = {"NotRead", "Client15535Ladder"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<DeathPushbackScope> {
  static constexpr std::string_view member = "death_pushback";
  static constexpr std::string_view written[] = {"ContainersLadder", "NotRead",
                                                 "EveryDeathBombLadder"};
  // The fallback is 1, NotRead, while entry 0 is ContainersLadder. In TroopDeathPushback just
  // above NotRead is 0, so neither the number nor the list can be copied between the two laws.
  static constexpr int absent = 1;
};

template <>
struct LawNames<AttractBase> {
  static constexpr std::string_view member = "attract_base";
  static constexpr std::string_view written[] = {"EffectiveSpeed", "BaseSpeed"};
  static constexpr int absent = REQUIRED;
};

template <>
struct LawNames<AttractOnset> {
  static constexpr std::string_view member = "attract_onset";
  // AreaFirstTick is 0 and the fallback, one step ahead of ClientNextTick. AttractBase and
  // AttractWhileHeld are REQUIRED, so a snapshot may leave out this onset but not those two.
  static constexpr std::string_view written[] = {"AreaFirstTick", "ClientNextTick"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<AttractWaterEdge> {
  static constexpr std::string_view member = "attract_water_edge";
  static constexpr std::string_view written[] = {"WalkRule", "Client15535PullStops"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<AttractWhileHeld> {
  static constexpr std::string_view member = "attract_while_held";
  static constexpr std::string_view written[] = {"Pulled", "Skipped"};
  static constexpr int absent = REQUIRED;
};

template <>
struct LawNames<StunTimerModel> {
  // The key names the attack timer, and the stun's effect on the target has its own key in
  // StunClearsTarget. Pause or Reset here can be combined with either Kept or ClientCleared there.
  static constexpr std::string_view member = "stun_attack_timer";
  static constexpr std::string_view written[] = {"Pause", "Reset"};
  static constexpr int absent = REQUIRED;
};

template <>
struct LawNames<StunClearsTarget> {
  static constexpr std::string_view member = "stun_clears_target";
  static constexpr std::string_view written[] = {"Kept", "ClientCleared"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<ResumeWindup> {
  static constexpr std::string_view member = "resume_retarget_windup";
  static constexpr std::string_view written[] = {"Cancel", "Carry"};
  static constexpr int absent = REQUIRED;
};

template <>
struct LawNames<BuffExpiry> {
  static constexpr std::string_view member = "buff_expiry";
  static constexpr std::string_view written[] = {"CeilFromNextTick", "OneTickShort"};
  static constexpr int absent = REQUIRED;
};

template <>
struct LawNames<FirstHitBuffCountdown> {
  static constexpr std::string_view member = "first_hit_buff_countdown";
  static constexpr std::string_view written[] = {"LandingTick", "Client15535FromNextTick"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<BuffReapply> {
  static constexpr std::string_view member = "same_buff_reapply";
  // The names differ when the new time is shorter: with 10 ticks left and 4 applied, a refresh to
  // the maximum keeps 10 and a replacement gives 4. With a longer new time both end at the same
  // value.
  static constexpr std::string_view written[] = {"RefreshMax", "Replace"};
  static constexpr int absent = REQUIRED;
};

template <>
struct LawNames<FullStopBuff> {
  // The key reads like a yes or no question, but the law has three variants. The value has to be
  // kept as a name or an index from 0 to 2; a bool could not hold BuffOnly, which is 2.
  static constexpr std::string_view member = "full_stop_buff_is_stun";
  static constexpr std::string_view written[] = {"StunTimer", "SpeedAndHitSpeedZero", "BuffOnly"};
  static constexpr int absent = REQUIRED;
};

template <>
struct LawNames<HealPulseLanding> {
  static constexpr std::string_view member = "heal_pulse_landing";
  static constexpr std::string_view written[] = {"AfterHits", "Client15535BeforeBufferedHits"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<PulseAmount> {
  static constexpr std::string_view member = "buff_pulse_amount";
  // The text of entry 0 is also the tail of entry 2, which only adds Scaled in front. Compare
  // whole strings, or variants 0 and 2 can be mistaken for each other.
  static constexpr std::string_view written[] = {"PerSecondTimesFrequency", "PerPulse",
                                                 "ScaledPerSecondTimesFrequency"};
  static constexpr int absent = REQUIRED;
};

template <>
struct LawNames<PulseTiming> {
  static constexpr std::string_view member = "buff_pulse_timing";
  static constexpr std::string_view written[] = {"AfterFirstPeriod", "OnApplication"};
  // Both this law and PulseAmount are REQUIRED, so a snapshot has to state the timing of the
  // pulses as well as their amount.
  static constexpr int absent = REQUIRED;
};

template <>
struct LawNames<AreaBuffSourceBinding> {
  static constexpr std::string_view member = "area_buff_source_binding";
  static constexpr std::string_view written[] = {"NotRead", "ClientSourceBound"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<TargetBuffScope> {
  static constexpr std::string_view member = "target_buff_on_splash";
  static constexpr std::string_view written[] = {"WholeSplash", "PrimaryTargetOnly"};
  static constexpr int absent = REQUIRED;
};

template <>
struct LawNames<ApplyBuffBeforeDamage> {
  static constexpr std::string_view member = "apply_buff_before_damage";
  // The names describe what happens to a unit that the hit kills. For a unit that survives the
  // hit, both names include it, so the difference shows only on a killing hit.
  static constexpr std::string_view written[] = {"LandsOnAUnitTheHitKills", "SurvivorsOnly"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<BuffDeathSpawnDeploy> {
  // This law, BuffDeathSpawnLevel and BuffDeathSpawnPoint share the start of their keys but are
  // chosen one by one. Each falls back to its own entry 0, here UnitDeployTime, which is not the
  // same text as UnitOwnDeployTime in the spawner laws.
  static constexpr std::string_view member = "buff_death_spawn_deploy";
  static constexpr std::string_view written[] = {"UnitDeployTime", "Zero"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<BuffDeathSpawnLevel> {
  static constexpr std::string_view member = "buff_death_spawn_level";
  static constexpr std::string_view written[] = {"SourceLevel", "VictimLevel"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<BuffDeathSpawnPoint> {
  static constexpr std::string_view member = "buff_death_spawn_point";
  static constexpr std::string_view written[] = {"SameLocationOrVictimForward", "DeathPosition"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<CrownPerHitScaling> {
  static constexpr std::string_view member = "crown_per_hit_scaling";
  static constexpr std::string_view written[] = {"LevelScaled", "Unscaled"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<DamageReductionLaw> {
  static constexpr std::string_view member = "damage_reduction";
  // The names join a rounding with a lower limit. For a result of 0.4, truncation gives 0, which a
  // floor of one raises to 1, while without a floor it stays 0; for 2.4, truncation gives 2 and
  // rounding up gives 3.
  static constexpr std::string_view written[] = {"NotRead", "TruncatedFloorOne", "TruncatedNoFloor",
                                                 "CeilFloorOne"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<IdleBuffLaw> {
  static constexpr std::string_view member = "idle_buff";
  static constexpr std::string_view written[] = {"NotRead", "OffAfterHitWhileAttacking"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<WaitedPressCast> {
  static constexpr std::string_view member = "waited_press_cast";
  static constexpr std::string_view written[] = {"StatusStart", "AfterMove"};
  static constexpr int absent = 0;
};

template <>
struct LawNames<RiseTrigger> {
  static constexpr std::string_view member = "hide_rise_trigger";
  static constexpr std::string_view written[] = {"EnemyInSightRange", "EnemyInAttackRange"};
  static constexpr int absent = REQUIRED;
};

template <>
struct LawNames<RiseLaw> {
  static constexpr std::string_view member = "hide_rise_law";
  static constexpr std::string_view written[] = {"EngineRisingPhase",
                                                 "Client16402SurfaceAttacking"};
  // The fallback is EngineRisingPhase, although RiseTrigger just above is REQUIRED. A snapshot
  // must therefore say what starts the rise, but may leave out how it proceeds.
  static constexpr int absent = 0;
};

template <>
struct LawNames<HideDelayMeaning> {
  static constexpr std::string_view member = "hide_delay_meaning";
  // The two names measure time from different events, so they are not two spellings of one delay.
  // REQUIRED makes the snapshot choose between them.
  static constexpr std::string_view written[] = {"IdleTimeWithoutTarget", "TimeSinceLastShot"};
  static constexpr int absent = REQUIRED;
};

template <>
struct LawNames<ShotAtHidingBuilding> {
  static constexpr std::string_view member = "shot_at_hiding_building";
  static constexpr std::string_view written[] = {"Dropped", "Client15535Lands"};
  static constexpr int absent = 0;
};

}  // namespace skirmosim::state
