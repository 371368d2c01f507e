"""A battle copied through save and load into a fresh object goes on as the original: whatever a
tick reads is saved, or made again from what is saved. sweeps.copies runs the whole sweep."""

import json
import random

import pytest
from conftest import ROOT, SLOTS
from skirmosim import Battle

from sweeps import copies as sweep

DATA = ROOT / "tests" / "py" / "data"
# Tick 1579 of a battle under the trace-fitted search, with five tombstones on the board: on tick
# 1581 a knock drained at the head of the Path phase moves a Bowler beside one. The obstacle lists
# it was settled against were the last tick's, which a copy loaded at 1580 does not have.
KNOCK_NEAR_BUILDINGS = DATA / "knock_near_buildings.snap"
AT_1581 = 4777667539390633269


@pytest.mark.parametrize("copied_after", [0, 1])
def test_a_copy_of_the_battle_beside_buildings_goes_on_as_it(copied_after):
    b = Battle(None, SLOTS)
    b.load(KNOCK_NEAR_BUILDINGS.read_bytes())
    b.step([], copied_after)
    c = Battle(None, SLOTS)
    c.load(b.save())
    assert c.save() == b.save() and c.state_hash() == b.state_hash()
    b.step([], 2 - copied_after)
    c.step([], 2 - copied_after)
    assert b.state_hash() == AT_1581
    assert c.state_hash() == AT_1581
    assert c.save() == b.save()


# One battle for each value of each strategy argument and each alternative of the knock, push,
# separation, contact and obstacle laws; the rest of each setup is drawn at random. The fixed
# distance knock is taken only with the summed knocks.
PARTNERS = {"knockback.DISPLACEMENT_LAW": "knockback.STACKING"}


def law_case(key, text):
    laws = {key: text}
    if key in PARTNERS:
        laws[PARTNERS[key]] = dict(sweep.KNOCK_ALTERNATIVES)[PARTNERS[key]]
    return pytest.param({"calibration_overrides": laws}, id=f"{key}={json.loads(text)}")


CASES = [pytest.param({name: value}, id=f"{name}={value}")
         for name, values in sweep.STRATEGIES.items() for value in values if value is not None]
CASES += [law_case(key, text) for key, text in sweep.KNOCK_ALTERNATIVES
          if key not in PARTNERS.values()]

# A battle is played this far before its copies begin, so that they meet a board in play.
WARM_UP, COPIED = 300, 80


@pytest.fixture(scope="module")
def roster():
    return sweep.roster_and_forms()


@pytest.mark.parametrize("fixed", CASES)
def test_random_battles_copied_at_every_tick_go_on_as_the_original(fixed, roster):
    rng = random.Random(json.dumps(fixed, sort_keys=True))
    b, _ = sweep.started(rng, *roster, fixed=fixed)
    sweep.play(b, rng, WARM_UP, rate=0.3)
    counts = sweep.copied_battle(b, rng, COPIED, window=3, rate=0.3)
    assert counts["copied"] > 0


# Tick 183 of five knights and a ramping prince, under the law by which a ramp's grace drains only
# on the ticks its unit's own walk stepped. The prince walked in tick 183's Move phase; tick 184's
# Status phase drains its grace from 300 to 250.
OWN_WALK = {"combat.RAMP_GRACE_MOVE": '"client15535_own_walk"'}
OWN_WALK_AT_184 = 12234679284722000153
PRINCE_DECK = ["YoungPrince", "Knight", "Archer", "Giant", "Goblins", "Arrows", "Fireball", "Cannon"]


def own_walk_battle(blue_deck=("Knight", "Archer", "Giant", "Goblins", "Arrows", "Fireball",
                               "Cannon", "Zap"), blue_play=None):
    """Played to tick 183; Blue plays its first card at `blue_play`, when given, 55 ticks in."""
    b = Battle(None, SLOTS, calibration_overrides=OWN_WALK)
    ids = {r[0]: i for i, r in enumerate(json.loads(b.catalogue_json()))}
    knights = [(232935, 154741, -1), (279341, 181319, -1), (54404, 255496, -1),
               (264747, 241065, 100), (102839, 165352, 100)]
    b.reset(seed=15, decks=[[ids[n] for n in blue_deck], [ids[n] for n in PRINCE_DECK]], shuffle=0,
            start_tick=100, elixir_milli=[10000, 10000], tower_hp=None,
            spawns=[(0, ids["Knight"], x, y, hp) for x, y, hp in knights])
    b.step([], 29)
    b.step([(1, 0, 225648, 376627)], 1)
    if blue_play:
        b.step([], 25)
        b.step([(0, 0, *blue_play)], 1)
        b.step([], 27)
    else:
        b.step([], 53)
    return b


def ramp_grace(b):
    return json.loads(b.save())["warps"]["ramps"][0]["grace_ms"]


def test_a_ramp_copied_after_its_own_walk_drains_as_the_original():
    b = own_walk_battle()
    c = Battle(None, SLOTS)
    c.load(b.save())
    b.step([], 1)
    c.step([], 1)
    assert b.state_hash() == OWN_WALK_AT_184
    assert c.state_hash() == OWN_WALK_AT_184
    assert ramp_grace(c) == ramp_grace(b) == 250
    for _ in range(20):
        b.step([], 1)
        c.step([], 1)
        assert c.save() == b.save()


# The same prince with a goblin barrel thrown ahead of it: its goblins, made after tick 183's Move
# phase, take a first update that sets every unit's walk step afresh, the prince's to none. Tick
# 184's Status phase finds the prince standing, and its grace stays at 300; it drains on 185.
BARREL_DECK = ("GoblinBarrel", "Knight", "Archer", "Giant", "Goblins", "Arrows", "Fireball", "Zap")
BARREL_AT_184 = 16156255035691148161


def test_a_first_update_after_the_walk_leaves_the_ramp_standing_in_a_copy_too():
    b = own_walk_battle(BARREL_DECK, blue_play=(225000, 250000))
    assert "ramps_walked" not in json.loads(b.save())["warps"]
    c = Battle(None, SLOTS)
    c.load(b.save())
    b.step([], 1)
    c.step([], 1)
    assert b.state_hash() == c.state_hash() == BARREL_AT_184
    assert ramp_grace(b) == ramp_grace(c) == 300
    b.step([], 1)
    c.step([], 1)
    assert ramp_grace(b) == ramp_grace(c) == 250
    assert c.save() == b.save()


def test_a_save_made_before_the_walk_marks_loads_with_every_ramp_standing():
    b = own_walk_battle()
    doc = json.loads(b.save())
    assert doc["warps"].pop("ramps_walked")
    c = Battle(None, SLOTS)
    c.load(json.dumps(doc, separators=(",", ":")).encode())
    c.step([], 1)
    assert ramp_grace(c) == 300


def test_a_walk_mark_of_no_ramping_unit_is_refused_by_name():
    b = own_walk_battle()
    doc = json.loads(b.save())
    tower = doc["towers"][0][0]
    doc["warps"]["ramps_walked"] = [tower]
    c = own_walk_battle()
    before = c.save()
    with pytest.raises(ValueError, match=r"warps\.ramps_walked\[0\] is the unit of no ramp run"):
        c.load(json.dumps(doc, separators=(",", ":")).encode())
    assert c.save() == before


# Found by the check module: loaded, stepped one tick and copied, the copy parted one tick later.
RAMP_WALK_AT_284 = DATA / "ramp_walk_at284.snap"


def test_a_copy_one_tick_after_a_load_goes_on_as_the_battle():
    b = Battle(None, SLOTS)
    b.load(RAMP_WALK_AT_284.read_bytes())
    b.step([], 1)
    c = Battle(None, SLOTS)
    c.load(b.save())
    b.step([], 1)
    c.step([], 1)
    assert b.state_hash() == c.state_hash() == 7810121444997866302
