"""Board and play queries: they agree with what a step does and change nothing."""

import json

import pytest

import skirmosim
from conftest import SLOTS, START, deck, entity_rows, frame
from skirmosim import Battle

DECK = ["Knight", "Goblins", "Mirror", "Cannon", "Archer", "Giant", "Fireball", "Arrows"]
NOT_RESET = "Battle.reset() has not been called"


@pytest.fixture
def battle(ids):
    b = Battle(None, SLOTS)
    b.reset(7, [deck(ids, DECK), deck(ids, DECK)], 0, START, [9000, 9000], None, [])
    return b


def units(b):
    return [r for r in entity_rows(frame(b)) if r["kind"] < 2]


def test_tower_no_deploy_rects_need_no_battle():
    b = Battle([], SLOTS)
    towers = json.loads(skirmosim.EMBEDDED_CARDS_JSON)["towers"]
    tiles = {t["name"]: t["no_deploy_size_tiles"] for t in towers}
    rects = b.tower_no_deploy_rects()
    for team in range(2):
        for k, (cx, cy) in enumerate(Battle.tower_positions()[team]):
            w, h = tiles["KingTower" if k == 0 else "PrincessTower"]
            half_w, half_h = w * 18000 // 2, h * 18000 // 2
            assert rects[team][k] == [cx - half_w, cy - half_h, cx + half_w, cy + half_h]
    b.reset(1, [[], []], 0, 0, None, [[1, 1, 1], [1, 0, 0]], [])
    assert b.tower_no_deploy_rects() == rects  # fallen towers are listed too


@pytest.mark.parametrize("call, exc, text", [
    (lambda b: b.building_placement(2, "Cannon", 0, 0), RuntimeError, NOT_RESET),
    (lambda b: b.formation_preview(2, "Knight", 0, 0), RuntimeError, NOT_RESET),
    (lambda b: b.hand_costs(2), ValueError, "team 2 is not 0 or 1"),
    (lambda b: b.mirror_target(-1), ValueError, "team -1 is not 0 or 1"),
    (lambda b: b.hand_costs(0), RuntimeError, NOT_RESET),
    (lambda b: b.mirror_target(1), RuntimeError, NOT_RESET),
])
def test_queries_before_reset(call, exc, text):
    with pytest.raises(exc) as info:
        call(Battle(None, SLOTS))
    assert type(info.value) is exc and str(info.value) == text


@pytest.mark.parametrize("call, exc, text", [
    (lambda b: b.building_placement(2, "Cannon", 0, 0), ValueError, "team must be 0 or 1"),
    (lambda b: b.building_placement(0, "Nope", 0, 0), ValueError, 'unknown card "Nope"'),
    (lambda b: b.building_placement(0, 'a"b\n', 0, 0), ValueError, 'unknown card "a\\"b\\n"'),
    (lambda b: b.building_placement(0, 5, 0, 0), TypeError,
     "argument 'card_name': 'int' object cannot be converted to 'PyString'"),
    (lambda b: b.formation_preview(-1, "Knight", 0, 0), ValueError, "team must be 0 or 1"),
    (lambda b: b.formation_preview(0, "Nope", 0, 0), ValueError, 'UnknownCard("Nope")'),
    (lambda b: b.formation_preview(0, "Mirror", 0, 0), ValueError,
     'UnsupportedCard("Mirror", "a Mirror replays its side\'s last play; play it from a hand, '
     'or place the copied card by name")'),
    (lambda b: b.formation_preview(0, "MergeMaiden", 0, 0), ValueError,
     'UnsupportedCard("MergeMaiden", "its form is chosen by the elixir at play; place a form by '
     'name (MergeMaiden_Mounted, MergeMaiden_Normal)")'),
    (lambda b: b.formation_preview(0, "Knight", 2**31, 0), OverflowError,
     "out of range integral type conversion attempted"),
    (lambda b: b.formation_preview(0, "Knight", 0, "y"), TypeError,
     "argument 'y': 'str' object cannot be interpreted as an integer"),
    (lambda b: b.hand_costs(team="0"), TypeError,
     "argument 'team': 'str' object cannot be interpreted as an integer"),
])
def test_query_errors(battle, call, exc, text):
    before = battle.state_json()
    with pytest.raises(exc) as info:
        call(battle)
    assert type(info.value) is exc and str(info.value) == text
    assert battle.state_json() == before


@pytest.mark.parametrize("tap", [(81000, 180000), (70000, 150000), (162000, 108000)])
def test_building_placement_is_where_the_play_puts_it(ids, catalogue, battle, tap):
    placed = battle.building_placement(0, "Cannon", *tap)
    assert placed is not None
    cx, cy, box = placed
    half = catalogue["Cannon"][1]["footprint_tiles"] * 9000
    assert box == [cx - half, cy - half, cx + half, cy + half]
    assert cx % 9000 == 0 and cy % 9000 == 0  # on the tile grid
    before = battle.state_json()
    battle.building_placement(0, "Cannon", *tap)
    assert battle.state_json() == before
    [row] = battle.step([(0, 3, *tap)], 1)
    assert row[:2] == (ids["Cannon"], 0) and row[3:] == (cx, cy)
    [cannon] = units(battle)
    assert (cannon["x"], cannon["y"], cannon["footprint"]) == (cx, cy, box)


@pytest.mark.parametrize("team, name, tap", [
    (0, "Knight", (81000, 180000)),  # not a building
    (0, "Cannon", (100000, 288000)),  # water
    (0, "Cannon", (81000, 400000)),  # the other side's half
    (1, "Cannon", (81000, 180000)),
    (0, "Cannon", (0, 180000)),  # the arena's edge
])
def test_building_placement_refusals(battle, team, name, tap):
    assert battle.building_placement(team, name, *tap) is None


@pytest.mark.parametrize("team, slot, name, tap", [
    (0, 0, "Knight", (81000, 180000)),
    (0, 1, "Goblins", (81000, 180000)),
    (1, 1, "Goblins", (100000, 400000)),
    (0, 3, "Cannon", (81000, 180000)),
])
def test_formation_preview_is_what_the_play_lays(ids, battle, team, slot, name, tap):
    [row] = battle.step([(team, slot, *tap)], 0)
    assert row[:2] == (ids[name], 0)
    preview = battle.formation_preview(team, name, *row[3:])
    assert {m[0] for m in preview} == {name}
    battle.step([], 1)
    assert [(u["x"], u["y"]) for u in units(battle)] == [(m[1], m[2]) for m in preview]
    assert all(u["deploy_ticks"] > 0 for u in units(battle))
    assert all(m[3] > 0 for m in preview)


def test_hand_costs_and_mirror_target(ids, battle):
    frame = json.loads(battle.state_json())
    # Mirror stays out of the opening hand; Archer takes its slot.
    assert frame["players"][0]["hand"] == [ids["Knight"], ids["Goblins"], ids["Archer"],
                                           ids["Cannon"]]
    assert battle.hand_costs(0) == frame["players"][0]["hand_costs"] == [3, 2, 3, 3]
    assert battle.mirror_target(0) == frame["players"][0]["mirror_target"] == -1
    battle.step([(0, 1, 81000, 180000)], 0)  # Goblins; Mirror comes in to slot 1
    frame = json.loads(battle.state_json())
    blue = frame["players"][0]
    assert blue["hand"][1] == ids["Mirror"]
    # The Mirror costs the copied card plus one.
    assert battle.hand_costs(0) == blue["hand_costs"] == [3, 3, 3, 3]
    assert battle.mirror_target(0) == blue["mirror_target"] == ids["Goblins"]
    assert battle.mirror_target(1) == -1


def test_hand_costs_of_empty_slots(ids):
    b = Battle(None, SLOTS)
    b.reset(7, [[ids["Giant"]], []], 0, START, None, None, [])
    assert b.hand_costs(0) == [5, -1, -1, -1]
    assert b.hand_costs(1) == [-1, -1, -1, -1]
