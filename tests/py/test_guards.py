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
