"""Every law alternative run with the cards it changes.

The alternatives are every non-shipped variant of every law of the ledger, the ledger's models and
counts that copy_sweep varies, and the non-default strategy arguments. The recipes are those of
sweeps.law_recipes: each card played in a few standard ways.

`--search`, on the plain module, plays every recipe under the shipped laws and under each
alternative, and keeps for each alternative the recipes whose hash trajectory it changes (the
cards fewest alternatives change first). An alternative that changes none is searched again under
each context (an alternative of the law that gates its readers, a calibration value at which its
branch parts, a path or push model, a strategy argument) that decides whether its readers run; one
the ledger refuses alone is tried together with a companion alternative of the laws the refusal
names. The found recipes go to sweeps/law_coverage.json, with the source files that read each law:

    PYTHONPATH=build/ci:tools nice python3 -m sweeps.law --search --jobs 6

`--law`, `--not-live`, `--template` and `--context-law` narrow a search (the file keeps the other
alternatives as they stand), e.g. after a new template, for the alternatives no recipe made live:

    PYTHONPATH=build/ci:tools nice python3 -m sweeps.law --search --not-live --template centre \
        --context-law match.TICK_ORDER

Without `--search`, on the check module, each alternative's recipes run under each tick order,
with the card at the lowest level of its rarity, one between and the highest, and with the sides
swapped (the mirrored side: Red plays what Blue played, every point reflected); where all its
recipes are staged, the skirmishes of their cards run too (ordinary play). Each runs in single
ticks, a save/load copy stepping beside the battle every few ticks, and beside the same battle
without the alternative to tell whether it is live there:

    PYTHONPATH=build/ci/check:tools nice python3 -m sweeps.law --jobs 6

It prints the coverage table (law, alternative, ticks, faults, the battles where it is live and
those of ordinary play among them, live, recipes), each fault and the alternatives live in fewer
than three battles, and exits with 1 on a fault, an error, an alternative that no recipe makes
live and that `NEVER_LIVE` does not explain, or one live in fewer than three battles that `FEW`
does not. tests/py/test_law_sweep.py runs a sample. The recipes' play under
the shipped laws and under the alternatives found is pinned by sweeps.digests, which a search
that finds other recipes moves.
"""

import argparse
import hashlib
import itertools
import json
import multiprocessing
import os
import pathlib
import re
import sys
import time

from skirmosim import Battle

from . import law_recipes as lr
from .copies import OTHER_VALUES
from .ledger_laws import law_alternatives

ROOT = pathlib.Path(__file__).resolve().parents[2]
COVERAGE_FILE = pathlib.Path(__file__).with_name("law_coverage.json")
REGENERATE = "PYTHONPATH=build/ci:tools nice python3 -m sweeps.law --search --jobs 6"
TICK_ORDER = "match.TICK_ORDER"
# The search compares the battle's hash every few ticks.
SEARCH_EVERY = 10
# The templates an alternative is searched with again under each context.
CONTEXT_TEMPLATES = ("meet", "crowd")
# Ticks between the save/load copies of the check run.
COPY_EVERY = 20
# The templates of ordinary play, a deck of the card and seven drawn from the roster a side played
# now and then at drawn points; and the mark of a run of one that an alternative's recipes lack.
PLAY_TEMPLATES = ("skirmish1", "skirmish2", "skirmish3", "skirmish4")
PLAY = "ordinary play"
# The mark of a run of a recipe with its sides swapped (sweeps.law_recipes.begun).
MIRRORED = "mirrored side"
# Enough live recipes to choose from: an alternative that changes every battle stops there.
ENOUGH = 24

# The non-default values of the constructor's strategy arguments (the first value each documents
# is the calibration's own).
STRATEGIES = {
    "path_search": ["trace_fitted_astar"],
    "ground_y_clamp": ["deploy_column_range_own_frame", "none"],
    "ground_deploy_point": ["none"],
    "death_spawn_pushback": ["not_read"],
    "tap_snap": ["none"],
}

# The models that choose which readers of other laws run.
# The tick order too: some readers run only in the order that strikes one unit at a time.
MODELS = ("pathfinding.ALGORITHM", "collision.PUSH_MODEL", "collision.BUILDING_FOOTPRINT_MODEL",
          "arg path_search", TICK_ORDER)
# Laws whose readers all ask first for an alternative of another law: such a law is searched under
# that law's alternatives before the models, each with the context its own row was found under.
GATES = {
    # A doomed unit is a static body, whose kamikaze and knocked kinds these rule, only under the
    # doomed-static view of dying units.
    "movement.KAMIKAZE_DEATH_CONTACT": "movement.DYING_UNIT_VISIBILITY",
    "movement.KNOCKED_DOOMED_AVOIDANCE": "movement.DYING_UNIT_VISIBILITY",
    "movement.DOOMED_OWN_UPDATE": "movement.DYING_UNIT_VISIBILITY",
    # The held unit's waypoint test runs only while it turns toward its waypoint.
    "movement.HELD_WAYPOINT_TEST": "movement.HELD_FACING",
    # Receding troops are marked only where the chase drops a target growing away.
    "targeting.CHASE_RESCAN_PASS_OVER": "targeting.CHASE_DROP_WALKING_AWAY",
    # A unit counts as in a slap flight only where the flight makes it airborne.
    "targeting.SLAP_FLIGHT_SIGHT_HOLD": "targeting.SLAP_FLIGHT_TARGETABILITY",
    # The combo step's offset is held only where a combo's ladder is armed at its hit.
    "knockback.COMBO_STEP_OFFSET": "knockback.COMBO_PUSHBACK",
    # The range unit is read only off the shipped accumulator, which counts thousandths.
    "charge.CHARGE_RANGE_UNIT": "charge.ACCUMULATOR",
    # Under the shipped retarget progress a windup that the resume would carry is kept anyway.
    "status.RESUME_RETARGET_WINDUP": "combat.RETARGET_PROGRESS",
    # A spectral unit steps among its parents' blockers only in a first update of its own.
    "spawner.SPECTRAL_PARENT_BLOCKER": "spawner.SPECTRAL_FIRST_UPDATE",
    # A pressed tomb's spawns step apart from the rest on the board as the tick began, which is
    # noted only where a combo's ladder is armed at its hit.
    "spawner.TOMB_PRESS_SPAWN_FIRST_UPDATE": "knockback.COMBO_PUSHBACK",
    # A death blow leaves victims for the same reap only where it lands on the death tick.
    "combat.DEATH_BLOW_VICTIM_REAP": "combat.DEATH_DAMAGE_TICK",
    # A unit an action makes (the one with a deploy projectile is the hero prince's mount) reads
    # it only where its release waits for the Spawn phase.
    "combat.DEPLOY_PROJECTILE": "spawner.RELEASE_TIMING",
    # The far shot is chosen beyond its range and both radii, a tile past where its target is held
    # (the range, half a tile and both radii): only by the centre distance is a target of a radius
    # above half a tile held there.
    "combat.FAR_SHOT_SELECT_MOMENT": "combat.ATTACK_SELECT_RANGE",
}
CONTEXT_LAWS = MODELS + tuple(dict.fromkeys(GATES.values()))
# Laws whose alternatives part from the shipped law only at a calibration value other than the
# shipped one: searched beside it after the gates, before the models.
CALIBRATIONS = {
    # Every shipped schedule's delay is a whole number of 50 ms ticks, and of 40 ms ones not.
    "actions.SUB_TICK_DELAY_ROUNDING": {"calibration_overrides": {"time.TICK_MS": "40"}},
}

# Alternatives that no battle of the shipped data can tell from the shipped law, and why.
NO_SLIDE = "no card of the shipped roster asks for the death spawns' ring slide"
# The unit rows take their MultipleProjectiles and MultipleTargets from the units' raw game
# columns, and the spell and death-bomb rows take 1.
NO_RAW = "no unit of the shipped data carries raw game columns, so every row's {} is 1"
NO_COLUMN = "no row of the shipped data has {}, so the reader's branch never runs"
NO_BUFF_SPAWN = "no buff of the shipped data has a death_spawn, so no buff puts a unit down"
# A death's fuse comes only from a death area that puts a bottle down.
NO_DEATH_FUSE = ("the shipped death areas (HealArea, Rage, the hero monster's skeletons) put no "
                 "bottle down, so no death leaves a fuse")
# A ram's swing is barred while a ladder runs, so it lands on one only where its own attack pushback
# arms it.
NO_RECOIL = ("a ram recoils only on the ladder its own attack pushback arms, and no row of the "
             "shipped data has attack_pushback_milli")
NO_TAGGED_TROOP = ("the one row tagged avoidance_as_obstacle (PhoenixEgg) is a building, which "
                   "avoidance takes as a static obstacle anyway and which takes no step")
# Equal keys of the search need equal steps; the orthogonal and the diagonal neighbours keep their
# order within each group under either law.
NO_STEP_TIE = ("the shipped path costs (5, 8, 50) make no orthogonal step equal to a diagonal one "
               "(7, 11, 70), so no two neighbours that the laws order apart tie")
NO_OTHER_TRAVELLER = ("it refuses only the cards that travel under ground (Miner and GoblinDrill, "
                      "the rows with spawn_pathfind), which then play no recipe")
# Only the collisions column stops a straight shot on a hit; the delay column holds it back.
NO_COLLISION_COLUMNS = ("no row of the shipped data has random_delay_ms, check_collisions or "
                        "projectile_start_extra_radius_milli, and every row's MultipleProjectiles "
                        "is 1, so a shot that reads those columns flies as one that does not")
NO_HOMING_START = ("only a homing shot's launch point is left unclamped, and the only rows with a "
                   "projectile start radius (Bowler_hero and its BowlerHero_Siege) shoot shots "
                   "that do not home")
# A strike series aims at its area's centre only where the area's projectile releases units.
NO_CENTRE_STRIKE = ("no area of the shipped data has a projectile that releases units "
                    "(Lightning's, the only one, strikes its biggest targets), so no strike aims "
                    "at an area's centre")
NO_ZERO_FUSE = ("no area of the shipped data puts another down at once: Zap_EV1 echoes after "
                "1000 ms, TriWizards_Deploy's areas follow after 300 ms, a bottle's fuse is its "
                "deploy time of 500 ms")
# Every spawner row (Witch, DarkWitch, BarbarianHut, Tombstone, GoblinPartyHut, GoblinDrill,
# PhoenixEgg and their forms) has a start time.
NO_STARTLESS_SPAWNER = ("every spawner row of the shipped data has start_time_ms, so no first wave "
                        "waits a pause instead")
# With no spawn_angle_shift_deg the ring starts at 0 degrees, and the shipped rings of 2 and 4 fall
# on whole quarters, where the rounded and the measured offsets of a radius of whole millitiles are
# the same point.
SAME_RING = ("no row of the shipped data has spawn_angle_shift_deg, and every spawner ring has 2 "
             "or 4 units: their points fall on whole quarters, where the rounded and the measured "
             "offsets agree")
# The riders are RamRider and SpearGoblinGiant.
NO_RIDER_DEATH_SPAWN = ("no rider of the shipped data has a death_spawn, so no death spawn is "
                        "placed from a mount")
# The tomb's ring of 1,000 lies within the tomb's own reach, so the tomb is one neighbour of each
# unit it emits and pushes it by the cut of 150: a second neighbour makes two.
TOMB_PUSHES = ("a hero tomb's emitted units come out on its ring, inside the tomb's reach: the "
               "tomb alone pushes each by 150, so no push of 1 from one neighbour comes")
# A direct hit's buff is read only where the attack lands at once: a row without a shot, or a
# chosen melee attack.
NO_DIRECT_BUFF = ("every row with an attack buff (IceWizard, IceSpirits and its evolved form, "
                  "VoltSpirit, Snowball, RamRider by their shot's TargetBuff; VoltWizard, "
                  "MiniArcwagons, WitchMother by BuffOnDamage) lands it by a shot, and the chosen "
                  "melee attacks (ThreeFusiliers and its riders) carry none")
NEVER_LIVE = {
    ("spawner.HERO_TOMB_EMISSION_NUDGE", '"client15535_right_one"'): TOMB_PUSHES,
    ("spawner.FIRST_WAVE", '"first_wave_after_one_pause"'): NO_STARTLESS_SPAWNER,
    ("spawner.SPAWN_POINT", '"client16402_measured"'): SAME_RING,
    ("rider.DISMOUNT_POINT", '"rider_position"'): NO_RIDER_DEATH_SPAWN,
    ("spells.AREA_PROJECTILE_IGNORE_BUILDINGS", '"area_row"'): NO_CENTRE_STRIKE,
    ("spells.STRIKE_DUE", '"clock_below_zero"'): NO_CENTRE_STRIKE,
    ("spells.AREA_SPAWNED_AREA_START", '"with_parent"'): NO_ZERO_FUSE,
    ("spells.CHILD_AREA_BIRTH", '"with_parent"'):
        NO_COLUMN.format("a pulsing area effect with spawn_area_effect_object"),
    # A buff takes a source, a capped time or a pulse timed from its area only from these columns,
    # so the release of a buff that outlives its area finds none.
    ("status.AREA_BUFF_SOURCE_BINDING", '"not_read"'):
        NO_COLUMN.format("cap_buff_time_to_area_effect_time, hit_tick_from_source or "
                         "controlled_by_parent"),
    # The floor of 1 acts only where the reduced product falls below 100.
    ("status.DAMAGE_REDUCTION", '"truncated_no_floor"'):
        "no hit of the shipped data comes to 1 or 2 on a unit under a damage reduction (30, 60 or "
        "65 %): the least a troop takes is a Tornado pulse of 5, a crown tower a share of 3",
    ("status.BUFF_PULSE_AMOUNT", '"per_second_times_frequency"'):
        "every shipped buff's hit_frequency_ms divides 1000 and makes a whole amount a pulse, so "
        "scaling by the level before or after the frequency truncates alike",
    ("combat.DIRECT_HIT_BUFF_COUNTDOWN", '"client15535_landing_tick"'): NO_DIRECT_BUFF,
    ("spells.DEATH_FUSE_START", '"next_tick"'): NO_DEATH_FUSE,
    ("arg death_spawn_pushback", "not_read"): NO_SLIDE,
    ("spawner.DEATH_SPAWN_PUSHBACK", '"not_read"'): NO_SLIDE,
    # The slide's birth, stop, aim and route are read only for a unit on the ring slide.
    ("spawner.DEATH_SLIDE_AIM", '"current_ray"'): NO_SLIDE,
    ("spawner.DEATH_SLIDE_BIRTH", '"sine_table"'): NO_SLIDE,
    ("spawner.DEATH_SLIDE_STOP", '"on_reach"'): NO_SLIDE,
    ("spawner.DEATH_SPAWN_ROUTE", '"slide_end"'): NO_SLIDE,
    ("spawner.DEATH_SPAWN_SEGMENT", '"refrozen"'): NO_SLIDE,
    ("combat.MULTIPLE_PROJECTILES", '"one"'): NO_RAW.format("MultipleProjectiles"),
    ("combat.MULTIPLE_TARGETS", '"not_read"'): NO_RAW.format("MultipleTargets"),
    ("knockback.ATTACK_PUSHBACK", '"none"'): NO_COLUMN.format("attack_pushback_milli"),
    ("knockback.DEATH_PUSHBACK", '"not_read"'): NO_COLUMN.format("death_pushback_milli"),
    ("knockback.DEATH_PUSHBACK", '"every_death_bomb_ladder"'):
        NO_COLUMN.format("death_pushback_milli"),
    ("knockback.TROOP_DEATH_PUSHBACK", '"client15535_ladder"'):
        NO_COLUMN.format("death_pushback_milli"),
    ("spawner.DEATH_SPAWN_PROJECTILE", '"client_projectile"'):
        NO_COLUMN.format("death_spawn_projectile"),
    ("status.BUFF_DEATH_SPAWN_DEPLOY_TIME", '"zero"'): NO_BUFF_SPAWN,
    ("status.APPLY_BUFF_BEFORE_DAMAGE", '"survivors_only"'): NO_BUFF_SPAWN,
    ("status.BUFF_DEATH_SPAWN_LEVEL", '"victim_level"'): NO_BUFF_SPAWN,
    ("status.BUFF_DEATH_SPAWN_POINT", '"death_position"'): NO_BUFF_SPAWN,
    # The wait reads a unit's stagger time, which only those columns set.
    ("formation.STAGGER_WAIT", '"deploying"'):
        NO_COLUMN.format("summon_deploy_delay_ms or summon_deploy_delay_second_ms"),
    ("formation.DEPLOY_STAGGER", '"none"'):
        NO_COLUMN.format("summon_deploy_delay_ms or summon_deploy_delay_second_ms"),
    ("formation.LINE_LANE", '"client15535_line_centre"'): NO_COLUMN.format("summon_width_milli"),
    ("formation.LINE_CENTRE_SEARCH", '"client15535_interleaved_first_ring"'):
        NO_COLUMN.format("summon_width_milli"),
    ("formation.LINE_FRAME", '"client15535_y_reflection"'): NO_COLUMN.format("summon_width_milli"),
    # A unit waits staggered only where its formation's row has a deploy delay.
    ("movement.WAITING_HEADING", '"kept"'):
        NO_COLUMN.format("summon_deploy_delay_ms or summon_deploy_delay_second_ms"),
    ("movement.WAITING_HEADING", '"zeroed"'):
        NO_COLUMN.format("summon_deploy_delay_ms or summon_deploy_delay_second_ms"),
    ("pathfinding.HELD_PRESS_ROUTE", '"client15535_replanned"'):
        NO_COLUMN.format("an ability with a cast time (cast_ms above 0)"),
    ("knockback.RECOIL_ROUTE", '"client15535_replanned"'): NO_RECOIL,
    ("movement.AVOIDANCE_OBSTACLE_TAG", '"client15535_unpushed_obstacle"'): NO_TAGGED_TROOP,
    ("pathfinding.TIE_BREAK", '"diag_first"'): NO_STEP_TIE,
    ("movement.SPAWN_PATHFIND_STATES", '"not_modelled"'): NO_OTHER_TRAVELLER,
    ("combat.HELD_SHOT_TEST", '"client15535_untested"'): NO_COLUMN.format("check_collisions"),
    ("combat.STRAIGHT_SHOT_BUILDING_REACH", '"circle"'): NO_COLUMN.format("check_collisions"),
    ("combat.RANDOM_DELAY_STREAM", '"engine_own"'): NO_COLUMN.format("random_delay_ms"),
    ("combat.PROJECTILE_COLLISIONS", '"not_read"'): NO_COLLISION_COLUMNS,
    ("combat.LAUNCH_PAST_TARGET", '"client15535_homing_unclamped"'): NO_HOMING_START,
}

# Alternatives live in fewer than three battles of the check run, and why no more exist. Other
# seeds make no more: no recipe plays a card that draws from the battle's stream, so a recipe plays
# alike under every seed.
FEW = {
    # At tick 151 of the ranked crowd one boulder kills Red's Valkyrie, left at 96 hitpoints, and
    # knocks Red's Bowler back, beside Red's Giant on its way to the bridge.
    ("movement.KNOCKED_DOOMED_AVOIDANCE", '"client15535_knocked_mover"'):
        "a unit knocked back as it dies meets a walker only in the ranked crowd, where Blue's "
        "Bowler, its side below Red's, rolls a boulder through Red's Valkyrie beside Red's Giant; "
        "with both Bowlers at one level, or the sides mirrored (Red's side the lower), the kill "
        "and the walker do not meet, and under the order that moves before it strikes the "
        "avoidance has run before the boulder lands",
}


def overridden(law, text):
    return {"calibration_overrides": {law: text}}


def alternatives():
    """Every alternative as (law, alternative text, constructor arguments)."""
    laws = law_alternatives()
    out = [(law, t, overridden(law, t)) for law, texts in laws for t in texts]
    out += [(law, json.dumps(v), overridden(law, json.dumps(v)))
            for law, values in OTHER_VALUES.items() if law not in dict(laws) for v in values]
    out += [(f"arg {arg}", v, {arg: v}) for arg, values in STRATEGIES.items() for v in values]
    return out


# Set by the command line: the templates of a narrowed search, and its context laws.
SEARCH_TEMPLATES = lr.TEMPLATES
SEARCH_MODELS = CONTEXT_LAWS


def contexts(law):
    """The contexts under which the law's readers run: the alternatives of the law that gates it,
    each as its row of the coverage file was found and then alone (the context of its row may bar
    the gated readers, as a tick order does the first updates), the calibration it needs, then the
    models and strategy arguments."""
    gate = GATES.get(law)
    rows = {(r["law"], r["alternative"]): r for r in load_rows()} if gate in SEARCH_MODELS else {}
    gated = []
    for n, t, k in alternatives():
        if n != gate:
            continue
        found = merged(rows[(n, t)]["context"], rows[(n, t)]["kwargs"]) if (n, t) in rows else k
        gated += [found] if found == k else [found, k]
    gated += [CALIBRATIONS[law]] if law in CALIBRATIONS else []
    return gated + [kwargs for n, _, kwargs in alternatives() if n in SEARCH_MODELS and n in MODELS]


def merged(*kwargs):
    """Constructor arguments together, the overrides joined."""
    out, laws = {}, {}
    for k in kwargs:
        laws.update(k.get("calibration_overrides", {}))
        out.update({n: v for n, v in k.items() if n != "calibration_overrides"})
    if laws:
        out["calibration_overrides"] = laws
    return out


def tick_orders():
    """The tick orders as override texts, the shipped one as None."""
    return [None] + dict(law_alternatives())[TICK_ORDER]


def ordered(kwargs, order):
    """The constructor arguments under a tick order; an alternative of the order itself keeps its
    own."""
    if order is None or TICK_ORDER in kwargs.get("calibration_overrides", {}):
        return kwargs
    return merged(kwargs, overridden(TICK_ORDER, order))


def refusal(kwargs):
    """The constructor's refusal of the arguments, or None."""
    try:
        Battle(None, lr.SLOTS, **kwargs)
    except ValueError as e:
        return str(e)
    return None


def named_laws(text):
    return re.findall(r"\b([a-z]+\.[A-Z][A-Z0-9_]+)\b", text or "")


def companions(law, kwargs):
    """The alternatives of other laws with which the ledger takes the alternative, one at a time
    for the first other law each refusal names; None where there are none."""
    context = {}
    for _ in range(6):
        text = refusal(merged(context, kwargs))
        if text is None:
            return context
        laws = [n for n in named_laws(text)
                if n != law and n not in context.get("calibration_overrides", {})]
        if not laws:
            return None
        for n, _, k in alternatives():
            after = [m for m in named_laws(refusal(merged(context, k, kwargs))) if m != law]
            if n == laws[0] and after[:1] != laws[:1]:
                context = merged(context, k)
                break
        else:
            return None
    return None


def law_members():
    """Each ledger key's Calib member, from the law table's rows."""
    out = {}
    for path in sorted((ROOT / "src" / "ledger").glob("laws_*.def")):
        text = re.sub(r"//[^\n]*", "", path.read_text(encoding="utf-8"))
        for m in re.finditer(r'\bLAW\(\s*\w+,\s*(\w+),\s*\w+,\s*\w+,\s*\(\s*"(\w+)",\s*"(\w+)"',
                             text):
            out[f"{m.group(2)}.{m.group(3)}"] = m.group(1)
    return out


def readers(members):
    """Each ledger key's reading files under src/, outside the ledger and the snapshot pins."""
    texts = {}
    for path in sorted((ROOT / "src").rglob("*")):
        rel = path.relative_to(ROOT / "src").as_posix()
        if path.suffix in (".cpp", ".hpp") and not rel.startswith("ledger/") \
                and not rel.endswith("_pins.cpp"):
            texts[rel] = path.read_text(encoding="utf-8")
    return {law: [f for f, t in texts.items() if re.search(rf"\b{member}\b", t)]
            for law, member in members.items()}


# What a save holds of the battle's configuration rather than its state. The state hash feeds
# some of it (the models, some laws), so by the hash a law whose value it feeds would part every
# battle from its start, its readers run or not.
CONFIGURATION = ("cards_fingerprint", "arena_fingerprint", "calib", "path_model", "push_model",
                 "footprint_model", "tower_sight_reading", "state_hash")


def state_key(b):
    """A digest of the battle's state without its configuration: what tells whether a law's
    readers changed the battle."""
    doc = json.loads(b.save())
    for k in CONFIGURATION:
        doc.pop(k, None)
    return hashlib.blake2b(json.dumps(doc, sort_keys=True).encode(), digest_size=8).hexdigest()


# The search.

def trajectory(recipe, kwargs, key=state_key, answers=None, level=None, mirrored=False):
    """The recipe's state keys (or what `key` reads of the battle) every SEARCH_EVERY ticks, its
    quiet ticks batched, the answers of its steps added to `answers` where it is a list (its card
    at `level`, where given; its sides swapped, where `mirrored`); None where it cannot be
    played."""
    started = lr.begun(recipe, kwargs, level, mirrored)
    if started is None:
        return None
    b, events = started
    ticks = lr.TICKS[recipe[0]]
    marks = sorted(set(lr.stops(recipe)) | set(range(0, ticks + 1, SEARCH_EVERY)) | {ticks})
    hashes = []
    for tick, stop in zip(marks, marks[1:]):
        rows = b.step(lr.commands_at(b, events, tick), 1)
        if answers is not None:
            answers.append(rows)
        if stop - tick > 1:
            b.step([], stop - tick - 1)
        if stop % SEARCH_EVERY == 0 or stop == ticks:
            hashes.append(key(b))
    return hashes


_baselines = {}


def baseline(recipe, context):
    key = (recipe, json.dumps(context, sort_keys=True))
    if key not in _baselines:
        _baselines[key] = trajectory(recipe, context)
    return _baselines[key]


def live_recipes(kwargs, context, templates=lr.TEMPLATES):
    """The names of the recipes whose trajectory the arguments change over the context, the first
    ENOUGH of them."""
    live = []
    for r in lr.recipes():
        if r[0] not in templates:
            continue
        base = baseline(r, context)
        if base is None:
            continue
        got = trajectory(r, merged(context, kwargs))
        if got is not None and got != base:
            live.append(lr.name_of(r))
            if len(live) == ENOUGH:
                break
    return live


def search_one(alt):
    """(alternative, its constructor arguments, context, live recipe names, refusal): the recipes
    that the alternative changes over the context. An alternative the ledger refuses alone takes
    the companions it needs, in the context where the ledger takes them alone, else beside the
    shipped laws. One that changes nothing is searched again under each model."""
    law, _, kwargs = alt
    refused = refusal(kwargs)
    context = {}
    if refused:
        with_them = companions(law, kwargs)
        if with_them is None:
            return alt, kwargs, {}, [], refused
        kwargs = merged(with_them, kwargs)
        if refusal(with_them) is None:
            context = with_them
    live = live_recipes(kwargs, context, SEARCH_TEMPLATES)
    in_context = tuple(dict.fromkeys(CONTEXT_TEMPLATES + SEARCH_TEMPLATES))
    for c in contexts(law) if not live and not refused else ():
        if refusal(merged(c, kwargs)) is None and c != kwargs:
            live = live_recipes(kwargs, c, in_context)
            if live:
                return alt, kwargs, c, live, None
    return alt, kwargs, context, live, None


def chosen(live, live_count, keep):
    """Up to `keep` recipes, those of the cards fewest alternatives change first, every card's
    first before any card's second."""
    def card(n):
        return lr.recipe_of(n)[1]

    order = sorted(live, key=lambda n: (live_count[card(n)], live.index(n)))
    rank, seen = {}, {}
    for n in order:
        rank[n] = seen.get(card(n), 0)
        seen[card(n)] = rank[n] + 1
    return sorted(order, key=lambda n: rank[n])[:keep]


def search(jobs, keep, only):
    """Finds the recipes of every alternative, or, with `only`, of those it takes (the rest kept
    as the file holds them)."""
    began = time.time()
    todo = [a for a in alternatives() if only(a[0], a[1])]
    with multiprocessing.Pool(jobs) as pool:
        found = pool.map(search_one, todo, chunksize=1)
    kept = [r for r in load_rows() if not only(r["law"], r["alternative"])] \
        if len(todo) < len(alternatives()) else []
    live_count = {}
    for _, _, _, live, _ in found:
        for c in {lr.recipe_of(n)[1] for n in live}:
            live_count[c] = live_count.get(c, 0) + 1
    reading = readers(law_members())
    rows = list(kept)
    for (law, text, _), kwargs, context, live, refused in found:
        row = {"law": law, "alternative": text, "kwargs": kwargs, "context": context}
        if refused:
            row["refused"] = refused
        row["live_recipes"] = len(live)
        row["live_cards"] = len({lr.recipe_of(n)[1] for n in live})
        row["recipes"] = chosen(live, live_count, keep)
        row["readers"] = reading.get(law, [])
        rows.append(row)
    order = {(law, text): k for k, (law, text, _) in enumerate(alternatives())}
    rows.sort(key=lambda r: order.get((r["law"], r["alternative"]), len(order)))
    doc = {"regenerate": REGENERATE, "recipes_kept": keep, "alternatives": rows}
    COVERAGE_FILE.write_text(json.dumps(doc, indent=1) + "\n", encoding="utf-8")
    dead = [r for r in rows if not r["recipes"] and only(r["law"], r["alternative"])]
    print(f"alternatives {len(rows)}, under a context {sum(bool(r['context']) for r in rows)}, "
          f"not live {len(dead)}, in {time.time() - began:.0f} s")
    for r in dead:
        why = r.get("refused") or "read in " + (", ".join(r["readers"]) or "no law row")
        print(f"  not live: {r['law']} = {r['alternative']} ({why})")
    return 0


# The check run.

def internal_fault(e):
    # The module raises its internal fault as a type of its own, which it does not export.
    return type(e).__name__ == "InternalFault" and type(e).__module__ == "skirmosim"


class Fault(Exception):
    """A fault, with the marks of the ticks before it."""

    def __init__(self, text, hashes):
        super().__init__(text)
        self.hashes = hashes


def checked(recipe, kwargs, copy_every, window=3, level=None, mirrored=False):
    """Plays the recipe single ticks (its card at `level`, where given; its sides swapped, where
    `mirrored`), a save/load copy stepping
    beside it `window` ticks from every `copy_every`-th tick (none for 0); a mark for each tick
    (its state key every SEARCH_EVERY ticks and at the last, else None), or None where it cannot
    be played. Raises Fault at the first internal fault or parting copy."""
    started = lr.begun(recipe, kwargs, level, mirrored)
    if started is None:
        return None
    b, events = started
    hashes, copies = [], []
    for tick in range(lr.TICKS[recipe[0]]):
        if copy_every and tick % copy_every == copy_every // 2:
            c = Battle(None, lr.SLOTS)
            c.load(b.save())
            copies.append((tick, c))
        cmds = lr.commands_at(b, events, tick)
        try:
            rows = b.step(cmds, 1)
        except BaseException as e:
            if not internal_fault(e):
                raise
            raise Fault(f"tick {tick + 1}: {e}", hashes) from None
        h = b.state_hash()
        last = tick + 1 == lr.TICKS[recipe[0]]
        hashes.append(state_key(b) if (tick + 1) % SEARCH_EVERY == 0 or last else None)
        for made, c in list(copies):
            if c.step(cmds, 1) != rows or c.state_hash() != h:
                raise Fault(f"the copy loaded at tick {made} parts at tick {tick + 1}", hashes)
            if tick + 1 - made >= window:
                if c.save() != b.save():
                    raise Fault(f"the copy loaded at tick {made} saves other bytes", hashes)
                copies.remove((made, c))
    return hashes


_checked_baselines = {}


def checked_baseline(recipe, kwargs, level=None, mirrored=False):
    key = (recipe, json.dumps(kwargs, sort_keys=True), level, mirrored)
    if key not in _checked_baselines:
        _checked_baselines[key] = checked(recipe, kwargs, 0, level=level, mirrored=mirrored)
    return _checked_baselines[key]


def check_one(job):
    """One alternative's recipe under one tick order, or under the shipped order with its card at
    another level or with its sides swapped, or a skirmish of its card: (job, ticks, live, fault,
    error)."""
    row, name, order, copy_every, *variant = job
    level = variant[0] if variant and variant[0] not in (PLAY, MIRRORED) else None
    mirrored = variant == [MIRRORED]
    recipe = lr.recipe_of(name)
    context = ordered(row["context"], order)
    fault = None
    try:
        try:
            got = checked(recipe, ordered(merged(row["context"], row["kwargs"]), order),
                          copy_every, level=level, mirrored=mirrored)
        except Fault as e:
            got, fault = e.hashes, str(e)
        base = checked_baseline(recipe, context, level, mirrored)
    except BaseException as e:
        # Nothing raised leaves the worker: the internal fault's type does not pickle.
        return job, 0, None, None, f"{type(e).__name__}: {e}"[:300]
    if got is None or base is None:
        # A skirmish's drawn deck may hold a card the laws refuse.
        return job, 0, None, None, None if variant == [PLAY] else "the recipe no longer plays"
    # A run that faulted is live where the ticks before the fault already part.
    return job, len(got), got != base[:len(got)], fault, None


def load_rows():
    return json.loads(COVERAGE_FILE.read_text(encoding="utf-8"))["alternatives"]


def ordinary(row):
    """The skirmishes of the cards of the row's recipes, where none of its recipes is one."""
    recipes = [lr.recipe_of(n) for n in row["recipes"]]
    if any(t in PLAY_TEMPLATES for t, _ in recipes):
        return []
    cards = dict.fromkeys(c for _, c in recipes)
    return [lr.name_of((t, c)) for c in cards for t in PLAY_TEMPLATES]


def jobs_of(rows, copy_every):
    """Each alternative's recipes under each tick order, then under the shipped order with the
    card at each level of `lr.card_levels` and with the sides swapped, then the skirmishes of
    `ordinary`."""
    return [(row, name, order, copy_every) for row in rows for name in row["recipes"]
            for order in (tick_orders() if row["law"] != TICK_ORDER else [None])] + [
        (row, name, None, copy_every, level) for row in rows for name in row["recipes"]
        for level in lr.card_levels(lr.recipe_of(name)[1]) + (MIRRORED,)] + [
        (row, name, None, copy_every, PLAY) for row in rows for name in ordinary(row)]


def sweep(rows, copy_every, jobs):
    """The outcome of each alternative: its row, ticks, runs, live runs (each a battle of its
    own), faults and errors."""
    out = {(r["law"], r["alternative"]): {"row": r, "ticks": 0, "live": 0, "runs": 0, "played": 0,
                                          "faults": [], "errors": []} for r in rows}
    with multiprocessing.Pool(jobs) as pool:
        for job, ticks, live, fault, error in pool.imap_unordered(
                check_one, jobs_of(rows, copy_every)):
            row, name, order, _, *variant = job
            where = (f"order {order}" if not variant else variant[0]
                     if variant[0] in (PLAY, MIRRORED) else f"level {variant[0]}")
            o = out[(row["law"], row["alternative"])]
            if not ticks and not error:
                continue
            o["ticks"] += ticks
            o["runs"] += 1
            o["live"] += bool(live)
            o["played"] += bool(live) and lr.recipe_of(name)[0] in PLAY_TEMPLATES
            if fault:
                o["faults"].append((name, where, fault))
            if error:
                o["errors"].append((name, where, error))
    return out


def explained(o):
    """The line that says why the alternative is live in fewer than three battles, or in none; None
    where it is live in three or more, or no line says why."""
    r = o["row"]
    key = (r["law"], r["alternative"])
    if o["live"]:
        return FEW.get(key) if o["live"] < 3 else None
    return r.get("refused") or NEVER_LIVE.get(key)


def verdict(o):
    """The live column, and whether it fails the sweep: an alternative live in no battle, or in
    fewer than three, that no line explains."""
    r = o["row"]
    if o["live"]:
        fails = o["live"] < 3 and explained(o) is None
        return ("yes" if o["live"] == o["runs"] else f"yes ({o['live']}/{o['runs']} runs)"), fails
    if "refused" in r:
        return f"no (refused: {r['refused']})", False
    why = NEVER_LIVE.get((r["law"], r["alternative"]))
    return (f"no ({why})", False) if why else ("no", True)


def context_text(kwargs):
    laws = kwargs.get("calibration_overrides", {})
    return ", ".join([f"{k} = {v}" for k, v in laws.items()] +
                     [f"{k} = {v}" for k, v in kwargs.items() if k != "calibration_overrides"])


def table(out):
    """Prints the coverage table; whether a row fails the sweep."""
    print(f"{'law':46} {'alternative':40} {'ticks':>7} {'faults':>6} {'battles':>7} {'played':>6}  "
          f"{'live':4}  recipes")
    failed = False
    for o in out.values():
        r = o["row"]
        live, fails = verdict(o)
        failed |= fails or bool(o["faults"]) or bool(o["errors"])
        recipes = ", ".join(r["recipes"]) or "-"
        if r["context"]:
            recipes += f" (under {context_text(r['context'])})"
        joint = {k: v for k, v in r["kwargs"].get("calibration_overrides", {}).items()
                 if k != r["law"] and k not in r["context"].get("calibration_overrides", {})}
        if joint:
            recipes += f" (with {context_text({'calibration_overrides': joint})})"
        print(f"{r['law']:46} {r['alternative'][:40]:40} {o['ticks']:>7} {len(o['faults']):>6} "
              f"{o['live']:>7} {o['played']:>6}  {live:4}  {recipes}")
    return failed


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--search", action="store_true", help="find the recipes (plain module)")
    ap.add_argument("--keep", type=int, default=3, help="recipes kept for each alternative")
    ap.add_argument("--jobs", type=int, default=min(6, os.cpu_count() or 1))
    ap.add_argument("--copy-every", type=int, default=COPY_EVERY,
                    help="ticks between save/load copies")
    ap.add_argument("--law", action="append", help="only this law (repeatable)")
    ap.add_argument("--not-live", action="store_true",
                    help="only the alternatives that the coverage file holds no recipe for")
    ap.add_argument("--template", action="append", choices=lr.TEMPLATES,
                    help="search with only this template (repeatable), and under a context with "
                         "it beside " + ", ".join(CONTEXT_TEMPLATES))
    ap.add_argument("--context-law", action="append", choices=CONTEXT_LAWS,
                    help="search under only this law's contexts (repeatable)")
    a = ap.parse_args()
    global SEARCH_TEMPLATES, SEARCH_MODELS
    SEARCH_TEMPLATES = tuple(a.template or lr.TEMPLATES)
    SEARCH_MODELS = tuple(a.context_law or CONTEXT_LAWS)
    dead = {(r["law"], r["alternative"]) for r in load_rows() if not r["recipes"]} \
        if a.not_live else None

    def only(law, text):
        return (not a.law or law in a.law) and (dead is None or (law, text) in dead)

    if a.search:
        return search(a.jobs, a.keep, only)
    rows = [r for r in load_rows() if only(r["law"], r["alternative"])]
    began = time.time()
    out = sweep(rows, a.copy_every, a.jobs)
    failed = table(out)
    outs = list(out.values())
    print(f"alternatives {len(outs)}, live {sum(o['live'] > 0 for o in outs)}, explained "
          f"{sum(explained(o) is not None for o in outs)}, in ordinary play "
          f"{sum(o['played'] > 0 for o in outs)}, "
          f"runs {sum(o['runs'] for o in outs)}, ticks {sum(o['ticks'] for o in outs)}, "
          f"faults {sum(len(o['faults']) for o in outs)}, "
          f"errors {sum(len(o['errors']) for o in outs)}, in {time.time() - began:.0f} s")
    for o in outs:
        r = o["row"]
        if 0 < o["live"] < 3:
            print(f"  live in fewer than three battles: {r['law']} = {r['alternative']} "
                  f"({explained(o) or 'no line says why'})")
    for o in outs:
        r = o["row"]
        for kind in ("faults", "errors"):
            for name, where, text in o[kind]:
                print(f"  {kind[:-1]}: {r['law']} = {r['alternative']}, {name}, {where}: {text}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
