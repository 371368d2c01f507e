"""What the tests share: the repository root, the host slots, the catalogue by card name and the
readings of a battle's frame."""

import json
import pathlib
import sys

import pytest

import skirmosim
from skirmosim import Battle

ROOT = pathlib.Path(__file__).resolve().parents[2]
# The sweeps, whose samples run here, are a package of the tools.
sys.path.append(str(ROOT / "tools"))

SLOTS = [[0, 1, 2], [0, 1, 2]]
START = 100  # past the opening deploy lockout


@pytest.fixture(scope="session")
def root():
    return ROOT


@pytest.fixture(scope="session")
def catalogue():
    """The whole card table's catalogue: each card's name to its id and its row by field."""
    rows = json.loads(Battle(None, SLOTS).catalogue_json())
    return {row[0]: (i, dict(zip(skirmosim.CATALOGUE_FIELDS, row))) for i, row in enumerate(rows)}


@pytest.fixture(scope="session")
def ids(catalogue):
    """Each card's id by its name."""
    return {name: i for name, (i, _) in catalogue.items()}


def deck(ids, names):
    return [ids[n] for n in names]


# A plain deck for battles that start from their spawns; `first` leads it when given.
FILLER = ["Knight", "Giant", "Archer", "Goblins", "Cannon", "Fireball", "Arrows", "Mirror"]


def battle(ids, spawns, first=None, elixir=None):
    """Both sides hold FILLER (led by `first`); the board starts with `spawns`."""
    names = ([first] if first else []) + [n for n in FILLER if n != first][: 8 - bool(first)]
    b = Battle(None, SLOTS)
    d = deck(ids, names)
    b.reset(seed=5, decks=[d, d], shuffle=0, start_tick=START, elixir_milli=elixir,
            tower_hp=None, spawns=spawns)
    return b


def frame(b):
    return json.loads(b.state_json())


def entity_rows(f):
    """The entities of a frame, each a dict by ENTITY_FIELDS."""
    return [dict(zip(skirmosim.ENTITY_FIELDS, row)) for row in f["entities"]]
