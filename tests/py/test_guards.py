"""A champion's guard charges out past it once its button is pressed, and the battle runs on to its
end."""

import json

import pytest
import skirmosim
from conftest import SLOTS, START, entity_rows, frame
from skirmosim import Battle

FILLER = ["Knight", "Archer", "Giant", "Goblins", "Cannon", "Fireball", "Arrows", "Mirror"]


def _ids():
    rows = json.loads(Battle(None, SLOTS).catalogue_json())
    return {r[0]: i for i, r in enumerate(rows)}


IDS = _ids()
REASONS = list(skirmosim.DEPLOY_REASONS)


def started(card, form, elixir=10000):
    b = Battle(None, SLOTS)
    d = [IDS[card]] + [IDS[n] for n in FILLER if n != card][:7]
    b.reset(seed=3, decks=[d, d], shuffle=0, start_tick=START, elixir_milli=[elixir, elixir],
            tower_hp=None, spawns=[], forms=[[form] + [0] * 7, []])
    return b


def troops(b, team):
    return {e["uid"]: e for e in entity_rows(frame(b)) if e["team"] == team and e["kind"] == 0}


def run_to_end(b):
    for _ in range(40):
        if frame(b)["game_over"]:
            return
        b.step([], 500)
    pytest.fail("the battle did not end")


def test_a_pressed_guard_charges_in_long_steps_to_its_aim_and_is_let_go():
    b = started("YoungPrince", 0)
    rows = b.step([(0, 0, 162000, 126000)], 1)
    assert REASONS[rows[0][1]] == "OK"
    b.step([], 30)
    before = troops(b, 0)
    [row] = b.step([(0, 4, 0, 0)], 1)
    assert REASONS[row[1]] == "OK"
    aim = (row[3] + 4302, row[4] + 55494)  # ahead of where the hero stood
    track = []
    for _ in range(60):
        b.step([], 1)
        new = [e for u, e in troops(b, 0).items() if u not in before]
        if new:
            track.append((new[0]["x"], new[0]["y"], new[0]["stun_ticks"]))
    assert track, "no guard came"
    strides = [(b_[0] - a[0], b_[1] - a[1]) for a, b_ in zip(track, track[1:])]
    # Held still for its first seven ticks, then one stride of at most 7164 a tick to the aim.
    assert strides[:6] == [(0, 0)] * 6
    assert strides[6] != (0, 0)
    assert all(dx * dx + dy * dy <= 7164 * 7164 for dx, dy in strides if dy > 0)
    arrived = [k for k, t in enumerate(track) if t[:2] == aim]
    assert arrived, "the guard never reached its aim"
    # Held on the aim for one more tick, then it fights as an ordinary unit.
    k = arrived[0]
    assert track[k + 1][:2] == aim
    assert track[k + 3][:2] != aim and track[k + 3][2] == 0
    run_to_end(b)


def test_the_ramp_builds_its_levels_with_each_attack_and_is_lost_on_the_move():
    b = Battle(None, SLOTS)
    d = [IDS["YoungPrince"]] + [IDS[n] for n in FILLER][:7]
    # A building that does not strike back, sturdy enough for a few levels.
    b.reset(seed=3, decks=[d, d], shuffle=0, start_tick=START, elixir_milli=[10000, 10000],
            tower_hp=None, spawns=[(1, IDS["Elixir Collector"], 162000, 240000, 3000)])
    assert REASONS[b.step([(0, 0, 162000, 200000)], 1)[0][1]] == "OK"
    seen = []  # (count, grace_ms, ramp buffs, position)
    for _ in range(400):
        b.step([], 1)
        ramps = json.loads(b.save())["warps"].get("ramps", [])
        if not ramps:
            break
        [run] = ramps
        [prince] = [e for e in entity_rows(frame(b)) if e["card_id"] == IDS["YoungPrince"]]
        buffs = [name for name, _ in prince["buffs"] if name.startswith("YoungPrinceLvl")]
        seen.append((run["count"], run["grace_ms"], buffs, (prince["x"], prince["y"])))
        if len(seen) > 1 and run["count"] == 0 and seen[-2][0] > 0:
            break
    counts = [c for c, _, _, _ in seen]
    top = max(counts)
    assert top >= 6
    # One count an attack, held between attacks while standing.
    assert sorted(set(counts)) == list(range(top + 1))
    assert counts[:counts.index(top) + 1] == sorted(counts[:counts.index(top) + 1])
    buffs_at = {c: bf for c, _, bf, _ in seen}
    assert buffs_at[2] == [] and buffs_at[3] == ["YoungPrinceLvl1"]
    assert buffs_at[6] == ["YoungPrinceLvlMax"]
    # Once its target is gone it walks on, its grace runs down a tick at a time, and the ramp
    # falls back to nothing with its buff.
    moving = [g for c, g, _, _ in seen[counts.index(top):]]
    assert seen[-1][0] == 0 and seen[-1][2] == []
    assert moving[-6:] == [250, 200, 150, 100, 50, 0]
    assert len({p for _, _, _, p in seen[-6:]}) == 6


def souls_then_summon(skeletons):
    """The soul hero played among `skeletons` Red skeletons, which it kills, then pressed."""
    b = Battle(None, SLOTS)
    d = [IDS["BoneMonarch"]] + [IDS[n] for n in FILLER][:7]
    spawns = [(1, IDS["Skeletons"], 162000 + dx, 240000, -1) for dx in (-9000, 0, 9000)]
    b.reset(seed=3, decks=[d, d], shuffle=0, start_tick=START, elixir_milli=[10000, 10000],
            tower_hp=None, spawns=spawns[:skeletons])
    assert REASONS[b.step([(0, 0, 162000, 200000)], 1)[0][1]] == "OK"
    b.step([], 100)
    souls = json.loads(b.save())["warps"].get("souls", [])
    for _ in range(100):
        if REASONS[b.check_deploy(0, 4, 0, 0)] == "OK":
            break
        b.step([], 1)
    before = len(troops(b, 0))
    assert REASONS[b.step([(0, 4, 0, 0)], 1)[0][1]] == "OK"
    return b, [s["souls"] for s in souls], before


@pytest.mark.parametrize("skeletons", [0, 3])
def test_a_soul_hero_counts_the_dead_and_summons_that_many_more_on_a_ring(skeletons):
    b, souls, before = souls_then_summon(skeletons)
    # Each dying troop gives one soul.
    assert souls == ([skeletons] if skeletons else [])
    runs = []
    for _ in range(200):
        s = json.loads(b.save())
        if not s["warps"].get("soul_runs"):
            break
        [run] = s["warps"]["soul_runs"]
        runs.append((s["tick"], run, len(troops(b, 0))))
        b.step([], 1)
    [base] = {run["count"] - skeletons for _, run, _ in runs}
    assert base > 0
    n = max(base + skeletons - 1, 1)
    # The ring is shuffled on the tick after the press.
    assert runs[0][1]["order"] == [] and sorted(runs[1][1]["order"]) == list(range(n))
    # One unit at a time, evenly spaced, until the run has summoned its count.
    made = [tick for (tick, run, _), (_, nxt, _) in zip(runs, runs[1:])
            if nxt["done"] > run["done"]]
    gaps = {b_ - a for a, b_ in zip(made, made[1:])}
    assert len(gaps) == 1 and gaps.pop() > 1
    assert len(troops(b, 0)) - before == base + skeletons
