"""The state hash as a host uses it: equal runs hash equal, in one process and across two, and
a one-subtile move by debug_nudge shows in it."""

import json
import pathlib
import re
import subprocess
import sys

import pytest

import skirmosim
from skirmosim import Battle

SLOTS = [[0, 1, 2], [0, 1, 2]]
DECK = ["Knight", "Goblins", "Mirror", "Cannon", "Archer", "Giant", "Fireball", "Arrows"]
NOT_RESET = "Battle.reset() has not been called"

# One battle with deploys from both sides, its hash after every step. It runs as a script in a
# fresh interpreter too.
RUN = """
import json
from skirmosim import Battle

def run(seed):
    b = Battle(None, [[0, 1, 2], [0, 1, 2]])
    names = [r[0] for r in json.loads(b.catalogue_json())]
    ids = [names.index(n) for n in %r]
    b.reset(seed, [ids, ids], 1, 0, [9000, 9000], None, [])
    hashes = [b.state_hash()]
    for k in range(40):
        commands = [(0, k %% 4, 9000 * 6, 9000 * 20), (1, k %% 4, 9000 * 30, 9000 * 44)]
        b.step(commands if k %% 5 == 0 else [], 7)
        hashes.append(b.state_hash())
    return hashes
""" % (DECK,)


def run(seed):
    scope = {}
    exec(RUN, scope)
    return scope["run"](seed)


def test_equal_seeds_and_commands_hash_equal_at_every_step():
    first = run(11)
    assert first == run(11)
    assert all(0 <= h < 2**64 for h in first)
    assert len(set(first)) > 1, "the hash follows the battle as it runs"
    assert run(12)[0] != first[0], "the seed reaches the hash through the generator"


def test_two_processes_give_equal_hashes():
    script = RUN + "\nprint(json.dumps(run(11)))\n"
    outs = [subprocess.run([sys.executable, "-c", script], check=True, capture_output=True,
                           text=True).stdout for _ in range(2)]
    assert json.loads(outs[0]) == json.loads(outs[1]) == run(11)


# Tick 2532 of an evolved archer shoved before an elixir collector under the centre-distance select
# range, saved by a build that did not feed the far shot's choice: the archer's attack_seq holds it.
# The hash leaves the choice out, so the save keeps passing its self-check and plays on as it did.
FAR_SHOT_CHOSEN = pathlib.Path(__file__).parent / "data" / "far_shot_chosen.snap"


def test_a_save_with_a_far_shot_chosen_loads_and_plays_on_as_before():
    b = Battle(None, SLOTS)
    b.load(FAR_SHOT_CHOSEN.read_bytes())
    assert json.loads(b.save())["ents"]["attack_seq"][12] == 1
    assert b.state_hash() == 4956220226805917828
    b.step([], 17)
    assert b.state_hash() == 5862408584616761743
    b.step([], 13)
    assert b.state_hash() == 3988683890150425699


def started():
    b = Battle(None, SLOTS)
    names = [r[0] for r in json.loads(b.catalogue_json())]
    ids = [names.index(n) for n in DECK]
    b.reset(3, [ids, ids], 0, 0, [9000, 9000], None, [])
    return b


def uids(b):
    field = skirmosim.ENTITY_FIELDS.index("uid")
    return [row[field] for row in json.loads(b.state_json())["entities"]]


def test_debug_nudge_moves_one_entity_and_the_hash_follows():
    b = started()
    uid = uids(b)[0]
    before = b.state_hash()
    assert b.debug_nudge(uid, 1, 0) is True
    moved = b.state_hash()
    assert moved != before
    assert b.debug_nudge(uid, -1, 0) is True
    assert b.state_hash() == before
    assert b.debug_nudge(max(uids(b)) + 2, 1, 0) is False
    assert b.state_hash() == before


@pytest.mark.parametrize("call", [lambda b: b.state_hash(), lambda b: b.debug_nudge(0, 1, 0)])
def test_methods_need_a_battle(call):
    with pytest.raises(RuntimeError, match="^" + re.escape(NOT_RESET) + "$"):
        call(Battle(None, SLOTS))


@pytest.mark.parametrize("args, error, text", [
    (("0", 1, 0), TypeError, "^argument 'uid': "),
    ((0, 2**31, 0), OverflowError, None),
    ((0, 0, None), TypeError, "^argument 'dy': "),
])
def test_debug_nudge_arguments(args, error, text):
    b = started()
    with pytest.raises(error, match=text):
        b.debug_nudge(*args)


def test_signatures():
    assert Battle.state_hash.__text_signature__ == "($self)"
    assert Battle.debug_nudge.__text_signature__ == "($self, uid, dx, dy)"
    assert Battle.debug_nudge.__doc__
