"""A hiding building going under and rising, and a parrying troop answering a melee hit."""

import json

from conftest import SLOTS, START, entity_rows, frame
from skirmosim import Battle


def battle(ids, spawns):
    b = Battle(None, SLOTS)
    d = [ids["Knight"]] * 8
    b.reset(seed=1, decks=[d, d], shuffle=0, start_tick=START, elixir_milli=None, tower_hp=None,
            spawns=spawns)
    return b


def test_a_hiding_building_rises_for_an_enemy_and_goes_under_after_it_dies(ids):
    b = battle(ids, [(0, ids["Coil"], 162000, 200000, -1), (1, ids["Knight"], 162000, 340000, -1)])
    seen = []  # (tick, hide state, hide_ms, enemy knights on the board)
    for _ in range(300):
        b.step([], 1)
        s = json.loads(b.save())
        i = hiding_slot(s)
        knights = [e for e in entity_rows(frame(b))
                   if e["card_id"] == ids["Knight"] and e["team"] == 1]
        seen.append((s["tick"], s["ents"]["hide"][i], s["ents"]["hide_ms"][i], len(knights)))
    states = [x[1] for x in seen]
    assert states[0] == "Hidden"
    rise = states.index("Rising")
    # One pass in Rising, then up with six ticks of hide delay.
    assert seen[rise + 1][1:3] == ("Up", 300)
    dead = next(k for k, x in enumerate(seen) if x[3] == 0)
    under = next(k for k, x in enumerate(seen) if k > rise and x[1] == "Hidden")
    assert under > dead
    assert [x[2] for x in seen[under - 5:under]] == [250, 200, 150, 100, 50]
    assert all(x[1] == "Up" for x in seen[rise + 1:under])


def test_a_hiding_building_that_starts_up_waits_out_its_hide_time(ids):
    b = Battle(None, SLOTS, calibration_overrides={"hide.STARTS_HIDDEN": "false"})
    d = [ids["Knight"]] * 8
    b.reset(seed=1, decks=[d, d], shuffle=0, start_tick=START, elixir_milli=None, tower_hp=None,
            spawns=[(0, ids["Coil"], 162000, 200000, -1)])
    seen = []
    for _ in range(12):
        [(_, code, ms)] = b.hide_states()
        seen.append((code, ms))
        b.step([], 1)
    # The Coil's hide time is 500 ms (its rise time, 400 ms, plays no part while it is up).
    assert seen == [(0, ms) for ms in range(500, 0, -50)] + [(1, 0), (1, 0)]


def hiding_slot(s):
    """The one building on the board that is not a crown tower."""
    towers = {t["index"] for side in s["towers"] for t in side if t}
    kinds = s["ents"]["kind"]
    return next(i for i, k in enumerate(kinds)
                if s["ents"]["alive"][i] and i not in towers and k == "Building")


def ronin_slot(s):
    ents, towers = s["ents"], {t["index"] for side in s["towers"] for t in side if t}
    return next(i for i, a in enumerate(ents["alive"])
                if a and i not in towers and ents["parry_ms"][i] > 0)


def test_a_parrying_troop_stuns_its_attacker_and_schedules_the_counter(ids):
    b = battle(ids, [(0, ids["Ronin"], 162000, 200000, -1), (1, ids["Knight"], 162000, 230000, -1)])
    for _ in range(200):
        b.step([], 1)
        s = json.loads(b.save())
        if s["scheduled"]:
            break
    else:
        raise AssertionError("no parry in 200 ticks")
    knight = next(e for e in entity_rows(frame(b))
                  if e["card_id"] == ids["Knight"] and e["team"] == 1)
    ronin = next(e for e in entity_rows(frame(b)) if e["card_id"] == ids["Ronin"])
    counters = [a["action"]["Damage"] for a in s["scheduled"] if "Damage" in a["action"]]
    assert len(counters) == 1 and counters[0]["amount"] > 0
    ents = s["ents"]
    assert ents["card"][counters[0]["target"]["index"]] != ents["card"][ronin_slot(s)]
    assert knight["stun_ticks"] > 0
    # The parried hit is taken only in part.
    assert ronin["hp"] > ronin["max_hp"] - 100
    assert max(ents["parry_ms"]) > 0


def test_the_evolved_hiding_building_starts_a_ring_that_stops_an_enemy_once(ids):
    b = Battle(None, SLOTS)
    coils = [ids["Coil"]] * 8
    b.reset(seed=1, decks=[coils, coils], shuffle=0, start_tick=START,
            elixir_milli=[10000, 10000], tower_hp=None,
            spawns=[(1, ids["Knight"], 153000, 240000, -1)], forms=[[1] * 8, []])
    # The third play of the card is its evolved form.
    assert b.step([(0, 0, 40000, 60000)], 1)[0][1] == 0
    assert b.step([(0, 0, 280000, 60000)], 120)[0][1] == 0
    [knight] = [e for e in entity_rows(frame(b)) if e["team"] == 1 and e["tower_slot"] == -1]
    played = b.step([(0, 0, knight["x"], knight["y"] - 36000)], 1)
    assert played[0][1] == 0
    s = json.loads(b.save())
    [ring] = s["evo"]["rings"]
    made = ring["made"]
    assert made == s["tick"] - 1 and ring["taken"] == []
    struck_at = None
    for _ in range(40):
        b.step([], 1)
        s = json.loads(b.save())
        rings = s["evo"].get("rings", [])
        for r in rings:
            assert len(r["taken"]) == len({(t["index"], t["generation"]) for t in r["taken"]})
        if struck_at is None and rings and rings[0]["taken"]:
            struck_at = s["tick"]
            [knight] = [e for e in entity_rows(frame(b))
                        if e["team"] == 1 and e["tower_slot"] == -1]
            assert any("Coil_EV1_WithDamage" in name for name, _ in knight["buffs"])
    assert struck_at is not None
    # Spent after its life of 1500 ms.
    assert all(r["made"] != made for r in s["evo"].get("rings", []))
