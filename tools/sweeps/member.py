"""The member sweep: every entry of the two member tables (the entity table's columns and the
members of the boards, run lists and flight lists), made live by a battle begun by `reset` from a
seed recipe (decks, forms, spawns, plays and overrides), then played at its edges; and every
numeric calibration entry at its accepted edges, alone and in random pairs, crossed with the
recipes and with every card.

A member is live where a battle's save holds it written: a column where a live unit holds other
than its resting value, a record's member where the record stands on a board. Each live member is
then edited on the battle's own save (the hash re-sealed as a forger would): a member that runs at
any value at its type's extremes and their neighbours, a bounded one at both of the edges `load`
accepts, and the members of one record in pairs at their edges. Every accepted case runs some
hundreds of ticks with plays, presses, frames and a save loaded into a fresh object every few
steps, in workers under a memory cap.

    PYTHONPATH=build/ci/check:tools python3 -m sweeps.member [--workers 6] [--ticks 300]
        [--part members|calibration|all|liveness|holds] [--pairs N] [--records FILE]

It prints the coverage table (entry, seeds where live, edges played, result) and the calibration
table, and exits with 1 on a fault, a crash, a blow-up, a hang, a later save refused, or an entry
that no recipe makes live and that `NEVER_LIVE` does not list with its reason.
"""

import collections
import json
import pathlib
import random
import re
import sys
import time

import skirmosim
from skirmosim import Battle

from . import edge as es
from . import law_recipes as lr
from . import runner

ROOT = pathlib.Path(__file__).resolve().parents[2]
SLOTS = es.SLOTS
START = es.START
W, H = 324000, 576000
ROWS = json.loads(Battle(None, SLOTS).catalogue_json())
IDS = {r[0]: i for i, r in enumerate(ROWS)}
BY_ID = {i: dict(zip(skirmosim.CATALOGUE_FIELDS, r)) for i, r in enumerate(ROWS)}
PLAYABLE = [i for i, r in BY_ID.items() if r["elixir"] is not None and r["elixir"] > 0]
LEDGER = json.loads(skirmosim.EMBEDDED_CALIBRATION_JSON)

# ---- the tables, read from the sources that declare them ----


def _strings(text):
    return "".join(re.findall(r'"((?:[^"\\]|\\.)*)"', text))


def column_table():
    """(column, checked, why) of each entry of the entity table, in its order."""
    src = (ROOT / "src/state/validity/entity_columns.cpp").read_text()
    consts = {m.group(1): _strings(m.group(2)) for m in
              re.finditer(r"constexpr const char\* (\w+) =\s*((?:\"(?:[^\"\\]|\\.)*\"\s*)+);", src)}
    body = src[src.index("BOUNDS = {{"):]
    out = []
    for m in re.finditer(r'\{"(\w+)",\s*(nullptr|ec::\w+),\s*((?:"(?:[^"\\]|\\.)*"\s*)+|\w+)\}',
                         body):
        why = consts.get(m.group(3), None) or _strings(m.group(3))
        out.append((m.group(1), m.group(2) != "nullptr", why))
    return out


def member_table():
    """(record, member, held) of each entry of the boards' table."""
    src = (ROOT / "src/state/validity/members.cpp").read_text()
    return [(r, m, _strings(h)) for r, m, h in
            re.findall(r'MemberHold\{"(\w+)",\s*"(\w+)",\s*((?:"(?:[^"\\]|\\.)*"\s*)+)\}', src)]


def codec_records():
    """{record name: [(its keys, the keys that must stand)]} from the snapshot codecs; a name two
    records share lists both."""
    out = collections.defaultdict(list)
    for f in sorted((ROOT / "src/state/snapshot").glob("codec_*.hpp")):
        for m in re.finditer(r"struct Record<[\w:]+>\s*\{(.*?)\n\};", f.read_text(), re.S):
            name = re.search(r'name = "(\w+)"', m.group(1))
            fields = re.findall(r'field<&[\w:]+(?:,\s*\w+)?>\("(\w+)"\)(\.or_default\(\))?',
                                m.group(1))
            if name and fields:
                out[name.group(1)].append((frozenset(k for k, _ in fields),
                                           frozenset(k for k, d in fields if not d)))
    return out


COLUMNS = column_table()
MEMBERS = member_table()
RECORDS = codec_records()
# A column whose every value runs, by the table's own reason, is played as an "any".
ANY_COLUMN = re.compile(r"every (16-bit )?value runs|compared and masked only|small state number|"
                        r"wrapping at 2\^32|caps at its card")
# A flag, an enum and the free list are held by their type or by the load's shape check.
TYPED_COLUMN = re.compile(r"^a flag|^an enum|^dead rows")


def entries():
    """(entry name, kind) of each entry of both tables: kind is "any", "bound" or "typed"."""
    out = []
    for name, checked, why in COLUMNS:
        kind = ("typed" if TYPED_COLUMN.search(why) else
                "bound" if checked and not ANY_COLUMN.search(why) else "any")
        out.append((f"ents.{name}", kind))
    for record, member, held in MEMBERS:
        out.append((f"{record}.{member}", "any" if held.startswith("any") else "bound"))
    return out


# Entries that no battle can make live, each with its reason.
DRAINED = ("filled by the tick's hits and emptied by its effect phase, which runs every tick: a "
           "save between ticks holds it empty, and a loaded one is played by the next tick")
NEVER_LIVE = {
    **{f"EffectBuffer.{m}": DRAINED for m in ("knocks", "stuns", "buffs", "hooks", "enchants",
                                               "grounds")},
    **{f"BuffHit.{m}": "an entry of the effects' buff list only: " + DRAINED for m in (
        "buff", "crown_amount", "first_pulse_ms", "pulse_amount", "source", "src_level",
        "target", "time_ms")},
    "ents.attach_offset": "set to none when a rider is made on its mount, and written by no "
                          "other rule: only a loaded save holds it otherwise",
    "ents.stagger_ms": "set only for a formation member whose card gives a deploy delay, and no "
                       "card of the catalogue gives one",
    "DismountRun.mount_due": "set by a dismount's fire under the hero-point birth and taken by "
                             "the same tick's hop pass after the move, as the run's first tick "
                             "is a hop tick: a save between ticks holds none",
    "PendingSpawn.summon_x": "set only on the members of a played formation, which the Spawn "
                             "phase makes in the tick the play is taken: a save between ticks "
                             "holds none",
    **{f"FurnaceRun.{m}": "launched only while an evolved Furnace fights, and its unit attacks "
                          "neither air nor ground: it never leaves the idle phase" for m in (
        "launches", "landings")},
    **{f"ents.death_slide_{m}": "a death spawn slides only where its card pushes its death "
                                "spawns back, and no card of the catalogue does" for m in (
        "centre", "radius", "until", "end")},
    "EvoBoard.attack_areas": "filled by the tick's attacks and taken whole once its hits land, "
                             "in the same tick: a save between ticks holds it empty",
}


# ---- where a save holds each entry ----

def records_of(obj, parent):
    """The record names the object is an instance of: by the variant tag it stands under, else
    by its keys."""
    keys = set(obj)
    if parent in RECORDS and any(req <= keys <= ks for ks, req in RECORDS[parent]):
        return [parent]
    return [name for name, forms in RECORDS.items()
            if any(req <= keys <= ks and keys for ks, req in forms)]


def zero_like(v):
    if isinstance(v, dict):
        return all(zero_like(x) for x in v.values())
    if isinstance(v, list):
        return not v
    return v in (0, False, None, "")


def live_paths(doc):
    """{entry: [path]} of the entries this save holds written."""
    out = collections.defaultdict(list)
    ents = doc["ents"]
    alive = [i for i, a in enumerate(ents["alive"]) if a]
    rows = len(ents["alive"])
    for col, values in ents.items():
        if not isinstance(values, list) or not rows or len(values) % rows or not values:
            if col in ("team_counter", "creation_counter") and not zero_like(values):
                out[f"ents.{col}"].append(("ents", col))
            continue
        per = len(values) // rows  # a column of slots holds `per` a row, side by side
        seen = {json.dumps(values[i * per]) for i in alive}
        for i in alive:
            for j in range(i * per, i * per + per):
                if not zero_like(values[j]) or (isinstance(values[j], str) and len(seen) > 1):
                    out[f"ents.{col}"].append(("ents", col, j))
    if ents.get("free"):
        out["ents.free"].append(("ents", "free"))

    def walk(v, path, parent):
        if isinstance(v, dict):
            names = records_of(v, parent) if path and path[0] != "ents" else []
            for k, x in v.items():
                for name in names:  # the record stands: what it holds was written, but no list
                    if x is not None and x != []:
                        out[f"{name}.{k}"].append(path + (k,))
                walk(x, path + (k,), k)
        elif isinstance(v, list):
            for i, x in enumerate(v):
                walk(x, path + (i,), parent)

    for k, v in doc.items():
        if k not in ("ents", "calib"):
            walk(v, (k,), k)
    return out


def numeric_leaves(v, path):
    """(path, value) of each integer inside the member, each list at its first and last."""
    if isinstance(v, dict):
        for k, x in v.items():
            yield from numeric_leaves(x, path + (k,))
    elif isinstance(v, list) and v:
        for i in sorted({0, len(v) - 1}):
            yield from numeric_leaves(v[i], path + (i,))
    elif isinstance(v, int) and not isinstance(v, bool):
        yield path, v


def at(doc, path):
    for k in path:
        doc = doc[k]
    return doc


# ---- the seed recipes ----

def taps(side):
    out = []
    for x, y in es.TAPS + [(18000, 250000), (306000, 250000), (162000, 270000), (9000, 9000),
                           (81000, 400000), (243000, 420000), (162000, 500000), (63000, 459000)]:
        out.append((x, y if side == 0 else H - y))
    return out


# The elixir the recipes begin with: full, or (where a calibration's cap leaves no room for it) the
# calibration's own start.
ELIXIR = [[10000, 10000]]


def unit_spots(doc, side, rng):
    """Where a spell finds targets: two of the enemy's units, one of its towers, and one of the
    side's own units (for a spell that helps)."""
    ents = doc["ents"]
    team = "Red" if side == 0 else "Blue"
    live = [i for i, a in enumerate(ents["alive"]) if a and ents["kind"][i] == "Troop"]
    units = [i for i in live if ents["team"][i] == team]
    own = [i for i in live if ents["team"][i] != team]
    towers = [i for i, (a, t) in enumerate(zip(ents["alive"], ents["team"]))
              if a and t == team and ents["kind"][i] != "Troop"]
    picks = (rng.sample(units, min(2, len(units))) + rng.sample(towers, min(1, len(towers)))
             + rng.sample(own, min(1, len(own))))
    return [(ents["pos"][i]["x"], ents["pos"][i]["y"]) for i in picks]


def play_round(b, rng, press=True, prefer=None):
    """Each side presses a button that takes one, else plays the first slot a tap takes (Blue only
    the card `prefer` while its hand holds it): on its own half, or on the enemy's units and
    towers."""
    out = []
    doc = json.loads(b.save())
    for side in (0, 1):
        done = False
        if press:
            for slot in (4, 5, 6):
                if es.checked(b, side, slot, 0, 0) == 0:
                    out.append((side, slot, 0, 0))
                    done = True
                    break
        if done:
            continue
        spots = taps(side)
        rng.shuffle(spots)
        hand = doc["players"][side]["hand"]
        # Blue saves up for the card it prefers while it holds one.
        order = [k for k in range(4) if side == 0 and hand[k] == prefer] or range(4)
        places = unit_spots(doc, side, rng) + spots[:3]
        for slot in order:
            for x, y in places:
                if es.checked(b, side, slot, x, y) == 0:
                    out.append((side, slot, x, y))
                    done = True
                    break
            if done:
                break
    return out


def filler(card):
    return [IDS[n] for n in es.FILLER if IDS[n] != card][:7]


def marks_for(card, form):
    """A deck of the card four times and fillers, marked with the form where the card takes it;
    an evolved form fills the deck (repeats are taken), so that every play counts toward it."""
    row = BY_ID[card]
    if form == 2 and row["hero"] is None or form == 1 and not row["evo_cycle"]:
        form = 0
    if form == 1:
        return [card] * 8, [1] * 8
    deck = [card] * 4 + filler(card)[:4]
    if form == 2 or row["champion"]:
        deck = [card] + filler(card)
    marks = [form if c == card else 0 for c in deck]
    if form == 2 and deck.count(card) > 1:
        marks = [2] + [0] * 7
    return deck, marks


def solo(card, form, overrides=None, seed=5, spawns=(), red=None):
    """Blue plays the card (four copies, or one for a hero or a champion) in the form, Red a
    mixed deck (or the cards `red` and fillers); both play whenever they can."""
    b = Battle(None, SLOTS, calibration_overrides=overrides)
    deck, marks = marks_for(card, form)
    red = [IDS[n] for n in (list(red or []) + es.FILLER)][:8]
    b.reset(seed=seed, decks=[deck, red], shuffle=1, start_tick=START,
            elixir_milli=ELIXIR[0], tower_hp=None, spawns=list(spawns), forms=[marks, [0] * 8])
    return b


def foes(names, waves=3):
    """Red units put down on Blue's half, around the points Blue plays on, so that what Blue
    plays meets them as soon as it stands."""
    out = []
    for k, y in enumerate((240000, 200000, 150000)[:waves]):
        for j, n in enumerate(names):
            out.append((1, IDS[n], (81000, 162000, 243000)[(k + j) % 3] + 6000 * j, y, -1))
    return out


def crowd(overrides=None, seed=11):
    """A crowded start: scripted units at the arena's corners and edges, a stack in the middle,
    towers low, both sides playing."""
    b = Battle(None, SLOTS, calibration_overrides=overrides)
    spawns = []
    troops = ["Knight", "Giant", "Skeletons", "Balloon", "Golem", "Hog", "Bats", "Witch"]
    troops = [IDS[n] for n in troops if n in IDS]
    spots = [(0, 0), (W, 0), (0, H), (W, H), (W // 2, 0), (W // 2, H), (0, 250000), (W, 330000),
             (1, 1), (W - 1, H - 1)]
    for k, (x, y) in enumerate(spots):
        spawns.append((k % 2, troops[k % len(troops)], x, y, -1))
    for k in range(60):
        spawns.append((k % 2, IDS["Knight"], W // 2 + k % 3, 234000 + k % 5, -1))
    d = [IDS[n] for n in es.FILLER]
    b.reset(seed=seed, decks=[d, d], shuffle=1, start_tick=START, elixir_milli=ELIXIR[0],
            tower_hp=[[1, 1, 2000], [1, 1, 2000]], spawns=spawns)
    return b


SPELLS = ["Fireball", "Freeze", "Rage", "Poison", "Log", "Tornado", "Snowball", "Zap",
          "Earthquake", "Lightning", "Rocket", "BarbLog", "Clone", "Heal", "GiantSnowball",
          "Arrows", "Mirror", "Graveyard", "Void", "RoyalDelivery"]


def spells_on_crowds(k, overrides=None):
    """Crowds of troops on both sides of the river, and decks of spells (eight a deck, a
    different eight for each k) played on them; the troops' own card is the deck's lead."""
    b = Battle(None, SLOTS, calibration_overrides=overrides)
    names = [n for n in SPELLS if n in IDS]
    deck = [IDS[n] for n in (names[k * 4:] + names)[:8]]
    troops = [IDS[n] for n in ("Knight", "Giant", "Skeletons", "Archer", "Goblins", "Valkyrie",
                               "Prince", "Hog", "Witch", "Bats") if n in IDS]
    spawns = []
    for j in range(24):
        team = j % 2
        y = 200000 + 6000 * (j % 4) if team == 0 else 376000 - 6000 * (j % 4)
        spawns.append((team, troops[(j + k) % len(troops)], 60000 + 9000 * j, y, -1))
    b.reset(seed=20 + k, decks=[deck, deck[::-1]], shuffle=1, start_tick=START,
            elixir_milli=ELIXIR[0], tower_hp=None, spawns=spawns)
    return b


def released_next_phase(overrides=None, seed=17):
    """Death spawners, a parrying swordsman and units that change form, under the law alternative
    that holds released units for the next Spawn phase, so that a save between ticks holds them
    waiting."""
    o = dict(overrides or {})
    o.setdefault("spawner.RELEASE_TIMING", json.dumps("next_spawn_phase"))
    b = Battle(None, SLOTS, calibration_overrides=o)
    d = [IDS[n] for n in ("Golem", "Tombstone", "Ronin", "MovingCannon", "GoblinDemolisher",
                          "Witch", "Skeletons", "Knight") if n in IDS][:8]
    spawns = [(1, IDS["Knight"], 81000 + 9000 * k, 330000, -1) for k in range(6)]
    b.reset(seed=seed, decks=[d, d[::-1]], shuffle=1, start_tick=START,
            elixir_milli=ELIXIR[0], tower_hp=None, spawns=spawns)
    return b


def far_clock(overrides=None, seed=13):
    """A battle begun near the last tick, so that stamps stand high."""
    b = Battle(None, SLOTS, calibration_overrides=overrides)
    d = [IDS[n] for n in ("Tombstone", "InfernoDragon", "Witch", "GoblinHut", "Clone", "Freeze",
                          "Poison", "Tornado") if n in IDS]
    d += [IDS[n] for n in es.FILLER if IDS[n] not in d][:8 - len(d)]
    b.reset(seed=seed, decks=[d, d], shuffle=1, start_tick=2**32 - 1 - 2000,
            elixir_milli=ELIXIR[0], tower_hp=None, spawns=[])
    return b


def deep(card, form, overrides=None):
    b = Battle(None, SLOTS, calibration_overrides=overrides)
    d = [IDS[card]] + filler(IDS[card])
    marks = [form] + [0] * 7
    b.reset(seed=3, decks=[d, d], shuffle=0, start_tick=START, elixir_milli=ELIXIR[0],
            tower_hp=None, spawns=[(1, IDS["Knight"], 81000, 250000, -1)], forms=[marks, marks])
    return b


def hero_battle(card, overrides=None, spawns=(), beside=()):
    """Both sides hold the card's hero form first in hand, then the cards beside and fillers, in
    deck order."""
    b = Battle(None, SLOTS, calibration_overrides=overrides)
    d = [IDS[card]] + [IDS[n] for n in beside]
    d += [c for c in filler(IDS[card]) if c not in d][:8 - len(d)]
    marks = [2] + [0] * 7
    b.reset(seed=3, decks=[d, d], shuffle=0, start_tick=START, elixir_milli=ELIXIR[0],
            tower_hp=None, spawns=list(spawns), forms=[marks, marks])
    return b


def hero_pos(b, side):
    doc = json.loads(b.save())
    ents, team = doc["ents"], ("Blue", "Red")[side]
    for h in reversed(doc["hero_units"]):
        i = h["id"]["index"]
        if ents["alive"][i] and ents["team"][i] == team:
            return ents["pos"][i]["x"], ents["pos"][i]["y"]
    return None


def pressed(card, plays, overrides=None, spawns=(), beside=(), first=(), when=None, limit=300,
            idle=0):
    """A hero battle where the plays of `first` go down one a tick, then each side of `plays` puts
    the hero down at its point and presses its ability on the first tick it may while `when` holds
    of the hero's point, and the battle runs `idle` ticks with no play; the recipe's random plays
    follow."""
    b = hero_battle(card, overrides, spawns, beside)
    for play in first:
        b.step([play], 1)
    b.step([(side, 0, x, y) for side, x, y in plays], 1)
    left = {side for side, _, _ in plays}
    for _ in range(limit):
        if not left:
            break
        cmds = []
        for side in sorted(left):
            at = hero_pos(b, side)
            if (when is None or at and when(*at)) and es.checked(b, side, 4, 0, 0) == 0:
                cmds.append((side, 4, 0, 0))
        left -= {c[0] for c in cmds}
        b.step(cmds, 1)
    if idle:
        b.step([], idle)
    return b


def played_at(card, form, x, y, plays, overrides=None, limit=300, spawns=()):
    """`solo` where Blue's first plays of the card, `plays` of them, go down at one point as soon
    as each may; the recipe's random plays follow."""
    b = solo(card, form, overrides, spawns=spawns)
    for _ in range(limit):
        if plays == 0:
            break
        cmds = [(0, 0, x, y)] if es.checked(b, 0, 0, x, y) == 0 else []
        plays -= len(cmds)
        b.step(cmds, 1)
    return b


def delayed(card, form, ticks, overrides=None):
    """`solo` with both sides' commands held the ticks before they run, so that a press waits in
    the command list while the next round's checks read it."""
    b = Battle(None, SLOTS, calibration_overrides=overrides)
    b.set_command_delay_ticks(ticks, ticks)
    deck, marks = marks_for(card, form)
    b.reset(seed=5, decks=[deck, [IDS[n] for n in es.FILLER]], shuffle=1, start_tick=START,
            elixir_milli=ELIXIR[0], tower_hp=None, spawns=[], forms=[marks, [0] * 8])
    return b


def past_river_off_bridge(x, y):
    return y > 306000 and not 40000 <= x <= 86000


def randoms(seed, drawn, overrides=None):
    b, _ = es.random_battle(seed, drawn, IDS, BY_ID)
    if overrides:
        doc = json.loads(b.save())
        c = Battle(None, SLOTS, calibration_overrides=overrides)
        c.reset(seed=seed, decks=[[IDS[n] for n in doc["decks"][s]] for s in (0, 1)], shuffle=1,
                start_tick=START, elixir_milli=ELIXIR[0], tower_hp=None, spawns=[],
                forms=doc["forms"])
        return c
    return b


def under(laws, build):
    """The builder under the law alternatives: the overrides a calibration case brings come on
    top of them."""
    return lambda o: build({**{k: json.dumps(v) for k, v in laws.items()}, **(o or {})})


# Members written only under a law alternative, or only for one tick of a mechanic that a save
# every few ticks passes over: (name, builder, ticks to save at, ticks between scans, the card
# Blue saves up for).
FAST_ELIXIR = {"match.MANA_REGEN_MS_1X": 1000}
CHASE_LAWS = {"targeting.CHASE_DROP_WALKING_AWAY": "client15535_growing_away",
              "targeting.CHASE_RESCAN_PASS_OVER": "client15535_receding_lane_walk",
              "combat.LOAD_TIMER_TARGET_LOSS": "client15535_stands_after_walk_loss"}
FITTED = {"pathfinding.PATH_SEARCH": "trace_fitted_astar"}
STOMP_BY_TICK = "k_plus_1_times_tick_ms_mod_period_strictly_greater_than_stop"
# The fixed-distance knock runs with the stacking and attack push that law allows.
FIXED_KNOCK = {"knockback.DISPLACEMENT_LAW": "fixed_distance", "knockback.STACKING": "vector_sum",
               "knockback.ATTACK_PUSHBACK": "none"}
LAW_RECIPES = [
    ("Knight under the chase and load laws", under(CHASE_LAWS, lambda o: deep("Knight", 2, o)),
     [60, 200, 400], 1),
    ("BoarRider under the whole-tick landing", under(
        {"movement.JUMP_LANDING_SCOPE": "client15535_whole_tick"},
        lambda o: solo(IDS["BoarRider"], 0, o)), [90, 240, 420], 1, IDS["BoarRider"]),
    ("YoungPrince under the own-walk ramp grace", under(
        {"combat.RAMP_GRACE_MOVE": "client15535_own_walk"},
        lambda o: deep("YoungPrince", 0, o)), [60, 200, 400], 1),
    ("GoblinHut under the fitted search", under(
        {"pathfinding.PATH_SEARCH": "trace_fitted_astar"},
        lambda o: solo(IDS["GoblinHut"], 0, o)), [90, 240, 420], 1, IDS["GoblinHut"]),
    ("Fisherman scanned each tick", lambda o: solo(IDS["Fisherman"], 0, o), [90, 240, 420], 1,
     IDS["Fisherman"]),
    ("Giant under the lane-flow path model", under(
        {"pathfinding.ALGORITHM": "lane_flow_with_local_avoidance"},
        lambda o: solo(IDS["Giant"], 0, o)), [90, 240, 420], 2, IDS["Giant"]),
    ("BarbarianHut released next phase", under(
        {"spawner.RELEASE_TIMING": "next_spawn_phase"},
        lambda o: solo(IDS["BarbarianHut"], 0, o)), [90, 240, 420], 1, IDS["BarbarianHut"]),
    ("Fusilier form 1 under the last-target snipe", under(
        {"targeting.SNIPE_REPICK": "client15535_last_target_first"},
        lambda o: solo(IDS["Fusilier"], 1, o)), [90, 240, 420, 700], 1, IDS["Fusilier"]),
    ("Witch form 1 under next-tick emission", under(
        {"spawner.EMISSION_TIMING": "spawn_phase_next_tick"},
        lambda o: solo(IDS["Witch"], 1, o)), [90, 240, 420, 700], 1, IDS["Witch"]),
    # Spells and abilities that need foes in reach as soon as the card stands.
    ("Vines on flyers", lambda o: solo(IDS["Vines"], 0, o, spawns=foes(
        ["Bats", "Minions", "Balloon", "Knight"])), [90, 240, 420], 1, IDS["Vines"]),
    ("Valkyrie form 2 among foes", lambda o: solo(IDS["Valkyrie"], 2, o, spawns=foes(
        ["Knight", "Bats", "Minions", "Balloon", "Giant"])), [90, 240, 420, 700], 1,
     IDS["Valkyrie"]),
    # A parry's stun waits its first delay (50 ms) only where a tick is shorter than it.
    ("Ronin at a 25 ms tick among foes", under({"time.TICK_MS": 25}, lambda o: solo(
        IDS["Ronin"], 0, o, spawns=foes(["Knight", "Giant", "Valkyrie"]))), [90, 240, 420, 700],
     1, IDS["Ronin"]),
    ("GildedKnight form 2 aiming at the goal cell", under(
        {"combat.DASH_CHAIN_AIM": "client15535_goal_cell"}, lambda o: solo(
            IDS["GildedKnight"], 2, o, spawns=foes(["Knight", "Giant", "Valkyrie"]))),
     [90, 240, 420, 700], 1, IDS["GildedKnight"]),
    # A net is cast at a target held in reach: a slow tank stays there.
    ("Hunter form 1 against tanks", lambda o: solo(IDS["Hunter"], 1, o, spawns=foes(
        ["Giant", "Golem"])), [90, 240, 420, 700], 1, IDS["Hunter"]),
    # The tomb stands until it falls, its ability never pressed.
    ("Tombstone form 2 never pressed", lambda o: solo(IDS["Tombstone"], 2, o, spawns=foes(
        ["Knight", "Giant"])), [90, 240, 420, 700], 1, IDS["Tombstone"], False),
    # A turret five tiles ahead in the river moves back to land; Blue's second lands on its own
    # cannon and moves back again, clear of the first point; Red's lands on its princess tower.
    ("Fusilier form 2 turrets at the river and a cannon, in whole tiles", under(
        {"spawner.RELATIVE_SPAWN_OFFSET": "tiles_owner_frame"}, lambda o: pressed(
            "Fusilier", [(0, 108000, 185000), (1, 63000, 549000)], o, beside=["Cannon"],
            first=[(0, 1, 108000, 247500)])), [90, 240, 420], 1),
    # Blue's hero in the back of the river's corner puts its turret five tiles ahead onto Red's
    # cannon, and each half-row behind is the cannon, no-deploy ground or water: no row in nine is
    # clear, and the turret stays where it was aimed. Nothing is played until it stands.
    ("Fusilier form 2 turret past the river's corner onto a cannon, in whole tiles", under(
        {"spawner.RELATIVE_SPAWN_OFFSET": "tiles_owner_frame"}, lambda o: pressed(
            "Fusilier", [(0, 9000, 243000)], o, idle=25,
            spawns=[(1, IDS["Cannon"], 9000, 328500, -1)])), [90, 240, 420], 1),
    # The hero leaves the bridge for a cannon beyond the river and dismounts as soon as it stands
    # past the water, off the bridge, where its hops go back onto the water; the mount waits for
    # the next Spawn phase.
    ("DarkPrince form 2 hopping back to the river, released next phase", under(
        {"transform.DISMOUNT_HOP_WATER": "client15535_land_row_centre",
         "spawner.RELEASE_TIMING": "next_spawn_phase"}, lambda o: pressed(
            "DarkPrince", [(0, 63000, 200000)], o, when=past_river_off_bridge,
            spawns=[(1, IDS["Cannon"], 135000, 340000, -1)])), [90, 240, 420], 1),
    # Under the hero-point birth the dismount's run carries whether its mount is made at once,
    # until the next tick's dismount pass takes it.
    ("DarkPrince form 2 dismounting at the hero point", under(
        {"transform.DISMOUNT_MOUNT_BIRTH": "client15535_hero_point"},
        lambda o: solo(IDS["DarkPrince"], 2, o)), [90, 240, 420], 1, IDS["DarkPrince"]),
    # The hero tomb's skeletons under the law that moves one a millitile aside where a single
    # neighbour pushed it one subtile at its birth.
    ("Tombstone form 2 with its emissions nudged", under(
        {"spawner.HERO_TOMB_EMISSION_NUDGE": "client15535_right_one"},
        lambda o: pressed("Tombstone", [(0, 63000, 200000), (1, 261000, 376000)], o, limit=0)),
     [90, 240, 420, 700], 1),
    # Presses wait twelve ticks, past the next round's checks.
    ("Knight form 2 under a command delay", lambda o: delayed(IDS["Knight"], 2, 12, o),
     [90, 240, 420], 1, IDS["Knight"]),
    ("GildedKnight form 2 under a chain cooldown, immune the whole chain", under(
        {"combat.DASH_CHAIN_COOLDOWN": 500,
         "combat.DASH_CHAIN_IMMUNITY": "client15535_whole_chain"}, lambda o: solo(
            IDS["GildedKnight"], 2, o, spawns=foes(["Knight", "Giant", "Valkyrie"]))),
     [90, 240, 420, 700], 1, IDS["GildedKnight"]),
    # Small foes die under the chain and the spin as they go, so that a target is lost mid-dash.
    ("GildedKnight form 2 among skeletons", lambda o: solo(IDS["GildedKnight"], 2, o, spawns=foes(
        ["Skeletons", "Goblins", "SpearGoblins"])), [90, 240, 420, 700], 1, IDS["GildedKnight"]),
    ("Valkyrie form 2 among skeletons", lambda o: solo(IDS["Valkyrie"], 2, o, spawns=foes(
        ["Skeletons", "Goblins", "SpearGoblins"])), [90, 240, 420, 700], 1, IDS["Valkyrie"]),
    # Ghosts, invisible until they swing, are passed over by the spin's picks.
    ("Valkyrie form 2 among ghosts", lambda o: solo(IDS["Valkyrie"], 2, o, spawns=foes(
        ["Ghost", "Skeletons", "Ghost"])), [90, 240, 420, 700], 1, IDS["Valkyrie"]),
    # An evolved cage beyond the towers' reach, in the path of knights left with 150 hitpoints:
    # a knight it holds dies to its hits.
    ("GoblinCage form 1 among weakened knights on fast elixir", under(
        FAST_ELIXIR, lambda o: played_at(IDS["GoblinCage"], 1, 162000, 250000, 3, o, spawns=[
            (1, IDS["Knight"], 162000, y, 150) for y in (340000, 380000, 420000, 460000)])),
     [90, 240, 420, 700], 1, IDS["GoblinCage"]),
    # A cage holds a tank long enough to drag it in and hit it.
    ("GoblinCage form 1 against tanks", lambda o: solo(IDS["GoblinCage"], 1, o, spawns=foes(
        ["Giant", "Golem"])), [90, 240, 420, 700], 1, IDS["GoblinCage"]),
    ("Balloon form 2 throwing by fraction-carry steps", under(
        {"combat.PROJECTILE_STEP": "fraction_carry"}, lambda o: solo(IDS["Balloon"], 2, o)),
     [90, 240, 420], 1, IDS["Balloon"]),
    # Red's tornadoes drag the evolved furnace long enough to hold its spirits.
    ("FirespiritHut form 1 pulled by tornadoes", lambda o: solo(
        IDS["FirespiritHut"], 1, o, red=["Tornado", "Tornado"]), [90, 240, 420, 700], 1,
     IDS["FirespiritHut"]),
    # Elixir twenty-eight times as fast, so that an evolved form is played within the first
    # rounds: an evolved Ironclad finishes giants left with 60 hitpoints on Red's side, an evolved
    # Inferno Dragon put down in the back corner flies 7 s before its first swing, so that its
    # stages decay, and an evolved Cannon's early bombs land on foes and push them.
    ("Ironclad form 1 on fast elixir against weakened giants", under(FAST_ELIXIR, lambda o: solo(
        IDS["Ironclad"], 1, o, spawns=[(1, IDS["Giant"], x, 400000, 60)
                                       for x in (45000, 81000, 243000, 279000)])),
     [90, 240, 420, 700], 1, IDS["Ironclad"]),
    ("InfernoDragon form 1 from the back corner on fast elixir", under(
        FAST_ELIXIR, lambda o: played_at(IDS["InfernoDragon"], 1, 18000, 27000, 3, o)),
     [90, 240, 420, 700], 1, IDS["InfernoDragon"]),
    ("Cannon form 1 on fast elixir among foes", under(FAST_ELIXIR, lambda o: solo(
        IDS["Cannon"], 1, o, spawns=foes(["Golem", "Giant", "Knight", "Valkyrie"]))),
     [90, 240, 420, 700], 1, IDS["Cannon"]),
    # Red's arrows fall in waves, each wave a spell in flight, while the king's souls land.
    ("BoneMonarch form 2 under arrows on fast elixir", under(FAST_ELIXIR, lambda o: solo(
        IDS["BoneMonarch"], 2, o, spawns=foes(["Skeletons", "Goblins"]),
        red=["Arrows", "Arrows", "Arrows", "Arrows"])), [90, 240, 420, 700], 1,
     IDS["BoneMonarch"]),
    # The warp's weakest target, a skeleton under the towers' fire, can die while the hero warps.
    ("MegaMinion form 2 warping to skeletons on fast elixir", under(FAST_ELIXIR, lambda o: solo(
        IDS["MegaMinion"], 2, o, spawns=foes(["Skeletons", "Skeletons", "Goblins"]))),
     [90, 240, 420, 700], 1, IDS["MegaMinion"]),
    # The slap's target, a skeleton, can die before the push, and Red's zaps and freezes stun the
    # hero while it seeks.
    ("Giant form 2 slapping skeletons under zaps on fast elixir", under(
        FAST_ELIXIR, lambda o: solo(IDS["Giant"], 2, o, spawns=foes(["Skeletons", "Goblins"]),
                                    red=["Zap", "Freeze", "Zap"])), [90, 240, 420, 700], 1,
     IDS["Giant"]),
    # Red's knight, put down on the middle line with Blue's straight ahead of it, keeps that x
    # until the hero grabs and pushes it: nothing is played between that could move it off.
    ("Giant form 2 slapping a knight on the middle line", lambda o: pressed(
        "Giant", [(0, 135000, 207000)], o, idle=30, spawns=[
            (0, IDS["Knight"], W // 2, 170000, -1), (1, IDS["Knight"], W // 2, 230000, -1)]),
     [90, 240, 420], 1),
    # Champions' levels start past the kill heal's level 10, so their weight is their hitpoints.
    ("Ironclad form 1 on fast elixir against weakened champions", under(FAST_ELIXIR, lambda o: solo(
        IDS["Ironclad"], 1, o, spawns=[(1, IDS[n], x, 400000, 60) for n, x in (
            ("GoblinColossus", 45000), ("Monk", 81000), ("YoungPrince", 243000),
            ("SturdyMiner", 279000))])), [90, 240, 420, 700], 1, IDS["Ironclad"]),
    # A giant walks straight down the hut's own column and beats on it: the hut's waves aim
    # straight ahead, where both turned points stand level, and follow one another.
    ("GoblinHut in a giant's column", lambda o: played_at(
        IDS["GoblinHut"], 0, 63000, 200000, 1, o, spawns=[(1, IDS["Giant"], 63000, 400000, -1)]),
     [90, 240, 420, 700], 1, IDS["GoblinHut"]),
    # A flag hero left unpressed past its window.
    ("Goblins form 2 never pressed", lambda o: solo(IDS["Goblins"], 2, o), [90, 240, 420], 1,
     IDS["Goblins"], False),
    # A level-up hero left unpressed fills its quest with its hits on a tank.
    ("MiniIronclad form 2 never pressed, against tanks", lambda o: solo(
        IDS["MiniIronclad"], 2, o, spawns=foes(["Giant", "Golem"])), [90, 240, 420, 700], 1,
     IDS["MiniIronclad"], False),
    ("Ronin at a 25 ms tick, delays summed, among foes", under(
        {"time.TICK_MS": 25, "actions.SUB_ACTIONS_DELAY": "cumulative"}, lambda o: solo(
            IDS["Ronin"], 0, o, spawns=foes(["Knight", "Giant", "Valkyrie"]))),
     [90, 240, 420, 700], 1, IDS["Ronin"]),
    ("Witch form 1 at the measured spawn point", under(
        {"spawner.SPAWN_POINT": "client16402_measured"}, lambda o: solo(IDS["Witch"], 1, o)),
     [90, 240, 420, 700], 1, IDS["Witch"]),
    ("GoblinDrill form 1 in whole tiles", under(
        {"spawner.RELATIVE_SPAWN_OFFSET": "tiles_owner_frame"},
        lambda o: solo(IDS["GoblinDrill"], 1, o)), [90, 240, 420, 700], 1, IDS["GoblinDrill"]),
    # The separation among mobile units runs where the fitted search plans the routes; the crowd
    # stacks foes on one point, pushed apart along y.
    ("crowd under the fitted search and the speed-weighted push", under(
        {**FITTED, "collision.PUSH_MODEL": "speed_weighted"}, crowd), [4, 40, 160], 2),
    ("Giant under the fitted search and the tick-index stomp", under(
        {**FITTED, "movement.STOMP_PAUSE_SCHEDULE": STOMP_BY_TICK},
        lambda o: solo(IDS["Giant"], 0, o)), [90, 240, 420], 2, IDS["Giant"]),
    # A walker replanned every tick plans from inside the river band: Red's knights on the right
    # bridge turn toward Blue's units across the water.
    ("Knight under the diagonal path model replanned each tick", under(
        {"pathfinding.ALGORITHM": "post2025_diagonal_with_lookahead",
         "pathfinding.REPATH_INTERVAL_TICKS": 1}, lambda o: solo(IDS["Knight"], 0, o, spawns=[
             (1, IDS["Knight"], 261000, 300000 + 6000 * k, -1) for k in range(4)])),
     [90, 240, 420], 2, IDS["Knight"]),
    # At the top weight the search accepts, a weighted heuristic table would pass 32 bits: each
    # cell's heuristic is worked out as the search asks it.
    ("Giant under the heaviest heuristic weight", under(
        {"pathfinding.PATHFINDING_COSTS": {**LEDGER["pathfinding"]["PATHFINDING_COSTS"]["value"],
                                           "defaultheuristic": 2786846}},
        lambda o: solo(IDS["Giant"], 0, o)), [90, 240, 420], 2, IDS["Giant"]),
    # The rolling spells on crowds, under the fixed-distance knock in each of its directions; one
    # with knocks that last.
    *[(f"rolls on crowds knocked {way}", under({**FIXED_KNOCK, **extra,
                                                "knockback.DIRECTION_ROLLING": way},
                                               lambda o: spells_on_crowds(1, o)),
       [60, 200, 400], 2) for way, extra in (
           ("radial_from_projectile_centre", {}),
           ("travel_direction", {"knockback.DURATION_MS": 300}),
           ("radial_from_contact_point", {}))],
    # The balloon's drain expires at once where its kamikaze time is within a tick; at shorter
    # ticks it falls to the drain and the towers first.
    ("SkeletonBalloon at a 300 ms tick under the flat drain then expiry", under(
        {"combat.KAMIKAZE_TIME": "flat_drain_then_expire", "time.TICK_MS": 300},
        lambda o: solo(IDS["SkeletonBalloon"], 0, o, spawns=foes(["Cannon"], 2))),
     [90, 240, 420], 2, IDS["SkeletonBalloon"]),
    # A cannon stands 600 ticks.
    ("Cannon under the expiry hit", under(
        {"lifetime.HP_DECAY": "expiry_hit"}, lambda o: solo(IDS["Cannon"], 0, o)),
     [90, 240, 420, 700], 6, IDS["Cannon"]),
    # A Log cast on knights still deploying, on the line through their centres: with the contact
    # radius taking back a knight's own, the knock runs along no direction.
    ("Log on deploying knights knocked from the contact point", under(
        {**FIXED_KNOCK, "knockback.DIRECTION_ROLLING": "radial_from_contact_point",
         "knockback.ROLLING_CONTACT_RADIUS": -BY_ID[IDS["Knight"]]["radius"] // 18},
        lambda o: solo(IDS["Log"], 0, o, spawns=foes(["Knight"]))), [60, 200, 400], 1, IDS["Log"]),
    # The quest fills on the hero's hits only while its ability stays unpressed.
    ("MiniIronclad form 2 never pressed", lambda o: solo(IDS["MiniIronclad"], 2, o, spawns=foes(
        ["Knight", "Giant"])), [90, 240, 420, 700], 1, IDS["MiniIronclad"], False),
    # The warp arms the power volley for the hero's next shot, at a tank in reach.
    ("EliteArcher form 2 among tanks", lambda o: solo(IDS["EliteArcher"], 2, o, spawns=foes(
        ["Giant", "Golem", "Knight"])), [90, 240, 420, 700], 1, IDS["EliteArcher"]),
    # The tomb pressed: the skeletons its fall releases take their first update from the tick's
    # start.
    ("Tombstone form 2 pressed under the start-of-tick first update", under(
        {"spawner.TOMB_PRESS_SPAWN_FIRST_UPDATE": "client15535_start_of_tick"},
        lambda o: solo(IDS["Tombstone"], 2, o, spawns=foes(["Knight", "Giant"]))),
     [90, 240, 420, 700], 1, IDS["Tombstone"]),
    # A combo's push lands at the hit on a unit stepping aside, its offset held from the tick's
    # start: the law sweep's crowd about a Monk.
    ("Monk in the law sweep's crowd under the held combo step, no presses", under(
        {"match.TICK_ORDER": "legacy_move_before_attack",
         "knockback.COMBO_PUSHBACK": "client15535_ladder_armed_at_hit",
         "knockback.COMBO_STEP_OFFSET": "client15535_held_offset"},
        lambda o: lr.begun(("crowd", "Monk"), {"calibration_overrides": o})[0]),
     [60, 200, 300], 1, IDS["Monk"], False),
    # Dashers put down in reach of Red's princess towers: a dash that lands on a crown tower, under
    # each other rounding of its share.
    *[(f"ChiefBandit at the towers under the {law} crown share", under(
        {"combat.CROWN_TOWER_DAMAGE_ROUNDING": law},
        lambda o: solo(IDS["ChiefBandit"], 0, o, spawns=[
            (0, IDS["ChiefBandit"], x, 459000 - 18000 * d, -1) for x in (63000, 261000)
            for d in (4, 6, 8)])), [90, 240, 420], 2, IDS["ChiefBandit"])
      for law in ("floor", "round_half_up")],
]


# ---- holds: each mechanic that holds or carries a unit against each change of the held unit ----
# Blue holds a Red unit (a capture roll, a cage, a slap, a hook, a net, an uppercut, an area
# attached to it) and the Red unit changes while held: it transforms into a building at half its
# hitpoints, transforms after a delay, dies into its death spawn, dismounts, or lifts into the
# air. Every save of these battles loads.

# The mechanic: Blue's card, its form, the plays that charge the form before the one that holds,
# where the holding play goes from the held unit's point, and the units it holds in a save.
HOLD_MECHANICS = {
    "capture roll": ("Snowball", 1, 2, (0, 0), lambda d: [
        c["id"] for s in d["spells"] for c in s["motion"].get("CaptureRoll", {})
        .get("captives", [])]),
    "cage": ("GoblinCage", 1, 2, (0, -40000), lambda d: [
        r["captive"] for r in d["evo"]["cages"] if r.get("captive")]),
    "slap": ("Giant", 2, 0, (0, -50000), lambda d: [
        r["target"] for r in d["slaps"]["runs"] if r.get("target") and r["phase"] == 1]),
    "hook": ("Fisherman", 0, 0, (0, -110000), lambda d: [
        {"index": i, "generation": d["ents"]["generation"][i]}
        for i, h in enumerate(d["ents"].get("hooked_by") or []) if h]),
    "net": ("Hunter", 1, 2, (0, -90000), lambda d: [
        r["target"] for r in d["evo"]["nets"] if r.get("target")]),
    "uppercut": ("GrandKnight", 1, 1, (0, -20000), lambda d: [
        r["id"] for r in d["evo"]["uppercuts"]]),
    "attachment": ("IceSpirits", 1, 2, (0, -90000), lambda d: [
        s["motion"]["Attached"]["parent"] for s in d["spells"] if "Attached" in s["motion"]]),
}
# The change: Red's card, its form, and its hitpoints as put down (a hero is played instead, and
# presses its ability once held).
HOLD_CHANGES = {
    "transformation": ("MovingCannon", 0, 490),
    "delayed transformation": ("GoblinDemolisher", 0, 700),
    "death spawn": ("Golem", 0, 5),
    "dismount": ("DarkPrince", 2, None),
    "lift": ("Wizard", 2, None),
}
HOLD_AT = (81000, 330000)
CYCLE_AT = (300000, 60000)


def hold_battle(mechanic, change, overrides=None):
    """The battle and its driver: a function of the battle giving the tick's commands, and
    noting in `seen` whether the unit was held and whether it changed while held."""
    card, form, cycles, (dx, dy), held_of = HOLD_MECHANICS[mechanic]
    red, red_form, hp = HOLD_CHANGES[change]
    b = Battle(None, SLOTS, calibration_overrides={
        **{k: json.dumps(v) for k, v in FAST_ELIXIR.items()}, **(overrides or {})})
    spawns = [] if hp is None else [(1, IDS[red], *HOLD_AT, hp)]
    decks = [marks_for(IDS[card], form), marks_for(IDS[red], red_form)]
    b.reset(seed=5, decks=[d for d, _ in decks], shuffle=0, start_tick=START,
            elixir_milli=ELIXIR[0], tower_hp=None, spawns=spawns, forms=[m for _, m in decks])
    state = {"cycles": cycles, "played": False, "red": None, "first": None}
    seen = {"held": False, "changed": False}

    def drive(b):
        doc = json.loads(b.save())
        ents = doc["ents"]
        if state["red"] is None:
            if hp is None and not doc["hero_units"]:
                return [(1, 0, *HOLD_AT)] if es.checked(b, 1, 0, *HOLD_AT) == 0 else []
            heroes = [h["id"]["index"] for h in doc["hero_units"]]
            state["red"] = next((i for i, a in enumerate(ents["alive"])
                                 if a and ents["team"][i] == "Red" and ents["kind"][i] == "Troop"
                                 and (hp is not None or i in heroes)), None)
            if state["red"] is None:  # under a calibration that keeps it off the board
                return []
        r = state["red"]
        state.setdefault("gen", ents["generation"][r])
        held = [h["index"] for h in held_of(doc) if h and h["generation"] == state["gen"]]
        # A unit gone reads as gone, whatever its slot holds since: a death spawn's unit.
        now = (ents["alive"][r] and ents["generation"][r] == state["gen"], ents["card"][r],
               ents["kind"][r], ents["flying"][r])
        if r in held:
            # As it stood the tick before it was first held: a hold may catch it on the tick it
            # changes.
            seen["held"] = True
            state["first"] = state["first"] or state.get("before", now)
            seen["changed"] |= now != state["first"]
        state["before"] = now
        cmds = []
        if hp is None and r in held and es.checked(b, 1, 4, 0, 0) == 0:
            cmds.append((1, 4, 0, 0))
        if state["cycles"]:
            if es.checked(b, 0, 0, *CYCLE_AT) == 0:
                cmds.append((0, 0, *CYCLE_AT))
                state["cycles"] -= 1
        elif not state["played"] and ents["alive"][r]:
            p = ents["pos"][r]
            at = (p["x"] + dx, max(p["y"] + dy, 30000))
            if es.checked(b, 0, 0, *at) == 0:
                cmds.append((0, 0, *at))
                state["played"] = True
        elif form == 2 and ents["alive"][r] and es.checked(b, 0, 4, 0, 0) == 0:
            # The hero presses once it stands beside the unit.
            p = ents["pos"][r]
            if any(ents["alive"][i] and ents["team"][i] == "Blue" and ents["kind"][i] == "Troop"
                   and abs(ents["pos"][i]["x"] - p["x"]) + abs(ents["pos"][i]["y"] - p["y"])
                   < 60000 for i in range(len(ents["alive"]))):
                cmds.append((0, 4, 0, 0))
        return cmds

    return b, drive, seen


def hold_recipe(mechanic, change, ticks=240):
    """A builder for the member sweep: the battle driven its first `ticks`."""
    def build(overrides):
        b, drive, _ = hold_battle(mechanic, change, overrides)
        for _ in range(ticks):
            b.step(drive(b), 1)
        return b
    return build


def hold_table():
    """Prints each pair's battle, a save loaded every tick: 1 where a save is refused."""
    print(f"{'mechanic':14} {'change':24} {'held':5} {'changed while held':18} {'saves':>5} result")
    failed = 0
    for m in HOLD_MECHANICS:
        for c in HOLD_CHANGES:
            held, changed, loaded, refusal = hold_play(m, c)
            failed += refusal is not None
            print(f"{m:14} {c:24} {str(held):5} {str(changed):18} {loaded:5} {refusal or 'clean'}")
    return 1 if failed else 0


HOLD_RECIPES = [(f"{m} holding a {c}", hold_recipe(m, c), [260, 400], 2)
                for m in HOLD_MECHANICS for c in HOLD_CHANGES]


def hold_play(mechanic, change, ticks=400, every=1):
    """Plays the pair, a save loaded into a fresh battle every `every` ticks: (held, changed
    while held, saves loaded, the first refusal or fault)."""
    b, drive, seen = hold_battle(mechanic, change)
    loaded = 0
    for t in range(ticks):
        if json.loads(b.state_json())["game_over"]:
            break
        b.step(drive(b), 1)
        if t % every == 0:
            try:
                Battle(None, SLOTS, calibration_overrides={
                    k: json.dumps(v) for k, v in FAST_ELIXIR.items()}).load(b.save())
                loaded += 1
            except BaseException as e:  # noqa: B036 - a refused save is what this looks for
                return seen["held"], seen["changed"], loaded, f"{type(e).__name__}: {e}"
    return seen["held"], seen["changed"], loaded, None


def recipes():
    """(name, builder(overrides), ticks to save at, ticks between scans) of every seed recipe."""
    out = []
    for card, form, ticks in es.DEEP:
        out.append((f"{card} form {form}", lambda o, c=card, f=form: deep(c, f, o),
                    [t for t in ticks if t <= 600] or [300], 6))
    for i in sorted(PLAYABLE, key=lambda i: BY_ID[i]["name"]):
        row = BY_ID[i]
        forms = [0] + ([1] if row["evo_cycle"] else []) + ([2] if row["hero"] is not None else [])
        for form in forms:
            out.append((f"{row['name']} solo form {form}", lambda o, c=i, f=form: solo(c, f, o),
                        [90, 240, 420] + ([700, 1000] if form == 1 else []),
                        2 if form or row["champion"] else 6, i))
    out.append(("crowd", crowd, [4, 40, 160, 400], 2))
    for k in range(5):
        out.append((f"spells on crowds {k}", lambda o, k=k: spells_on_crowds(k, o),
                    [60, 200, 400], 2))
    out.append(("far clock", far_clock, [20, 200, 600], 6))
    out.append(("released next phase", released_next_phase, [60, 200, 400, 700], 1))
    for seed, drawn, ticks in es.RANDOM:
        out.append((f"random {seed} with {drawn} laws",
                    lambda o, s=seed, d=drawn: randoms(s, d, o), ticks, 6))
    return out + LAW_RECIPES + HOLD_RECIPES


def recipe_saves(recipe, overrides=None, every=2, pinned=None):
    """(name, blob, live paths) of the recipe's saves: those at its ticks, and each save between
    (taken every `scan` ticks, and on the tick after each play, where what a play launches stands
    for a tick) that makes an entry live that no save of the recipe did. The plays, every ten
    ticks, are drawn from the recipe's name. Where `pinned` is a list, no save is made: it takes
    the answer of each step that plays and the state hash at each of the recipe's ticks."""
    name, build, ticks, scan = recipe[:4]
    prefer = recipe[4] if len(recipe) > 4 else None
    press = recipe[5] if len(recipe) > 5 else True
    b = build(overrides)
    rng = random.Random(name)
    out, seen, t, due = [], set(), 0, 0
    for stop in ticks:
        while t < stop and not json.loads(b.state_json())["game_over"]:
            cmds = play_round(b, rng, press=press, prefer=prefer) if t >= due else []
            due = t + 10 if t >= due else due
            step = 1 if cmds else min(every, scan, due - t)
            rows = b.step(cmds, step)
            t += step
            if pinned is not None:
                pinned += [rows] if cmds else []
            elif (cmds or t % scan == 0) and t < stop:
                blob = b.save()
                found = live_paths(json.loads(blob))
                if set(found) - seen:
                    seen |= set(found)
                    out.append((f"{name} at {t}", blob, found))
        if pinned is not None:
            pinned.append(b.state_hash())
            continue
        blob = b.save()
        found = live_paths(json.loads(blob))
        seen |= set(found)
        out.append((f"{name} at {t}", blob, found))
    return out


def _recipe_saves(k):
    return [(n, b, {e: [list(p) for p in ps[:3]] for e, ps in f.items()})
            for n, b, f in recipe_saves(recipes()[k])]


def seed_saves(rs, workers=6):
    """(name, blob) of every recipe's saves, and {entry: [(save index, path)]}."""
    import multiprocessing
    names = {r[0]: k for k, r in enumerate(recipes())}
    with multiprocessing.Pool(workers) as pool:
        made = pool.map(_recipe_saves, [names[r[0]] for r in rs], chunksize=1)
    out, live = [], collections.defaultdict(list)
    for saves in made:
        for name, blob, found in saves:
            for entry, paths in found.items():
                live[entry] += [(len(out), p) for p in paths]
            out.append((name, blob))
    return out, live


# ---- the cases ----

def extremes():
    """The values an "any" member is played at: each integer type's extremes, none, minus one,
    and their neighbours; `load` refuses those outside the member's own type."""
    vs = {0, 1, -1, -2, 2}
    for lo, hi in ((-(2**7), 2**7 - 1), (0, 2**8 - 1), (-(2**15), 2**15 - 1), (0, 2**16 - 1),
                   (-(2**31), 2**31 - 1), (0, 2**32 - 1), (-(2**63), 2**63 - 1), (0, 2**64 - 1)):
        vs |= {lo, lo + 1, hi, hi - 1}
    return sorted(vs)


EXTREMES = extremes()


def cases(blobs, live, kinds, instances):
    """(entry, seed index, plan) of every member case: each live entry on up to `instances` of
    its paths, from different seeds; each leaf of an "any" at the extremes, each leaf of a bound
    at its edges; and the leaves of one record in pairs."""
    out = []
    for entry, kind in kinds:
        if kind == "typed":
            continue
        picked, seen = [], set()
        for n, path in live.get(entry, []):
            if n in seen:
                continue
            seen.add(n)
            picked.append((n, path))
            if len(picked) == instances:
                break
        for n, path in picked:
            doc = json.loads(blobs[n][1])
            leaves = list(numeric_leaves(at(doc, path), tuple(path)))[:4]
            for leaf, _ in leaves:
                out.append((entry, n, {"mode": kind, "paths": [list(leaf)]}))
    # Pairs: on one instance of each record, every two bounded leaves of different members.
    by_record = collections.defaultdict(list)
    for entry, kind in kinds:
        if entry.startswith("ents.") or kind == "typed":
            continue
        record, member = entry.split(".", 1)
        for n, path in live.get(entry, [])[:1]:
            by_record[(record, n, tuple(path[:-1]))].append(path)
    done = set()
    for (record, n, holder), paths in sorted(by_record.items()):
        if record in done or len(paths) < 2:
            continue
        done.add(record)
        doc = json.loads(blobs[n][1])
        leaves = [list(leaf) for p in paths for leaf, _ in list(numeric_leaves(at(doc, p),
                                                                              tuple(p)))[:2]]
        for i in range(len(leaves)):
            for j in range(i + 1, len(leaves)):
                if leaves[i][:len(holder) + 1] != leaves[j][:len(holder) + 1]:
                    out.append((f"{record} pair", n, {"mode": "pair",
                                                     "paths": [leaves[i], leaves[j]]}))
    out += column_pairs(blobs, live)
    out += carried_points(blobs, live) + calibration_pairs(blobs, live)
    return out + id_cases(blobs, live, kinds)


# ---- points a run carries, and the calibration members the board's members read ----

# A run's member naming the unit whose point the run moves or puts down: a rise and a ride, a
# charge, a step out of a tomb, a drag, a dash, a warp, a dismount, a tether.
CARRIERS = [("RerollRun", "id"), ("GuardRun", "guard"), ("TombRun", "monster"), ("Captive", "id"),
            ("ChainRun", "id"), ("WarpRun", "id"), ("DismountRun", "id"), ("TetherRun", "monster")]


def carried_points(blobs, live, instances=2):
    """The point of each unit a run carries, on up to `instances` saves where the run stands,
    along each axis at the edges load accepts while the run holds it."""
    out = []
    for record, member in CARRIERS:
        seen = set()
        for n, path in live.get(f"{record}.{member}", []):
            if n in seen or len(seen) == instances:
                continue
            doc = json.loads(blobs[n][1])
            unit = at(doc, path)
            if not isinstance(unit, dict) or not doc["ents"]["alive"][unit["index"]]:
                continue
            seen.add(n)
            for axis in ("x", "y"):
                out.append((f"{record}.{member} carrying ents.pos", n,
                            {"mode": "bound", "paths": [["ents", "pos", unit["index"], axis]]}))
    return out


# (a member of the snapshot's calibration, an entry whose next ticks read it): a push the knock's
# duration keeps, countdowns the tick takes off, speeds the multipliers made.
CALIB_READERS = [
    ("knock_duration_ms", "Straight.push"), ("knock_duration_ms", "ents.knock_rem"),
    ("knock_duration_ms", "ents.knock_ms"), ("tick_ms", "Straight.period"),
    ("tick_ms", "Attached.next_ms"), ("tick_ms", "ents.attack_ms"),
    ("projectile_speed_to_subtiles_per_tick", "Projectile.speed"),
    ("speed_to_subtiles_per_tick", "ents.speed"), ("max_pushback_length", "ents.push_target"),
]


def calibration_pairs(blobs, live):
    """Each calibration member with an entry that reads it, on the first save where the entry is
    live, both at the edges load accepts."""
    out = []
    for member, entry in CALIB_READERS:
        for n, path in live.get(entry, [])[:1]:
            doc = json.loads(blobs[n][1])
            for leaf, _ in list(numeric_leaves(at(doc, path), tuple(path)))[:2]:
                out.append((f"calib.{member}+{entry}", n,
                            {"mode": "pair", "paths": [["calib", member], list(leaf)]}))
    return out


# Columns one of which reads the other: a run and its length, a start and its reach.
PAIRED_COLUMNS = [
    ("ents.knock_rem", "ents.knock_ms"), ("ents.push_target", "ents.push_speed"),
    ("ents.death_slide_centre", "ents.death_slide_radius"),
    ("ents.death_slide_radius", "ents.death_slide_until"), ("ents.pos", "ents.route"),
    ("ents.pos", "ents.knock_rem"), ("ents.pos", "ents.dash_goal"),
    ("ents.seg_dir", "ents.move_frac"), ("ents.speed", "ents.seg_dir"),
    ("ents.attack_ms", "ents.attack_load_ms"), ("ents.spawn_ms", "ents.spawn_wave_left"),
    ("ents.pos", "ents.tunnel_dest"), ("ents.stomp_clock", "ents.speed"),
    ("ents.charge_progress", "ents.speed"), ("ents.attach_offset", "ents.pos"),
]


def column_pairs(blobs, live):
    out = []
    for a, b in PAIRED_COLUMNS:
        rows_a = {(n, p[2]): p for n, p in live.get(a, []) if len(p) > 2}
        for n, p in live.get(b, []):
            if len(p) > 2 and (n, p[2]) in rows_a:
                doc = json.loads(blobs[n][1])
                la = [list(x) for x, _ in numeric_leaves(at(doc, rows_a[(n, p[2])]),
                                                         tuple(rows_a[(n, p[2])]))][:2]
                lb = [list(x) for x, _ in numeric_leaves(at(doc, p), tuple(p))][:2]
                for x in la:
                    for y in lb:
                        out.append((f"{a}+{b[5:]}", n, {"mode": "pair", "paths": [x, y]}))
                break
    return out


# ---- id members pointed at each kind of unit ----
# An id member that names another unit is played pointed at a unit of each kind: a crown tower,
# a building, a troop other than the one it names, and a unit that another record holds. Its
# check either refuses the kind (a rule could not have made it) or the battle runs clean.

UNIT_KINDS = ("tower", "building", "troop", "held")


def is_unit_id(v):
    return isinstance(v, dict) and set(v) == {"index", "generation"}


def id_paths(doc):
    """The path of every id outside the entity table that names a live unit."""
    alive = doc["ents"]["alive"]
    out = []

    def walk(v, path):
        if is_unit_id(v):
            if v["index"] < len(alive) and alive[v["index"]]:
                out.append(path)
        elif isinstance(v, dict):
            for k, x in v.items():
                walk(x, path + (k,))
        elif isinstance(v, list):
            for i, x in enumerate(v):
                walk(x, path + (i,))

    for k, v in doc.items():
        if k not in ("ents", "calib"):
            walk(v, (k,))
    return out


def id_targets(doc, path):
    """{kind: id} of a live unit of each kind other than the one the member names; "held" is a
    unit another record of the save names."""
    ents = doc["ents"]
    named = at(doc, path)["index"]
    live = [i for i, a in enumerate(ents["alive"]) if a and i != named]
    pick = {"tower": lambda k: k in ("KingTower", "PrincessTower"),
            "building": lambda k: k == "Building", "troop": lambda k: k == "Troop"}
    out = {}
    for kind, want in pick.items():
        k = next((i for i in live if want(ents["kind"][i])), None)
        if k is not None:
            out[kind] = k
    # The towers' own list names every tower, and a crown tower is played as one already.
    held = [at(doc, p)["index"] for p in id_paths(doc)
            if p[0] != "towers" and p[:2] != tuple(path[:2])]
    k = next((i for i in held if i != named and ents["kind"][i] in ("Troop", "Building")), None)
    if k is not None:
        out["held"] = k
    return {kind: {"index": k, "generation": ents["generation"][k]} for kind, k in out.items()}


def id_cases(blobs, live, kinds):
    """(entry, seed index, plan) of each id entry on its first live instance, to be pointed at
    each kind of unit."""
    out = []
    for entry, kind in kinds:
        if kind == "typed" or entry.startswith("ents."):
            continue
        for n, path in live.get(entry, [])[:1]:
            if is_unit_id(at(json.loads(blobs[n][1]), path)):
                out.append((f"{entry} pointed", n, {"mode": "id", "paths": [list(path)]}))
    return out


def id_job(blob, entry, path, ticks, result):
    """Plays the member pointed at each kind of unit the save holds."""
    for kind, target in id_targets(json.loads(blob), path).items():
        res, text = edited_play(json.loads(blob), [(path, target)], ticks, entry)
        result(res, f"at a {kind}: {text}" if text else f"at a {kind}", [(path, target)])


# ---- the worker's part ----

def edited_play(doc, edits, ticks, name):
    """Loads the document with the edits (re-sealed) and plays it: the result and its text."""
    for path, value in edits:
        es.put(doc, path, value)
    notes = []
    try:
        b, refusal = es.try_load(doc)
        if b is None:
            return "refused", refusal
        es.play(b, ticks, random.Random(f"{name} {edits}"), lambda k, t: notes.append((k, t)))
    except es.Fault as e:
        notes.append(("fault", str(e)))
    except MemoryError as e:
        notes.append(("memory", f"MemoryError: {e}"))
    except BaseException as e:  # noqa: B036 - the fault is what this looks for
        notes.append(("fault", f"{type(e).__name__}: {e}"))
    if notes:
        return notes[0][0], notes[0][1][:400]
    return "ran", ""


def member_job(blobs, job, ticks, out):
    entry, n, plan = job
    blob = blobs[n][1]
    seed = blobs[n][0]

    def progress(what, value):
        out({"progress": what, "value": value})

    def result(res, text, edits):
        out({"result": res, "member": entry, "seed": seed, "path": plan["paths"],
             "value": [v for _, v in edits], "text": text})

    if plan["mode"] == "id":
        return id_job(blob, entry, plan["paths"][0], ticks, result)
    base = json.loads(blob)
    if plan["mode"] == "any":
        path = plan["paths"][0]
        for v in EXTREMES:
            progress("play", v)
            res, text = edited_play(json.loads(blob), [(path, v)], ticks, entry)
            result(res, text, [(path, v)])
        return
    edges = []
    for path in plan["paths"]:
        start = at(base, path)
        mine = []
        for up in (True, False):
            doc = json.loads(blob)
            try:
                mine.append(es.edge(doc, path, start, up, progress))
            except es.Fault as e:
                result("fault", str(e), [(path, at(doc, path))])
        # In a pair, a member already at an edge (no room past it) is played there too.
        keep = plan["mode"] == "pair" and start in mine
        edges.append((path, sorted(set(mine) - ({start} if not keep else set())) or [start]))
    if plan["mode"] == "bound":
        path, values = edges[0]
        for v in values:
            if v == at(base, path):
                result("no room", "", [(path, v)])
                continue
            progress("play", v)
            res, text = edited_play(json.loads(blob), [(path, v)], ticks, entry)
            result(res, text, [(path, v)])
        return
    (pa, va), (pb, vb) = edges
    for a in va:
        for b in vb:
            progress("play", [a, b])
            res, text = edited_play(json.loads(blob), [(pa, a), (pb, b)], ticks, entry)
            result(res, text, [(pa, a), (pb, b)])


def calib_job(job, ticks, out):
    """Begins the recipe (or a card's battle) under the overrides and plays it, loading each
    few steps' save into a fresh object of the same calibration."""
    entry, recipe, overrides = job
    seed = f"{recipe} under {overrides}"
    out({"progress": "play", "value": overrides})
    notes = []
    rs = {r[0]: (r[1], r[4] if len(r) > 4 else None) for r in recipes()}
    try:
        build, prefer = rs[recipe]
        try:
            try:
                ELIXIR[0] = [10000, 10000]
                b = build(overrides)
            except ValueError as e:
                if "elixir_milli" not in str(e):
                    raise
                ELIXIR[0] = None
                b = build(overrides)
        except ValueError as e:
            out({"result": "refused", "member": entry, "seed": seed, "path": recipe,
                 "value": overrides, "text": str(e)[:300]})
            return
        rng = random.Random(seed)
        live = played_under(b, overrides, ticks, rng, lambda k, t: notes.append((k, t)), prefer)
    except MemoryError as e:
        notes.append(("memory", f"MemoryError: {e}"))
    except BaseException as e:  # noqa: B036 - the fault is what this looks for
        notes.append(("fault", f"{type(e).__name__}: {e}"))
        live = None
    res, text = (notes[0][0], notes[0][1][:400]) if notes else ("ran", "")
    out({"result": res, "member": entry, "seed": seed, "path": recipe, "value": overrides,
         "text": text, "hash": live})


def played_under(b, overrides, ticks, rng, note, prefer=None):
    """Plays the battle with rounds of plays and presses, a frame each step and a save loaded
    into a fresh object of the same calibration every third; the last state hash."""
    for k in range(max(1, ticks // 10)):
        f = json.loads(b.state_json())
        if f["game_over"] or f["tick"] >= es.LAST_TICK - 10:
            break
        try:
            rows = b.step(play_round(b, rng, prefer=prefer), 10)
        except ValueError as e:
            note("step refused", str(e))
            break
        if any(r[1] != 0 for r in rows):
            note("step refused", f"check_deploy passed, step answered {rows}")
        if k % 3 == 2:
            c = Battle(None, SLOTS, calibration_overrides=overrides)
            try:
                c.load(b.save())
            except ValueError as e:
                note("save refused", f"at tick {f['tick'] + 10}: {e}")
                break
    return b.state_hash()


def run_job(blobs, job, ticks, out):
    if isinstance(job[1], int):  # a member case names its save; a calibration case, a recipe
        member_job(blobs, job, ticks, out)
    else:
        calib_job(job, ticks, out)


def worker(seed_file, ticks, memory):
    runner.serve(seed_file, memory,
                 lambda blobs, job, out: run_job(blobs, job, ticks, out))


def run_pool(blobs, jobs, workers, ticks, memory, timeout, report=None):
    return runner.run_pool("sweeps.member", blobs, jobs, workers, ticks, memory, timeout, report,
                           prefix="member_sweep")


FAILURES = runner.FAILURES


# ---- calibration ----

def numeric_calibration():
    """(entry, shipped value) of each integer calibration entry the engine reads."""
    out = []
    for section, items in LEDGER.items():
        if not isinstance(items, dict):
            continue
        for key, e in items.items():
            if (isinstance(e, dict) and isinstance(e.get("value"), int)
                    and not isinstance(e["value"], bool)
                    and not e.get("engine", "").startswith("Not read")):
                out.append((f"{section}.{key}", e["value"]))
    return out


def door_accepts(entry, value):
    try:
        Battle(None, SLOTS, calibration_overrides={entry: json.dumps(value)}).reset(
            seed=0, decks=[[IDS[n] for n in es.FILLER]] * 2, shuffle=0, start_tick=START,
            elixir_milli=None, tower_hp=None, spawns=[])
        return True
    except ValueError:
        return False


def calibration_edges(entry, shipped):
    """The lowest and the highest value construction and reset accept, from the shipped one."""
    out = []
    for far in (-(2**31), 2**31 - 1):
        good, bad = shipped, None
        for probe in (far, far // 2**16, far // 2**24, far // 2**28, far // 2**30):
            if (probe > good) if far > 0 else (probe < good):
                if door_accepts(entry, probe):
                    good = probe
                    break
                bad = probe
        if bad is not None:
            while abs(bad - good) > 1:
                mid = (good + bad) // 2
                if door_accepts(entry, mid):
                    good = mid
                else:
                    bad = mid
        out.append(good)
    return out


# Entries whose accepted edge costs more than a sweep can pay, and the value played instead: every
# separation iteration runs the whole contact pass, so a crowd's tick at the top count takes
# minutes, as the guide says.
PLAYED_INSTEAD = {"collision.SEPARATION_ITERATIONS": (None, 1000)}


def calibration_jobs(edges, rs, pairs, rng):
    """(entry, recipe, overrides): each entry's edges alone on every recipe, and random pairs
    of entries at their edges on a recipe each."""
    out = [("shipped", r[0], {}) for r in rs]
    for entry, (lo, hi, shipped) in sorted(edges.items()):
        for v in sorted({lo, hi} - {shipped}):
            for r in rs:
                out.append((entry, r[0], {entry: json.dumps(v)}))
    names = sorted(edges)
    for _ in range(pairs):
        a, b = rng.sample(names, 2)
        o = {a: json.dumps(rng.choice(edges[a][:2])), b: json.dumps(rng.choice(edges[b][:2]))}
        out.append((f"{a}+{b}", rng.choice(rs)[0], o))
    return out


def calibration_table(edges, cal):
    """{entry: [its edges, recipes where an edge changes the battle, battles, faults, closure
    breaks, refused at the door]}: an entry is live where one of its edges plays a recipe to
    another state than the shipped calibration does."""
    shipped = {r["path"]: r.get("hash") for r in cal if r["member"] == "shipped"}
    table = {e: [list(edges[e][:2]), set(), 0, 0, 0, 0] for e in edges}
    for r in cal:
        e = r["member"]
        if e not in table:
            continue
        row = table[e]
        row[2] += 1
        if r.get("hash") is not None and r["hash"] != shipped.get(r["path"]):
            row[1].add(r["path"])
        row[3] += r["result"] in ("fault", "crash", "memory", "hung")
        row[4] += r["result"] == "save refused"
        row[5] += r["result"] == "refused"
    return table


def cards_on_board(blobs):
    """The catalogue rows the saves hold on the board: as units, their sources, spells, or a
    side's last play."""
    seen = set()
    for _, blob in blobs:
        doc = json.loads(blob)
        ents = doc["ents"]
        for i, a in enumerate(ents["alive"]):
            if a:
                seen.add(ents["card"][i])
                if ents["source"][i] is not None:
                    seen.add(ents["source"][i])
        seen |= {sp["card"] for sp in doc["spells"]}
        # A spell that strikes on its landing tick leaves nothing standing: its play is seen.
        seen |= {p["last_played"] for p in doc["players"] if p.get("last_played") is not None}
    # A variant card is played as the form its elixir picks: the board holds that form's row.
    for i, r in BY_ID.items():
        if r["variants"] and any(v[1] in seen for v in r["variants"]):
            seen.add(i)
    return seen


# ---- the parent ----

def coverage(kinds, live_by_entry, records):
    """{entry: [live seeds, edges played, faults, closure breaks, refused at load]}."""
    table = {e: [len({n for n, _ in live_by_entry.get(e, [])}), 0, 0, 0] for e, _ in kinds}
    for r in records:
        names = [r["member"]]
        if r["member"].endswith(" pair") or "+" in r["member"]:
            names = []
        for e in names:
            if e not in table:
                continue
            if r["result"] not in ("refused", "no room"):
                table[e][1] += 1
            if r["result"] in ("fault", "crash", "memory", "hung"):
                table[e][2] += 1
            if r["result"] == "save refused":
                table[e][3] += 1
    return table


def main():
    ap = runner.arguments(__doc__, workers=6, instances=2, timeout=120.0)
    ap.add_argument("--part", default="all", choices=("members", "calibration", "all",
                                                       "liveness", "holds"))
    ap.add_argument("--pairs", type=int, default=200, help="random calibration pairs")
    ap.add_argument("--only", help="a regular expression the entries must match")
    args = ap.parse_args()
    if args.worker:
        worker(args.worker, args.ticks, args.memory)
        return 0
    if args.part == "holds":
        return hold_table()
    t0 = time.time()
    rs = recipes()
    kinds = entries()
    blobs, live = seed_saves(rs, args.workers)
    print(f"{len(rs)} recipes, {len(blobs)} saves, built in {time.time() - t0:.0f} s", flush=True)
    unlive = [e for e, _ in kinds if e not in live and e not in NEVER_LIVE]
    # A reason is a claim the recipes can disprove.
    disproven = sorted(e for e in NEVER_LIVE if e in live)
    records = []
    report = lambda text: print(text, file=sys.stderr, flush=True)  # noqa: E731
    if args.part in ("members", "all"):
        jobs = cases(blobs, live, kinds, args.instances)
        if args.only:
            jobs = [j for j in jobs if re.search(args.only, j[0])]
        print(f"{len(jobs)} member cases", flush=True)
        records += run_pool(blobs, jobs, args.workers, args.ticks, args.memory, args.timeout,
                            report)
    cal = []
    if args.part in ("calibration", "all"):
        edges = {}
        for entry, shipped in numeric_calibration():
            if args.only and not re.search(args.only, entry):
                continue
            lo, hi = calibration_edges(entry, shipped)
            instead = PLAYED_INSTEAD.get(entry, (None, None))
            edges[entry] = (instead[0] or lo, instead[1] or hi, shipped)
        print("calibration edges: " + json.dumps(edges), flush=True)
        jobs = calibration_jobs(edges, rs, args.pairs, random.Random(77))
        print(f"{len(jobs)} calibration battles", flush=True)
        cal = run_pool(blobs, jobs, args.workers, args.ticks, args.memory, args.timeout,
                       report)
        records += cal
    if args.records:
        with open(args.records, "w", encoding="utf-8") as f:
            f.writelines(json.dumps(r) + "\n" for r in records)
    if cal:
        ct = calibration_table(edges, cal)
        print(f"{'calibration entry':48} {'edges':>24} {'live in':>7} {'battles':>7} result")
        for e, (ends, changed, n, faults, breaks, door) in sorted(ct.items()):
            res = (f"{faults} faults, {breaks} closure breaks" if faults or breaks else "clean")
            print(f"{e:48} {str(ends):>24} {len(changed):7} {n:7} {res}"
                  + (f", {door} refused at the door" if door else ""))
    missing = sorted(BY_ID[i]["name"] for i in set(PLAYABLE) - cards_on_board(blobs))
    print(f"cards never on the board: {missing}")
    table = coverage(kinds, live, records)
    print(f"{'entry':48} {'kind':6} {'live':>5} {'played':>7} result")
    for e, kind in kinds:
        seeds_live, played, faults, breaks = table[e]
        res = ("never live: " + NEVER_LIVE[e] if e in NEVER_LIVE else
               "NOT LIVE" if not seeds_live else
               "typed" if kind == "typed" else
               f"{faults} faults, {breaks} closure breaks" if faults or breaks else "clean")
        print(f"{e:48} {kind:6} {seeds_live:5} {played:7} {res}")
    failures = [r for r in records if r["result"] in FAILURES]
    counts = collections.Counter(r["result"] for r in records)
    summary = {"entries": len(kinds), "live": sum(1 for e, _ in kinds if table[e][0]),
               "never live (listed)": sum(1 for e, _ in kinds if e in NEVER_LIVE),
               "not live": len(unlive), "disproven": len(disproven), "cases": len(records),
               "ran": counts["ran"],
               "refused by load": counts["refused"],
               "internal faults": counts["fault"], "crashes": counts["crash"],
               "memory": counts["memory"], "hung": counts["hung"],
               "closure breaks": counts["save refused"], "step refused": counts["step refused"],
               "calibration battles": len(cal),
               "calibration refused at the door": sum(r["result"] == "refused" for r in cal)}
    print(json.dumps(summary))
    for e in unlive:
        print(f"not live: {e}")
    for e in disproven:
        print(f"listed as never live, and live: {e}")
    by = collections.defaultdict(list)
    for r in failures:
        by[r["member"]].append(r)
    for m in sorted(by):
        print(f"{m}: {len(by[m])}")
        for r in by[m][:3]:
            print(f"  {r['result']}: {r['value']} at {r['path']} in {r['seed']}: {r['text']}")
    print(f"done in {time.time() - t0:.0f} s")
    return 1 if failures or unlive or disproven else 0


if __name__ == "__main__":
    sys.exit(main())
