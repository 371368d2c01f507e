"""Crown towers and units take their targets as a host sees it in the frame."""

import pytest
import skirmosim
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


def projectile_rows(f):
    return [dict(zip(skirmosim.PROJECTILE_FIELDS, row)) for row in f["projectiles"]]


def test_a_troop_walking_into_a_princess_towers_range_draws_its_fire(ids):
    b = battle_with(ids, [(1, ids["Knight"], 63000, 340000, -1)])
    b.step([], 1)
    (unit,) = by_kind(frame(b), 1, 0)
    towers = by_kind(frame(b), 0, 3)
    near = min(towers, key=lambda e: abs(e["x"] - 63000))
    assert near["target_uid"] == -1, "the troop starts out of reach"
    taken = shot = None
    for tick in range(600):
        b.step([], 1)
        f = frame(b)
        tower = next(e for e in by_kind(f, 0, 3) if e["uid"] == near["uid"])
        if taken is None and tower["target_uid"] == unit["uid"]:
            (walker,) = by_kind(f, 1, 0)
            assert walker["y"] < 340000, "it walked in"
            taken = tick
        shots = [p for p in projectile_rows(f) if p["team"] == 0 and p["firer_card_id"] == -1]
        if taken is not None and shots:
            shot = shots[0]
            break
    assert taken is not None, "the tower never took the troop"
    assert shot is not None, "the tower never fired"
    assert shot["target_uid"] == unit["uid"]
