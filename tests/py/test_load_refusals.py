"""A snapshot is outside input: every member a battle cannot run is refused by load with a
ValueError naming it, and the battle that was asked to load goes on exactly as before. The calls
with well-typed extremes answer ValueError too, never the internal fault."""

import json
import re

import pytest
import skirmosim
from conftest import SLOTS, START
from skirmosim import Battle

BLUE = ["Knight", "Archer", "Giant", "Valkyrie", "Cannon", "Fireball", "Arrows", "Wizard"]
RED = ["Monk", "Archer", "Knight", "Goblins", "Cannon", "Fireball", "Arrows", "Bomber"]
# Blue's Knight in its hero form, Archer and Valkyrie evolved; Red's Archer evolved, Monk a
# champion.
FORMS = [[2, 1, 0, 1, 0, 0, 0, 0], [0, 1, 0, 0, 0, 0, 0, 0]]


def started(ids):
    """Thirty ticks in, with a hero, evolution counters, a champion and a shot in flight."""
    b = Battle(None, SLOTS)
    b.reset(seed=7, decks=[[ids[n] for n in BLUE], [ids[n] for n in RED]], shuffle=0,
            start_tick=START, elixir_milli=[10000, 10000], tower_hp=None,
            spawns=[(0, ids["Archer"], 150000, 200000, -1), (1, ids["Knight"], 150000, 330000, -1)],
            forms=FORMS)
    b.step([(0, 0, 81000, 180000), (1, 0, 240000, 400000)], 30)
    return b


@pytest.fixture(scope="module")
def blob(ids):
    b = started(ids)
    doc = json.loads(b.save())
    assert doc["projectiles"] and doc["hero_units"] and doc["players"][1]["champions"]
    return b.save()


def dump(doc):
    return json.dumps(doc, separators=(",", ":")).encode()


def sealed(doc):
    """The document with the state hash its own state rebuilds, as a forger would write it."""
    text = dump(doc)
    try:
        Battle(None, SLOTS).load(text)
    except ValueError as e:
        m = re.fullmatch(r"snapshot self-check failed: saved hash 0x[0-9a-f]+, rebuilt (0x[0-9a-f]+)",
                         str(e))
        if m:
            doc["state_hash"] = int(m.group(1), 16)
            text = dump(doc)
    return text


def untouched(b, twin, attempt):
    """`attempt` raises ValueError and leaves `b` as `twin`, its copy: hash, bytes, next step."""
    before = (b.state_hash(), b.save())
    with pytest.raises(ValueError) as e:
        attempt()
    assert (b.state_hash(), b.save()) == before
    assert b.step([(0, 1, 81000, 180000)], 3) == twin.step([(0, 1, 81000, 180000)], 3)
    assert b.state_hash() == twin.state_hash()
    return str(e.value)


def ents(column, value, slot=8):
    return lambda d: d["ents"][column].__setitem__(slot, value)


def player(side, **members):
    return lambda d: d["players"][side].update(members)


def first_occluder(**members):
    return lambda d: d["grid16402"]["cur"][0].update(members)


LOW, HIGH = -(2**31), 2**31 - 1
LOAD_CASES = [
    # (case, edit of the saved document, the refusal)
    ("card_level below the table", lambda d: d.update(card_level=[-128, 11]),
     "snapshot: card_level[0]: Knight (Common) has no level -128 (local -128, valid 1..=16)"),
    ("card_level above the table", lambda d: d.update(card_level=[100, 100]),
     "snapshot: card_level[0]: Knight (Common) has no level 100 (local 100, valid 1..=16)"),
    ("deck_levels above the table", lambda d: d.update(deck_levels=[[50] * 8, [50] * 8]),
     "snapshot: deck_levels[0][0]: Knight (Common) has no level 50 (local 50, valid 1..=16)"),
    ("an entity's level", ents("level", 31),
     "snapshot: ents.level[8]: Knight_hero (Common) has no level 31 (local 31, valid 1..=16)"),
    ("tower_level 0", lambda d: d.update(tower_level=[0, 11]),
     "snapshot: tower_level[0]: KingTower (Common) has no level 0 (local 0, valid 1..=16)"),
    ("tower_level 1000", lambda d: d.update(tower_level=[11, 1000]),
     "snapshot: tower_level[1]: KingTower (Common) has no level 1000 (local 1000, valid 1..=16)"),
    ("tower_level 32768", lambda d: d.update(tower_level=[32768, 11]),
     "snapshot: tower_level[0]: KingTower (Common) has no level 32768 (local 32768, "
     "valid 1..=16)"),
    ("tower_level -2**31", lambda d: d.update(tower_level=[LOW, 11]),
     "snapshot: tower_level[0]: KingTower (Common) has no level -2147483648 (local -2147483648, "
     "valid 1..=16)"),
    *[(f"mana_unit {v}", lambda d, v=v: d.update(mana_unit=v),
       f"snapshot: mana_unit {v} is not the elixir unit of its calibration (28000)")
      for v in (0, -1, LOW, 2**63 - 1)],
    ("mana_rate", lambda d: d.update(mana_rate=[500, 2**62]),
     "snapshot: mana_rate [500, 4611686018427387904] is not the elixir rate of its calibration "
     "([500, 1000])"),
    ("a player's mana", player(0, mana=2**63 - 1),
     "snapshot: players[0].mana 9223372036854775807 is not between 0 and 280000 elixir units"),
    ("a player's negative mana", player(1, mana=-1),
     "snapshot: players[1].mana -1 is not between 0 and 280000 elixir units"),
    ("a player's refill_ms", player(0, refill_ms=LOW),
     "snapshot: players[0].refill_ms -2147483648 is not between 0 and 1050 ms"),
    ("a champion id", player(1, champions=[28000]),
     "snapshot: players[1].champions are not the champions of its deck"),
    ("a hero beside the deck", player(0, heroes=[]),
     "snapshot: players[0].heroes are not the heroes its deck and forms mark"),
    ("an evolution counter", lambda d: d["players"][0]["evo"][0].update(cycles=0),
     "snapshot: players[0].evo does not hold the evolution counters its deck and forms give"),
    ("a hand card beside the deck", lambda d: d["players"][0]["hand"].__setitem__(0, 0),
     "snapshot: players[0].hand and queue do not hold the cards of its deck"),
    ("a projectile's firer_card", lambda d: d["projectiles"][0].update(firer_card=32768),
     "snapshot: projectiles[0].firer_card 32768 is not a catalogue row"),
    ("decks of unknown names", lambda d: d.update(decks=[["Nope"] * 8] * 2),
     "snapshot: decks[0][0]: deck card Nope unknown"),
    ("decks of crown towers", lambda d: d.update(decks=[["PrincessTower"] * 8] * 2),
     "snapshot: decks[0][0]: PrincessTower is a crown tower, not a card"),
    ("forms of 7", lambda d: d.update(forms=[[7] * 8] * 2),
     "snapshot: forms[0][0]: deck entry 0 (Knight): form 7 is not simulated"),
    ("forms of the wrong length", lambda d: d.update(forms=[[0] * 3, []]),
     "snapshot: forms[0]: forms[0] has 3 entries for a deck of 8"),
    ("deck_levels of the wrong length", lambda d: d.update(deck_levels=[[1] * 3, []]),
     "snapshot: deck_levels[0]: levels[0] has 3 entries for a deck of 8: one level per deck "
     "card, or none"),
    ("bucket_subtiles 2**31-1", lambda d: d.update(bucket_subtiles=HIGH),
     "snapshot: bucket_subtiles 2147483647 is a spatial-hash cell larger than the arena (576000)"),
    ("a 16402 occluder at x = -2**31", first_occluder(x=LOW),
     "snapshot: grid16402.cur[0] (-2147483648, 3000, radius 1400) is not an occluder on the "
     "arena"),
    ("a 16402 occluder of radius 2**31-1", first_occluder(r=HIGH),
     "snapshot: grid16402.cur[0] (9000, 3000, radius 2147483647) is not an occluder on the arena"),
    # Found by the load fuzz, each sealed with its rebuilt hash: values no tick can run on.
    ("a timer far below zero", ents("parry_ms", LOW, slot=0),
     "snapshot: ents.parry_ms[0] -2147483648 is below any timer a tick counts down"),
    ("a negative speed", ents("speed", -1),
     "snapshot: ents.speed[8] -1 is not between 0 and 16777216"),
    ("a unit far off the arena", ents("pos", {"x": 0, "y": HIGH}),
     "snapshot: ents.pos[8] (0, 2147483647) lies far off the arena"),
    ("a waypoint far off the arena", lambda d: d["ents"]["route"].__setitem__(
        8, [{"x": 9000, "y": LOW}]),
     "snapshot: ents.route[8] (9000, -2147483648) lies far off the arena"),
    ("a creation counter at the top", lambda d: d["ents"].update(creation_counter=2**32 - 1),
     "snapshot: ents.creation_counter 4294967295 is past any battle's"),
    ("tick 2**32-1", lambda d: d.update(tick=2**32 - 1),
     "snapshot: tick 4294967295 is the last tick: an undecided battle cannot run on"),
    ("command_delay_ticks 2**32-1", lambda d: d.update(command_delay_ticks=[2**32 - 1, 0]),
     "snapshot: command_delay_ticks[0] 4294967295 from tick 130 carries a play past the last "
     "tick"),
]


@pytest.mark.parametrize("edit,text", [c[1:] for c in LOAD_CASES], ids=[c[0] for c in LOAD_CASES])
def test_a_member_the_battle_cannot_run_is_refused_and_nothing_changes(blob, edit, text):
    b, twin = Battle(None, SLOTS), Battle(None, SLOTS)
    b.load(blob)
    twin.load(blob)
    doc = json.loads(blob)
    edit(doc)
    assert untouched(b, twin, lambda: b.load(sealed(doc))) == text


def test_the_untouched_snapshot_loads_and_runs_on(blob):
    b = Battle(None, SLOTS)
    b.load(sealed(json.loads(blob)))
    assert b.save() == blob
    b.step([], 40)
    json.loads(b.state_json())


BODY = [1000, 2**31 - 1, 1000, 2**31 - 1, 0, 100, 1, 0, 1, 1, 1, 0, 0, 0, 0]
CONTACT = "contact_step16402: the answer cannot be computed in 32-bit native units"
START_PB = "start_pushback16402: the answer cannot be computed in 32-bit native units"
PUSHBACK = "pushback_step16402: the answer cannot be computed in 32-bit native units"
CALL_CASES = [
    # (case, call on the started battle, the start of the refusal)
    # uid 2 is Blue's left princess tower, at (63000, 117000).
    ("a nudge off the board", lambda b: b.debug_nudge(2, LOW, 0),
     "debug_nudge: uid 2 moved to (-2147420648, 117000) would leave the arena (0..=324000, "
     "0..=576000)"),
    ("a nudge past the far edge", lambda b: b.debug_nudge(2, 0, HIGH),
     "debug_nudge: uid 2 moved to (63000, 2147600647) would leave the arena"),
    ("a nudge one past the near edge", lambda b: b.debug_nudge(2, -63001, 0),
     "debug_nudge: uid 2 moved to (-1, 117000) would leave the arena"),
    ("a formation far below the board", lambda b: b.formation_preview(1, "Knight", 0, LOW),
     "y -2147483648 lies farther than"),
    ("a formation far left of the board", lambda b: b.formation_preview(0, "Knight", LOW, 0),
     "x -2147483648 lies farther than"),
    ("a ladder armed at the top of the range",
     lambda b: skirmosim.start_pushback16402((0, HIGH), (0, -8), 500, 6, None), START_PB),
    ("a ladder along a huge fallback direction",
     lambda b: skirmosim.start_pushback16402((0, 0), (0, 0), 2**30, 2**30, (HIGH, 0)), START_PB),
    # The pushback tick used to wrap y to -2147483297 here.
    ("a pushback step off the top cell",
     lambda b: skirmosim.pushback_step16402([BODY], 0, (1000, 2147483000), -400, 0, False),
     PUSHBACK),
    ("a pushback countdown at the bottom",
     lambda b: skirmosim.pushback_step16402([BODY], 0, (0, 0), LOW, 0, False), PUSHBACK),
    ("a contact step across the whole range",
     lambda b: skirmosim.contact_step16402([[LOW, 0, LOW, 0] + BODY[4:]], 0, (HIGH, 0), 100,
                                           False, (0, 0), 0, False, False, None), CONTACT),
]


@pytest.mark.parametrize("call,text", [c[1:] for c in CALL_CASES], ids=[c[0] for c in CALL_CASES])
def test_well_typed_extremes_are_refused_and_nothing_changes(blob, call, text):
    b, twin = Battle(None, SLOTS), Battle(None, SLOTS)
    b.load(blob)
    twin.load(blob)
    assert untouched(b, twin, lambda: call(b)).startswith(text)


EXTREMES = [LOW, LOW + 1, -(2**30), -46341, -1, 0, 1, 255, 46341, 2**30, HIGH - 1, HIGH]


def test_random_extremes_of_the_16402_entry_points_never_fault():
    import random
    rng = random.Random(39)

    def v():
        return rng.choice(EXTREMES) if rng.random() < 0.6 else rng.randrange(-40000, 40000)

    def body():
        return [v(), v(), v(), v(), rng.randrange(2), abs(v()) % 4000, rng.choice([1, 5, HIGH]),
                rng.randrange(2), 1, 1, 1, v(), v(), v(), rng.randrange(2)]

    answered = refused = 0
    for _ in range(3000):
        bodies = [body() for _ in range(rng.randrange(1, 4))]
        kind = rng.randrange(3)
        try:
            if kind == 0:
                skirmosim.contact_step16402(bodies, 0, (v(), v()), v(), rng.random() < 0.5,
                                            (v(), v()), v(), rng.random() < 0.5,
                                            rng.random() < 0.5, rng.choice([None, (v(), v())]))
            elif kind == 1:
                skirmosim.start_pushback16402((v(), v()), (v(), v()), v(), v(),
                                              rng.choice([None, (v(), v())]))
            else:
                skirmosim.pushback_step16402(bodies, 0, (v(), v()), v(), v(), rng.random() < 0.5)
            answered += 1
        except ValueError as e:
            assert "cannot be computed" in str(e)
            refused += 1
    assert answered and refused


def test_a_nudge_to_the_edge_is_taken_and_the_battle_steps_on(blob):
    b = Battle(None, SLOTS)
    b.load(blob)
    before = b.state_hash()
    assert b.debug_nudge(2, -63000, 0)
    assert b.state_hash() != before
    assert b.debug_nudge(12345, LOW, LOW) is False
    b.step([], 5)
