// The hero, command and mechanic run sections of the state hash, and the client random value.
#include <variant>

#include "state/snapshot/sections.hpp"

namespace skirmosim::state::snapshot {

namespace {

// The binding lists the members of HeroUnit, so a new one stops the build here. The first three
// are fed plainly, the rest only when set.
void hero_unit(Feed& f, const HeroUnit& h) {
  const auto& [id, spent, casting, recharge_at, uses, superseded] = h;
  f.id(id);
  f.flag(spent);
  f.flag(casting);
  // Zero writes nothing, so the tags tell the optional numbers apart: recharge_at 0 with uses 2
  // gives USES and 2, while recharge_at 2 with uses 0 gives RCHG and 2.
  if (recharge_at != 0) {
    f.tag(tag_of("RCHG"));
    f.u32(recharge_at);
  }
  if (uses != 0) {
    f.tag(tag_of("USES"));
    f.wide(uses);
  }
  if (superseded) f.tag(tag_of("SUPR"));
}

void command(Feed& f, const PendingCommand& c) {
  const auto& [team, accepted, due, cost, kind] = c;
  f.wide(team);
  f.u32(accepted);
  f.u32(due);
  f.i32(cost);
  // The number 1 or 2 goes in before the payload, so a deploy and an ability cannot be taken for
  // one another.
  if (const CommandKind::Deploy* d = kind.as_deploy()) {
    const auto& [card, pos] = *d;
    f.u32(1);
    f.wide(card);
    f.point(pos);
  } else {
    // Anything that is not a deploy is read as an ability, without a test of the pointer. A third
    // kind of command needs its own branch and its own number before this one.
    const auto& [button] = *kind.as_ability();
    f.u32(2);
    f.u32(static_cast<std::uint32_t>(button));
  }
}

void chain(Feed& f, const ChainRun& c) {
  const auto& [id, phase, mark, target, hit, left, aim] = c;
  f.id(id);
  f.wide(phase);
  f.u32(mark);
  f.flagged_id(target);
  ids(f, hit);
  f.i32(left);
  // The aim comes last and under a tag, so a chain without one ends at left.
  if (aim) {
    f.tag(tag_of("AIM1"));
    f.point(*aim);
  }
}

void throw_run(Feed& f, const ThrowRun& t) {
  const auto& [hero, team, card, level, seek_at, target, appear_at, flying, pos, aim, frac, moves] =
      t;
  f.id(hero);
  f.wide(team);
  f.wide(card);
  f.i32(level);
  f.u32(seek_at);
  f.flagged_id(target);
  f.u32(appear_at);
  f.flag(flying);
  f.point(pos);
  f.point(aim);
  f.point(frac);
  f.u32(moves);
}

void slap(Feed& f, const SlapRun& r) {
  const auto& [id, phase, target, mark, dir, tried] = r;
  f.id(id);
  f.wide(phase);
  f.flagged_id(target);
  f.u32(mark);
  f.i32(dir);
  ids(f, tried);
}

// Both lists share one tag, and both counts are written even when one is 0. No areas and two
// taunted units gives 0, then 2 and the two rows, which keeps the lists apart.
void taunts(Feed& f, const TauntBoard& b) {
  const auto& [areas, taunted] = b;
  f.tag(tag_of("TAUN"));
  f.count(areas.size());
  for (const TauntRun& r : areas) {
    const auto& [by, made, taken] = r;
    f.id(by);
    f.u32(made);
    ids(f, taken);
  }
  f.count(taunted.size());
  for (const Taunted& t : taunted) {
    const auto& [victim, by, until] = t;
    f.id(victim);
    f.id(by);
    f.u32(until);
  }
}

void fall(Feed& f, const FallRun& r) {
  const auto& [id, card, land_at] = r;
  f.id(id);
  f.wide(card);
  f.plus_one(land_at);
}

void quest(Feed& f, const QuestRun& r) {
  const auto& [id, born, filled_ms, stack, resets, stopped] = r;
  f.id(id);
  f.u32(born);
  f.i32(filled_ms);
  f.i32(stack);
  f.i32(resets);
  f.flag(stopped);
}

void lift(Feed& f, const LiftRun& r) {
  const auto& [id, fired, ground] = r;
  f.id(id);
  f.u32(fired);
  f.wide(ground);
}

void spin(Feed& f, const SpinRun& r) {
  const auto& [id, fired, pending, began, chaining, target, reached, left, blows] = r;
  f.id(id);
  f.u32(fired);
  f.flag(pending);
  // The flag separates a spin that has not begun from one that began at 0: the first writes false
  // alone, the second true and 0.
  f.flag(began.has_value());
  if (began) f.u32(*began);
  f.flag(chaining);
  f.flagged_id(target);
  ids(f, reached);
  f.i32(left);
  f.u32(blows);
}

}  // namespace

// The sections go in a fixed order that is part of the hash, so a new one changes the hash of any
// battle for which it writes something.
void feed_hero_runs(Feed& f, const BattleState& s) {
  tagged(f, "CHRG", s.hero_units, [&](const HeroUnit& r) { hero_unit(f, r); });
  tagged(f, "CMDQ", s.commands, [&](const PendingCommand& r) { command(f, r); });
  // An empty list writes neither tag nor count, so a battle without deflects hashes as if this
  // section did not exist.
  if (!s.deflects.empty()) {
    f.tag(tag_of("DFLC"));
    f.count(s.deflects.size());
    for (const auto& [id, until] : s.deflects) {
      f.id(id);
      f.u32(until);
    }
  }
  if (!s.ladder_asks.empty()) {
    f.tag(tag_of("LADR"));
    f.count(s.ladder_asks.size());
    for (const auto& [who, other, flag] : s.ladder_asks) {
      f.id(who);
      // A 1 or 0 says whether an id follows, so the flag after it cannot be mistaken for part of
      // the id.
      f.u32(other ? 1 : 0);
      if (other) f.id(*other);
      f.wide(flag);
    }
  }
  tagged(f, "CHNS", s.chains, [&](const ChainRun& r) { chain(f, r); });
  tagged(f, "THRW", s.throws, [&](const ThrowRun& r) { throw_run(f, r); });
  // Binding the single member makes the build fail if the struct gains a second one.
  const auto& [slap_runs] = s.slaps;
  tagged(f, "SLAP", slap_runs, [&](const SlapRun& r) { slap(f, r); });
}

void feed_client_rng(Feed& f, const BattleState& s) {
  // A battle without this generator adds nothing, not even the tag.
  if (!s.client_rng) return;
  const auto& [state] = *s.client_rng;
  f.tag(tag_of("XRS1"));
  f.u32(state);
}

void feed_unit_runs(Feed& f, const BattleState& s) {
  // Both lists must be empty for the section to be left out; taunts itself writes its tag
  // unconditionally.
  if (!s.taunts.areas.empty() || !s.taunts.taunted.empty()) taunts(f, s.taunts);
  tagged(f, "FALL", s.falls, [&](const FallRun& r) { fall(f, r); });
  tagged(f, "QUES", s.quests, [&](const QuestRun& r) { quest(f, r); });
  tagged(f, "LIFT", s.lifts, [&](const LiftRun& r) { lift(f, r); });
  tagged(f, "SPIN", s.spins, [&](const SpinRun& r) { spin(f, r); });
}

}  // namespace skirmosim::state::snapshot
