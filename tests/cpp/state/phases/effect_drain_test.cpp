/*
 * Queues stuns, buffs, groundings, pushes, displacements, enchantments and hooks in the effect
 * buffer and checks what the drain makes of them. Most tests build a small battlefield, write a
 * list straight into the buffer, call apply_effects and read the result from the entity table,
 * which is indexed by slot. The queued effects name their unit by id, so an entry can outlive the
 * unit it was meant for. Two tests reach the drain through the Resolve phase, the Path step or a
 * real attack instead. The last test calls the buff landing directly, without the buffer.
 */
#include <gtest/gtest.h>

#include <functional>

#include "../../combat/combat_field.hpp"
#include "state/phases/effects.hpp"

namespace effect_drain_test {

namespace {

using namespace combat_test;

// Leaves reach_hidden at its default, so a test that wants to hit a hidden unit has to set it
// afterwards.
BuffHit buff_on(EntityId id, std::uint16_t row, std::int32_t ms) {
  BuffHit b;
  b.target = id;
  b.buff = row;
  b.time_ms = ms;
  return b;
}

// The entity table is copied and compared whole, so a change to a field that no other test looks
// at would show here too.
TEST(EffectDrain, AnEmptyBufferChangesNothing) {
  Field f;
  f.put(Team::Blue, Field::at(), f.melee);
  const Entities before = f.s.ents;
  f.s.apply_effects();
  EXPECT_EQ(f.s.ents, before);
  EXPECT_TRUE(f.s.effects.empty());
}

// The Resolve phase and the Path step each drain what was queued before them, whatever kind of
// effect it is; only an empty buffer is passed over.
TEST(EffectDrain, TheResolvePhaseAndThePathStepDrainTheQueue) {
  // The queue step gets the unit's id, as the effects store it, while the check gets the slot
  // index, as the table columns are read.
  struct Case {
    const char* what;
    std::function<void(Field&, EntityId)> queue;
    std::function<bool(const Field&, std::uint32_t)> landed;
  } cases[] = {
      {"a stun", [](Field& f, EntityId id) { f.s.effects.stuns = {{id, 500}}; },
       [](const Field& f, std::uint32_t u) { return f.s.ents.stun_ms[u] > 0; }},
      {"a buff", [](Field& f, EntityId id) { f.s.effects.buffs = {buff_on(id, f.rage, 800)}; },
       [](const Field& f, std::uint32_t u) { return !f.s.ents.buffs_of(u)[0].empty(); }},
      {"a grounding", [](Field& f, EntityId id) { f.s.effects.grounds = {{id, 700}}; },
       [](const Field& f, std::uint32_t u) { return f.s.ents.grounded_ms[u] > 0; }},
  };
  // Three effects times two entry points give six runs, each on a new field. An effect kind
  // missing from the test for an empty buffer would stay queued and fail both checks of its case.
  for (const Case& c : cases) {
    for (const bool path : {false, true}) {
      SCOPED_TRACE(::testing::Message()
                   << c.what << (path ? " before the Path step" : " before Resolve"));
      Field f;
      const std::uint32_t u = f.put(Team::Red, Field::at(), f.melee);
      c.queue(f, f.s.ents.id_of(u));
      if (path)
        f.s.run_phase(Phase::Path);
      else
        f.s.phase_resolve();
      EXPECT_TRUE(c.landed(f, u));
      EXPECT_TRUE(f.s.effects.empty());
    }
  }
}

// The two stuns differ in length and the longer one comes second: 1200 shows that the times are
// neither added to 1700 nor settled by the first entry. The freeze buff is queued beside them
// because a full stop has the same side effects on target and charge, which must not be applied in
// a way that spoils the paused attack.
TEST(EffectDrain, StunsAndFullStopBuffsLandOnceWithTheLongestTime) {
  Field f;
  const std::uint32_t u = f.put(Team::Red, Field::at(), f.melee);
  const EntityId id = f.s.ents.id_of(u);
  f.s.ents.target[u] = f.s.ents.id_of(f.put(Team::Blue, Field::at(0, 18000), f.melee));
  f.s.ents.attack_phase[u] = AttackPhase::Windup;
  f.s.ents.attack_ms[u] = 400;
  f.s.ents.charged[u] = true;
  f.s.effects.stuns = {{id, 500}, {id, 1200}};
  f.s.effects.buffs = {buff_on(id, f.freeze, 800)};
  f.s.apply_effects();
  EXPECT_EQ(f.s.ents.stun_ms[u], 1200);
  // Shipped: the target is cleared, the attack paused, the charge lost.
  EXPECT_FALSE(f.s.ents.target[u]);
  EXPECT_TRUE(f.s.ents.retarget_on_resume[u]);
  // A pause keeps the 400 ms already on the attack clock. A displacement or an accepted push sets
  // the attack back instead, as the knock tests show.
  EXPECT_EQ(f.s.ents.attack_ms[u], 400);
  EXPECT_FALSE(f.s.ents.charged[u]);
  // A slot stores the buff row plus one, so that 0 can stand for an empty slot.
  EXPECT_EQ(f.s.ents.buffs_of(u)[0].id, f.freeze + 1);
  EXPECT_TRUE(f.s.effects.empty());
}

// Six entries are traced through the landing. Mark takes the first slot for 1000 ms and rage the
// second; the later mark of 600 ms finds its own slot again and does not shorten it. On the hidden
// building rage is refused and the mark with reach_hidden lands. The last entry has the right slot
// but the next generation, so weaken reaches nobody and the third slot stays empty.
TEST(EffectDrain, BuffsRefreshTheirRowsSlotAndRespectTheLandingTest) {
  Field f;
  const std::uint32_t u = f.put(Team::Red, Field::at(), f.melee);
  const std::uint32_t hidden =
      f.put(Team::Red, Field::at(40000), f.melee, 1000, EntityKind::Building);
  f.s.ents.hide[hidden] = HideState::Hidden;
  const EntityId id = f.s.ents.id_of(u), hid = f.s.ents.id_of(hidden);
  BuffHit reach = buff_on(hid, f.mark, 700);
  // This flag is the one difference that matters between the entry that lands on the hidden
  // building and the rage that does not.
  reach.reach_hidden = true;
  f.s.effects.buffs = {buff_on(id, f.mark, 1000),
                       buff_on(id, f.rage, 300),
                       buff_on(id, f.mark, 600),
                       buff_on(hid, f.rage, 900),
                       reach,
                       buff_on({u, id.generation + 1}, f.weaken, 50)};
  f.s.apply_effects();
  const auto slots = f.s.ents.buffs_of(u);
  EXPECT_EQ(slots[0].id, f.mark + 1);
  EXPECT_EQ(slots[0].ms, 1000);  // refreshed to the longer time
  EXPECT_EQ(slots[0].pulse_ms, 500);
  EXPECT_EQ(slots[1].id, f.rage + 1);
  EXPECT_TRUE(slots[2].empty());
  EXPECT_EQ(f.s.ents.buffs_of(hidden)[0].id, f.mark + 1);
  EXPECT_TRUE(f.s.ents.buffs_of(hidden)[1].empty());
}

// Displacements move the unit inside the drain itself: 100 on x from one entry and 50 on y from
// the other end at (100, 50). The windup goes back to Idle with its clock at 0. The calibration is
// pinned because the knock laws decide how far and how often a unit is moved.
TEST(EffectDrain, DisplacementsAddUpAndResetTheAttackOnce) {
  Start st;
  st.calib.knock_law = KnockLaw::FixedDistance;
  st.calib.knock_stacking = KnockStacking{};
  st.calib.attack_pushback = AttackPushback::None;
  Field f(st);
  const std::uint32_t u = f.put(Team::Red, Field::at(), f.melee);
  const EntityId id = f.s.ents.id_of(u);
  f.s.ents.attack_phase[u] = AttackPhase::Windup;
  f.s.ents.attack_ms[u] = 300;
  f.s.effects.knocks = {knock::Displacement{id, {100, 0}}, knock::Displacement{id, {0, 50}}};
  f.s.apply_effects();
  EXPECT_EQ(f.s.ents.pos[u], Field::at(100, 50));
  EXPECT_EQ(f.s.ents.attack_phase[u], AttackPhase::Idle);
  EXPECT_EQ(f.s.ents.attack_ms[u], 0);
}

// Unlike displacements, pushes do not add up. The first one in the list starts the ladder and
// fixes its target; while it runs, later pushes are refused, whether they come in the same drain
// or in the next one.
TEST(EffectDrain, ASecondPushInOneDrainDoesNothingAndARefusedPushResetsNothing) {
  Field f;
  const std::uint32_t u = f.put(Team::Red, Field::at(), f.melee);
  const EntityId id = f.s.ents.id_of(u);
  f.s.ents.attack_phase[u] = AttackPhase::Windup;
  f.s.ents.attack_ms[u] = 300;
  // Push sources and push targets are in units of 18 subtiles, while positions are in subtiles,
  // hence the division. This source lies 50 such units below the unit, so it drives the unit
  // towards larger y. The second push below uses a source 50 above and would drive it the other
  // way.
  const Vec2 src{Field::at().x / 18, Field::at().y / 18 - 50};
  f.s.effects.knocks = {knock::Push{id, src, 500, Team::Blue, false},
                        knock::Push{id, {src.x, src.y + 100}, 900, Team::Blue, false}};
  f.s.apply_effects();
  ASSERT_TRUE(f.s.ents.push_active[u]);
  const Vec2 target = f.s.ents.push_target[u];
  EXPECT_GT(target.y, Field::at().y / 18);  // away from the first source, not the second
  EXPECT_EQ(f.s.ents.attack_phase[u], AttackPhase::Idle);
  // The ladder is running: another push is refused and leaves the attack alone.
  f.s.ents.attack_phase[u] = AttackPhase::Windup;
  f.s.ents.attack_ms[u] = 300;
  f.s.effects.knocks = {knock::Push{id, src, 500, Team::Blue, false}};
  f.s.apply_effects();
  EXPECT_EQ(f.s.ents.push_target[u], target);
  // The windup was put back by hand after the first push had cleared it. Had the refused push
  // reset the attack, this would read Idle and the clock 0.
  EXPECT_EQ(f.s.ents.attack_phase[u], AttackPhase::Windup);
  EXPECT_EQ(f.s.ents.attack_ms[u], 300);
}

// A push taken on the hit tick, after the unit has walked 900 subtiles since the tick began.
struct AtHit {
  Vec2 pos;
  std::int32_t stomp_clock;
  std::uint32_t move_ticks;
  std::int32_t avoid_offset;
};

// Plays one tick by hand: record the tick's start, optionally change the unit as a walk would,
// then drain a push. Called with walked false it gives the reference position of a unit that stood
// still, against which the laws are compared.
AtHit push_after_walk(ComboPushback law, ComboStepOffset offset, bool walked) {
  Start st;
  st.calib.combo_pushback = law;
  st.calib.combo_step_offset = offset;
  Field f(st);
  const std::uint32_t u = f.put(Team::Red, Field::at(), f.melee);
  f.s.ents.avoid_offset[u] = 100;
  // Has to come before the edits below, since it records the state that an undone move returns to.
  // Taken later, it would record the walked position.
  f.s.note_tick_start();
  if (walked) {
    f.s.ents.pos[u].y += 900;
    f.s.ents.stomp_clock[u] = 7;
    f.s.ents.move_ticks[u] = 3;
    // The walk turns the offset from 100 to 0, so a restored offset can be told from one that was
    // left as the walk made it.
    f.s.ents.avoid_offset[u] = 0;
  }
  const Vec2 src{Field::at().x / 18, Field::at().y / 18 - 50};
  f.s.effects.knocks = {knock::Push{f.s.ents.id_of(u), src, 500, Team::Blue, true}};
  f.s.apply_effects();
  EXPECT_TRUE(f.s.ents.push_active[u]);
  const Entities& e = f.s.ents;
  return {e.pos[u], e.stomp_clock[u], e.move_ticks[u], e.avoid_offset[u]};
}

// Compares three outcomes with the unit that stood still. Under the armed at hit law the position,
// the stomp clock and the move ticks return to their values at the tick's start, but the offset
// stays at the walk's 0. The shipped law keeps the walk, so its clock still reads 7. The held
// offset law also brings back the 100.
TEST(EffectDrain, APushArmedAtHitUndoesTheVictimsMoveOfTheTick) {
  using L = ComboPushback;
  using O = ComboStepOffset;
  const AtHit still = push_after_walk(L::Client15535LadderArmedAtHit, O::Unrotated, false);
  const AtHit undone = push_after_walk(L::Client15535LadderArmedAtHit, O::Unrotated, true);
  EXPECT_EQ(undone.pos, still.pos) << "the ladder starts where the tick began";
  EXPECT_EQ(undone.stomp_clock, 0);
  EXPECT_EQ(undone.move_ticks, 0u);
  EXPECT_EQ(undone.avoid_offset, 0) << "the offset stays unless the held law asks";

  const AtHit kept = push_after_walk(L::LadderFromAttackerHitTick, O::Unrotated, true);
  EXPECT_NE(kept.pos, still.pos) << "the shipped law keeps the walk";
  EXPECT_EQ(kept.stomp_clock, 7);

  const AtHit held =
      push_after_walk(L::Client15535LadderArmedAtHit, O::Client15535HeldOffset, true);
  EXPECT_EQ(held.avoid_offset, 100);
  // The standing unit had an offset of 100 as well, but under the unrotated law. The difference in
  // position therefore comes from the law and not from the number.
  EXPECT_NE(held.pos, still.pos) << "a held entry turns its first step by the offset";
}

// Two effects with a condition on their landing. Of two enchantments queued for one unit the first
// wins, so the level is 2 and not 5. A hook needs its thrower's special_on to name the victim at
// the time of the drain.
TEST(EffectDrain, EnchantmentsLandOnceAndHooksNeedTheirThrower) {
  Field f;
  CardDef en = base_row("Enchanter", CardKind::Troop, 3);
  en.enchant = card::EnchantDef{};
  en.enchant->buff_radius = 90000;
  en.enchant->finish_ms = 5000;
  const std::uint16_t er = f.db->push(en).value();
  const std::uint32_t src = f.put(Team::Blue, Field::at(), er);
  const std::uint32_t u = f.put(Team::Blue, Field::at(0, 18000), f.melee);
  const EntityId uid = f.s.ents.id_of(u), sid = f.s.ents.id_of(src);
  f.s.effects.enchants = {{uid, EnchantPayload{sid, er, 2}}, {uid, EnchantPayload{sid, er, 5}}};
  f.s.apply_effects();
  ASSERT_TRUE(f.s.ents.enchant[u]);
  EXPECT_EQ(f.s.ents.enchant[u]->level, 2);
  EXPECT_EQ(f.s.ents.enchant[u]->finish_ms, -1);
  // A hook whose thrower no longer holds its victim is dropped.
  const std::uint32_t victim = f.put(Team::Red, Field::at(0, 90000), f.melee);
  f.s.effects.hooks = {{f.s.ents.id_of(victim), uid, Field::at(0, 30000)}};
  f.s.apply_effects();
  EXPECT_FALSE(f.s.ents.hooked_by[victim]);
  // The same hook as before is queued again after this one change, so the link from thrower to
  // victim is what decides. Now the victim is moved to the hook's position and records its
  // thrower.
  f.s.ents.special_on[u] = f.s.ents.id_of(victim);
  f.s.effects.hooks = {{f.s.ents.id_of(victim), uid, Field::at(0, 30000)}};
  f.s.apply_effects();
  EXPECT_EQ(f.s.ents.hooked_by[victim], uid);
  EXPECT_EQ(f.s.ents.pos[victim], Field::at(0, 30000));
}

TEST(EffectDrain, AttacksQueueAndTheDrainLandsInItsFixedOrder) {
  // A melee attack with a buff and a combo push: the buff lands first, then the push arms its
  // ladder, whatever order the producers queued them in.
  Field f;
  f.db->row_mut(f.combo).attack_buff = BuffApply{f.mark, 2000};
  const std::uint32_t a = f.put(Team::Blue, Field::at(), f.combo);
  const std::uint32_t t = f.put(Team::Red, Field::at(0, 18000), f.melee, 100000);
  f.aim(a, t);
  // Puts the combo at the step whose hit brings a push; the size check on the knocks below depends
  // on it.
  f.s.ents.combo_ix[a] = 2;
  // Stops at the first hit, while its buff and push are still queued. The limit of 12 ends the
  // loop if the attack does not come, and the size checks then report it.
  for (int k = 0; k < 12 && f.s.dmg.hits.empty(); ++k) f.s.phase_attack_for();
  ASSERT_EQ(f.s.effects.buffs.size(), 1u);
  ASSERT_EQ(f.s.effects.knocks.size(), 1u);
  f.s.effects.stuns.emplace_back(f.s.ents.id_of(t), 100);
  const Vec2 before = f.s.ents.pos[t];
  f.s.apply_effects();
  // The combo push takes its first ladder step in the drain, away from the attacker.
  EXPECT_GT(f.s.ents.pos[t].y, before.y);
  // The attacker stands straight below the target, so the push has no sideways part.
  EXPECT_EQ(f.s.ents.pos[t].x, before.x);
  EXPECT_EQ(f.s.ents.buffs_of(t)[0].id, f.mark + 1);
  EXPECT_EQ(f.s.ents.stun_ms[t], 100);
  EXPECT_TRUE(f.s.ents.push_active[t]);
  EXPECT_TRUE(f.s.effects.empty());
}

// The result tells whether the buff took effect, which is not the same as being stored. An unknown
// row and a row on the card's ignore list give false; a full stop that finds no free slot gives
// true.
TEST(LandBuff, RefusalsAndHoldsWithFullSlots) {
  Field f;
  const std::uint32_t u = f.put(Team::Red, Field::at(), f.melee);
  const EntityId id = f.s.ents.id_of(u);
  EXPECT_FALSE(state::land_buff(f.s.ents, *f.db, f.s.calib(), u, buff_on(id, 9999, 10)));
  f.db->row_mut(f.melee).ignore_buffs = {f.freeze};
  EXPECT_FALSE(state::land_buff(f.s.ents, *f.db, f.s.calib(), u, buff_on(id, f.freeze, 10)));
  // The ignore list would refuse the freeze before the slots were looked at, so it has to be empty
  // for the case below.
  f.db->row_mut(f.melee).ignore_buffs.clear();
  for (std::uint16_t r : {f.mark, f.rage, f.weaken, f.reduce65}) f.give(u, r);
  // All four slots held: not stored, but a full stop still counts.
  EXPECT_TRUE(state::land_buff(f.s.ents, *f.db, f.s.calib(), u, buff_on(id, f.freeze, 10)));
  for (const BuffSlot& b : f.s.ents.buffs_of(u)) EXPECT_NE(b.id, f.freeze + 1);
}

}  // namespace

}  // namespace effect_drain_test
