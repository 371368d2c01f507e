"""A battle copied through save and load into a fresh object goes on as the original: whatever a
tick reads is saved, or made again from what is saved. tools/copy_sweep.py runs the whole sweep."""

import importlib.util
import json
import random

import pytest
from conftest import ROOT, SLOTS
from skirmosim import Battle


def load_sweep():
    spec = importlib.util.spec_from_file_location("copy_sweep", ROOT / "tools" / "copy_sweep.py")
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


sweep = load_sweep()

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
