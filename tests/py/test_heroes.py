"""Hero forms and champions from the host: each is played, its ability pressed through step, and
the battle runs on to its end."""

import json

import pytest
import skirmosim
from conftest import SLOTS, START, entity_rows, frame
from skirmosim import Battle

REASONS = list(skirmosim.DEPLOY_REASONS)
FILLER = ["Knight", "Archer", "Giant", "Goblins", "Cannon", "Fireball", "Arrows", "Mirror"]
TAPS = [(81000, 180000), (162000, 126000), (243000, 180000), (162000, 200000)]


def _catalogue():
    rows = json.loads(Battle(None, SLOTS).catalogue_json())
    return [dict(zip(skirmosim.CATALOGUE_FIELDS, r)) for r in rows]


CATALOGUE = _catalogue()
IDS = {r["name"]: i for i, r in enumerate(CATALOGUE)}
HERO_CARDS = sorted(r["name"] for r in CATALOGUE if r["hero"] is not None)
CHAMPIONS = sorted(r["name"] for r in CATALOGUE if r["champion"])


def started(card, form):
    b = Battle(None, SLOTS)
    fill = [n for n in FILLER if n != card][:7]
    d = [IDS[card]] + [IDS[n] for n in fill]
    b.reset(seed=3, decks=[d, d], shuffle=0, start_tick=START, elixir_milli=[10000, 10000],
            tower_hp=None, spawns=[], forms=[[form] + [0] * 7, []])
    return b


def play_hand_slot_0(b):
    for tap in TAPS:
        if b.check_deploy(0, 0, *tap) == 0:
            rows = b.step([(0, 0, *tap)], 1)
            assert rows[0][1] == 0
            return
    pytest.fail("no tap takes the card")


def wait_for_button(b, ticks=200):
    """Steps until the side's first button has a hero that would take a press."""
    for _ in range(ticks):
        if b.check_deploy(0, 4, 0, 0) == 0:
            return True
        b.step([], 1)
    return False


def run_to_end(b):
    for _ in range(40):
        if frame(b)["game_over"]:
            return
        b.step([], 500)
    pytest.fail("the battle did not end")


def press_and_check(b, cost):
    before = frame(b)
    heroes = {(e["x"], e["y"]) for e in entity_rows(before) if e["team"] == 0 and e["kind"] == 0}
    [row] = b.step([(0, 4, 0, 0)], 1)
    assert REASONS[row[1]] == "OK"
    # An accepted press answers with where its hero stands.
    assert (row[3], row[4]) in heroes
    after = frame(b)
    spent = before["players"][0]["elixir_milli"] - after["players"][0]["elixir_milli"]
    assert cost * 1000 - 100 < spent <= cost * 1000
    return after


# Buttons that may stay shut on an idle board: a warp waits for a target in reach, and some
# forms answer through a unit their card lets out later (a log's roller, a flag).
MAY_WAIT = {"MegaMinion": "ABILITY_NOT_READY", "BarbLog": "NO_HERO", "Goblins": "NO_HERO"}


@pytest.mark.parametrize("card", HERO_CARDS)
def test_a_hero_form_is_played_and_pressed_and_the_battle_runs_to_its_end(card):
    b = started(card, 2)
    [button] = frame(b)["players"][0]["abilities"]
    assert button[3] == IDS[card] and button[0] == 0
    assert REASONS[b.check_deploy(0, 4, 0, 0)] == "NO_HERO"
    play_hand_slot_0(b)
    if wait_for_button(b):
        after = press_and_check(b, CATALOGUE[IDS[card]]["hero"])
        # Once pressed, a hero form's button stays spent for that unit.
        ready, spent = after["players"][0]["abilities"][0][:2]
        assert (ready, spent) == (0, 1)
    else:
        assert REASONS[b.check_deploy(0, 4, 0, 0)] == MAY_WAIT.get(card)
    run_to_end(b)


@pytest.mark.parametrize("card", CHAMPIONS)
def test_a_champion_is_played_and_pressed(card):
    b = started(card, 0)
    play_hand_slot_0(b)
    assert wait_for_button(b)
    button = frame(b)["players"][0]["abilities"][0]
    press_and_check(b, button[2])
    for _ in range(10):
        b.step([], 100)


def test_two_heroes_pressed_at_once_and_a_press_in_the_tick_the_hero_dies_never_fault():
    b = Battle(None, SLOTS)
    d = [IDS[n] for n in ["Knight", "MiniIronclad", "Archer", "Giant", "Goblins", "Cannon",
                          "Fireball", "Arrows"]]
    b.reset(seed=5, decks=[d, d], shuffle=0, start_tick=START, elixir_milli=[10000, 10000],
            tower_hp=None, spawns=[], forms=[[2, 2] + [0] * 6, [2, 2] + [0] * 6])
    b.step([(0, 0, 81000, 180000), (1, 0, 243000, 396000)], 1)
    b.step([(0, 0, 243000, 180000), (1, 0, 81000, 396000)], 1)
    assert wait_for_button(b)
    rows = b.step([(0, 4, 0, 0), (1, 4, 0, 0)], 1)
    assert [REASONS[r[1]] for r in rows] == ["OK", "OK"]
    # A side's second press in the same step is turned away as a duplicate, never faulted.
    rows = b.step([(0, 5, 0, 0), (0, 4, 0, 0)], 1)
    assert REASONS[rows[1][1]] in ("ABILITY_SPENT", "DUPLICATE_TEAM")
    run_to_end(b)


def test_a_press_whose_delay_the_tick_range_cannot_hold_is_refused_before_anything_changes():
    b = Battle(None, SLOTS)
    b.set_command_delay_ticks(2**32 - 1, 0)
    monk = IDS["Monk"]
    d = [monk] + [IDS[n] for n in FILLER[:7]]
    b.reset(seed=3, decks=[d, d], shuffle=0, start_tick=START, elixir_milli=[10000, 10000],
            tower_hp=None, spawns=[(0, monk, 81000, 180000, -1)])
    b.step([], 60)
    before = b.state_json()
    # The check answers the press as the step does.
    with pytest.raises(ValueError) as checked:
        b.check_deploy(0, 4, 0, 0)
    with pytest.raises(ValueError) as info:
        b.step([(0, 4, 0, 0)], 1)
    assert str(info.value).startswith("Blue's command delay of 4294967295 ticks from tick")
    assert str(checked.value) == str(info.value)
    assert b.state_json() == before


# Heroes whose ability turns them into a form of their own for a while (a lift into the air, a
# siege stance): the form's row carries no ability of its own.
FORM_CHANGERS = ["Wizard", "Bowler"]


@pytest.mark.parametrize("card", FORM_CHANGERS)
def test_a_hero_in_its_abilitys_form_is_saved_and_loaded(card):
    b = started(card, 2)
    play_hand_slot_0(b)
    assert wait_for_button(b)
    [row] = b.step([(0, 4, 0, 0)], 1)
    assert REASONS[row[1]] == "OK"
    for _ in range(40):
        b.step([], 1)
        c = Battle(None, SLOTS)
        c.load(b.save())
        assert c.state_hash() == b.state_hash()


def hero_beside_a_knight(card):
    """Blue's hero form of `card` played with a Red knight coming at it, its ability pressed."""
    b = Battle(None, SLOTS)
    d = [IDS[card]] + [IDS[n] for n in FILLER if n != card][:7]
    b.reset(seed=3, decks=[d, d], shuffle=0, start_tick=START, elixir_milli=[10000, 10000],
            tower_hp=None, spawns=[(1, IDS["Knight"], 81000, 250000, -1)],
            forms=[[2] + [0] * 7, []])
    play_hand_slot_0(b)
    assert wait_for_button(b)
    [row] = b.step([(0, 4, 0, 0)], 1)
    assert REASONS[row[1]] == "OK"
    return b


def red_knight(b):
    return next(e for e in entity_rows(frame(b)) if e["team"] == 1 and e["tower_slot"] == -1)


def test_a_thrown_unit_flies_to_the_nearest_enemy_and_lands_on_it():
    b = hero_beside_a_knight("Balloon")
    runs = []
    for _ in range(200):
        run = json.loads(b.save())["throws"]
        if runs and not run:
            break
        if run:
            runs.append(run[0])
        b.step([], 1)
    assert runs, "no throw"
    seek = runs[0]
    assert seek["target"] is None and seek["appear_at"] == 0
    # Picked on its seeking tick, out on the next one, then one step a tick closer to its aim.
    assert runs[1]["target"] is not None and runs[1]["appear_at"] == seek["seek_at"] + 1
    flight = [r for r in runs if r["flying"]]
    gaps = [abs(r["aim"]["x"] - r["pos"]["x"]) + abs(r["aim"]["y"] - r["pos"]["y"]) for r in flight]
    assert gaps == sorted(gaps, reverse=True) and len(set(gaps)) == len(gaps)
    assert [r["moves"] for r in flight] == list(range(len(flight)))
    knight = red_knight(b)
    landed = [e for e in entity_rows(frame(b))
              if e["team"] == 0 and e["tower_slot"] == -1 and (e["x"], e["y"]) == (knight["x"],
                                                                                 knight["y"])]
    # The landing follows the target to where it stands.
    assert len(landed) == 1 and landed[0]["card_id"] == IDS["Balloon"]


def test_a_slapped_enemy_is_held_then_flung_sideways_towards_the_middle():
    b = hero_beside_a_knight("Giant")
    track = []  # (phase, dir, knight x, knight y, knight stun ticks)
    for _ in range(300):
        runs = json.loads(b.save())["slaps"]["runs"]
        if track and not runs:
            break
        if runs:
            k = red_knight(b)
            track.append((runs[0]["phase"], runs[0]["dir"], k["x"], k["y"], k["stun_ticks"]))
        b.step([], 1)
    phases = [t[0] for t in track]
    assert phases[0] == 1 and 2 in phases and phases == sorted(phases)
    held = [t for t in track if t[0] == 1]
    assert len({t[2:4] for t in held}) == 1  # held still until the release
    flung = [t for t in track if t[0] == 2]
    # Left of the middle, so flung right; only x changes, by at most 250 millitiles a tick, with
    # one step of 25 back at its end.
    assert all(t[1] == 1 for t in flung)
    assert len({t[3] for t in flung}) == 1
    moves = [b_[2] - a[2] for a, b_ in zip(flung, flung[1:])]
    assert max(moves) == 250 * 18 and moves == sorted(moves, reverse=True)
    assert all(t[4] > 0 for t in flung[1:])
    last = red_knight(b)
    assert last["x"] - flung[-1][2] == -25 * 18
