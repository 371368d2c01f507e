// The warp board, the evolution board and the scheduled actions of the state hash.
#include <variant>

#include "state/snapshot/sections.hpp"

namespace skirmosim::state::snapshot {

namespace {

// A unit and its tick take twelve bytes: index, generation and tick, four each. feed_evo_board
// hands this one encoder to several of its lists, so a change here changes the bytes of all of
// them.
void unit_tick(Feed& f, const UnitTick& u) {
  f.id(u.first);
  f.u32(u.second);
}

void soul_run(Feed& f, const SoulRun& r) {
  // The binding has to name exactly as many members as the record holds, so a member added to
  // SoulRun stops the build here until it is fed or marked as left out. The other encoders that
  // bind a whole record rely on the same check.
  const auto& [id, team, card, level, made, at, count, done, order] = r;
  f.id(id);
  f.wide(team);
  f.wide(card);
  f.i32(level);
  f.u32(made);
  f.point(at);
  f.i32(count);
  f.i32(done);
  counted(f, order, [&](std::uint8_t b) { f.wide(b); });
}

// The two optional members are encoded differently. The guard is led by a one-byte presence flag,
// while arrived has none: plus_one feeds 0 for no arrival and the value plus one otherwise, so an
// arrival at tick 0 feeds 1 and stays apart from none.
void guard_run(Feed& f, const GuardRun& r) {
  const auto& [team, card, level, made, from, guard, born, arrived, hit] = r;
  f.wide(team);
  f.wide(card);
  f.i32(level);
  f.u32(made);
  f.point(from);
  f.flagged_id(guard);
  f.u32(born);
  f.plus_one(arrived);
  ids(f, hit);
}

// Both optional ticks fill four bytes whether set or not, so a record always has 40 bytes: two ids
// of eight and six words of four.
void tomb_run(Feed& f, const TombRun& r) {
  const auto& [team, form, tomb, monster, made, pressed, tomb_gone, reset] = r;
  f.wide(team);
  f.wide(form);
  f.id(tomb);
  f.id(monster);
  f.u32(made);
  f.plus_one(pressed);
  f.plus_one(tomb_gone);
  f.wide(reset);
}

// The team is bound only to complete the member list. Two runs that differ in nothing else feed
// the same bytes.
void poison_run(Feed& f, const PoisonRun& r) {
  const auto& [target, team /* not fed */, card, level, stacks, next_spawn, until, hits] = r;
  f.id(target);
  f.wide(card);
  f.i32(level);
  f.u32(stacks);
  f.u32(next_spawn);
  // An unset until feeds 0xFFFFFFFF, which leaves 0 free to stand for a real value of 0.
  f.minus_one(until);
  counted(f, hits, [&](const PoisonHit& h) {
    const auto& [pick_at, due, damage, pos, victims] = h;
    f.u32(pick_at);
    f.u32(due);
    f.i32(damage);
    f.point(pos);
    ids(f, victims);
  });
}

void furnace_run(Feed& f, const FurnaceRun& r) {
  const auto& [id, team, card, level, seq, at, attacking, moving, quick, next, first, right,
               hold_until, launches, landings] = r;
  f.id(id);
  f.wide(team);
  f.wide(card);
  f.i32(level);
  f.u32(seq);
  f.point(at);
  // Four booleans share one word, each with a bit of its own, so no two combinations give the same
  // number: attacking with first is 1 + 4 = 5, quick with right is 2 + 8 = 10. moving sits among
  // them in the record but is not part of the mask; it follows as its own word.
  f.u32((attacking ? 1u : 0u) + (quick ? 2u : 0u) + (first ? 4u : 0u) + (right ? 8u : 0u));
  f.u32(moving);
  f.u32(next);
  f.u32(hold_until);
  counted(f, launches, [&](const auto& l) {
    f.u32(l.first);
    f.wide(l.second);
  });
  counted(f, landings, [&](const auto& l) {
    f.u32(l.first);
    f.point(l.second);
  });
}

}  // namespace

// The lists go in by an order of this function's own, not by member order: sieges stand fourth in
// the board but are fed after the flags. The digest depends on the order, so moving a block
// changes the hash of a battle that fills both that list and one it passes.
void feed_warp_board(Feed& f, const WarpBoard& w) {
  const auto& [runs, strikes, magic, sieges, rerolls, tethers, ramps, guards, flags, flag_plays,
               dismounts, tombs, lanes, souls, soul_runs, ramps_walked /* not fed */] = w;
  // A walk mark names the unit of a ramp run, so a board with marks is never empty.
  if (w == WarpBoard{}) return;
  // tag_of puts the first letter in the highest byte and the feed writes the lowest byte first, so
  // this tag enters the stream as P, R, A, W. An empty board has returned by now and adds no bytes
  // at all.
  f.tag(tag_of("WARP"));
  counted(f, runs, [&](const WarpRun& r) {
    const auto& [id, target, made, step, moves, arrived] = r;
    f.id(id);
    f.id(target);
    f.u32(made);
    f.i32(step);
    f.u32(moves);
    f.flag(arrived);
  });
  counted(f, strikes, [&](const StrikeRun& r) {
    const auto& [id, until, crown_from] = r;
    f.id(id);
    f.u32(until);
    f.plus_one(crown_from);
  });
  // This list carries no tag. Empty, it leaves nothing behind, not even a zero count; filled, it
  // follows the strikes directly.
  if (!magic.empty()) {
    counted(f, magic, [&](const MagicRun& r) {
      const auto& [id, team, card, made] = r;
      f.id(id);
      f.wide(team);
      f.wide(card);
      f.u32(made);
    });
  }
  tagged(f, "RERL", rerolls, [&](const RerollRun& r) {
    const auto& [id, card, level, made, start] = r;
    f.id(id);
    f.wide(card);
    f.i32(level);
    f.u32(made);
    // The presence mark is a whole word here, where flagged_point writes a single byte. Using that
    // helper instead would shorten the record by three bytes and change the hash.
    f.u32(start ? 1 : 0);
    if (start) f.point(*start);
  });
  tagged(f, "TETH", tethers, [&](const TetherRun& r) {
    const auto& [doctor, monster, card, level, first] = r;
    f.id(doctor);
    f.id(monster);
    f.wide(card);
    f.i32(level);
    f.u32(first);
  });
  tagged(f, "RAMP", ramps, [&](const RampRun& r) {
    const auto& [id, count, grace_ms, at] = r;
    f.id(id);
    f.wide(count);
    f.i32(grace_ms);
    f.point(at);
  });
  tagged(f, "GUAR", guards, [&](const GuardRun& r) { guard_run(f, r); });
  // Two lists share one tag, and both are fed as soon as either has an entry, so the second always
  // stands in a known place after the first.
  if (!flags.empty() || !flag_plays.empty()) {
    f.tag(tag_of("FLAG"));
    counted(f, flags, [&](const FlagRun& r) {
      const auto& [id, form, made, trigger] = r;
      f.id(id);
      f.wide(form);
      f.u32(made);
      f.plus_one(trigger);
    });
    counted(f, flag_plays, [&](const auto& p) {
      const auto& [team, form, at] = p;
      f.wide(team);
      f.wide(form);
      f.u32(at);
    });
  }
  tagged(f, "SEGE", sieges, [&](const SiegeRun& r) {
    const auto& [id, form, made] = r;
    f.id(id);
    f.wide(form);
    f.u32(made);
  });
  tagged(f, "TOMB", tombs, [&](const TombRun& r) { tomb_run(f, r); });
  // The evolution board uses the same four letters for its own souls. There they come after EVO1,
  // here after WARP.
  if (!souls.empty() || !soul_runs.empty()) {
    f.tag(tag_of("SOUL"));
    counted(f, souls, [&](const SoulKing& k) {
      const auto& [id, count] = k;
      f.id(id);
      f.i32(count);
    });
    counted(f, soul_runs, [&](const SoulRun& r) { soul_run(f, r); });
  }
  tagged(f, "LANE", lanes, [&](const LaneRun& r) {
    const auto& [id, made] = r;
    f.id(id);
    f.u32(made);
  });
  tagged(f, "DMNT", dismounts, [&](const DismountRun& r) {
    // mount_due stays out of the hash, so two dismounts that differ only in it feed the same
    // bytes; the mount itself is fed with a presence flag.
    const auto& [id, team, card, made, at, mount, mount_due /* not fed */] = r;
    f.id(id);
    f.wide(team);
    f.wide(card);
    f.u32(made);
    f.point(at);
    f.flagged_id(mount);
  });
}

void feed_evo_board(Feed& f, const EvoBoard& e) {
  const auto& [members, hits, next_group, snipers, spears, rams, rages, stages, winds,
               attack_areas /* counts as content, never fed */, uppercut_counts, uppercuts, souls,
               witch_waves, cages, freed, spawn_gates, volleys, nets, poisons, furnaces, drills,
               armies, barrel_drops, first_hits, rings, rage_ghosts, snipe_last] = e;
  // attack_areas counts as content without being fed. A board that holds nothing else still writes
  // the EVO1 tag and the part up to next_group, so it hashes apart from an empty board, but what
  // the areas contain makes no difference.
  if (e.is_empty()) return;
  const auto unit_ticks = [&](const UnitTick& u) { unit_tick(f, u); };
  const auto one_id = [&](const EntityId& id) { f.id(id); };
  f.tag(tag_of("EVO1"));
  counted(f, members, unit_ticks);
  counted(f, hits, [&](const auto& h) {
    f.u32(h.first);
    f.u32(h.second);
  });
  f.u32(next_group);
  counted(f, snipers, [&](const auto& sn) {
    const auto& [id, ammo, on] = sn;
    f.id(id);
    f.wide(ammo);
    f.flagged_id(on);
  });
  tagged(f, "SPR1", spears, [&](const auto& sp) {
    f.id(sp.first);
    f.i32(sp.second);
  });
  tagged(f, "GHOS", first_hits, one_id);
  tagged(f, "RING", rings, [&](const RingRun& r) {
    const auto& [id, team, card, level, at, made, taken] = r;
    f.id(id);
    f.wide(team);
    f.wide(card);
    f.i32(level);
    f.point(at);
    f.u32(made);
    ids(f, taken);
  });
  tagged(f, "CAGE", cages, [&](const CageRun& r) {
    const auto& [cage, captive, grab, d0, from, free_at] = r;
    f.id(cage);
    f.flagged_id(captive);
    f.u32(grab);
    f.i32(d0);
    f.point(from);
    f.u32(free_at);
  });
  tagged(f, "FREE", freed, unit_ticks);
  tagged(f, "POIS", poisons, [&](const PoisonRun& r) { poison_run(f, r); });
  tagged(f, "FURN", furnaces, [&](const FurnaceRun& r) { furnace_run(f, r); });
  tagged(f, "SNLT", snipe_last, [&](const auto& p) {
    f.id(p.first);
    f.id(p.second);
  });
  tagged(f, "GHST", rage_ghosts, [&](const RageGhostRun& r) {
    const auto& [team, card, level, pos, made, ghost, last_in] = r;
    f.wide(team);
    f.wide(card);
    f.i32(level);
    f.point(pos);
    f.u32(made);
    f.flagged_id(ghost);
    f.u32(last_in);
  });
  tagged(f, "DRLL", drills, [&](const DrillRun& r) {
    const auto& [id, next, under_at, wave_at, wave] = r;
    f.id(id);
    f.wide(next);
    f.u32(under_at);
    f.u32(wave_at);
    f.wide(wave);
  });
  tagged(f, "NETS", nets, [&](const NetRun& r) {
    const auto& [id, ready_at, target, since, throw_at] = r;
    f.id(id);
    f.u32(ready_at);
    f.flagged_id(target);
    f.u32(since);
    // An unset throw_at takes the value 0xFFFFFFFF, so the record is equally long with and without
    // a throw.
    f.minus_one(throw_at);
  });
  tagged(f, "VOLY", volleys, unit_ticks);
  tagged(f, "GATE", spawn_gates, unit_ticks);
  tagged(f, "WITC", witch_waves, unit_ticks);
  tagged(f, "SOUL", souls, unit_ticks);
  if (!uppercut_counts.empty() || !uppercuts.empty()) {
    f.tag(tag_of("UPCT"));
    counted(f, uppercut_counts, [&](const auto& u) {
      f.id(u.first);
      f.wide(u.second);
    });
    counted(f, uppercuts, [&](const UppercutRun& r) {
      const auto& [id, mark, push, root_from, root_until, pin] = r;
      f.id(id);
      f.u32(mark);
      f.i32(push);
      f.u32(root_from);
      f.u32(root_until);
      // The pin has no presence mark, so the length of the record varies: 24 bytes without a pin,
      // 32 with one.
      if (pin) f.point(*pin);
    });
  }
  tagged(f, "BARR", barrel_drops, one_id);
  tagged(f, "ARMY", armies, [&](const ArmyMember& m) {
    const auto& [id, group, role] = m;
    f.id(id);
    f.u32(group);
    f.wide(role);
  });
  tagged(f, "WIND", winds, [&](const WindState& w) {
    const auto& [id, team, card, at, life_ms, next_ms, stay_ms] = w;
    f.id(id);
    f.wide(team);
    f.wide(card);
    f.point(at);
    f.i32(life_ms);
    f.i32(next_ms);
    // The absent mark is the bit pattern of the lowest 32-bit integer, not the 0xFFFFFFFF of
    // minus_one. A stay of -1 therefore keeps an encoding apart from no stay at all.
    f.u32(stay_ms ? static_cast<std::uint32_t>(*stay_ms) : 0x80000000u);
  });
  tagged(f, "STG1", stages, unit_ticks);
  // The rams and the rages go in together under one tag, even if only one of the two lists has
  // entries.
  if (!rams.empty() || !rages.empty()) {
    f.tag(tag_of("RAM1"));
    counted(f, rams, [&](const RamState& r) {
      const auto& [id, armed_at, struck, recoil] = r;
      f.id(id);
      f.minus_one(armed_at);
      ids(f, struck);
      f.wide(recoil);
    });
    counted(f, rages, unit_ticks);
  }
}

// An empty list adds no bytes. Otherwise the count opens the section without a section tag, and
// the entries follow in list order, so the same actions in another order give another hash.
void feed_scheduled(Feed& f, const std::vector<Scheduled>& list) {
  if (list.empty()) return;
  f.count(list.size());
  for (const Scheduled& sc : list) {
    f.i32(sc.ms);
    std::visit(
        [&](const auto& a) {
          using A = std::decay_t<decltype(a)>;
          if constexpr (std::is_same_v<A, action::Transform>) {
            const auto& [entity, into, reset_target] = a;
            // Each branch writes a tag before its members, which keeps kinds with similar members
            // apart: a damage and a buff both begin with a target.
            f.tag(tag_of("TRNS"));
            f.id(entity);
            f.wide(into);
            f.flag(reset_target);
          } else if constexpr (std::is_same_v<A, action::Damage>) {
            const auto& [target, amount, crown_pct] = a;
            f.tag(tag_of("DMGE"));
            f.id(target);
            f.i32(amount);
            f.i32(crown_pct);
          } else if constexpr (std::is_same_v<A, action::Buff>) {
            const auto& [target, buff, time_ms] = a;
            f.tag(tag_of("BUFF"));
            f.id(target);
            f.wide(buff);
            f.i32(time_ms);
          } else {
            // This branch takes whatever kind the tests above did not match. A new kind of action
            // would land here too and be held only to having five members, so it needs a branch of
            // its own before this one.
            const auto& [hero, team, cost, started, waited] = a;
            f.tag(tag_of("ABLT"));
            f.id(hero);
            f.wide(team);
            f.i32(cost);
            f.flag(started);
            // Only a set waited leaves a trace, a tag at the very end; an action that has not
            // waited ends with the started flag.
            if (waited) f.tag(tag_of("WAIT"));
          }
        },
        sc.action);
  }
}

}  // namespace skirmosim::state::snapshot
