import glob
import importlib
import inspect
import os
import re
import shutil
import subprocess
import sys

import pytest

import skirmosim

CONSTRUCTOR_SIGNATURE = (
    "(card_names, slot_of_k, path_search=None, ground_y_clamp=None, ground_deploy_point=None, "
    "calibration_overrides=None, death_spawn_pushback=None, level=None, tower_level=None, "
    "tap_snap=None)"
)


def test_all_lists_the_attributes_in_registration_order():
    names = skirmosim.__all__
    assert names[:4] == ["__doc__", "SUBTILE", "SUBTILE_PER_MILLITILE", "Battle"]
    vocab = names.index("DEPLOY_REASONS")
    assert names[vocab : vocab + 14] == [
        "DEPLOY_REASONS", "ENTITY_FIELDS", "STATUS_BITS", "UNIT_ROLES", "PROJECTILE_FIELDS",
        "SPELL_FIELDS", "SPELL_MOTIONS", "CATALOGUE_FIELDS", "CARD_KINDS",
        "EMBEDDED_CALIBRATION_JSON", "EMBEDDED_ARENA_JSON", "EMBEDDED_RARITIES_CSV",
        "EMBEDDED_GLOBALS_CSV", "EMBEDDED_CARDS_JSON",
    ]
    tail = [n for n in names if n in ("SNAPSHOT_FORMAT", "HAND_SIZE", "ABILITY_BUTTONS")]
    assert tail == ["SNAPSHOT_FORMAT", "HAND_SIZE", "ABILITY_BUTTONS"]
    assert names.index("SNAPSHOT_FORMAT") > names.index("EMBEDDED_CARDS_JSON")
    assert len(set(names)) == len(names)
    for name in names:
        assert hasattr(skirmosim, name)


@pytest.mark.parametrize(
    "name, value",
    [("SUBTILE", 18000), ("SUBTILE_PER_MILLITILE", 18), ("SNAPSHOT_FORMAT", 20),
     ("HAND_SIZE", 4), ("ABILITY_BUTTONS", 3)],
)
def test_constants(name, value):
    assert getattr(skirmosim, name) == value


VOCABULARIES = {
    "DEPLOY_REASONS": [
        "OK", "BAD_TEAM", "BAD_SLOT", "EMPTY_SLOT", "NOT_ENOUGH_ELIXIR", "OUT_OF_ARENA", "WATER",
        "NO_DEPLOY", "OUT_OF_TERRITORY", "OCCUPIED", "GAME_OVER", "DUPLICATE_TEAM",
        "ENGINE_ERROR", "TOO_EARLY", "NOTHING_TO_MIRROR", "NO_HERO", "ABILITY_NOT_READY",
        "ABILITY_SPENT", "CARD_PENDING",
    ],
    "ENTITY_FIELDS": [
        "uid", "team", "kind", "card_id", "tower_slot", "x", "y", "hp", "max_hp", "radius",
        "flying", "deploy_ticks", "stun_ticks", "knockback_ticks", "footprint", "target_uid",
        "attack_phase", "facing", "shield", "buffs", "status_flags", "level", "mount_uid",
        "charge", "dest_x", "dest_y", "ability_ticks", "unit_type",
    ],
    "STATUS_BITS": [
        "underground", "invisible", "hidden", "evolved", "hero", "clone", "ability_windup",
        "ability_active", "charged", "grounded",
    ],
    "UNIT_ROLES": ["own", "second_summon", "spawn", "death_spawn", "release"],
    "PROJECTILE_FIELDS": [
        "team", "x", "y", "aim_x", "aim_y", "target_uid", "splash", "firer_card_id",
    ],
    "SPELL_FIELDS": [
        "team", "card_id", "motion", "x", "y", "aim_x", "aim_y", "delay_ticks", "travelled",
        "length", "hits", "ticks_flown",
    ],
    "SPELL_MOTIONS": [
        "FLIGHT", "AIRBORNE", "ROLLING", "AREA", "PULSING", "FUSE", "STRIKES", "SCHEDULED",
    ],
    "CATALOGUE_FIELDS": [
        "name", "placement", "elixir", "count", "radius", "flying", "hitpoints",
        "footprint_tiles", "card_kind", "variants", "hero", "champion", "evo_cycle",
    ],
    "CARD_KINDS": ["TROOP", "BUILDING", "SPELL"],
}


@pytest.mark.parametrize("name", sorted(VOCABULARIES))
def test_vocabularies(name):
    value = getattr(skirmosim, name)
    assert type(value) is list
    assert value == VOCABULARIES[name]


@pytest.mark.parametrize(
    "name, path",
    [
        ("EMBEDDED_CALIBRATION_JSON", "data/calibration.json"),
        ("EMBEDDED_ARENA_JSON", "data/derived/arena.json"),
        ("EMBEDDED_RARITIES_CSV", "data/rarities.csv"),
        ("EMBEDDED_GLOBALS_CSV", "data/globals.csv"),
        ("EMBEDDED_CARDS_JSON", "data/derived/cards.json"),
    ],
)
def test_embedded_texts_equal_their_files(root, name, path):
    text = getattr(skirmosim, name)
    assert isinstance(text, str)
    assert text.encode("utf-8") == (root / path).read_bytes()


def test_provenance_shape():
    commit, tree = skirmosim.Battle.provenance()
    assert re.fullmatch(r"[0-9a-f]{40}", commit)
    assert tree in ("clean", "dirty", "unknown")
    assert skirmosim.Battle.provenance.__text_signature__ == "()"


def test_battle_type_names_and_signature():
    battle = skirmosim.Battle
    assert battle.__module__ == "skirmosim"
    assert battle.__qualname__ == "Battle"
    assert battle.__text_signature__ == CONSTRUCTOR_SIGNATURE
    assert str(inspect.signature(battle)) == CONSTRUCTOR_SIGNATURE
    assert battle.__doc__.startswith("Battle" + CONSTRUCTOR_SIGNATURE + "\n--\n\n")
    description = battle.__doc__.split("\n--\n\n", 1)[1]
    assert description and "\n" not in description


def test_module_doc_is_one_line():
    assert skirmosim.__doc__ and "\n" not in skirmosim.__doc__


def test_reimport_returns_the_same_module():
    first = skirmosim
    del sys.modules["skirmosim"]
    again = importlib.import_module("skirmosim")
    assert again is first
    assert importlib.import_module("skirmosim") is first


def other_interpreters():
    """Every other CPython 3.11+ found on PATH, one per version."""
    found = {}
    candidates = [shutil.which(f"python3.{minor}") for minor in range(11, 20)]
    # Interpreters installed side by side under pyenv are not all on PATH.
    candidates += sorted(glob.glob(os.path.expanduser("~/.pyenv/versions/3.*/bin/python3")))
    for exe in candidates:
        if not exe:
            continue
        try:
            out = subprocess.run(
                [exe, "-c", "import sys; print('%d.%d' % sys.version_info[:2])"],
                capture_output=True, text=True, timeout=30,
            )
        except (OSError, subprocess.TimeoutExpired):
            continue
        version = out.stdout.strip()
        if out.returncode == 0 and tuple(map(int, version.split("."))) >= (3, 11):
            found.setdefault(version, exe)
    found.pop("%d.%d" % sys.version_info[:2], None)
    return [exe for _, exe in sorted(found.items())]


def test_the_same_module_imports_under_other_interpreters():
    others = other_interpreters()
    if not others:
        pytest.skip("no other CPython 3.11+ on this machine")
    folder = os.path.dirname(skirmosim.__file__)
    code = (
        "import sys; sys.path.insert(0, %r); import skirmosim; "
        "assert skirmosim.__file__.startswith(%r); print(skirmosim.SUBTILE)" % (folder, folder)
    )
    for exe in others:
        out = subprocess.run([exe, "-c", code], capture_output=True, text=True, timeout=60,
                             env={**os.environ, "PYTHONNOUSERSITE": "1"})
        assert out.returncode == 0, (exe, out.stderr)
        assert out.stdout.strip() == "18000"


# ---- memory ------------------------------------------------------------------------------------

# A list of n draws takes about 40 bytes a draw: its slot and an int.
MACHINE_DRAWS = os.sysconf("SC_PHYS_PAGES") * os.sysconf("SC_PAGE_SIZE") // 40


@pytest.mark.parametrize("n", [2**64 - 1, 2**40, MACHINE_DRAWS + 1])
def test_rng_stream_refuses_a_list_memory_cannot_hold(n):
    with pytest.raises(MemoryError):
        skirmosim.Battle.rng_stream(0, n)
    assert skirmosim.Battle.rng_stream(0, 3) == [3837872008, 932996374, 1548399547]


def module_env():
    """The environment of a child interpreter that imports this same module."""
    folder = os.path.dirname(skirmosim.__file__)
    return {**os.environ, "PYTHONPATH": folder + os.pathsep + os.environ.get("PYTHONPATH", "")}


RUN_SHORT_OF_MEMORY = """
import resource, sys
import skirmosim
limit = int(sys.argv[1])
resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
held = []
if sys.argv[2] == "exhausted":  # leave no memory at all for the call
    for size in (2**20, 2**12, 2**6):
        try:
            while True:
                held.append(bytearray(size))
        except MemoryError:
            pass
try:
    skirmosim.Battle.rng_stream(0, int(sys.argv[3]))
except MemoryError:
    held.clear()
    print("MemoryError", skirmosim.Battle.rng_stream(0, 3))
"""


@pytest.mark.parametrize("state, n", [
    ("limited", 2**30 // 40 + 1),  # more than the address space allows
    ("exhausted", 10**6),  # allowed, but nothing is left to hold it
])
def test_rng_stream_short_of_memory_raises_memory_error(state, n):
    # The address space is limited to what the interpreter holds after the import, plus 1 GiB.
    probe = subprocess.run(
        [sys.executable, "-c", "import skirmosim, resource; "
         "print(int(open('/proc/self/statm').read().split()[0]) * resource.getpagesize())"],
        capture_output=True, text=True, timeout=60, env=module_env())
    assert probe.returncode == 0, probe.stderr
    limit = int(probe.stdout) + 2**30
    out = subprocess.run([sys.executable, "-c", RUN_SHORT_OF_MEMORY, str(limit), state, str(n)],
                         capture_output=True, text=True, timeout=120, env=module_env())
    assert out.returncode == 0, (out.returncode, out.stderr)
    assert out.stdout.strip() == "MemoryError [3837872008, 932996374, 1548399547]"
    assert "internal fault" not in out.stderr
