"""Evolved forms that keep groups: a duplicating troop copies itself as it attacks, an army's
soldiers rise again while their general stands and fall with it, and a ram keeps one strike
record through its charges."""

import json

import pytest

from conftest import SLOTS
from skirmosim import Battle
from test_card_mechanics import evolved, play_when_able
from test_load_fuzz import dump, seal

# Blue's fillers for an evolved card that is itself one of the usual fillers.
FILLERS = ["Zap", "Snowball", "GoblinCurse", "IceSpirits", "FireSpirits", "VoltSpirit", "Arrows"]
MIDDLE = (162000, 250000)


def saves(b, ticks):
    for _ in range(ticks):
        b.step([], 1)
        yield json.loads(b.save())


def live(s, unit):
    e = s["ents"]
    return e["alive"][unit["index"]] and e["generation"][unit["index"]] == unit["generation"]


def test_evolved_skeletons_copy_themselves_while_their_group_has_room(ids):
    b = evolved(ids, "Skeletons", MIDDLE, FILLERS)
    play_when_able(b, 1, ids["Knight"], (162000, 330000))
    most = 0
    for s in saves(b, 400):
        groups = {}
        for unit, group in s["evo"]["members"]:
            assert live(s, unit)
            groups[group] = groups.get(group, 0) + 1
        # The group limit of the shipped row is 8; three come out of the play.
        assert all(n <= 8 for n in groups.values()), groups
        most = max([most] + list(groups.values()))
        assert {g for g, _ in s["evo"]["hits"]} <= set(groups)
    assert most > 3


def test_an_evolved_army_rises_while_its_general_stands_and_falls_with_it(ids):
    b = evolved(ids, "SkeletonArmy", MIDDLE)
    play_when_able(b, 1, ids["Knight"], (162000, 330000))
    play_when_able(b, 1, ids["Archer"], (150000, 330000))
    risen = fallen = False
    for s in saves(b, 600):
        armies = s["evo"].get("armies", [])
        generals = {m["group"] for m in armies if m["role"] == "General" and live(s, m["id"])}
        spectrals = [m for m in armies if m["role"] == "Spectral"]
        risen = risen or bool(spectrals)
        # No Spectral outlives the general of its army.
        assert all(m["group"] in generals for m in spectrals if live(s, m["id"])), armies
        fallen = fallen or (risen and not generals)
        assert all(live(s, m["id"]) for m in armies)
    assert risen and fallen


def test_an_evolved_ram_keeps_one_record_armed_only_while_charged(ids):
    b = evolved(ids, "BattleRam", MIDDLE)
    play_when_able(b, 1, ids["Knight"], (162000, 330000))
    ram = None
    for s in saves(b, 300):
        rams = s["evo"].get("rams", [])
        if not rams:
            continue
        assert len(rams) == 1
        r = rams[0]
        ram = ram or r["id"]
        assert r["id"] == ram
        e = s["ents"]
        if live(s, ram) and not e["charged"][ram["index"]]:
            assert r["armed_at"] is None and r["struck"] == []
        struck = [(v["index"], v["generation"]) for v in r["struck"]]
        assert len(struck) == len(set(struck))
        for v in r["struck"]:
            if live(s, v):
                assert e["team"][v["index"]] != e["team"][ram["index"]]
    assert ram is not None


def test_an_army_listing_a_unit_twice_is_refused_and_leaves_the_battle_as_it_was(ids):
    """No battle lists one unit twice in its army: a snapshot that does is refused by name, and
    the object keeps its battle."""
    b = evolved(ids, "SkeletonArmy", MIDDLE)
    play_when_able(b, 1, ids["Knight"], (162000, 330000))
    play_when_able(b, 1, ids["Archer"], (150000, 330000))
    for s in saves(b, 600):
        armies = s["evo"].get("armies", [])
        if sum(m["role"] == "Spectral" for m in armies) >= 2:
            break
    else:
        raise AssertionError("no Spectral rose")
    spectrals = [m for m in armies if m["role"] == "Spectral"]
    s["evo"]["armies"] = armies + spectrals * 2000
    before = b.state_hash()
    with pytest.raises(ValueError, match=r"^snapshot: evo\.armies holds the unit .* twice$"):
        b.load(seal(dump(s)))
    assert b.state_hash() == before
