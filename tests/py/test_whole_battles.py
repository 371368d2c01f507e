"""Whole battles from Python, played to their end: the outcome, the crowns and the frame agree."""

import random

import pytest

from conftest import SLOTS, START, deck, entity_rows, frame
from skirmosim import Battle
from test_battle_sweep import TICKS, check_invariants, legal_commands, random_battle

DECK = ["Knight", "Giant", "Archer", "Goblins", "Cannon", "Fireball", "Arrows", "Mirror"]


def tower_hp(b):
    """The towers' hitpoints by side and slot (king, left, right), as the frame shows them."""
    hp = [[0, 0, 0], [0, 0, 0]]
    for e in entity_rows(frame(b)):
        if e["tower_slot"] != -1:
            hp[e["team"]][e["tower_slot"]] = e["hp"]
    return hp


def check_outcome(f):
    crowns = [p["crowns"] for p in f["players"]]
    assert f["game_over"] and f["winner"] in (0, 1, 2)
    if crowns[0] != crowns[1]:
        assert f["winner"] == (0 if crowns[0] > crowns[1] else 1)
    # Three crowns end a battle at once: the king is down and the winner holds all of them.
    if 3 in crowns:
        assert f["winner"] == crowns.index(3)
    return crowns


def test_a_lone_weak_princess_tower_falls_to_the_tiebreak_and_blue_wins(ids):
    b = Battle(None, SLOTS)
    args = dict(seed=3, decks=[deck(ids, DECK)] * 2, shuffle=0, start_tick=START,
                elixir_milli=None, spawns=[])
    b.reset(tower_hp=None, **args)
    hp = tower_hp(b)
    hp[1][1] = 100
    b.reset(tower_hp=hp, **args)
    b.step([], 1_000_000)
    f = frame(b)
    assert check_outcome(f) == [1, 0]
    assert f["winner"] == 0
    assert not any(e["team"] == 1 and e["tower_slot"] == 1 for e in entity_rows(f))


def scripted(ids, blue, red, seed):
    """Both sides play their hands in turn at fixed points until the battle ends."""
    b = Battle(None, SLOTS)
    b.reset(seed=seed, decks=[deck(ids, blue), deck(ids, red)], shuffle=0, start_tick=START,
            elixir_milli=None, tower_hp=None, spawns=[])
    lanes = [(81000, 180000), (243000, 180000)], [(81000, 400000), (243000, 400000)]
    turn = 0
    while not frame(b)["game_over"]:
        cmds = []
        for team in (0, 1):
            at = lanes[team][turn % 2]
            for slot in range(4):
                if b.check_deploy(team, slot, *at) == 0:
                    cmds.append((team, slot, *at))
                    break
        b.step(cmds, 20)
        turn += 1
        assert turn < 2000
    return b


@pytest.mark.parametrize("blue, red, seed", [
    (DECK, ["Knight", "Mirror", "Zap", "Arrows", "Cannon", "Goblins", "Archer", "Fireball"], 1),
    (["Giant", "Witch", "Fireball", "Zap", "Knight", "Archer", "Cannon", "Arrows"], DECK, 2),
])
def test_scripted_battles_are_decided_and_the_frame_agrees(ids, blue, red, seed):
    b = scripted(ids, blue, red, seed)
    f = frame(b)
    crowns = check_outcome(f)
    standing = [sum(1 for e in entity_rows(f) if e["team"] == side and e["tower_slot"] != -1)
                for side in (0, 1)]
    # Each crown is a fallen tower of the other side (a fallen king takes all three).
    for side in (0, 1):
        if crowns[side] < 3:
            assert standing[1 - side] == 3 - crowns[side]
    c = scripted(ids, blue, red, seed)
    assert c.state_hash() == b.state_hash()


@pytest.mark.parametrize("seed", range(6))
def test_random_battles_run_to_their_end_identically(seed, ids):
    roster = sorted(ids.values())
    names = {i: n for n, i in ids.items()}

    def run():
        b, rng = random_battle(seed, roster)
        hashes = []
        while not frame(b)["game_over"]:
            tick = frame(b)["tick"]
            b.step(legal_commands(b, rng), TICKS)
            check_invariants(frame(b), tick, names)
            hashes.append(b.state_hash())
            assert len(hashes) < 2000
        check_outcome(frame(b))
        return hashes

    assert run() == run()
