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
    assert REASONS[b.check_deploy(0, 4, 0, 0)] == "OK"
    before = b.state_json()
    with pytest.raises(ValueError) as info:
        b.step([(0, 4, 0, 0)], 1)
    assert str(info.value).startswith("Blue's command delay of 4294967295 ticks from tick")
    assert b.state_json() == before
