"""Crown towers and units take their targets as a host sees it in the frame."""

import pytest
from conftest import SLOTS, START, deck, entity_rows, frame
from skirmosim import Battle

DECK = ["Knight", "Giant", "Archer", "Goblins", "Cannon", "Fireball", "Arrows", "Mirror"]


def battle_with(ids, spawns):
    b = Battle(None, SLOTS)
    d = deck(ids, DECK)
    b.reset(seed=3, decks=[d, d], shuffle=0, start_tick=START, elixir_milli=None, tower_hp=None,
            spawns=spawns)
    return b


def by_kind(f, team, kind):
    return [e for e in entity_rows(f) if e["team"] == team and e["kind"] == kind]


@pytest.mark.parametrize("card", ["Knight", "Giant"])
def test_a_princess_tower_takes_an_enemy_in_its_sight_and_the_enemy_takes_it(ids, card):
    b = battle_with(ids, [(1, ids[card], 63000, 170000, -1)])
    b.step([], 40)
    f = frame(b)
    (unit,) = by_kind(f, 1, 0)
    towers = {e["uid"]: e for e in by_kind(f, 0, 3)}
    near = min(towers.values(), key=lambda e: abs(e["x"] - 63000))
    assert near["target_uid"] == unit["uid"]
    assert unit["target_uid"] == near["uid"]


def test_units_far_from_every_enemy_hold_no_target(ids):
    b = battle_with(ids, [(0, ids["Knight"], 162000, 200000, -1)])
    b.step([], 40)
    assert all(e["target_uid"] == -1 for e in entity_rows(frame(b)))
