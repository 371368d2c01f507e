"""The entity table's members hold what the rules write there: a snapshot whose member is set past
that is refused with a ValueError naming it, and one set at the edge loads and plays on, its own
saves loading again at every step."""

import json
import random

import pytest
from conftest import SLOTS, START
from skirmosim import Battle
from test_load_fuzz import dump, seal, sweep_battle, sweep_commands

DECK = ["GoblinDrill", "Witch", "Archer", "Knight", "Log", "Zap", "Arrows", "Fireball"]
TOP = 2**32 - 1
HIGH, LOW = 2**31 - 1, -(2**31)


@pytest.fixture(scope="module")
def saved(ids):
    """Forty ticks in: Blue's Witch between waves, an Archer and Knights on the board, and a
    Goblin Drill of Blue's under the ground on its way."""
    b = Battle(None, SLOTS)
    d = [ids[n] for n in DECK]
    b.reset(seed=5, decks=[d, d], shuffle=0, start_tick=START, elixir_milli=[10000, 10000],
            tower_hp=None, spawns=[(0, ids["Witch"], 90000, 150000, -1),
                                   (0, ids["Archer"], 150000, 200000, -1),
                                   (1, ids["Knight"], 150000, 330000, -1)])
    b.step([], 38)
    assert b.check_deploy(0, 0, 81000, 400000) == 0
    b.step([(0, 0, 81000, 400000)], 2)
    return b.save()


def slot_of(doc, ids, name):
    """The slot of the first unit of a card, or the slot itself (towers are no catalogue card)."""
    return name if isinstance(name, int) else doc["ents"]["card"].index(ids[name])


def edited(saved, ids, name, column, value):
    doc = json.loads(saved)
    i = slot_of(doc, ids, name)
    doc["ents"][column][i] = value(doc, i) if callable(value) else value
    return i, seal(dump(doc))


def plays_on(b):
    """Two hundred ticks of plays with frames and deploy checks, the battle copied through its own
    save every few steps and played on in the copy."""
    for k in range(40):
        b.step([(0, k % 4, 81000, 180000), (1, (k + 1) % 4, 243000, 396000)], 5)
        json.loads(b.state_json())
        for slot in range(4):
            b.check_deploy(0, slot, 162000, 200000)
            b.check_deploy(1, slot, 162000, 376000)
        if k % 4 == 3:
            c = Battle(None, SLOTS)
            c.load(b.save())  # a refusal here is a battle the tick reached and the load refuses
            b = c


# (unit, column, value, the refusal after "snapshot: ents.{column}[{slot}] ").
WAVE = "the units left of a wave of"
LADDER = "the speeds a pushback ladder leaves"
PUSHED = "lies further than the longest pushback 40000 off the arena"
AFTER = "is later than the tick after the battle's tick 140"
ARCHER = "the speed 1080 of its row Archer"
HIT = "the hit of the Archer at its top level"
LOAD = "the longest load and a tick's refund"
REFUSED = [
    ("Witch", "spawn_wave_left", HIGH, f"2147483647 is not between 0 and 3, {WAVE} Witch"),
    ("Witch", "spawn_wave_left", LOW, f"-2147483648 is not between 0 and 3, {WAVE} Witch"),
    ("Witch", "spawn_wave_left", 4, f"4 is not between 0 and 3, {WAVE} Witch"),
    ("Archer", "spawn_wave_left", 1, f"1 is not between 0 and 0, {WAVE} Archer"),
    ("GoblinDrill", "tunnel_dest", {"x": HIGH - 27000, "y": 405000},
     "(2147456647, 405000) is not on the arena"),
    ("GoblinDrill", "tunnel_dest", {"x": 81000, "y": LOW + 27000},
     "(81000, -2147456648) is not on the arena"),
    # There the drill would come up as a building whose footprint no load takes.
    ("GoblinDrill", "tunnel_dest", {"x": 324001, "y": 405000},
     "(324001, 405000) is not on the arena"),
    # Blue's princess tower, whose footprint would block no cell of the grid.
    (1, "pos", {"x": -18, "y": 117000},
     "(-18, 117000) is not on the arena, where a building stands"),
    (1, "radius", 16777216, "16777216 is not the radius"),
    ("Archer", "speed", 214740804, f"214740804 is not between 0 and {ARCHER}"),
    ("Archer", "speed", 1081, f"1081 is not between 0 and {ARCHER}"),
    ("Archer", "speed", -1, f"-1 is not between 0 and {ARCHER}"),
    ("Knight", "push_speed", LOW, f"-2147483648 is not between -25 and 1425, {LADDER}"),
    ("Knight", "push_speed", 1426, f"1426 is not between -25 and 1425, {LADDER}"),
    ("Knight", "push_speed", -26, f"-26 is not between -25 and 1425, {LADDER}"),
    ("Knight", "push_target", {"x": LOW, "y": 0}, f"(-2147483648, 0) {PUSHED}"),
    ("Knight", "push_target", {"x": 0, "y": 104001}, f"(0, 104001) {PUSHED}"),
    ("Knight", "reveal_from", TOP, f"4294967295 {AFTER}"),
    ("Knight", "reveal_from", 142, f"142 {AFTER}"),
    ("Knight", "spawn_tick", TOP, "4294967295 is past the battle's tick 140"),
    ("Knight", "landed_at", 142, f"142 {AFTER}"),
    ("Knight", "kamikaze_from", TOP, f"4294967295 {AFTER}"),
    ("Archer", "damage", HIGH, f"2147483647 is not between 0 and 196, {HIT}"),
    ("Archer", "damage", LOW, f"-2147483648 is not between 0 and 196, {HIT}"),
    ("Archer", "damage", 197, f"197 is not between 0 and 196, {HIT}"),
    # The most of any row at the Knight's level.
    ("Knight", "max_hp", HIGH,
     "2147483647 is not between 0 and 6144, the most hitpoints a unit is made with at level 11"),
    ("Knight", "shield", -1, "-1 is below none"),
    # Across the arena, and the Clone's slide on top: nine 50 ms ticks of its hold at 125 native
    # units a tick.
    ("Knight", "knock_rem", {"x": 0, "y": -922501},
     "(0, -922501) is further than across the arena and a clone's slide (922500)"),
    # A segment's way is a heading scaled over the saturated root of its square, 46340.
    ("Knight", "seg_dir", {"x": 11863527, "y": 0}, "(11863527, 0) has a component beyond 11863526"),
    ("Knight", "seg_dir", {"x": 0, "y": LOW}, "(0, -2147483648) has a component beyond 11863526"),
    # A load that long ran its unit's attack clock below any a tick counts down.
    ("Knight", "attack_load_ms", HIGH, f"2147483647 is not between 0 and 2550, {LOAD}"),
    ("Knight", "attack_load_ms", -1, f"-1 is not between 0 and 2550, {LOAD}"),
    ("Knight", "target", {"index": 60000, "generation": 0},
     "(60000, generation 0) is not a slot of the entity table"),
    # One past the last slot: the table's length itself.
    ("Knight", "target", lambda d, i: {"index": len(d["ents"]["kind"]), "generation": 0},
     "is not a slot of the entity table"),
    ("Knight", "acquirable_from", lambda d, i: d["ents"]["spawn_tick"][i] + 8,
     "is more than 7 ticks after the unit's making"),
    ("Knight", "creation_seq", lambda d, i: d["ents"]["creation_seq"][0],
     "is the number of the live unit in slot 0 too"),
]


@pytest.mark.parametrize("unit, column, value, why", REFUSED,
                         ids=[f"{r[0]}.{r[1]}={r[2] if not callable(r[2]) else 'edit'}"
                              for r in REFUSED])
def test_a_member_past_what_the_rules_write_is_refused_by_name(saved, ids, unit, column, value,
                                                               why):
    i, text = edited(saved, ids, unit, column, value)
    b = Battle(None, SLOTS)
    b.load(saved)
    with pytest.raises(ValueError) as e:
        b.load(text)
    assert str(e.value).startswith(f"snapshot: ents.{column}[{i}] "), str(e.value)
    assert why in str(e.value), str(e.value)
    assert b.save() == saved


def test_the_table_counters_agree_with_its_rows(saved):
    doc = json.loads(saved)
    n = doc["ents"]["creation_counter"]
    for edit, why in [
        (lambda e: e.update(creation_counter=n + 1),
         f"snapshot: ents.creation_counter {n + 1} is not one past the largest creation_seq "
         f"{n - 1} of the table's rows"),
        (lambda e: e.update(creation_counter=2**30), "snapshot: ents.creation_counter 1073741824 "
         "is more creations than 141 ticks make"),
        (lambda e: e.update(creation_counter=TOP), "snapshot: ents.creation_counter 4294967295 is "
         "past any battle's"),
        (lambda e: e["team_counter"].__setitem__(1, 0),
         "snapshot: ents.team_counter[1] 0 is not past the team_seq"),
    ]:
        d = json.loads(saved)
        edit(d["ents"])
        with pytest.raises(ValueError) as e:
            Battle(None, SLOTS).load(seal(dump(d)))
        assert str(e.value).startswith(why), str(e.value)


# (unit, column, value): each at the edge its bound accepts.
EDGES = [
    ("Witch", "spawn_wave_left", 3),
    ("Witch", "spawn_wave_left", 0),
    ("GoblinDrill", "tunnel_dest", {"x": 0, "y": 0}),
    ("GoblinDrill", "tunnel_dest", {"x": 324000, "y": 576000}),
    ("Archer", "speed", 0),
    ("Knight", "push_speed", 1425),
    ("Knight", "push_speed", -25),
    ("Knight", "push_target", {"x": -58000, "y": 104000}),
    ("Knight", "reveal_from", 141),
    ("Knight", "spawn_tick", 140),
    ("Knight", "landed_at", 141),
    ("Knight", "kamikaze_from", 141),
    ("Archer", "damage", 196),
    ("Archer", "damage", 0),
    ("Knight", "shield", HIGH),
    ("Knight", "attack_load_ms", 2550),
    (1, "pos", {"x": -17, "y": 117000}),
    ("Knight", "acquirable_from", lambda d, i: d["ents"]["spawn_tick"][i] + 7),
    ("Knight", "seg_dir", {"x": -11863526, "y": 11863526}),
]


@pytest.mark.parametrize("unit, column, value", EDGES,
                         ids=[f"{r[0]}.{r[1]}={r[2] if not callable(r[2]) else 'edit'}"
                              for r in EDGES])
def test_a_member_at_its_edge_loads_and_plays_on(saved, ids, unit, column, value):
    _, text = edited(saved, ids, unit, column, value)
    b = Battle(None, SLOTS)
    b.load(text)
    plays_on(b)


def test_a_running_pushback_ladder_at_its_top_toward_its_farthest_target_plays_on(saved, ids):
    d = json.loads(saved)
    i = slot_of(d, ids, "Knight")
    e = d["ents"]
    e["push_active"][i], e["push_speed"][i] = True, 1425
    e["push_target"][i] = {"x": -58000, "y": 104000}
    b = Battle(None, SLOTS)
    b.load(seal(dump(d)))
    plays_on(b)


# Across the arena; and with the Clone's slide on top, as a cloned unit in a knock takes it.
@pytest.mark.parametrize("way", [900000, 922500])
def test_a_knock_as_long_as_the_arena_is_across_plays_on(saved, ids, way):
    d = json.loads(saved)
    i = slot_of(d, ids, "Knight")
    e = d["ents"]
    e["knock_rem"][i], e["knock_ms"][i] = {"x": -way, "y": way}, 100
    b = Battle(None, SLOTS)
    b.load(seal(dump(d)))
    plays_on(b)


def test_counters_far_along_load_and_play_on(saved):
    """A table whose numbering has run as far as its ticks can take it: the counters grow with the
    creations, each tick's room with the clock."""
    d = json.loads(saved)
    e = d["ents"]
    top = 141 * 2**17  # the most the 141 ticks up to tick 140 make
    e["creation_seq"][0] = top - 1
    e["creation_counter"] = top
    e["team_counter"] = [top, top]
    b = Battle(None, SLOTS)
    b.load(seal(dump(d)))
    plays_on(b)
    e["creation_seq"][0], e["creation_counter"] = top, top + 1
    with pytest.raises(ValueError) as info:
        Battle(None, SLOTS).load(seal(dump(d)))
    assert str(info.value) == ("snapshot: ents.creation_counter 18481153 is more creations than "
                               "141 ticks make, 131072 a tick at most")


def test_a_unit_in_siege_keeps_a_level_its_hero_row_has(ids):
    """The Bowler's hero in its siege stance, a Common row, goes back to the Epic hero row at the
    same level: below the Epic levels the siege's end had nothing to become."""
    b, rng, t = sweep_battle(ids, "Bowler", 2), random.Random(2), 0
    while t < 22:
        b.step(sweep_commands(b, rng) if t % 10 == 0 else [], 2)
        t += 2
    doc = json.loads(b.save())
    i = 8
    doc["ents"]["level"][i] = 5
    with pytest.raises(ValueError) as e:
        Battle(None, SLOTS).load(seal(dump(doc)))
    assert str(e.value) == ("snapshot: ents.level[8]: a form the unit may take: Bowler_hero (Epic) "
                            "has no level 5 (local 0, valid 1..=11)")
    doc["ents"]["level"][i] = 6
    c = Battle(None, SLOTS)
    c.load(seal(dump(doc)))
    plays_on(c)


def test_a_reset_s_scripted_units_take_the_rows_of_its_fallen_towers(ids):
    """Blue's princess towers start fallen: their rows are freed and the scripted units take them,
    so a reset at tick 0 makes more units than the table has slots. Before, the 65538 creations
    were refused as more than a tick makes; a crowd one larger needs a table no load takes."""
    def crowd(n):
        return [(0, ids["Knight"], 9000 + k % 300 * 1000, 9000 + k // 300 * 1000, -1)
                for k in range(n)]

    def reset(b, n):
        d = [ids[n] for n in DECK]
        b.reset(seed=1, decks=[d, d], shuffle=0, start_tick=0, elixir_milli=None,
                tower_hp=[[4000, 0, 0], [4000, 2000, 2000]], spawns=crowd(n))

    b = Battle(None, SLOTS)
    reset(b, 65532)
    before = b.save()
    e = json.loads(before)["ents"]
    assert (e["creation_counter"], len(e["alive"])) == (65538, 2**16)
    Battle(None, SLOTS).load(before)
    with pytest.raises(ValueError) as info:
        reset(b, 65533)
    assert str(info.value) == ("reset builds a battle no tick can run: ents would hold more "
                               "than the 65536 slots a table holds")
    assert b.save() == before
