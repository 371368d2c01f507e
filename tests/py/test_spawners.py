"""The shipped cards that make other units or elixir: spawner buildings and troops emit, the
life-state hut wakes on an enemy, the elixir collector pays its side, tunnellers come up at their
point and the drill turns into its building there."""

import json

import pytest
from conftest import SLOTS, START, battle, deck, entity_rows, frame
from skirmosim import Battle

BLUE_SPOT = (144000, 180000)
RED_NEAR = (144000, 230000)
# Against the hut's edge. The shipped hut has no range, so its reach is its own radius: a troop
# pushed out to touching stays just beyond it, while a building is woken a little further out.
RED_TOUCHING = (144000, 207000)


def blue_units(b):
    return [e for e in entity_rows(frame(b)) if e["team"] == 0 and e["tower_slot"] == -1]


@pytest.mark.parametrize("name,enemy", [
    ("Tombstone", False), ("BarbarianHut", False), ("GoblinPartyHut", False),
    ("FirespiritHut", False), ("GoblinHut", True), ("Witch", False), ("DarkWitch", False),
])
def test_a_spawner_emits_units_of_its_side(ids, name, enemy):
    x, y = BLUE_SPOT
    spawns = [(0, ids[name], x, y, -1)]
    if enemy:
        spawns.append((1, ids["Cannon"], RED_TOUCHING[0], RED_TOUCHING[1], -1))
    b = battle(ids, spawns)
    assert len(blue_units(b)) == 1
    most = 1
    for _ in range(12):
        b.step([], 20)
        most = max(most, len(blue_units(b)))
    assert most > 1, name
    # What a spawner emits is played by its card.
    assert all(e["card_id"] == ids[name] for e in blue_units(b)), name


def test_the_elixir_collector_pays_its_side_one_elixir_an_interval(ids):
    x, y = BLUE_SPOT
    b = battle(ids, [(0, ids["Elixir Collector"], x, y, -1)], elixir=[0, 0])
    gaps = []
    for _ in range(40):
        b.step([], 10)
        p = frame(b)["players"]
        gaps.append(p[0]["elixir_milli"] - p[1]["elixir_milli"])
    assert gaps[0] == 0
    assert gaps[-1] == 1000
    assert sorted(set(gaps)) == [0, 1000]


@pytest.mark.parametrize("name", ["Miner", "GoblinDrill"])
def test_a_tunneller_comes_up_at_its_deploy_point(ids, name):
    b = battle(ids, [], first=name, elixir=[10000, 10000])
    assert b.check_deploy(0, 0, *RED_NEAR) == 0
    row = b.step([(0, 0, RED_NEAR[0], RED_NEAR[1])], 1)[0]
    assert row[1] == 0
    x, y = row[-2], row[-1]
    seen = []
    for _ in range(60):
        b.step([], 5)
        seen += [e for e in blue_units(b) if (e["x"], e["y"]) == (x, y)]
    assert seen, name
    if name == "GoblinDrill":
        assert any(e["kind"] == 1 for e in seen), seen


CYCLERS = ["Zap", "Snowball", "Log", "Arrows"]


def play_evolved(ids, name):
    """Blue plays the card into its back corner, cycles cheap spells into the other one until the card comes back
    evolved, and plays it then. Returns the battle just after the evolved play."""
    names = [name] + CYCLERS + ["Skeletons", "Knight", "Archer"]
    cycle = {ids[n] for n in CYCLERS}
    b = Battle(None, SLOTS)
    d = deck(ids, names)
    # Red's towers are made to last, so that the match outlives the evolved unit's schedule.
    b.reset(seed=5, decks=[d, d], shuffle=0, start_tick=START, elixir_milli=[10000, 10000],
            tower_hp=[[4824, 3052, 3052], [90000, 90000, 90000]], spawns=[],
            forms=[[1] + [0] * 7, []])
    for k in range(400):
        f = frame(b)
        assert not f["game_over"]
        p = f["players"][0]
        hand, costs = p["hand"], p["hand_costs"]
        cheap = [i for i in range(4) if hand[i] in cycle]
        slot = hand.index(ids[name]) if ids[name] in hand else (cheap[0] if cheap else None)
        cmd = []
        if slot is not None:
            x, y = (30000, 30000) if hand[slot] == ids[name] else (300000, 20000)
            if costs[slot] * 1000 <= p["elixir_milli"] and b.check_deploy(0, slot, x, y) == 0:
                cmd = [(0, slot, x, y)]
        b.step(cmd, 10)
        if cmd and hand[slot] == ids[name]:
            [(_, plays, _, cycles)] = p["evo"]
            if plays >= cycles:
                return b
    raise AssertionError("the card never came back")


def test_an_evolved_witch_releases_waves_on_its_schedule(ids):
    b = play_evolved(ids, "Witch")
    [(_, due)] = json.loads(b.save())["evo"]["witch_waves"]
    while frame(b)["tick"] < due:
        assert not frame(b)["game_over"]
        b.step([], 1)
    before = len(blue_units(b))
    b.step([], 1)
    [(_, later)] = json.loads(b.save())["evo"]["witch_waves"]
    assert later > due
    assert len(blue_units(b)) > before


def test_an_evolved_firespirit_hut_keeps_an_interval_run_and_emits(ids):
    b = play_evolved(ids, "FirespiritHut")
    assert len(json.loads(b.save())["evo"]["furnaces"]) == 1
    before = len(blue_units(b))
    most = before
    for _ in range(20):
        b.step([], 10)
        most = max(most, len(blue_units(b)))
    assert most > before
