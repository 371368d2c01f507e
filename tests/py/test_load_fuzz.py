"""A load fuzz: saved blobs of battles with hero and evolved forms, cut, flipped, spliced and
edited member by member (huge, negative, of the wrong type, missing, duplicated; half of the
edits sealed with the hash their state rebuilds, as a forger would). Each is either refused with
an ordinary exception, the battle going on exactly as before, or accepted and then stepped,
rendered and saved without the internal fault. A member sweep sets every integer member of the
flight lists and the boards, in battles of hero forms, champions and evolved forms, to the edge
values of 16 and 32 bits, sealed: each is refused with a ValueError or runs some hundreds of
ticks. The edge sweep's sample bisects members of deep battles to the largest and the smallest
value load accepts and plays each edge: it runs, the saves its ticks make load, and step agrees
with check_deploy (the members not yet bounded so are marked)."""

import collections
import json
import random
import re

import pytest
from conftest import SLOTS, START
from skirmosim import Battle

from sweeps import edge as edge_sweep

MUTATIONS = 700
HUGE = [2**31 - 1, 2**31, 2**32 - 1, 2**32, 2**63 - 1, 2**64 - 1, 2**64, 10**30]
NEGATIVE = [-1, -(2**31), -(2**31) - 1, -(2**63), -(2**63) - 1]
WRONG = ["x", [], {}, None, 1.5, True, [[1, 2]], {"x": 1}]


def dump(doc):
    return json.dumps(doc, separators=(",", ":")).encode()


def seal(text):
    """The text with the state hash its state rebuilds, when the self-check is all that fails."""
    try:
        Battle(None, SLOTS).load(text)
    except Exception as e:
        m = re.fullmatch(r"snapshot self-check failed: saved hash (0x[0-9a-f]+), rebuilt "
                         r"(0x[0-9a-f]+)", str(e))
        if m:
            return text.replace(b'"state_hash":%d' % int(m.group(1), 16),
                                b'"state_hash":%d' % int(m.group(2), 16))
    return text


@pytest.fixture(scope="module")
def blobs(ids):
    """Saved blobs of two battles with hero and evolved forms, at a few points of each."""
    out = []
    setups = [
        (["Knight", "Archer", "Giant", "Valkyrie", "Cannon", "Fireball", "Arrows", "Wizard"],
         ["Monk", "Archer", "Knight", "Goblins", "Cannon", "Fireball", "Arrows", "Bomber"],
         [[2, 1, 0, 1, 0, 0, 0, 0], [0, 1, 0, 0, 0, 0, 0, 0]]),
        (["Giant", "Bomber", "Wizard", "Goblins", "Knight", "Archer", "Fireball", "Zap"],
         ["Valkyrie", "Barbarians", "Balloon", "Skeletons", "Cannon", "Arrows", "Poison", "Bats"],
         [[2, 1, 2, 0, 1, 0, 0, 0], [2, 1, 0, 1, 0, 0, 0, 1]]),
    ]
    taps = [(81000, 180000), (243000, 180000), (162000, 200000)]
    for n, (blue, red, forms) in enumerate(setups):
        b = Battle(None, SLOTS)
        b.reset(seed=11 + n, decks=[[ids[c] for c in blue], [ids[c] for c in red]], shuffle=0,
                start_tick=START, elixir_milli=[10000, 10000], tower_hp=None,
                spawns=[(0, ids["Knight"], 150000, 250000, -1),
                        (1, ids["Archer"], 170000, 320000, -1)], forms=forms)
        for k in range(3):
            x, y = taps[k]
            b.step([(0, k, x, y), (1, k, x, 576000 - y)], 25)
            out.append(b.save())
    return out


def paths(doc, prefix=()):
    """Every member path of the document, to a depth that reaches the records' scalars."""
    yield prefix
    if len(prefix) >= 5:
        return
    if isinstance(doc, dict):
        for k, v in doc.items():
            yield from paths(v, prefix + (k,))
    elif isinstance(doc, list) and doc:
        for i in sorted({0, len(doc) - 1}):
            yield from paths(doc[i], prefix + (i,))


def edit(doc, path, rng):
    """One structured edit of the member at `path`; the kind of edit, for the report."""
    *up, last = path
    holder = doc
    for k in up:
        holder = holder[k]
    kind = rng.choice(["huge", "negative", "wrong", "missing", "duplicated"])
    if kind == "huge":
        holder[last] = rng.choice(HUGE)
    elif kind == "negative":
        holder[last] = rng.choice(NEGATIVE)
    elif kind == "wrong":
        holder[last] = rng.choice(WRONG)
    elif kind == "missing":
        del holder[last]
    elif isinstance(holder, list):
        holder.insert(last, holder[last])
    else:
        kind = "duplicated member"
        text = dump(doc)
        member = json.dumps(last).encode() + b":" + dump(holder[last])
        return kind, text.replace(member, member + b"," + member, 1)
    return kind, dump(doc)


def mutate(blobs, docs, all_paths, rng):
    """(description, bytes) of one mutation."""
    i = rng.randrange(len(blobs))
    blob = blobs[i]
    kind = rng.randrange(4)
    if kind == 0:
        cut = rng.randrange(len(blob))
        return f"truncated at {cut}", blob[:cut]
    if kind == 1:
        out = bytearray(blob)
        for _ in range(rng.randrange(1, 4)):
            out[rng.randrange(len(out))] ^= 1 << rng.randrange(8)
        return "bit flips", bytes(out)
    if kind == 2:
        other = blobs[rng.randrange(len(blobs))]
        a, c = sorted(rng.sample(range(len(blob)), 2))
        d = rng.randrange(len(other))
        return f"spliced {a}:{c} from {d}", blob[:a] + other[d:d + (c - a)] + blob[c:]
    doc = json.loads(blob)
    path = rng.choice(all_paths[i][1:])
    what, text = edit(doc, path, rng)
    if rng.random() < 0.5:
        text = seal(text)
        what += ", sealed"
    return f"{what} at {'/'.join(map(str, path))}", text


def test_mutated_blobs_are_refused_untouched_or_run(blobs):
    rng = random.Random(39)
    docs = [json.loads(b) for b in blobs]
    all_paths = [list(paths(d)) for d in docs]
    base = blobs[0]
    b, twin = Battle(None, SLOTS), Battle(None, SLOTS)
    b.load(base)
    twin.load(base)
    refused = accepted = 0
    for _ in range(MUTATIONS):
        what, bad = mutate(blobs, docs, all_paths, rng)
        before = (b.state_hash(), b.save())
        try:
            b.load(bad)
        except Exception:
            refused += 1
            assert (b.state_hash(), b.save()) == before, what
            assert b.step([], 1) == twin.step([], 1), what
            assert b.state_hash() == twin.state_hash(), what
            continue
        accepted += 1
        try:
            b.step([(0, 0, 81000, 180000), (1, 0, 81000, 396000)], 10)
            json.loads(b.state_json())
            c = Battle(None, SLOTS)
            c.load(b.save())
        except Exception:
            pass  # an ordinary refusal of a call is an answer
        except BaseException as e:  # the internal fault
            pytest.fail(f"{what}: {type(e).__name__}: {e}")
        b.load(base)
        twin.load(base)
    print(f"load fuzz: {MUTATIONS} mutations, {refused} refused, {accepted} accepted")
    assert refused and accepted


# ---- the member sweep: every numeric member of the flight lists and the boards, at the edges ----

# The sections a battle's flight lists and mechanic boards are saved in.
BOARD_SECTIONS = ("projectiles", "spells", "dmg", "effects", "spawn_queue", "death_queue",
                  "scheduled", "evo", "hero_units", "chains", "throws", "spins", "lifts", "quests",
                  "falls", "taunts", "warps", "slaps", "deflects", "ladder_asks")
EDGES = [0, 1, -1, 2**15, -(2**15), 2**16, 2**31 - 1, -(2**31), 2**31, -(2**31) - 1, 2**32 - 1,
         2**32]
SWEEP_CASES = 1500
SWEEP_FILLER = ["Knight", "Archer", "Giant", "Goblins", "Cannon", "Fireball", "Arrows", "Mirror"]
SWEEP_TAPS = [(81000, 180000), (243000, 180000), (162000, 200000), (100000, 250000)]
# (card, form, ticks to save at): battles whose boards hold the runs of hero forms, champions and
# evolved forms, each saved where a kind of record is first on its board.
SWEEP_BATTLES = [
    ("Balloon", 2, [12, 22, 292]), ("BarbLog", 2, [122, 128, 156]), ("Bowler", 2, [22]),
    ("DarkPrince", 2, [22]), ("EliteArcher", 2, [22]), ("Giant", 2, [22, 114]),
    ("Goblins", 2, [126]), ("IceGolemite", 2, [22, 424]), ("Knight", 2, [22]),
    ("MegaMinion", 2, [32, 40]), ("MiniIronclad", 2, [2]), ("Tombstone", 2, [2, 210]),
    ("Valkyrie", 2, [62]), ("Wizard", 2, [22, 32, 40]), ("AxeMan", 1, [44]),
    ("Firecracker", 1, [86]), ("IceSpirits", 1, [36]), ("Skeletons", 1, [842]),
    ("SkeletonArmy", 1, [1182]), ("Snowball", 1, [1022]), ("BoneMonarch", 0, [22, 72]),
    ("GildedKnight", 0, [22, 26]), ("GoblinColossus", 0, [172]), ("Monk", 0, [22]),
    ("YoungPrince", 0, [22, 38]),
]


def sweep_battle(ids, card, form):
    b = Battle(None, SLOTS)
    d = [ids[card]] + [ids[n] for n in SWEEP_FILLER if n != card][:7]
    b.reset(seed=3, decks=[d, d], shuffle=0, start_tick=START, elixir_milli=[10000, 10000],
            tower_hp=None, spawns=[(1, ids["Knight"], 81000, 250000, -1)],
            forms=[[form] + [0] * 7, [form] + [0] * 7])
    return b


def sweep_commands(b, rng):
    """A press where a button takes one, else the first hand slot that takes a tap."""
    out = []
    for side in (0, 1):
        if b.check_deploy(side, 4, 0, 0) == 0:
            out.append((side, 4, 0, 0))
            continue
        x, y = rng.choice(SWEEP_TAPS)
        if side:
            y = 576000 - y
        for slot in range(4):
            if b.check_deploy(side, slot, x, y) == 0:
                out.append((side, slot, x, y))
                break
    return out


@pytest.fixture(scope="module")
def varied(ids):
    """Saved blobs of the sweep's battles, at their listed ticks."""
    out = []
    for n, (card, form, ticks) in enumerate(SWEEP_BATTLES):
        b, rng, t = sweep_battle(ids, card, form), random.Random(n), 0
        for stop in ticks:
            while t < stop:
                b.step(sweep_commands(b, rng) if t % 10 == 0 else [], 2)
                t += 2
            out.append((f"{card} form {form} at {t}", b.save()))
    return out


def numeric_members(doc, path=()):
    """The paths of the integer members of the board sections (first and last of each list)."""
    if isinstance(doc, dict):
        for k, v in doc.items():
            if path or k in BOARD_SECTIONS:
                yield from numeric_members(v, path + (k,))
    elif isinstance(doc, list):
        for i in sorted({0, len(doc) - 1}) if doc else []:
            yield from numeric_members(doc[i], path + (i,))
    elif isinstance(doc, int) and not isinstance(doc, bool):
        yield path


def put(doc, path, value):
    holder = doc
    for k in path[:-1]:
        holder = holder[k]
    holder[path[-1]] = value


def runs_on(b):
    """Some hundreds of ticks of plays and presses, with frames, deploy checks and a copy."""
    for k in range(10):
        b.step([(0, k % 4, 81000, 180000), (1, (k + 1) % 4, 243000, 396000), (0, 4, 0, 0)], 20)
        json.loads(b.state_json())
        for slot in range(6):
            b.check_deploy(0, slot, 162000, 200000)
            b.check_deploy(1, slot, 162000, 376000)
    Battle(None, SLOTS).load(b.save())


def test_every_board_member_at_the_edges_is_refused_or_runs(varied):
    cases = []
    for name, blob in varied:
        doc = json.loads(blob)
        cases += [(name, blob, path, v) for path in numeric_members(doc) for v in EDGES]
    rng = random.Random(55)
    sample = rng.sample(cases, min(SWEEP_CASES, len(cases)))
    refused = ran = 0
    for name, blob, path, value in sample:
        doc = json.loads(blob)
        put(doc, path, value)
        what = f"{name}: {'/'.join(map(str, path))} = {value}"
        b = Battle(None, SLOTS)
        try:
            b.load(seal(dump(doc)))
        except ValueError:
            refused += 1
            continue
        except BaseException as e:  # the internal fault, or a refusal of another kind
            pytest.fail(f"{what}: load answered {type(e).__name__}: {e}")
        try:
            runs_on(b)
        except Exception:
            pass  # an ordinary refusal of a call is an answer
        except BaseException as e:
            pytest.fail(f"{what}: {type(e).__name__}: {e}")
        ran += 1
    print(f"member sweep: {len(cases)} cases, {len(sample)} sampled, {ran} accepted and ran, "
          f"{refused} refused")
    assert refused and ran


def test_every_saved_sweep_battle_loads_and_continues_as_saved(varied):
    """The sweep's battles are battles a tick reached: the checker passes each of them."""
    for name, blob in varied:
        b = Battle(None, SLOTS)
        b.load(blob)
        assert b.save() == blob, name


def spell_with(doc, motion):
    return next(k for k, s in enumerate(doc["spells"]) if motion in s["motion"])


def duplicate_first(doc, section, key):
    doc[section][key].insert(0, doc[section][key][0])


TOP = 2**32 - 1
# (saved battle, member path or edit, value, the member the refusal names). Each of these ended
# in the internal fault: the first four in load itself (the hash's plus-one feed), the rest in a
# later step, frame or copy.
CANNOT_RUN = [
    ("YoungPrince form 0 at 38", ("warps", "guards", 0, "arrived"), TOP, "warps.guards[0].arrived"),
    ("MegaMinion form 2 at 40", ("warps", "strikes", 0, "crown_from"), TOP,
     "warps.strikes[0].crown_from"),
    ("Tombstone form 2 at 2", ("warps", "tombs", 0, "pressed"), TOP, "warps.tombs[0].pressed"),
    ("Tombstone form 2 at 2", ("warps", "tombs", 0, "tomb_gone"), TOP,
     "warps.tombs[0].tomb_gone"),
    ("Goblins form 2 at 126", ("warps", "flags", 0, "made"), TOP, "warps.flags[0].made"),
    ("YoungPrince form 0 at 38", ("warps", "guards", 0, "level"), 1, "warps.guards[0].level"),
    ("YoungPrince form 0 at 38", ("warps", "guards", 0, "from", "y"), 2**31 - 1,
     "warps.guards[0].from"),
    ("YoungPrince form 0 at 22", ("warps", "ramps", 0, "grace_ms"), -(2**31),
     "warps.ramps[0].grace_ms"),
    ("BarbLog form 2 at 122", ("warps", "rerolls", 0, "level"), 1, "warps.rerolls[0].level"),
    ("BarbLog form 2 at 122", ("warps", "rerolls", 0, "card"), 2**15, "warps.rerolls[0].card"),
    ("GoblinColossus form 0 at 172", ("warps", "tethers", 0, "first"), TOP,
     "warps.tethers[0].first"),
    ("BoneMonarch form 0 at 22", ("warps", "soul_runs", 0, "count"), 2**31 - 1,
     "warps.soul_runs[0].count"),
    ("MegaMinion form 2 at 40", ("warps", "runs", 0, "moves"), TOP, "warps.runs[0].moves"),
    ("GildedKnight form 0 at 22", ("chains", 0, "left"), -(2**31), "chains[0].left"),
    ("GildedKnight form 0 at 26", ("chains", 0, "mark"), TOP, "chains[0].mark"),
    ("Valkyrie form 2 at 62", ("spins", 0, "began"), 2**31, "spins[0].began"),
    ("MiniIronclad form 2 at 2", ("quests", 0, "born"), 2**15, "quests[0].born"),
    ("MiniIronclad form 2 at 2", ("quests", 0, "stack"), 5, "quests[0].stack"),
    ("Wizard form 2 at 22", ("lifts", 0, "ground"), 2**15, "lifts[0].ground"),
    ("Balloon form 2 at 22", ("throws", 0, "level"), 0, "throws[0].level"),
    ("Balloon form 2 at 22", ("throws", 0, "moves"), TOP, "throws[0].moves"),
    ("Giant form 2 at 22", ("slaps", "runs", 0, "phase"), 1, "slaps.runs[0].target"),
    ("Giant form 2 at 114", ("slaps", "runs", 0, "dir"), 2**31 - 1, "slaps.runs[0].dir"),
    ("SkeletonArmy form 1 at 1182", lambda d: duplicate_first(d, "evo", "armies"), None,
     "evo.armies holds the unit"),
    ("Skeletons form 1 at 842", lambda d: duplicate_first(d, "evo", "members"), None,
     "evo.members holds the unit"),
    ("Balloon form 2 at 12", ("scheduled", 0, "ms"), -(2**31), "scheduled[0].ms"),
    ("Balloon form 2 at 22", ("projectiles", 0, "pos", "x"), -(2**31), "projectiles[0].pos"),
    ("Balloon form 2 at 22", ("projectiles", 0, "bonus"), 2**31 - 1, "projectiles[0].bonus"),
    ("Balloon form 2 at 22", ("projectiles", 0, "firer_card"), 2**15,
     "projectiles[0].firer_card"),
    ("AxeMan form 1 at 44", ("projectiles", 0, "straight", "t"), 2**31 - 1,
     "projectiles[0].straight.t"),
    ("Wizard form 2 at 40", ("spells", "Pulsing", "motion", "Pulsing", "life_ms"), -(2**31),
     "motion.Pulsing.life_ms"),
    ("BarbLog form 2 at 128", ("spells", "Rolling", "motion", "Rolling", "len"), -(2**31),
     "motion.Rolling.len"),
    ("BarbLog form 2 at 128", ("spells", "Rolling", "motion", "Rolling", "travelled"), -(2**31),
     "motion.Rolling.travelled"),
    ("BarbLog form 2 at 128", ("spells", "Rolling", "motion", "Rolling", "pos", "y"), 2**31 - 1,
     "motion.Rolling.pos"),
    ("IceGolemite form 2 at 22", ("spells", "Attached", "motion", "Attached", "life_ms"),
     -(2**31), "motion.Attached.life_ms"),
    ("Snowball form 1 at 1022", ("spells", "CaptureRoll", "motion", "CaptureRoll", "age"), TOP,
     "motion.CaptureRoll.age"),
]


@pytest.mark.parametrize("name, where, value, member", CANNOT_RUN,
                         ids=[f"{r[0]}: {r[3]}" for r in CANNOT_RUN])
def test_a_board_member_that_cannot_run_is_refused_by_name(varied, name, where, value, member):
    doc = json.loads(dict(varied)[name])
    if callable(where):
        where(doc)
    else:
        path = list(where)
        if path[0] == "spells":
            path[1] = spell_with(doc, path[1])
        put(doc, path, value)
    b = Battle(None, SLOTS)
    b.load(dict(varied)[name])
    before = b.save()
    with pytest.raises(ValueError) as info:
        b.load(seal(dump(doc)))
    assert str(info.value).startswith("snapshot: ") and member in str(info.value), str(info.value)
    assert b.save() == before


def test_a_strike_s_crown_share_held_at_the_counter_s_top_loads_and_plays_to_it(varied):
    # A strike that outlasts the counter holds its crown share at the top. Before: refused as a
    # top tick no run records.
    doc = json.loads(dict(varied)["MegaMinion form 2 at 40"])
    doc["calib"]["regular_time_s"] = 2**31 - 1
    doc["tick"] = TOP - 3
    doc["warps"]["strikes"][0]["crown_from"] = TOP
    b = Battle(None, SLOTS, calibration_overrides={"match.REGULAR_TIME_S": "2147483647"})
    b.load(seal(dump(doc)))
    for _ in range(3):
        b.step([], 1)
        json.loads(b.state_json())
        Battle(None, SLOTS, calibration_overrides={"match.REGULAR_TIME_S": "2147483647"}).load(
            b.save())
    assert json.loads(b.state_json())["tick"] == TOP


# ---- the edge sweep's sample: members bisected to the edges load accepts, then played ----

# The edge sweep of sweeps.edge on a sample of its seeds and members, drawn from the
# failures and the passes of its whole run. The seeds, in the sweep's terms: a spawner, a drill,
# a hero form, a champion, an evolved form and a battle of law alternatives.
EDGE_DEEP = [("Witch", 1, [60]), ("GoblinDrill", 0, [30]), ("Balloon", 2, [22]),
             ("GildedKnight", 0, [22]), ("Tombstone", 2, [2]), ("AxeMan", 1, [44])]
EDGE_RANDOM = [(2, 6, [150])]
EDGE_EVOLVED = ["Skeletons", "SkeletonBalloon"]
# (seed, member path): each bisected to its largest and its smallest accepted value, and the
# battle at each edge played, saved and loaded.
EDGE_SAMPLE = [
    ("Witch form 1 at 60", ("ents", "spawn_wave_left", 7)),
    ("Witch form 1 at 60", ("ents", "spawn_ms", 7)),
    ("Witch form 1 at 60", ("ents", "hp", 7)),
    ("Witch form 1 at 60", ("ents", "damage", 7)),
    ("Witch form 1 at 60", ("ents", "spawn_tick", 7)),
    ("GoblinDrill form 0 at 30", ("ents", "tunnel_dest", 7, "x")),
    ("GildedKnight form 0 at 22", ("ents", "speed", 7)),
    ("GildedKnight form 0 at 22", ("chains", 0, "left")),
    ("Balloon form 2 at 22", ("ents", "pos", 1, "x")),
    ("Balloon form 2 at 22", ("ents", "radius", 1)),
    ("Balloon form 2 at 22", ("ents", "creation_counter")),
    ("Balloon form 2 at 22", ("command_delay_ticks", 0)),
    ("Balloon form 2 at 22", ("projectiles", 0, "speed")),
    ("Balloon form 2 at 22", ("throws", 0, "moves")),
    ("Balloon form 2 at 22", ("hero_units", 0, "uses")),
    ("Skeletons x4 evolved at 300", ("evo", "next_group")),
    ("Skeletons x4 evolved at 300", ("evo", "hits", 0, 0)),
    ("random 2 with 6 laws at 150", ("players", 0, "mana")),
    ("random 2 with 6 laws at 150", ("calib", "tick_ms")),
    # A monster in its tomb steps out past where it stands; an out-and-back shot starting out
    # past its aim flies out from its origin; units a flight lands stand around its aim.
    ("Tombstone form 2 at 2", ("ents", "pos", 10, "x")),
    ("AxeMan form 1 at 44", ("projectiles", 1, "straight", "start")),
    ("SkeletonBalloon x4 evolved at 480", ("spells", 0, "motion", "Flight", "aim", "x")),
]
# Members whose accepted edges still end in a fault or in a save load refuses, each with what it
# does there. Remove a member once its bound holds: its case then passes, and a passing case
# marked here fails the run.
EDGE_KNOWN: dict[str, str] = {}


@pytest.fixture(scope="module")
def edge_failures():
    blobs = edge_sweep.seeds(EDGE_DEEP, EDGE_RANDOM, EDGE_EVOLVED)
    names = [name for name, _, _ in blobs]
    jobs = [(edge_sweep.pattern(path), names.index(seed), list(path))
            for seed, path in EDGE_SAMPLE]
    summary, failures = edge_sweep.sweep(blobs, jobs, workers=2, ticks=300, timeout=20.0)
    print(f"edge sweep sample: {summary}")
    by_member = collections.defaultdict(list)
    for r in failures:
        by_member[r["member"]].append(f"{r['result']} at {r['value']}: {r.get('text', '')}")
    return summary, by_member


def edge_case(seed, path):
    member = edge_sweep.pattern(path)
    marks = [pytest.mark.xfail(strict=True, reason=EDGE_KNOWN[member])] if member in EDGE_KNOWN \
        else []
    return pytest.param(member, marks=marks, id=member)


@pytest.mark.parametrize("member", [edge_case(*c) for c in EDGE_SAMPLE])
def test_a_member_at_its_accepted_edges_runs_and_saves(edge_failures, member):
    summary, by_member = edge_failures
    assert summary["instances"] == len(EDGE_SAMPLE) and summary["accepted"] > 0
    assert not by_member[member], by_member[member]
