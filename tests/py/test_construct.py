import json

import pytest

import skirmosim
from skirmosim import Battle

from conftest import SLOTS


def fnv1a64(data: bytes) -> int:
    h = 0xCBF29CE484222325
    for b in data:
        h ^= b
        h = (h * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return h


@pytest.fixture(scope="module")
def everything():
    return Battle(None, SLOTS)


@pytest.mark.parametrize(
    "args, kwargs, exc, text",
    [
        ((), {}, TypeError, "Battle() missing required argument 'card_names' (pos 1)"),
        (("Knight", SLOTS), {}, TypeError, "argument 'card_names': Can't extract `str` to `Vec`"),
        (([1], SLOTS), {}, TypeError,
         "argument 'card_names': 'int' object cannot be converted to 'PyString'"),
        (([], [[0, 1, 2]]), {}, ValueError, "expected a sequence of length 2 (got 1)"),
        (([], [[0, 1, 2], [0, 1]]), {}, ValueError, "expected a sequence of length 3 (got 2)"),
        (([], SLOTS), {"level": 2**31}, OverflowError, None),
        (([], SLOTS), {"tower_level": "x"}, TypeError, None),
        (([], SLOTS), {"path_search": 1}, TypeError,
         "argument 'path_search': 'int' object cannot be converted to 'PyString'"),
        (([], SLOTS), {"calibration_overrides": []}, TypeError,
         "argument 'calibration_overrides': 'list' object cannot be converted to 'PyDict'"),
        (([], SLOTS), {"calibration_overrides": {"combat": "1"}}, ValueError,
         '"combat": an override is named `section.KEY`'),
        (([], SLOTS), {"calibration_overrides": {"combat.NO_SUCH_KEY": "1"}}, ValueError,
         '"combat.NO_SUCH_KEY" is not a key in the ledger, and an override cannot add one'),
        (([], SLOTS), {"calibration_overrides": {"nosection.KEY": "1"}}, ValueError,
         '"nosection.KEY" is not a key in the ledger, and an override cannot add one'),
        (([], SLOTS), {"calibration_overrides": {"knockback.STACKING": "abc"}}, ValueError,
         '"knockback.STACKING": "abc" is not JSON (expected value at line 1 column 1); '
         "pass json.dumps(value)"),
        (([], SLOTS), {"calibration_overrides": {"knockback.DISPLACEMENT_LAW":
                                                  '"linear_falloff_with_distance"'}},
         ValueError, "the overridden ledger does not load: knockback.DISPLACEMENT_LAW.value = "
         "linear_falloff_with_distance has no engine implementation"),
        (([], SLOTS), {"calibration_overrides": {"time.TICK_MS": '"fifty"'}}, ValueError, None),
        # Every division by the tick length relies on this refusal.
        (([], SLOTS), {"calibration_overrides": {"time.TICK_MS": "0"}}, ValueError,
         "the overridden ledger does not load: calibration.json: non-positive tick / regen / "
         "repath value"),
        (([], SLOTS), {"path_search": "astar"}, ValueError,
         'path_search "astar" has no engine implementation'),
        (([], SLOTS), {"ground_y_clamp": "None"}, ValueError,
         'ground_y_clamp "None" has no engine implementation'),
        (([], SLOTS), {"ground_deploy_point": "x\ty"}, ValueError,
         'ground_deploy_point "x\\ty" has no engine implementation'),
        (([], SLOTS), {"death_spawn_pushback": ""}, ValueError,
         'death_spawn_pushback "" has no engine implementation'),
        (([], SLOTS), {"tap_snap": "NONE"}, ValueError,
         'tap_snap "NONE" has no engine implementation'),
        ((["NoSuchCard"], SLOTS), {}, ValueError,
         'card "NoSuchCard" is not simulable: not in cards.json'),
        ((["KingTower"], SLOTS), {}, ValueError, '"KingTower" is a crown tower, not a card'),
        ((["Knight", "Knight"], SLOTS), {}, ValueError, 'card "Knight" listed twice'),
        ((["Knight_hero"], SLOTS), {}, ValueError,
         '"Knight_hero" is a hero form: name its base card and mark it with form 2 in reset\'s '
         "forms"),
        ((["Skeleton"], SLOTS), {}, ValueError,
         '"Skeleton" is a unit a spell releases, not a card'),
        ((["Knight_EV1"], SLOTS), {}, ValueError,
         '"Knight_EV1" is an evolved form: list its base card and mark it in reset\'s forms'),
        ((["Knight", "Knight", "NoSuchCard"], SLOTS), {}, ValueError,
         'card "NoSuchCard" is not simulable: not in cards.json'),
        (([], SLOTS), {"level": 99}, ValueError, None),
        (([], SLOTS), {"tower_level": 0}, ValueError, None),
    ],
)
def test_construction_errors(args, kwargs, exc, text):
    with pytest.raises(exc) as info:
        Battle(*args, **kwargs)
    assert type(info.value) is exc
    if text is not None:
        assert str(info.value) == text


@pytest.mark.parametrize(
    "slots, text",
    [
        ([[0, 1, 3], [0, 1, 2]], "slot_of_k[0] must list the slots 0, 1 and 2 once each, "
         "not [0, 1, 3]"),
        ([[-1, 0, 1], [0, 1, 2]], "slot_of_k[0] must list the slots 0, 1 and 2 once each, "
         "not [-1, 0, 1]"),
        ([[0, 1, 2], [1, 1, 2]], "slot_of_k[1] must list the slots 0, 1 and 2 once each, "
         "not [1, 1, 2]"),
        ([[0, 0, 0], [0, 0, 0]], "slot_of_k[0] must list the slots 0, 1 and 2 once each, "
         "not [0, 0, 0]"),
        ([[0, 1, 2], [2, 2**31 - 1, 0]], "slot_of_k[1] must list the slots 0, 1 and 2 once "
         "each, not [2, 2147483647, 0]"),
    ],
)
def test_slot_of_k_must_be_a_permutation(slots, text):
    with pytest.raises(ValueError) as info:
        Battle([], slots)
    assert str(info.value) == text


@pytest.mark.parametrize("slots", [[[2, 0, 1], [0, 1, 2]], [[0, 1, 2], [1, 2, 0]]])
def test_slot_of_k_orders_the_frame_towers(slots):
    b = Battle([], slots)
    b.reset(1, [[], []], 0, 0, None, [[3000, 2000, 1000], [3000, 2000, 1000]], [])
    for side, player in enumerate(json.loads(b.state_json())["players"]):
        by_slot = [0, 0, 0]
        for k, hp in enumerate([3000, 2000, 1000]):
            by_slot[slots[side][k]] = hp
        assert player["tower_hp"] == by_slot


# Giant is Rare: its local level is two below the battle's, of 14; the crown towers' of 16.
@pytest.mark.parametrize(
    "cards, kwargs, text",
    [
        (["Giant"], {"level": -2**31}, "level -2147483648: Giant (Rare) has no level -2147483648 "
         "(local -2147483650, valid 1..=14)"),
        (["Giant"], {"level": -2**31 + 1}, "level -2147483647: Giant (Rare) has no level "
         "-2147483647 (local -2147483649, valid 1..=14)"),
        (["Giant"], {"level": 2**31 - 1}, "level 2147483647: Giant (Rare) has no level 2147483647 "
         "(local 2147483645, valid 1..=14)"),
        (["Knight"], {"level": 99}, "level 99: Knight (Common) has no level 99 (local 99, valid "
         "1..=16)"),
        (["Giant"], {"tower_level": -2**31}, "tower_level -2147483648: KingTower (Common) has no "
         "level -2147483648 (local -2147483648, valid 1..=16)"),
        (["Giant"], {"tower_level": 2**31 - 1}, "tower_level 2147483647: KingTower (Common) has no "
         "level 2147483647 (local 2147483647, valid 1..=16)"),
        ([], {"tower_level": 0}, "tower_level 0: KingTower (Common) has no level 0 (local 0, "
         "valid 1..=16)"),
    ],
)
def test_levels_out_of_the_ladders_are_refused(cards, kwargs, text):
    with pytest.raises(ValueError) as info:
        Battle(cards, SLOTS, **kwargs)
    assert str(info.value) == text


@pytest.mark.parametrize(
    "kwargs",
    [{"levels": [[-2**31], []]}, {"levels": [[], [2**31 - 1]]},
     {"tower_levels": [-2**31, 11]}],
)
def test_reset_levels_at_the_ends_of_the_range_are_refused(kwargs):
    b = Battle(["Giant"], SLOTS)
    with pytest.raises(ValueError):
        b.reset(1, [[0], [0]], 0, 0, None, None, [], **kwargs)


def test_objects_share_no_catalogue_changes(root):
    # Every object reads one shared catalogue; another object's card values must not reach it.
    values = json.loads((root / "data" / "calibration.json").read_text())
    values = values["cards"]["CLIENT16402_VALUES"]["value"]
    hitpoints = lambda b: json.loads(b.catalogue_json())[0][6]
    plain = Battle(["Knight"], SLOTS)
    for arm, knight in (("none", None), ("client16402", 1)):
        edited = dict(values, arm=arm, values=dict(values["values"], Knight={"Hitpoints": knight}))
        if knight is None:
            del edited["values"]["Knight"]
        other = Battle(["Knight"], SLOTS,
                       calibration_overrides={"cards.CLIENT16402_VALUES": json.dumps(edited)})
        assert hitpoints(other) != hitpoints(plain)
        assert hitpoints(Battle(["Knight"], SLOTS)) == hitpoints(plain)


def test_towers_only_object():
    b = Battle([], SLOTS)
    assert json.loads(b.catalogue_json()) == []
    assert b.card_level() == 11
    assert b.tower_level() == 11
    assert b.calibration_overrides() == {}
    types = json.loads(b.unit_types_json())
    assert "KingTower" in types and "PrincessTower" in types
    assert types == sorted(types, key=lambda s: s.encode())


def test_levels_given_and_defaulted():
    assert Battle([], SLOTS, level=9).tower_level() == 9
    b = Battle([], SLOTS, level=9, tower_level=7)
    assert (b.card_level(), b.tower_level()) == (9, 7)


def test_fixed_order_comes_first(everything):
    rows = json.loads(everything.catalogue_json())
    names = [r[0] for r in rows]
    assert "KingTower" not in names and "PrincessTower" not in names
    assert len(names) == len(set(names))
    assert names[:3] == ["Knight", "Archer", "Goblins"]


def test_catalogue_rows_follow_the_vocabulary(everything):
    for row in json.loads(everything.catalogue_json()):
        assert len(row) == len(skirmosim.CATALOGUE_FIELDS)
        kind = row[8]
        assert kind in skirmosim.CARD_KINDS
        if kind == "SPELL":
            assert row[3:8] == [0, 0, False, 0, None]
        if kind == "BUILDING":
            assert row[7] == (2 * row[4] + 17999) // 18000 + 1


def test_unit_types_digest_is_fnv1a64_of_the_json(everything):
    text = everything.unit_types_json()
    assert everything.unit_types_digest() == "%016x" % fnv1a64(text.encode("utf-8"))
    assert Battle(["Knight"], SLOTS).unit_types_json() == text


def test_overrides_in_key_order_and_written_compactly():
    b = Battle([], SLOTS, calibration_overrides={
        "knockback.STACKING": ' "first_wins_while_active" ',
        "combat.ATTACK_CYCLE": '"progress_credit"',
    })
    assert list(b.calibration_overrides().items()) == [
        ("combat.ATTACK_CYCLE", '"progress_credit"'),
        ("knockback.STACKING", '"first_wins_while_active"'),
    ]
    assert Battle([], SLOTS, calibration_overrides={}).calibration_overrides() == {}


def test_unit_hitpoints():
    b = Battle(["Knight"], SLOTS)
    rows = b.unit_hitpoints(0, 11)
    assert rows[0][0] == "own"
    assert all(role in skirmosim.UNIT_ROLES for role, _, _ in rows)
    for bad in (-1, 1):
        with pytest.raises(ValueError, match="^unknown card id %d$" % bad):
            b.unit_hitpoints(bad, 11)
    with pytest.raises(ValueError, match=r"^level 99: "):
        b.unit_hitpoints(0, 99)
    with pytest.raises(TypeError, match=r"^argument 'level': "):
        b.unit_hitpoints(0, "11")
