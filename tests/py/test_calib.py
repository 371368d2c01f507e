import json

import pytest

import skirmosim
from conftest import SLOTS, START, deck
from skirmosim import Battle

BLUE = ["Knight", "Archer", "Giant", "Valkyrie", "Cannon", "Fireball", "Arrows", "Wizard"]


def test_territory_model_is_read_through_the_shipped_calibration():
    assert skirmosim.TERRITORY_MODEL == "enemy_tower_no_deploy_rects"
    assert skirmosim.Battle.territory_model() == skirmosim.TERRITORY_MODEL
    assert skirmosim.Battle.territory_model.__text_signature__ == "()"


def test_territory_model_is_the_last_attribute():
    assert skirmosim.__all__[-4:] == [
        "SNAPSHOT_FORMAT", "HAND_SIZE", "ABILITY_BUTTONS", "TERRITORY_MODEL",
    ]


def test_the_exported_ledger_states_the_model():
    ledger = json.loads(skirmosim.EMBEDDED_CALIBRATION_JSON)
    assert ledger["arena"]["TERRITORY_MODEL"]["value"] == skirmosim.TERRITORY_MODEL


# Calibration values the tick multiplies or adds up are outside input too: a value past what its
# arithmetic holds is refused at the door, by a Battle built with overrides and by load alike.
LEDGER = json.loads(skirmosim.EMBEDDED_CALIBRATION_JSON)


def plain(key):
    return lambda v: {key: json.dumps(v)}


def member_of(key, member):
    section, name = key.split(".")
    return lambda v: {key: json.dumps(dict(LEDGER[section][name]["value"], **{member: v}))}


SIGHT = "targeting.EXTRA_SIGHT_RANGE_TO_CROWN_TOWERS"
COSTS = "pathfinding.PATHFINDING_COSTS"
WAIT = "combat.POST_KILL_RETARGET_WAIT"
DIAGONAL = "pathfinding.DIAGONAL_COST_RATIO"
# (case, record member, its override, value just inside, value just outside, the refusal). The
# sight ranges are millitiles in the ledger and subtiles (x 18) in the record.
RANGE_CASES = [
    ("speed multiplier too large", "speed_to_subtiles_per_tick",
     plain("time.SPEED_TO_SUBTILES_PER_TICK"), 65536, 65537,
     "time.SPEED_TO_SUBTILES_PER_TICK = 65537 is not a speed multiplier (0..=65536)"),
    ("speed multiplier negative", "speed_to_subtiles_per_tick",
     plain("time.SPEED_TO_SUBTILES_PER_TICK"), 0, -1,
     "time.SPEED_TO_SUBTILES_PER_TICK = -1 is not a speed multiplier (0..=65536)"),
    ("projectile speed multiplier too large", "projectile_speed_to_subtiles_per_tick",
     plain("time.PROJECTILE_SPEED_TO_SUBTILES_PER_TICK"), 2048, 2049,
     "time.PROJECTILE_SPEED_TO_SUBTILES_PER_TICK = 2049 is not a speed multiplier (1..=2048)"),
    ("crown-tower sight too far", "extra_sight_range_to_crown_towers", plain(SIGHT),
     932067, 932068,
     f"{SIGHT} = 16777224 is not a distance in subtiles (-16777216..=16777216)"),
    ("crown-tower sight too far below", "extra_sight_range_to_crown_towers", plain(SIGHT),
     -932067, -932068,
     f"{SIGHT} = -16777224 is not a distance in subtiles (-16777216..=16777216)"),
    ("road cost too large", "path_cost_road", member_of(COSTS, "road"), 10000, 10001,
     f"{COSTS}.value.road = 10001 is not a path cost (1..=10000)"),
    ("default cost too large", "path_cost_default", member_of(COSTS, "default"), 10000, 10001,
     f"{COSTS}.value.default = 10001 is not a path cost (1..=10000)"),
    ("building cost too large", "path_cost_building", member_of(COSTS, "building"), -10000,
     10001, f"{COSTS}.value.building = 10001 is not a path cost (-10000..=10000)"),
    ("heuristic negative", "path_cost_heuristic", member_of(COSTS, "defaultheuristic"), 0, -1,
     f"{COSTS}.value.defaultheuristic = -1 is not a path cost (0..=10000)"),
    ("heuristic too large", "path_cost_heuristic", member_of(COSTS, "defaultheuristic"), 10000,
     10001, f"{COSTS}.value.defaultheuristic = 10001 is not a path cost (0..=10000)"),
    ("diagonal dearer than two steps", "diag_num", member_of(DIAGONAL, "num"), 2000, 2001,
     f"{DIAGONAL}.value.num = 2001 is not a diagonal ratio's numerator (1..=2000)"),
    ("post-kill wait too long", "post_kill_wait_ticks", member_of(WAIT, "ticks"), 32768, 32769,
     f"{WAIT}.value.ticks = 32769 is not a wait in ticks (-2147483648..=32768)"),
    ("post-kill wait at the bottom", "post_kill_wait_ticks", member_of(WAIT, "ticks"),
     -(2**31), None, None),
]


def in_record(member, v):
    return v * 18 if member.startswith("extra_sight") else v


def fighting(b, ids):
    """A battle that walks, paths, sights towers and kills: Knights and Archers at the bridge."""
    b.reset(seed=3, decks=[deck(ids, BLUE), deck(ids, BLUE)], shuffle=0, start_tick=START,
            elixir_milli=[10000, 10000], tower_hp=None,
            spawns=[(0, ids["Knight"], 63000, 250000, -1), (1, ids["Archer"], 63000, 330000, -1),
                    (1, ids["Knight"], 261000, 330000, -1), (0, ids["Archer"], 261000, 250000, -1)])
    b.step([(0, 0, 81000, 180000), (1, 1, 240000, 400000)], 120)
    return b


@pytest.mark.parametrize("member,override,inside", [c[1:4] for c in RANGE_CASES],
                         ids=[c[0] for c in RANGE_CASES])
def test_a_calibration_value_just_inside_its_range_runs(ids, member, override, inside):
    fighting(Battle(None, SLOTS, calibration_overrides=override(inside)), ids)
    shipped = fighting(Battle(None, SLOTS), ids)
    doc = json.loads(shipped.save())
    doc["calib"][member] = in_record(member, inside)
    b = Battle(None, SLOTS)
    b.load(json.dumps(doc).encode())
    b.step([], 60)
    json.loads(b.state_json())


OUTSIDE = [c for c in RANGE_CASES if c[4] is not None]


@pytest.mark.parametrize("member,override,outside,text", [c[1:2] + c[2:3] + c[4:] for c in OUTSIDE],
                         ids=[c[0] for c in OUTSIDE])
def test_a_calibration_value_past_its_range_is_refused_at_the_door(ids, member, override, outside,
                                                                    text):
    with pytest.raises(ValueError) as e:
        Battle(None, SLOTS, calibration_overrides=override(outside))
    assert str(e.value) == "the overridden ledger does not load: " + text
    b = fighting(Battle(None, SLOTS), ids)
    before = (b.state_hash(), b.save())
    doc = json.loads(before[1])
    doc["calib"][member] = in_record(member, outside)
    with pytest.raises(ValueError) as e:
        b.load(json.dumps(doc).encode())
    assert str(e.value) == "snapshot: " + text
    assert (b.state_hash(), b.save()) == before
    b.step([], 5)


def test_a_ledger_distance_past_the_32_bit_subtiles_is_refused_not_a_fault():
    with pytest.raises(ValueError) as e:
        Battle(None, SLOTS, calibration_overrides={"targeting.MELEE_RANGE_LIMIT": "2000000000"})
    assert str(e.value) == (
        "the overridden ledger does not load: calibration.json: targeting.MELEE_RANGE_LIMIT.value "
        "2000000000 millitiles passes the 32-bit range in subtiles")
