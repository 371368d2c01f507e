"""The read-only accessors of per-mechanic state: each lists the live slots its mechanic concerns,
in slot order, with rows of plain ints (and a name and a route in debug_units), and none of them
changes the battle."""

import json

import pytest
from conftest import FILLER, SLOTS, START, battle, deck, entity_rows, frame
from skirmosim import Battle

ACCESSORS = ["hidden_uids", "spawner_states", "enchant_states", "enchant_timers", "charge_states",
             "hide_states", "rider_states", "clone_states", "debug_units"]
CELL = 9000
BLUE = (144000, 180000)


def uids_of(b, ids, name):
    return [e["uid"] for e in entity_rows(frame(b)) if e["card_id"] == ids[name]]


def step_until(b, accessor, ticks=400):
    for _ in range(ticks):
        rows = getattr(b, accessor)()
        if rows:
            return rows
        b.step([], 1)
    raise AssertionError(accessor + " stayed empty")


def assert_ints(row, n):
    assert isinstance(row, tuple) and len(row) == n
    assert all(type(v) is int for v in row)


def test_the_accessors_follow_mirror_target_in_the_table_with_their_signatures():
    table = [n for n in vars(Battle) if not n.startswith("__")]
    start = table.index("mirror_target") + 1
    assert table[start:start + len(ACCESSORS) + 1] == ACCESSORS + ["debug_contact"]
    for name in ACCESSORS:
        method = getattr(Battle, name)
        assert method.__text_signature__ == "($self)"
        assert method.__doc__


@pytest.mark.parametrize("name", ACCESSORS)
def test_an_accessor_without_a_battle_raises(name):
    with pytest.raises(RuntimeError, match=r"^Battle\.reset\(\) has not been called$"):
        getattr(Battle(None, SLOTS), name)()


def test_a_board_of_crown_towers_alone_gives_empty_lists(ids):
    b = battle(ids, [])
    for _ in range(3):
        assert all(getattr(b, name)() == [] for name in ACCESSORS)
        b.step([], 20)


def test_a_hiding_building_is_hidden_then_rising(ids):
    b = battle(ids, [(0, ids["Coil"], 162000, 200000, -1), (1, ids["Knight"], 162000, 340000, -1)])
    [coil] = uids_of(b, ids, "Coil")
    seen = set()
    for _ in range(300):
        [row] = b.hide_states()
        assert_ints(row, 3)
        uid, code, ms = row
        assert uid == coil and code in (0, 1, 2)
        assert (coil in b.hidden_uids()) == (code == 1)
        if code == 1:
            assert ms == 0
        seen.add(code)
        b.step([], 1)
    assert seen == {0, 1, 2}


@pytest.mark.parametrize("name", ["Witch", "Tombstone"])
def test_a_spawner_is_listed_with_its_clocks(ids, name):
    b = battle(ids, [(0, ids[name], *BLUE, -1), (0, ids["Knight"], 150000, 170000, -1)])
    [row] = b.spawner_states()
    assert_ints(row, 3)
    assert [row[0]] == uids_of(b, ids, name)
    clocks = set()
    for _ in range(60):
        b.step([], 1)
        [(uid, spawn_ms, left)] = [r for r in b.spawner_states() if r[0] == row[0]]
        clocks.add(spawn_ms)
        assert left >= 0
    assert len(clocks) > 1  # the clock runs


def test_riders_name_their_live_carrier(ids):
    b = battle(ids, [(0, ids["GoblinGiant"], *BLUE, -1)])
    rows = step_until(b, "rider_states")
    [giant] = [r[0] for r in b.debug_units() if r[1] == "GoblinGiant"]
    assert len(rows) == 2
    for row in rows:
        assert_ints(row, 2)
        assert row[1] == giant and row[0] != giant


def test_an_enchanter_lists_its_clock_and_the_units_it_enchants(ids):
    b = battle(ids, [(0, ids["GiantBuffer"], *BLUE, -1), (0, ids["Archer"], 150000, 175000, -1)])
    [buffer] = uids_of(b, ids, "GiantBuffer")
    [timer] = b.enchant_timers()
    assert_ints(timer, 4)
    assert timer[0] == buffer
    states = set()
    for _ in range(400):
        [(uid, state, _, picks)] = b.enchant_timers()
        assert state in (0, 1, 2, 3) and picks >= 0
        states.add(state)
        if b.enchant_states():
            break
        b.step([], 1)
    rows = b.enchant_states()
    assert rows and states >= {1}
    for row in rows:
        assert_ints(row, 4)
        uid, source, count, finish_ms = row
        assert source == buffer and uid != buffer
        assert count >= 0 and finish_ms == -1  # the enchanter lives


def test_a_charger_is_listed_and_a_plain_troop_is_not(ids):
    b = battle(ids, [(0, ids["Prince"], *BLUE, -1), (0, ids["Knight"], 150000, 170000, -1)])
    [prince] = uids_of(b, ids, "Prince")
    for _ in range(5):
        [row] = b.charge_states()
        assert_ints(row, 3)
        uid, charged, progress = row
        assert uid == prince and charged in (0, 1) and progress >= 0
        b.step([], 10)


def test_a_clone_lists_its_copies_only(ids):
    b = Battle(None, SLOTS)
    d = deck(ids, ["Clone"] + FILLER[:7])
    b.reset(seed=5, decks=[d, d], shuffle=0, start_tick=START, elixir_milli=[10000, 10000],
            tower_hp=None, spawns=[])
    king = next(e for e in entity_rows(frame(b)) if e["team"] == 0 and e["tower_slot"] == 0)
    knight = (0, ids["Knight"], king["x"], king["y"] + 4000, -1)
    b.reset(seed=5, decks=[d, d], shuffle=0, start_tick=START, elixir_milli=[10000, 10000],
            tower_hp=None, spawns=[knight])
    [original] = uids_of(b, ids, "Knight")
    assert b.clone_states() == []
    hand = frame(b)["players"][0]["hand"]
    b.step([(0, hand.index(ids["Clone"]), king["x"], king["y"])], 1)
    b.step([], 10)
    [row] = b.clone_states()
    assert_ints(row, 3)
    [copy] = [u for u in uids_of(b, ids, "Knight") if u != original]
    assert row == (copy, 1, 0)


def test_debug_units_list_troops_with_their_route_in_cells(ids):
    b = battle(ids, [(0, ids["Knight"], *BLUE, -1), (1, ids["Cannon"], 144000, 250000, -1)])
    [row] = b.debug_units()
    assert row[1:4] == ("Knight", *BLUE)
    b.step([], 40)
    [row] = b.debug_units()
    uid, name, x, y, deploy_ms, speed, route = row
    assert (uid, name) == (uids_of(b, ids, "Knight")[0], "Knight")
    [knight] = [e for e in entity_rows(frame(b)) if e["uid"] == uid]
    assert (x, y) == (knight["x"], knight["y"])
    assert all(type(v) is int for v in (x, y, deploy_ms, speed))
    s = json.loads(b.save())
    slot = next(i for i, k in enumerate(s["ents"]["kind"])
                if s["ents"]["alive"][i] and k == "Troop")
    stored = s["ents"]["route"][slot]
    assert isinstance(route, list) and len(route) == len(stored)
    assert route == [(p["x"] // CELL, p["y"] // CELL) for p in stored]
    assert all(type(c) is tuple and len(c) == 2 for c in route)


def test_the_accessors_change_nothing(ids):
    b = battle(ids, [(0, ids["Coil"], 162000, 200000, -1), (0, ids["GoblinGiant"], *BLUE, -1),
                     (0, ids["GiantBuffer"], 120000, 180000, -1),
                     (0, ids["Prince"], 100000, 170000, -1),
                     (1, ids["Knight"], 162000, 340000, -1)])
    for _ in range(6):
        before, blob = b.state_hash(), b.save()
        for name in ACCESSORS:
            getattr(b, name)()
        assert (b.state_hash(), b.save()) == (before, blob)
        b.step([], 25)
