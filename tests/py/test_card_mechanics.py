"""Evolved cards whose mechanics keep runs between ticks, each in a battle where the mechanic
shows: the evolved form comes out on the card's third play, after the deck has cycled twice."""

import json

import pytest
import skirmosim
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


def _evolved_forms():
    rows = [dict(zip(skirmosim.CATALOGUE_FIELDS, r))
            for r in json.loads(Battle(None, SLOTS).catalogue_json())]
    return sorted(r["name"] for r in rows if r["evo_cycle"])


@pytest.mark.parametrize("name", _evolved_forms())
def test_every_evolved_form_comes_out_on_its_counted_play_and_fights(ids, catalogue, name):
    """The card is played until its counter is full, then evolved: at Red's right tower when it is
    a spell, else before the right bridge with a Red knight coming over it."""
    spell = catalogue[name][1]["card_kind"] == "SPELL"
    b = Battle(None, SLOTS)
    b.reset(seed=3, decks=[[ids["Knight"]] * 8] * 2, shuffle=0, start_tick=START,
            elixir_milli=None, tower_hp=None, spawns=[])
    tower = next(e for e in entity_rows(frame(b))
                 if e["team"] == 1 and e["tower_slot"] != -1 and e["x"] > 162000 and
                 e["y"] < 500000)
    at = (tower["x"], tower["y"]) if spell else (252000, 250000)
    b = evolved(ids, name, at)
    [(_, plays, full, _)] = frame(b)["players"][0]["evo"]
    assert (plays, full) == (0, 0)  # the evolved play starts the count again
    if spell:
        before = next(e["hp"] for e in entity_rows(frame(b)) if e["uid"] == tower["uid"])
        for _ in range(30):
            b.step([], 5)
        hp = next(e["hp"] for e in entity_rows(frame(b)) if e["uid"] == tower["uid"])
        assert hp < before
        return
    play_when_able(b, 1, ids["Knight"], BRIDGE)
    red = {e["uid"] for e in entity_rows(frame(b)) if e["team"] == 1}
    fought = False
    for f, _ in watch(b, 600):
        rows = entity_rows(f)
        red |= {e["uid"] for e in rows if e["team"] == 1}
        fought = any(e["team"] == 0 and e["tower_slot"] == -1 and e["card_id"] == ids[name] and
                     e["target_uid"] in red for e in rows)
        if fought:
            break
    assert fought


def test_an_evolved_drill_dives_at_its_thresholds_and_sends_a_wave_beside_itself(ids):
    b = evolved(ids, "GoblinDrill", (243000, 420000))  # in reach of Red's right tower
    dives, waves, rises = [], [], []
    hide_was = None
    for _ in range(800):
        before = {e["uid"] for e in entity_rows(frame(b))}
        b.step([], 1)
        s = json.loads(b.save())
        if not s["evo"]["drills"]:
            if hide_was is None:
                continue  # still tunnelling
            break
        [run] = s["evo"]["drills"]
        i = run["id"]["index"]
        hide, hp, max_hp = s["ents"]["hide"][i], s["ents"]["hp"][i], s["ents"]["max_hp"][i]
        pos = s["ents"]["pos"][i]
        if run["under_at"] == s["tick"] - 1 and hide == "Hidden" and hide_was != "Hidden":
            dives.append((run["under_at"], hp * 100 // max_hp, run["wave_at"]))
        if hide == "Up" and hide_was == "Hidden":
            rises.append(s["tick"] - 1)
        new = [e for e in entity_rows(frame(b)) if e["uid"] not in before and e["team"] == 0
               and e["kind"] == 0 and e["card_id"] == ids["GoblinDrill"]]
        if new and dives and s["tick"] - 1 == dives[-1][2]:
            waves.append([(e["x"] - pos["x"], e["y"] - pos["y"]) for e in new])
        hide_was = hide
    # Two dives, each below the last threshold, each with its wave at least a tick later.
    assert len(dives) == 2 and dives[0][1] > dives[1][1]
    assert all(wave_at > under for under, _, wave_at in dives)
    # The first wave puts a unit on each side of the building, half a tile away; the second one.
    assert len(waves) == 2 and [len(w) for w in waves] == [2, 1]
    assert all(abs(abs(dx) - 9000) <= 18 and dy == 0 for w in waves for dx, dy in w)
    # Up again as long after each dive.
    assert len(rises) == 2
    assert rises[0] - dives[0][0] == rises[1] - dives[1][0] > dives[0][2] - dives[0][0]


def test_an_evolved_rage_unit_leaves_a_ghost_that_is_bound_and_goes_in_its_time(ids):
    b = evolved(ids, "RageBarbarian", (252000, 260000))
    last, run = None, None
    for _ in range(1500):
        units = [e for e in entity_rows(frame(b)) if e["team"] == 0 and e["tower_slot"] == -1 and
                 e["card_id"] == ids["RageBarbarian"]]
        b.step([], 1)
        ghosts = board(b).get("rage_ghosts", [])
        if ghosts:
            [run] = ghosts
            break
        last = units
    assert run is not None, "the evolved unit never died"
    # Left where the unit fell, in the tick it fell.
    [dead] = last
    assert (run["pos"]["x"], run["pos"]["y"]) == (dead["x"], dead["y"])
    assert run["ghost"] is None and run["made"] == frame(b)["tick"] - 1
    b.step([], 12)
    [run] = board(b)["rage_ghosts"]
    assert run["ghost"] is not None and run["last_in"] == run["made"] + 12
    ghost = run["ghost"]["index"]
    s = json.loads(b.save())
    assert any(slot["id"] != 0 for slot in s["ents"]["buffs"][4 * ghost:4 * ghost + 4])
    for _ in range(120):
        b.step([], 1)
        if not board(b).get("rage_ghosts"):
            break
    assert not board(b).get("rage_ghosts")
    s = json.loads(b.save())
    assert not (s["ents"]["alive"][ghost] and
                s["ents"]["generation"][ghost] == run["ghost"]["generation"])


@pytest.mark.parametrize("team,at,ahead", [(0, (99000, 189000), 1), (1, (225000, 387000), -1)])
def test_an_evolved_cannon_lays_its_bombs_out_from_where_it_stands(ids, team, at, ahead):
    """The bombs land on a grid around the cannon's own column, ahead of it on its side; a grid
    from the arena's left wall would put a column of them off the arena."""
    b = Battle(None, SLOTS)
    card = ids["Cannon"]
    deck = [card] + [ids[n] for n in FILLERS]
    b.reset(seed=3, decks=[deck, deck], shuffle=0, start_tick=START, elixir_milli=[10000, 10000],
            tower_hp=[[100000] * 3] * 2, spawns=[], forms=[[1] + [0] * 7] * 2)
    spots = iter([(x, y if team == 0 else 576000 - y) for x, y in CORNER] * 4)
    while True:
        while card not in frame(b)["players"][team]["hand"]:
            others = [c for c in frame(b)["players"][team]["hand"] if c not in (card, -1)]
            if others:
                play_when_able(b, team, others[0], next(spots))
            else:
                b.step([], 5)
        _, plays, _, cycles = frame(b)["players"][team]["evo"][0]
        play_when_able(b, team, card, at if plays >= cycles else next(spots))
        if plays >= cycles:
            break
    aims = {(sp["motion"]["Flight"]["aim"]["x"], sp["motion"]["Flight"]["aim"]["y"])
            for sp in json.loads(b.save())["spells"] if "Flight" in sp["motion"]}
    x, y = at
    assert {ax for ax, _ in aims} == {x - 18000, x, x + 18000}
    # The taps are tile centres, where the cannon stands: rows two, three and four tiles ahead.
    assert {(ay - y) * ahead for _, ay in aims} == {36000, 54000, 72000}
