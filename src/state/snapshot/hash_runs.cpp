// The hero, command and mechanic run sections of the state hash, and the client random value.
#include <variant>

#include "state/snapshot/sections.hpp"

namespace skirmosim::state::snapshot {

namespace {

void hero_units(Feed& f, const std::vector<HeroUnit>& list) {
  f.tag(tag_of("CHRG"));
  f.count(list.size());
  for (const HeroUnit& h : list) {
    const auto& [id, spent, casting, recharge_at, uses, superseded] = h;
    f.id(id);
    f.flag(spent);
    f.flag(casting);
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
}

void commands(Feed& f, const std::vector<PendingCommand>& list) {
  f.tag(tag_of("CMDQ"));
  f.count(list.size());
  for (const PendingCommand& c : list) {
    const auto& [team, accepted, due, cost, kind] = c;
    f.wide(team);
    f.u32(accepted);
    f.u32(due);
    f.i32(cost);
    if (const CommandKind::Deploy* d = kind.as_deploy()) {
      const auto& [card, pos] = *d;
      f.u32(1);
      f.wide(card);
      f.point(pos);
    } else {
      const auto& [button] = *kind.as_ability();
      f.u32(2);
      f.u32(static_cast<std::uint32_t>(button));
    }
  }
}

void chains(Feed& f, const std::vector<ChainRun>& list) {
  f.tag(tag_of("CHNS"));
  f.count(list.size());
  for (const ChainRun& c : list) {
    const auto& [id, phase, mark, target, hit, left, aim] = c;
    f.id(id);
    f.wide(phase);
    f.u32(mark);
    f.flagged_id(target);
    ids(f, hit);
    f.i32(left);
    if (aim) {
      f.tag(tag_of("AIM1"));
      f.point(*aim);
    }
  }
}

void throws(Feed& f, const std::vector<ThrowRun>& list) {
  f.tag(tag_of("THRW"));
  f.count(list.size());
  for (const ThrowRun& t : list) {
    const auto& [hero, team, card, level, seek_at, target, appear_at, flying, pos, aim, frac,
                 moves] = t;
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
}

void slaps(Feed& f, const std::vector<SlapRun>& list) {
  f.tag(tag_of("SLAP"));
  f.count(list.size());
  for (const SlapRun& r : list) {
    const auto& [id, phase, target, mark, dir, tried] = r;
    f.id(id);
    f.wide(phase);
    f.flagged_id(target);
    f.u32(mark);
    f.i32(dir);
    ids(f, tried);
  }
}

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

void falls(Feed& f, const std::vector<FallRun>& list) {
  f.tag(tag_of("FALL"));
  f.count(list.size());
  for (const FallRun& r : list) {
    const auto& [id, card, land_at] = r;
    f.id(id);
    f.wide(card);
    f.plus_one(land_at);
  }
}

void quests(Feed& f, const std::vector<QuestRun>& list) {
  f.tag(tag_of("QUES"));
  f.count(list.size());
  for (const QuestRun& r : list) {
    const auto& [id, born, filled_ms, stack, resets, stopped] = r;
    f.id(id);
    f.u32(born);
    f.i32(filled_ms);
    f.i32(stack);
    f.i32(resets);
    f.flag(stopped);
  }
}

void lifts(Feed& f, const std::vector<LiftRun>& list) {
  f.tag(tag_of("LIFT"));
  f.count(list.size());
  for (const LiftRun& r : list) {
    const auto& [id, fired, ground] = r;
    f.id(id);
    f.u32(fired);
    f.wide(ground);
  }
}

void spins(Feed& f, const std::vector<SpinRun>& list) {
  f.tag(tag_of("SPIN"));
  f.count(list.size());
  for (const SpinRun& r : list) {
    const auto& [id, fired, pending, began, chaining, target, reached, left, blows] = r;
    f.id(id);
    f.u32(fired);
    f.flag(pending);
    f.flag(began.has_value());
    if (began) f.u32(*began);
    f.flag(chaining);
    f.flagged_id(target);
    ids(f, reached);
    f.i32(left);
    f.u32(blows);
  }
}

}  // namespace

void feed_hero_runs(Feed& f, const BattleState& s) {
  if (!s.hero_units.empty()) hero_units(f, s.hero_units);
  if (!s.commands.empty()) commands(f, s.commands);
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
      f.u32(other ? 1 : 0);
      if (other) f.id(*other);
      f.wide(flag);
    }
  }
  if (!s.chains.empty()) chains(f, s.chains);
  if (!s.throws.empty()) throws(f, s.throws);
  const auto& [slap_runs] = s.slaps;
  if (!slap_runs.empty()) slaps(f, slap_runs);
}

void feed_client_rng(Feed& f, const BattleState& s) {
  if (!s.client_rng) return;
  const auto& [state] = *s.client_rng;
  f.tag(tag_of("XRS1"));
  f.u32(state);
}

void feed_unit_runs(Feed& f, const BattleState& s) {
  if (!s.taunts.areas.empty() || !s.taunts.taunted.empty()) taunts(f, s.taunts);
  if (!s.falls.empty()) falls(f, s.falls);
  if (!s.quests.empty()) quests(f, s.quests);
  if (!s.lifts.empty()) lifts(f, s.lifts);
  if (!s.spins.empty()) spins(f, s.spins);
}

}  // namespace skirmosim::state::snapshot
