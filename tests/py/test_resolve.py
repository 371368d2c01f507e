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


def hp_drops(b, hp_of, ticks=300):
    """(tick, hitpoints) at each change of hp_of(b), with the starting hitpoints."""
    start = hp_of(b)
    seen = []
    for t in range(1, ticks + 1):
        b.step([], 1)
        assert buffered_hits(b) == 0
        hp = hp_of(b)
        if hp != (seen[-1][1] if seen else start):
            seen.append((t, hp))
    return start, seen


def test_a_knight_wears_a_princess_tower_down_blow_by_blow(ids):
    start, seen = hp_drops(knight_at_the_tower(ids), tower_hp)
    assert start == 3052
    # A blow of 204 (the knight's 80 at the top level) every 1200 ms, 24 ticks, from its first
    # swing once it stands in reach.
    assert [hp for _, hp in seen] == [3052 - 204 * k for k in range(1, 12)]
    assert [t for t, _ in seen] == [23 + 24 * k for k in range(11)]


def test_a_crown_tower_takes_the_knights_whole_blow(ids):
    # The same knight on a troop in its way: the blow is 204 there too, so the tower's share of
    # it is the whole of it.
    b = Battle(None, SLOTS)
    d = deck(ids, DECK)
    x, y = RED_LEFT
    b.reset(seed=3, decks=[d, d], shuffle=0, start_tick=START, elixir_milli=[0, 0],
            tower_hp=None, spawns=[(0, ids["Knight"], x, y - 60000, -1),
                                   (1, ids["Giant"], x, y - 40000, -1)])

    def giant_hp(b):
        return next(e["hp"] for e in entity_rows(frame(b)) if e["card_id"] == ids["Giant"])

    start, seen = hp_drops(b, giant_hp, ticks=100)
    assert [start - hp for _, hp in seen][:4] == [204, 408, 612, 816]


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
