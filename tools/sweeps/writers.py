"""The writers of the bounded members: for each member whose bound `load` (or the calibration's
construction check) added or tightened since b66c1a9, the bound, the commit that set it, the
rules of the engine that write the member (source file under src/ and what it writes), and the
recipes that play those rules. sweeps.bounds plays them.

A recipe is named as the law sweep names its recipes ("Bomber evolved": the card, then the
template of sweeps.law_recipes), as the member sweep names its seed recipes, or as one of
`EXTRA_RECIPES` of sweeps.bounds. `context` holds the laws without which a save never holds the
member (a spawn queue is empty between ticks unless units wait for the next Spawn phase); the
member is played with and without them. `values` are calibration values the writers read beside
the laws (a tick length that the bound scales by). The laws played are every alternative of the
laws read in the writers' files (sweeps.law's `readers`), with `laws` added.
"""

import collections

Bound = collections.namedtuple(
    "Bound", "bound commit rules recipes laws context values loosened", defaults=((), {}, (),
                                                                                 False))

TICKS = ({"time.TICK_MS": "25"}, {"time.TICK_MS": "40"}, {"time.TICK_MS": "300"})
NEXT_PHASE = {"spawner.RELEASE_TIMING": '"next_spawn_phase"'}


def of(card, *templates):
    return tuple(f"{card} {t}" for t in templates)


WRITERS = {
    "Straight.period": Bound(
        "0 to the longest out-and-back time of a card's shot over the battle's tick, one at least",
        "06bb0a4",
        ("state/phases/volley.cpp: a volley's single out-and-back shot takes its card's "
         "pingpong time over the tick, one tick at least",
         "state/phases/straight.cpp: the flight counts t up to the period and ends"),
        of("AxeMan", "meet", "crowd", "evolved", "charged", "tower"),
        values=TICKS + ({"time.TICK_MS": "1000"}, {"time.TICK_MS": "21474"})),
    "BounceHop.left": Bound(
        "0 to the most hops of an evolved card's bounce",
        "d1f1919",
        ("state/phases/fire.cpp: an evolved shot's first hop takes its card's count and range",
         "state/phases/hops.cpp: each hop takes one off what is left"),
        of("Bomber", "evolved", "primed", "swarm") + ("Bomber solo form 1",)),
    "BounceHop.range": Bound(
        "0 to the widest bounce range of an evolved card; the shot's aim that many hops of it "
        "near the arena",
        "d1f1919",
        ("state/phases/fire.cpp: an evolved shot's first hop takes its card's count and range",
         "state/phases/hops.cpp: the next hop keeps the range, aimed from the last landing"),
        of("Bomber", "evolved", "primed", "swarm") + ("Bomber solo form 1",)),
    "Airborne.roll_len": Bound(
        "0 to the widest card distance",
        "d1f1919",
        ("spell/cast.cpp: a rolling spell cast airborne rolls its card's range (from behind) or "
         "its range less the airborne distance (from the tap forward)",),
        of("Log", "meet", "crowd", "taps") + of("BarbLog", "crowd", "hero")
        + ("spells on crowds 1", "spells on crowds 2")),
    "Airborne.roll_start": Bound(
        "a point near the arena from which its roll's length along y ends near the arena",
        "d1f1919",
        ("spell/cast.cpp: a rolling spell cast airborne starts its roll at the tap, or ahead of "
         "it by the airborne distance",),
        of("Log", "meet", "crowd", "taps") + of("BarbLog", "crowd", "hero")),
    "Attached.next_ms": Bound(
        "two ticks below none to the timer ceiling",
        "d1f1919",
        ("spell/cast.cpp: an ability's area is cast riding its hero, its first pulse a tick "
         "early",
         "spell/step_areas.cpp: each tick catches up on the pulses due, a period each, and "
         "counts a tick off"),
        of("IceGolemite", "hero", "mobbed", "fallen") + of("Valkyrie", "hero", "mobbed")
        + of("Wizard", "evolved"),
        values=TICKS),
    "Captive.d0": Bound(
        "a distance, none or more",
        "e7de919",
        ("spell/capture_roll.cpp: a capture roll's catch takes the floor root of the caught "
         "troop's squared distance from the roll",),
        of("Snowball", "charged", "primed", "crowd")
        + ("Snowball solo form 1", "Snowball form 1 on a MovingCannon at 60 %")),
    "Captive.id": Bound(
        "a slot of the table; a live unit it names is a troop",
        "a058ee3",
        ("spell/capture_roll.cpp: a capture roll catches troops only and holds each until it "
         "ends, whatever the unit becomes",
         "state/phases/transform.cpp: a held unit's kind changes with its row, as a troop whose "
         "hitpoints fall past its row's mark becomes a building of the same id"),
        of("Snowball", "charged", "primed", "crowd")
        + ("Snowball solo form 1", "Snowball form 1 on a MovingCannon at 60 %")),
    "FurnaceRun.moving": Bound(
        "no more than the battle's ticks",
        "d1f1919",
        ("state/mechanics/interval_spawners.cpp: one more each tick the furnace is moved off its "
         "point, none while it fights or stands",),
        of("FirespiritHut", "charged", "primed")
        + ("FirespiritHut solo form 1", "FirespiritHut form 1 pulled by tornadoes")),
    "EvoBoard.stages": Bound(
        "each stamp no later than the battle's tick",
        "d1f1919",
        ("state/spawn.cpp: an evolved unit with damage stages is entered at the tick it is made",
         "state/phases/attack_phase.cpp: its stamp moves to the tick of each swing",
         "state/mechanics/stages.cpp: the stage falls back after a pause"),
        of("InfernoDragon", "charged", "primed")
        + ("InfernoDragon solo form 1",
           "InfernoDragon form 1 from the back corner on fast elixir")),
    "PendingSpawn.facing": Bound(
        "a heading, each component within 32767",
        "9ce9b89",
        ("state/phases/death_spawn.cpp: a death spawn takes the fallen unit's heading, "
         "normalised to 256",),
        of("Golem", "meet", "crowd", "killed") + of("Tombstone", "killed", "skirmish1")
        + of("SkeletonBalloon", "killed") + ("released next phase",),
        laws=("spawner.RELEASE_TIMING",), context=NEXT_PHASE),
    "PendingSpawn.slide_radius": Bound(
        "none or a card's slide radius, within the arena's width and height",
        "d1f1919",
        ("state/phases/death_spawn.cpp: a death spawn on the ring slide takes the ring's radius",
         "state/phases/fuse_ends.cpp: a bomb's units at its fuse's end take it too"),
        of("Golem", "meet", "killed") + of("SkeletonBalloon", "charged")
        + ("released next phase",),
        context=NEXT_PHASE),
    "Flight.delay_ms": Bound(
        "a countdown, or the mark of a bomb whose units came down at its fuse's end (loosened)",
        "c32a8d4",
        ("spell/step_flight.cpp: under units_at_fuse_end a bomb with units puts them down at its "
         "fuse's end and marks its flight released",),
        of("SkeletonBalloon", "charged", "killed", "crowd") + of("GoblinBarrel", "crowd"),
        loosened=True),
    "RerollRun.id": Bound(
        "a slot of the table; a live unit it names is a troop",
        "d1f1919",
        ("state/mechanics/fire_ability.cpp: a hero's reroll press makes the run of the hero",
         "state/mechanics/rolls.cpp: the run rolls its logs from the hero until it ends"),
        of("BarbLog", "hero", "mobbed", "fallen", "doomed")),
    "DismountRun.at": Bound(
        "near the arena, or a mount's seat beside such a point (loosened from a point near it)",
        "d1f1919",
        ("state/mechanics/fire_ability.cpp: the dismount press makes the run at the hero's "
         "point",
         "state/mechanics/dismounts.cpp: the run's hops move it"),
        of("DarkPrince", "hero", "mobbed", "fallen", "leap")
        + ("DarkPrince form 2 dismounting at the hero point",
           "DarkPrince form 2 hopping back to the river, released next phase"),
        loosened=True),
    "WarpBoard.ramps_walked": Bound(
        "each the unit of a ramp run",
        "6c69671",
        ("state/mechanics/ramps.cpp: at the end of the Move phase, the ramping units whose own "
         "walk stepped",
         "state/phases/first_update.cpp: again after a first update sets every walk step",
         "state/spawn.cpp: a ramping unit's run is made with the unit"),
        of("YoungPrince", "meet", "crowd", "skirmish1", "killed")
        + ("YoungPrince under the own-walk ramp grace",),
        laws=("combat.RAMP_GRACE_MOVE",),
        context={"combat.RAMP_GRACE_MOVE": '"client15535_own_walk"'}),
    "ents.buffs": Bound(
        "a buff row or none; a slot's pulse runs step by step in 32 bits (tightened)",
        "d1f1919",
        ("state/phases/status_phase.cpp: a pulsing buff's countdown catches up a period a pulse",
         "combat/spell_hit.cpp: an area's buff is put on with its first pulse",
         "state/phases/hit_follow_ups.cpp: a hit's buff likewise"),
        of("Poison", "crowd", "wounded") + of("Earthquake", "crowd") + of("VoltWizard", "crowd")
        + of("Cannon", "evolved") + ("spells on crowds 0", "spells on crowds 3"),
        values=TICKS),
    "lifetime_ms": Bound(
        "a countdown a tick is taken off",
        "d1f1919",
        ("state/spawn.cpp: a building (or a troop with one) is made with its card's lifetime",
         "state/phases/transform.cpp: a unit that becomes another row takes its lifetime",
         "state/phases/status_phase.cpp: a tick is taken off it until it runs out"),
        of("Cannon", "meet", "tower") + of("Tombstone", "crowd") + of("GoblinCage", "evolved")
        + of("MovingCannon", "crowd", "killed")
        + ("Cannon under the expiry hit",),
        values=TICKS),
    "Command.kind": Bound(
        "a press names one of a side's ability buttons",
        "d1f1919",
        ("state/commands.cpp: a step's press is queued as its button, held the command delay",),
        ("Knight form 2 under a command delay",)),
    "ents.knock_rem": Bound(
        "across the arena, and a clone's slide under the battle's tick on top (loosened)",
        "d1f1919",
        ("state/phases/copies.cpp: a clone's hold slides its copy half the card's distance a "
         "tick",
         "state/phases/effect_drain.cpp: a knock adds its way",
         "state/phases/move_phase.cpp: the move takes a tick's part of it"),
        of("Clone", "crowd", "meet") + ("spells on crowds 3", "rolls on crowds knocked "
                                        "radial_from_contact_point"),
        values=TICKS, loosened=True),
    "ents.seg_dir": Bound(
        "a heading of 256, longer for a way wider than the saturated root of its square "
        "(loosened)",
        "d1f1919",
        ("state/phases/path16402_walk.cpp: a segment's way scaled to a heading's length",),
        of("Knight", "meet", "crowd", "skirmish1") + of("BoarRider", "meet"), loosened=True),
    "ents.creation_counter": Bound(
        "two tables' slots a tick at most (loosened), and no table past its slots",
        "d1f1919",
        ("state/spawn.cpp: each creation numbers its row and counts on",),
        ("crowd", "spells on crowds 4") + of("SkeletonArmy", "crowd"), loosened=True),
    "time.TICK_MS": Bound(
        "construction: 1 to 21474 ms, a shot's landing time over 100001 ticks in 32 bits",
        "d1f1919",
        ("combat/shots_in_flight.cpp: a shot's landing time is its replayed steps, up to "
         "100001, times the tick",),
        of("Archer", "meet") + of("Fusilier", "crowd") + of("Bomber", "evolved"),
        values=({"time.TICK_MS": "21474"}, {"time.TICK_MS": "21475"},
                {"time.TICK_MS": "1000000"})),
    "knockback.ROLLING_CONTACT_RADIUS": Bound(
        "construction, under radial_from_contact_point: the range a rolling push is taken in",
        "bf7baa6",
        ("spell/roll.cpp: the knock's source lies the contact radius past the unit's own",),
        of("Log", "crowd", "meet") + of("BarbLog", "crowd")
        + ("rolls on crowds knocked radial_from_contact_point",),
        context={"knockback.DIRECTION_ROLLING": '"radial_from_contact_point"'},
        # The edges under the fixed-distance knock, which the rolls on crowds play; the sweep adds
        # those under the shipped knock.
        values=({"knockback.ROLLING_CONTACT_RADIUS": "-656855"},
                {"knockback.ROLLING_CONTACT_RADIUS": "655455"},
                {"knockback.ROLLING_CONTACT_RADIUS": "0"})),
}


def files(entry):
    """The source files, under src/, of the rules that write the entry."""
    return sorted({r.split(":", 1)[0] for r in WRITERS[entry].rules})
