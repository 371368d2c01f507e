"""Evolved cards whose mechanics keep runs between ticks, each in a battle where the mechanic
shows: the evolved form comes out on the card's third play, after the deck has cycled twice."""

import json

from conftest import SLOTS, START, entity_rows, frame
from skirmosim import Battle

FILLERS = ["Zap", "Snowball", "GoblinCurse", "Skeletons", "IceSpirits", "FireSpirits", "VoltSpirit"]
RED = ["Knight", "Archer", "Giant", "Goblins", "Cannon", "Fireball", "Arrows", "Mirror"]
# Blue's back left, out of the way: each play takes the next spot, clear of the buildings before.
CORNER = [(x, y) for y in (36000, 72000) for x in range(27000, 130000, 27000)]
BRIDGE = (252000, 400000)  # Red's side of the right bridge


def play_when_able(b, team, card, at, limit=2000):
    for _ in range(limit):
        hand = frame(b)["players"][team]["hand"]
        if card in hand and b.check_deploy(team, hand.index(card), *at) == 0:
            [row] = b.step([(team, hand.index(card), *at)], 1)
            assert row[1] == 0
            return
        b.step([], 5)
    hand = frame(b)["players"][team]["hand"]
    raise AssertionError(f"never playable: {card} {at} {hand} {[b.check_deploy(team, i, *at) for i in range(4)]} {frame(b)['tick']}")


def evolved(ids, name, at, fillers=FILLERS):
    """A battle in which Blue has just played the evolved form of `name` at `at`; the towers are
    strong enough that the cycling plays end nothing."""
    b = Battle(None, SLOTS)
    card = ids[name]
    b.reset(seed=3, decks=[[card] + [ids[n] for n in fillers], [ids[n] for n in RED]], shuffle=0,
            start_tick=START, elixir_milli=[10000, 10000], tower_hp=[[100000] * 3] * 2, spawns=[],
            forms=[[1] + [0] * 7, [0] * 8])
    spots = iter(CORNER * 4)
    while True:
        while card not in frame(b)["players"][0]["hand"]:
            hand = frame(b)["players"][0]["hand"]
            others = [c for c in hand if c not in (card, -1)]
            if others:
                play_when_able(b, 0, others[0], next(spots))
            else:
                b.step([], 5)
        _, plays, _, cycles = frame(b)["players"][0]["evo"][0]
        play_when_able(b, 0, card, at if plays >= cycles else next(spots))
        if plays >= cycles:
            return b


def board(b):
    return json.loads(b.save())["evo"]


def watch(b, ticks, step=5):
    for _ in range(ticks // step):
        b.step([], step)
        yield frame(b), board(b)


def test_an_evolved_cage_holds_its_captive_and_hits_it(ids):
    b = evolved(ids, "GoblinCage", (252000, 230000))
    play_when_able(b, 1, ids["Knight"], BRIDGE)
    inside = []
    for f, evo in watch(b, 600):
        if not evo["cages"]:
            break  # the cage's lifetime has run out
        [run] = evo["cages"]
        if not run["captive"] or f["tick"] <= run["grab"]:
            continue
        rows = entity_rows(f)
        # The evolved cage stands forward, the base one in the corner.
        cage = max((e for e in rows if e["kind"] == 1 and e["team"] == 0), key=lambda e: e["y"])
        knight = next((e for e in rows if e["team"] == 1 and e["card_id"] == ids["Knight"]), None)
        if knight is None:
            break
        assert knight["stun_ticks"] > 0
        if (knight["x"], knight["y"]) == (cage["x"], cage["y"]):
            inside.append(knight["hp"])
    assert len(inside) > 10
    assert inside[-1] < inside[0]


def test_an_evolved_dart_poisons_what_it_hits(ids):
    b = evolved(ids, "BlowdartGoblin", (252000, 250000))
    play_when_able(b, 1, ids["Knight"], BRIDGE)
    stacks = [max([r["stacks"] for r in evo["poisons"]], default=0) for _, evo in watch(b, 200)]
    assert max(stacks) >= 2
    assert stacks == sorted(stacks) or 0 in stacks


def test_an_evolved_hunter_throws_a_net_at_its_target(ids):
    b = evolved(ids, "Hunter", (252000, 230000))
    play_when_able(b, 1, ids["Knight"], BRIDGE)
    ready = {run["ready_at"] for _, evo in watch(b, 500) for run in evo["nets"]}
    assert len(ready) >= 2  # a launch starts the cooldown again


def test_an_evolved_knight_uppercuts_every_so_many_attacks(ids):
    b = evolved(ids, "GrandKnight", (252000, 250000))
    play_when_able(b, 1, ids["Knight"], BRIDGE)
    armed = [run for _, evo in watch(b, 600, 1) for run in evo["uppercuts"]]
    assert armed
    assert len({run["mark"] for run in armed}) >= 1
