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


LOW, HIGH = -(2**31), 2**31 - 1
# How far off a formation is laid: 2**31 - 1 less twice the board's height, 19 tiles of a line's
# search and the collision radius for each member (Knight 1 x 9000, Goblins 4 x 9000).
KNIGHT_REACH, GOBLINS_REACH = 2145980647, 2145953647


def far(axis, v, reach):
    return f"{axis} {v} lies farther than {reach} from 0, past which the layout's sums overflow"


@pytest.mark.parametrize("team, name, x, y, laid", [
    # Off the board, the members are laid for the point as given: the ledger's laws snap a lone
    # ground unit to the centre of its native unit, one unit toward its own left, and move it back
    # onto the board when that is near.
    (0, "Knight", -1, 100000, [("Knight", 1, 99990, 1000)]),
    (1, "Knight", 81000, -5, [("Knight", 80982, 1, 1000)]),
    (0, "Knight", KNIGHT_REACH, -KNIGHT_REACH, [("Knight", KNIGHT_REACH - 1, 1 - KNIGHT_REACH,
                                                  1000)]),
    (1, "Knight", -KNIGHT_REACH, KNIGHT_REACH, [("Knight", -KNIGHT_REACH - 17,
                                                 KNIGHT_REACH - 19, 1000)]),
    (0, "Knight", KNIGHT_REACH + 1, 0, far("x", KNIGHT_REACH + 1, KNIGHT_REACH)),
    (1, "Knight", 0, -KNIGHT_REACH - 1, far("y", -KNIGHT_REACH - 1, KNIGHT_REACH)),
    (0, "Knight", LOW, HIGH, far("x", LOW, KNIGHT_REACH)),
    # A group is held on the board by its margins.
    (1, "Goblins", -GOBLINS_REACH, GOBLINS_REACH, [("Goblins", 4500, 571500, 1000)] * 4),
    (0, "Goblins", -GOBLINS_REACH, -GOBLINS_REACH, [("Goblins", 4500, 4500, 1000)] * 4),
    (1, "Goblins", KNIGHT_REACH, 0, far("x", KNIGHT_REACH, GOBLINS_REACH)),
    # The card is judged before the point.
    (0, "Mirror", LOW, LOW, 'UnsupportedCard("Mirror", "a Mirror replays its side\'s last play; '
                            'play it from a hand, or place the copied card by name")'),
])
def test_formation_preview_lays_any_point_its_sums_hold(battle, team, name, x, y, laid):
    before = battle.state_json()
    if isinstance(laid, str):
        with pytest.raises(ValueError) as info:
            battle.formation_preview(team, name, x, y)
        assert str(info.value) == laid
    else:
        assert battle.formation_preview(team, name, x, y) == laid
    assert battle.state_json() == before


# The laws that move a formation's members, each with every choice it has.
FORMATION_LAWS = [
    {"formation.LAYOUT": "engine_grid"},
    {"formation.GROUND_Y_CLAMP": "none", "formation.GROUND_DEPLOY_POINT": "none"},
    {"formation.GROUND_Y_CLAMP": "deploy_column_range_own_frame", "placement.TAP_SNAP": "none"},
    {"formation.LINE_FRAME": "client15535_y_reflection",
     "formation.LINE_CENTRE_SEARCH": "client15535_interleaved_first_ring",
     "formation.LINE_LANE": "client15535_line_centre"},
    {"formation.LINE_CENTRE_SEARCH": "client15535_interleaved_first_ring",
     "placement.TROOP_TOWER_TAPS": "closed_block",
     "formation.EXPLICIT_OFFSETS_FRAME": "owner_frame_negated_side1_left_lane_x_mirror"},
]


@pytest.mark.parametrize("laws", [{}] + FORMATION_LAWS, ids=lambda laws: ",".join(laws) or "ledger")
def test_formation_preview_at_its_reach_under_every_layout_law(ids, laws):
    b = Battle(None, SLOTS, calibration_overrides={k: json.dumps(v) for k, v in laws.items()})
    b.reset(7, [deck(ids, DECK), deck(ids, DECK)], 0, START, None, None, [])
    for name in ["Knight", "Goblins", "SkeletonArmy", "Barbarians", "MinionHorde", "GoblinBarrel",
                 "CourtRecruits", "GoblinGang", "ThreeFusiliers", "Cannon"]:
        with pytest.raises(ValueError) as info:
            b.formation_preview(0, name, HIGH, 0)
        reach = int(str(info.value).split()[5])
        assert 2145000000 < reach < HIGH
        for team in (0, 1):
            for x, y in [(reach, reach), (-reach, -reach), (reach, -reach), (-reach, 0),
                         (0, reach), (-1, -1), (324001, 576001)]:
                assert b.formation_preview(team, name, x, y)
            for x, y in [(reach + 1, 0), (0, -reach - 1), (LOW, LOW)]:
                with pytest.raises(ValueError, match="lies farther than"):
                    b.formation_preview(team, name, x, y)


@pytest.mark.parametrize("laws", [
    {}, {"placement.ILLEGAL_TAP": "relocate_nearest_overall",
         "placement.SNAP_EVEN_CORNER": "placer_frame"},
    {"placement.RELOCATION_TIE_ORDER": "client15535_interleaved_ring"}],
    ids=["ledger", "nearest_overall", "interleaved_ring"])
def test_building_placement_takes_every_point(ids, laws):
    """Off the board no tap is placed, however far off it lies."""
    b = Battle(None, SLOTS, calibration_overrides={k: json.dumps(v) for k, v in laws.items()})
    b.reset(7, [deck(ids, DECK), deck(ids, DECK)], 0, START, None, None, [])
    for team in (0, 1):
        for x, y in [(LOW, LOW), (HIGH, HIGH), (LOW, HIGH), (-1, 100000), (81000, HIGH),
                     (324000, 288000), (0, 0)]:
            assert b.building_placement(team, "Cannon", x, y) is None
    assert b.building_placement(0, "Cannon", 81000, 180000) is not None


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
