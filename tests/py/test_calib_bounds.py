"""Calibration and card values at the door: each runs whole (plays, frames, checks and copies)
or is refused naming what passes its integers; a long law still hears the host's stop; and the
check answers a command as the step does."""

import json
import re
import signal
import threading
import time

import pytest

import skirmosim
from conftest import FILLER, SLOTS, START, deck
from skirmosim import Battle

LEDGER = json.loads(skirmosim.EMBEDDED_CALIBRATION_JSON)
DOOR = "the overridden ledger does not load: "
CARD_VALUES = "cards.CLIENT16402_VALUES"
LAST_TICK = 2**32 - 1
BLUE_TAP = (81000, 180000)
RED_TAP = (81000, 400000)
NOT_ENOUGH_ELIXIR = 4


def share(card, v):
    value = json.loads(json.dumps(LEDGER["cards"]["CLIENT16402_VALUES"]["value"]))
    value["values"].setdefault(card, {})["CrownTowerDamagePercent"] = v
    return {CARD_VALUES: json.dumps(value)}


def begun(ids, overrides, start=START, spawns=(), **options):
    b = Battle(None, SLOTS, calibration_overrides=overrides, **options)
    d = deck(ids, FILLER)
    b.reset(seed=3, decks=[d, d], shuffle=0, start_tick=start, elixir_milli=None, tower_hp=None,
            spawns=list(spawns))
    return b


def copy_of(b, overrides):
    c = Battle(None, SLOTS, calibration_overrides=overrides)
    c.load(b.save())
    assert c.state_hash() == b.state_hash()
    return c


def sealed(doc, overrides):
    """The document with the state hash its own state rebuilds, as a forger would write it."""
    try:
        Battle(None, SLOTS, calibration_overrides=overrides).load(json.dumps(doc).encode())
    except ValueError as e:
        m = re.fullmatch(r"snapshot self-check failed: saved hash 0x[0-9a-f]+, rebuilt "
                         r"(0x[0-9a-f]+)", str(e))
        if m:
            doc["state_hash"] = int(m.group(1), 16)
    return json.dumps(doc).encode()


def played(b, overrides, rounds=8):
    """Both sides play their hands round, with a check and a frame before each step and a copy
    through save and load that must go on as the battle does."""
    for k in range(rounds):
        for team, tap in ((0, BLUE_TAP), (1, RED_TAP)):
            b.check_deploy(team, k % 4, *tap)
        b.step([(0, k % 4, *BLUE_TAP), (1, k % 4, *RED_TAP)], 25)
        json.loads(b.state_json())
        if k % 3 == 2:
            c = copy_of(b, overrides)
            b.step([], 10)
            c.step([], 10)
            assert (c.state_hash(), c.save()) == (b.state_hash(), b.save())
    return b


# ---- the crown-tower share of a unit: weighed against its own largest hit at its top level ----

# (case, card, value, the refusal or None when it runs). Before: every share above the whole was
# refused. The Knight's largest hit at its top level is 327 damage.
SHARES = [
    ("Knight +1", "Knight", 1, None),
    ("Knight +50", "Knight", 50, None),
    ("Cannon +10", "Cannon", 10, None),
    ("Giant +100", "Giant", 100, None),
    ("Knight -201", "Knight", -201, None),
    ("Knight at 32 bits", "Knight", 656722727, None),
    ("Knight past 32 bits", "Knight", 656722728,
     f"{CARD_VALUES} Knight.CrownTowerDamagePercent: 656722728 is not a share of a hit (327 "
     "damage at the row's top level, times 656722828%, passes the 32-bit range)"),
]


@pytest.mark.parametrize("card, value, refusal", [c[1:] for c in SHARES],
                         ids=[c[0] for c in SHARES])
def test_a_unit_share_runs_up_to_its_largest_hit(ids, card, value, refusal):
    overrides = share(card, value)
    b = Battle(None, SLOTS, calibration_overrides=overrides)
    if refusal is not None:
        for call in (b.catalogue_json, lambda: begun(ids, overrides)):
            with pytest.raises(ValueError) as e:
                call()
            assert str(e.value) == refusal
        return
    json.loads(b.catalogue_json())
    # The unit at an enemy princess tower, then the hands played round.
    b = begun(ids, overrides, spawns=[(0, ids[card], 63000, 440000, -1)])
    b.step([], 300)
    played(b, overrides)


def test_a_knight_at_half_again_takes_half_again_of_its_hit_off_a_tower(ids):
    overrides = share("Knight", 50)
    b = begun(ids, overrides, spawns=[(0, ids["Knight"], 63000, 440000, 5)])
    towers = {}
    for _ in range(60):
        b.step([], 5)
        towers = {row[4]: row[7] for row in json.loads(b.state_json())["entities"]
                  if row[1] == 1 and row[2] == 3}
        if towers[2] < 3052:
            break
    assert towers[2] == 3052 - 306  # a level 11 Knight's 204, times 150%
    copy_of(b, overrides)


# ---- the hand refill: a period refused only where a play's countdown passes 32 bits ---------

# (case, period key, start tick in its regime). Before: -2^31 was refused for a countdown that
# the tick now takes wide.
REFILLS = [
    ("1x at the bottom", "match.HAND_REFILL_MS_1X", START),
    ("2x at the bottom", "match.HAND_REFILL_MS_2X", 2500),
    ("3x at the bottom", "match.HAND_REFILL_MS_3X", 4800),
]


@pytest.mark.parametrize("key, start", [c[1:] for c in REFILLS], ids=[c[0] for c in REFILLS])
def test_a_refill_period_at_the_bottom_of_32_bits_runs(ids, key, start):
    overrides = {key: str(-2**31)}
    b = played(begun(ids, overrides, start=start), overrides)
    # A snapshot may hold the timer at the period: a play then leaves its slot empty, and the
    # next ticks count the timer down past the bottom of 32 bits and draw again.
    doc = json.loads(b.save())
    doc["players"][0]["refill_ms"] = -2**31
    c = Battle(None, SLOTS, calibration_overrides=overrides)
    c.load(sealed(doc, overrides))
    played(c, overrides, rounds=3)


def test_a_refill_period_a_tick_from_the_top_is_refused():
    with pytest.raises(ValueError) as e:
        Battle(None, SLOTS, calibration_overrides={"match.HAND_REFILL_MS_2X": str(2**31 - 50)})
    assert str(e.value) == (
        DOOR + "match.HAND_REFILL_MS_2X = 2147483598 cannot run: the refill countdown, 2147483598 "
        "ms and a 50 ms tick, passes the 32-bit range")


# ---- elixir: every accepted calibration gives a frame and answers the host's checks ---------

HUGE_UNIT = {"match.MANA_REGEN_MS_1X": "2147483647", "match.MANA_REGEN_MS_2X": "2147483646"}
UNIT_ONE = {"match.MANA_REGEN_MS_1X": "1", "match.MANA_REGEN_MS_2X": "1"}

# (case, overrides, each side's elixir_milli in the first frame, Blue's check of a Knight).
# Before: the first two ended in the internal fault.
ELIXIR = [
    ("a start past a thousandth of the units",
     {"match.MANA_REGEN_MS_2X": "16777216", "match.START_MANA": "16777216"}, 16777216000, 0),
    ("no cap, in units near 2^62", dict(HUGE_UNIT, **{"match.MAX_MANA": "0",
                                                     "match.START_MANA": "0"}),
     0, NOT_ENOUGH_ELIXIR),
    ("a negative cap at the frame's floor", dict(UNIT_ONE, **{"match.MAX_MANA": "-42949"}),
     6000, 0),
]


@pytest.mark.parametrize("overrides, milli, check", [c[1:] for c in ELIXIR],
                         ids=[c[0] for c in ELIXIR])
def test_an_accepted_elixir_calibration_gives_frames_and_checks(ids, overrides, milli, check):
    b = begun(ids, overrides)
    assert [p["elixir_milli"] for p in json.loads(b.state_json())["players"]] == [milli, milli]
    assert b.check_deploy(0, 0, *BLUE_TAP) == check
    played(b, overrides)


def test_a_negative_cap_whose_drain_passes_the_frame_is_refused():
    with pytest.raises(ValueError) as e:
        Battle(None, SLOTS, calibration_overrides=dict(UNIT_ONE, **{"match.MAX_MANA": "-42950"}))
    assert str(e.value) == (
        DOOR + "match.MAX_MANA = -42950 cannot run: a negative cap drains 2147500 elixir units a "
        "tick, which the clock's 2^32 ticks take to -9223442268202950 units, "
        "-9223442268202950000 thousandths of elixir, past the 64-bit range")


# ---- separation: every count runs, ends once nothing moves, and hears the stop --------------

SEPARATIONS = {"collision.SEPARATION_ITERATIONS": str(10**8)}


def corner_crowd(ids):
    """Knights packed in Blue's corner, which the arena's edge keeps from ever settling."""
    return [(0, ids["Knight"], 9000 + (k * 7919 % 30) * 100, 9000 + (k * 104729 % 30) * 100, -1)
            for k in range(200)]


@pytest.mark.parametrize("count", [10**8, 2**31 - 1])
def test_a_towers_only_board_ticks_at_once_under_any_separation_count(ids, count):
    overrides = {"collision.SEPARATION_ITERATIONS": str(count)}
    b = begun(ids, overrides, path_search="trace_fitted_astar")
    began = time.monotonic()
    b.step([], 20)
    assert time.monotonic() - began < 1.0  # before: 12 s a tick


def test_ctrl_c_lands_inside_a_separation_that_never_settles(ids):
    def fresh():
        return begun(ids, SEPARATIONS, spawns=corner_crowd(ids), path_search="trace_fitted_astar")

    b = fresh()
    sent = []

    def press():
        sent.append(time.monotonic())
        signal.pthread_kill(threading.main_thread().ident, signal.SIGINT)

    timer = threading.Timer(0.3, press)
    previous = signal.signal(signal.SIGINT, signal.default_int_handler)
    try:
        timer.start()
        with pytest.raises(KeyboardInterrupt):
            b.step([(0, 0, *BLUE_TAP)], 5)
        answered = time.monotonic()
    finally:
        timer.cancel()
        timer.join()
        signal.signal(signal.SIGINT, previous)
    assert answered - sent[0] < 0.2
    # The first tick would run for hours: the stop came inside it, and the battle is as it began.
    whole = fresh()
    assert (b.state_hash(), b.save()) == (whole.state_hash(), whole.save())


# ---- check_deploy answers as a step of that command alone -----------------------------------

LONG_MATCH = {"match.REGULAR_TIME_S": "2147483647"}

# (case, Blue's delay, start tick, the refusal or None when the play is queued).
DELAYS = [
    ("due on the last tick", LAST_TICK - START, START, None),
    ("due past the last tick", LAST_TICK - START + 1, START,
     "Blue's command delay of 4294967196 ticks from tick 100 carries the play past the last tick,"
     " 4294967295"),
    ("the longest delay", LAST_TICK, START,
     "Blue's command delay of 4294967295 ticks from tick 100 carries the play past the last tick,"
     " 4294967295"),
]


@pytest.mark.parametrize("delay, start, refusal", [c[1:] for c in DELAYS],
                         ids=[c[0] for c in DELAYS])
def test_check_deploy_and_step_agree_on_a_delay_past_the_last_tick(ids, delay, start, refusal):
    b = Battle(None, SLOTS, calibration_overrides=LONG_MATCH)
    b.set_command_delay_ticks(delay, 0)
    d = deck(ids, FILLER)
    b.reset(seed=3, decks=[d, d], shuffle=0, start_tick=start, elixir_milli=None, tower_hp=None,
            spawns=[])
    before = b.save()
    if refusal is None:
        assert b.check_deploy(0, 0, *BLUE_TAP) == 0
        assert b.step([(0, 0, *BLUE_TAP)], 0)[0][1] == 0
        assert len(b.pending_commands(0)) == 1
        return
    for call in (lambda: b.check_deploy(0, 0, *BLUE_TAP), lambda: b.step([(0, 0, *BLUE_TAP)], 1)):
        with pytest.raises(ValueError) as e:
            call()
        assert type(e.value) is ValueError and str(e.value) == refusal
    assert b.save() == before
    # A command that fails its own check answers its code, as the step would.
    assert b.check_deploy(0, 0, -5, 180000) == b.step([(0, 0, -5, 180000)], 0)[0][1] != 0


# ---- calibration edges whose battles write members at the edge of their bounds --------------

TICK = "time.TICK_MS"
SPEED = "time.SPEED_TO_SUBTILES_PER_TICK"
# Fire Spirits, Skeleton Dragons and a Witch: shots in flight from the first ticks on.
SHOOTERS = [("FireSpirits", 0, 71664, 262986), ("SkeletonDragons", 1, 27380, 313912),
            ("Witch", 1, 200459, 443088)]


# (tick length, ticks the battle runs to its end). A shot's landing is counted in ticks, so no
# length is refused for it. Before: each was refused at construction (at b66c1a9, 357913941 ended
# in the internal fault on its first tick with a shot out).
LONG_TICKS = [(21475, 16), (1000000, 2),
              # the longest the shipped retarget wait of 6 ticks holds in 32 bits of ms
              (357913941, 2)]


@pytest.mark.parametrize("tick_ms, ticks", LONG_TICKS, ids=[str(c[0]) for c in LONG_TICKS])
def test_a_long_tick_runs_a_battle_of_shooters_to_its_end(ids, tick_ms, ticks):
    overrides = {TICK: str(tick_ms)}
    b = edge_battle(ids, overrides, SHOOTERS + [("Wizard", 0, 150000, 250000)], start=0)
    shots = 0
    for _ in range(ticks):
        shots = max(shots, len(json.loads(b.save())["projectiles"]))
        b.step([], 1)
        json.loads(b.state_json())
        copy_of(b, overrides)
    doc = json.loads(b.save())
    assert (doc["tick"], doc["outcome"], shots > 0) == (ticks, "Draw", True)


def test_past_the_shipped_retarget_wait_a_tick_is_refused_as_before():
    with pytest.raises(ValueError) as e:
        Battle(None, SLOTS, calibration_overrides={TICK: "357913942"})
    assert str(e.value) == (
        DOOR + "combat.POST_KILL_RETARGET_WAIT.value.ticks = 6 is not a wait in ticks (times "
        f"{TICK} = 357913942 it passes the 32-bit range)")


# (case, overrides, the units on the board at the start). Each runs whole, its copies going on
# as it does. Before, the battle's own saves were refused in the last two.
EDGE_BATTLES = [
    ("a tick of 21474 ms with shots out", {TICK: "21474"}, SHOOTERS, 0),
    ("the most backward walk beside a Tombstone", {SPEED: "-125829"},
     [("Tombstone", 0, 81000, 180000)], 2000),
    ("a backward walk past the saturated root", {SPEED: "-118262"},
     [("Tombstone", 0, 81000, 180000)], 2000),
]


def edge_battle(ids, overrides, units, start=2000):
    b = Battle(None, SLOTS, calibration_overrides=overrides)
    d = deck(ids, ["Clone", "Knight", "Giant", "Archer"])
    b.reset(seed=5, decks=[d, d], shuffle=0, start_tick=start, elixir_milli=[10000, 10000],
            tower_hp=None, spawns=[(team, ids[n], x, y, -1) for n, team, x, y in units])
    return b


def runs_with_copies(b, overrides):
    for k in range(60):
        b.step([(0, 1 + k % 3, *BLUE_TAP), (1, 1 + (k + 1) % 3, *RED_TAP)], 5)
        copy_of(b, overrides).step([], 1)


@pytest.mark.parametrize("overrides, units, start", [c[1:] for c in EDGE_BATTLES],
                         ids=[c[0] for c in EDGE_BATTLES])
def test_a_battle_at_a_calibration_edge_runs_and_its_saves_load(ids, overrides, units, start):
    runs_with_copies(edge_battle(ids, overrides, units, start), overrides)


CONTACT = "knockback.ROLLING_CONTACT_RADIUS"
FROM_CONTACT = {"knockback.DIRECTION_ROLLING": '"radial_from_contact_point"'}
FIXED_KNOCK = {"knockback.DISPLACEMENT_LAW": '"fixed_distance"',
               "knockback.STACKING": '"vector_sum"', "knockback.ATTACK_PUSHBACK": '"none"'}
# (case, the displacement laws, the lowest and the highest contact radius that run).
ROLLING_CONTACTS = [("the ladder", {}, -2147419647, 2147418247),
                    ("the fixed-distance push", FIXED_KNOCK, -656855, 655455)]


def rolled_over_knights(ids, overrides):
    """A Log rolled over three Red knights: where they stand 20 ticks later."""
    b = Battle(None, SLOTS, calibration_overrides=overrides)
    d = deck(ids, ["Log", "Knight", "Giant", "Archer", "Goblins", "Cannon", "Fireball", "Arrows"])
    b.reset(seed=5, decks=[d, d], shuffle=0, start_tick=2000, elixir_milli=[10000, 10000],
            tower_hp=None, spawns=[(1, ids["Knight"], 81000 + 9000 * k, 200000, -1)
                                   for k in range(3)])
    assert b.step([(0, 0, 90000, 190000)], 1)[0][1] == 0
    b.step([], 20)
    return b, [(r[5], r[6]) for r in json.loads(b.state_json())["entities"]
               if r[3] == ids["Knight"]]


@pytest.mark.parametrize("laws, lo, hi", [c[1:] for c in ROLLING_CONTACTS],
                         ids=[c[0] for c in ROLLING_CONTACTS])
def test_a_rolling_knock_s_contact_runs_to_its_edges_and_is_refused_past_them(ids, laws, lo, hi):
    """Before, every 32-bit radius was accepted, and the first knock from the contact point at
    -2^31 or 2^31 - 1 ended in the internal fault."""
    for v in (lo - 1, hi + 1, -(2**31), 2**31 - 1):
        with pytest.raises(ValueError) as e:
            Battle(None, SLOTS, calibration_overrides={**laws, **FROM_CONTACT, CONTACT: str(v)})
        assert str(e.value) == (
            DOOR + f"{CONTACT} = {v} cannot run: a rolling knock from its contact point, past a "
            f"unit's radius of up to 25200 subtiles, leaves the range its push is taken in; {lo} "
            f"to {hi} runs")
    shipped = rolled_over_knights(ids, {**laws, **FROM_CONTACT})[1]
    for v in (lo, hi):
        overrides = {**laws, **FROM_CONTACT, CONTACT: str(v)}
        b, knights = rolled_over_knights(ids, overrides)
        assert knights != shipped  # the knock came from the far contact point
        runs_with_copies(b, overrides)


def test_a_clone_under_a_1_ms_tick_slides_its_pair_and_both_load(ids):
    """At 1 ms a tick the Clone's hold is 450 ticks of its step: its pair slide 1122750 apart,
    past the across of the arena. Before, the battle's own save was refused (knock_rem)."""
    overrides = {TICK: "1"}
    b = edge_battle(ids, overrides, [("Knight", 0, 100000, 150000)])
    b.step([], 1)
    x, y = next((r[5], r[6]) for r in json.loads(b.state_json())["entities"]
                if r[3] == ids["Knight"])
    assert b.step([(0, 0, x, y)], 2)[0][1] == 0
    e = json.loads(b.save())["ents"]
    assert sorted(v["y"] for a, v in zip(e["alive"], e["knock_rem"]) if a and v["y"]) == [
        -1122750, 1122750]
    runs_with_copies(b, overrides)


# ---- a snapshot's calibration, held to what the ledger reads ---------------------------------

def poison_battle(ids):
    """Both sides hold Poison and Tornado first in hand, a Red Knight at Blue's bridge."""
    b = Battle(None, SLOTS)
    d = deck(ids, ["Poison", "Tornado", "Knight", "Archer", "Giant", "Goblins", "Cannon",
                   "Arrows"])
    b.reset(seed=3, decks=[d, d], shuffle=0, start_tick=START, elixir_milli=[10000, 10000],
            tower_hp=None, spawns=[(1, ids["Knight"], 81000, 330000, -1)])
    return b


NOT_READ = "is not what the ledger reads: "
OFFSET = "an offset of 0 or more (spells.PULSING_AREA_EFFECT.hit_speed_offset_ms)"

# (case, an edit of the snapshot's calibration, the refusal after "snapshot: "). Before, each
# loaded: the first offset ended the first cast of a Poison in the internal fault.
CALIB_MEMBERS = [
    ("an offset at the bottom of 32 bits",
     lambda c: c["pulsing_area_offsets"][0].__setitem__(1, -2**31),
     f'calib.pulsing_area_offsets[0] ("Poison", -2147483648) {NOT_READ}{OFFSET}'),
    ("an offset below none", lambda c: c["pulsing_area_offsets"][1].__setitem__(1, -1),
     f'calib.pulsing_area_offsets[1] ("Tornado", -1) {NOT_READ}{OFFSET}'),
    ("offsets out of card-name order", lambda c: c["pulsing_area_offsets"].reverse(),
     f'calib.pulsing_area_offsets[1] ("Poison", 250) {NOT_READ}a card name after the one '
     "before it, as object keys are"),
    ("a distance in part of a millitile", lambda c: c.update(melee_range_limit=34201),
     f"calib.melee_range_limit 34201 {NOT_READ}whole millitiles (targeting.MELEE_RANGE_LIMIT)"),
    ("a tower's own cancel range below none", lambda c: c.update(
        tower_cancel_range={"Beyond": -18}),
     f"calib.tower_cancel_range -18 {NOT_READ}none for \"global\", else a distance of 0 or more "
     "(targeting.TOWER_CANCEL_HIT_FROM_LONG_DISTANCE_RANGE)"),
    ("a chain cooldown below none", lambda c: c.update(dash_chain_cooldown_ms=-1),
     f"calib.dash_chain_cooldown_ms -1 {NOT_READ}\"none\" or 0 ms or more "
     "(combat.DASH_CHAIN_COOLDOWN)"),
    ("a copy with no hitpoints", lambda c: c.update(clone_hitpoints=[0, 1]),
     "calib.clone_hitpoints: calibration.json: spells.CLONE_HITPOINTS {hitpoints 0, shield 1} is "
     "not a copy's hitpoints"),
    ("a king's rate past the ladder's sum", lambda c: c["tower_dmg_pct"].update(king=2**31 - 1),
     "calib.tower_dmg_pct: calibration.json: combat.KING_DAMAGE_PERCENT_PER_LEVEL 2147483647 is "
     "not a usable percent per level (100 + it passes the 32-bit range)"),
    ("a tower rate no ledger sets", lambda c: c["tower_hp_pct"].update(princess=9),
     f"calib.tower_hp_pct.princess 9 {NOT_READ}the globals table's "
     "HITPOINT_INCREASE_PERCENT_PER_TOWER_LEVEL, 8"),
    ("the deploy order the globals table does not give",
     lambda c: c.update(lane_id_based_deploy_sequence=False),
     f"calib.lane_id_based_deploy_sequence false {NOT_READ}the globals table's flag"),
]


@pytest.mark.parametrize("edit, refusal", [c[1:] for c in CALIB_MEMBERS],
                         ids=[c[0] for c in CALIB_MEMBERS])
def test_a_snapshot_s_calibration_member_the_ledger_cannot_give_is_refused_by_name(ids, edit,
                                                                                  refusal):
    b = poison_battle(ids)
    before = (b.state_hash(), b.save())
    doc = json.loads(before[1])
    edit(doc["calib"])
    with pytest.raises(ValueError) as e:
        b.load(sealed(doc, None))
    assert str(e.value) == "snapshot: " + refusal
    assert (b.state_hash(), b.save()) == before


# (offset, the Poison's and the Tornado's countdowns a tick after the cast): at none both pulse
# at once, the Poison's next pulse a period (1000 ms) on; at the top each counts its offset down
# from a tick less, a tick a tick.
@pytest.mark.parametrize("ms, counts", [(0, [950, 0]), (2**31 - 1, [2**31 - 101] * 2)])
def test_a_snapshot_s_pulsing_offset_at_the_ledger_s_edges_casts_and_its_saves_load(ids, ms,
                                                                                   counts):
    """Before, at 2^31 - 1 the Poison's first countdown was past what load took of it."""
    doc = json.loads(poison_battle(ids).save())
    doc["calib"]["pulsing_area_offsets"] = [["Poison", ms], ["Tornado", ms]]
    b = Battle(None, SLOTS)
    b.load(sealed(doc, None))
    assert [r[1] for r in b.step([(0, 0, 81000, 330000), (1, 1, 81000, 200000)], 1)] == [0, 0]
    assert [s["motion"]["Pulsing"]["next_ms"] for s in json.loads(b.save())["spells"]] == counts
    runs_with_copies(b, None)
