"""Spell cards played from Python through step: who they hit, and how often."""

import json

import pytest

from conftest import SLOTS, START, deck, entity_rows, frame
from skirmosim import Battle

X, Y = 162000, 400000
OTHERS = ["Knight", "Giant", "Archer", "Goblins", "Cannon", "Mirror", "Fireball", "Arrows", "Zap"]


def cast(ids, spell, knights, ticks):
    """A battle with Knights put down at (team, x, y), the spell played by Blue at (X, Y), and
    the hitpoints of every Knight per tick."""
    b = Battle(None, SLOTS)
    d = deck(ids, [spell] + [n for n in OTHERS if n != spell][:7])
    b.reset(seed=5, decks=[d, d], shuffle=0, start_tick=START, elixir_milli=[10000, 10000],
            tower_hp=None, spawns=[(t, ids["Knight"], x, y, -1) for t, x, y in knights])
    hand = frame(b)["players"][0]["hand"]
    slot = hand.index(ids[spell])
    uids = [next(e["uid"] for e in entity_rows(frame(b))
                 if (e["team"], e["x"], e["y"]) == k) for k in knights]
    start = {e["uid"]: e["hp"] for e in entity_rows(frame(b))}
    seen = [[start[u] for u in uids]]
    for t in range(ticks):
        rows = b.step([(0, slot, X, Y)] if t == 0 else [], 1)
        assert t > 0 or rows[0][1] == 0
        hp = {e["uid"]: e["hp"] for e in entity_rows(frame(b))}
        seen.append([hp.get(u) for u in uids])
    return seen


def drops(seen, k):
    """The hitpoint drops of unit k, in order."""
    hps = [row[k] for row in seen]
    return [a - c for a, c in zip(hps, hps[1:]) if a != c]


@pytest.mark.parametrize("spell, knights, victims, hits", [
    ("Fireball", [(1, X, Y), (1, X + 60000, Y)], [0], 1),
    ("Zap", [(1, X, Y), (0, X + 9000, Y)], [0], 1),
    ("Arrows", [(1, X, Y), (1, X + 50000, Y)], [0, 1], 3),
])
def test_a_spell_hits_the_units_in_its_reach_and_no_other(ids, spell, knights, victims, hits):
    seen = cast(ids, spell, knights, 40 if spell != "Zap" else 3)
    for k in range(len(knights)):
        d = drops(seen, k)
        if k in victims:
            assert len(d) == hits and len(set(d)) == 1 and d[0] > 0, (k, d)
        else:
            assert d == [], (k, d)


def test_a_spell_on_an_empty_board_leaves_nothing_behind(ids):
    b = Battle(None, SLOTS)
    d = deck(ids, ["Zap"] + OTHERS[:7])
    b.reset(seed=5, decks=[d, d], shuffle=0, start_tick=START, elixir_milli=[10000, 10000],
            tower_hp=None, spawns=[])
    slot = frame(b)["players"][0]["hand"].index(ids["Zap"])
    b.step([(0, slot, X, Y)], 3)
    assert json.loads(b.save())["spells"] == []


def test_a_clone_over_its_own_towers_copies_troops_only_and_the_battle_saves(ids):
    b = Battle(None, SLOTS)
    d = deck(ids, ["Clone"] + OTHERS[:7])
    b.reset(seed=5, decks=[d, d], shuffle=0, start_tick=START, elixir_milli=[10000, 10000],
            tower_hp=None, spawns=[])
    towers = [e for e in entity_rows(frame(b)) if e["team"] == 0 and e["tower_slot"] != -1]
    king = next(e for e in towers if e["tower_slot"] == 0)
    knight = (0, ids["Knight"], king["x"], king["y"] + 4000, -1)
    b.reset(seed=5, decks=[d, d], shuffle=0, start_tick=START, elixir_milli=[10000, 10000],
            tower_hp=None, spawns=[knight])
    hand = frame(b)["players"][0]["hand"]
    [row] = b.step([(0, hand.index(ids["Clone"]), king["x"], king["y"])], 1)
    assert row[1] == 0
    b.step([], 10)
    rows = entity_rows(frame(b))
    assert sum(1 for e in rows if e["tower_slot"] != -1) == 6
    assert sorted(e["card_id"] for e in rows if e["tower_slot"] == -1) == [ids["Knight"]] * 2
    c = Battle(None, SLOTS)
    c.load(b.save())
    assert c.state_hash() == b.state_hash()
