"""A sample of the law sweep (sweeps.law): law alternatives run with the cards they change,
under each tick order, with save/load copies stepping beside them. On the check build each tick
also runs beside a copy that starts it as a loaded battle would, and stops with the internal fault
where they part."""

import json
import re

import pytest

import skirmosim

from sweeps import law as sweep

ROWS = sweep.load_rows()
BY_LAW = {(r["law"], r["alternative"]): r for r in ROWS}
# The laws whose readers look at what a unit did in the last Move phase (the ramp's grace, the
# death ring's heading, the charge), and the fuse that marks a bomb whose units came down at its
# end, a mark its saves hold.
NAMED = ("combat.RAMP_GRACE_MOVE", "spawner.DEATH_RING_DIRECTION", "charge.",
         "spawner.DEATH_BOMB_SPAWN_TIMING")
# A stride prime to the laws' alternatives, so that the sample walks every section.
STRIDE = 11
# Laws whose rules divide or scale what a card's level sets (its hitpoints, its damage): their
# first recipe again with the card at the lowest level, one between and the highest, where a
# remainder the default level leaves at 0 is not.
LEVELLED = ("combat.KAMIKAZE_TIME", "charge.")
# Alternatives whose third battle is their first recipe with the sides swapped: it runs with them,
# and must stay live.
MIRRORED = (("spawner.CONTAINER_BURST_PUSH", '"client15535_contact_push"'),)


def sample():
    named = [r for r in ROWS if r["recipes"] and r["law"].startswith(NAMED)]
    strided = [r for r in ROWS[STRIDE // 2::STRIDE] if r["recipes"] and r not in named]
    jobs = [(r, r["recipes"][0], order, sweep.COPY_EVERY)
            for r in named + strided for order in sweep.tick_orders()
            if r["law"] != sweep.TICK_ORDER or order is None]
    jobs += [(r, r["recipes"][0], None, sweep.COPY_EVERY, level)
             for r in ROWS if r["recipes"] and r["law"].startswith(LEVELLED)
             for level in sweep.lr.card_levels(sweep.lr.recipe_of(r["recipes"][0])[1])]
    jobs += [(BY_LAW[k], BY_LAW[k]["recipes"][0], None, sweep.COPY_EVERY, sweep.MIRRORED)
             for k in MIRRORED]
    return jobs


def job_id(job):
    where = (job[4] if job[4] == sweep.MIRRORED else f"level {job[4]}") if len(job) > 4 \
        else job[2] or "shipped"
    return f"{job[0]['law']}={job[0]['alternative']}-{job[1]}-{where}"


def test_the_coverage_file_holds_every_alternative_of_the_ledger():
    have = {(r["law"], r["alternative"]) for r in ROWS}
    want = {(law, text) for law, text, _ in sweep.alternatives()}
    assert want - have == set(), f"regenerate: {sweep.REGENERATE}"
    assert have - want == set(), f"regenerate: {sweep.REGENERATE}"


def test_the_gates_and_the_never_live_reasons_name_alternatives_of_the_ledger():
    # A misspelt law would never be searched under, or would explain nothing.
    laws = {law for law, _ in BY_LAW}
    assert set(sweep.GATES) | set(sweep.GATES.values()) | set(sweep.CALIBRATIONS) <= laws
    assert set(sweep.NEVER_LIVE) | set(sweep.FEW) <= set(BY_LAW)


def test_an_alternative_said_live_in_few_battles_has_a_recipe_and_no_never_live_reason():
    # One without a recipe is live in none, which NEVER_LIVE explains, not FEW.
    assert [k for k in sweep.FEW if not BY_LAW[k]["recipes"] or k in sweep.NEVER_LIVE] == []


def test_a_law_that_parts_only_at_another_calibration_value_is_recorded_beside_it():
    # Its recipes tell nothing under the shipped value, so the check run must take it too.
    rows = [r for r in ROWS if r["law"] in sweep.CALIBRATIONS]
    assert rows
    for r in rows:
        want = sweep.CALIBRATIONS[r["law"]]["calibration_overrides"]
        got = r["context"].get("calibration_overrides", {})
        assert r["recipes"] and {k: got.get(k) for k in want} == want, \
            f"{r['law']} = {r['alternative']}: regenerate: {sweep.REGENERATE}"


def test_no_alternative_said_never_live_has_a_recipe():
    # A recipe found for one proves its reason wrong.
    assert [k for k in sweep.NEVER_LIVE if BY_LAW[k]["recipes"]] == []


def test_a_law_the_state_hash_feeds_is_live_only_where_its_readers_change_the_battle():
    # The push model is fed to the hash, and its readers run only under the fitted path search.
    recipe, law = ("meet", "Knight"), sweep.overridden("collision.PUSH_MODEL", '"equal_split"')
    shipped, other = (sweep.lr.begun(recipe, k)[0] for k in ({}, law))
    assert shipped.state_hash() != other.state_hash()
    assert sweep.trajectory(recipe, law) == sweep.trajectory(recipe, {})


@pytest.mark.parametrize("job", sample(), ids=job_id)
def test_an_alternative_runs_live_and_exact_with_its_recipe(job):
    _, ticks, live, fault, error = sweep.check_one(job)
    assert (fault, error) == (None, None)
    assert ticks > 0
    # The recipes were found under the shipped tick order and the card's default level; under
    # another the alternative may change nothing there.
    if (job[2] is None and len(job) == 4) or job[4:] == (sweep.MIRRORED,):
        assert live, "the recipe no longer tells the alternative from the shipped law"


def _units(b):
    return sorted((e[1], sweep.lr.CARDS[e[3]]["name"], e[5], e[6])
                  for e in json.loads(b.state_json())["entities"] if e[2] == 0)


def test_the_mirrored_side_gives_blues_spawns_and_plays_to_red_reflected_at_the_river():
    # `watch` puts Blue's card alone across the river; `flung` plays Blue's Giant by command on
    # tick 1, against a Red knight set up five tiles beyond it.
    watch, flung = ("watch", "Knight"), ("flung", "Knight")
    assert _units(sweep.lr.begun(watch, {})[0]) == [(0, "Knight", 63000, 304000)]
    assert _units(sweep.lr.begun(watch, {}, mirrored=True)[0]) == [(1, "Knight", 63000, 272000)]
    b, events = sweep.lr.begun(flung, {}, mirrored=True)
    assert _units(b) == [(0, "Knight", 63000, 234000), (1, "Knight", 63000, 414000)]
    for tick in range(2):
        b.step(sweep.lr.commands_at(b, events, tick), 1)
    # Red plays the Giant, on its own side of the river.
    assert [(t, y > 288000) for t, name, _, y in _units(b) if name == "Giant"] == [(1, True)]


def _dicts(value):
    """Every object of a JSON document, nested ones included."""
    if isinstance(value, dict):
        yield value
        for v in value.values():
            yield from _dicts(v)
    elif isinstance(value, list):
        for v in value:
            yield from _dicts(v)


SHIPPED = list(_dicts(json.loads(skirmosim.EMBEDDED_CARDS_JSON)))


def _named_columns():
    """(law, alternative, column) for each column a reason says no row of the shipped data has
    (a reason that names something other than a column is passed over)."""
    out = []
    for (law, text), why in sorted(sweep.NEVER_LIVE.items()):
        m = re.match(r"no row of the shipped data has (.+?), (?:and|so) ", why)
        names = re.split(r", | or ", m.group(1)) if m else []
        out += [(law, text, c) for c in names if re.fullmatch(r"[a-z][a-z0-9_]*", c)]
    return out


@pytest.mark.parametrize("law,text,column", _named_columns())
def test_no_shipped_row_has_a_column_that_a_never_live_reason_says_none_has(law, text, column):
    # A row that gains the column can make the alternative live: it wants a recipe then.
    assert [d.get("name") for d in SHIPPED if column in d] == []


def test_the_rows_with_a_projectile_start_radius_shoot_shots_that_do_not_home():
    # The claim under which an unclamped launch point changes no battle; a shot homes unless its
    # row says otherwise.
    rows = [d for d in SHIPPED if "projectile_start_radius_milli" in d
            or "normal_start_radius_milli" in d.get("ability", {}).get("effect", {})]
    assert sorted(d["name"] for d in rows) == ["BowlerHero_Siege", "Bowler_hero"]
    assert [d["name"] for d in rows if d["projectile"].get("homing", True)] == []


def test_every_spawner_of_the_shipped_data_starts_on_a_start_time_and_rings_on_quarters():
    # The claims under which a first wave after one pause and a measured ring point change no
    # battle: a spawner without a start time, or a ring of 3, would want a recipe.
    spawners = [d["spawner"] for d in SHIPPED if "spawner" in d and not d["spawner"].get("attach")]
    assert spawners and [s for s in spawners if "start_time_ms" not in s] == []
    rings = {s["number"] for s in spawners if "radius_milli" in s}
    rings |= {d["waves_count"] for d in SHIPPED if "waves_count" in d}
    assert rings == {2, 4}


def test_no_rider_of_the_shipped_data_leaves_a_death_spawn():
    # The claim under which the rider's dismount point changes no battle.
    riders = {d["spawner"]["character"] for d in SHIPPED if d.get("spawner", {}).get("attach")}
    assert riders == {"RamRider", "SpearGoblinGiant"}
    assert [d["name"] for d in SHIPPED if d.get("name") in riders and "death_spawn" in d] == []
