"""Charging units building their run-up in whole battles, an evolved thrower choosing its spear,
and an evolved flyer's damage stages."""

import json

from conftest import SLOTS, START, entity_rows, frame
from skirmosim import Battle


def battle_of(ids, name, spawns, forms=None):
    """Both sides hold only `name`; Blue's copies evolved under forms [[1] * 8, []]."""
    b = Battle(None, SLOTS)
    d = [ids[name]] * 8
    b.reset(seed=1, decks=[d, d], shuffle=0, start_tick=START, elixir_milli=[10000, 10000],
            tower_hp=None, spawns=spawns, forms=forms)
    return b


def evolved_when_affordable(ids, name, spawns, at):
    """A battle in which Blue plays its card twice out of the way, each time once it can pay for
    it, and then, evolved, at `at`; the spawns are made at reset."""
    b = battle_of(ids, name, spawns, [[1] * 8, []])
    for x, y in ((280000, 40000), (280000, 40000), at):
        for _ in range(400):
            if b.check_deploy(0, 0, x, y) == 0:
                break
            b.step([], 1)
        assert b.step([(0, 0, x, y)], 1)[0][1] == 0
    return b


def unit_of(b, card):
    return next(e for e in entity_rows(frame(b)) if e["card_id"] == card and e["team"] == 0)


def test_a_charging_unit_builds_its_run_up_then_runs_twice_as_fast_and_spends_it_on_its_hit(ids):
    b = battle_of(ids, "Prince", [])
    assert b.step([(0, 0, 63000, 150000)], 1)[0][1] == 0
    uid = unit_of(b, ids["Prince"])["uid"]
    seen, steps, charged_at = [], [], None
    towers = {e["uid"]: e["hp"] for e in entity_rows(frame(b)) if e["team"] == 1}
    hit_at = None
    for _ in range(400):
        before = unit_of(b, ids["Prince"])
        b.step([], 1)
        after = unit_of(b, ids["Prince"])
        steps.append(abs(after["y"] - before["y"]) + abs(after["x"] - before["x"]))
        [(_, charged, progress)] = [s for s in b.charge_states() if s[0] == uid]
        assert 0 <= progress < 10000
        if charged and charged_at is None:
            charged_at = len(steps)
            assert progress == 0
        seen.append((charged, progress))
        if any(e["hp"] < towers.get(e["uid"], e["hp"]) for e in entity_rows(frame(b))):
            hit_at = len(steps)
            break
    assert charged_at is not None and hit_at is not None and charged_at < hit_at
    # The run-up only grows while the unit walks on, and the charge holds until the hit.
    progress = [p for c, p in seen[:charged_at - 1]]
    assert progress == sorted(progress) and progress[-1] > 0
    assert all(c for c, _ in seen[charged_at - 1:hit_at - 1])
    walking = [s for s in steps[:charged_at - 1] if s > 0]
    running = [s for s in steps[charged_at:hit_at - 1] if s > 0]
    assert walking and running and max(running) >= 2 * walking[-1] - 18
    assert seen[-1][0] == 0, "the charged hit spends the charge"


def test_an_evolved_unit_with_a_shield_builds_no_run_up_while_it_walks(ids):
    b = evolved_when_affordable(ids, "CourtRecruits", [], (63000, 120000))
    start, seen = {}, set()
    for _ in range(100):
        b.step([], 1)
        rows = {e["uid"]: e for e in entity_rows(frame(b))}
        for uid, charged, progress in b.charge_states():
            if rows[uid]["shield"] > 0:
                start.setdefault(uid, rows[uid]["y"])
                seen.add((charged, progress))
    moved = [u for u, y in start.items() if u in rows and rows[u]["y"] - y > 18000]
    assert moved, "the shielded chargers walked on for more than a tile"
    assert seen == {(0, 0)}


def test_an_evolved_thrower_picks_the_spear_once_its_cooldown_is_over(ids):
    b = evolved_when_affordable(ids, "AngryBarbarians", [(1, ids["Giant"], 63000, 260000, -1)],
                                (63000, 150000))
    chosen, thrown = None, None
    for _ in range(400):
        b.step([], 1)
        s = json.loads(b.save())
        ents = s["ents"]
        for unit, timer in s["evo"].get("spears", []):
            i = unit["index"]
            if not (ents["alive"][i] and ents["generation"][i] == unit["generation"]):
                continue
            if ents["attack_seq"][i] == 1 and chosen is None:
                chosen = s["tick"]
                assert timer == 0
            if chosen is not None and timer > 0 and thrown is None:
                thrown = s["tick"]
                assert timer <= 5000
        if thrown is not None:
            break
    assert chosen is not None and thrown is not None and chosen < thrown


def test_an_evolved_flyers_damage_stage_climbs_over_its_swings(ids):
    b = evolved_when_affordable(ids, "InfernoDragon", [(1, ids["Giant"], 63000, 220000, -1)],
                                (63000, 150000))
    stages = []
    for _ in range(300):
        b.step([], 1)
        s = json.loads(b.save())
        for unit, last in s["evo"].get("stages", []):
            i = unit["index"]
            if s["ents"]["alive"][i] and s["ents"]["generation"][i] == unit["generation"]:
                stages.append(s["ents"]["combo_ix"][i])
                assert last <= s["tick"]
    assert stages and max(stages) >= 2
