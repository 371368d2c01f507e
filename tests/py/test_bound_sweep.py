"""A sample of the bound sweep (sweeps.bounds): members whose bound was added or tightened since
b66c1a9, each played by a recipe of the rules that write it with a save loaded into a fresh
object after every tick. The recipe writes the member, and load takes every save the battle made;
the table names writers that exist and recipes the sweeps have."""

import pathlib

import pytest

from sweeps import bounds as sweep
from sweeps import member
from sweeps.writers import WRITERS, files

ROOT = pathlib.Path(__file__).resolve().parents[2]
# Members the member tables do not list: the lifetimes beside the table, and a waiting press.
APART = {"lifetime_ms", "Command.kind"}


def test_every_member_is_an_entry_of_the_member_tables_a_calibration_entry_or_named_apart():
    entries = dict(member.entries())
    calibration = sweep.calibration_entries()
    assert [e for e in WRITERS if e not in entries and e not in calibration and e not in APART] \
        == []


def test_every_writer_is_a_source_file_and_every_recipe_one_the_sweeps_have():
    assert [(e, f) for e in WRITERS for f in files(e) if not (ROOT / "src" / f).is_file()] == []
    assert sweep.unknown_recipes() == []


def laws(**values):
    return {"calibration_overrides": {k.replace("__", "."): f'"{v}"' for k, v in values.items()}}


@pytest.mark.parametrize("entry, recipe, kwargs, ticks", [
    ("Straight.period", "AxeMan meet", {}, 60),
    ("Airborne.roll_len", "Log meet", {}, 60),
    ("Attached.next_ms", "IceGolemite hero", {}, 60),
    ("WarpBoard.ramps_walked", "YoungPrince meet",
     laws(combat__RAMP_GRACE_MOVE="client15535_own_walk"), 60),
    ("DismountRun.at", "DarkPrince hero", {}, 60),
    ("RerollRun.id", "BarbLog hero", {}, 80),
    ("Flight.delay_ms", "SkeletonBalloon charged",
     laws(spawner__DEATH_BOMB_SPAWN_TIMING="units_at_fuse_end"), 170),
])
def test_the_writers_recipe_writes_the_member_and_load_takes_every_save(entry, recipe, kwargs,
                                                                         ticks):
    r = sweep.play((entry, recipe, "sample", kwargs), limit=ticks)
    assert (r["door"], r["error"], r["fault"]) == (None, None, None)
    assert r["live"] > 0
    assert r["refused"] == []
    assert r["loaded"] == r["ticks"] == ticks
