"""Random battles copied at every tick: on each tick the battle is saved and loaded into a fresh
object, and every copy taken over the last few ticks steps beside it with the same commands. A
copy whose state hash or saved bytes part from the original's is a divergence: the tick read
something its snapshot does not hold.

The battles draw their strategy arguments and law alternatives (the knock, push, separation,
contact and obstacle laws first), decks, levels, forms and command delays at random.

  PYTHONPATH=build/rel:tools python3 -m sweeps.copies --battles 300 --ticks 600

prints the states copied, the copy ticks stepped and each divergence with what repeats it; the
exit status is 1 when one was found. tests/py/test_copy_exact.py runs a small sample.
"""

import argparse
import json
import random
import sys
import time

import skirmosim
from skirmosim import Battle

SLOTS = [[0, 1, 2], [0, 1, 2]]
WIDTH, HEIGHT = 324000, 576000
START = 100  # past the opening deploy lockout

# A constructor's strategy arguments and the values each takes (None keeps the ledger's law).
STRATEGIES = {
    "path_search": [None, "client16402", "trace_fitted_astar"],
    "ground_y_clamp": [None, "client16402_deploy_column_range", "deploy_column_range_own_frame",
                       "none"],
    "ground_deploy_point": [None, "client16402_one_unit", "none"],
    "death_spawn_pushback": [None, "not_read", "client_ring_slide"],
    "tap_snap": [None, "none", "client16402_tile_centre"],
}

# The laws that decide knocks, pushes, separation and contact, which buildings stand in the way
# and which path model plans among them: every law of the knockback and collision sections, and
# these of the others.
KNOCK_SECTIONS = ("knockback", "collision")
KNOCK_LAWS = (
    "targeting.CHASE_DROP_KNOCKED_TARGET", "targeting.KNOCKED_LOST_TARGET",
    "targeting.KNOCKED_TARGET_HOLD", "combat.DASH_PUSHBACK", "spawner.CONTAINER_BURST_PUSH",
    "spawner.DEATH_SPAWN_PUSHBACK", "spawner.FIRST_STEP_DYING_CONTACT", "spawner.EMISSION_TIMING",
    "movement.DEFLECT_CONTACT", "movement.JUMP_LANDING_CONTACT", "movement.KAMIKAZE_DEATH_CONTACT",
    "movement.KNOCKED_DOOMED_AVOIDANCE", "movement.STRUCK_CONTACT_ORDER",
    "pathfinding.DEATH_BOMB_OBSTACLE", "pathfinding.ALGORITHM", "placement.TOWER_TAP_PUSH",
    "match.TICK_ORDER",
)
# Values the ledger takes for entries that list no candidates.
OTHER_VALUES = {
    "collision.PUSH_MODEL": ["speed_weighted", "equal_split"],
    "collision.SEPARATION_ITERATIONS": [0, 2, 3],
    "collision.BUILDING_FOOTPRINT_MODEL": ["tile_size_override_box", "static_bitmap"],
    "knockback.DURATION_MS": [150],
    "pathfinding.ALGORITHM": ["lane_flow_with_local_avoidance", "weighted_grid_astar_community",
                              "post2025_diagonal_with_lookahead"],
}


def law_alternatives():
    """Every law of the ledger as (key, override texts of the values it does not ship); a law held
    in a record is its `arm`, or its `regime`."""
    ledger = json.loads(skirmosim.EMBEDDED_CALIBRATION_JSON)
    out = []
    for section, entries in ledger.items():
        for key, entry in entries.items() if isinstance(entries, dict) else ():
            name = f"{section}.{key}"
            if not isinstance(entry, dict):
                continue
            if name in OTHER_VALUES:
                out.append((name, [json.dumps(v) for v in OTHER_VALUES[name]]))
                continue
            if "candidates" not in entry:
                continue
            value = entry["value"]
            field = next((f for f in ("arm", "regime") if isinstance(value, dict) and f in value),
                         None)
            shipped = value[field] if field else value
            others = [json.dumps({**value, field: c} if field else c)
                      for c in entry["candidates"] if c != shipped]
            if others:
                out.append((name, others))
    return out


LAWS = law_alternatives()


def is_knock_law(name):
    return name.split(".")[0] in KNOCK_SECTIONS or name in KNOCK_LAWS


KNOCK_ALTERNATIVES = [(k, v) for k, others in LAWS if is_knock_law(k) for v in others]


def accepted(kwargs):
    """The constructor takes the arguments: some laws have no engine implementation together."""
    try:
        Battle(None, SLOTS, **kwargs)
    except ValueError as e:
        if "has no engine implementation" not in str(e):
            raise
        return False
    return True


def dealt(rng, roster):
    """Eight cards; most decks hold two buildings and two spells, which make and end the
    obstacles that knocks and pushes meet."""
    if rng.random() < 0.3:
        return rng.sample(roster["all"], 8)
    held = rng.sample(roster["BUILDING"], 2) + rng.sample(roster["SPELL"], 2)
    return held + rng.sample([c for c in roster["all"] if c not in held], 4)


def random_setup(rng, roster, forms_of, fixed=None):
    """Constructor arguments and a reset drawn at random over `fixed` (constructor arguments and
    law overrides every draw keeps): strategy arguments, up to a dozen knock laws and a few
    others, levels, evolved forms and command delays."""
    fixed = dict(fixed or {})
    fixed_laws = fixed.pop("calibration_overrides", {})
    while True:
        kwargs = {name: rng.choice(values) for name, values in STRATEGIES.items()}
        kwargs = {k: v for k, v in kwargs.items() if v is not None}
        if rng.random() < 0.3:
            kwargs["level"] = rng.randrange(11, 17)
            kwargs["tower_level"] = rng.randrange(1, 17)
        laws = dict(rng.sample(KNOCK_ALTERNATIVES, rng.randrange(0, 13)))
        for key, others in rng.sample(LAWS, rng.randrange(0, 4)):
            laws[key] = rng.choice(others)
        laws.update(fixed_laws)
        kwargs.update(fixed)
        if laws:
            kwargs["calibration_overrides"] = laws
        if accepted(kwargs):
            break
    decks = [dealt(rng, roster) for _ in range(2)]
    forms = [[1 if forms_of.get(c) and rng.random() < 0.5 else 0 for c in d] for d in decks]
    delay = (rng.randrange(0, 30), rng.randrange(0, 30)) if rng.random() < 0.3 else (0, 0)
    elixir = [10000, 10000] if rng.random() < 0.5 else None
    reset = dict(seed=rng.randrange(2**32), decks=decks, shuffle=1, start_tick=START,
                 elixir_milli=elixir, tower_hp=None, spawns=[], forms=forms)
    return kwargs, delay, reset


def started(rng, roster, forms_of, fixed=None):
    """A battle of a random setup, and its constructor arguments; a setup whose reset is refused
    (a card whose laws cannot play it) is drawn again."""
    while True:
        kwargs, delay, reset = random_setup(rng, roster, forms_of, fixed)
        b = Battle(None, SLOTS, **kwargs)
        b.set_command_delay_ticks(*delay)
        try:
            b.reset(**reset)
        except ValueError as e:
            if "does not run" not in str(e):
                raise
            continue
        return b, kwargs


def commands(b, rng, rate):
    """At most one command a side, each judged OK by check_deploy on the board as it stands."""
    out = []
    for team in (0, 1):
        if rng.random() >= rate:
            continue
        presses = [slot for slot in (4, 5, 6) if b.check_deploy(team, slot, 0, 0) == 0]
        if presses and rng.random() < 0.5:
            out.append((team, rng.choice(presses), 0, 0))
            continue
        for _ in range(4):
            cmd = (team, rng.randrange(4), rng.randrange(0, WIDTH), rng.randrange(0, HEIGHT))
            if b.check_deploy(*cmd) == 0:
                out.append(cmd)
                break
    return out


def copy_of(b):
    """A fresh object loaded with the battle's snapshot: the same bytes and hash, or None."""
    blob = b.save()
    c = Battle(None, SLOTS)
    c.load(blob)
    if c.save() != blob or c.state_hash() != b.state_hash():
        return None
    return c


def play(b, rng, ticks, rate=0.15):
    """Steps the battle `ticks` ticks uncopied."""
    for _ in range(ticks):
        b.step(commands(b, rng, rate), 1)


class Divergence(Exception):
    pass


def copied_battle(b, rng, ticks, window=3, rate=0.15, counts=None):
    """Steps the battle `ticks` ticks, copying it before every one; each copy steps beside it for
    `window` ticks. Raises Divergence naming the tick copied and the tick the copy parted."""
    counts = counts if counts is not None else {"copied": 0, "stepped": 0}
    copies = []
    start = json.loads(b.state_json())["tick"]
    for tick in range(start, start + ticks):
        c = copy_of(b)
        if c is None:
            raise Divergence(f"the copy at tick {tick} does not save as its original")
        counts["copied"] += 1
        copies.append((tick, c))
        cmds = commands(b, rng, rate)
        rows = b.step(cmds, 1)
        h = b.state_hash()
        for made, c in copies:
            counts["stepped"] += 1
            if c.step(cmds, 1) != rows or c.state_hash() != h:
                raise Divergence(f"the copy made at tick {made} parts at tick {tick + 1}")
        if copies[0][0] <= tick + 1 - window:
            made, c = copies.pop(0)
            if c.save() != b.save():
                raise Divergence(f"the copy made at tick {made} saves other bytes")
        if json.loads(b.state_json())["game_over"]:
            break
    return counts


def sweep(seeds, ticks, window, roster, forms_of, fixed=None, rate=0.15, log=None):
    """Copied battles, one a seed; the counts and the divergences (seed, setup, text)."""
    counts = {"battles": 0, "copied": 0, "stepped": 0}
    found = []
    for seed in seeds:
        rng = random.Random(seed)
        b, kwargs = started(rng, roster, forms_of, fixed)
        counts["battles"] += 1
        try:
            copied_battle(b, rng, ticks, window, rate, counts)
        except Divergence as e:
            found.append((seed, kwargs, str(e)))
            if log:
                log(f"seed {seed}: {e}; {json.dumps(kwargs)}")
    return counts, found


def roster_and_forms():
    """The card ids, all and by kind, and whether each has an evolved form."""
    rows = json.loads(Battle(None, SLOTS).catalogue_json())
    fields = skirmosim.CATALOGUE_FIELDS
    evo, kind = fields.index("evo_cycle"), fields.index("card_kind")
    roster = {"all": list(range(len(rows)))}
    for i, r in enumerate(rows):
        roster.setdefault(r[kind], []).append(i)
    return roster, {i: bool(r[evo]) for i, r in enumerate(rows)}


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--battles", type=int, default=300)
    ap.add_argument("--first-seed", type=int, default=0)
    ap.add_argument("--ticks", type=int, default=600)
    ap.add_argument("--rate", type=float, default=0.15, help="chance a side plays on a tick")
    ap.add_argument("--window", type=int, default=3)
    ap.add_argument("--path-search", default=None, help="every battle under this path search")
    args = ap.parse_args()
    roster, forms_of = roster_and_forms()
    fixed = {"path_search": args.path_search} if args.path_search else None
    t0 = time.process_time()
    counts, found = sweep(range(args.first_seed, args.first_seed + args.battles), args.ticks,
                          args.window, roster, forms_of, fixed, args.rate, log=print)
    cpu = time.process_time() - t0
    print(f"battles {counts['battles']}, states copied {counts['copied']}, copy ticks stepped "
          f"{counts['stepped']}, divergences {len(found)}, {cpu:.0f} s CPU")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
