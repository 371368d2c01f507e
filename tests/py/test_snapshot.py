"""save and load: random battles of the whole roster continue identically after a round trip
through a fresh object, and every refused snapshot leaves the object's battle as it was."""

import json
import random
import re

import pytest
import skirmosim
from conftest import ROOT, SLOTS, START
from skirmosim import Battle
from test_load_refusals import sealed

DATA = ROOT / "tests" / "py" / "data"

TICKS = 20
STEPS = 40
WIDTH, HEIGHT = 324000, 576000  # the arena in subtiles


def random_battle(seed, roster):
    rng = random.Random(seed)
    b = Battle(None, SLOTS)
    decks = [rng.sample(roster, 8), rng.sample(roster, 8)]
    b.reset(seed=seed, decks=decks, shuffle=1, start_tick=START, elixir_milli=[10000, 10000],
            tower_hp=None, spawns=[])
    return b, rng


def legal_commands(b, rng):
    """Up to one play a side anywhere in its own half, each judged OK by check_deploy."""
    out = []
    for team in (0, 1):
        if rng.random() < 0.3:
            continue
        for _ in range(12):
            y = rng.randrange(0, HEIGHT // 2)
            cmd = (team, rng.randrange(4), rng.randrange(0, WIDTH), y if team == 0 else HEIGHT - y)
            if b.check_deploy(*cmd) == 0:
                out.append(cmd)
                break
    return out


def same_battle(a, b):
    assert a.state_hash() == b.state_hash()
    assert a.state_json() == b.state_json()


@pytest.mark.parametrize("seed", range(16))
def test_a_loaded_battle_continues_as_the_saved_one(seed, ids):
    roster = sorted(ids.values())
    b, rng = random_battle(seed, roster)
    save_at = set(rng.sample(range(STEPS), 3))
    copies = []
    for step in range(STEPS):
        if step in save_at:
            blob = b.save()
            c = Battle(None, SLOTS)
            c.load(blob)
            assert c.save() == blob
            assert json.loads(blob)["state_hash"] == b.state_hash()
            same_battle(b, c)
            copies.append(c)
        cmds = legal_commands(b, rng)
        for tick in range(TICKS):  # compared after every tick
            now = cmds if tick == 0 else []
            rows = b.step(now, 1)
            for c in copies:
                assert c.step(now, 1) == rows
                same_battle(b, c)
    assert len(copies) == 3


def fixed(ids, cards=None, names=None):
    names = names or ["Knight", "Giant", "Archer", "Goblins", "Cannon", "Fireball", "Arrows",
                      "Mirror"]
    b = Battle(cards, SLOTS)
    rows = json.loads(b.catalogue_json())
    own = {r[0]: i for i, r in enumerate(rows)}
    d = [own[n] for n in names]
    b.reset(seed=3, decks=[d, d], shuffle=0, start_tick=START, elixir_milli=None, tower_hp=None,
            spawns=[])
    b.step([(0, 0, 4500, 9000), (1, 1, 13500, 23000)], 25)
    return b


def edited(blob, edit):
    doc = json.loads(blob)
    edit(doc)
    return json.dumps(doc, separators=(",", ":")).encode()


def set_card(doc, row):
    doc["ents"]["card"][-1] = row


REFUSALS = [
    ("wrong format", lambda d: d.update(format=19), "snapshot format 19 != engine format 20"),
    ("foreign card data", lambda d: d.update(cards_fingerprint=d["cards_fingerprint"] ^ 1),
     "snapshot was saved against different card data"),
    # The card data is asked before the calibration, the arena and the tables it would bound.
    ("foreign card data under a calibration that cannot run",
     lambda d: (d.update(cards_fingerprint=d["cards_fingerprint"] ^ 1, tick=2**32 - 1),
                d["calib"].update(tick_ms=0), d["ents"]["hp"].pop()),
     "snapshot was saved against different card data"),
    ("foreign arena", lambda d: d.update(arena_fingerprint=d["arena_fingerprint"] ^ 1),
     "snapshot was saved against a different arena"),
    ("card row out of range", lambda d: set_card(d, 65000),
     "snapshot entity tables are inconsistent"),
    ("a column short of the slot count", lambda d: d["ents"]["hp"].pop(),
     "snapshot entity tables are inconsistent"),
    ("a scheduled buff beyond the buff table",
     lambda d: d.update(scheduled=[{"ms": 5, "action": {"Buff": {
         "target": {"index": 0, "generation": 0}, "buff": 60000, "time_ms": 1}}}]),
     "snapshot entity tables are inconsistent"),
    ("territory model", lambda d: d["calib"].update(territory_model="EveryTileDeployable"),
     "snapshot: unknown variant `EveryTileDeployable`, expected `EnemyTowerNoDeployRects`"),
    ("missing member", lambda d: d.pop("players"), "snapshot: missing field `players`"),
    ("path model code", lambda d: d.update(path_model=4), "snapshot: unknown PathModel code 4"),
    ("push model code", lambda d: d.update(push_model=3), "snapshot: unknown PushModel code 3"),
]


def refused(b, blob, text):
    before = (b.state_hash(), b.state_json(), b.step_commands_run(), b.save())
    with pytest.raises(ValueError) as e:
        b.load(blob)
    assert (b.state_hash(), b.state_json(), b.step_commands_run(), b.save()) == before
    return str(e.value)


@pytest.mark.parametrize("edit,text", [r[1:] for r in REFUSALS], ids=[r[0] for r in REFUSALS])
def test_a_refused_snapshot_leaves_the_battle_untouched(edit, text, ids):
    b = fixed(ids)
    got = refused(b, edited(b.save(), edit), text)
    assert re.fullmatch(re.escape(text) + r"( at line 1 column \d+)?", got), got


# A law's ledger name in a saved calibration: refused at the name's closing quote.
@pytest.mark.parametrize("member, name, text", [
    ("slap_flight_sight_hold", "held",
     "snapshot: unknown variant `held`, expected `Held` or `Client15535LetGo` at line {} "
     "column {}"),
    ("parry_self", "none",
     "snapshot: unknown variant `none`, expected `AttackRestart` or `None` at line {} column {}"),
    ("charge_progress_on_stop", "reset",
     "snapshot: unknown variant `reset`, expected `Reset` or `Hold` at line {} column {}"),
])
def test_a_law_by_its_ledger_name_is_refused_where_it_stands(member, name, text, ids):
    b = fixed(ids)
    blob = edited(b.save(), lambda d: d["calib"].update({member: name}))
    assert b"\n" not in blob
    # The closing quote of "member":"name", counted from 1.
    at = blob.index(b'"%s":"%s"' % (member.encode(), name.encode()))
    column = at + len(member) + len(name) + 5
    assert refused(b, blob, text) == text.format(1, column)


def test_a_hash_mismatch_names_both_hashes(ids):
    b = fixed(ids)
    doc = json.loads(b.save())
    saved = doc["state_hash"] = (doc["state_hash"] + 1) % (1 << 64)
    blob = json.dumps(doc, separators=(",", ":")).encode()
    assert refused(b, blob, "") == (
        "snapshot self-check failed: saved hash %s, rebuilt %s" % (hex(saved), hex(b.state_hash())))


@pytest.mark.parametrize("blob,text", [
    (b"", "snapshot: EOF while parsing a value at line 1 column 0"),
    (b"[]", "snapshot: invalid length 0, expected struct FormatOnly with 1 element at line 1 "
            "column 2"),
    (b"{}", "snapshot: missing field `format` at line 1 column 2"),
    (b"7", "snapshot: invalid type: integer `7`, expected struct FormatOnly at line 1 column 1"),
    (b'{"format":20} x', "snapshot: trailing characters at line 1 column 15"),
    (b'{"format":20,"format":20}', "snapshot: duplicate field `format` at line 1 column 21"),
    (b"[20,1]", "snapshot: trailing characters at line 1 column 5"),
    (b"[20,]", "snapshot: trailing comma at line 1 column 5"),
    (b'{"format":-1}', "snapshot: invalid value: integer `-1`, expected u32 at line 1 column 12"),
    (b'{"format":20}', "snapshot: missing field `cards_fingerprint` at line 1 column 13"),
    (b"[3]", "snapshot was saved against different card data (format-3 fingerprint)"),
])
def test_malformed_documents_are_refused_by_the_probe(blob, text, ids):
    assert refused(fixed(ids), blob, text) == text


def test_a_saved_document_wrong_twice_is_refused_by_the_probe_first(ids):
    """A member of the wrong type, and text after the end: the probe finds the text first."""
    b = fixed(ids)
    doc = json.loads(b.save())
    doc["tick"] = "late"
    blob = json.dumps(doc, separators=(",", ":")).encode() + b" x"
    assert blob.startswith(b'{"format":20,')
    text = "snapshot: trailing characters at line 1 column %d" % len(blob)
    assert refused(b, blob, text) == text
    assert refused(b, blob[:-2], "") == 'snapshot: invalid type: string "late", expected u32 at ' \
        "line 1 column %d" % (blob.index(b'"late"') + 6)


def standing_knight(ids):
    """Four cards a side, and a Knight put down beside them."""
    four = [ids[n] for n in FOUR]
    b = Battle(None, SLOTS)
    b.reset(seed=3, decks=[four, four], shuffle=0, start_tick=START, elixir_milli=None,
            tower_hp=None, spawns=[(0, ids["Knight"], 81000, 180000, -1)])
    return b.save()


def queued_knight(ids):
    """A battle the module saved with a flag waiting to stand, a Knight waiting in its place."""
    doc = json.loads((DATA / "queued_slide.snap").read_bytes())
    assert len(doc["spawn_queue"]) == 1
    doc["spawn_queue"][0]["card"] = ids["Knight"]
    return sealed(doc)


FOUR = ["Giant", "Archer", "Goblins", "Cannon"]


@pytest.mark.parametrize("make,cards,text", [
    (lambda ids: fixed(ids).save(), ["Knight", "Archer", "Goblins", "Cannon", "Fireball",
                                     "Arrows", "Mirror"],
     "snapshot hand card Giant not in catalogue"),
    (lambda ids: fixed(ids).save(), ["Knight", "Giant", "Archer", "Goblins"],
     "snapshot queue card Cannon not in catalogue"),
    (queued_knight, None, "snapshot pending spawn Knight not in catalogue"),
    (standing_knight, FOUR, "snapshot board entity Knight not in catalogue"),
])
def test_the_first_card_outside_the_catalogue_is_named(make, cards, text, ids):
    blob = make(ids)
    Battle(None, SLOTS).load(blob)  # every card is in the whole catalogue
    # None: a catalogue of the cards of both decks, every hand and queue card among them.
    decks = json.loads(blob)["decks"]
    small = Battle(cards or sorted(set(decks[0] + decks[1])), SLOTS)
    with pytest.raises(ValueError) as e:
        small.load(blob)
    assert str(e.value) == text
    with pytest.raises(RuntimeError, match="Battle.reset\\(\\) has not been called"):
        small.state_hash()


def test_load_works_on_an_object_never_reset_and_takes_bytes_only(ids):
    b = fixed(ids)
    blob = b.save()
    c = Battle(None, SLOTS)
    with pytest.raises(RuntimeError, match="Battle.reset\\(\\) has not been called"):
        c.save()
    for wrong in (bytearray(blob), memoryview(blob), blob.decode()):
        with pytest.raises(TypeError, match="^argument 'blob': "):
            c.load(wrong)
    c.load(blob)
    same_battle(b, c)
    assert c.save() == blob
    assert skirmosim.SNAPSHOT_FORMAT == json.loads(blob)["format"] == 20


def test_the_document_has_its_members_in_order(ids):
    doc = json.loads(fixed(ids).save())
    keys = list(doc)
    assert len(keys) in (54, 55)
    assert keys[:4] == ["format", "cards_fingerprint", "arena_fingerprint", "calib"]
    assert keys[-3:] == ["command_delay_ticks", "commands", "state_hash"]
    assert ("client_rng" in keys) == (len(keys) == 55)
    assert doc["outcome"] is None


def mutations(blob, rng):
    """Bit flips, truncations, digits changed and members dropped, swapped or made huge."""
    for _ in range(150):
        out = bytearray(blob)
        kind = rng.randrange(5)
        if kind == 0:
            for _ in range(rng.randrange(1, 4)):
                out[rng.randrange(len(out))] ^= 1 << rng.randrange(8)
        elif kind == 1:
            del out[rng.randrange(len(out)):]
        elif kind == 2:
            digits = [i for i, c in enumerate(out) if 48 <= c <= 57]
            out[rng.choice(digits)] = 48 + rng.randrange(10)
        else:
            doc = json.loads(blob)
            where = doc if rng.random() < 0.5 else doc["ents"]
            a, c = rng.sample(sorted(where), 2)
            if kind == 3:
                where[a], where[c] = where[c], where[a]
            else:
                where[a] = [where[a][0] if isinstance(where[a], list) and where[a] else 0] * 50000
            out = bytearray(json.dumps(doc, separators=(",", ":")).encode())
        yield bytes(out)


def test_mutated_snapshots_load_or_are_refused_leaving_the_battle(ids):
    b = fixed(ids)
    blob = b.save()
    rng = random.Random(11)
    loaded = 0
    for bad in mutations(blob, rng):
        before = b.save()
        try:
            b.load(bad)
        except ValueError:
            assert b.save() == before
            continue
        loaded += 1
        b.step([], 3)
        b.load(blob)
    assert loaded < 150


def test_crown_towers_are_never_asked_to_be_in_the_catalogue(ids):
    names = ["Knight", "Giant", "Archer", "Goblins", "Cannon", "Fireball", "Arrows", "Mirror"]
    blob = fixed(ids, names, names).save()
    c = Battle(names, SLOTS)  # a catalogue of the eight cards, no crown tower in it
    c.load(blob)
    assert c.save() == blob
