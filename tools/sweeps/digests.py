"""The pinned play of the sweeps' recipes: every recipe of the law sweep under the shipped laws and
under each alternative whose row of the coverage file holds it (with the row's context), the
latter also with the card at each level the law sweep plays it at and with the sides swapped, and
every seed recipe of the member sweep as it is built. Each is played on the Release module and
kept as a digest of its state hashes (every ten ticks in the law sweep, at each of its save ticks
in the member sweep) and the answers of the steps that play, in digests.json beside this file:

    PYTHONPATH=build/rel:tools python3 -m sweeps.digests check [--jobs 6] [--default-levels]
        [--law-only]
    PYTHONPATH=build/rel:tools python3 -m sweeps.digests regenerate [--jobs 6]

`check` plays them and prints the table of those that moved (sweep, law, alternative, recipe, old,
new; "-" where a recipe is new or gone), exiting with 1 if any did; with `--default-levels`, only
those with the cards at their default levels and the sides as they stand; with `--law-only`, only
the law sweep's (CI checks the law sweep's at default levels: the member sweep's seed recipes cost
more than all of those together).
`regenerate` rewrites the file from all of them and prints the same table, for the commit that
moves them to name each digest and why it moved.
"""

import argparse
import hashlib
import json
import multiprocessing
import os
import pathlib
import resource
import sys
import time

from . import law
from . import law_recipes as lr
from . import member

FILE = pathlib.Path(__file__).with_name("digests.json")
REGENERATE = "PYTHONPATH=build/rel:tools python3 -m sweeps.digests regenerate"
LAW, MEMBER = "law sweep", "member sweep"
SHIPPED, AS_BUILT, NONE = "shipped", "as built", "-"
# What a recipe's name takes where its card plays at another level, and where its sides are
# swapped.
LEVEL = " at level "
MIRRORED = " mirrored"


def in_share(recipe):
    """Whether the digest is of the share CI checks: the card at its default level, the sides as
    they stand."""
    return LEVEL not in recipe and not recipe.endswith(MIRRORED)


def settings(levels=True):
    """(sweep, law, alternative, recipe) of every digest with its constructor arguments and its
    card's level (None: the default): the law recipes under the shipped laws, then under each
    alternative (with `levels`, at each level too and with the sides swapped), then the member
    recipes."""
    out = [((LAW, SHIPPED, NONE, lr.name_of(r)), {}, None) for r in lr.recipes()]
    for row in law.load_rows():
        kwargs = law.merged(row["context"], row["kwargs"])
        for name in row["recipes"]:
            out.append(((LAW, row["law"], row["alternative"], name), kwargs, None))
            out += [((LAW, row["law"], row["alternative"], f"{name}{LEVEL}{v}"), kwargs, v)
                    for v in (lr.card_levels(lr.recipe_of(name)[1]) if levels else ())]
            out += [((LAW, row["law"], row["alternative"], f"{name}{MIRRORED}"), kwargs, None)
                    ] if levels else []
    out += [((MEMBER, AS_BUILT, NONE, r[0]), None, None) for r in member.recipes()]
    return out


def _member_recipes():
    global _MEMBER
    if "_MEMBER" not in globals():
        _MEMBER = {r[0]: r for r in member.recipes()}
    return _MEMBER


def played(entry):
    """(key, digest, CPU seconds) of one setting; the digest is "not played" where the laws
    refuse the recipe's card."""
    key, kwargs, level = entry
    began = time.process_time()
    if key[0] == LAW:
        answers = []
        name = key[3].removesuffix(MIRRORED).split(LEVEL)[0]
        marks = law.trajectory(lr.recipe_of(name), kwargs, lambda b: b.state_hash(), answers,
                               level, key[3].endswith(MIRRORED))
    else:
        marks = []
        member.recipe_saves(_member_recipes()[key[3]], pinned=marks)
        answers = None
    text = "not played" if marks is None else hashlib.blake2b(
        json.dumps([marks, answers]).encode(), digest_size=8).hexdigest()
    return key, text, time.process_time() - began


def run(entries, jobs):
    """{key: digest} of the settings, and the CPU seconds they took."""
    out, cpu = {}, 0.0
    with multiprocessing.Pool(jobs) as pool:
        for key, text, spent in pool.imap_unordered(played, entries, chunksize=4):
            out[key] = text
            cpu += spent
    return out, cpu


def nested(flat):
    doc = {}
    for (sweep, name, alternative, recipe), text in flat.items():
        doc.setdefault(sweep, {}).setdefault(name, {}).setdefault(alternative, {})[recipe] = text
    return doc


def flat(doc):
    return {(s, n, a, r): t for s, names in doc.items() for n, alts in names.items()
            for a, recipes in alts.items() for r, t in recipes.items()}


def stored():
    if not FILE.exists():
        return {}
    return flat(json.loads(FILE.read_text(encoding="utf-8"))["digests"])


def moved(old, new, keys):
    """(key, old, new) of each of the keys whose digest moved, came or went."""
    return [(k, old.get(k, NONE), new.get(k, NONE)) for k in sorted(keys)
            if old.get(k) != new.get(k)]


def table(rows):
    print(f"{'sweep':12} {'law':44} {'alternative':36} {'recipe':52} {'old':16} new")
    for (sweep, name, alternative, recipe), o, n in rows:
        print(f"{sweep:12} {name:44} {alternative[:36]:36} {recipe:52} {o:16} {n}")


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("command", choices=("check", "regenerate"))
    ap.add_argument("--jobs", type=int, default=min(6, os.cpu_count() or 1))
    ap.add_argument("--default-levels", action="store_true",
                    help="check only the digests with the cards at their default levels and "
                         "the sides as they stand")
    ap.add_argument("--law-only", action="store_true",
                    help="check only the law sweep's digests")
    a = ap.parse_args()
    whole = a.command == "regenerate" or not a.default_levels
    law_only = a.command == "check" and a.law_only
    entries = [e for e in settings(levels=whole) if not law_only or e[0][0] == LAW]
    began = time.time()
    new, cpu = run(entries, a.jobs)
    children = resource.getrusage(resource.RUSAGE_CHILDREN)
    old = stored()
    # The share leaves the stored digests of the other levels as they are.
    rows = moved(old, new, set(new) | {k for k in old if (whole or in_share(k[3])) and
                                       (not law_only or k[0] == LAW)})
    print(f"digests {len(new)} ({len(old)} stored), moved {len(rows)}, "
          f"{cpu:.0f} s CPU in the plays, {children.ru_utime + children.ru_stime:.0f} s in the "
          f"workers, in {time.time() - began:.0f} s")
    if rows:
        table(rows)
    if a.command == "regenerate":
        doc = {"regenerate": REGENERATE, "digests": nested(new)}
        FILE.write_text(json.dumps(doc, indent=1, sort_keys=True) + "\n", encoding="utf-8")
        return 0
    if rows:
        print(f"the play of these recipes moved; if it should, regenerate: {REGENERATE}")
    return 1 if rows else 0


if __name__ == "__main__":
    sys.exit(main())
