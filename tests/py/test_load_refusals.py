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
CHAMPIONS = ["SturdyMiner", "BoneMonarch", "ArcherMatriarch", "GildedKnight"]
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
def deck_card(k, name, form=None):
    """Blue's deck entry k renamed, with its form mark when given."""
    def edit(d):
        d["decks"][0][k] = name
        if form is not None:
            d["forms"][0][k] = form
    return edit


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
    # A deck names its cards: the rows a card is played as, or puts down, are no deck cards.
    ("a deck of an evolved row", deck_card(2, "Knight_EV1"),
     "snapshot: decks[0][2]: Knight_EV1 is an evolved form: put its base card in the deck and "
     "mark it in forms"),
    ("a deck of a hero row", deck_card(2, "Knight_hero"),
     "snapshot: decks[0][2]: Knight_hero is a hero form: name its base card, with form 2"),
    ("a deck of a spawned row", deck_card(2, "Skeleton"),
     "snapshot: decks[0][2]: Skeleton is a spawned unit, not a playable card"),
    ("a second Knight marked a hero", deck_card(2, "Knight", form=2),
     "snapshot: forms[0][2]: Knight is marked a hero twice in one deck"),
    ("a hero's card twice in the deck", deck_card(2, "Knight"),
     "snapshot: forms[0]: Knight is marked a hero and is in the deck more than once"),
    ("forms of 7", lambda d: d.update(forms=[[7] * 8] * 2),
     "snapshot: forms[0][0]: deck entry 0 (Knight): form 7 is not simulated"),
    ("a deck of four champions", lambda d: d.update(decks=[CHAMPIONS + d["decks"][0][4:],
                                                            d["decks"][1]], forms=[[], []]),
     "snapshot: decks[0]: forms[0] marks 0 heroes beside 4 champions; a side has at most 3 "
     "ability buttons"),
    ("forms of the wrong length", lambda d: d.update(forms=[[0] * 3, []]),
     "snapshot: forms[0]: forms[0] has 3 entries for a deck of 8"),
    ("deck_levels of the wrong length", lambda d: d.update(deck_levels=[[1] * 3, []]),
     "snapshot: deck_levels[0]: deck_levels[0] has 3 entries for a deck of 8: give one level "
     "per deck card, or none"),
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
    ("a speed past what a step holds", ents("speed", HIGH),
     "snapshot: ents.speed[8] 2147483647 is faster than a step's arithmetic holds"),
    ("a unit far off the arena", ents("pos", {"x": 0, "y": HIGH}),
     "snapshot: ents.pos[8] (0, 2147483647) lies far off the arena"),
    ("a waypoint far off the arena", lambda d: d["ents"]["route"].__setitem__(
        8, [{"x": 9000, "y": LOW}]),
     "snapshot: ents.route[8] (9000, -2147483648) lies far off the arena"),
    ("a creation counter at the top", lambda d: d["ents"].update(creation_counter=2**32 - 1),
     "snapshot: ents.creation_counter 4294967295 is past any battle's"),
    # Accepted before, and then a later step, frame or deploy check ended in the internal fault.
    ("a facing past the dot product of two headings", ents("facing", {"x": 32768, "y": 0}),
     "snapshot: ents.facing[8] (32768, 0) has a component beyond 32767"),
    ("a rider's seat past a turn by its mount", ents("attach_offset", {"x": 0, "y": -(2**22) - 1}),
     "snapshot: ents.attach_offset[8] (0, -4194305) has a component beyond 4194304"),
    ("a buff slot naming no buff row", lambda d: d["ents"]["buffs"][33].update(id=60000, ms=500),
     "snapshot: ents.buffs[33].id 60000 names no buff row (the table has 54)"),
    ("a buff timer at the bottom", lambda d: d["ents"]["buffs"][33].update(id=1, ms=LOW),
     "snapshot: ents.buffs[33].ms -2147483648 is below any timer a tick counts down"),
    ("an attack cycle at the top", ents("attack_ms", HIGH),
     "snapshot: ents.attack_ms[8] 2147483647 leaves no room for a tick's attack step "
     "(above 2147478647)"),
    ("a king wake-up at the top", lambda d: d.update(king_wake_ms=[2**31 - 50, None]),
     "snapshot: king_wake_ms[0] 2147483598 leaves no room for the next tick's 50 ms"),
    ("a king wake-up longer than the battle", lambda d: d.update(king_wake_ms=[None, 6501]),
     "snapshot: king_wake_ms[1] 6501 is more than the 6500 ms of 130 ticks"),
    ("a clock set back behind a king's wake-up",
     lambda d: d.update(king_wake_ms=[0, 6500], tick=129),
     "snapshot: king_wake_ms[1] 6500 is more than the 6450 ms of 129 ticks"),
    ("an attack cycle longer than its unit's life", ents("attack_ms", 10**6),
     "snapshot: ents.attack_ms[8] 1000000 is more than 31 attack steps of 5000 ms since the "
     "unit was made"),
    ("a stomp clock at the top", ents("stomp_clock", HIGH - 1),
     "snapshot: ents.stomp_clock[8] 2147483646 is not between -2147482908 and 2147483522, where "
     "a walk's credit and cycle run in 32 bits"),
    ("a unit's source card beyond the catalogue", ents("source", 60000),
     "snapshot: ents.source[8] 60000 is not a catalogue row"),
    ("a pending command's cost at the top", lambda d: d.update(commands=[PENDING]),
     "snapshot: commands[0].cost 2147483647 brings its side's waiting costs to 2147483647, past "
     "what a play's cost can be added to in 32 bits"),
]

# A play waiting under a delay, as a delayed deploy leaves it; its cost edited.
PENDING = {"team": "Blue", "accepted": 130, "due": 135, "cost": HIGH,
           "kind": {"Deploy": {"card": 0, "pos": {"x": 81000, "y": 180000}}}}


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
    ("a nudge far off the board", lambda b: b.debug_nudge(2, LOW, 0),
     "debug_nudge: uid 2 moved to (-2147420648, 117000) would not be a battle a tick can run: "
     "snapshot: ents.pos[1] (-2147420648, 117000) lies far off the arena"),
    ("a nudge past the 32-bit range", lambda b: b.debug_nudge(2, 0, HIGH),
     "debug_nudge: uid 2 moved to (63000, 2147600647) is not a 32-bit position"),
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


def outcome(call):
    """What a call answers, or the type and text of what it raises."""
    try:
        return call()
    except (ValueError, RuntimeError) as e:
        return type(e), str(e)


def copied(b, plays=()):
    """`b`'s save loads into a fresh object, which saves the same bytes and steps on as `b` does."""
    blob = b.save()
    c = Battle(None, SLOTS)
    c.load(blob)
    assert c.save() == blob
    for n in range(30):
        now = list(plays) if n == 0 else []
        assert outcome(lambda: c.step(now, 1)) == outcome(lambda: b.step(now, 1))
        assert c.state_hash() == b.state_hash()
    return json.loads(blob)


def played_at(ids, overrides=None, delay=None, start=START, plays=(), ticks=0):
    b = Battle(None, SLOTS, calibration_overrides=overrides or {})
    if delay is not None:
        b.set_command_delay_ticks(*delay)
    b.reset(seed=7, decks=[[ids[n] for n in BLUE], [ids[n] for n in RED]], shuffle=0,
            start_tick=start, elixir_milli=None, tower_hp=None, spawns=[])
    b.step(list(plays), ticks)
    return b


PLAY = (0, 0, 81000, 180000)
REACHED = [
    # (case, the battle as the module reaches it, what its save holds) Each was refused by its
    # own load before.
    ("a refill timer below none under a negative refill period",
     lambda ids: played_at(ids, overrides={"match.HAND_REFILL_MS_1X": "-100"}, plays=[PLAY]),
     lambda d: d["players"][0]["refill_ms"] == -50),
    ("a command delay that no play can wait out at tick 300",
     lambda ids: played_at(ids, delay=(2**32 - 200, 0), ticks=200),
     lambda d: d["tick"] == 300 and d["command_delay_ticks"] == [2**32 - 200, 0]),
    ("a side that starts below no elixir",
     lambda ids: played_at(ids, overrides={"match.START_MANA": "-1"}),
     lambda d: d["players"][0]["mana"] == -28000),
    ("elixir drained below none under a negative cap",
     lambda ids: played_at(ids, overrides={"match.MAX_MANA": "-1"}, ticks=50),
     lambda d: d["players"][1]["mana"] < -28000),
    ("the last tick", lambda ids: played_at(ids, start=2**32 - 1),
     lambda d: d["tick"] == 2**32 - 1),
    ("a unit nudged one subtile off the board",
     lambda ids: (lambda b: (b.debug_nudge(2, -63001, 0), b)[1])(played_at(ids)),
     lambda d: d["ents"]["pos"][1] == {"x": -1, "y": 117000}),
]


@pytest.mark.parametrize("make,holds", [c[1:] for c in REACHED], ids=[c[0] for c in REACHED])
def test_every_battle_the_module_reaches_is_copied_by_save_and_load(ids, make, holds):
    assert holds(copied(make(ids)))


ACCEPTED = [
    # (case, edit of the saved document) Refused before; a battle reaches each of these.
    ("tick 2**32-1", lambda d: d.update(tick=2**32 - 1)),
    ("command_delay_ticks 2**32-1", lambda d: d.update(command_delay_ticks=[2**32 - 1, 0])),
    ("a facing at the dot product's bound", ents("facing", {"x": -32767, "y": 32767})),
    ("a stomp clock at its bound", ents("stomp_clock", 2147483522)),
    ("a king wake-up as long as the battle", lambda d: d.update(king_wake_ms=[6500, 0])),
]


@pytest.mark.parametrize("edit", [c[1] for c in ACCEPTED], ids=[c[0] for c in ACCEPTED])
def test_a_member_at_its_bound_loads_and_runs_on(blob, edit):
    doc = json.loads(blob)
    edit(doc)
    b = Battle(None, SLOTS)
    b.load(sealed(doc))
    copied(b, plays=[(0, 1, 81000, 180000)])
    json.loads(b.state_json())
    try:
        b.check_deploy(0, 0, 81000, 180000)
    except ValueError as e:
        # Only what a step of that command alone refuses too: a delay past the last tick.
        with pytest.raises(ValueError) as stepped:
            b.step([(0, 0, 81000, 180000)], 0)
        assert str(stepped.value) == str(e)


def test_reset_refuses_elixir_it_cannot_clamp_under_a_negative_cap(ids):
    b = Battle(None, SLOTS, calibration_overrides={"match.MAX_MANA": "-1"})
    with pytest.raises(ValueError) as e:
        b.reset(seed=7, decks=[[ids[n] for n in BLUE], [ids[n] for n in RED]], shuffle=0,
                start_tick=START, elixir_milli=[5000, 5000], tower_hp=None, spawns=[])
    assert str(e.value) == ("elixir_milli cannot be set under match.MAX_MANA = -1: no elixir "
                            "lies between none and the cap")
