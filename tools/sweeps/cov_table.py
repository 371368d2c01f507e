"""What the sweeps' battles run of `src/`, by folder, from the compiler's own line and branch
counts; and the list of what no recipe reaches among the mechanics and the checked steps.

The module is built with coverage in a build of its own (never the Release module):

    CC=gcc CXX=g++ cmake -S . -B build/cov -G Ninja -DCMAKE_BUILD_TYPE=Release \\
        -DCMAKE_CXX_FLAGS_RELEASE="-O1 -DNDEBUG --coverage" -DCMAKE_MODULE_LINKER_FLAGS=--coverage \\
        -DCMAKE_SHARED_LINKER_FLAGS=--coverage -DSKIRMOSIM_PYTHON=ON && cmake --build build/cov -j6

Each run writes its counts under a prefix of its own (GCOV_PREFIX), in processes that end by
returning (a pool's workers are ended by a signal and write nothing):

    export PYTHONPATH=build/cov:tools
    python3 -m sweeps.cov_table --run before --prefix /tmp/cov_before
    python3 -m sweeps.cov_table --run recipes --prefix /tmp/cov_recipes
    python3 -m sweeps.cov_table --run laws --prefix /tmp/cov_laws
    python3 -m sweeps.cov_table --table /tmp/cov_before /tmp/cov_recipes /tmp/cov_laws [--unreached]

`before` is the edge sweep's seeds; `recipes` is every seed recipe of the member sweep; `laws` is
every recipe of the law sweep under the shipped laws and each alternative's recipes under it. The
table's "recipes" is the runs after the first together, and its "after" is all of them. `--unreached` prints each function of the mechanics with lines
that no run reaches, and each function of the phases, mechanics, movement and spells with a
checked step (a `require`, a `fault` or an overflow-checked operation) that none reaches, beside
what `UNREACHED` says of it.
"""

import argparse
import collections
import json
import os
import pathlib
import re
import shutil
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
BUILD = ROOT / "build" / "cov"
CHECKED = re.compile(r"\b(require|fault|add|sub|mul|neg|div|rem|floor_div|narrow|percent_of|"
                     r"millitiles)\s*[<(]")
FOLDERS = ("state/phases", "state/mechanics", "movement", "spell")
SLICES = 6

# Reasons several functions share.
LINE_ONLY = ("the line formation's search and layout: taken only for a formation row with "
             "summon_width_milli, and no row of the shipped data has it (law sweep NEVER_LIVE "
             "formation.LINE_LANE, LINE_CENTRE_SEARCH, LINE_FRAME)")
NO_SLIDE = ("the death spawns' ring slide: taken only for a dead unit whose row has "
            "death_spawn_pushback, and no row of the shipped data has it (law sweep NEVER_LIVE "
            "spawner.DEATH_SPAWN_PUSHBACK); death_slide_radius is written only from a slide")
ATTACHED = ("a rider's attach_offset is other than none, which no rule writes (spawn.cpp sets it "
            "to none when a rider is made): only a loaded save holds it, which the recipes run "
            "does not count")
# What is known of a function that no run of the member sweep reaches: (file, function) to the
# recipe elsewhere that reaches it, or the reason none does. A function not here, or whose note
# begins "open:" (what is still unreached, then what reaches the rest), is open.
UNREACHED = {
    ("src/state/mechanics/guard_charges.cpp", "grid_distance"):
        "law sweep: combat.GUARD_CHARGE_STEP client15535_substeps_to_aim, FirespiritHut skirmish1",
    ("src/state/mechanics/guard_charges.cpp", "substep"):
        "law sweep: combat.GUARD_CHARGE_STEP client15535_substeps_to_aim, FirespiritHut skirmish1",
    ("src/state/mechanics/guard_charges.cpp", "charge_aim"):
        "law sweep: combat.GUARD_CHARGE_STEP client15535_substeps_to_aim, FirespiritHut skirmish1",
    ("src/state/mechanics/lifts.cpp", "fall_ground_late"):
        "law sweep: transform.FALL_GROUNDING client15535_late_kept_walk, CourtBoars charged",
    ("src/state/mechanics/interval_spawners.cpp", "furnace_pass"):
        "member sweep: FirespiritHut form 1 pulled by tornadoes reaches the hold after moving; "
        "the launches and landings are never reached: an evolved Furnace's unit attacks neither "
        "air nor ground, so its attack phase never leaves Idle and the quick launches never start",
    ("src/state/mechanics/hero_shapes.cpp", "hero_shape"):
        "read by load's checks only: the member sweep's cases load every recipe save",
    ("src/state/mechanics/ability_buttons.cpp", "button_hero_card"):
        "a hero button whose card has no hero form: reset's hero mark refuses such a card "
        "(mark_hero, battle_state.cpp) and load's checks admit only hero bases",
    ("src/state/mechanics/ability_buttons.cpp", "start_ability"):
        "the held press route reads a cast time above 0, which no ability row has: every "
        "ability's cast_ms is 0 in data/derived/cards.json (the one 200 is the evolved net's)",
    ("src/state/mechanics/emission_points.cpp", "facing_degree_q10"):
        "read only for a spawner row with a spawn angle shift: no row of data/derived/cards.json "
        "has spawn_angle_shift_deg",
    ("src/state/mechanics/emission_points.cpp", "measured_ring_points"):
        "member sweep: Witch form 1 at the measured spawn point (spawner.SPAWN_POINT "
        "client16402_measured); the facing-based start needs spawn_angle_shift_deg, which no row "
        "has",
    ("src/state/mechanics/emissions.cpp", "create_emissions"):
        "the nudge itself: a hero tomb's units come out on its ring, inside its reach, and the "
        "tomb alone pushes each by 150, so no push of 1 from a single neighbour comes (the law "
        "sweep's reason for spawner.HERO_TOMB_EMISSION_NUDGE client15535_right_one); the test "
        "before it is reached by the member sweep's Tombstone form 2 with its emissions nudged",
    ("src/state/mechanics/fire_ability.cpp", "fire_ability"):
        "the lane switch's Spell line is the second line of a statement whose first (the push) "
        "runs every time: the zero is gcov's count of the line, not a path",
    ("src/state/mechanics/instant_effects.cpp", "fire_instant"):
        "a spawn-ahead ability that is not placed as a building: the one spawn_ahead row "
        "(Fusilier_hero's turret) has validate_as_building true",
    ("src/state/mechanics/nets_and_drills.cpp", "drill_runs"):
        "a drill goblin offset off the arena or onto water: an evolved drill stands at the centre "
        "its play's placement gave (only surface makes it, at the tunnel's end; a scripted spawn "
        "makes the plain GoblinDrill, which has no drill run; pushes, pulls and hooks move troops "
        "only), and that placement admits only a centre whose footprint of 3 tiles (radius 600) "
        "lies on the arena off water, so a goblin one tile (or half a tile) aside, and every cell "
        "it touches, stands inside that footprint; the whole-tile offset is reached by the member "
        "sweep's GoblinDrill form 1 in whole tiles",
    ("src/state/mechanics/parries.cpp", "parry_pass"):
        "a reflect with no delay: the one parry row (Ronin) reflects at its second step, 300 ms "
        "from the group's start and 350 ms summed",
    ("src/state/mechanics/periodic_spawners.cpp", "spawner_pass"):
        "a limited spawner's count of its live units: the one row with a limit (the phoenix egg, "
        "first wave at 4,000 ms, pause 10,000 ms, lifetime 4,500 ms) counts before its first wave "
        "only, when it has made none",
    ("src/state/mechanics/surfacing.cpp", "surface"):
        "a morph row with a spawn area: only the hero-ability loader sets spawn_area_effect "
        "(card/load/hero_abilities_units.cpp), and the morph rows (GoblinDrill, GoblinDrill_EV1) "
        "are none of its rows",
    ("src/state/mechanics/warps_back.cpp", "warp_of"):
        "a magic run whose row is neither WarpBack nor DecoyWarp: fire_ability makes the run only "
        "for those two, naming the firing hero's row, and only an edited save names another",
    ("src/state/mechanics/wave_spawns.cpp", "witch_wave_pass"):
        "the spawner of a soul-drain row without a radius: the one soul-drain row (the evolved "
        "Witch) has a spawner radius of 2,000, so its ring always stands",
    # The phases, the movement and the spells.
    **{("src/movement/formation_geometry.cpp", f): LINE_ONLY for f in (
        "clear_of_towers", "line_centre", "line_centre_client", "max_abs_x", "finish")},
    **{(f"src/{rel}", f): NO_SLIDE for rel, f in (
        ("movement/motion.cpp", "container_ring_at"),
        ("movement/motion.cpp", "frame_planned_slide"),
        ("movement/move16402.cpp", "death_slide_to"),
        ("movement/move16402.cpp", "death_slide_toward"),
        ("state/phases/slides.cpp", "slide_ends"),
        ("state/phases/death_spawn.cpp", "place_death_spawn"),
        ("state/phases/path16402_contact.cpp", "death_slide"))},
    ("src/state/phases/death_spawn.cpp", "death_spawn_points"):
        NO_SLIDE + " (lines 69-75); the grid's pull onto the death radius (lines 100-101) runs "
        "only where the grid spreads past it, one unit radius for two units up to 2.24 for six, "
        "and every shipped death spawn of two or more lies within its radius (milli: Barbarian 500 "
        "of 600, EssenceGolem1 700 of 800, Golemite 700 of 1500, Goblin 500 of 800, MagmaPups 894 "
        "of 2500, Skeleton 424 of 700 and of 1000)",
    **{(f"src/state/phases/{rel}", f): "read only where " + ATTACHED for rel, f in (
        ("death_spawn.cpp", "dismount_point"), ("move_phase.cpp", "carry_riders"))},
    ("src/movement/move16402.cpp", ""):
        "file_named's check of the body count (line 153): the filing runs (its other lines are "
        "reached on every pass), and the line's only block of its own is the refusal of 2^32 - 1 "
        "bodies or more: the board holds one body a row, a row costs a creation, counted in a "
        "checked 32-bit counter (entity.cpp), and such a table is far past any memory; load "
        "refuses a table past 65,536 rows (load_checks.hpp MAX_SLOTS)",
    ("src/movement/move16402.cpp", "move_towards_extra"):
        "the heading of the saturated branch (line 749): the walk and the leap turn their heading "
        "(set_dir) toward a route point or a unit on the board, at the row's speed or its jump's, "
        "0 or more; such a square (at most 18,000^2 + 32,000^2 native) stays below the saturated "
        "one, so the first branch takes it, and the push ladder, which may pass it, turns nothing",
    **{("src/movement/move16402_tick.cpp", f): "called only by the binding's single-step helpers "
       "(src/py/movement16402.cpp), which the movement tests call; the tick steps its units "
       "through path16402_walk and path16402_contact" for f in ("body_of", "pushback_step")},
    ("src/movement/path.cpp", "plan"):
        "the internal fault itself: Pathfinder::plan is asked only by frame_planned_step, which "
        "plan_units calls for the three frame-planned models alone (path_phase.cpp, "
        "`fitted2026`); the 2026 model plans through phase_path_2026 or phase_path16402_for",
    ("src/movement/path16402.cpp", "pop_min"):
        "no caller in the engine: the search pops through its Run (path16402.hpp); only the "
        "finder's own test calls pop_min, to see its refusal of an empty heap",
    ("src/movement/path16402.cpp", ""):
        "the goal cell's scan of every cell in the box (lines 389-403): taken only when the reach "
        "passes 46,340 native or the mover stands more than 32,000 native from the box; a "
        "walker's reach is its row's range and radius, at most (540,000 + 25,200) / 18 = 31,400 "
        "native, and the board is 18,000 x 32,000 native: only a save edited to put a unit far "
        "off the board takes it",
    ("src/spell/step_areas.cpp", "strikes"):
        "a strike at the area's centre comes only from an area with a projectile that does not "
        "hit its biggest targets (convert_area_hits.cpp); the one shipped area with a projectile, "
        "Lightning, hits its biggest targets",
    ("src/state/phases/collide.cpp", "clamp_fault"):
        "the internal fault itself: clamp_to asks it only for an arena of negative size, and the "
        "arena is the compiled-in one, its size checked where it is read (arena_codec.cpp)",
    **{("src/state/phases/collide.cpp", f): "the plain separation: it runs only where cuts are "
       "off, in the check build's plain tick beside every tick (tick.cpp, "
       "SKIRMOSIM_CHECK_BESIDE), which this build does not run, and in this build only for a "
       "unit of negative radius, which load refuses (entities.cpp radius) and no row gives"
       for f in ("pushers", "pushes", "push_from", "weights", "separation_plain")},
    ("src/state/phases/death_casts.cpp", "death_areas"):
        "the one-tick hop of a fuse a death puts down (line 28): the shipped death areas "
        "(HealArea, Rage, the hero monster's skeletons) put no bottle down, as the law sweep's "
        "NEVER_LIVE says for spells.DEATH_FUSE_START",
    ("src/state/phases/death_casts.cpp", "death_projectiles"):
        "read only for a row with a death projectile, which only the death_spawn_projectile "
        "column gives, and no row of the shipped data has it (law sweep NEVER_LIVE "
        "spawner.DEATH_SPAWN_PROJECTILE); line 44 is the internal fault of a row the loader "
        "checked",
    ("src/state/phases/fire.cpp", "fire"):
        "the extra targets (line 545) come only from extra_bolts, for a row whose "
        "MultipleTargets is 2 or more, and no unit of the shipped data carries the raw column "
        "(law sweep NEVER_LIVE combat.MULTIPLE_TARGETS)",
    ("src/state/phases/fire.cpp", "own_damage"):
        "a buff's damage share (line 237) comes only from its damage_multiplier, and no buff of "
        "the shipped data has one: every damage_pct is 0",
    ("src/state/phases/hit_follow_ups.cpp", "hit_follow_ups"):
        "an evolved fall on attack (line 50) needs a fall with on_attack, and the one evolved "
        "fall of the data (CourtBoars_EV1) has it false; the quest (line 41) is the recipe "
        "MiniIronclad form 2 never pressed's",
    ("src/state/phases/reap_phase.cpp", "buff_death_spawns"):
        "no buff of the shipped data has a death_spawn, so no buff puts a unit down (law sweep "
        "NEVER_LIVE status.BUFF_DEATH_SPAWN_POINT)",
    ("src/state/phases/scheduled_actions.cpp", "dash_ends_now"):
        "a press waits on its hero's constant-time dash (line 55) only for a hero or champion "
        "whose row dashes in constant time; the rows that do (GrandKnight and its evolved form) "
        "have no ability to press",
    ("src/state/phases/path16402_dash.cpp", "leap"):
        "open: a leap that starts with no heading (line 295): the jump's start sets the heading "
        "toward its landing cell, so only a unit whose heading is cleared between the jump's "
        "start and its leap, or whose landing is the cell it stands on, takes it",
    ("src/state/phases/straight.cpp", "killed_this_tick"):
        "read only for a straight shot that stops on its hit, which needs a range shot with "
        "check_collisions; no projectile of the shipped data has it, and the power arrows are "
        "made without it",
}


def run(kind):
    """Runs the battles of one kind in this process and its own children, each ending by
    returning so that its counts are written."""
    if kind == "before":
        from . import edge
        edge.seeds()
        return
    kids = [subprocess.Popen([sys.executable, "-m", "sweeps.cov_table", "--run", kind, "--slice",
                              str(w)], env=os.environ) for w in range(SLICES)]
    assert all(k.wait() == 0 for k in kids)


def law_runs():
    """(recipe, constructor arguments) of every law sweep run."""
    from . import law as ls
    from . import law_recipes as lr
    return [(r, {}) for r in lr.recipes()] + [
        (lr.recipe_of(name), ls.merged(row["context"], row["kwargs"]))
        for row in ls.load_rows() for name in row["recipes"]]


def run_slice(kind, w):
    if kind == "laws":
        from . import law
        runs = law_runs()
        for k in range(w, len(runs), SLICES):
            law.trajectory(*runs[k])
        return
    from . import member
    for k in range(w, len(member.recipes()), SLICES):
        member._recipe_saves(k)


def collect(prefix):
    """{source: {"lines": {n: count}, "fn": {n: function}, "branches": {(n, k): count}}}."""
    base = pathlib.Path(prefix + str(BUILD))
    for gcno in BUILD.rglob("*.gcno"):
        dst = base / gcno.relative_to(BUILD)
        dst.parent.mkdir(parents=True, exist_ok=True)
        shutil.copy(gcno, dst)
    files = collections.defaultdict(lambda: {"lines": {}, "fn": {}, "branches": {}})
    for gcda in base.rglob("*.gcda"):
        out = subprocess.run(["gcov", "--json-format", "--stdout", "-b", str(gcda)],
                             capture_output=True, text=True, cwd=BUILD, check=True).stdout
        for line in filter(str.strip, out.splitlines()):
            for f in json.loads(line)["files"]:
                path = os.path.normpath(os.path.join(BUILD, f["file"]))
                if not path.startswith(str(ROOT / "src") + os.sep):
                    continue
                d = files[os.path.relpath(path, ROOT)]
                for ln in f["lines"]:
                    n = ln["line_number"]
                    d["lines"][n] = max(d["lines"].get(n, 0), ln["count"])
                    d["fn"].setdefault(n, ln.get("function_name", ""))
                    for k, br in enumerate(ln.get("branches", [])):
                        d["branches"][(n, k)] = max(d["branches"].get((n, k), 0), br["count"])
    return files


def union(runs):
    out = collections.defaultdict(lambda: {"lines": {}, "fn": {}, "branches": {}})
    for files in runs:
        for rel, d in files.items():
            o = out[rel]
            o["fn"].update(d["fn"])
            for k in ("lines", "branches"):
                for key, c in d[k].items():
                    o[k][key] = max(o[k].get(key, 0), c)
    return out


def folder(rel):
    parts = rel.split("/")
    return "/".join(parts[:3]) if parts[1] == "state" and len(parts) > 3 else "/".join(parts[:2])


def by_folder(files):
    t = collections.defaultdict(lambda: [0, 0, 0, 0])
    for rel, d in files.items():
        r = t[folder(rel)]
        r[0] += sum(1 for c in d["lines"].values() if c)
        r[1] += len(d["lines"])
        r[2] += sum(1 for c in d["branches"].values() if c)
        r[3] += len(d["branches"])
    return t


def short(fn):
    """The function's own name, from a demangled or mangled one."""
    fn = fn.replace("(anonymous namespace)::", "").split("::{lambda")[0]
    depth, name = 0, ""
    for ch in fn:
        depth += ch in "<(" and 1 or -(ch in ">)")
        if depth == 0 and ch not in ">)":
            name += ch
        if depth == 0 and ch == ")":
            break
    return name.split("::")[-1]


def unreached(files):
    """[(file, function, lines unreached, the lines of the checked steps unreached)], the mechanics' functions
    with lines unreached and the folders' functions with checked steps unreached."""
    out = collections.defaultdict(lambda: [0, []])
    for rel, d in sorted(files.items()):
        sub = rel[len("src/"):]
        if not sub.startswith(FOLDERS):
            continue
        src = (ROOT / rel).read_text().splitlines()
        for n, c in sorted(d["lines"].items()):
            if c:
                continue
            fn = subprocess_demangle(d["fn"].get(n, ""))
            if sub.startswith("state/mechanics/"):
                out[(rel, fn)][0] += 1
            if CHECKED.search(src[n - 1]):
                out[(rel, fn)][1].append(n)
    return [(rel, fn, a, b) for (rel, fn), (a, b) in sorted(out.items())]


_DEMANGLED = {}


def subprocess_demangle(name):
    if name and name not in _DEMANGLED:
        _DEMANGLED[name] = short(subprocess.run(["c++filt", name], capture_output=True,
                                                text=True).stdout.strip())
    return _DEMANGLED.get(name, "")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--run", choices=("before", "recipes", "laws"))
    ap.add_argument("--prefix")
    ap.add_argument("--slice", type=int, help=argparse.SUPPRESS)
    ap.add_argument("--table", nargs="+", metavar="PREFIX",
                    help="the first run's prefix, then the others'")
    ap.add_argument("--unreached", action="store_true")
    args = ap.parse_args()
    if args.slice is not None:
        return run_slice(args.run, args.slice)
    if args.run:
        os.environ["GCOV_PREFIX"] = args.prefix
        return run(args.run)
    before, *others = (collect(p) for p in args.table)
    recipes = union(others)
    after = union([before, recipes])
    ts = [by_folder(x) for x in (before, recipes, after)]
    pc = lambda x, y: f"{100 * x / y:5.1f}%" if y else "  -  "  # noqa: E731
    print("| folder | lines | before | recipes | after | branches | before | recipes | after |")
    print("|---|---:|---:|---:|---:|---:|---:|---:|---:|")
    tot = [[0] * 4 for _ in ts]
    for k in sorted(set().union(*ts)):
        rows = [t.get(k, [0] * 4) for t in ts]
        for i, r in enumerate(rows):
            tot[i] = [a + b for a, b in zip(tot[i], r)]
        print(f"| {k} | {rows[0][1]} | " + " | ".join(pc(r[0], r[1]) for r in rows)
              + f" | {rows[0][3]} | " + " | ".join(pc(r[2], r[3]) for r in rows) + " |")
    print(f"| total | {tot[0][1]} | " + " | ".join(pc(r[0], r[1]) for r in tot)
          + f" | {tot[0][3]} | " + " | ".join(pc(r[2], r[3]) for r in tot) + " |")
    if args.unreached:
        rows = unreached(after)
        known = sum(1 for r in rows
                    if not UNREACHED.get((r[0], r[1]), "open").startswith("open"))
        for rel, fn, lines, checked in rows:
            note = UNREACHED.get((rel, fn), "open")
            at = f" (lines {','.join(map(str, checked))})" if checked else ""
            print(f"{rel}:{fn}  lines {lines}  checked {len(checked)}{at}  {note}")
        print(f"{len(rows)} functions: {known} with a recipe elsewhere or a reason, "
              f"{len(rows) - known} open")


if __name__ == "__main__":
    sys.exit(main())
