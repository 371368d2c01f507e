"""The bound sweep: each member whose bound was added or tightened since b66c1a9, played by the
recipes of the rules that write it (sweeps.writers), under the shipped laws and under every
alternative of the laws those rules read, each tick order and the calibration values they scale
by, with its save loaded into a fresh object of the same arguments after every tick. A save the
battle made and `load` refuses is a bound tighter than what its writers produce.

    PYTHONPATH=build/rel/check:tools python3 -m sweeps.bounds [--jobs 6] [--only REGEX]
        [--records FILE] [--table]

It prints, per member: the recipes and the alternatives played, the battles, ticks, saves where
the member is written, saves loaded and saves refused (apart, those whose refusal names the
member; and the first texts), and battles the internal fault ended; and exits with 1 on a refused
save, a fault or an error. A calibration entry's member is played at the values it names and at
the edges its construction check accepts. `--table` prints the table of writers (member, bound,
commit, rules, recipes, laws read) and plays nothing. tests/py/test_bound_sweep.py runs a sample.
"""

import argparse
import collections
import functools
import json
import multiprocessing
import os
import random
import re
import sys
import time

from skirmosim import ENTITY_FIELDS, Battle

from . import law
from . import law_recipes as lr
from . import member as ms
from .writers import WRITERS, files

SLOTS = lr.SLOTS
# The most ticks a member sweep recipe is played.
MEMBER_TICKS = 700


def wounded_cannon(overrides=None):
    """Blue's evolved Snowball cast, once the cannon stands, on a Red MovingCannon put down at 60 %
    of its hitpoints on Blue's half: the roll's hit takes it below half, which turns it into a
    building of the same id while the roll may still hold it."""
    snow, cannon = ms.IDS["Snowball"], ms.IDS["MovingCannon"]
    deck = [snow] * 8
    red = [ms.IDS[n] for n in ms.es.FILLER][:8]

    def battle(hp):
        b = Battle(None, SLOTS, calibration_overrides=overrides)
        b.reset(seed=5, decks=[deck, red], shuffle=0, start_tick=lr.START,
                elixir_milli=[10000, 10000], tower_hp=None,
                spawns=[(1, cannon, 162000, 340000, hp)], forms=[[1] * 8, [0] * 8])
        return b

    probe = [dict(zip(ENTITY_FIELDS, r)) for r in json.loads(battle(-1).state_json())["entities"]]
    top = max(r["max_hp"] for r in probe if r["card_id"] == cannon)
    b = battle(top * 6 // 10)

    def cast(where):
        while ms.es.checked(b, 0, 0, *where()) != 0:
            b.step([], 1)
        b.step([(0, 0, *where())], 1)

    # The plays that charge the evolution go down far off, on Red's king tower.
    for _ in range(ms.BY_ID[snow]["evo_cycle"]):
        cast(lambda: (162000, 522000))
    b.step([], 10)

    def cannon_at():
        rows = [dict(zip(ENTITY_FIELDS, r)) for r in json.loads(b.state_json())["entities"]]
        return next((r["x"], r["y"] - 2 * lr.TILE) for r in rows if r["card_id"] == cannon)

    # Two tiles in front of the cannon, which walks into the roll.
    cast(cannon_at)
    return b


# Recipes of this sweep alone: (name, builder(overrides), ticks, the card Blue saves up for).
EXTRA_RECIPES = {
    "Snowball form 1 on a MovingCannon at 60 %": (wounded_cannon, 300, ms.IDS["Snowball"]),
}
MEMBER_RECIPES = {r[0]: r for r in ms.recipes()}
LAW_RECIPES = {lr.name_of(r) for r in lr.recipes()}


def recipe_kind(name):
    if name in LAW_RECIPES:
        return "law"
    if name in MEMBER_RECIPES or name in EXTRA_RECIPES:
        return "member"
    return None


@functools.lru_cache(maxsize=None)
def calibration_entries():
    return frozenset(e for e, _ in ms.numeric_calibration())


@functools.lru_cache(maxsize=None)
def readers():
    return law.readers(law.law_members())


def laws_of(entry):
    """The laws the entry's writers read, with those its table names."""
    mine = set(files(entry))
    return sorted({n for n, fs in readers().items() if mine & set(fs)} | set(WRITERS[entry].laws))


def accepted(kwargs):
    try:
        Battle(None, SLOTS, **kwargs).reset(
            seed=0, decks=[[ms.IDS[n] for n in ms.es.FILLER]] * 2, shuffle=0, start_tick=lr.START,
            elixir_milli=None, tower_hp=None, spawns=[])
        return True
    except ValueError:
        return False


def edges(entry, context):
    """The lowest and the highest value of a numeric calibration entry that construction accepts
    under the context, found from its shipped value."""
    shipped = dict(ms.numeric_calibration())[entry]
    out = []
    for far in (-(2**31), 2**31 - 1):
        good, bad = shipped, far
        if accepted(law.merged(context, law.overridden(entry, json.dumps(far)))):
            out.append(far)
            continue
        while abs(bad - good) > 1:
            mid = (good + bad) // 2
            ok = accepted(law.merged(context, law.overridden(entry, json.dumps(mid))))
            good, bad = (mid, bad) if ok else (good, mid)
        out.append(good)
    return out


def alternatives(entry):
    """(label, constructor arguments) of each way the entry is played: shipped, under its
    context, under each alternative of the laws its writers read and each tick order (on top of
    the context), and at its calibration values and edges."""
    w = WRITERS[entry]
    ctx = {"calibration_overrides": dict(w.context)} if w.context else {}
    out = [("shipped", {})]
    if ctx:
        out.append(("context " + law.context_text(ctx), ctx))
    read = set(laws_of(entry)) | {law.TICK_ORDER}
    for name, text, kwargs in law.alternatives():
        if name not in read:
            continue
        label, kwargs = f"{name} = {text}", law.merged(ctx, kwargs)
        # One the ledger takes only beside another law's alternative is played with that one.
        if law.refusal(kwargs) is not None:
            companions = law.companions(name, kwargs)
            if companions:
                label += " with " + law.context_text(companions)
                kwargs = law.merged(companions, kwargs)
        out.append((label, kwargs))
    values = list(w.values)
    if entry in calibration_entries():
        values += [{entry: json.dumps(v)} for v in edges(entry, ctx)]
    for v in values:
        out.append(("values " + ", ".join(f"{k} = {t}" for k, t in v.items()),
                    law.merged(ctx, {"calibration_overrides": v})))
    return out


def jobs_of(entries):
    out = []
    for entry in entries:
        alts = alternatives(entry)
        for recipe in WRITERS[entry].recipes:
            for label, kwargs in alts:
                # A member sweep recipe takes calibration overrides alone.
                if recipe_kind(recipe) == "member" and set(kwargs) - {"calibration_overrides"}:
                    continue
                out.append((entry, recipe, label, kwargs))
    return out


def column_live(ents, column):
    """Whether a live row holds the column written (a counter, other than none)."""
    values = ents[column]
    if not isinstance(values, list):
        return not ms.zero_like(values)
    rows = len(ents["alive"])
    per = len(values) // rows if rows else 0
    return any(not ms.zero_like(values[j]) for i, a in enumerate(ents["alive"]) if a
               for j in range(i * per, i * per + per))


def is_live(entry, doc, blob):
    """Whether the save holds the entry written."""
    if entry == "lifetime_ms":
        return any(v is not None for v in doc["lifetime_ms"])
    if entry == "Command.kind":
        return b'"Ability"' in blob and bool(doc["commands"])
    if entry == "time.TICK_MS":
        return bool(doc["projectiles"])
    if entry == "knockback.ROLLING_CONTACT_RADIUS":
        return b'"Rolling"' in blob
    if entry.startswith("ents."):
        return column_live(doc["ents"], entry[5:])
    # A record's member is written only where the save spells its key.
    return f'"{entry.split(".", 1)[1]}"'.encode() in blob and entry in ms.live_paths(doc)


def begin(recipe, kwargs):
    """The recipe's battle, its ticks and its commands by tick; None where the laws refuse it."""
    if recipe_kind(recipe) == "law":
        started = lr.begun(lr.recipe_of(recipe), kwargs)
        if started is None:
            return None
        b, events = started
        return b, lr.TICKS[lr.recipe_of(recipe)[0]], lambda tick: lr.commands_at(b, events, tick)
    overrides = kwargs.get("calibration_overrides")
    if recipe in EXTRA_RECIPES:
        build, ticks, prefer = EXTRA_RECIPES[recipe]
        press = True
    else:
        r = MEMBER_RECIPES[recipe]
        build, ticks = r[1], min(max(r[2]), MEMBER_TICKS)
        prefer = r[4] if len(r) > 4 else None
        press = r[5] if len(r) > 5 else True
    b = build(overrides)
    rng = random.Random(recipe)
    return b, ticks, lambda tick: (ms.play_round(b, rng, press=press, prefer=prefer)
                                   if tick % 10 == 0 else [])


def play(job, limit=None):
    """Plays one job single ticks (its recipe's, or `limit` at most), a save loaded into a fresh
    object after each: its counts."""
    entry, recipe, label, kwargs = job
    out = {"entry": entry, "recipe": recipe, "label": label, "ticks": 0, "live": 0,
           "loaded": 0, "refused": [], "fault": None, "error": None, "door": None}
    try:
        try:
            started = begin(recipe, kwargs)
        except ValueError as e:
            out["door"] = str(e)[:300]
            return out
        if started is None:
            out["door"] = "the laws refuse a card of the recipe"
            return out
        b, ticks, commands = started
        # The object a save is loaded into: of the battle's arguments, or (where a recipe's own
        # laws come beside them and the arguments alone do not run) a plain one, which takes the
        # calibration the save carries.
        fresh = kwargs if law.refusal(kwargs) is None else {}
        for tick in range(min(ticks, limit or ticks)):
            cmds = commands(tick)
            try:
                b.step(cmds, 1)
            except BaseException as e:
                if not law.internal_fault(e):
                    raise
                out["fault"] = f"tick {tick + 1}: {e}"[:400]
                break
            out["ticks"] += 1
            blob = b.save()
            doc = json.loads(blob)
            out["live"] += is_live(entry, doc, blob)
            try:
                Battle(None, SLOTS, **fresh).load(blob)
                out["loaded"] += 1
            except ValueError as e:
                out["refused"].append((doc["tick"], str(e)[:300]))
            if doc["outcome"] is not None:
                break
    except BaseException as e:  # noqa: B036 - nothing raised leaves the worker
        out["error"] = f"{type(e).__name__}: {e}"[:300]
    return out


def names(entry, text):
    """Whether a refusal names the entry's member."""
    if entry.startswith("ents."):
        return f"{entry}[" in text
    key = entry.split(".", 1)[1] if "." in entry and entry[0].isupper() else entry
    return re.search(rf"[.\]]{re.escape(key)}\b", text) is not None or entry in text


def table(results):
    """{entry: the counts of its jobs}."""
    rows = collections.OrderedDict()
    for entry in WRITERS:
        rows[entry] = {"recipes": set(), "alternatives": set(), "battles": 0, "ticks": 0,
                       "live": 0, "loaded": 0, "refused": 0, "texts": collections.Counter(),
                       "faults": [], "errors": [], "door": 0, "live_recipes": set(), "own": 0}
    for r in results:
        row = rows[r["entry"]]
        if r["door"]:
            row["door"] += 1
            row.setdefault("doors", {}).setdefault(r["label"], r["door"])
            continue
        row["battles"] += 1
        row["recipes"].add(r["recipe"])
        row["alternatives"].add(r["label"])
        for k in ("ticks", "live", "loaded"):
            row[k] += r[k]
        if r["live"]:
            row["live_recipes"].add(r["recipe"])
        row["refused"] += len(r["refused"])
        row["own"] += sum(names(r["entry"], text) for _, text in r["refused"])
        for tick, text in r["refused"][:1]:
            row["texts"][re.sub(r"\[\d+\]", "[k]", text)] += 1
            row.setdefault("first", (r["recipe"], r["label"], tick, text))
        if r["fault"]:
            row["faults"].append((r["recipe"], r["label"], r["fault"]))
        if r["error"]:
            row["errors"].append((r["recipe"], r["label"], r["error"]))
    return rows


def report(rows, entries):
    print(f"{'member':34} {'commit':8} {'recipes':>7} {'alts':>5} {'battles':>7} {'ticks':>8} "
          f"{'live':>7} {'loaded':>8} {'refused':>7} {'its own':>7} {'faults':>6}")
    for e in entries:
        r = rows[e]
        print(f"{e:34} {WRITERS[e].commit:8} {len(r['recipes']):7} {len(r['alternatives']):5} "
              f"{r['battles']:7} {r['ticks']:8} {r['live']:7} {r['loaded']:8} {r['refused']:7} "
              f"{r['own']:7} "
              f"{len(r['faults']):6}" + (f"  ({r['door']} refused at the door)" if r["door"]
                                         else ""))
    for e in entries:
        r = rows[e]
        for label, text in list(r.get("doors", {}).items())[:4]:
            print(f"{e}: refused at the door under {label}: {text}")
        if not r["live"]:
            print(f"{e}: written in no save of its recipes")
        if r["refused"]:
            rec, label, tick, text = r["first"]
            print(f"{e}: {r['refused']} saves refused, first in {rec} under {label} at tick "
                  f"{tick}: {text}")
            for text, n in r["texts"].most_common(3):
                print(f"    {n} battles: {text}")
        for rec, label, text in r["faults"][:3]:
            print(f"{e}: fault in {rec} under {label}: {text}")
        for rec, label, text in r["errors"][:3]:
            print(f"{e}: error in {rec} under {label}: {text}")


def print_writers(entries):
    for e in entries:
        w = WRITERS[e]
        print(f"{e} ({w.commit}{', loosened' if w.loosened else ''}): {w.bound}")
        for r in w.rules:
            print(f"    writes: {r}")
        print(f"    recipes: {', '.join(w.recipes)}")
        print(f"    laws read: {', '.join(laws_of(e)) or 'none'}")
        if w.context or w.values:
            print(f"    context: {w.context or 'none'}; values: {list(w.values)}")


def unknown_recipes():
    return sorted({(e, r) for e, w in WRITERS.items() for r in w.recipes if not recipe_kind(r)})


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--jobs", type=int, default=min(6, os.cpu_count() or 1))
    ap.add_argument("--only", help="a regular expression the members must match")
    ap.add_argument("--records", help="a file to write every battle's counts to, as JSON lines")
    ap.add_argument("--table", action="store_true", help="print the writers' table alone")
    a = ap.parse_args()
    missing = unknown_recipes()
    for e, r in missing:
        print(f"{e}: no recipe is named {r!r}")
    if missing:
        return 1
    entries = [e for e in WRITERS if not a.only or re.search(a.only, e)]
    if a.table:
        print_writers(entries)
        return 0
    t0 = time.time()
    jobs = jobs_of(entries)
    print(f"{len(entries)} members, {len(jobs)} battles", flush=True)
    with multiprocessing.Pool(a.jobs) as pool:
        results = list(pool.imap_unordered(play, jobs, chunksize=2))
    if a.records:
        with open(a.records, "w", encoding="utf-8") as f:
            f.writelines(json.dumps(r) + "\n" for r in results)
    rows = table(results)
    report(rows, entries)
    print(f"done in {time.time() - t0:.0f} s")
    bad = any(rows[e]["refused"] or rows[e]["faults"] or rows[e]["errors"] for e in entries)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
