"""The host's guide, docs/hosts.md, against the module: its loop runs to the end of a match, and
its tables and numbers are the module's."""

import array
import concurrent.futures
import contextlib
import copy
import io
import json
import os
import re
import subprocess
import sys
import time

import pytest

import skirmosim
from conftest import ROOT, SLOTS, deck, entity_rows, frame
from skirmosim import Battle

GUIDE = (ROOT / "docs" / "hosts.md").read_text(encoding="utf-8")
DECK = ["Knight", "Giant", "Archer", "Goblins", "Cannon", "Fireball", "Arrows", "Mirror"]


def section(heading):
    """The guide's text from a heading line to the next heading of any level."""
    m = re.search(rf"^#+ {re.escape(heading)}\n(.*?)(?=^#)", GUIDE + "\n#", re.M | re.S)
    assert m, heading
    return m.group(1)


def table(text, first):
    """The body rows, as lists of cells, of the table in `text` whose header starts with `first`."""
    lines = text.splitlines()
    start = next(i for i, line in enumerate(lines) if line.startswith(f"| {first} |"))
    rows = []
    for line in lines[start + 2:]:
        if not line.startswith("|"):
            break
        rows.append([c.strip() for c in line.strip().strip("|").split("|")])
    return rows


def name(cell):
    return re.fullmatch(r"`([^`]+)`", cell).group(1)


def names(cells):
    return [name(c) for c in cells]


def coded(rows, code=0, column=1):
    """Code to name, from a table's column of codes and its column of names."""
    return {int(r[code]): name(r[column]) for r in rows}


def started(ids, slots=SLOTS, overrides=None, **kw):
    b = Battle(None, slots, calibration_overrides=overrides)
    args = dict(seed=3, decks=[deck(ids, DECK)] * 2, shuffle=0, start_tick=100,
                elixir_milli=None, tower_hp=None, spawns=[])
    args.update(kw)
    b.reset(**args)
    return b


def test_the_loop_plays_a_match_to_its_end():
    m = re.search(r"<!-- guide-loop[^>]*-->\n```python\n(.*?)```", GUIDE, re.S)
    assert m, "the guide's loop"
    out = io.StringIO()
    scope = {"__name__": "guide"}
    with contextlib.redirect_stdout(out):
        exec(compile(m.group(1), "docs/hosts.md", "exec"), scope)
    f = scope["frame"]
    assert f["game_over"] and f["winner"] in (0, 1, 2)
    # It starts at tick 0, so the lockout shows; every other play goes through its reason codes.
    assert scope["reasons"]["TOO_EARLY"] > 0 and scope["reasons"]["OK"] > 0
    lines = out.getvalue().splitlines()
    assert lines[0].startswith(f"decided on tick {f['tick'] - 1} ")
    assert [line.split(":")[0] for line in lines[1:3]] == ["team 0", "team 1"]


def test_the_reason_table_is_deploy_reasons():
    rows = table(section("Why a play was refused"), "Code")
    assert coded(rows) == dict(enumerate(skirmosim.DEPLOY_REASONS))


def test_the_frame_tables_are_the_frame(ids):
    text = section("The frame")
    b = started(ids, overrides={"match.DEPLOY_LOCKOUT_TICKS": "0"})
    f = frame(b)
    assert names(r[0] for r in table(text, "Key")) == list(f)
    players = table(text.split("**Players.**")[1], "Key")
    assert names(r[0] for r in players) == list(f["players"][0])
    columns = table(text, "#")
    assert [int(r[0]) for r in columns] == list(range(len(skirmosim.ENTITY_FIELDS)))
    assert names(r[1] for r in columns) == skirmosim.ENTITY_FIELDS
    bits = table(text, "Bit")
    assert {**coded(bits), **coded(bits, 2, 3)} == dict(enumerate(skirmosim.STATUS_BITS))


@pytest.mark.parametrize("rows, fields", [("**Spell rows**", skirmosim.SPELL_FIELDS),
                                          ("**Projectile rows**", skirmosim.PROJECTILE_FIELDS)])
def test_the_spell_and_projectile_columns(rows, fields):
    paragraph = section("The frame").split(rows)[1].split("\n\n")[0]
    assert re.findall(r"`([a-z_]+)`", paragraph) == fields
    if rows == "**Spell rows**":
        motions = dict((int(c), n) for c, n in re.findall(r"(\d) `([A-Z]+)`", paragraph))
        assert motions == dict(enumerate(skirmosim.SPELL_MOTIONS))


def test_the_tower_table_is_the_arena():
    rows = table(section("Units"), "Crown tower")
    point = lambda c: tuple(int(v) for v in re.fullmatch(r"\((\d+), (\d+)\)", c).groups())
    assert [[point(r[1]) for r in rows], [point(r[2]) for r in rows]] == Battle.tower_positions()


def test_the_numbers_the_guide_gives(ids):
    arena = json.loads(skirmosim.EMBEDDED_ARENA_JSON)
    ledger = json.loads(skirmosim.EMBEDDED_CALIBRATION_JSON)
    assert [t * skirmosim.SUBTILE for t in arena["tiles"]] == [324000, 576000]
    assert ledger["match"]["DEPLOY_LOCKOUT_TICKS"]["value"] == 90
    f = frame(started(ids))
    assert (f["tick_ms"], f["regular_ticks"], f["overtime_ticks"]) == (50, 3600, 2400)
    assert f["players"][0]["elixir_milli"] == 6000
    b = started(ids, elixir_milli=[0, 9990])
    b.step([], 56)
    assert [p["elixir_milli"] for p in frame(b)["players"]] == [1000, 10000]


# Each a claim of the guide: a battle started at this tick, with these towers, and the code one
# command gets.
CLAIMS = [
    (89, None, (0, 0, 81000, 180000), "TOO_EARLY"),
    (90, None, (0, 0, 81000, 180000), "OK"),
    (100, None, (0, 0, 60000, 269999), "OK"),
    (100, None, (0, 0, 60000, 270000), "OUT_OF_TERRITORY"),
    (100, None, (1, 0, 60000, 306001), "OK"),
    (100, None, (1, 0, 60000, 306000), "OUT_OF_TERRITORY"),
    (100, None, (1, 0, 60000, 200000), "OUT_OF_TERRITORY"),
    (100, [[4824, 0, 3052], [4824, 3052, 3052]], (1, 0, 60000, 200000), "OK"),
    (100, None, (0, 0, 0, 100000), "OUT_OF_ARENA"),
    (100, None, (0, 0, 324000, 100000), "OUT_OF_ARENA"),
    (100, None, (0, 4, 0, 0), "NO_HERO"),
    (100, None, (0, 7, 0, 0), "BAD_SLOT"),
    (100, None, (2, 0, 0, 0), "BAD_TEAM"),
]


@pytest.mark.parametrize("start, towers, command, reason", CLAIMS)
def test_the_reasons_the_guide_explains(ids, start, towers, command, reason):
    b = started(ids, start_tick=start, tower_hp=towers)
    assert skirmosim.DEPLOY_REASONS[b.check_deploy(*command)] == reason


def test_one_command_a_side_and_the_delay_queue(ids):
    b = Battle(None, SLOTS)
    b.set_command_delay_ticks(3, 0)
    b.reset(seed=3, decks=[deck(ids, DECK)] * 2, shuffle=0, start_tick=100, elixir_milli=None,
            tower_hp=None, spawns=[])
    rows = b.step([(0, 2, 0, 0), (0, 0, 81000, 180000), (0, 2, 81000, 180000)], 1)
    assert [skirmosim.DEPLOY_REASONS[r[1]] for r in rows] == ["OUT_OF_ARENA", "OK",
                                                              "DUPLICATE_TEAM"]
    blue = frame(b)["players"][0]
    assert blue["pending"] == [[0, ids["Knight"], 81000, 180000, 2, 3]]
    assert blue["pending_cost"] == 3
    # The waiting Knight's 3 elixir count: the Giant's 5 is more than the 6 held covers.
    assert [skirmosim.DEPLOY_REASONS[b.check_deploy(0, s, 81000, 180000)] for s in (0, 1)] == [
        "CARD_PENDING", "NOT_ENOUGH_ELIXIR"]
    b.step([], 3)  # ticks 101, 102 and 103, at the top of which it runs
    assert b.step_commands_run() == [(103, 0, "deploy", ids["Knight"], 0)]


@pytest.mark.parametrize("towers, start, ticks, winner, decided", [
    ([[4824, 3052, 3052], [4824, 0, 3052]], 3590, 20, 0, 3599),  # a crown ahead at the end
    ([[4824, 0, 3052], [4824, 3052, 3052]], 3590, 20, 1, 3599),
    (None, 5990, 200, 2, 6147),  # level through overtime and the tiebreak: a draw
])
def test_the_winner_codes_and_the_end_of_a_match(ids, towers, start, ticks, winner, decided):
    b = started(ids, start_tick=start, tower_hp=towers)
    assert frame(b)["winner"] == -1
    b.step([], ticks)
    f = frame(b)
    assert (f["game_over"], f["winner"], f["tick"] - 1) == (True, winner, decided)
    assert b.check_deploy(0, 0, 81000, 180000) == skirmosim.DEPLOY_REASONS.index("GAME_OVER")


def test_the_entity_codes(ids):
    b = started(ids, [[0, 2, 1], [0, 1, 2]], elixir_milli=[10000, 6000])
    b.step([(0, 0, 81000, 180000)], 1)
    b.step([(0, 0, 100000, 200000)], 1)  # the Cannon, which took the Knight's slot
    rows = entity_rows(frame(b))
    towers = [(e["uid"], e["team"], e["kind"], e["card_id"], e["tower_slot"]) for e in rows[:6]]
    assert towers == [(0, 0, 2, -1, 0), (2, 0, 3, -1, 2), (4, 0, 3, -1, 1),
                      (1, 1, 2, -1, 0), (3, 1, 3, -1, 1), (5, 1, 3, -1, 2)]
    kinds = {(e["card_id"], e["kind"], e["tower_slot"], e["footprint"] is None) for e in rows[6:]}
    assert kinds == {(ids["Knight"], 0, -1, True), (ids["Cannon"], 1, -1, False)}


def test_the_hash_leaves_out_the_setup(ids):
    b = started(ids)
    b.step([(0, 0, 81000, 180000)], 30)
    snap = json.loads(b.save())
    snap["command_delay_ticks"] = [5, 5]
    c = Battle(None, SLOTS)
    c.load(json.dumps(snap).encode())
    # Loaded with the same hash, yet it plays otherwise: Blue's next play waits in the queue.
    assert c.state_hash() == b.state_hash()
    for battle in (b, c):
        battle.step([(0, 0, 81000, 180000)], 1)
    assert b.pending_commands(0) == [] and len(c.pending_commands(0)) == 1
    snap["tick"] += 1
    with pytest.raises(ValueError, match="self-check failed"):
        c.load(json.dumps(snap).encode())


def reason(b, *command):
    return skirmosim.DEPLOY_REASONS[b.check_deploy(*command)]


def hands(ids, names, **kw):
    """A battle whose hands start with `names` (the first four of each deck, unshuffled)."""
    args = dict(decks=[deck(ids, names)] * 2, elixir_milli=[10000, 10000])
    args.update(kw)
    return started(ids, **args)


def test_accepted_commands_run_blue_first(ids):
    listed = started(ids)
    rows = listed.step([(1, 0, 81000, 400000), (0, 0, 81000, 180000)], 1)
    assert [r[:2] for r in rows] == [(ids["Knight"], 0), (ids["Knight"], 0)]
    assert [(e["uid"], e["team"]) for e in entity_rows(frame(listed))[6:]] == [(6, 0), (7, 1)]
    # Red's Knight played a step earlier is created first, so the order above is the engine's.
    apart = started(ids)
    apart.step([(1, 0, 81000, 400000)], 0)
    apart.step([(0, 0, 81000, 180000)], 1)
    assert [(e["uid"], e["team"]) for e in entity_rows(frame(apart))[6:]] == [(7, 1), (6, 0)]


# The point a Blue tap at (100001, 200001) and a Red one at (100001, 400001) go down at, and where
# a lone Blue Knight stands after its first tick, per tap_snap.
SNAPPED = {"client16402_tile_centre": ((99000, 207000), (99000, 405000), (98982, 207000)),
           "none": ((100001, 200001), (100001, 400001), (99990, 199998))}


@pytest.mark.parametrize("snap", [None, "client16402_tile_centre", "none"])
def test_where_a_tap_lands(ids, snap):
    blue, red, knight = SNAPPED[snap or "client16402_tile_centre"]
    building = (99000, 207000), (99000, 405000)  # the footprint's grid, whatever tap_snap says
    for name, want in [("Knight", (blue, red)), ("Fireball", (blue, red)), ("Cannon", building)]:
        b = Battle(None, SLOTS, tap_snap=snap)
        b.reset(seed=3, decks=[deck(ids, [name, "Giant", "Archer", "Goblins"])] * 2, shuffle=0,
                start_tick=100, elixir_milli=[10000, 10000], tower_hp=None, spawns=[])
        if name == "Cannon":  # the query answers what the play then does
            assert b.building_placement(0, name, 100001, 200001)[:2] == building[0]
        rows = b.step([(0, 0, 100001, 200001), (1, 0, 100001, 400001)], 1)
        assert [r[1] for r in rows] == [0, 0] and [r[3:] for r in rows] == list(want), name
        if name == "Knight":
            assert (entity_rows(frame(b))[6]["x"], entity_rows(frame(b))[6]["y"]) == knight


def test_a_troop_tapped_on_its_own_tower_is_moved_beside_it(ids):
    names = ["Knight", "Heal", "Log", "Fireball"]
    got = [hands(ids, names).step([(0, slot, 68000, 118000)], 0)[0][3:] for slot in range(4)]
    # Troops and placement-0 spells step off the left tower; other spells land on its tile.
    assert got == [(99000, 117000), (99000, 117000), (63000, 117000), (63000, 117000)]


PLACEMENTS = {"Knight": 0, "Heal": 0, "Cannon": 1, "Fireball": 2, "Log": 3, "GoblinBarrel": 4,
              "Miner": 5, "GoblinDrill": 5, "Mirror": 6}

# Each a claim of the guide's placement table: the hand, Blue's towers, a command, its code.
WHERE = [
    (["Knight", "Cannon", "Fireball", "Log"], None, [
        ((0, 0, 54000, 282000), "OUT_OF_TERRITORY"),  # a bridge is river for placement 0
        ((0, 1, 54000, 282000), "OUT_OF_TERRITORY"),
        ((0, 3, 54000, 282000), "OUT_OF_TERRITORY"),
        ((0, 0, 100000, 280000), "WATER"),
        ((0, 2, 100000, 280000), "OK"),
        ((0, 2, 162000, 522000), "OK"),
        ((0, 3, 100000, 400000), "OUT_OF_TERRITORY"),
        ((0, 0, 162000, 30000), "NO_DEPLOY"),
        ((0, 3, 63000, 117000), "OK"),  # on its own tower
    ]),
    (["GoblinBarrel", "Miner", "GoblinDrill", "Heal"], None, [
        ((0, 0, 54000, 282000), "OK"),
        ((0, 0, 100000, 280000), "WATER"),
        ((0, 0, 162000, 522000), "OK"),
        ((0, 1, 100000, 400000), "OK"),
        ((0, 1, 100000, 280000), "WATER"),
        ((0, 1, 162000, 522000), "OCCUPIED"),
        ((0, 2, 100000, 400000), "OK"),
        ((0, 3, 100000, 400000), "OUT_OF_TERRITORY"),
    ]),
    (["Knight", "Cannon", "Fireball", "Log"], [[4824, 0, 3052], [4824, 3052, 3052]], [
        ((1, 0, 100000, 198001), "OK"),  # the pocket Blue's fallen left tower opens
        ((1, 0, 100000, 198000), "OUT_OF_TERRITORY"),
        ((1, 0, 161999, 269999), "OK"),
        ((1, 0, 162000, 250000), "OUT_OF_TERRITORY"),
        ((1, 1, 100000, 250000), "OUT_OF_TERRITORY"),  # never a building
        ((1, 3, 100000, 250000), "OK"),
    ]),
]


@pytest.mark.parametrize("names, towers, claims", WHERE)
def test_the_points_a_side_may_use(ids, catalogue, names, towers, claims):
    for n in names:
        assert catalogue[n][1]["placement"] == PLACEMENTS[n]
    b = hands(ids, names, tower_hp=towers)
    assert frame(b)["players"][0]["hand"] == deck(ids, names)
    assert [(c, reason(b, *c)) for c, _ in claims] == claims


def test_the_placement_table_names_the_catalogue(catalogue):
    rows = table(section("Where a card goes down"), "`placement`")
    assert [int(r[0]) for r in rows] == list(range(7))
    assert catalogue["Mirror"][1]["placement"] == 6


def strategies():
    """Each strategy argument with its values, default first, as the guide's table gives them."""
    rows = table(section("Building the object"), "Argument")
    return {name(r[0]): re.findall(r'`"([a-z0-9_]+)"`', r[1]) for r in rows}


def test_the_strategy_table_lists_the_arguments():
    assert strategies() == {
        "tap_snap": ["client16402_tile_centre", "none"],
        "ground_deploy_point": ["client16402_one_unit", "none"],
        "ground_y_clamp": ["client16402_deploy_column_range", "deploy_column_range_own_frame",
                           "none"],
        "path_search": ["client16402", "trace_fitted_astar"],
        "death_spawn_pushback": ["client_ring_slide", "not_read"]}


def walked(ids, **kw):
    """The hash of a short battle in which units walk, fight and die, released units included."""
    b = Battle(None, SLOTS, **kw)
    b.reset(seed=3, decks=[deck(ids, DECK)] * 2, shuffle=0, start_tick=100, elixir_milli=None,
            tower_hp=None, spawns=[(0, ids["Giant"], 100000, 200000, -1),
                                   (0, ids["Golem"], 200000, 200000, 0),
                                   (1, ids["Knight"], 60000, 330000, -1)])
    b.step([(0, 3, 100001, 269001), (1, 3, 100001, 307001)], 20)  # Goblins at the river
    return b.state_hash()


@pytest.mark.parametrize("argument", ["tap_snap", "ground_deploy_point", "ground_y_clamp",
                                      "path_search", "death_spawn_pushback"])
def test_each_strategy_argument(ids, argument):
    values = strategies()[argument]
    hashes = [walked(ids, **{argument: v}) for v in values]
    assert walked(ids) == hashes[0]  # absent keeps the calibration's, the first value
    if argument == "death_spawn_pushback":
        assert len(set(hashes)) == 1  # no shipped card slides its released units
    else:
        assert len(set(hashes)) == len(values)
    with pytest.raises(ValueError, match=f'^{argument} "None" has no engine implementation$'):
        Battle(None, SLOTS, **{argument: "None"})


def preview(ids, team, card, x, y, **kw):
    b = Battle(None, SLOTS, **kw)
    b.reset(seed=3, decks=[deck(ids, DECK)] * 2, shuffle=0, start_tick=100, elixir_milli=None,
            tower_hp=None, spawns=[])
    return [(px, py) for _, px, py, _ in b.formation_preview(team, card, x, y)]


def test_what_the_formation_arguments_change(ids):
    assert preview(ids, 0, "Knight", 100001, 200001) == [(99972, 199998)]
    assert preview(ids, 0, "Knight", 100001, 200001, ground_deploy_point="none") == [
        (100001, 200001)]
    blue = {v: preview(ids, 0, "Goblins", 100000, 269000, ground_y_clamp=v)
            for v in strategies()["ground_y_clamp"]}
    assert max(y for _, y in blue["client16402_deploy_column_range"]) == 261000
    assert blue["deploy_column_range_own_frame"] == blue["client16402_deploy_column_range"]
    # Unclamped, one Goblin is laid in the river and moved to the bridge, one stops at the bank.
    assert (80999, 282690) in blue["none"] and (113670, 269999) in blue["none"]
    red = {v: min(y for _, y in preview(ids, 1, "Goblins", 100000, 307000, ground_y_clamp=v))
           for v in strategies()["ground_y_clamp"][:2]}
    assert red == {"client16402_deploy_column_range": 314982,
                   "deploy_column_range_own_frame": 315000}


def clamp_row():
    rows = table(section("Building the object"), "Argument")
    return next(" ".join(r[2].split()) for r in rows if r[0] == "`ground_y_clamp`")


def goblins_at_the_river(ids, team, clamp):
    """Goblins tapped at the river's edge: the rows they are laid on, and their rows in each
    frame until they have deployed."""
    b = Battle(None, SLOTS, ground_y_clamp=clamp)
    b.reset(seed=3, decks=[deck(ids, DECK)] * 2, shuffle=0, start_tick=100, elixir_milli=None,
            tower_hp=None, spawns=[])
    row = b.step([(team, 3, 100000, 269000 if team == 0 else 307000)], 0)[0]
    laid = sorted(y for _, _, y, _ in b.formation_preview(team, "Goblins", *row[3:]))
    frames = []
    while True:
        b.step([], 1)
        goblins = [e for e in entity_rows(frame(b)) if e["card_id"] == ids["Goblins"]]
        if not any(e["deploy_ticks"] for e in goblins):
            return laid, frames
        frames.append(sorted(e["y"] for e in goblins))


def test_the_clamped_goblins_as_a_frame_shows_them(ids, catalogue):
    m = re.search(r"Blue's Goblins tapped at the river's edge are laid at y ≤ (\d+) .*?their two "
                  r"rows (\d+) apart, less than two radii, so the first tick's separation pushes "
                  r"the front two to y (\d+) and (\d+), where every frame shows them until they "
                  r"have deployed; Red's are laid at y ≥ (\d+), (\d+) subtiles nearer the river "
                  r"than Blue's mirrored, and stand at (\d+) and (\d+); with "
                  r"`\"deploy_column_range_own_frame\"` Red's laid rows mirror Blue's exactly, "
                  r"y ≥ (\d+), and stand at (\d+) and (\d+)", clamp_row())
    (blue_top, apart, blue_a, blue_b, red_low, nearer, red_a, red_b, own_low, own_a,
     own_b) = (int(v) for v in m.groups())
    radius = catalogue["Goblins"][1]["radius"]
    for clamp in ["client16402_deploy_column_range", "deploy_column_range_own_frame"]:
        laid, frames = goblins_at_the_river(ids, 0, clamp)
        assert laid[-1] == blue_top and laid[-1] - laid[0] == apart < 2 * radius
        assert len(frames) > 1 and all(f[2:] == [blue_a, blue_b] for f in frames), clamp
    for clamp, low, near in [("client16402_deploy_column_range", red_low, (red_b, red_a)),
                             ("deploy_column_range_own_frame", own_low, (own_b, own_a))]:
        laid, frames = goblins_at_the_river(ids, 1, clamp)
        assert laid[0] == low and all(tuple(f[:2]) == near for f in frames), clamp
    assert own_low == 576000 - blue_top and own_low - red_low == nearer


# Taps whose play goes down where the preview of the point `step` answers lays it: in the open,
# beside a tower and beside the king, a building, a flier, a ring.
PREVIEWED = [(0, "Goblins", 100000, 200000), (1, "Goblins", 100000, 400000),
             (0, "Knight", 68000, 118000), (0, "Knight", 189000, 45000),
             (0, "Cannon", 63000, 140000), (0, "Archer", 100001, 200001),
             (0, "Minions", 100000, 200000), (0, "Barbarians", 100000, 200000)]


@pytest.mark.parametrize("team, card, x, y", PREVIEWED)
def test_a_preview_of_the_point_step_answers_is_where_the_units_stand(ids, team, card, x, y):
    b = hands(ids, [card] + [n for n in ["Knight", "Giant", "Archer", "Zap"] if n != card][:3])
    placed = b.building_placement(team, card, x, y)
    row = b.step([(team, 0, x, y)], 0)[0]
    assert row[1] == 0 and (placed is None or placed[:2] == row[3:])
    preview = b.formation_preview(team, card, *row[3:])
    b.step([], 1)
    stand = [(e["x"], e["y"]) for e in entity_rows(frame(b)) if e["card_id"] == ids[card]]
    assert [(px, py) for _, px, py, _ in preview] == stand
    off = [max(abs(px - sx), abs(py - sy))
           for (_, px, py, _), (sx, sy) in zip(b.formation_preview(team, card, x, y), stand)]
    tile = skirmosim.SUBTILE
    if row[3:] == (x // tile * tile + tile // 2, y // tile * tile + tile // 2):
        assert 0 < max(off) <= 9000  # up to half a tile off where the play is only snapped
    else:
        assert max(off) > 9000  # and further where it is moved


def test_the_guides_preview_example_and_what_a_spell_answers(ids, catalogue):
    text = " ".join(section("Where a card goes down").split())
    m = re.search(r"Goblins tapped at \((\d+), (\d+)\) go down at \((\d+), (\d+)\), and the "
                  r"preview from there, ((?:\(\d+, \d+\),? (?:and )?)+)is where the frame", text)
    tap, down = (int(m[1]), int(m[2])), (int(m[3]), int(m[4]))
    listed = [tuple(int(v) for v in p) for p in re.findall(r"\((\d+), (\d+)\)", m[5])]
    b = hands(ids, ["Goblins", "Fireball", "Mirror", "MergeMaiden"])
    assert b.step([(0, 0, *tap)], 0)[0][3:] == down
    assert [(px, py) for _, px, py, _ in b.formation_preview(0, "Goblins", *down)] == listed
    b.step([], 1)
    assert [(e["x"], e["y"]) for e in entity_rows(frame(b))
            if e["card_id"] == ids["Goblins"]] == listed
    # A spell: one row of its own name, deploy_ms 0, at the point moved as a lone troop's; the
    # spell aims at the point step answers.
    assert "A spell that puts down no unit, which is every shipped spell, answers one row of its " \
           "own name with deploy_ms 0" in text
    spells = [n for n, (_, r) in catalogue.items() if r["card_kind"] == "SPELL" and n != "Mirror"]
    for spell in spells:
        assert [(n, ms) for n, _, _, ms in b.formation_preview(0, spell, 99000, 207000)] == [
            (spell, 0)], spell
    knight = b.formation_preview(0, "Knight", 99000, 297000)
    fireball = b.formation_preview(0, "Fireball", 99000, 297000)
    assert [p[1:3] for p in fireball] == [p[1:3] for p in knight] != [(99000, 297000)]
    c = hands(ids, ["Fireball", "Knight", "Giant", "Archer"])
    assert c.step([(0, 0, 100001, 300001)], 1)[0][3:] == (99000, 297000)
    f = frame(c)
    assert [(s[5], s[6]) for s in f["spells"]] == [(99000, 297000)]
    assert not [e for e in entity_rows(f) if e["card_id"] == ids["Fireball"]]
    for refused in ["Mirror", "MergeMaiden"]:
        with pytest.raises(ValueError, match="UnsupportedCard"):
            b.formation_preview(0, refused, 99000, 207000)


def test_the_trace_fitted_search_sets_the_knockback_rules(ids):
    b = Battle(None, SLOTS, path_search="trace_fitted_astar")
    b.reset(seed=3, decks=[deck(ids, DECK)] * 2, shuffle=0, start_tick=100, elixir_milli=None,
            tower_hp=None, spawns=[])
    calib = json.loads(b.save())["calib"]
    assert [calib[k] for k in ("knock_law", "knock_stacking", "knock_zero_vector",
                               "attack_pushback")] == [
        "FixedDistance", "VectorSum", "CasterForward", "None"]


def test_strategy_arguments_win_over_overrides(ids):
    b = Battle(None, SLOTS, calibration_overrides={"placement.TAP_SNAP": json.dumps("none")},
               tap_snap="client16402_tile_centre")
    b.reset(seed=3, decks=[deck(ids, DECK)] * 2, shuffle=0, start_tick=100, elixir_milli=None,
            tower_hp=None, spawns=[])
    assert b.step([(0, 0, 100001, 200001)], 0)[0][3:] == (99000, 207000)
    b = Battle(None, SLOTS, calibration_overrides={"placement.TAP_SNAP": json.dumps("none")})
    b.reset(seed=3, decks=[deck(ids, DECK)] * 2, shuffle=0, start_tick=100, elixir_milli=None,
            tower_hp=None, spawns=[])
    assert b.step([(0, 0, 100001, 200001)], 0)[0][3:] == (100001, 200001)  # None keeps it


# A card of each rarity, by the guide's rarity table.
OF_RARITY = {"Common": "Knight", "Rare": "Giant", "Epic": "Mirror", "Legendary": "IceWizard",
             "MinionGiant": "MinionGiant", "Champion": "SturdyMiner"}


def test_the_levels_each_rarity_takes():
    for rarity, levels in table(section("Building the object"), "Rarity"):
        low, high = (int(v) for v in re.fullmatch(r"(\d+) to (\d+)", levels).groups())
        for card in [OF_RARITY[w] for w in re.findall(r"[A-Za-z]+", rarity) if w in OF_RARITY]:
            for level in (low, high):
                assert Battle([card], SLOTS, level=level).card_level() == level
            for level in (low - 1, high + 1):
                with pytest.raises(ValueError, match=f"^level {level}: {card} "):
                    Battle([card], SLOTS, level=level)
    b = Battle(None, SLOTS)
    assert (b.card_level(), b.tower_level()) == (11, 11)
    for level in (10, 17):
        with pytest.raises(ValueError):
            Battle(None, SLOTS, level=level)
    assert Battle(None, SLOTS, tower_level=1).tower_level() == 1
    for level in (0, 17):
        with pytest.raises(ValueError, match=f"^tower_level {level}: KingTower "):
            Battle(None, SLOTS, tower_level=level)


def test_levels_and_tower_levels_of_reset(ids):
    # Blue's cards each at the lowest level of its rarity, Red's at the highest.
    b = started(ids, elixir_milli=[10000, 10000], levels=[[1, 3, 1, 1, 1, 3, 1, 6], [16] * 8],
                tower_levels=[1, 16])
    assert [p["tower_max_hp"] for p in frame(b)["players"]] == [[2400, 1400, 1400],
                                                                 [7728, 4858, 4858]]
    b.step([(0, 0, 81000, 180000), (1, 0, 81000, 400000)], 1)
    assert [(e["team"], e["level"]) for e in entity_rows(frame(b))] == [
        (0, 1), (0, 1), (0, 1), (1, 16), (1, 16), (1, 16), (0, 1), (1, 16)]
    with pytest.raises(ValueError, match=r"^Giant \(Rare\) has no level 2"):
        started(ids, levels=[[1, 2, 1, 1, 1, 3, 1, 6], []])
    with pytest.raises(ValueError, match=r"^levels\[1\] has 7 entries for a deck of 8"):
        started(ids, levels=[[], [11] * 7])


def test_what_reset_takes_and_refuses(ids):
    b = started(ids, elixir_milli=[6, 6])
    assert [p["elixir_milli"] for p in frame(b)["players"]] == [6, 6]
    assert reason(b, 0, 2, 81000, 180000) == "NOT_ENOUGH_ELIXIR"  # 0.006 is no whole elixir
    b = started(ids, elixir_milli=[-5, 20000])
    assert [p["elixir_milli"] for p in frame(b)["players"]] == [0, 10000]
    knight = ids["Knight"]
    b = started(ids, decks=[[], [knight] * 3])
    assert [p["hand"] for p in frame(b)["players"]] == [[-1] * 4, [knight] * 3 + [-1]]
    b = started(ids, decks=[deck(ids, DECK) * 2, [knight] * 8])
    assert [len(p["deck"]) for p in frame(b)["players"]] == [16, 8]
    b = started(ids, start_tick=10 ** 6)
    f = frame(b)
    assert f["overtime"] and reason(b, 0, 0, 81000, 180000) == "GAME_OVER"
    b.step([], 1)
    assert frame(b)["winner"] == 2  # level towers past tick 6147 draw on the first tick
    b = started(ids, start_tick=2 ** 32 - 1)
    with pytest.raises(ValueError, match="past 4294967295"):
        b.step([], 1)
    b = started(ids, tower_hp=[[99999, 3052, 3052], [4824, 0, 3052]])
    assert [p["tower_hp"] for p in frame(b)["players"]] == [[99999, 3052, 3052], [4824, 0, 3052]]
    assert [p["crowns"] for p in frame(b)["players"]] == [0, 0]
    b.step([], 1)
    assert [p["crowns"] for p in frame(b)["players"]] == [1, 0]
    spawns = [(0, knight, 100000, 200000, -1), (1, knight, 100000, 400000, -1),
              (0, ids["Giant"], 150000, 100000, -1)]
    b = started(ids, spawns=spawns)
    assert {e["deploy_ticks"] for e in entity_rows(frame(b))[6:]} == {0}  # already deployed
    assert started(ids, spawns=spawns[::-1]).state_hash() == b.state_hash()  # not list order
    before = b.state_hash()
    for bad, message in [(dict(decks=[[999], []]), "unknown card id 999"),
                         (dict(shuffle=3), "unknown shuffle mode 3"),
                         (dict(decks=[[knight], []], shuffle=2), "MIRRORED shuffle"),
                         (dict(elixir_milli=[6000]), "elixir_milli must have two entries"),
                         (dict(tower_hp=[[0, 3052, 3052], [4824, 3052, 3052]]),
                          "a battle cannot start with a destroyed king tower"),
                         (dict(spawns=[(0, ids["Fireball"], 1000, 1000, -1)]), "spawn Fireball"),
                         (dict(spawns=[(0, knight, 100000, 280000, -1)]), "spawn Knight"),
                         (dict(spawns=[(1, knight, -1, 100, -1)]),
                          r"spawn Knight at \(-1, 100\)")]:
        args = dict(seed=3, decks=[deck(ids, DECK)] * 2, shuffle=0, start_tick=100,
                    elixir_milli=None, tower_hp=None, spawns=[])
        args.update(bad)
        with pytest.raises(ValueError, match=message):
            b.reset(**args)
        assert b.state_hash() == before


def test_the_ranges_the_guide_gives_beside_refusals_that_name_none(ids):
    flat = " ".join(section("Starting a battle").split())
    m = re.search(r"An id outside the catalogue, 0 to its length less one \(0 to (\d+) for the "
                  r"whole roster\), is refused, here as in `spawns` and `unit_hitpoints`, with a "
                  r'text that names only the id: "(unknown card id 9999)"', flat)
    last = int(m.group(1))
    assert last == len(ids) - 1 and m.group(2) == "unknown card id 9999"
    knight = ids["Knight"]
    for card in (0, last):
        started(ids, decks=[[card], [card]], spawns=[(0, knight, 100000, 200000, -1)])
        Battle(None, SLOTS).unit_hitpoints(card, 11)
    for card in (-1, last + 1, 9999):
        for call in (lambda: started(ids, decks=[[knight], [card]]),
                     lambda: started(ids, spawns=[(0, card, 100000, 200000, -1)]),
                     lambda: Battle(None, SLOTS).unit_hitpoints(card, 11)):
            with pytest.raises(ValueError, match=f"^unknown card id {card}$"):
                call()
    assert 'another value is refused ("unknown shuffle mode 3")' in flat
    for mode in (0, 1, 2):
        started(ids, shuffle=mode)
    for mode in (3, 255):
        with pytest.raises(ValueError, match=f"^unknown shuffle mode {mode}$"):
            started(ids, shuffle=mode)
    m = re.search(r'crown tower level, 1 to 16: one below 1 is refused as "(tower level 0 is not a '
                  r'level)", one above 16 as "([^"]+)"', flat)
    assert m.group(1) == "tower level 0 is not a level"
    for level in (1, 16):
        started(ids, tower_levels=[level, level])
    for level, text in [(0, m.group(1)), (-1, "tower level -1 is not a level"),
                        (17, m.group(2))]:
        with pytest.raises(ValueError) as e:
            started(ids, tower_levels=[11, level])
        assert str(e.value) == text


def test_towers_go_in_by_k_and_come_out_by_host_slot(ids):
    slots = [[0, 2, 1], [0, 1, 2]]
    assert "`slot_of_k = [[0, 2, 1], [0, 1, 2]]`" in section("Starting a battle")
    b = started(ids, slots, tower_hp=[[4824, 1000, 2000], [4824, 3052, 3052]])
    f = frame(b)
    towers = {e["uid"]: e for e in entity_rows(f)[:6]}
    point = lambda c: tuple(int(v) for v in re.search(r"\((\d+), (\d+)\)", c).groups())
    for k, tower, blue_slot, entry, red_slot in table(section("Starting a battle"), "k in `reset`"):
        k, blue_slot, red_slot = int(k), int(blue_slot), int(red_slot)
        slot, hp = (int(v) for v in re.fullmatch(r"`tower_hp\[(\d)\]` = (\d+)", entry).groups())
        assert slot == blue_slot == slots[0][k] and red_slot == slots[1][k]
        e = towers[2 * k]  # Blue's k-th tower
        assert ((e["x"], e["y"]), e["tower_slot"], e["hp"]) == (point(tower), blue_slot, hp)
        assert f["players"][0]["tower_hp"][blue_slot] == hp
        assert towers[2 * k + 1]["tower_slot"] == red_slot
    assert f["players"][0]["tower_hp"] == [4824, 2000, 1000]
    assert b.tower_positions()[0][1] == (63000, 117000)  # the queries keep k order
    with pytest.raises(ValueError, match=r"slot_of_k\[0\] must list the slots 0, 1 and 2"):
        Battle(None, [[0, 1, 1], [0, 1, 2]])


def test_the_frame_shows_both_sides_hands_and_decks(ids):
    b = Battle(None, SLOTS)
    b.set_command_delay_ticks(0, 5)
    b.reset(seed=4, decks=[deck(ids, DECK)] * 2, shuffle=1, start_tick=100, elixir_milli=None,
            tower_hp=None, spawns=[])
    red = frame(b)["players"][1]
    assert red["deck"] == deck(ids, DECK)  # as given; the hand shows the shuffle
    assert red["hand"] == deck(ids, ["Giant", "Arrows", "Fireball", "Cannon"])
    # It waits five ticks, its tap on show meanwhile; step answers the tap.
    assert b.step([(1, 1, 81000, 400000)], 0) == [(ids["Arrows"], 0, 100, 81000, 400000)]
    red = frame(b)["players"][1]
    assert red["pending"] == [[0, ids["Arrows"], 81000, 400000, 5, 3]]
    coming = red["next_card"]
    b.step([], 6)  # it runs at the top of tick 105
    assert frame(b)["players"][1]["hand"][1] == coming  # Blue could read Red's next card


@pytest.mark.parametrize("start, levelled, decided", [
    (6130, 6141, 6147),  # level before 6147: the drain pauses, the draw waits for 6147
    (6140, 6151, 6151),  # level only after 6147: a draw on that tick
])
def test_level_weakest_towers_draw_from_tick_6147(ids, start, levelled, decided):
    # A Red Knight's first hit (204) brings Blue's left tower down to Red's weakest.
    b = started(ids, start_tick=start, tower_hp=[[4824, 3256, 3256], [4824, 3052, 3052]],
                spawns=[(1, ids["Knight"], 63000, 140000, -1)])
    drained = []
    while not frame(b)["game_over"]:
        before = [p["tower_hp"] for p in frame(b)["players"]]
        b.step([], 1)
        after = [p["tower_hp"] for p in frame(b)["players"]]
        drained.append(before[1][0] - after[1][0])  # Red's king: the drain alone
    assert frame(b)["tick"] - 1 == decided and frame(b)["winner"] == 2
    level = [p["tower_hp"] for p in frame(b)["players"]]
    assert level == [[4224, 2452, 2656], [4224, 2452, 2452]]
    assert drained == [50] * (levelled - start + 1) + [0] * (decided - levelled)


def test_the_drain_steps_with_the_lowest_tower(ids):
    b = started(ids, start_tick=6200, tower_hp=[[4824, 3052, 3052], [4824, 1010, 3052]])
    seen = {}
    while not frame(b)["game_over"]:
        low = min(frame(b)["players"][1]["tower_hp"][1:])
        b.step([], 1)
        seen.setdefault(low - frame(b)["players"][1]["tower_hp"][1], low)
    # The step, by the hitpoints of the lowest tower it was taken at (the first seen).
    assert seen == {50: 1010, 40: 960, 20: 480, 10: 180, 1: 20}
    assert frame(b)["winner"] == 0


def test_after_load_the_snapshot_holds_the_rules(ids):
    a = Battle(None, SLOTS, calibration_overrides={"match.DEPLOY_LOCKOUT_TICKS": "0"}, level=12,
               tap_snap="none")
    a.set_command_delay_ticks(3, 0)
    a.reset(seed=3, decks=[deck(ids, DECK)] * 2, shuffle=0, start_tick=0, elixir_milli=None,
            tower_hp=None, spawns=[])
    c = Battle(None, SLOTS)
    c.load(a.save())
    # The object still shows how it was built ...
    assert "calibration_overrides" not in frame(c) and c.calibration_overrides() == {}
    assert (c.card_level(), c.command_delay_ticks()) == (11, (0, 0))
    # ... while the battle runs under the saved rules, which its snapshot shows.
    snap = json.loads(c.save())
    assert snap["calib"]["deploy_lockout_ticks"] == 0 and snap["calib"]["placement_tap_snap"] == \
        "None"
    assert (snap["card_level"], snap["command_delay_ticks"]) == ([12, 12], [3, 0])
    assert reason(c, 0, 0, 100001, 200001) == "OK"
    c.step([(0, 0, 100001, 200001)], 4)
    assert c.step_commands_run() == [(3, 0, "deploy", ids["Knight"], 0)]
    knight = entity_rows(frame(c))[6]
    assert (knight["level"], knight["x"], knight["y"]) == (12, 99990, 199998)
    # The other way round: the overrides show in the frame, the loaded battle ignores them.
    plain = started(ids, start_tick=0)
    a.load(plain.save())
    assert frame(a)["calibration_overrides"] == {"match.DEPLOY_LOCKOUT_TICKS": 0}
    assert reason(a, 0, 0, 81000, 180000) == "TOO_EARLY"
    # The frame's clock is the loaded battle's.
    snap = json.loads(plain.save())
    snap["calib"]["regular_time_s"] = 100
    c.load(json.dumps(snap).encode())
    assert (frame(c)["regular_ticks"], frame(a)["regular_ticks"]) == (2000, 3600)


def test_separate_battles_step_in_parallel_threads(ids):
    def play(seed):
        b = started(ids, shuffle=1, seed=seed)
        b.step([(0, 0, 81000, 180000), (1, 0, 81000, 400000)], 600)
        return b

    alone = [play(seed).state_hash() for seed in range(4)]
    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        assert [b.state_hash() for b in pool.map(play, range(4))] == alone


def test_a_busy_object_refuses_a_second_call(ids):
    b = started(ids)
    seen = []

    class Seed:  # converted while reset holds the object, as a second thread would find it
        def __index__(self):
            for call in (b.state_json, lambda: b.step([], 1)):
                with pytest.raises(RuntimeError) as e:
                    call()
                seen.append(str(e.value))
            return 1

    b.reset(seed=Seed(), decks=[deck(ids, DECK)] * 2, shuffle=0, start_tick=100,
            elixir_milli=None, tower_hp=None, spawns=[])
    assert seen == ["Already mutably borrowed", "Already borrowed"]


def test_a_copy_is_a_save_and_a_load(ids, catalogue):
    b = started(ids)
    b.step([(0, 0, 81000, 180000)], 30)
    with pytest.raises(TypeError):
        copy.copy(b)
    blob = b.save()
    assert isinstance(blob, bytes)
    names = sorted(catalogue, key=lambda n: catalogue[n][0])
    other = Battle(list(reversed(names)), SLOTS)
    other.load(blob)  # loads, but its ids name other cards
    assert other.state_hash() == b.state_hash()
    assert frame(other)["players"][0]["hand"] != frame(b)["players"][0]["hand"]
    hand = [names[i] for i in frame(b)["players"][0]["hand"]]
    assert [list(reversed(names))[i] for i in frame(other)["players"][0]["hand"]] == hand
    with pytest.raises(ValueError, match="not in catalogue"):
        Battle(["Knight", "Giant"], SLOTS).load(blob)


# Members of a snapshot the hash leaves out, as the guide names them: an edit loads with the same
# hash.
LEFT_OUT = [
    ("`shuffle_decks`", lambda s: s.update(shuffle_decks=True)),
    ("`bucket_subtiles`", lambda s: s.update(bucket_subtiles=9000)),
    ("card, tower and deck levels", lambda s: s.update(card_level=[12, 12], tower_level=[1, 1])),
    ("`command_delay_ticks`", lambda s: s.update(command_delay_ticks=[5, 5])),
    ("the calibration", lambda s: s["calib"].update(deploy_lockout_ticks=500)),
    ("`grid16402`", lambda s: s["grid16402"]["cur"][0].update(r=1500)),
    ("`source`", lambda s: s["ents"]["source"].__setitem__(6, 3)),  # the Knight's shown card
]


@pytest.mark.parametrize("member, edit", LEFT_OUT, ids=[m.strip("`") for m, _ in LEFT_OUT])
def test_what_the_hash_leaves_out(ids, member, edit):
    assert member in section("Snapshots and the state hash")
    b = started(ids)
    b.step([(0, 0, 81000, 180000)], 30)
    snap = json.loads(b.save())
    edit(snap)
    c = Battle(None, SLOTS)
    c.load(json.dumps(snap).encode())
    assert c.state_hash() == b.state_hash() and c.save() != b.save()
    if member == "`source`":  # equal hashes, different frames
        assert entity_rows(frame(c))[6]["card_id"] == 3 != entity_rows(frame(b))[6]["card_id"]


def test_the_death_queue_counts_by_its_length(ids):
    snap = json.loads(started(ids).save())
    rebuilt = set()
    for entry in (0, 1):
        snap["death_queue"] = [{"index": entry, "generation": 0}]
        with pytest.raises(ValueError) as e:
            Battle(None, SLOTS).load(json.dumps(snap).encode())
        rebuilt.add(re.search(r"rebuilt (0x[0-9a-f]+)", str(e.value)).group(1))
    assert len(rebuilt) == 1


@pytest.mark.parametrize("edit, message", [
    (lambda s: s.update(mana_unit=56000), "mana_unit"),
    (lambda s: s["decks"][0].__setitem__(0, "Giant"), "do not hold the cards of its deck"),
    (lambda s: s.update(tick=s["tick"] + 1), "self-check failed"),
])
def test_load_refuses_a_snapshot_that_contradicts_itself(ids, edit, message):
    b = started(ids)
    snap = json.loads(b.save())
    edit(snap)
    with pytest.raises(ValueError, match=message):
        b.load(json.dumps(snap).encode())


def test_the_readers_besides_the_frame(ids):
    rows = table(section("Reading the board without the frame"), "Method")
    methods = [m for r in rows for m in re.findall(r"`([a-z_]+)\(", r[0])]
    b = started(ids, spawns=[(0, ids["Witch"], 100000, 200000, -1),
                             (1, ids["Cannon"], 100000, 400000, -1)])
    b.step([(0, 0, 81000, 180000)], 30)
    before, f = b.state_hash(), frame(b)
    for m in methods:
        assert callable(getattr(b, m)), m
    for m in ["hidden_uids", "spawner_states", "charge_states", "hide_states", "rider_states",
              "clone_states", "enchant_states", "enchant_timers", "debug_units",
              "commands_run", "step_commands_run"]:
        getattr(b, m)()
    assert b.state_hash() == before and frame(b) == f
    troops = [e["uid"] for e in entity_rows(f) if e["kind"] == 0]
    assert [u[0] for u in b.debug_units()] == troops  # troops only, in the frame's order
    witch = next(e["uid"] for e in entity_rows(f) if e["card_id"] == ids["Witch"])
    assert [s[0] for s in b.spawner_states()] == [witch]
    assert b.hand_costs(0) == f["players"][0]["hand_costs"]
    assert b.mirror_target(0) == f["players"][0]["mirror_target"] == ids["Knight"]


def test_a_tap_on_a_bridge_is_out_of_territory_and_beside_it_water(ids):
    text = section("Where a card goes down")
    assert "refused as\n`OUT_OF_TERRITORY`" in text and "x = 45000 and 81000 included" in text
    b = hands(ids, ["Knight", "Cannon", "Heal", "Log"])
    for x, y, code in [(45001, 282000, "OUT_OF_TERRITORY"), (80999, 270000, "OUT_OF_TERRITORY"),
                       (243001, 306000, "OUT_OF_TERRITORY"), (278999, 282000, "OUT_OF_TERRITORY"),
                       (45000, 282000, "WATER"), (81000, 282000, "WATER"),
                       (243000, 282000, "WATER"), (279000, 306000, "WATER")]:
        for team in (0, 1):
            assert {reason(b, team, slot, x, y) for slot in range(4)} == {code}, (team, x, y)


def test_the_opening_hand_leaves_out_mirror_and_elixir_collector(ids):
    text = section("Starting a battle")
    flat = " ".join(text.split())
    where = re.search(r"the cards whose row of `(json\.loads\([^`]+)` has `(\w+)` true, "
                      r"(\w+) and ([\w ]+), are kept out of it", flat)
    rows, flag = eval(where.group(1), {"json": json, "skirmosim": skirmosim}), where.group(2)
    assert sorted(c["name"] for c in rows if c.get(flag)) == sorted(where.group(3, 4)) == [
        "Elixir Collector", "Mirror"]
    rule = json.loads(skirmosim.EMBEDDED_CALIBRATION_JSON)["economy"]["OMIT_FROM_STARTING_HAND"]
    assert (rule["value"], rule["candidates"]) == (
        "swap_with_first_eligible_in_queue", ["swap_with_first_eligible_in_queue", "not_modelled"])
    assert '`economy.OMIT_FROM_STARTING_HAND` is the rule, not the list: under its ' \
           '`"swap_with_first_eligible_in_queue"`' in flat and '(`"not_modelled"` keeps' in flat
    named = re.search(r"a deck of ([A-Za-z, ]+), … opens with ([A-Za-z, ]+) in slots 0 to 3 "
                      r"and (\w+) as `next_card`", flat)
    given = named.group(1).split(", ") + ["Cannon", "Fireball", "Arrows", "Zap"]
    blue = frame(started(ids, decks=[deck(ids, given)] * 2))["players"][0]
    assert blue["hand"] == deck(ids, named.group(2).replace(" and", ",").split(", "))
    assert blue["next_card"] == ids[named.group(3)]
    # Each omitted card swaps with the first eligible card of the queue, Elixir Collector too.
    both = ["Mirror", "Knight", "Elixir Collector", "Giant", "Archer", "Goblins", "Cannon", "Zap"]
    blue = frame(started(ids, decks=[deck(ids, both)] * 2))["players"][0]
    assert blue["hand"] == deck(ids, ["Archer", "Knight", "Goblins", "Giant"])
    kept = started(ids, overrides={"economy.OMIT_FROM_STARTING_HAND": '"not_modelled"'},
                   decks=[deck(ids, given)] * 2)
    assert frame(kept)["players"][0]["hand"] == deck(ids, given[:4])
    for seed in range(6):  # after a shuffle too
        f = frame(started(ids, seed=seed, shuffle=1, decks=[deck(ids, both)] * 2))
        assert all(ids["Mirror"] not in p["hand"] for p in f["players"])


def test_the_frame_deck_under_shuffle_2_is_the_shared_shuffle(ids):
    shared = "the shuffled deck (the order both sides share) under `shuffle` 2"
    assert shared in section("The frame")
    given = deck(ids, ["Knight", "Giant", "Archer", "Goblins", "Cannon", "Fireball", "Arrows",
                       "Zap"])
    b = started(ids, shuffle=2, decks=[given] * 2)
    blue, red = frame(b)["players"]
    assert blue["deck"] == red["deck"] != given and sorted(blue["deck"]) == sorted(given)
    assert blue["hand"] == blue["deck"][:4] and blue["next_card"] == blue["deck"][4]
    assert [p["deck"] for p in frame(started(ids, shuffle=1, decks=[given] * 2))["players"]] == [
        given, given]


def test_a_level_refusal_counts_local_levels_from_the_rarity_lowest(catalogue):
    text = section("Building the object")
    quoted = re.search(r'"(level 10: SturdyMiner \(Champion\) has no level\n?10 \(local 0, '
                       r'valid 1..=6\))"', text).group(1).replace("\n", " ")
    with pytest.raises(ValueError) as e:
        Battle(None, SLOTS, level=10)
    assert str(e.value) == quoted
    cards = json.loads(skirmosim.EMBEDDED_CARDS_JSON)["cards"]
    assert [c["name"] for c in cards] == sorted(catalogue, key=lambda n: catalogue[n][0])
    rarity = {c["name"]: c["rarity"] for c in cards}
    assert rarity["MinionGiant"] == "Experimental"
    for row, levels in table(text, "Rarity"):
        low = int(levels.split()[0])
        for card in [OF_RARITY[w] for w in re.findall(r"[A-Za-z]+", row) if w in OF_RARITY]:
            name = rarity[card]
            for level, local in [(low - 1, 0), (17, 17 - (low - 1))]:
                with pytest.raises(ValueError) as e:
                    Battle([card], SLOTS, level=level)
                assert str(e.value) == (f"level {level}: {card} ({name}) has no level {level} "
                                        f"(local {local}, valid 1..={16 - (low - 1)})")


def test_the_load_refusal_of_a_level_points_to_the_local_levels():
    row = next(r for r in table(section("Snapshots and the state hash"), "What `load` refuses")
               if r[1] == "`ents.level[6]` = 99")
    m = re.fullmatch(r'"snapshot: ents\.level\[6\]: Witch \(Epic\) has no level 99 \(local (\d+), '
                     r'valid 1\.\.=(\d+)\)", in the rarity\'s own levels \("([^"]+)": an Epic\'s '
                     r"local 1 to (\d+) are levels (\d+) to 16\)", row[2])
    local, top, where, top_again, lowest = m.groups()
    assert "A level refusal counts in the rarity's own levels" in section(where)
    epic = dict(table(section(where), "Rarity"))["Epic"]
    assert epic == f"{lowest} to 16" and top == top_again
    # The guide's rule over its own table gives the module's numbers.
    assert (int(local), int(top)) == (99 - (int(lowest) - 1), 16 - (int(lowest) - 1)) == (94, 11)


def test_the_catalogue_columns(ids):
    rows = table(section("Building the object"), "Catalogue column")
    assert names(r[0] for r in rows) == skirmosim.CATALOGUE_FIELDS
    assert "(`skirmosim.CARD_KINDS`)" in dict((name(r[0]), r[1]) for r in rows)["card_kind"]

    def by_name(level=None):
        b = Battle(None, SLOTS, level=level)
        return b, {r[0]: dict(zip(skirmosim.CATALOGUE_FIELDS, r))
                   for r in json.loads(b.catalogue_json())}

    b, cat = by_name()
    knight = cat["Knight"]
    assert [knight[k] for k in ("placement", "elixir", "count", "radius", "flying", "hitpoints",
                                "footprint_tiles", "card_kind", "variants", "hero", "champion",
                                "evo_cycle")] == [0, 3, 1, 9000, False, 1843, None, "TROOP", None,
                                                  2, False, 2]
    at_12 = by_name(12)[1]["Knight"]["hitpoints"]
    assert at_12 == 2023 == b.unit_hitpoints(ids["Knight"], 12)[0][2]
    assert (cat["Goblins"]["count"], cat["Cannon"]["footprint_tiles"], cat["Witch"]["evo_cycle"],
            cat["MinionGiant"]["flying"], cat["SturdyMiner"]["champion"]) == (4, 3, 1, True, True)
    assert (cat["Fireball"]["card_kind"], cat["Fireball"]["count"], cat["Fireball"]["hitpoints"],
            cat["Fireball"]["hero"]) == ("SPELL", 0, 0, None)
    forms = [(trigger, json.loads(b.catalogue_json())[i][0], cost)
             for trigger, i, cost in cat["MergeMaiden"]["variants"]]
    assert forms == [(6000, "MergeMaiden_Mounted", 6), (3000, "MergeMaiden_Normal", 3)]


def test_the_played_slot_takes_the_next_card_and_the_card_goes_to_the_back(ids):
    given = deck(ids, ["Knight", "Giant", "Archer", "Goblins", "Cannon", "Fireball", "Arrows",
                       "Zap"])
    b = started(ids, decks=[given] * 2, elixir_milli=[10000, 10000])
    coming = frame(b)["players"][0]["next_card"]
    giant_row = json.loads(b.save())["players"][0]["hand"][1]  # the snapshot's hand holds rows
    # A play applied with no tick: paid, the hand cycled, no unit yet.
    assert b.step([(0, 1, 81000, 180000)], 0)[0][:2] == (ids["Giant"], 0)
    f = frame(b)
    assert (f["tick"], len(f["entities"])) == (100, 6)
    assert f["players"][0]["elixir_milli"] == 5000 and f["players"][0]["hand"][1] == coming
    queue = json.loads(b.save())["players"][0]["queue"]
    assert len(queue) == 4 and queue[-1] == giant_row  # behind the other cards of the deck
    b.step([], 1)
    assert [e["card_id"] for e in entity_rows(frame(b))[6:]] == [ids["Giant"]]
    # A second play a tick later finds the refill period running: its slot stays empty.
    b.step([(0, 0, 81000, 180000)], 0)
    waiting = []
    while frame(b)["players"][0]["hand"][0] == -1:
        waiting.append(frame(b)["tick"])
        b.step([], 1)
    assert (waiting[0], frame(b)["tick"]) == (101, 121)  # 1050 ms after the first draw
    assert "the played slot takes `next_card`" in section("Commands and steps")


def test_a_spawn_hp_below_zero_is_full_and_zero_is_gone_after_a_tick(ids):
    text = section("Starting a battle")
    assert "An hp below 0 (−1, say) means full hitpoints" in text
    knight = ids["Knight"]
    for hp, first, after in [(-1, 1843, 1843), (-(2**31), 1843, 1843), (5000, 5000, 5000),
                             (0, 0, None)]:
        b = started(ids, spawns=[(0, knight, 100000, 200000, hp)])
        assert [e["hp"] for e in entity_rows(frame(b))[6:]] == [first]
        b.step([], 1)
        assert [e["hp"] for e in entity_rows(frame(b))[6:]] == ([] if after is None else [after])


def test_the_readers_of_a_battle_need_a_reset_first(ids):
    b = Battle(None, SLOTS)
    for call in (lambda: b.formation_preview(0, "Knight", 100000, 200000),
                 lambda: b.building_placement(0, "Cannon", 100000, 200000),
                 b.debug_units, b.hidden_uids, lambda: b.check_deploy(0, 0, 1, 1)):
        with pytest.raises(RuntimeError, match=r"^Battle\.reset\(\) has not been called$"):
            call()
    assert b.tower_positions() and b.passable_half_cells() and b.unit_hitpoints(0, 11)
    b.load(started(ids).save())
    assert b.formation_preview(0, "Knight", 100000, 200000) == [("Knight", 99972, 199998, 1000)]
    assert "`formation_preview` and `building_placement` are among them" in section(
        "Reading the board without the frame")


def test_the_frame_elixir_truncates_toward_zero(ids):
    m = re.search(r"holds −0\.6428… elixir (\w+) ticks in, which the frame reads as "
                  r"−(\d+), not\nthe −(\d+)", section("Units"))
    assert m.group(1) == "twenty"
    b = started(ids, overrides={"match.START_MANA": "-1"})
    b.step([], 20)
    assert frame(b)["players"][0]["elixir_milli"] == -int(m.group(2))
    mana = json.loads(b.save())["players"][0]["mana"]
    assert mana * 1000 // json.loads(b.save())["mana_unit"] == -int(m.group(3))  # rounded down


def unsigned_calls(ids):
    """Each unsigned argument of the guide's table: a call with it at a value."""
    def reset(arg):
        return lambda v: started(ids, **{arg: v})

    def step(v):
        started(ids).step([], v)

    def delays(v):
        Battle(None, SLOTS).set_command_delay_ticks(v, 0)
        Battle(None, SLOTS).set_command_delay_ticks(0, v)

    return {"seed": reset("seed"), "start_tick": reset("start_tick"), "shuffle": reset("shuffle"),
            "ticks": step,
            "set_command_delay_ticks(blue, red)": delays}


NEGATIVE = "can't convert negative int to unsigned"
TOO_BIG = "int too big to convert"
OUT_OF_RANGE = "out of range integral type conversion attempted"


def overflow_texts():
    """The guide's overflow texts: the unsigned arguments' three and the signed 32-bit ones' two."""
    flat = " ".join(section("Starting a battle").split())
    unsigned = re.search(r'names no argument: "([^"]+)" for a negative value, "([^"]+)" for one '
                         r'past 64 bits \(2\^64 or more\), and "([^"]+)" for one between the '
                         r"range's top and 2\^64", flat).groups()
    signed = re.search(r'past that range they raise `OverflowError` "([^"]+)", and past 64 bits '
                       r'\(below −2\^63, or 2\^63 or more\) "([^"]+)"', flat).groups()
    return unsigned, signed


def test_the_unsigned_arguments_and_their_ranges(ids):
    (negative, too_big, between), _ = overflow_texts()
    assert (negative, too_big, between) == (NEGATIVE, TOO_BIG, OUT_OF_RANGE)
    rows = table(section("Starting a battle"), "Argument")
    calls = unsigned_calls(ids)
    assert names(r[0] for r in rows) == list(calls)
    for arg, span in rows:
        top = eval(re.search(r"to (2\^\d+ − 1|\d+)", span).group(1).replace("^", "**")
                   .replace(" − ", "-"))
        call = calls[name(arg)]
        cases = [(-1, negative), (-2**64, negative), (2**64, too_big), (2**70, too_big)]
        if top + 1 < 2**64:
            cases += [(top + 1, between), (2**64 - 1, between)]
        for v, text in cases:
            with pytest.raises(OverflowError) as e:
                call(v)
            assert str(e.value) == text, (name(arg), v)
        try:
            call(top)
        except ValueError as e:  # past the conversion: the call's own refusal
            assert re.search("unknown shuffle mode 255|past 4294967295", str(e)), e


def test_the_signed_32_bit_arguments_and_their_overflow_texts(ids):
    _, (past_32, past_64) = overflow_texts()
    assert (past_32, past_64) == (OUT_OF_RANGE, TOO_BIG)
    b = started(ids)
    knight = ids["Knight"]
    calls = {"x": lambda v: b.step([(0, 0, v, 180000)], 0),
             "y": lambda v: b.check_deploy(0, 0, 81000, v),
             "tower_hp": lambda v: started(ids, tower_hp=[[4824, v, 3052], [4824, 3052, 3052]]),
             "hp": lambda v: started(ids, spawns=[(0, knight, 100000, 200000, v)])}
    for arg, call in calls.items():
        for v, text in [(2**31, past_32), (-2**31 - 1, past_32), (2**63 - 1, past_32),
                        (2**63, past_64), (-2**63 - 1, past_64), (2**64, past_64)]:
            with pytest.raises(OverflowError) as e:
                call(v)
            assert str(e.value) == text, (arg, v)
        call(2**31 - 1)  # the range's ends convert
        call(-2**31)


def witch_and_knight():
    b = Battle(None, SLOTS)
    names = ["Knight", "Giant", "Archer", "Goblins", "Cannon", "Fireball", "Arrows", "Zap"]
    rows = {r[0]: i for i, r in enumerate(json.loads(b.catalogue_json()))}
    d = [rows[n] for n in names]
    b.reset(seed=3, decks=[d, d], shuffle=0, start_tick=100, elixir_milli=None, tower_hp=None,
            spawns=[(0, rows["Witch"], 100000, 200000, -1),
                    (1, rows["Knight"], 100000, 380000, -1)])
    b.step([], 30)
    return b


def sealed(doc):
    """The snapshot with the state hash its state rebuilds, as a forger would write it."""
    text = json.dumps(doc).encode()
    try:
        Battle(None, SLOTS).load(text)
    except ValueError as e:
        m = re.fullmatch(r"snapshot self-check failed: saved hash (0x[0-9a-f]+), rebuilt "
                         r"(0x[0-9a-f]+)", str(e))
        if m:
            doc = {**doc, "state_hash": int(m.group(2), 16)}
    return json.dumps(doc).encode()


def guide_value(text):
    text = text.replace("−", "-").replace("^", "**").replace(" - ", "-")
    if text.startswith("("):
        x, y = (int(v) for v in text.strip("()").split(", "))
        return {"x": x, "y": y}
    return eval(text, {})


def test_the_classes_of_load_refusal(ids):
    rows = table(section("Snapshots and the state hash"), "What `load` refuses")
    assert len(rows) == 8
    b = witch_and_knight()
    snap = json.loads(b.save())
    kinds = [e["card_id"] for e in entity_rows(frame(b))[6:8]]
    assert kinds == [ids["Witch"], ids["Knight"]] and snap["ents"]["speed"][7] == 1080
    for _, edit, refusal, unsealed in rows:
        member, value = re.fullmatch(r"`([^`]+)` = (.+)", edit).groups()
        doc = json.loads(b.save())
        path = [int(k) if k.isdigit() else k for k in re.findall(r"[a-z_]+|\d+", member)]
        holder = doc
        for k in path[:-1]:
            holder = holder[k]
        holder[path[-1]] = guide_value(value)
        quoted = re.match(r'"([^"]+)"', refusal).group(1).removesuffix(" …")
        # Each row both ways: as edited, and with the hash its state rebuilds.
        first = quoted if unsealed == "the same" else re.fullmatch(r'"([^"]+)"', unsealed).group(1)
        for text, expected in [(json.dumps(doc).encode(), first), (sealed(doc), quoted)]:
            c = Battle(None, SLOTS)
            with pytest.raises(ValueError) as e:
                c.load(text)
            assert str(e.value).startswith(expected), (member, str(e.value))


def guide_board():
    """The guide's board of the cost table, built by its own block."""
    m = re.search(r"<!-- guide-board[^>]*-->\n```python\n(.*?)```", GUIDE, re.S)
    scope = {"json": json, "Battle": Battle}
    exec(m.group(1), scope)
    return scope["b"]


def cost(call):
    best = float("inf")
    for _ in range(20):
        start = time.thread_time_ns()
        for _ in range(20):
            call()
        best = min(best, time.thread_time_ns() - start)
    return best


def test_the_readers_cost_table():
    text = section("Reading the board without the frame")
    rows = {r[0]: r[1] for r in table(text, "Call")}
    b = guide_board()
    # Ratios, not times; each is held only to the side of 1 the table puts it on, with room.
    assert (len(frame(b)["entities"]), len(b.debug_units())) == (22, 16)
    frame_text = b.state_json()
    one_frame = cost(b.state_json)
    ratio = lambda call: cost(call) / one_frame
    assert rows["`json.loads` of the frame's text"] == "11 to 13 on 3.11, 15 to 17 on 3.12 and 3.13"
    assert ratio(lambda: json.loads(frame_text)) > 5
    assert rows["`spawner_states()`, `hidden_uids()`, `charge_states()`"] == "0.6 to 0.9 each"
    for reader in (b.spawner_states, b.hidden_uids, b.charge_states):
        assert 0.3 < ratio(reader) < 3
    assert rows["`hand_costs(team)`, `tower_positions()`"] == "0.1 to 0.3"
    assert ratio(lambda: b.hand_costs(0)) < 1 and ratio(b.tower_positions) < 1
    assert (rows["`save()`"], rows["`load(blob)`, into another object"]) == ("24 to 30", "46 to 54")
    blob, other = b.save(), Battle(None, SLOTS)
    assert 5 < ratio(b.save) < ratio(lambda: other.load(blob))
    cells = [sum(len(u[6]) for u in b.debug_units())]
    longest = ratio(b.debug_units)
    b.step([], 40)  # from the longest routes to the shorter ones 40 ticks on
    cells.append(sum(len(u[6]) for u in b.debug_units()))
    shorter = ratio(b.debug_units)
    assert longest > 3 and shorter > 1.5 and longest > shorter
    assert cells[0] > 300 and cells[1] < 150  # "360 cells", "100 cells"


def test_a_loaded_battles_first_tick_plays_as_the_played_objects():
    """The guide's dearer first tick after a load is a cost, never a difference: forty ticks into
    the guide's board, where many units look for a route, a copy just loaded (its route memos
    empty) steps to the same state as the object that played the forty ticks. The cost itself is
    measured by bench/reader_costs.py."""
    assert "A loaded battle's first tick costs more than the same tick on the object that played " \
           "it" in " ".join(section("Many battles at once").split())
    b = guide_board()
    b.step([], 40)
    copy_ = Battle(None, SLOTS)
    copy_.load(b.save())
    for _ in range(3):
        b.step([], 1)
        copy_.step([], 1)
        assert copy_.state_hash() == b.state_hash()
    assert copy_.save() == b.save()


# ---- the king blocks -------------------------------------------------------------------------

SEATS = {"Blue's": 0, "Red's": 1}
TROOPS = ["Knight", "Goblins"]
CLOSED = ["Cannon", "Heal", "Log"]  # a building, and spells of placements 0 and 3
NEVER = ["Fireball", "GoblinBarrel", "Miner"]  # placements 2, 4 and 5


def king_blocks():
    """Each side's king block in subtiles, (x0, y0, x1, y1), from the arena document."""
    arena = json.loads(skirmosim.EMBEDDED_ARENA_JSON)
    return [tuple(round(b[k] * skirmosim.SUBTILE) for k in ("x_min", "y_min", "x_max", "y_max"))
            for b in arena["king_blocks"]]


def test_the_guide_gives_the_king_blocks():
    text = section("Where a card goes down")
    (bx0, by0, bx1, by1), (rx0, ry0, rx1, ry1) = king_blocks()
    assert f"Blue's covers {bx0} ≤ x ≤ {bx1}, {by0} ≤ y ≤ {by1}" in text
    assert (rx0, rx1) == (bx0, bx1) and f"same x with\n{ry0} ≤ y ≤ {ry1}" in text


def test_each_edge_of_the_king_blocks_for_each_placement_and_seat(ids):
    rows = table(section("Where a card goes down"), "Block")
    assert len(rows) == 8
    blocks = king_blocks()
    for block, edge, _, troop, closed in rows:
        team = SEATS[block]
        x0, y0, x1, y1 = blocks[team]
        axis, at = re.fullmatch(r"(x|y) = (\d+)", edge).groups()
        at = int(at)
        # The edge's point, the other coordinate at the block's middle, and one subtile outside.
        outward = -1 if at in (x0, y0) else 1
        if axis == "x":
            on, off = (at, (y0 + y1) // 2), (at + outward, (y0 + y1) // 2)
        else:
            on, off = ((x0 + x1) // 2, at), ((x0 + x1) // 2, at + outward)
        for cards, expected in [(TROOPS, troop), (CLOSED, closed)]:
            want = "OK" if expected == "passes" else name(expected)
            b = hands(ids, cards + ["Fireball", "GoblinBarrel", "Miner", "Zap"][: 4 - len(cards)])
            for slot, card in enumerate(cards):
                assert reason(b, team, slot, *on) == want, (block, edge, card)
                assert reason(b, team, slot, *off) == "OK", (block, edge, card, "outside")
        b = hands(ids, NEVER + ["Zap"])
        assert [reason(b, team, slot, *on) for slot in range(3)] == ["OK"] * 3, (block, edge)


def test_a_troop_on_an_upper_edge_goes_down_beside_the_king(ids):
    b = hands(ids, ["Knight", "Giant", "Archer", "Goblins"])
    assert b.step([(0, 0, 189000, 45000)], 0)[0][3:] == (207000, 45000)


def test_the_tiles_each_seat_sees_refused_at_its_king(ids):
    text = section("Where a card goes down")
    b = hands(ids, ["Knight", "Giant", "Archer", "Goblins"])
    tile = skirmosim.SUBTILE

    def centre(col, row, team):
        """A tile centre counted from the seat's own left and back."""
        x, y = col * tile + tile // 2, row * tile + tile // 2
        return (x, y) if team == 0 else (324000 - x, 576000 - y)

    flat = " ".join(text.split())
    m = re.search(r"Blue's block refuses a troop at tile columns (\d+) to (\d+) and rows (\d+) to "
                  r"(\d+), Red's at columns (\d+) to (\d+) and rows (\d+) to (\d+)", flat)
    spans = [int(v) for v in m.groups()]
    for team, name_ in [(0, "Blue's"), (1, "Red's")]:
        c0, c1, r0, r1 = spans[4 * team: 4 * team + 4]
        refused = {(c, r) for c in range(6, 12) for r in range(0, 7)
                   if reason(b, team, 0, *centre(c, r, team)) == "NO_DEPLOY"}
        assert refused == {(c, r) for c in range(c0, c1 + 1) for r in range(r0, r1 + 1)}, name_
    differ = sum(reason(b, 0, 0, *centre(c, r, 0)) != reason(b, 1, 0, *centre(c, r, 1))
                 for c in range(18) for r in range(32))
    assert differ == 20 and "For the Knight, 20 of the 576 tile centres" in flat


# ---- which fault answers ---------------------------------------------------------------------


def fault_order():
    """The guide's order of faults, each a code and the word its "for a ..." names it by."""
    text = section("Why a play was refused")
    order = text.split("**Which fault answers.**")[1].split("So the slot-level")[0]
    return [f"{code} {kind}".strip()
            for code, kind in re.findall(r"`([A-Z_]+)`(?: for an? ([a-z]+))?", order)]


def decided(ids):
    """Level towers past tick 6147: a draw on the first tick."""
    b = started(ids, start_tick=7000, elixir_milli=[0, 0])
    b.step([], 1)
    assert frame(b)["winner"] == 2
    return b


def king_fell(ids):
    """Red's king falls to a Knight beside it before the lockout ends."""
    b = started(ids, start_tick=0, elixir_milli=[0, 0],
                tower_hp=[[4824, 3052, 3052], [1, 3052, 3052]],
                spawns=[(0, ids["Knight"], 162000, 500000, -1)])
    b.step([], 30)
    f = frame(b)
    assert f["winner"] == 0 and f["tick"] < 90
    return b


def frozen(ids, overrides=None):
    """Level towers on tick 6001: plays refused for the tiebreak, the battle not decided."""
    b = started(ids, overrides=overrides, start_tick=6000, elixir_milli=[0, 0])
    b.step([], 1)
    assert frame(b)["winner"] == -1
    return b


LATE = {"match.DEPLOY_LOCKOUT_TICKS": "100000"}
# Each a battle, a command and every fault the command has there: the answer is the first of the
# guide's order.
FAULTS = [
    (lambda ids: started(ids, start_tick=89, elixir_milli=[0, 0]), (2, 0, 0, 0),
     {"BAD_TEAM", "TOO_EARLY", "OUT_OF_ARENA"}),
    (lambda ids: started(ids, start_tick=89, elixir_milli=[0, 0]), (0, -1, 0, 0),
     {"BAD_SLOT negative", "TOO_EARLY", "OUT_OF_ARENA"}),
    (lambda ids: started(ids, start_tick=89, elixir_milli=[0, 0]), (0, 9, 0, 0),
     {"TOO_EARLY", "BAD_SLOT slot", "OUT_OF_ARENA"}),
    (lambda ids: started(ids, start_tick=89, elixir_milli=[0, 0]), (0, 0, 100000, 288000),
     {"TOO_EARLY", "NOT_ENOUGH_ELIXIR", "WATER"}),
    (lambda ids: started(ids, start_tick=89), (0, 5, 0, 0), {"TOO_EARLY", "NO_HERO"}),
    (decided, (0, 9, 0, 0), {"GAME_OVER decided", "BAD_SLOT slot", "OUT_OF_ARENA"}),
    (decided, (0, 0, 100000, 288000), {"GAME_OVER decided", "NOT_ENOUGH_ELIXIR", "WATER"}),
    (king_fell, (7, 0, 0, 0), {"GAME_OVER decided", "BAD_TEAM", "TOO_EARLY", "OUT_OF_ARENA"}),
    (king_fell, (0, -1, 0, 0), {"GAME_OVER decided", "BAD_SLOT negative", "TOO_EARLY"}),
    (king_fell, (0, 5, 0, 0), {"GAME_OVER decided", "TOO_EARLY", "NO_HERO"}),
    (frozen, (7, 0, 0, 0), {"BAD_TEAM", "GAME_OVER frozen", "OUT_OF_ARENA"}),
    (frozen, (0, -1, 0, 0), {"BAD_SLOT negative", "GAME_OVER frozen"}),
    (lambda ids: frozen(ids, LATE), (0, 0, 100000, 288000),
     {"TOO_EARLY", "GAME_OVER frozen", "NOT_ENOUGH_ELIXIR", "WATER"}),
    (lambda ids: frozen(ids, LATE), (0, 5, 0, 0), {"TOO_EARLY", "GAME_OVER frozen", "NO_HERO"}),
    (frozen, (0, 9, 0, 0), {"GAME_OVER frozen", "BAD_SLOT slot", "OUT_OF_ARENA"}),
    (frozen, (0, 0, 100000, 288000), {"GAME_OVER frozen", "NOT_ENOUGH_ELIXIR", "WATER"}),
    (frozen, (0, 5, 0, 0), {"GAME_OVER frozen", "NO_HERO"}),
    (lambda ids: started(ids, elixir_milli=[0, 0]), (0, 7, 162000, 45000),
     {"BAD_SLOT slot", "NO_DEPLOY"}),
    (lambda ids: started(ids, decks=[deck(ids, ["Knight"])] * 2, elixir_milli=[0, 0]),
     (0, 2, 0, 0), {"EMPTY_SLOT", "OUT_OF_ARENA"}),
    (lambda ids: started(ids, decks=[deck(ids, ["Mirror"])] * 2, elixir_milli=[0, 0]),
     (0, 0, 100000, 288000), {"NOTHING_TO_MIRROR", "NOT_ENOUGH_ELIXIR", "WATER"}),
    (lambda ids: pending(ids), (0, 0, 0, 0), {"CARD_PENDING", "NOT_ENOUGH_ELIXIR", "OUT_OF_ARENA"}),
    (lambda ids: pending(ids), (0, 1, 100000, 288000),
     {"NOT_ENOUGH_ELIXIR", "WATER"}),
    (lambda ids: started(ids, elixir_milli=[0, 0]), (0, 0, 0, 100000),
     {"NOT_ENOUGH_ELIXIR", "OUT_OF_ARENA"}),
    (lambda ids: started(ids, elixir_milli=[0, 0]), (0, 0, 162000, 45000),
     {"NOT_ENOUGH_ELIXIR", "NO_DEPLOY"}),
    (lambda ids: started(ids, elixir_milli=[0, 0]), (0, 0, 100000, 400000),
     {"NOT_ENOUGH_ELIXIR", "OUT_OF_TERRITORY"}),
    (lambda ids: started(ids, decks=[deck(ids, ["Miner"])] * 2, elixir_milli=[0, 0]),
     (0, 0, 63000, 459000), {"NOT_ENOUGH_ELIXIR", "OCCUPIED"}),
]


def pending(ids):
    """Blue's Knight waits under a delay, and nothing is left to pay for another card."""
    b = Battle(None, SLOTS)
    b.set_command_delay_ticks(5, 0)
    b.reset(seed=3, decks=[deck(ids, DECK)] * 2, shuffle=0, start_tick=100,
            elixir_milli=[3000, 3000], tower_hp=None, spawns=[])
    assert b.step([(0, 0, 81000, 180000)], 0)[0][1] == 0
    return b


@pytest.mark.parametrize("make, command, faults", FAULTS)
def test_the_first_fault_in_the_guides_order_answers(ids, make, command, faults):
    order = fault_order()
    assert {f.split()[0] for f in order} | {"DUPLICATE_TEAM"} <= set(skirmosim.DEPLOY_REASONS)
    assert faults - {"NO_HERO"} <= set(order)  # a press's own codes come after the order
    first = min(faults, key=lambda f: order.index(f) if f in order else len(order))
    b = make(ids)
    assert reason(b, *command) == first.split()[0]
    assert b.step([command], 0)[0][1] == skirmosim.DEPLOY_REASONS.index(first.split()[0])


# ---- decks, forms and the cards a deck may hold ----------------------------------------------

CHAMPIONS = ["SturdyMiner", "BoneMonarch", "ArcherMatriarch", "GildedKnight"]


def quoted_refusals(text, start):
    """The guide's quoted refusal texts that begin with `start`, whatever their line breaks."""
    return re.findall(rf'"({re.escape(start)}[^"]+)"', " ".join(text.split()))


@pytest.mark.parametrize("cards, forms, buttons, refusal", [
    (CHAMPIONS[:3], [], 3, None),
    (CHAMPIONS[:2] + ["Knight"], [0, 0, 2], 3, None),
    (CHAMPIONS[:1] * 2 + CHAMPIONS[1:3], [], 3, None),  # a champion twice is one button
    (CHAMPIONS, [], None, "decks[0] holds 4 champions"),
    (CHAMPIONS, [0, 0, 0, 0], None, "decks[0] holds 4 champions"),
    (CHAMPIONS[:3] + ["Knight"], [0, 0, 0, 2], None, "forms[0] marks 1 heroes beside 3 champions"),
])
def test_at_most_three_ability_buttons(ids, catalogue, cards, forms, buttons, refusal):
    assert all(catalogue[c][1]["champion"] for c in CHAMPIONS)
    text = section("Starting a battle")
    given = deck(ids, cards + ["Giant", "Archer", "Goblins", "Cannon"])
    kw = dict(decks=[given, deck(ids, DECK)], forms=[forms + [0] * (len(given) - len(forms)), []])
    if refusal is None:
        assert len(frame(started(ids, **kw))["players"][0]["abilities"]) == buttons
        return
    with pytest.raises(ValueError) as e:
        started(ids, **kw)
    assert str(e.value) in quoted_refusals(text, refusal[:5])
    assert str(e.value).startswith(refusal)


def test_an_omitted_card_with_no_card_to_swap_with_stays(ids):
    text = " ".join(section("Starting a battle").split())
    m = re.search(r"One with no such card left in the queue stays where it is: ([A-Za-z ,]+) opens "
                  r"with (\w+) in slot 0", text)
    given = m.group(1).split(", ")
    assert given[0] == m.group(2) == "Mirror" and given[-1] == "Elixir Collector"
    hand = frame(started(ids, decks=[deck(ids, given)] * 2))["players"][0]["hand"]
    assert hand == deck(ids, given[:4])


def test_a_variant_form_row_plays_at_its_own_fixed_cost(ids, catalogue):
    text = " ".join(section("Starting a battle").split())
    forms = re.search(r"A variant card's form rows \(`(\w+)`, `(\w+)`\)", text).groups()
    costs = [int(c) for c in re.search(r"own fixed cost \((\d+) and (\d+)\)", text).groups()]
    variant = forms[0].split("_")[0]
    assert {v[1] for v in catalogue[variant][1]["variants"]} == {ids[f] for f in forms}
    given = deck(ids, list(forms) + [variant, "Knight"])
    b = started(ids, decks=[given, given], elixir_milli=[10000, 2000])
    for p in frame(b)["players"]:  # whatever the elixir held
        assert p["hand_costs"][:2] == costs
    assert [p["hand_costs"][2] for p in frame(b)["players"]] == [6, 3]  # the variant chooses
    assert b.step([(0, 1, 81000, 180000), (1, 1, 81000, 400000)], 1)[1][1] == 4  # 2 held, 3 due
    b = started(ids, decks=[given, given], elixir_milli=[6000, 6000])
    assert b.step([(0, 1, 81000, 180000)], 1)[0][:2] == (ids[forms[1]], 0)
    f = frame(b)
    assert f["players"][0]["elixir_milli"] < 1000
    assert [e["card_id"] for e in entity_rows(f) if e["kind"] == 0] == [ids[forms[1]]]


def test_a_variant_card_cannot_be_a_spawn(ids):
    text = section("Starting a battle")
    quoted = re.search(r"`(UnsupportedCard\(.+?\))`", " ".join(text.split())).group(1)
    with pytest.raises(ValueError) as e:
        started(ids, spawns=[(0, ids["MergeMaiden"], 81000, 180000, -1)])
    assert str(e.value) == "spawn MergeMaiden at (81000, 180000): " + quoted
    b = Battle(None, SLOTS)
    b.reset(seed=3, decks=[deck(ids, DECK)] * 2, shuffle=0, start_tick=100, elixir_milli=None,
            tower_hp=None, spawns=[])
    with pytest.raises(ValueError) as preview:  # the same words as the preview's
        b.formation_preview(0, "MergeMaiden", 81000, 180000)
    assert str(preview.value) == quoted


# ---- commands, the Mirror and the host slots ------------------------------------------------


def test_a_mirror_plays_one_level_higher_at_one_elixir_more(ids, catalogue):
    text = " ".join(section("Commands and steps").split())
    m = re.search(r"after a Knight \((\d+) elixir, level (\d+)\) the Mirror's `hand_costs` "
                  r"entry is (\d+) and it puts down a level-(\d+) Knight", text)
    cost, level, mirrored, copied = (int(v) for v in m.groups())
    assert catalogue["Knight"][1]["elixir"] == cost and mirrored == cost + 1 and copied == level + 1
    b = started(ids, decks=[deck(ids, ["Knight", "Giant", "Archer", "Goblins", "Mirror"])] * 2,
                elixir_milli=[10000, 10000])
    b.step([(0, 0, 81000, 180000)], 30)
    p = frame(b)["players"][0]
    assert (p["hand"][0], p["hand_costs"][0]) == (ids["Mirror"], mirrored)
    assert b.step([(0, 0, 150000, 180000)], 30)[0][:2] == (ids["Mirror"], 0)
    knights = [e["level"] for e in entity_rows(frame(b)) if e["card_id"] == ids["Knight"]]
    assert knights == [level, copied]


@pytest.mark.parametrize("team, slot, code", [
    (2**63 - 1, 0, "BAD_TEAM"), (-2**63, 0, "BAD_TEAM"), (2, 0, "BAD_TEAM"), (-1, 0, "BAD_TEAM"),
    (0, 2**63 - 1, "BAD_SLOT"), (0, -2**63, "BAD_SLOT"), (0, 7, "BAD_SLOT"), (0, -1, "BAD_SLOT"),
    (2**63, 0, None), (-2**63 - 1, 0, None), (0, 2**63, None), (0, -2**63 - 1, None),
])
def test_team_and_slot_take_any_signed_64_bit_integer(ids, team, slot, code):
    assert "any signed 64-bit integer, −2^63 to 2^63 − 1" in " ".join(
        section("Starting a battle").split())
    b = started(ids)
    if code is None:
        for call in (lambda: b.check_deploy(team, slot, 81000, 180000),
                     lambda: b.step([(team, slot, 81000, 180000)], 0)):
            with pytest.raises(OverflowError, match="^int too big to convert$"):
                call()
        return
    assert reason(b, team, slot, 81000, 180000) == code
    assert b.step([(team, slot, 81000, 180000)], 0)[0][1] == skirmosim.DEPLOY_REASONS.index(code)


def test_the_one_line_conversion_of_actions(ids):
    text = section("Commands and steps")
    code = re.search(r"```python\n(.*?)```", text, re.S).group(1).splitlines()[1]
    assert code.startswith("rows = b.step(")
    refusal = re.search(r"""`TypeError` "(argument 'commands': [^"]+)\"""",
                        " ".join(text.split())).group(1)
    plain = [(0, 0, 81000, 180000), (1, 0, 81000, 400000)]
    expected = started(ids).step(plain, 5)
    for actions in ([list(a) for a in plain], [array.array("q", a) for a in plain]):
        b = started(ids)
        with pytest.raises(TypeError) as e:
            b.step(actions, 5)
        assert str(e.value) == refusal.replace("'list'", f"'{type(actions[0]).__name__}'")
        scope = {"b": b, "actions": actions, "ticks": 5}
        exec(code, scope)
        assert scope["rows"] == expected


def test_the_host_slots_are_the_objects_across_load(ids):
    text = " ".join(section("Snapshots and the state hash").split())
    m = re.search(r"A battle with Blue's towers at (\[[\d, ]+\]) by k, saved by an object of "
                  r"`(\[\[.+?\]\])` and loaded into one of `(\[\[.+?\]\])`, reads `tower_hp` "
                  r"(\[[\d, ]+\]) in the first and (\[[\d, ]+\]) in the second", text)
    by_k, saver, loader, first, second = (json.loads(g) for g in m.groups())
    b = started(ids, slots=saver, tower_hp=[by_k, [4824, 3052, 3052]])
    c = Battle(None, loader)
    c.load(b.save())
    assert frame(b)["players"][0]["tower_hp"] == first
    assert frame(c)["players"][0]["tower_hp"] == second
    slots = {e["uid"]: e["tower_slot"] for e in entity_rows(frame(c)) if e["kind"] >= 2}
    assert slots == {0: 0, 2: 2, 4: 1, 1: 0, 3: 1, 5: 2}
    assert c.save() == b.save()  # the snapshot holds no host slots


def test_a_troop_loaded_off_the_arena(ids):
    rows = table(section("Snapshots and the state hash"), "A Knight loaded at")
    b = witch_and_knight()
    point = lambda c: tuple(int(v) for v in c.replace("−", "-").strip("()").split(", "))
    for at, one, twenty in rows:
        doc = json.loads(b.save())
        doc["ents"]["pos"][7] = dict(zip("xy", point(at)))
        c = Battle(None, SLOTS)
        c.load(sealed(doc))
        knight = lambda: next((e["x"], e["y"]) for e in entity_rows(frame(c)) if e["team"] == 1
                              and e["kind"] == 0)
        c.step([], 1)
        assert knight() == point(one), at
        c.step([], 19)
        if twenty == "walking on the arena":
            assert knight() != point(one) and 0 < knight()[0] < 324000, at
        else:
            assert knight() == point(twenty), at


def test_a_bridge_is_walked_and_tapped_on_different_intervals(ids):
    text = section("Units")
    walked = re.search(r"bridges at (\d+) ≤ x < (\d+) and (\d+) ≤ x < (\d+), where units walk",
                       text).groups()
    tapped = re.search(r"a tap on a bridge is (\d+) < x < (\d+) or (\d+) < x < (\d+)",
                       text).groups()
    assert walked == tapped
    cells = Battle.passable_half_cells()
    half = skirmosim.SUBTILE // 2
    river = [row for i, row in enumerate(cells) if 270000 <= i * half + half // 2 <= 306000]
    dry = [c for c in range(len(river[0])) if all(row[c] for row in river)]
    spans = [(dry[0] * half, (dry[0] + 4) * half), (dry[4] * half, (dry[4] + 4) * half)]
    assert dry == [5, 6, 7, 8, 27, 28, 29, 30]
    assert [str(v) for span in spans for v in span] == list(walked)
    # A walker's half cell is its x // 9000: the low edge is on the bridge, the high one is not.
    for lo, hi in spans:
        assert [river[0][(lo - 1) // half], river[0][lo // half], river[0][hi // half]] == [0, 1, 0]


OTHER_THREAD = """
import json, os, signal, sys, threading, time
import skirmosim
from skirmosim import Battle
b = Battle(None, [[0, 1, 2], [0, 1, 2]])
ids = {r[0]: i for i, r in enumerate(json.loads(b.catalogue_json()))}
deck = [ids[n] for n in ["Knight", "Giant", "Archer", "Goblins"]]
crowd = [(0, ids["Knight"], 9000 + (k * 7919 % 300) * 1000, 60000 + (k * 104729 % 100) * 1000, -1)
         for k in range(600)]
b.reset(seed=1, decks=[deck, deck], shuffle=0, start_tick=100, elixir_milli=None,
        tower_hp=[[2**31 - 1] * 3] * 2, spawns=crowd)
worker = threading.Thread(target=lambda: b.step([], 200))
worker.start()
try:
    os.kill(os.getpid(), signal.SIGINT)
    worker.join()
    print("not interrupted")
except KeyboardInterrupt:
    print("main interrupted")
worker.join()
print(json.loads(b.state_json())["tick"])
"""


def test_ctrl_c_reaches_only_a_step_on_the_main_thread():
    text = " ".join(section("Commands and steps").split())
    assert "only a step on the main thread sees Ctrl-C: one on another thread runs on" in text
    env = {**os.environ, "PYTHONPATH": os.path.dirname(skirmosim.__file__) + os.pathsep +
           os.environ.get("PYTHONPATH", "")}
    out = subprocess.run([sys.executable, "-c", OTHER_THREAD], env=env, capture_output=True,
                         text=True, timeout=120)
    assert out.returncode == 0, out.stderr
    assert out.stdout.splitlines() == ["main interrupted", "300"]  # all 200 ticks from tick 100
