"""Hits land: a knight at a princess tower wears it down blow by blow, and no hit is left in the
damage buffer at the end of a tick however long the battle runs."""

import json

from conftest import SLOTS, START, deck, entity_rows, frame
from skirmosim import Battle

DECK = ["Knight", "Giant", "Archer", "Goblins", "Cannon", "Fireball", "Arrows", "Mirror"]
# Red's princess tower on Blue's left lane, in tower_positions' order (king, then the lanes).
RED_LEFT = Battle.tower_positions()[1][2]


def knight_at_the_tower(ids):
    b = Battle(None, SLOTS)
    d = deck(ids, DECK)
    x, y = RED_LEFT
    b.reset(seed=3, decks=[d, d], shuffle=0, start_tick=START, elixir_milli=[0, 0],
            tower_hp=None, spawns=[(0, ids["Knight"], x, y - 60000, -1)])
    return b


def tower_hp(b):
    x, y = RED_LEFT
    return next(e["hp"] for e in entity_rows(frame(b))
                if e["team"] == 1 and (e["x"], e["y"]) == (x, y))


def buffered_hits(b):
    return len(json.loads(b.save())["dmg"]["hits"])


def test_a_knight_wears_a_princess_tower_down_blow_by_blow(ids):
    b = knight_at_the_tower(ids)
    seen = [tower_hp(b)]
    for _ in range(300):
        b.step([], 1)
        assert buffered_hits(b) == 0
        if tower_hp(b) != seen[-1]:
            seen.append(tower_hp(b))
    drops = [a - c for a, c in zip(seen, seen[1:])]
    assert len(drops) >= 3
    assert len(set(drops)) == 1 and drops[0] > 0, drops


def test_the_damage_buffer_stays_empty_over_a_long_battle(ids):
    b = Battle(None, SLOTS)
    d = deck(ids, DECK)
    b.reset(seed=11, decks=[d, d], shuffle=0, start_tick=START, elixir_milli=None, tower_hp=None,
            spawns=[])
    plays = [[(0, 0, 63000, 144000), (1, 1, 261000, 432000)], [], [(0, 2, 162000, 108000)],
             [(1, 0, 63000, 432000)]]
    for i in range(120):
        b.step(plays[i % len(plays)], 25)
        assert buffered_hits(b) == 0
