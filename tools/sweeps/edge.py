"""The edge sweep: snapshots of deep, varied battles (hero and evolved forms, champions, spawners,
drills, law alternatives), each numeric member bisected to the largest and the smallest value
`load` accepts (sealed with the hash the edited state rebuilds, as a forger would), and every
accepted edge battle played some hundreds of ticks with plays, presses, frames, deploy checks and
a save loaded into a fresh object every few steps.

A member pattern is a member's path with its list positions left out (`ents.speed[*]`); each is
bisected on a few instances, from different battles where it can. The work runs in worker
processes under a memory cap, so a crash, a runaway allocation or a tick that does not end costs
one job, not the sweep. It prints the counts and each failure with its member and value:

    PYTHONPATH=build/rel:tools python3 -m sweeps.edge [--workers 4] [--instances 3] [--ticks 300]

Faults: `load` or a later call ends in the internal fault ("fault"), the worker dies ("crash"),
runs out of its memory cap ("memory") or a job outlives its time ("hung"), a save of the played
battle is refused by `load` ("save refused"), or `step` refuses a command `check_deploy` passed,
or a step within the clock ("step refused").
"""

import collections
import json
import random
import re
import sys
import time

import skirmosim
from skirmosim import Battle

from . import runner
from .ledger_laws import law_alternatives

SLOTS = [[0, 1, 2], [0, 1, 2]]
START = 100
LAST_TICK = 2**32 - 1
FILLER = ["Knight", "Archer", "Giant", "Goblins", "Cannon", "Fireball", "Arrows", "Mirror"]
TAPS = [(81000, 180000), (243000, 180000), (162000, 200000), (100000, 250000)]

# (lead card, its form, ticks to save at, with the rest of the deck): battles whose boards hold
# the runs of hero forms, evolved forms and champions, spawners and drills, saved where their
# records are on the board.
DEEP = [
    ("Balloon", 2, [22, 292]), ("BarbLog", 2, [122, 156]), ("Bowler", 2, [22]),
    ("DarkPrince", 2, [22]), ("EliteArcher", 2, [22]), ("Giant", 2, [22, 114]),
    ("Goblins", 2, [126]), ("IceGolemite", 2, [22, 424]), ("Knight", 2, [22]),
    ("MegaMinion", 2, [32, 40]), ("MiniIronclad", 2, [2]), ("Tombstone", 2, [2, 210]),
    ("Valkyrie", 2, [62]), ("Wizard", 2, [22, 40]), ("AxeMan", 1, [44]),
    ("Firecracker", 1, [86]), ("IceSpirits", 1, [36]), ("Skeletons", 1, [842]),
    ("Snowball", 1, [1022]), ("Witch", 1, [60, 300]), ("BoneMonarch", 0, [22, 72]),
    ("GildedKnight", 0, [22, 26]), ("GoblinColossus", 0, [172]), ("Monk", 0, [22]),
    ("YoungPrince", 0, [22, 38]), ("GoblinHut", 0, [40, 200]), ("BarbarianHut", 0, [120]),
    ("GoblinDrill", 0, [30, 60]), ("FirespiritHut", 0, [120]), ("Miner", 0, [40]),
]
# Battles of random decks, forms and law alternatives (seed, laws drawn, ticks to save at).
RANDOM = [(1, 4, [200]), (2, 6, [150, 400]), (3, 8, [300]), (4, 3, [250]), (5, 10, [180])]
# Ticks at which a battle of each evolved form is saved: four copies of the card lead each deck,
# so that its counter fills and its evolution's records come onto the boards. Their entity
# columns are left to the other seeds.
EVOLVED_AT = [300, 480]
NO_UNITS = -1


def dump(doc):
    return json.dumps(doc, separators=(",", ":")).encode()


SELF_CHECK = re.compile(r"snapshot self-check failed: saved hash (0x[0-9a-f]+), rebuilt "
                        r"(0x[0-9a-f]+)")


class Fault(Exception):
    """The internal fault, or another exception no call should end in, as a record."""


def try_load(doc):
    """A battle loaded from the document, sealed with the hash its state rebuilds; or the
    refusal's text. Raises Fault for anything but a ValueError."""
    b = Battle(None, SLOTS)
    for attempt in range(2):
        try:
            b.load(dump(doc))
            return b, None
        except ValueError as e:
            m = SELF_CHECK.fullmatch(str(e))
            if not m or attempt:
                return None, str(e)
            doc = dict(doc, state_hash=int(m.group(2), 16))
        except BaseException as e:  # noqa: B036 - the fault is what this looks for
            raise Fault(f"load: {type(e).__name__}: {e}") from None
    return None, "unreachable"


# ---- the deep seeds ----

def checked(b, side, slot, x, y):
    """check_deploy's code, or None where it raises as step would (a delay past the last tick)."""
    try:
        return b.check_deploy(side, slot, x, y)
    except ValueError:
        return None


def commands(b, rng):
    """A press where a button takes one, else the first hand slot that takes a tap."""
    out = []
    for side in (0, 1):
        for slot in (4, 5, 6):
            if checked(b, side, slot, 0, 0) == 0:
                out.append((side, slot, 0, 0))
                break
        else:
            x, y = rng.choice(TAPS)
            if side:
                y = 576000 - y
            for slot in range(4):
                if checked(b, side, slot, x, y) == 0:
                    out.append((side, slot, x, y))
                    break
    return out


def random_battle(seed, laws_drawn, ids, rows):
    """A battle of random decks, hero and evolved forms and law alternatives."""
    rng = random.Random(7000 + seed)
    laws = law_alternatives()
    roster = sorted(ids.values())
    while True:
        overrides = {k: rng.choice(v) for k, v in rng.sample(laws, laws_drawn)}
        try:
            b = Battle(None, SLOTS, calibration_overrides=overrides)
            break
        except ValueError:
            continue
    decks = [rng.sample(roster, 8) for _ in range(2)]
    forms = []
    for d in decks:
        buttons, marks = 0, []
        for c in d:
            row = rows[c]
            buttons += bool(row["champion"])
            if row["hero"] is not None and buttons < 3 and rng.random() < 0.6:
                buttons += 1
                marks.append(2)
            else:
                marks.append(1 if row["evo_cycle"] and rng.random() < 0.6 else 0)
        forms.append(marks)
    if any(sum(1 for c, f in zip(d, m) if f == 2 or rows[c]["champion"]) > 3
           for d, m in zip(decks, forms)):
        forms = [[1 if f == 1 else 0 for f in m] for m in forms]
    b.reset(seed=seed, decks=decks, shuffle=1, start_tick=START, elixir_milli=[10000, 10000],
            tower_hp=None, spawns=[], forms=forms)
    return b, rng


def deep_battle(card, form, ids):
    b = Battle(None, SLOTS)
    d = [ids[card]] + [ids[n] for n in FILLER if n != card][:7]
    marks = [form] + [0] * 7
    b.reset(seed=3, decks=[d, d], shuffle=0, start_tick=START, elixir_milli=[10000, 10000],
            tower_hp=None, spawns=[(1, ids["Knight"], 81000, 250000, -1)], forms=[marks, marks])
    return b


def evolved_battle(card, ids):
    b = Battle(None, SLOTS)
    d = [ids[card]] * 4 + [ids[n] for n in ("Knight", "Archer", "Goblins", "Arrows")]
    marks = [1] * 4 + [0] * 4
    b.reset(seed=3, decks=[d, d], shuffle=0, start_tick=START, elixir_milli=[10000, 10000],
            tower_hp=None, spawns=[(1, ids["Knight"], 81000, 250000, -1)], forms=[marks, marks])
    return b


def seeds(deep=DEEP, randoms=RANDOM, evolved=None):
    """(name, blob, lead card's id, None or NO_UNITS) of every deep seed; `evolved` names the
    evolved forms to save battles of (None: every one)."""
    rows = json.loads(Battle(None, SLOTS).catalogue_json())
    ids = {r[0]: i for i, r in enumerate(rows)}
    by_id = {i: dict(zip(skirmosim.CATALOGUE_FIELDS, r)) for i, r in enumerate(rows)}
    # Each battle's plays are drawn from its own name, so that a battle is the same in any list.
    made = [(f"{card} form {form}", deep_battle(card, form, ids), random.Random(f"{card} {form}"),
             ticks, ids[card]) for card, form, ticks in deep]
    made += [(f"{r[0]} x4 evolved", evolved_battle(r[0], ids), random.Random(r[0]), EVOLVED_AT,
              NO_UNITS) for r in rows if r[12] and (evolved is None or r[0] in evolved)]
    for seed, drawn, ticks in randoms:
        b, rng = random_battle(seed, drawn, ids, by_id)
        made.append((f"random {seed} with {drawn} laws", b, rng, ticks, None))
    out = []
    for name, b, rng, ticks, lead in made:
        t = 0
        for stop in ticks:
            while t < stop and not json.loads(b.state_json())["game_over"]:
                b.step(commands(b, rng) if t % 10 == 0 else [], 2)
                t += 2
            out.append((f"{name} at {t}", b.save(), lead))
    return out


# ---- member patterns ----

def numeric_members(doc, path=(), units=()):
    """(path, value) of every integer member, each list at its first and last entries; the
    entity table's columns at the entries of `units` instead, when the battle has them, and at
    the first entry that differs from the first (a unit the column means something for)."""
    if isinstance(doc, dict):
        for k, v in doc.items():
            if k in ("state_hash", "format", "cards_fingerprint", "arena_fingerprint"):
                continue
            yield from numeric_members(v, path + (k,), units)
    elif isinstance(doc, list) and doc:
        picks = {0, len(doc) - 1}
        if column(path + (0,)) and units and len(doc) > max(units):
            picks = set(units) | {next((i for i, v in enumerate(doc) if v != doc[0]), units[0])}
        for i in sorted(picks):
            yield from numeric_members(doc[i], path + (i,), units)
    elif isinstance(doc, int) and not isinstance(doc, bool):
        yield path, doc


def column(path):
    """Whether the path is an entry of a column of the entity table."""
    return (len(path) > 2 and path[0] == "ents" and isinstance(path[2], int)
            and path[1] not in ("team_counter", "free"))


def pattern(path):
    """The member's name as load's refusals write it, its list positions left out."""
    out = ""
    for k in path:
        out += "[*]" if isinstance(k, int) else (("." if out else "") + k)
    return out


def lead_units(doc, lead):
    """The live entities of the seed's lead card (its first and its last), else the last."""
    ents = doc["ents"]
    live = [i for i, a in enumerate(ents["alive"]) if a]
    mine = [i for i in live if lead is not None and ents["source"][i] == lead]
    return sorted({mine[0], mine[-1]}) if mine else live[-1:]


def jobs_of(blobs, instances):
    """(pattern, seed index, path) of each member instance: an entity column on every seed's
    lead units and on one crown tower; any other member on up to `instances` instances, from
    different seeds and with values other than zero where there are."""
    found = collections.defaultdict(list)
    out = []
    for n, (_, blob, lead) in enumerate(blobs):
        doc = json.loads(blob)
        for path, value in numeric_members(doc, (), lead_units(doc, lead)):
            if column(path) and lead == NO_UNITS:
                continue
            if column(path):
                out.append((pattern(path), n, list(path)))
            else:
                found[pattern(path)].append((value == 0, n, path))
        if n == 0:  # the crown towers' columns, on the Blue king
            out += [(pattern(p), n, list(p)) for p, _ in numeric_members(doc["ents"], ("ents",),
                                                                          (0,))
                    if column(p)]
    for name in sorted(found):
        picked, seen = [], set()
        for _, n, path in sorted(found[name], key=lambda c: (c[0], c[1])):
            if n in seen:
                continue
            seen.add(n)
            picked.append((name, n, list(path)))
            if len(picked) == instances:
                break
        out += picked
    return sorted(out, key=lambda j: (j[0], j[1]))


# ---- bisection ----

UP = [2**64 - 1, 2**63 - 1, 2**32 - 1, 2**31 - 1, 2**30, 2**16 - 1, 2**15 - 1, 10**4, 255, 1]
DOWN = [-(2**63), -(2**31), -(2**30), -(2**15), -1000, -1, 0]


def put(doc, path, value):
    holder = doc
    for k in path[:-1]:
        holder = holder[k]
    holder[path[-1]] = value


def accepts(doc, path, value, progress):
    progress("probe", value)
    put(doc, path, value)
    return try_load(doc)[0] is not None


def edge(doc, path, start, up, progress):
    """The value furthest from `start` in the direction asked that load accepts, the values
    between being accepted too as far as bisection tells."""
    ahead = [v for v in (UP if up else DOWN) if (v > start if up else v < start)]
    good = start
    bad = None
    for v in ahead:  # from the far end: the first accepted, and the refused one beyond it
        if accepts(doc, path, v, progress):
            good = v
            break
        bad = v
    if bad is None:
        return good
    while abs(bad - good) > 1:
        mid = (good + bad) // 2
        if accepts(doc, path, mid, progress):
            good = mid
        else:
            bad = mid
    return good


# ---- play ----

def play(b, ticks, rng, note):
    """Steps the battle `ticks` ticks with plays and presses, reading the frame and asking
    check_deploy each step and loading a save into a fresh object every third. Failures are
    passed to `note(kind, text)`."""
    for k in range(max(1, ticks // 10)):
        f = json.loads(b.state_json())
        if f["game_over"]:
            return
        n = min(10, LAST_TICK - f["tick"])
        if n <= 0:
            return
        cmds = commands(b, rng)
        for side in (0, 1):
            for slot in range(7):
                y = 200000 if side == 0 else 376000
                if checked(b, side, slot, 162000, y) is None:
                    # The check raised: the step must refuse the same play, and leave the battle.
                    before = b.save()
                    try:
                        b.step([(side, slot, 162000, y)], 0)
                        note("step refused", f"check_deploy raised, step ran {(side, slot)}")
                    except ValueError:
                        pass
                    if b.save() != before:
                        note("step refused", "a refused step changed the battle")
        try:
            rows = b.step(cmds, n)
        except ValueError as e:
            note("step refused", f"{cmds}: {e}")
            return
        if any(r[1] != 0 for r in rows):
            note("step refused", f"check_deploy passed {cmds}, step answered {rows}")
        if k % 3 == 2:
            blob = b.save()
            c = Battle(None, SLOTS)
            try:
                c.load(blob)
            except ValueError as e:
                note("save refused", f"at tick {f['tick'] + n}: {e}")
                return


# ---- the worker ----

def run_job(blobs, job, ticks, out):
    """Bisects one member instance both ways and plays each accepted edge. Writes progress and
    results as JSON lines."""
    name, n, path = job
    base = json.loads(blobs[n][1])
    start = base
    for k in path:
        start = start[k]

    def progress(what, value):
        out({"progress": what, "value": value})

    for up in (True, False):
        doc = json.loads(blobs[n][1])
        try:
            value = edge(doc, path, start, up, progress)
        except Fault as e:
            out({"result": "fault", "member": name, "seed": blobs[n][0], "path": path,
                 "side": "top" if up else "bottom", "value": doc_value(doc, path),
                 "text": str(e)})
            continue
        result = {"member": name, "seed": blobs[n][0], "path": path, "value": value,
                  "side": "top" if up else "bottom"}
        if value == start:
            out(dict(result, result="no room"))
            continue
        put(doc, path, value)
        notes = []
        progress("play", value)
        try:
            b, refusal = try_load(doc)
            if b is None:
                out(dict(result, result="refused again", text=refusal))
                continue
            rng = random.Random(f"{blobs[n][0]} {pattern(path)} {value}")
            play(b, ticks, rng, lambda kind, text: notes.append((kind, text)))
        except Fault as e:
            notes.append(("fault", str(e)))
        except BaseException as e:  # noqa: B036 - the fault is what this looks for
            kind = "memory" if isinstance(e, MemoryError) else "fault"
            notes.append((kind, f"{type(e).__name__}: {e}"))
        if not notes:
            out(dict(result, result="ran"))
        for kind, text in notes[:1]:
            out(dict(result, result=kind, text=text[:400]))


def doc_value(doc, path):
    v = doc
    for k in path:
        v = v[k]
    return v


def worker(seed_file, ticks, memory):
    runner.serve(seed_file, memory, lambda blobs, job, out: run_job(blobs, job, ticks, out))


FAILURES = runner.FAILURES


def sweep(blobs, jobs, workers=4, ticks=300, memory=2 << 30, timeout=60.0, seed_file=None,
          report=None, records=None):
    """Runs the jobs in worker processes; the counts and the failure records (all records go
    to the file `records` names, when it names one)."""
    out = records
    records = runner.run_pool("sweeps.edge", blobs, jobs, workers, ticks, memory, timeout, report,
                              seed_file, "edge_sweep")
    if out:
        with open(out, "w", encoding="utf-8") as f:
            f.writelines(json.dumps(r) + "\n" for r in records)
    counts = collections.Counter(r["result"] for r in records)
    summary = {
        "patterns": len({j[0] for j in jobs}), "instances": len(jobs), "edges": 2 * len(jobs),
        "accepted": sum(v for k, v in counts.items() if k not in ("no room", "refused again")),
        "no room": counts["no room"], "ran": counts["ran"],
        "internal faults": counts["fault"], "crashes": counts["crash"],
        "memory": counts["memory"], "hung": counts["hung"],
        "later saves refused": counts["save refused"], "step refused": counts["step refused"],
    }
    return summary, [r for r in records if r["result"] in FAILURES]


def main():
    ap = runner.arguments(__doc__, workers=4, instances=3, timeout=60.0)
    ap.add_argument("--only", help="a regular expression the patterns must match")
    args = ap.parse_args()
    if args.worker:
        worker(args.worker, args.ticks, args.memory)
        return
    t0 = time.time()
    blobs = seeds()
    jobs = jobs_of(blobs, args.instances)
    if args.only:
        jobs = [j for j in jobs if re.search(args.only, j[0])]
    print(f"{len(blobs)} seeds, {len(jobs)} member instances, built in {time.time() - t0:.0f} s",
          flush=True)
    summary, failures = sweep(blobs, jobs, args.workers, args.ticks, args.memory, args.timeout,
                              report=lambda text: print(text, file=sys.stderr, flush=True),
                              records=args.records)
    print(json.dumps(summary))
    by_member = collections.defaultdict(list)
    for r in failures:
        by_member[r["member"]].append(r)
    for member in sorted(by_member):
        print(f"{member}:")
        for r in by_member[member]:
            print(f"  {r['result']}: {r.get('side', '')} {r['value']} in {r['seed']}: "
                  f"{r.get('text', '')}")
    print(f"done in {time.time() - t0:.0f} s")


if __name__ == "__main__":
    main()
