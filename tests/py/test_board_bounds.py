"""The boards, run lists and flight lists hold only what the rules write there. Each case edits
one member of a saved battle (re-signed as a forger would): the value past what the rules write
is refused with a ValueError naming the member; the edge value the rules can write loads and
plays on, with frames and a save and load every few ticks, without the internal fault and
without a later save that load refuses. And every building a debug nudge moves makes a box the
next ticks' saves carry and load accepts."""

import json
import random

import pytest
from conftest import FILLER, ROOT, SLOTS, START
from skirmosim import Battle
from test_load_fuzz import SWEEP_BATTLES, dump, put, seal, sweep_battle, sweep_commands


@pytest.fixture(scope="module")
def saved(ids):
    """Saved blobs of the load fuzz's sweep battles at their ticks, by name."""
    out = {}
    for n, (card, form, ticks) in enumerate(SWEEP_BATTLES):
        b, rng, t = sweep_battle(ids, card, form), random.Random(n), 0
        for stop in ticks:
            while t < stop:
                b.step(sweep_commands(b, rng) if t % 10 == 0 else [], 2)
                t += 2
            out[f"{card} form {form} at {t}"] = b.save()
    # A duplicating evolution's group, once it has counted its attacks.
    b, rng, t = sweep_battle(ids, "Skeletons", 1), random.Random(0), 0
    while not json.loads(b.save())["evo"]["hits"]:
        b.step(sweep_commands(b, rng) if t % 10 == 0 else [], 2)
        t += 2
    out["Skeletons form 1 counting"] = b.save()
    # Blue's evolved Inferno Dragons, played until one stands with its damage stages, and Blue's
    # evolved Furnaces, until one has walked a while.
    for card, path, ticks in (("InfernoDragon", ("evo", "stages"), 0),
                              ("FirespiritHut", ("evo", "furnaces"), 40)):
        b = evolved_only(ids, card)
        while not json.loads(b.save())[path[0]][path[1]]:
            b.step([(0, 0, 81000, 220000)] if b.check_deploy(0, 0, 81000, 220000) == 0 else [], 1)
        b.step([], ticks)
        out[f"{card} form 1 out"] = b.save()
    # Battles the module saved deep into random play, each holding a record few seeds reach.
    for name in ("pulsing_buff", "delayed_press", "bouncing_shot", "queued_slide",
                 "airborne_roll"):
        out[name] = (DATA / f"{name}.snap").read_bytes()
    # An evolved snowball's roll dragging the Knight it caught.
    b = Battle(None, SLOTS)
    b.reset(seed=5, decks=[[ids["Snowball"]] * 8, [ids["Knight"]] * 8], shuffle=0,
            start_tick=START, elixir_milli=[10000, 10000], tower_hp=None, spawns=[],
            forms=[[1] * 8, [0] * 8])
    for t in range(900):
        if any(s["motion"].get("CaptureRoll", {}).get("captives")
               for s in json.loads(b.save())["spells"]):
            break
        tap = (81000, 330000)
        b.step([(side, 0, *tap) for side in (1, 0) if (side or t > 30)
                and b.check_deploy(side, 0, *tap) == 0], 1)
    out["Snowball form 1 dragging"] = b.save()
    # A Bowler's boulder on its way, a straight shot that pushes what it strikes.
    b, rng, t = sweep_battle(ids, "Bowler", 2), random.Random(0), 0
    while not any(p.get("straight") for p in json.loads(b.save())["projectiles"]):
        b.step(sweep_commands(b, rng) if t % 10 == 0 else [], 2)
        t += 2
    out["Bowler form 2 throwing"] = b.save()
    return out


DATA = ROOT / "tests" / "py" / "data"


def evolved_only(ids, card):
    """Both decks all `card`, Blue's marked evolved."""
    b = Battle(None, SLOTS)
    d = [ids[card]] * 8
    b.reset(seed=7, decks=[d, d], shuffle=0, start_tick=START, elixir_milli=[10000, 10000],
            tower_hp=None, spawns=[], forms=[[1] * 8, [0] * 8])
    return b


def plays_on(b, make=lambda: Battle(None, SLOTS), steps=40):
    """About 200 ticks of plays and presses, a frame and a save loaded into a fresh battle every
    five: an ordinary refusal of a call is an answer, the internal fault and a refused save are
    not."""
    for k in range(steps):
        try:
            b.step([(0, k % 4, 81000, 180000), (1, (k + 1) % 4, 243000, 396000), (0, 4, 0, 0)],
                   5)
        except ValueError:
            pass
        json.loads(b.state_json())
        make().load(b.save())


def edited(blob, path, value):
    doc = json.loads(blob)
    put(doc, path, value(doc) if callable(value) else value)
    return seal(dump(doc))


def under_calib(value, **members):
    """The value, in a document whose calibration members are also set as given."""
    def edit(doc):
        doc["calib"].update(members)
        return value
    return edit


KNOCKS_LAST = 10**6  # ms a knock lasts: each push is added to what is left of the unit's knock


def row_of(doc, path):
    """The catalogue row of the unit a run member names."""
    holder = doc
    for k in path:
        holder = holder[k]
    return doc["ents"]["card"][holder["index"]]


def other_live_slot(doc, path):
    """The id of a live tower: a unit the run does not belong to."""
    holder = doc
    for k in path:
        holder = holder[k]
    ents = doc["ents"]
    k = next(i for i, kind in enumerate(ents["kind"]) if kind != "Troop" and ents["alive"][i])
    return {"index": k, "generation": ents["generation"][k]}


# (saved battle, member path, a value past what the rules write, the value at the edge the rules
# can write, the member the refusal names).
CASES = [
    # The siege ends by turning its unit back into the form's hero at the unit's level.
    ("Bowler form 2 at 22", ("warps", "sieges", 0, "id"),
     lambda d: other_live_slot(d, ("warps", "sieges", 0, "id")), None, "warps.sieges[0].id"),
    # A shot's speed is a card's shot speed, turned for the way back at most.
    ("MegaMinion form 2 at 40", ("projectiles", 1, "speed"), -(2**31) + 1, None,
     "projectiles[1].speed"),
    ("Balloon form 2 at 22", ("projectiles", 0, "speed"), -(10**9), None, "projectiles[0].speed"),
    # Each blow of a spin takes one off the card's count; the last blow leaves none.
    ("Valkyrie form 2 at 62", ("spins", 0, "left"), -(2**31) + 1, None, "spins[0].left"),
    # Each hop of a dash chain takes one off the card's count.
    ("GildedKnight form 0 at 22", ("chains", 0, "left"), -2, 0, "chains[0].left"),
    ("GildedKnight form 0 at 22", ("chains", 0, "left"), 2**31 - 1, None, "chains[0].left"),
    # A roll and a rider on it travel their length from where they are: it ends near the arena.
    ("BarbLog form 2 at 156", ("spells", 0, "motion", "Rolling", "pos", "y"), 1152000, 576000,
     "spells[0].motion.Rolling.pos"),
    ("BarbLog form 2 at 156", ("warps", "rerolls", 0, "start", "y"), 1152000, 576000,
     "warps.rerolls[0].start"),
    # A straight flight starts out a card distance along its way.
    ("AxeMan form 1 at 44", ("projectiles", 0, "straight", "start"), 2**31 - 1, 0,
     "projectiles[0].straight.start"),
    ("AxeMan form 1 at 44", ("projectiles", 0, "straight", "start"), -(2**31), None,
     "projectiles[0].straight.start"),
    # An out-and-back flight lasts its card's time in the battle's ticks (1500 ms at 50 ms): kept
    # out for a billion ticks it strikes unit after unit as rows are reused, and the battle's own
    # save holds more hits than the table has slots.
    ("AxeMan form 1 at 44", ("projectiles", 0, "straight", "period"), 31, 30,
     "projectiles[0].straight.period"),
    # A group's count of attacks: one a member a tick, and no more members than slots.
    ("Skeletons form 1 counting", ("evo", "hits", 0, 1),
     lambda d: d["tick"] * len(d["ents"]["card"]) + 1,
     lambda d: d["tick"] * len(d["ents"]["card"]), "evo.hits[0]"),
    ("Skeletons form 1 counting", ("evo", "hits", 0, 1), 2**32 - 2, None, "evo.hits[0]"),
    # A pressed ability's cost, refunded if its hero falls first: a cost the hero's card has.
    ("Balloon form 2 at 12", ("scheduled", 0, "action", "Ability", "cost"), -1, 0,
     "scheduled[0].cost"),
    ("Balloon form 2 at 12", ("scheduled", 0, "action", "Ability", "cost"), 11, 10,
     "scheduled[0].cost"),
    # A pulsing area catches up on its due pulses each tick: its countdown stands above two ticks
    # below zero, where a catch-up of a billion milliseconds would cast a pulse for each period.
    ("Wizard form 2 at 40", ("spells", 1, "motion", "Pulsing", "next_ms"), -(2**30), -100,
     "spells[1].motion.Pulsing.next_ms"),
    # A lifetime's drain carries less than one hitpoint in hundredths.
    ("Tombstone form 2 at 210", ("lifetime_acc", 5), 2**31 - 1, 99, "lifetime_acc[5]"),
    ("Tombstone form 2 at 210", ("lifetime_acc", 5), -100, -99, "lifetime_acc[5]"),
    # A tether leaves its monster where it stands: the monster may stand wherever any unit may.
    ("GoblinColossus form 0 at 172", ("ents", "pos", 7, "x"), -324001, -324000, "ents.pos[7]"),
    # A caught unit's distance from the roll is none or more: the drag scales its way by it.
    ("Snowball form 1 dragging", ("spells", 0, "motion", "CaptureRoll", "captives", 0, "d0"),
     -(2**31), 0, "spells[0].motion.CaptureRoll.captives[0].d0"),
    ("Snowball form 1 dragging", ("spells", 0, "motion", "CaptureRoll", "captives", 0, "d0"),
     -1, 2**31 - 1, "spells[0].motion.CaptureRoll.captives[0].d0"),
    # Only troops are caught: a tower held as a captive was dragged off the arena with the roll.
    # A spell's damage is an amount the rules write: at most 2^29.
    ("Snowball form 1 dragging", ("spells", 0, "damage"), 2**29 + 1, None, "spells[0].damage"),
    ("Snowball form 1 dragging", ("spells", 0, "motion", "CaptureRoll", "captives", 0, "id"),
     lambda d: other_live_slot(d, ()), None, "spells[0].motion.CaptureRoll.captives[0].id"),
    # The hero's quest stamps lie behind the clock.
    ("MiniIronclad form 2 at 2", ("quests", 0, "born"), 2**15, None, "quests[0].born"),
    # A damage stage is stamped with the tick its unit last swung: behind the clock, where the
    # decay test's sum has room.
    ("InfernoDragon form 1 out", ("evo", "stages", 0, 1), lambda d: d["tick"] + 1,
     lambda d: d["tick"], "evo.stages[0]"),
    ("InfernoDragon form 1 out", ("evo", "stages", 0, 1), 2**32 - 140, None, "evo.stages[0]"),
    # A furnace counts one a tick it moves.
    ("FirespiritHut form 1 out", ("evo", "furnaces", 0, "moving"), lambda d: d["tick"] + 1,
     lambda d: d["tick"], "evo.furnaces[0].moving"),
    ("FirespiritHut form 1 out", ("evo", "furnaces", 0, "moving"), 2**32 - 1, None,
     "evo.furnaces[0].moving"),
    # A pulse that has fallen behind is caught up on, negated and multiplied in 32 bits.
    ("pulsing_buff", ("ents", "buffs", 20, "pulse_ms"), -2147483598, -(2**30),
     "ents.buffs[20].pulse_ms"),
    ("pulsing_buff", ("ents", "buffs", 20, "pulse_ms"), -2147483597, -51,
     "ents.buffs[20].pulse_ms"),
    # A lifetime counts down a tick at a time from its card's.
    ("Tombstone form 2 at 210", ("lifetime_ms", 25), -(2**30) - 1, -(2**30), "lifetime_ms[25]"),
    ("Tombstone form 2 at 210", ("lifetime_ms", 25), -(2**31), None, "lifetime_ms[25]"),
    # An attached area catches up on its pulses as a pulsing one does.
    ("IceGolemite form 2 at 22", ("spells", 0, "motion", "Attached", "next_ms"), -(2**30), -100,
     "spells[0].motion.Attached.next_ms"),
    ("IceGolemite form 2 at 22", ("spells", 0, "motion", "Attached", "next_ms"), -101, None,
     "spells[0].motion.Attached.next_ms"),
    # A delayed press names one of the three buttons; the host reads it as a slot past the hand.
    ("delayed_press", ("commands", 0, "kind", "Ability", "button"), 3, 2,
     "commands[0].kind.Ability.button"),
    ("delayed_press", ("commands", 0, "kind", "Ability", "button"), 2**63 - 1, None,
     "commands[0].kind.Ability.button"),
    ("delayed_press", ("commands", 0, "kind", "Ability", "button"), 2**64 - 1, None,
     "commands[0].kind.Ability.button"),
    # A bounce is the evolved card's: two hops of 54000 at most, each flown on from the last aim.
    ("bouncing_shot", ("projectiles", 1, "bounce", "range"), 54001, 54000,
     "projectiles[1].bounce.range"),
    ("bouncing_shot", ("projectiles", 1, "bounce", "range"), 10**6, 0,
     "projectiles[1].bounce.range"),
    ("bouncing_shot", ("projectiles", 1, "bounce", "left"), 255, 2, "projectiles[1].bounce.left"),
    ("bouncing_shot", ("projectiles", 1, "bounce", "left"), 3, 0, "projectiles[1].bounce.left"),
    # A queued unit's slide radius is a card's, as the unit's own is once made.
    ("queued_slide", ("spawn_queue", 0, "slide_radius"), 900001, 900000,
     "spawn_queue[0].slide_radius"),
    ("queued_slide", ("spawn_queue", 0, "slide_radius"), -1, 0, "spawn_queue[0].slide_radius"),
    ("queued_slide", ("spawn_queue", 0, "slide_radius"), 2**31 - 1, None,
     "spawn_queue[0].slide_radius"),
    ("queued_slide", ("spawn_queue", 0, "slide_radius"), -(2**31), None,
     "spawn_queue[0].slide_radius"),
    # A queued unit takes the heading of the unit it came from, a heading as a unit's own is.
    ("queued_slide", ("spawn_queue", 0, "facing"), {"x": 32768, "y": 0}, {"x": 32767, "y": 0},
     "spawn_queue[0].facing.x"),
    ("queued_slide", ("spawn_queue", 0, "facing"), {"x": 0, "y": -(2**31)},
     {"x": 0, "y": -32767}, "spawn_queue[0].facing.y"),
    # A launched roll lands to roll a card's range from its start: the start lies that far
    # inside the arena's reach.
    ("airborne_roll", ("spells", 0, "motion", "Airborne", "roll_len"), 540001, 540000,
     "spells[0].motion.Airborne.roll_len"),
    ("airborne_roll", ("spells", 0, "motion", "Airborne", "roll_len"), 2**30, None,
     "spells[0].motion.Airborne.roll_len"),
    ("airborne_roll", ("spells", 0, "motion", "Airborne", "roll_start", "y"), 1035001, 1035000,
     "spells[0].motion.Airborne.roll_start"),
    ("airborne_roll", ("spells", 0, "motion", "Airborne", "roll_start", "y"), -459001, -459000,
     "spells[0].motion.Airborne.roll_start"),
    # A reroll run carries the hero that pressed: a troop, never a tower; alone, its start at the
    # edge runs (above).
    ("BarbLog form 2 at 128", ("warps", "rerolls", 0, "id"),
     lambda d: {"index": 0, "generation": d["ents"]["generation"][0]}, None,
     "warps.rerolls[0].id"),
    # A guard comes down a step ahead of its hero's point and charges to its aim past it, (4302,
    # 55494) on for Blue: before, its point was held only where it comes down, and the guard
    # charged off the region its save is read in.
    ("YoungPrince form 0 at 22", ("warps", "guards", 0, "from", "x"), 643699, 643698,
     "warps.guards[0].from"),
    ("YoungPrince form 0 at 22", ("warps", "guards", 0, "from", "y"), 1096507, 1096506,
     "warps.guards[0].from"),
    ("YoungPrince form 0 at 38", ("warps", "guards", 1, "from", "x"), -319699, -319698,
     "warps.guards[1].from"),
    # At the 32-bit extremes the charge's aim, reckoned from the point, left 32 bits.
    ("YoungPrince form 0 at 22", ("warps", "guards", 0, "from", "x"), 2**31 - 1, None,
     "warps.guards[0].from"),
    ("YoungPrince form 0 at 38", ("warps", "guards", 1, "from", "y"), -(2**31), None,
     "warps.guards[1].from"),
    # A rising hero (Blue's, five ticks of 2556 back to rise) then rides its log's range of
    # 117000 from where it stops: its point leaves room for both.
    ("BarbLog form 2 at 122", ("ents", "pos", 19, "y"), -576000, None, "ents.pos[19]"),
    ("BarbLog form 2 at 122", ("ents", "pos", 19, "y"), -446221, -446220, "ents.pos[19]"),
    ("BarbLog form 2 at 122", ("ents", "pos", 19, "y"), 1047781, 1047780, "ents.pos[19]"),
    # A straight shot strikes at its card's reach, the widest the Bowler's boulder: at the widest
    # card distance it struck the whole arena each tick, and its hit list kept unit after unit as
    # rows were reused, past the slots of the table.
    ("AxeMan form 1 at 44", ("projectiles", 0, "straight", "reach"), 540000, None,
     "projectiles[0].straight.reach"),
    ("AxeMan form 1 at 44", ("projectiles", 0, "straight", "reach"), 21601, 21600,
     "projectiles[0].straight.reach"),
    # It pushes by its card's knockback, the longest the boulder's; where knocks last, a push of
    # ten million left a knock further than across the arena.
    ("Bowler form 2 throwing", ("projectiles", 1, "straight", "push"),
     under_calib(10**7, knock_duration_ms=KNOCKS_LAST),
     under_calib(18000, knock_duration_ms=KNOCKS_LAST), "projectiles[1].straight.push"),
    ("Bowler form 2 throwing", ("projectiles", 1, "straight", "push"), 18001,
     under_calib(18000, knock_duration_ms=2**31 - 1), "projectiles[1].straight.push"),
    # A dismount's point is its hero's, or the mount's seat beside it, 119 millitiles off.
    ("DarkPrince form 2 at 22", ("warps", "dismounts", 0, "at", "x"), 650143, 650142,
     "warps.dismounts[0].at"),
    ("DarkPrince form 2 at 22", ("warps", "dismounts", 0, "at", "y"), -578143, -578142,
     "warps.dismounts[0].at"),
]


@pytest.mark.parametrize("name, path, bad, edge, member", CASES,
                         ids=[f"{c[0]}: {c[4]}" for c in CASES])
def test_a_member_past_what_the_rules_write_is_refused_and_its_edge_runs(saved, name, path, bad,
                                                                         edge, member):
    blob = saved[name]
    b = Battle(None, SLOTS)
    b.load(blob)
    before = b.save()
    with pytest.raises(ValueError) as info:
        b.load(edited(blob, path, bad))
    assert str(info.value).startswith("snapshot: " + member), str(info.value)
    assert b.save() == before
    if edge is None:
        return
    b.load(edited(blob, path, edge))
    plays_on(b)


def test_a_hero_at_the_edge_presses_its_dismount_and_plays_on():
    """Red's Dark Prince hero stands at the far edge of where a unit may (x = 648000) and presses:
    its mount's seat lies past that edge. Before, the battle's own save was refused."""
    b = Battle(None, SLOTS)
    b.load((DATA / "hero_at_the_edge.snap").read_bytes())
    assert b.step([(1, 4, 0, 0)], 2)[0][1] == 0
    assert json.loads(b.save())["warps"]["dismounts"][0]["at"] == {"x": 649080, "y": 454050}
    plays_on(b)


def test_a_walk_at_the_fastest_speed_saves_what_load_accepts():
    """A battle under the top speed conversion, 1789506, whose next steps write a segment's way
    past a heading's length. Before, its own save was refused (seg_dir)."""
    b = Battle(None, SLOTS)
    b.load((DATA / "fastest_walk.snap").read_bytes())
    for _ in range(30):
        b.step([], 10)
        Battle(None, SLOTS).load(b.save())


def path_battle():
    return Battle(None, SLOTS, path_search="client16402")


# (x, y) moves of a Cannon standing at (81000, 180000): every one of them off the arena, where the
# 16402 grid's box of the building still fits.
NUDGES = [(0, -216000), (0, -180000), (-82000, 0), (-100000, 0), (300000, 0), (0, 400000),
          (0, -500000), (-400000, 0), (0, -756000), (567000, 0)]


@pytest.mark.parametrize("dx, dy", NUDGES)
def test_a_nudged_building_s_battle_saves_what_load_accepts(ids, dx, dy):
    b = path_battle()
    d = [ids[n] for n in FILLER]
    b.reset(seed=5, decks=[d, d], shuffle=0, start_tick=START, elixir_milli=None, tower_hp=None,
            spawns=[(0, ids["Cannon"], 81000, 180000, -1)])
    b.step([], 2)
    try:
        moved = b.debug_nudge(6, dx, dy)
    except ValueError as e:
        assert "would not be a battle a tick can run" in str(e)
        return
    assert moved
    plays_on(b, path_battle, steps=10)


def test_a_ramping_unit_that_falls_under_the_own_walk_law_leaves_saves_that_load(ids):
    """The Move phase marks the ramping units that walked; once the last ramp run is gone, its
    mark goes with it (it stayed, and load refused it as the unit of no ramp run)."""
    law = {"combat.RAMP_GRACE_MOVE": json.dumps("client15535_own_walk")}
    b = Battle(None, SLOTS, calibration_overrides=law)
    # At one hitpoint it falls to the tower's first shot, on its walk up to the tower.
    b.reset(seed=2, decks=[[ids["Knight"]] * 8] * 2, shuffle=0, start_tick=START,
            elixir_milli=None, tower_hp=None, spawns=[(0, ids["YoungPrince"], 81000, 330000, 1)])
    marked = False
    for _ in range(400):
        b.step([], 1)
        warps = json.loads(b.save())["warps"]
        marked |= bool(warps.get("ramps_walked"))
        Battle(None, SLOTS, calibration_overrides=law).load(b.save())
        if marked and not warps.get("ramps"):
            break
    assert marked and not warps.get("ramps") and not warps.get("ramps_walked")


def rolled_cannon(ids, y, path_search=None):
    """Red's Moving Cannon at 60 % of its 960 hitpoints, at (81000, y), and Blue's deck of
    Snowballs marked evolved: two casts cycle the evolution, and the third, twenty ticks on, is
    cast where the cannon stands."""
    make = lambda: Battle(None, SLOTS, path_search=path_search)  # noqa: E731
    b = make()
    b.reset(seed=5, decks=[[ids["Snowball"]] * 8, [ids["Knight"]] * 8], shuffle=0,
            start_tick=START, elixir_milli=[10000, 10000], tower_hp=None,
            spawns=[(1, ids["MovingCannon"], 81000, y, 576)], forms=[[1] * 8, [0] * 8])
    for _ in range(2):
        assert b.step([(0, 0, 60000, 100000)], 1)[0][1] == 0
    b.step([], 20)
    at = json.loads(b.save())["ents"]["pos"][6]
    assert b.step([(0, 0, at["x"], at["y"])], 1)[0][1] == 0
    return b, make


@pytest.mark.parametrize("y, path_search, past_edge", [
    (400000, None, False),
    (400000, "client16402", False),
    # Cast at Red's back row: the roll carries the broken cannon 45000 past the arena's end,
    # where it is set down and stays.
    (570000, None, True),
    (570000, "client16402", True),
])
def test_a_rolled_cannon_that_breaks_down_while_held_leaves_saves_that_load(ids, y, path_search,
                                                                             past_edge):
    """The roll's hit takes the cannon below half, and it turns into Broken Cannon, a building in
    the same slot, while the roll still holds it. Before, load refused the battle's own save 12
    ticks into the hold ("... captives[0].id names a live unit that is no troop"), and the one
    where the roll set the building down past the arena's end."""
    b, make = rolled_cannon(ids, y, path_search)
    held_as, set_down = set(), None
    for _ in range(300):
        b.step([], 1)
        doc = json.loads(b.save())
        ents = doc["ents"]
        if any(s["motion"].get("CaptureRoll", {}).get("captives") for s in doc["spells"]):
            held_as.add(ents["kind"][6])
        elif held_as and ents["alive"][6] and set_down is None:
            set_down = ents["pos"][6]["y"]
        c = make()
        c.load(b.save())
        json.loads(c.state_json())
    assert held_as == {"Troop", "Building"}
    assert (set_down > 576000) == past_edge, set_down


KINDS = {"tower": ("KingTower", "PrincessTower"), "building": ("Building",), "troop": ("Troop",)}


def unit_of_kind(doc, path, kind):
    """The id of a live unit of the kind, other than the one the member names; a path in place
    of the kind names another record's member, whose unit that record holds."""
    ents = doc["ents"]
    if isinstance(kind, tuple):
        held = doc
        for k in kind:
            held = held[k]
        return held
    named = doc
    for k in path:
        named = named[k]
    k = next(i for i, a in enumerate(ents["alive"])
             if a and i != named["index"] and ents["kind"][i] in KINDS[kind])
    return {"index": k, "generation": ents["generation"][k]}


# (saved battle, an id member, the kind of unit it is pointed at, whether its rule could have put
# that unit there). A run of a card's unit (a hero that pressed, an evolved unit) never names a
# crown tower, which no card puts down; a run that rebinds its unit names a unit of its form; a
# hold that catches troops names a troop or what a troop becomes; a target may be any unit.
ID_CASES = [
    # A lift rebinds its hero to the air form and back: a tower lifted came down into the
    # internal fault ("the transformation's level validated at deploy").
    ("Wizard form 2 at 22", ("lifts", 0, "id"), "tower", False),
    ("Wizard form 2 at 22", ("lifts", 0, "id"), "troop", False),
    # A dismount rebinds its hero to the walker and hops it; the mount is a unit it put down.
    ("DarkPrince form 2 at 22", ("warps", "dismounts", 0, "id"), "tower", False),
    ("DarkPrince form 2 at 22", ("warps", "dismounts", 0, "id"), "troop", False),
    ("DarkPrince form 2 at 22", ("warps", "dismounts", 0, "id"), ("warps", "dismounts", 0, "mount"),
     False),
    ("DarkPrince form 2 at 22", ("warps", "dismounts", 0, "mount"), "tower", False),
    ("DarkPrince form 2 at 22", ("warps", "dismounts", 0, "mount"), "troop", True),
    ("EliteArcher form 2 at 22", ("warps", "magic", 0, "id"), "tower", False),
    ("EliteArcher form 2 at 22", ("warps", "magic", 0, "id"), "troop", False),
    # A slap picks a troop and flings it.
    ("Giant form 2 at 114", ("slaps", "runs", 0, "target"), "tower", False),
    ("Giant form 2 at 114", ("slaps", "runs", 0, "target"), "troop", True),
    ("Giant form 2 at 114", ("slaps", "runs", 0, "target"), ("projectiles", 0, "target"), True),
    ("Giant form 2 at 22", ("slaps", "runs", 0, "id"), "tower", False),
    # A warp, a dash chain, a spin and a throw carry their hero; their targets may be towers.
    ("MegaMinion form 2 at 32", ("warps", "runs", 0, "id"), "tower", False),
    ("MegaMinion form 2 at 32", ("warps", "runs", 0, "target"), "tower", True),
    ("MegaMinion form 2 at 40", ("warps", "strikes", 0, "id"), "tower", False),
    ("GildedKnight form 0 at 22", ("chains", 0, "id"), "tower", False),
    ("GildedKnight form 0 at 22", ("chains", 0, "id"), "troop", True),
    ("GildedKnight form 0 at 22", ("chains", 1, "target"), "tower", True),
    ("Valkyrie form 2 at 62", ("spins", 0, "id"), "tower", False),
    ("Valkyrie form 2 at 62", ("spins", 1, "target"), "building", True),
    ("Balloon form 2 at 22", ("throws", 0, "hero"), "tower", False),
    # A tomb is its form's building; the monster it lets out is a unit it put down.
    ("Tombstone form 2 at 2", ("warps", "tombs", 0, "tomb"), "tower", False),
    ("Tombstone form 2 at 2", ("warps", "tombs", 0, "tomb"), "troop", False),
    ("Tombstone form 2 at 2", ("warps", "tombs", 0, "tomb"), "building", True),
    ("Tombstone form 2 at 2", ("warps", "tombs", 0, "monster"), "tower", False),
    ("MiniIronclad form 2 at 2", ("quests", 0, "id"), "tower", False),
    ("MiniIronclad form 2 at 2", ("quests", 0, "id"), "troop", True),
    ("Goblins form 2 at 126", ("warps", "flags", 0, "id"), "tower", False),
    ("YoungPrince form 0 at 22", ("warps", "ramps", 0, "id"), "tower", False),
    ("YoungPrince form 0 at 38", ("warps", "guards", 0, "guard"), "tower", False),
    ("GoblinColossus form 0 at 172", ("warps", "tethers", 0, "doctor"), "tower", False),
    ("GoblinColossus form 0 at 172", ("warps", "tethers", 0, "monster"), "tower", False),
    ("BoneMonarch form 0 at 22", ("warps", "soul_runs", 0, "id"), "tower", False),
    ("BoneMonarch form 0 at 22", ("warps", "soul_runs", 0, "id"), "troop", True),
    ("FirespiritHut form 1 out", ("evo", "furnaces", 0, "id"), "tower", False),
    ("SkeletonArmy form 1 at 1182", ("evo", "armies", 0, "id"), "tower", False),
    # A capture roll catches troops, and holds whatever they become (above).
    ("Snowball form 1 dragging", ("spells", 0, "motion", "CaptureRoll", "captives", 0, "id"),
     "tower", False),
    ("Snowball form 1 dragging", ("spells", 0, "motion", "CaptureRoll", "captives", 0, "id"),
     "troop", True),
    ("Snowball form 1 dragging", ("spells", 0, "motion", "CaptureRoll", "captives", 0, "id"),
     ("projectiles", 0, "target"), True),
    # An area rides whatever unit it was cast on; a hit lands on any unit.
    ("IceGolemite form 2 at 22", ("spells", 0, "motion", "Attached", "parent"), "tower", True),
    ("IceGolemite form 2 at 424", ("dmg", "hits", 0, "target"), "building", True),
]


def member_text(path):
    out = ""
    for k in path:
        out += f"[{k}]" if isinstance(k, int) else ("." if out else "") + k
    return out


@pytest.mark.parametrize("name, path, kind, could", ID_CASES,
                         ids=[f"{c[0]}: {member_text(c[1])} at " + (
                             f"a {c[2]}" if isinstance(c[2], str) else member_text(c[2]) + "'s")
                             for c in ID_CASES])
def test_an_id_member_names_a_unit_its_rule_could_hold(saved, name, path, kind, could):
    blob = saved[name]
    b = Battle(None, SLOTS)
    b.load(blob)
    before = b.save()
    forged = edited(blob, path, lambda d: unit_of_kind(d, path, kind))
    if could:
        b.load(forged)
        plays_on(b)
        return
    with pytest.raises(ValueError) as info:
        b.load(forged)
    assert str(info.value).startswith(f"snapshot: {member_text(path)} names "), str(info.value)
    assert b.save() == before
