"""An evolved sniper spending its long shots on a unit far ahead, and an evolved flyer's wind
slowing the enemies in it."""

import json

from conftest import SLOTS, START, entity_rows, frame
from skirmosim import Battle


def evolved_third_play(ids, name, spawns, at, wait):
    """A battle in which Blue has played its card twice out of the way and then, evolved, at `at`."""
    b = Battle(None, SLOTS)
    d = [ids[name]] * 8
    b.reset(seed=1, decks=[d, d], shuffle=0, start_tick=START, elixir_milli=[10000, 10000],
            tower_hp=None, spawns=spawns, forms=[[1] * 8, []])
    assert b.step([(0, 0, 280000, 40000)], 1)[0][1] == 0
    assert b.step([(0, 0, 280000, 40000)], wait)[0][1] == 0
    assert b.step([(0, 0, at[0], at[1])], 1)[0][1] == 0
    return b


def test_the_evolved_sniper_picks_a_unit_far_ahead_and_spends_its_shots(ids):
    b = evolved_third_play(ids, "Fusilier", [(1, ids["Knight"], 63000, 400000, -1)],
                           (63000, 100000), 60)
    s = json.loads(b.save())
    [entry] = s["evo"]["snipers"]
    assert entry[1] == 3 and entry[2] is None
    sniper = entry[0]["index"]
    picked_at, ammo = None, [3]
    for _ in range(400):
        b.step([], 1)
        s = json.loads(b.save())
        if not s["evo"]["snipers"]:
            break
        [entry] = s["evo"]["snipers"]
        ents = s["ents"]
        if entry[2] is not None and picked_at is None:
            picked_at = s["tick"]
            p = entry[2]["index"]
            assert ents["target"][sniper] == entry[2] and ents["attack_seq"][sniper] == 1
            # Far ahead in its lane: at least 6 tiles in front.
            assert ents["pos"][p]["y"] - ents["pos"][sniper]["y"] >= 6000 * 18
        if entry[1] != ammo[-1]:
            ammo.append(entry[1])
    assert picked_at is not None
    # One shot at a time, never below none.
    assert ammo[:2] == [3, 2] and all(a - b == 1 for a, b in zip(ammo, ammo[1:]))


def test_the_evolved_flyers_wind_slows_an_enemy_inside_it(ids):
    b = evolved_third_play(ids, "BabyDragon", [(1, ids["Knight"], 63000, 300000, -1)],
                           (63000, 200000), 150)
    slowed, wind = None, None
    for _ in range(300):
        b.step([], 1)
        s = json.loads(b.save())
        winds = s["evo"].get("winds", [])
        if winds and wind is None:
            wind = winds[0]
        knights = [e for e in entity_rows(frame(b))
                   if e["card_id"] == ids["Knight"] and e["team"] == 1]
        if knights and any("wind_buff_negative" in name for name, _ in knights[0]["buffs"]):
            slowed = s["tick"]
            break
    assert wind is not None and wind["stay_ms"] is None and wind["life_ms"] <= 6000
    assert slowed is not None
