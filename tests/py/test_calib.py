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


# Calibration values the tick multiplies or adds up are outside input too: a value is refused at
# the door only when some battle under it takes the tick's arithmetic past its integers; short of
# that it constructs, runs, and is copied through save and load.
LEDGER = json.loads(skirmosim.EMBEDDED_CALIBRATION_JSON)
DOOR = "the overridden ledger does not load: "
COSTS = "pathfinding.PATHFINDING_COSTS"
DIAGONAL = "pathfinding.DIAGONAL_COST_RATIO"
SPEED = "time.SPEED_TO_SUBTILES_PER_TICK"
SHOT = "time.PROJECTILE_SPEED_TO_SUBTILES_PER_TICK"
SIGHT = "targeting.EXTRA_SIGHT_RANGE_TO_CROWN_TOWERS"
WAIT = "combat.POST_KILL_RETARGET_WAIT"
CARD_VALUES = "cards.CLIENT16402_VALUES"
FIGHT = ["Fireball", "Archer", "Knight", "Giant", "Valkyrie", "Cannon", "Arrows", "Wizard"]


def plain(key, v):
    return {key: json.dumps(v)}


def member_of(key, **members):
    section, name = key.split(".")
    return {key: json.dumps(dict(LEDGER[section][name]["value"], **members))}


def card_value(card, column, v):
    value = json.loads(json.dumps(LEDGER["cards"]["CLIENT16402_VALUES"]["value"]))
    value["values"].setdefault(card, {})[column] = v
    return {CARD_VALUES: json.dumps(value)}


def fighting(b, ids, start=START):
    """Walks, paths, shoots, fireballs the towers and plays cards: Knights and Archers at the
    bridge, and each side's first hand played."""
    b.reset(seed=3, decks=[deck(ids, FIGHT), deck(ids, FIGHT)], shuffle=0, start_tick=start,
            elixir_milli=[10000, 10000], tower_hp=None,
            spawns=[(0, ids["Knight"], 63000, 250000, -1), (1, ids["Archer"], 63000, 330000, -1),
                    (1, ids["Knight"], 261000, 330000, -1), (0, ids["Archer"], 261000, 250000, -1)])
    b.step([(0, 0, 63000, 459000), (1, 0, 63000, 459000)], 60)
    b.step([(0, 1, 81000, 180000), (1, 2, 240000, 400000)], 90)
    b.step([(0, 3, 81000, 380000), (1, 1, 240000, 200000)], 90)
    return b


def case(name, overrides, start, refusal, *marks):
    return pytest.param(overrides, start, refusal, id=name, marks=marks)


# (case, overrides, start tick, the refusal or None when it runs). Before: the first eleven were
# refused by hand ceilings though they ran; the rest ended in the internal fault.
CASES = [
    case("diagonal 2828/1000", member_of(DIAGONAL, num=2828, den=1000), START, None),
    case("diagonal 141421/100000", member_of(DIAGONAL, num=141421, den=100000), START, None),
    case("speed -1", plain(SPEED, -1), START, None),
    case("speed 100000", plain(SPEED, 100000), START, None),
    case("shot speed 5000", plain(SHOT, 5000), START, None),
    case("default cost 20000", member_of(COSTS, default=20000), START, None),
    case("road cost 20000", member_of(COSTS, road=20000), START, None),
    case("blocked cost 20000", member_of(COSTS, blocked=20000), START, None),
    case("water cost 20000", member_of(COSTS, water=20000), START, None),
    case("building cost 20000", member_of(COSTS, building=20000), START, None),
    case("heuristic -1", member_of(COSTS, defaultheuristic=-1), START, None),
    case("diagonal and costs", dict(member_of(DIAGONAL, num=141421, den=100000),
                                **member_of(COSTS, default=20000, road=20000)), START, None),
    # A search's sums: 14 x 2303 x price + 770 x 5 within 2^31 - 1.
    case("road cost at the search sums", member_of(COSTS, road=66605), START, None),
    case("road cost past the search sums", member_of(COSTS, road=66606), START,
     f"{COSTS}.value.road = 66606 cannot run: a path search's sums, 14 x 2303 x 66606 + 770 x 5,"
     " pass the 32-bit range"),
    case("building cost at the search sums", member_of(COSTS, building=-66605), START, None),
    case("heuristic past the search sums", member_of(COSTS, defaultheuristic=2786847), START,
     f"{COSTS}.value.defaultheuristic = 2786847 cannot run: a path search's sums, 14 x 2303 x 50"
     " + 770 x 2786847, pass the 32-bit range"),
    case("diagonal step at 32 bits", member_of(DIAGONAL, num=42949672, den=1), START, None),
    case("diagonal step past 32 bits", member_of(DIAGONAL, num=42949673, den=1), START,
     f"{DIAGONAL}.value.num = 42949673 cannot run: a diagonal step, 50 x 42949673 / 1, passes "
     "the 32-bit range"),
    case("fastest unit at 32 bits", plain(SPEED, 1789506), START, None),
    case("fastest unit past 32 bits", plain(SPEED, 1789507), START,
     f"{SPEED} = 1789507 cannot run: the fastest unit, 120 x the multiplier x 250% buffed x 200%"
     " charging, twice over and three radii of 25200 added, passes the 32-bit range"),
    case("fastest backward step at 32 bits", plain(SPEED, -125829), START, None),
    case("fastest backward step past 32 bits", plain(SPEED, -125830), START,
         f"{SPEED} = -125830 cannot run: the fastest unit walks backward 8388666 native units a"
         " tick, whose 256-long step passes the 32-bit range"),
    case("fastest shot at 32 bits", plain(SHOT, 429496), START, None),
    case("fastest shot past 32 bits", plain(SHOT, 429497), START,
     f"{SHOT} = 429497 cannot run: the fastest speed column, 5000 x the multiplier, passes the "
     "32-bit range"),
    case("cell size at the top", plain("pathfinding.CELL_SIZE_NATIVE", 2**31 - 1), START,
     "pathfinding.CELL_SIZE_NATIVE 2147483647 is 38654705646 subtiles, but the arena half-tile "
     "cell is 9000"),
    case("cell size at the bottom", plain("pathfinding.CELL_SIZE_NATIVE", -2**31), START,
     "pathfinding.CELL_SIZE_NATIVE -2147483648 is -38654705664 subtiles, but the arena half-tile "
     "cell is 9000"),
    # A reach: three distances of up to 540000 subtiles and the four extensions (27450 shipped
    # besides this one) within 2^31 - 1; the ledger gives millitiles, 18 subtiles each.
    case("crown-tower sight at the reach sums", plain(SIGHT, -119213122), START, None),
    case("crown-tower sight past the reach sums", plain(SIGHT, 119213123), START,
         f"{SIGHT} = 2145836214 cannot run: a reach, three distances of up to 540000 subtiles and"
         " the four extensions, 2147483664 in all, passes the 32-bit range"),
    case("melee range at 32 bits", plain("targeting.MELEE_RANGE_LIMIT", 119304647), START, None),
    # A play sets the refill countdown to the period plus a 50 ms tick.
    case("refill at the top", plain("match.HAND_REFILL_MS_1X", 2**31 - 51), START, None),
    case("refill past the top", plain("match.HAND_REFILL_MS_1X", 2**31 - 1), START,
     "match.HAND_REFILL_MS_1X = 2147483647 cannot run: the refill countdown, 2147483647 ms and a "
     "50 ms tick, passes the 32-bit range"),
    case("refill below zero", plain("match.HAND_REFILL_MS_1X", -100), START, None),
    case("overtime at the top, in overtime", plain("match.OVERTIME_S", 2**31 - 1), 3700, None),
    case("regular time at the top", plain("match.REGULAR_TIME_S", 2**31 - 1), START, None),
    # The post-kill wait is counted in 16 bits, ticks minus one.
    case("post-kill wait at 16 bits", member_of(WAIT, ticks=32768), START, None),
    case("post-kill wait past 16 bits", member_of(WAIT, ticks=32769), START,
         f"{WAIT}.value.ticks = 32769 is not a wait in ticks (-2147483648..=32768)"),
    case("no elixir cap", plain("match.MAX_MANA", 0), START, None),
]


def copied(b, overrides):
    """A copy through save and load, in a fresh object, continues as the battle does."""
    c = Battle(None, SLOTS, calibration_overrides=overrides)
    c.load(b.save())
    b.step([], 40)
    c.step([], 40)
    assert (c.state_hash(), c.save()) == (b.state_hash(), b.save())
    json.loads(c.state_json())


@pytest.mark.parametrize("overrides,start,refusal", CASES)
def test_a_calibration_value_runs_or_is_refused_naming_its_key(ids, overrides, start, refusal):
    if refusal is not None:
        with pytest.raises(ValueError) as e:
            Battle(None, SLOTS, calibration_overrides=overrides)
        assert str(e.value) == DOOR + refusal
        return
    copied(fighting(Battle(None, SLOTS, calibration_overrides=overrides), ids, start), overrides)


def test_a_death_paying_elixir_in_units_past_64_bits_is_capped(ids):
    """With no elixir cap, the periods' common multiple near 2^62 makes an Essence Golem's death
    pay the opponent 1000 x that: once an internal fault, now capped like any other payment."""
    overrides = {"match.MANA_REGEN_MS_1X": "2147483647", "match.MANA_REGEN_MS_2X": "2147483646",
                 "match.MAX_MANA": "0", "match.START_MANA": "0"}
    b = Battle(None, SLOTS, calibration_overrides=overrides)
    b.reset(seed=3, decks=[deck(ids, FIGHT), deck(ids, FIGHT)], shuffle=0, start_tick=START,
            elixir_milli=None, tower_hp=None,
            spawns=[(0, ids["EssenceGolem"], 63000, 250000, 5),
                    (1, ids["Knight"], 63000, 260000, -1)])
    b.step([], 600)
    assert [p["elixir_milli"] for p in json.loads(b.state_json())["players"]] == [0, 0]
    copied(b, overrides)


# Card values: a statistic times the row's top level multiplier (409% for these rows) held in 32
# bits; a crown-tower share times the row's largest hit at that level.
CARD_CASES = [
    ("Knight hitpoints at 32 bits", card_value("Knight", "Hitpoints", 525057126), None),
    ("Knight hitpoints past 32 bits", card_value("Knight", "Hitpoints", 2**31 - 1),
     f"{CARD_VALUES} Knight.Hitpoints: 2147483647 is not between -525057126 and 525057126 (times"
     " the row's top level multiplier, 409%, it must stay within 32 bits)"),
    ("Archer damage at 32 bits", card_value("Archer", "ProjectileDamage", -525057126), None),
    ("Archer damage past 32 bits", card_value("Archer", "ProjectileDamage", 2 * 10**9),
     f"{CARD_VALUES} Archer.ProjectileDamage: 2000000000 is not between -525057126 and 525057126"
     " (times the row's top level multiplier, 409%, it must stay within 32 bits)"),
    ("Fireball share at 32 bits", card_value("Fireball", "CrownTowerDamagePercent", 192082516),
     None),
    ("Fireball share past 32 bits", card_value("Fireball", "CrownTowerDamagePercent", 192082517),
     f"{CARD_VALUES} Fireball.CrownTowerDamagePercent: 192082517 is not a share of a hit (1118 "
     "damage at the row's top level, times 192082617%, passes the 32-bit range)"),
    ("Fireball share at the top", card_value("Fireball", "CrownTowerDamagePercent", 2**31 - 1),
     f"{CARD_VALUES} Fireball.CrownTowerDamagePercent: 2147483647 is not a share (100 + value "
     "passes the 32-bit range)"),
    ("Archer share at 32 bits", card_value("Archer", "CrownTowerDamagePercent", 1095654821),
     None),
    ("Archer share past 32 bits", card_value("Archer", "CrownTowerDamagePercent", 1095654822),
     f"{CARD_VALUES} Archer.CrownTowerDamagePercent: 1095654822 is not a share of a hit (196 "
     "damage at the row's top level, times 1095654922%, passes the 32-bit range)"),
]


@pytest.mark.parametrize("overrides,refusal", [c[1:] for c in CARD_CASES],
                         ids=[c[0] for c in CARD_CASES])
def test_a_card_value_runs_or_is_refused_naming_its_card_and_column(ids, overrides, refusal):
    b = Battle(None, SLOTS, calibration_overrides=overrides)
    if refusal is None:
        json.loads(b.catalogue_json())
        copied(fighting(b, ids), overrides)
        return
    for call in (b.catalogue_json, lambda: fighting(b, ids)):
        with pytest.raises(ValueError) as e:
            call()
        assert str(e.value) == refusal


def test_a_snapshot_whose_card_value_cannot_run_is_refused_and_the_battle_kept(ids):
    b = fighting(Battle(None, SLOTS), ids)
    before = (b.state_hash(), b.save())
    doc = json.loads(before[1])
    row = next(r for r in doc["calib"]["card_value_overrides"] if r["card"] == "Knight")
    row["value"] = 2**31 - 1
    with pytest.raises(ValueError) as e:
        b.load(json.dumps(doc).encode())
    assert str(e.value) == (
        f"{CARD_VALUES} Knight.Hitpoints: 2147483647 is not between -525057126 and 525057126 "
        "(times the row's top level multiplier, 409%, it must stay within 32 bits)")
    assert (b.state_hash(), b.save()) == before
    b.step([], 5)


def test_a_snapshot_carries_its_calibration_to_the_same_door(ids):
    b = fighting(Battle(None, SLOTS), ids)
    before = (b.state_hash(), b.save())
    doc = json.loads(before[1])
    doc["calib"]["path_cost_road"] = 66606
    with pytest.raises(ValueError) as e:
        b.load(json.dumps(doc).encode())
    assert str(e.value) == (
        f"snapshot: {COSTS}.value.road = 66606 cannot run: a path search's sums, 14 x 2303 x 66606"
        " + 770 x 5, pass the 32-bit range")
    assert (b.state_hash(), b.save()) == before
    doc["calib"]["path_cost_road"] = 20000
    c = Battle(None, SLOTS)
    c.load(json.dumps(doc).encode())
    c.step([], 60)


def test_a_ledger_distance_past_the_32_bit_subtiles_is_refused_not_a_fault():
    with pytest.raises(ValueError) as e:
        Battle(None, SLOTS, calibration_overrides={"targeting.MELEE_RANGE_LIMIT": "2000000000"})
    assert str(e.value) == (
        "the overridden ledger does not load: calibration.json: targeting.MELEE_RANGE_LIMIT.value "
        "2000000000 millitiles passes the 32-bit range in subtiles")
