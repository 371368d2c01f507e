"""A battle as a host drives it: reset, step with commands, the frame, the delayed commands."""

import json
import os
import signal
import subprocess
import sys
import threading
import time

import pytest

import skirmosim
from conftest import SLOTS, START, deck, entity_rows, frame
from skirmosim import Battle

BLUE_TAP = (81000, 180000)  # Blue's own half, dry land
BLUE_AT = (81000, 189000)  # where a single troop tapped there goes down
RED_TAP = (81000, 400000)
BLUE_DECK = ["Knight", "Giant", "Mirror", "Cannon", "Archer", "Goblins", "Fireball", "Arrows"]
RED_DECK = ["Knight", "Mirror"]


def reset_args(ids, **kw):
    args = dict(seed=7, decks=[deck(ids, BLUE_DECK), deck(ids, RED_DECK)], shuffle=0,
                start_tick=START, elixir_milli=None, tower_hp=None, spawns=[])
    args.update(kw)
    return args


def started(ids, slots=SLOTS, **kw):
    b = Battle(None, slots)
    b.reset(**reset_args(ids, **kw))
    return b


def snapshot(b):
    return (b.state_json(), b.step_commands_run(), b.pending_commands(0), b.pending_commands(1),
            b.commands_run(), b.command_delay_ticks())


# ---- reset and the frame ---------------------------------------------------------------------


def test_reset_with_two_decks(ids):
    b = started(ids, elixir_milli=[2500, 9000])
    f = frame(b)
    blue, red = f["players"]
    assert blue["deck"] == deck(ids, BLUE_DECK) and red["deck"] == deck(ids, RED_DECK)
    # Mirror is kept out of the opening hand: it trades places with the first card queued.
    assert blue["hand"] == deck(ids, ["Knight", "Giant", "Archer", "Cannon"])
    assert blue["next_card"] == ids["Mirror"]
    # Without a card to trade with, a short deck keeps it and leaves the other slots empty.
    assert red["hand"] == [ids["Knight"], ids["Mirror"], -1, -1] and red["next_card"] == -1
    assert (blue["elixir_milli"], red["elixir_milli"]) == (2500, 9000)
    assert blue["forms"] == [0] * 8 and red["forms"] == [0, 0]
    assert f["tick"] == START and not f["game_over"] and f["winner"] == -1
    assert b.step_commands_run() == [] and b.commands_run() == []


def test_reset_replaces_the_battle(ids):
    b = started(ids)
    b.step([(0, 0, *BLUE_TAP)], 3)
    b.reset(**reset_args(ids, seed=9, decks=[deck(ids, RED_DECK), deck(ids, RED_DECK)]))
    f = frame(b)
    assert f["tick"] == START and len(f["entities"]) == 6
    assert f["players"][0]["deck"] == deck(ids, RED_DECK)


@pytest.mark.parametrize("shuffle", [1, 2])
def test_shuffles_repeat_from_the_seed(ids, shuffle):
    decks = [deck(ids, BLUE_DECK), deck(ids, list(reversed(BLUE_DECK)))]
    hands = [frame(started(ids, decks=decks, shuffle=shuffle))["players"] for _ in range(2)]
    assert hands[0] == hands[1]
    blue, red = hands[0]
    assert sorted(blue["deck"]) == sorted(decks[0])
    if shuffle == 2:  # one permutation for both sides
        order = [decks[0].index(c) for c in blue["deck"]]
        assert red["deck"] == [decks[1][i] for i in order]


def test_tower_rows_and_host_slots(ids):
    slots = [[0, 1, 2], [0, 2, 1]]
    b = started(ids, slots=slots, tower_hp=[[4000, 3000, 2000], [4100, 0, 1000]],
                tower_levels=[9, 11])
    f = frame(b)
    types = json.loads(b.unit_types_json())
    towers = entity_rows(f)
    assert [t["uid"] for t in towers] == [0, 2, 4, 1, 5]  # Red's left tower starts destroyed
    for t in towers:
        assert t["card_id"] == -1 and t["kind"] in (2, 3) and not t["flying"]
        k = 0 if t["kind"] == 2 else (1 if t["uid"] in (2, 3) else 2)
        assert t["tower_slot"] == slots[t["team"]][k]
        assert t["unit_type"] == types.index("KingTower" if k == 0 else "PrincessTower")
        side = (2 * t["radius"] + 17999) // 18000 + 1
        half = side * 9000
        assert t["footprint"] == [t["x"] - half, t["y"] - half, t["x"] + half, t["y"] + half]
    blue, red = f["players"]
    assert blue["tower_hp"] == [4000, 3000, 2000]
    # Red's host slots are (king, right, left): the fallen left tower reads 0 in slot 2.
    assert red["tower_hp"] == [4100, 1000, 0]
    princess_red = red["tower_max_hp"][2]
    assert red["tower_max_hp"][1] == princess_red
    assert blue["tower_max_hp"][1] < princess_red  # Blue's towers are two levels lower


def test_frame_fields_follow_the_vocabularies(ids):
    b = started(ids)
    b.step([(0, 0, *BLUE_TAP), (1, 0, *RED_TAP)], 1)
    f = json.loads(b.state_json(), object_pairs_hook=lambda pairs: pairs)
    assert [k for k, _ in f] == ["tick", "tick_ms", "regular_ticks", "overtime_ticks",
                                 "elixir_rate", "overtime", "game_over", "winner", "players",
                                 "entities", "spells", "projectiles"]
    players = dict(f)["players"]
    assert [k for k, _ in players[0]] == [
        "team", "elixir_milli", "hand", "hand_costs", "mirror_target", "deck", "forms",
        "pending_cost", "pending", "evo", "abilities", "next_card", "crowns", "tower_hp",
        "tower_max_hp", "king_active"]
    f = frame(b)
    assert (f["tick_ms"], f["regular_ticks"], f["overtime_ticks"]) == (50, 3600, 2400)
    assert all(len(row) == len(skirmosim.ENTITY_FIELDS) for row in f["entities"])
    units = [e for e in entity_rows(f) if e["kind"] == 0]
    types = json.loads(b.unit_types_json())
    assert [u["uid"] for u in units] == [6, 7]
    for u in units:
        assert u["card_id"] == ids["Knight"] and u["unit_type"] == types.index("Knight")
        assert u["footprint"] is None and u["tower_slot"] == -1 and u["level"] == 11
        assert u["hp"] == u["max_hp"] > 0 and u["deploy_ticks"] > 0
        assert u["target_uid"] == -1 and u["mount_uid"] == -1 and u["buffs"] == []
        assert (u["dest_x"], u["dest_y"]) == (-1, -1)
        assert 0 <= u["status_flags"] < 1 << len(skirmosim.STATUS_BITS)
        assert 0 <= u["attack_phase"] <= 2 and 0 <= u["charge"] <= 1000
    assert f["spells"] == [] and f["projectiles"] == []


def test_frame_lists_overrides_by_name(ids):
    b = Battle(None, SLOTS, calibration_overrides={
        "knockback.STACKING": '"first_wins_while_active"',
        "combat.ATTACK_CYCLE": '"progress_credit"'})
    b.reset(**reset_args(ids))
    f = json.loads(b.state_json(), object_pairs_hook=lambda pairs: pairs)
    assert f[-1] == ("calibration_overrides", [("combat.ATTACK_CYCLE", "progress_credit"),
                                               ("knockback.STACKING", "first_wins_while_active")])
    assert "calibration_overrides" not in frame(started(ids))


@pytest.mark.parametrize("start, rate, overtime", [
    (0, 1, False), (2399, 1, False), (2400, 2, False), (3599, 2, False),
    (3600, 2, True), (4799, 2, True), (4800, 3, True)])
def test_clock_in_the_frame(ids, start, rate, overtime):
    f = frame(started(ids, start_tick=start))
    assert (f["tick"], f["elixir_rate"], f["overtime"]) == (start, rate, overtime)


def test_scripted_spawns(ids):
    k = ids["Knight"]
    b = started(ids, spawns=[(1, k, 81000, 400000, 5), (0, k, 81000, 180000, -7),
                             (0, k, 63000, 180000, -1)])
    units = [e for e in entity_rows(frame(b)) if e["kind"] == 0]
    # Materialised in the canonical order, not in list order; hp below 0 is the unit's own.
    assert [(u["team"], u["x"] < 70000) for u in units] == [(0, True), (0, False), (1, False)]
    assert [u["hp"] for u in units] == [units[0]["max_hp"]] * 2 + [5]


def test_a_hero_form_gets_a_button(ids):
    b = started(ids, decks=[deck(ids, RED_DECK), deck(ids, RED_DECK)], forms=[[2, 0], []])
    blue, red = frame(b)["players"]
    assert blue["forms"] == [2, 0] and red["forms"] == [0, 0]
    assert [row[3] for row in blue["abilities"]] == [ids["Knight"]] and red["abilities"] == []
    rows = b.step([(0, 4, 0, 0), (0, 5, 0, 0), (0, 0, *BLUE_TAP)], 1)
    assert [r[0] for r in rows] == [ids["Knight"], -1, ids["Knight"]]
    [hero] = [e for e in entity_rows(frame(b)) if e["kind"] == 0]
    assert hero["card_id"] == ids["Knight"]
    assert hero["status_flags"] & 1 << skirmosim.STATUS_BITS.index("hero")


# ---- step ------------------------------------------------------------------------------------


@pytest.mark.parametrize("start, command, card, reason", [
    (START, (0, 0, *BLUE_TAP), "Knight", "OK"),
    (START, (1, 0, *RED_TAP), "Knight", "OK"),
    (START, (0, 1, *BLUE_TAP), "Giant", "NOT_ENOUGH_ELIXIR"),
    (START, (0, 0, -5, 180000), "Knight", "OUT_OF_ARENA"),
    (START, (0, 0, 100000, 288000), "Knight", "WATER"),
    (START, (0, 0, 81000, 400000), "Knight", "OUT_OF_TERRITORY"),
    (START, (1, 0, *BLUE_TAP), "Knight", "OUT_OF_TERRITORY"),
    (START, (0, 3, 162000, 54000), "Cannon", "NO_DEPLOY"),
    (START, (-1, 0, *BLUE_TAP), None, "BAD_TEAM"),
    (START, (2, 0, *BLUE_TAP), None, "BAD_TEAM"),
    (START, (0, -2, *BLUE_TAP), None, "BAD_SLOT"),
    (START, (0, 7, *BLUE_TAP), None, "BAD_SLOT"),
    (START, (0, 9, *BLUE_TAP), None, "BAD_SLOT"),
    (START, (1, 2, *RED_TAP), None, "EMPTY_SLOT"),
    (START, (0, 4, *BLUE_TAP), None, "NO_HERO"),
    (START, (0, 6, *BLUE_TAP), None, "NO_HERO"),
    (START, (1, 1, *RED_TAP), "Mirror", "NOTHING_TO_MIRROR"),
    (0, (0, 0, *BLUE_TAP), "Knight", "TOO_EARLY"),
])
def test_step_answers_each_command(ids, start, command, card, reason):
    b = started(ids, start_tick=start, elixir_milli=[4000, 6000])
    code = skirmosim.DEPLOY_REASONS.index(reason)
    assert b.check_deploy(*command) == code
    [row] = b.step([command], 0)
    team, _, x, y = command
    if reason == "OK":  # a single troop goes down on its tile's centre
        x, y = x // 18000 * 18000 + 9000, y // 18000 * 18000 + 9000
    assert row == ((ids[card] if card else -1), code, start, x, y)
    b.step([], 1)
    units = [(e["x"], e["y"]) for e in entity_rows(frame(b)) if e["kind"] < 2]
    if reason == "OK":
        assert units == [m[1:3] for m in b.formation_preview(team, card, x, y)]
    else:
        assert units == []


def test_duplicate_team(ids):
    b = started(ids, elixir_milli=[9000, 9000])
    rows = b.step([(1, 0, *RED_TAP), (0, 1, 81000, 400000), (0, 0, *BLUE_TAP),
                   (0, 3, 63000, 180000), (1, 0, 63000, 400000)], 0)
    assert [r[1] for r in rows] == [0, 8, 0, 11, 11]
    assert [r[0] for r in rows] == deck(ids, ["Knight", "Giant", "Knight", "Cannon", "Knight"])
    assert rows[3][3:] == (63000, 180000)  # a refused command keeps its tap
    blue, red = frame(b)["players"]
    assert (blue["elixir_milli"], red["elixir_milli"]) == (6000, 6000)
    assert blue["hand"][3] == ids["Cannon"] and blue["hand"][0] != ids["Knight"]
    assert blue["mirror_target"] == red["mirror_target"] == ids["Knight"]


def test_step_runs_its_ticks(ids):
    b = started(ids)
    assert b.step([], 5) == []
    assert frame(b)["tick"] == START + 5
    assert b.step([(0, 0, *BLUE_TAP)], 0)[0][1] == 0
    assert frame(b)["tick"] == START + 5 and b.step_commands_run() == []


# The empty call has a path of its own; every spelling of it must leave what the whole path does.
@pytest.mark.parametrize("empty", [
    lambda b: b.step([], 0), lambda b: b.step((), 0), lambda b: b.step([], False),
    lambda b: b.step(commands=[], ticks=0),
])
def test_a_step_of_nothing_clears_the_step_log_and_nothing_else(ids, empty):
    b = Battle(None, SLOTS)
    b.set_command_delay_ticks(1, 0)
    b.reset(**reset_args(ids))
    b.step([(0, 0, *BLUE_TAP)], 2)
    assert b.step_commands_run() == [(START + 1, 0, "deploy", ids["Knight"], 0)]
    state = b.state_json()
    first = empty(b)
    assert first == [] and type(first) is list
    assert b.step_commands_run() == [] and b.state_json() == state
    second = empty(b)
    first.append(1)  # each call answers a list of its own
    assert second == []


@pytest.mark.parametrize("ticks", [-1, 2**32, 2**64, 2**200, -(2**70)])
def test_near_misses_of_the_empty_step_raise_as_the_whole_path_does(ids, ticks):
    b = started(ids)
    with pytest.raises(OverflowError) as positional:
        b.step([], ticks)
    with pytest.raises(OverflowError) as keyword:
        b.step(commands=[], ticks=ticks)
    assert str(positional.value) == str(keyword.value)
    assert frame(b)["tick"] == START


def test_delayed_commands(ids):
    b = Battle(None, SLOTS)
    b.set_command_delay_ticks(2, 0)
    assert b.command_delay_ticks() == (2, 0)
    b.reset(**reset_args(ids, elixir_milli=[4000, 6000]))
    b.set_command_delay_ticks(0, 5)  # reaches the next battle only
    knight = ids["Knight"]
    assert b.step([(0, 0, *BLUE_TAP), (1, 0, *RED_TAP)], 0)[0] == (knight, 0, START, *BLUE_TAP)
    assert b.pending_commands(0) == [("deploy", knight, *BLUE_TAP, 2, 3)]
    assert b.pending_commands(1) == []
    blue = frame(b)["players"][0]
    assert blue["pending_cost"] == 3 and blue["pending"] == [[0, knight, *BLUE_TAP, 2, 3]]
    assert b.check_deploy(0, 0, *BLUE_TAP) == 18  # the card waits
    assert b.check_deploy(0, 3, 63000, 180000) == 4  # its cost is held
    for left in (1, 0):  # the command runs at the top of its due tick
        b.step([], 1)
        assert b.pending_commands(0)[0][4] == left and b.step_commands_run() == []
    b.step([], 1)
    assert b.step_commands_run() == [(START + 2, 0, "deploy", knight, 0)]
    assert b.commands_run() == [(0, "deploy", 0)]
    assert b.pending_commands(0) == []
    assert frame(b)["players"][0]["pending_cost"] == 0
    b.step([], 1)
    assert b.step_commands_run() == [] and b.commands_run() == []
    assert b.command_delay_ticks() == (0, 5)


LAST_TICK = 2**32 - 1
LONG_MATCH = {"match.REGULAR_TIME_S": "2147483647"}  # outlasts the tick counter
BOTH = [(0, 0, *BLUE_TAP), (1, 0, *RED_TAP)]


@pytest.mark.parametrize("delay, start, commands, ticks, text", [
    ((0, LAST_TICK), START, BOTH, 0,
     "Red's command delay of 4294967295 ticks from tick 100 carries the play past the last tick, "
     "4294967295"),
    ((LAST_TICK - START + 1, 0), START, BOTH, 1,
     "Blue's command delay of 4294967196 ticks from tick 100 carries the play past the last "
     "tick, 4294967295"),
    ((0, 0), LAST_TICK, [], 1, "ticks=1 from tick 4294967295 would carry the tick counter past "
     "4294967295"),
    ((0, 0), LAST_TICK - 2, BOTH, 3, "ticks=3 from tick 4294967293 would carry the tick counter "
     "past 4294967295"),
    ((0, 0), 1, [], LAST_TICK, "ticks=4294967295 from tick 1 would carry the tick counter past "
     "4294967295"),
])
def test_a_step_the_tick_range_cannot_hold_changes_nothing(ids, delay, start, commands, ticks,
                                                           text):
    b = Battle(None, SLOTS, calibration_overrides=LONG_MATCH)
    b.set_command_delay_ticks(*delay)
    b.reset(**reset_args(ids, start_tick=start))
    before = snapshot(b)
    with pytest.raises(ValueError) as info:
        b.step(commands, ticks)
    assert type(info.value) is ValueError and str(info.value) == text
    assert snapshot(b) == before
    b.step([], 0)  # still steps


@pytest.mark.parametrize("delay, start, commands, ticks, pending_left, tick", [
    ((LAST_TICK - START, 0), START, BOTH, 1, LAST_TICK - START - 1, START + 1),  # due on the last
    ((0, LAST_TICK), START, [(1, 2, *RED_TAP)], 1, None, START + 1),  # a refused play is not queued
    ((0, 0), LAST_TICK, BOTH, 0, None, LAST_TICK),  # plays need no tick
    ((0, 0), LAST_TICK - 1, [], 1, None, LAST_TICK),
])
def test_a_step_at_the_edge_of_the_tick_range_runs(ids, delay, start, commands, ticks,
                                                   pending_left, tick):
    b = Battle(None, SLOTS, calibration_overrides=LONG_MATCH)
    b.set_command_delay_ticks(*delay)
    b.reset(**reset_args(ids, start_tick=start))
    rows = b.step(commands, ticks)
    assert [r[1] for r in rows] == [0 if c[1] != 2 else 3 for c in commands]
    pending = b.pending_commands(0)
    assert [p[4] for p in pending] == ([pending_left] if pending_left is not None else [])
    assert frame(b)["tick"] == tick


# ---- the counter's top: a time past it is held there, and the battle plays up to it ----------

# (case, Blue's cards with their forms (1 evolved, 2 hero), Blue's units put down at the start).
# Red holds FILLER. Before, each ended in the internal fault within a few hundred ticks of the top.
NEAR_THE_TOP = [
    ("evolutions", [("InfernoDragon", 1), ("Witch", 1), ("Skeletons", 0), ("Knight", 0),
                    ("Archer", 0), ("Giant", 0), ("Arrows", 0), ("Zap", 0)], []),
    ("heroes with buttons", [("Knight", 2), ("Giant", 2), ("Wizard", 2), ("Archer", 0),
                             ("Goblins", 0), ("Arrows", 0), ("Fireball", 0), ("Zap", 0)], []),
    ("a siege", [("Bowler", 2), ("Valkyrie", 2), ("Knight", 0), ("Archer", 0), ("Goblins", 0),
                 ("Arrows", 0), ("Fireball", 0), ("Zap", 0)], []),
    ("spawners", [("Tombstone", 0), ("GoblinHut", 0), ("BarbarianHut", 0), ("Witch", 0),
                  ("Knight", 0), ("Archer", 0), ("Arrows", 0), ("Zap", 0)],
     [("Tombstone", 81000, 150000), ("GoblinHut", 240000, 150000)]),
    ("invisibility", [("Ghost", 1), ("Ghost", 0), ("Knight", 0), ("Archer", 0), ("Goblins", 0),
                      ("Arrows", 0), ("Fireball", 0), ("Zap", 0)],
     [("Ghost", 81000, 250000), ("Ghost", 240000, 250000)]),
]
ABILITY_NOT_READY = 16
FILLER_RED = ["Knight", "Giant", "Archer", "Goblins", "Cannon", "Fireball", "Arrows", "Mirror"]


def near_the_top(ids, blue, units, back=120):
    b = Battle(None, SLOTS, calibration_overrides=LONG_MATCH)
    b.reset(seed=11, decks=[deck(ids, [n for n, _ in blue]), deck(ids, FILLER_RED)], shuffle=0,
            start_tick=LAST_TICK - back, elixir_milli=[10000, 10000], tower_hp=None,
            spawns=[(0, ids[n], x, y, -1) for n, x, y in units],
            forms=[[f for _, f in blue], [0] * 8])
    return b


def tap(b, team, k):
    """The first of the side's hand and buttons that its check lets through, tapped on its own
    half ahead of its towers."""
    x, y = (81000 + 53000 * (k % 3), 200000) if team == 0 else (81000 + 53000 * (k % 3), 380000)
    for slot in (4, 5, 6, 0, 1, 2, 3):
        if b.check_deploy(team, slot, x, y) == 0:
            return [(team, slot, x, y)]
    return []


@pytest.mark.parametrize("blue, units", [c[1:] for c in NEAR_THE_TOP],
                         ids=[c[0] for c in NEAR_THE_TOP])
def test_a_battle_plays_up_to_the_counter_s_top(ids, blue, units):
    back = 120
    b = near_the_top(ids, blue, units, back)
    for k in range(back):
        b.step(tap(b, 0, k) + tap(b, 1, k + 1) if k % 3 == 0 else [], 1)
        json.loads(b.state_json())  # the frame, with its button verdicts, read every tick
        if k % 7 == 0 or k > back - 4:
            c = Battle(None, SLOTS, calibration_overrides=LONG_MATCH)
            c.load(b.save())
            assert c.state_hash() == b.state_hash()
    f = frame(b)
    assert f["tick"] == LAST_TICK and not f["game_over"]
    with pytest.raises(ValueError) as info:
        b.step([], 1)
    assert str(info.value) == ("ticks=1 from tick 4294967295 would carry the tick counter past "
                               "4294967295")


@pytest.mark.parametrize("back", [1, 3, 6])
def test_a_fallen_skeleton_balloon_put_down_near_the_top_plays_to_it(ids, back):
    # Before: its death on the first tick ended in the internal fault.
    b = Battle(None, SLOTS, calibration_overrides=LONG_MATCH)
    b.reset(**reset_args(ids, start_tick=LAST_TICK - back,
                         spawns=[(0, ids["SkeletonBalloon"], *BLUE_AT, 0)]))
    for _ in range(back):
        b.step([], 1)
        json.loads(b.state_json())
        Battle(None, SLOTS, calibration_overrides=LONG_MATCH).load(b.save())
    assert frame(b)["tick"] == LAST_TICK


def test_a_snapshot_near_the_top_with_a_button_cooling_down_loads_and_plays_to_it(ids):
    # A Mega Minion hero's warp comes ready 1500 ms (30 ticks) after the hero is made.
    b = near_the_top(ids, [("MegaMinion", 2)] + [(n, 0) for n in FILLER_RED[1:]], [], back=200)
    b.step([(0, 0, *BLUE_TAP)], 1)
    doc = json.loads(b.save())
    hero = doc["hero_units"][0]["id"]["index"]
    # Saved a few ticks on, the hero made 2 ticks before.
    doc["tick"] = LAST_TICK - 3
    doc["ents"]["spawn_tick"][hero] = LAST_TICK - 5
    try:
        Battle(None, SLOTS, calibration_overrides=LONG_MATCH).load(json.dumps(doc).encode())
    except ValueError as e:  # re-sealed as a forger would
        doc["state_hash"] = int(str(e).rsplit(" ", 1)[1], 16)
    c = Battle(None, SLOTS, calibration_overrides=LONG_MATCH)
    c.load(json.dumps(doc).encode())
    # Before: the frame's button verdict, the check and the step ended in the internal fault.
    for _ in range(3):
        json.loads(c.state_json())
        assert c.check_deploy(0, 4, 0, 0) == ABILITY_NOT_READY
        c.step([], 1)
        Battle(None, SLOTS, calibration_overrides=LONG_MATCH).load(c.save())
    assert frame(c)["tick"] == LAST_TICK


def test_a_battle_played_to_its_end_by_time(ids):
    b = started(ids, start_tick=0)
    assert b.step([], 1_000_000) == []
    f = frame(b)
    end = f["tick"]
    assert f["game_over"] and f["overtime"] and f["winner"] in (0, 1, 2)
    assert 6000 <= end < 1_000_000  # regular time and overtime ran out first
    rows = b.step([(0, 0, *BLUE_TAP), (7, 0, *BLUE_TAP), (1, 9, *RED_TAP)], 10)
    assert rows == [(ids["Knight"], 10, end, *BLUE_TAP), (-1, 10, end, *BLUE_TAP),
                    (-1, 10, end, *RED_TAP)]
    assert frame(b)["tick"] == end and b.check_deploy(0, 0, *BLUE_TAP) == 10


def test_battles_step_on_parallel_threads(ids):
    def run(out, i):
        b = started(ids, start_tick=0)
        b.step([], 90)
        b.step([(0, 0, *BLUE_TAP)], 7000)
        out[i] = b.state_json()

    out = [None] * 4
    threads = [threading.Thread(target=run, args=(out, i)) for i in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert out[0] is not None and out.count(out[0]) == 4


INTERRUPTED_STEP = """
import json, signal, sys
from skirmosim import Battle
slots, decks, long_match, towers, spawns = json.loads(sys.argv[1])
# A runner started in the background hands its children Ctrl-C ignored; a host at a prompt has it.
signal.signal(signal.SIGINT, signal.default_int_handler)


def battle():
    b = Battle(None, slots, calibration_overrides=long_match)
    b.reset(7, decks, 0, 100, None, towers, [tuple(s) for s in spawns])
    return b


b = battle()
print("stepping", flush=True)
try:
    b.step([(0, 0, 81000, 180000)], 2**32 - 101)
    print("not interrupted")
except KeyboardInterrupt:
    # The parent goes on pressing Ctrl-C until this answers; the first one is the one tested.
    signal.signal(signal.SIGINT, signal.SIG_IGN)
    ran = json.loads(b.state_json())["tick"] - 100
    whole = battle()
    whole.step([(0, 0, 81000, 180000)], ran)
    b.step([], 3)
    whole.step([], 3)
    print(ran > 0, b.state_json() == whole.state_json(),
          b.step_commands_run() == whole.step_commands_run())
"""


def crowd(ids):
    """A thousand Blue Knights over Blue's half: ticks of milliseconds, which no count of ticks
    between two looks at the signals would answer in time. Towers strong enough to outlast them."""
    return [(0, ids["Knight"], 9000 + (k * 7919 % 300) * 1000, 60000 + (k * 104729 % 100) * 1000,
             -1) for k in range(1000)]


@pytest.mark.parametrize("board", ["empty", "crowded"])
def test_ctrl_c_ends_a_long_step_at_a_whole_tick(ids, board):
    spawns, towers = (crowd(ids), [[2**31 - 1] * 3] * 2) if board == "crowded" else ([], None)
    args = json.dumps([SLOTS, [deck(ids, BLUE_DECK), deck(ids, RED_DECK)], LONG_MATCH, towers,
                       spawns])
    env = {**os.environ, "PYTHONPATH": os.path.dirname(skirmosim.__file__) + os.pathsep +
           os.environ.get("PYTHONPATH", "")}
    child = subprocess.Popen([sys.executable, "-c", INTERRUPTED_STEP, args], env=env,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        assert child.stdout.readline() == "stepping\n"
        out = err = None
        for _ in range(60):
            threading.Event().wait(0.5)
            child.send_signal(signal.SIGINT)
            try:
                out, err = child.communicate(timeout=1)
                break
            except subprocess.TimeoutExpired:
                continue
        assert out is not None, "the step was never interrupted"
    finally:
        child.kill()
    assert child.returncode == 0, err
    assert out == "True True True\n"


def stacked(ids, n):
    """Knights packed about one point, as a snapshot may hold them, each on a point of its own
    (one native unit apart, so that no two stand alike): each meets every other in the walk, so
    that one tick of 10,000 takes seconds."""
    x, y = BLUE_TAP
    return [(0, ids["Knight"], x + 18 * (k % 100), y + 18 * (k // 100), -1) for k in range(n)]


def test_ctrl_c_abandons_a_long_tick_and_leaves_the_battle_at_a_boundary(ids):
    def fresh():
        return started(ids, spawns=stacked(ids, 10000), tower_hp=[[2**31 - 1] * 3] * 2)

    b = fresh()
    sent = []

    def press():
        sent.append(time.monotonic())
        signal.pthread_kill(threading.main_thread().ident, signal.SIGINT)

    timer = threading.Timer(0.3, press)
    previous = signal.signal(signal.SIGINT, signal.default_int_handler)
    try:
        timer.start()
        with pytest.raises(KeyboardInterrupt):
            b.step([(0, 0, *BLUE_TAP)], 100)
        answered = time.monotonic()
    finally:
        timer.cancel()
        timer.join()
        signal.signal(signal.SIGINT, previous)
    assert answered - sent[0] < 1.0  # about 20 ms at most here, the tick itself seconds
    # The first tick outlasts the timer by far, so the stop came inside it: the battle is at the
    # boundary the step began from, without the step's command.
    whole = fresh()
    assert frame(b)["tick"] == START
    assert b.state_hash() == whole.state_hash()
    assert b.save() == whole.save()


# ---- bad input -------------------------------------------------------------------------------


def bad_reset(**kw):
    return ("reset", kw)


def bad_step(**kw):
    return ("step", kw)


BAD = [
    (bad_reset(seed=-1), OverflowError, "can't convert negative int to unsigned"),
    (bad_reset(seed=2**64), OverflowError, "int too big to convert"),
    (bad_reset(seed="1"), TypeError,
     "argument 'seed': 'str' object cannot be interpreted as an integer"),
    (bad_reset(decks="ab"), TypeError, "argument 'decks': Can't extract `str` to `Vec`"),
    (bad_reset(decks=[[0], "ab"]), TypeError, "argument 'decks': Can't extract `str` to `Vec`"),
    (bad_reset(decks=7), TypeError,
     "argument 'decks': 'int' object cannot be converted to 'PySequence'"),
    (bad_reset(decks=[[0]]), ValueError, "decks must be [blue, red]"),
    (bad_reset(decks=[[0], [9999]]), ValueError, "unknown card id 9999"),
    (bad_reset(decks=[[-1], [0]]), ValueError, "unknown card id -1"),
    (bad_reset(shuffle=256), OverflowError, "out of range integral type conversion attempted"),
    (bad_reset(shuffle=3), ValueError, "unknown shuffle mode 3"),
    (bad_reset(shuffle=2), ValueError, "MIRRORED shuffle needs equal deck sizes"),
    (bad_reset(start_tick=2**32), OverflowError,
     "out of range integral type conversion attempted"),
    (bad_reset(elixir_milli="5"), TypeError,
     "argument 'elixir_milli': Can't extract `str` to `Vec`"),
    (bad_reset(elixir_milli=[1000]), ValueError, "elixir_milli must have two entries"),
    (bad_reset(tower_hp="x"), TypeError, "argument 'tower_hp': Can't extract `str` to `Vec`"),
    (bad_reset(tower_hp=[[1, 1, 1]]), ValueError, "tower_hp must be [team][3]"),
    (bad_reset(tower_hp=[[1, 1], [1, 1, 1]]), ValueError, "tower_hp must be [team][3]"),
    (bad_reset(tower_hp=[[0, 1, 1], [1, 1, 1]]), ValueError,
     "a battle cannot start with a destroyed king tower"),
    (bad_reset(tower_hp=[[1, 1, 1], [1, 2**31, 1]]), OverflowError,
     "out of range integral type conversion attempted"),
    (bad_reset(spawns="x"), TypeError, "argument 'spawns': Can't extract `str` to `Vec`"),
    (bad_reset(spawns=None), TypeError,
     "argument 'spawns': 'NoneType' object cannot be converted to 'PySequence'"),
    (bad_reset(spawns=[[0, 0, 0, 0, 0]]), TypeError,
     "argument 'spawns': 'list' object cannot be converted to 'PyTuple'"),
    (bad_reset(spawns=[(0, 0, 0, 0)]), TypeError,
     "argument 'spawns': expected tuple of length 5, but got tuple of length 4"),
    (bad_reset(spawns=[(0, 0, 0, 0, "hp")]), TypeError,
     "argument 'spawns': 'str' object cannot be interpreted as an integer"),
    (bad_reset(spawns=[(0, 0, 2**31, 0, -1)]), OverflowError,
     "out of range integral type conversion attempted"),
    (bad_reset(spawns=[(2, 0, 0, 0, -1)]), ValueError, "bad spawn team 2"),
    (bad_reset(spawns=[(-1, 0, 0, 0, -1)]), ValueError, "bad spawn team -1"),
    (bad_reset(spawns=[(0, -1, 0, 0, -1), (2, 0, 0, 0, -1)]), ValueError, "unknown card id -1"),
    (bad_reset(spawns=["knight", (0, 0, 0, 0, 0)]), TypeError,
     "argument 'spawns': 'str' object cannot be converted to 'PyTuple'"),
    ("spawn_knight_out_of_arena", ValueError, "spawn Knight at (-1, 0): OutOfArena"),
    (bad_reset(spawns=[(0, 0, 100000, 288000, -1)]), ValueError,
     "spawn Knight at (100000, 288000): Water"),
    ("spawn_a_spell", ValueError, 'spawn Fireball at (81000, 180000): UnsupportedCard("Fireball", '
     '"a spell is not a board unit; it cannot be a setup spawn")'),
    # The catalogue shows a variant card as a troop, but its row is a spell's.
    ("spawn_a_variant", ValueError, 'spawn MergeMaiden at (81000, 180000): UnsupportedCard('
     '"MergeMaiden", "a spell is not a board unit; it cannot be a setup spawn")'),
    # Too many buttons: a deck's champions count whether or not forms were given.
    ("four_champions", ValueError,
     "forms[0] marks 0 heroes beside 4 champions; a side has at most 3 ability buttons"),
    ("a_hero_beside_three_champions", ValueError,
     "forms[1] marks 1 heroes beside 3 champions; a side has at most 3 ability buttons"),
    (bad_reset(forms=[[0] * 8]), ValueError, "forms must be [blue, red]"),
    (bad_reset(forms=[[0] * 7, []]), ValueError, "forms[0] has 7 entries for a deck of 8"),
    (bad_reset(forms=[[3] + [0] * 7, []]), ValueError,
     "deck entry 0 (Knight): form 3 is not simulated"),
    (bad_reset(forms=[[], [0, 2]]), ValueError,
     "Mirror has no loadable hero form: the table carries none"),
    ("a_hero_twice", ValueError, "Knight is marked a hero twice in one deck"),
    ("a_hero_twice_in_the_deck", ValueError,
     "Knight is marked a hero and is in the deck more than once"),
    (bad_reset(forms=[[256] + [0] * 7, []]), OverflowError,
     "out of range integral type conversion attempted"),
    (bad_reset(levels=[[11]]), ValueError, "levels must be [blue, red]"),
    (bad_reset(levels=[[11], []]), ValueError,
     "levels[0] has 1 entries for a deck of 8: one level per deck card, or none"),
    (bad_reset(tower_levels=[11]), ValueError, "tower_levels must be [blue, red]"),
    (bad_reset(tower_levels=[2**31 - 1, 11]), ValueError,
     "tower level 2147483647: multiplier overflow"),
    (bad_reset(tower_levels="11"), TypeError,
     "argument 'tower_levels': Can't extract `str` to `Vec`"),
    (("reset", None), TypeError, "reset() missing required argument 'elixir_milli' (pos 5)"),
    (bad_reset(seeds=1), TypeError, "reset() got an unexpected keyword argument 'seeds'"),
    (bad_step(commands="x"), TypeError, "argument 'commands': Can't extract `str` to `Vec`"),
    (bad_step(commands=[[0, 0, 0, 0]]), TypeError,
     "argument 'commands': 'list' object cannot be converted to 'PyTuple'"),
    (bad_step(commands=[(0, 0, 0)]), TypeError,
     "argument 'commands': expected tuple of length 4, but got tuple of length 3"),
    (bad_step(commands=[(0, 0, *BLUE_TAP), (0, 0, 0, 0, 0)]), TypeError,
     "argument 'commands': expected tuple of length 4, but got tuple of length 5"),
    (bad_step(commands=[(0, "a", 0, 0)]), TypeError,
     "argument 'commands': 'str' object cannot be interpreted as an integer"),
    (bad_step(commands=[(0, 0, 2**31, 0)]), OverflowError,
     "out of range integral type conversion attempted"),
    (bad_step(commands=[(2**63, 0, 0, 0)]), OverflowError, "int too big to convert"),
    (bad_step(ticks=-1), OverflowError, "can't convert negative int to unsigned"),
    (bad_step(ticks=2**32), OverflowError, "out of range integral type conversion attempted"),
    (bad_step(ticks=1.0), TypeError,
     "argument 'ticks': 'float' object cannot be interpreted as an integer"),
    (("step", None), TypeError, "step() missing required argument 'ticks' (pos 2)"),
]


@pytest.fixture
def busy(ids):
    """A battle with a delayed command logged by the last step and another still waiting."""
    b = Battle(None, SLOTS)
    b.set_command_delay_ticks(2, 0)
    b.reset(**reset_args(ids))
    b.step([(0, 0, *BLUE_TAP)], 1)
    b.step([(0, 3, 63000, 180000), (1, 0, *RED_TAP)], 1)
    b.step([], 1)
    assert b.step_commands_run() and b.pending_commands(0)
    return b


@pytest.mark.parametrize("call, exc, text", BAD, ids=[str(i) for i in range(len(BAD))])
def test_bad_arguments_raise_and_leave_the_battle(ids, busy, call, exc, text):
    before = snapshot(busy)
    knight = ids["Knight"]
    champions = deck(ids, ["SturdyMiner", "BoneMonarch", "ArcherMatriarch", "GildedKnight"])
    if call == "spawn_knight_out_of_arena":
        call = bad_reset(spawns=[(0, knight, 81000, 180000, -1), (0, knight, -1, 0, -1)])
    elif call == "spawn_a_spell":
        call = bad_reset(spawns=[(1, knight, *RED_TAP, -1), (0, ids["Fireball"], *BLUE_TAP, -1)])
    elif call == "spawn_a_variant":
        call = bad_reset(spawns=[(0, ids["MergeMaiden"], *BLUE_TAP, -1)])
    elif call == "four_champions":
        call = bad_reset(decks=[champions + [knight], [knight]])
    elif call == "a_hero_beside_three_champions":
        call = bad_reset(decks=[[knight], champions[:3] + [knight]], forms=[[], [0, 0, 0, 2]])
    elif call in ("a_hero_twice", "a_hero_twice_in_the_deck"):
        forms = [2, 2] if call == "a_hero_twice" else [2, 0]
        call = bad_reset(decks=[[knight, knight], [knight]], forms=[forms, []])
    which, kw = call
    with pytest.raises(exc) as info:
        if which == "reset" and kw is None:
            busy.reset(7, [[], []], 0, 0)
        elif which == "reset":
            busy.reset(**reset_args(ids, **kw))
        elif kw is None:
            busy.step([])
        else:
            busy.step(**{"commands": [], "ticks": 1, **kw})
    assert type(info.value) is exc
    assert str(info.value) == text
    assert snapshot(busy) == before


# Under the law that does not run the underground walk, a tunnelling card is refused as a deck
# card and as a setup spawn.
@pytest.mark.parametrize("where, text", [
    ("decks", "Miner travels underground, which movement.SPAWN_PATHFIND_STATES = not_modelled "
     "does not run"),
    ("spawns", 'spawn Miner at (81000, 180000): UnsupportedCard("Miner", '
     '"movement.SPAWN_PATHFIND_STATES = not_modelled: a card that travels underground is not '
     'run")'),
])
def test_an_underground_card_is_refused_where_the_walk_is_not_run(ids, where, text):
    b = Battle(None, SLOTS, calibration_overrides={"movement.SPAWN_PATHFIND_STATES":
                                                   '"not_modelled"'})
    miner = ids["Miner"]
    kw = dict(decks=[[miner], [ids["Knight"]]]) if where == "decks" else dict(
        spawns=[(0, miner, *BLUE_TAP, -1)])
    with pytest.raises(ValueError) as info:
        b.reset(**reset_args(ids, **kw))
    assert str(info.value) == text
    b.reset(**reset_args(ids))  # the same object starts a battle without it


def lying(length):
    """A list type whose __len__ answers `length`: a number, or an exception to raise."""

    def __len__(self):
        if isinstance(length, type):
            raise length("no length")
        return length

    return type("Lying", (list,), {"__len__": __len__})


# Each answer of __len__ gives what list() gives: the items as they are, or list()'s error.
@pytest.mark.parametrize("length, exc", [
    (2**62, None), (2**63 - 1, None), (0, None), (1, None), (TypeError, None),
    (2**63, OverflowError), (-1, ValueError), (KeyError, KeyError),
])
@pytest.mark.parametrize("where", ["card_names", "decks", "spawns", "commands"])
def test_a_sequence_length_is_only_a_hint(ids, length, exc, where):
    def wrap(items):
        return lying(length)(items)

    knight = ids["Knight"]
    decks = [deck(ids, BLUE_DECK), deck(ids, RED_DECK)]
    spawns = [(0, knight, *BLUE_TAP, -1), (1, knight, *RED_TAP, -1)]

    def run(liar):
        names = sorted(ids, key=ids.get)  # the whole table, in its own order
        b = Battle(wrap(names) if liar and where == "card_names" else names, SLOTS)
        b.reset(**reset_args(ids, decks=wrap(decks) if liar and where == "decks" else decks,
                             spawns=wrap(spawns) if liar and where == "spawns" else spawns))
        rows = b.step(wrap(BOTH) if liar and where == "commands" else BOTH, 2)
        return rows, b.state_json()

    if exc is None:
        assert run(True) == run(False)
    else:
        with pytest.raises(exc) as info:
            list(wrap([1]))
        with pytest.raises(exc) as ours:
            run(True)
        assert type(ours.value) is type(info.value) and str(ours.value) == str(info.value)


class Reenter:
    """An int whose conversion calls back into the battle that is converting it."""

    def __init__(self, call):
        self.call = call

    def __index__(self):
        self.call()
        return 1


@pytest.mark.parametrize("method, inner, text", [
    ("reset", "state_json", "Already mutably borrowed"),
    ("reset", "set_command_delay_ticks", "Already borrowed"),
    ("step", "hand_costs", "Already mutably borrowed"),
    ("step", "step", "Already borrowed"),
    ("check_deploy", "step", "Already borrowed"),
    ("step", "empty step", "Already borrowed"),
    ("check_deploy", "empty step", "Already borrowed"),
])
def test_a_busy_object_refuses_calls(ids, busy, method, inner, text):
    before = snapshot(busy)
    inner_call = {
        "state_json": lambda: busy.state_json(),
        "set_command_delay_ticks": lambda: busy.set_command_delay_ticks(1, 1),
        "hand_costs": lambda: busy.hand_costs(0),
        "step": lambda: busy.step([], 1),
        "empty step": lambda: busy.step([], 0),
    }[inner]
    arg = Reenter(inner_call)
    with pytest.raises(RuntimeError, match="^%s$" % text):
        if method == "reset":
            busy.reset(**reset_args(ids, seed=arg))
        elif method == "step":
            busy.step([], arg)
        else:
            busy.check_deploy(0, 0, arg, 0)
    assert snapshot(busy) == before
    busy.step([], 1)  # the borrow was given back


@pytest.mark.parametrize("call", [
    lambda b: b.step([], 1), lambda b: b.step([], 0), lambda b: b.state_json(),
    lambda b: b.check_deploy(0, 0, 0, 0),
    lambda b: b.pending_commands(0), lambda b: b.commands_run(),
])
def test_no_battle_before_reset(call):
    b = Battle(None, SLOTS)
    with pytest.raises(RuntimeError, match=r"^Battle\.reset\(\) has not been called$"):
        call(b)
    assert b.step_commands_run() == [] and b.command_delay_ticks() == (0, 0)


def test_pending_commands_team():
    b = Battle(None, SLOTS)
    with pytest.raises(ValueError, match="^team 2$"):
        b.pending_commands(2)


HOST_METHODS = [
    ("tower_no_deploy_rects", "($self)"),
    ("reset", "($self, seed, decks, shuffle, start_tick, elixir_milli, tower_hp, spawns, "
              "forms=None, levels=None, tower_levels=None)"),
    ("set_command_delay_ticks", "($self, blue, red)"),
    ("command_delay_ticks", "($self)"),
    ("pending_commands", "($self, team)"),
    ("commands_run", "($self)"),
    ("check_deploy", "($self, team, slot, x, y)"),
    ("building_placement", "($self, team, card_name, x, y)"),
    ("formation_preview", "($self, team, card_name, x, y)"),
    ("step", "($self, commands, ticks)"),
    ("step_commands_run", "($self)"),
    ("state_json", "($self)"),
    ("hand_costs", "($self, team)"),
    ("mirror_target", "($self, team)"),
]


def test_host_methods_in_the_table():
    table = [n for n in vars(Battle) if not n.startswith("__")]
    order = ["catalogue_json", "unit_hitpoints", "card_level", "tower_level", "provenance",
             "territory_model", "tower_no_deploy_rects", "tower_positions",
             "passable_half_cells", "rng_stream", "reset", "set_command_delay_ticks",
             "command_delay_ticks", "pending_commands", "commands_run", "check_deploy",
             "building_placement", "formation_preview", "step", "step_commands_run",
             "state_json", "unit_types_json", "unit_types_digest", "calibration_overrides",
             "save", "load", "state_hash", "hand_costs", "mirror_target", "hidden_uids",
             "spawner_states", "enchant_states", "enchant_timers", "charge_states",
             "hide_states", "rider_states", "clone_states", "debug_units", "debug_contact",
             "debug_nudge"]
    assert table == [n for n in order if n in table]
    for name, signature in HOST_METHODS:
        method = getattr(Battle, name)
        assert method.__text_signature__ == signature
        assert method.__doc__
