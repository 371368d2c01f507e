"""The host's guide, docs/hosts.md, against the module: its loop runs to the end of a match, and
its tables and numbers are the module's."""

import contextlib
import io
import json
import re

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
    b = hands(ids, ["Knight", "Heal", "Log", "Fireball"])
    got = []
    for slot in range(4):
        b.reset(seed=3, decks=[deck(ids, ["Knight", "Heal", "Log", "Fireball"])] * 2, shuffle=0,
                start_tick=100, elixir_milli=[10000, 10000], tower_hp=None, spawns=[])
        got.append(b.step([(0, slot, 68000, 118000)], 0)[0][3:])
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
