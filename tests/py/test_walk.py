"""Troops walk: deployed cards walk their lanes to the enemy towers and stop in range, the same
battle gives the same frames in one process and in two, debug_contact reports each troop's
contact state, and the tower queries follow the battle's tower order."""

import json
import math
import subprocess
import sys

import pytest
import skirmosim
from conftest import SLOTS, START, deck, entity_rows, frame
from skirmosim import Battle

WALKERS = ["Knight", "Giant", "Minions", "Goblins", "Barbarians", "Archer", "Valkyrie", "Bats"]
# Each side walks a lane of its own, so that no two enemy troops meet and fight on the way; its
# knight starts behind its slower giant and has to walk round it.
PLAYS = [(0, 0, 63000, 150000), (1, 0, 261000, 430000), (0, 1, 63000, 200000),
         (1, 1, 261000, 380000)]


# Towers that outlast every blow of these battles, so that the troops that reach them stay.
STURDY = [[1_000_000_000] * 3] * 2


def walking_battle(ids, plays=PLAYS, seed=5):
    b = Battle(None, SLOTS)
    d = deck(ids, WALKERS)
    b.reset(seed=seed, decks=[d, d], shuffle=0, start_tick=START, elixir_milli=[10000, 10000],
            tower_hp=STURDY, spawns=[])
    for blue, red in zip(plays[0::2][:2], plays[1::2][:2]):
        rows = b.step([blue, red], 1)
        assert [r[1] for r in rows] == [0, 0]
    return b


def troops(f):
    return [e for e in entity_rows(f) if e["tower_slot"] == -1]


def towers(f):
    return [e for e in entity_rows(f) if e["tower_slot"] != -1]


def test_deployed_troops_walk_to_the_enemy_towers_and_stop_there(ids):
    b = walking_battle(ids)
    start = {e["uid"]: (e["x"], e["y"]) for e in troops(frame(b))}
    b.step([], 500)
    settled = {e["uid"]: (e["x"], e["y"]) for e in troops(frame(b))}
    b.step([], 40)
    f = frame(b)
    assert {e["uid"]: (e["x"], e["y"]) for e in troops(f)} == settled
    for e in troops(f):
        assert (e["x"], e["y"]) != start[e["uid"]]
        enemy = [t for t in towers(f) if t["team"] != e["team"]]
        gap = min(math.dist((e["x"], e["y"]), (t["x"], t["y"])) - t["radius"] - e["radius"]
                  for t in enemy)
        assert gap <= 2 * skirmosim.SUBTILE, (e["uid"], gap)


@pytest.mark.parametrize("override", [
    None,
    {"pathfinding.ALGORITHM": '"weighted_grid_astar_community"'},
    {"pathfinding.ALGORITHM": '"lane_flow_with_local_avoidance"'},
    {"pathfinding.ALGORITHM": '"post2025_diagonal_with_lookahead"'},
    {"pathfinding.PATH_SEARCH": '"trace_fitted_astar"'},
])
def test_a_knight_with_nothing_in_sight_walks_for_the_enemy_towers(ids, override):
    b = Battle(None, SLOTS, calibration_overrides=override)
    d = deck(ids, WALKERS)
    b.reset(seed=5, decks=[d, d], shuffle=0, start_tick=START, elixir_milli=[0, 0],
            tower_hp=None, spawns=[(0, ids["Knight"], 63000, 60000, -1)])
    b.step([], 40)
    [knight] = [e for e in entity_rows(frame(b)) if e["card_id"] == ids["Knight"]]
    # Up the board toward Red's left tower, most of forty ticks' walk.
    assert knight["y"] - 60000 > 30000


def test_positions_are_integers_on_the_board_every_tick(ids):
    b = walking_battle(ids)
    for _ in range(200):
        b.step([], 2)
        for e in troops(frame(b)):
            assert isinstance(e["x"], int) and isinstance(e["y"], int)
            assert 0 <= e["x"] <= 324000 and 0 <= e["y"] <= 576000


def frames(ids, ticks):
    b = walking_battle(ids)
    out = []
    for _ in range(ticks):
        b.step([], 1)
        out.append(b.state_json())
    return out


def test_the_same_battle_gives_the_same_frame_at_every_tick(ids):
    assert frames(ids, 150) == frames(ids, 150)


def test_the_same_battle_gives_the_same_hashes_in_another_process(root, ids):
    code = (
        "import json, sys; sys.path.insert(0, %r)\n"
        "import test_walk as t, skirmosim\n"
        "rows = json.loads(skirmosim.Battle(None, t.SLOTS).catalogue_json())\n"
        "b = t.walking_battle({r[0]: i for i, r in enumerate(rows)})\n"
        "hs = []\n"
        "for _ in range(120):\n"
        "    b.step([], 1)\n"
        "    hs.append(b.state_hash())\n"
        "print(json.dumps(hs))\n"
    ) % str(root / "tests" / "py")
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True)
    b = walking_battle(ids)
    here = []
    for _ in range(120):
        b.step([], 1)
        here.append(b.state_hash())
    assert json.loads(out.stdout) == here


def test_debug_contact_lists_each_troop_with_its_contact_state(ids):
    b = walking_battle(ids)
    turned = False
    for _ in range(60):
        b.step([], 5)
        f = frame(b)
        rows = b.debug_contact()
        by_uid = {e["uid"]: e for e in troops(f)}
        assert [r[0] for r in rows] == [e["uid"] for e in troops(f)]
        for uid, offset, sx, sy, fx, fy in rows:
            assert [fx, fy] == by_uid[uid]["facing"]
            assert -200 <= offset <= 200
            turned = turned or offset != 0
            for v in ((sx, sy), (fx, fy)):
                assert v == (0, 0) or abs(math.hypot(*v) - 256) <= 2
    assert turned
    assert Battle.debug_contact.__text_signature__ == "($self)"


def test_debug_contact_needs_a_battle():
    with pytest.raises(RuntimeError, match=r"Battle\.reset\(\) has not been called"):
        Battle(None, SLOTS).debug_contact()


@pytest.mark.parametrize("slots", [SLOTS, [[2, 0, 1], [1, 2, 0]]])
def test_each_tower_row_stands_at_its_static_position(ids, slots):
    b = Battle(None, slots)
    d = deck(ids, WALKERS)
    b.reset(seed=1, decks=[d, d], shuffle=0, start_tick=START, elixir_milli=None,
            tower_hp=None, spawns=[])
    positions = Battle.tower_positions()
    rects = b.tower_no_deploy_rects()
    rows = towers(frame(b))
    for team in (0, 1):
        for k in range(3):
            [row] = [e for e in rows if e["team"] == team and e["tower_slot"] == slots[team][k]]
            assert (row["x"], row["y"]) == positions[team][k]
            x0, y0, x1, y1 = rects[team][k]
            assert ((x0 + x1) // 2, (y0 + y1) // 2) == positions[team][k]
