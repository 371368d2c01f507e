"""The 16402 movement primitives through the module's three test functions, number for number.

Points are native units (subtiles / 18); a half cell is 500 of them. On the shipped arena the
river covers half-cell rows 30 to 33 (y 15,000 to 16,999) outside the bridge columns 5-8, 27-30.
"""

import inspect

import pytest

import skirmosim

contact = skirmosim.contact_step16402
start = skirmosim.start_pushback16402
pushback = skirmosim.pushback_step16402


def body(x, y, team=0, radius=100, mass=1, flying=0, troop=1, alive=1, collidable=1, offset=0,
         heading=(0, 0), counts=0, avoid_static=None):
    b = [x, y, x, y, team, radius, mass, flying, troop, alive, collidable, offset, *heading, counts]
    return b if avoid_static is None else b + [avoid_static]


def step(bodies, aim, speed=100, set_dir=True, seg=(0, 0), offset=0, deploying=False,
         attacking=False, waypoint=None, me=0):
    return contact(bodies, me, aim, speed, set_dir, seg, offset, deploying, attacking, waypoint)


# ---- contact_step16402 ---------------------------------------------------------------------

CONTACT_CASES = [
    # A unit on its aim stays, has arrived, and keeps its own heading even with set_dir.
    ("on its aim", [body(5000, 5000, heading=(0, 256))], dict(aim=(5000, 5000)),
     (5000, 5000, 0, 256, 0, True, False)),
    ("straight step", [body(5000, 5000)], dict(aim=(7000, 5000), seg=(256, 0)),
     (5100, 5000, 256, 0, 0, False, False)),
    ("without set_dir the heading stays", [body(5000, 5000, heading=(3, 4))],
     dict(aim=(7000, 5000), set_dir=False), (5100, 5000, 3, 4, 0, True, False)),
    ("speed above 250 walks 250", [body(5000, 5000)], dict(aim=(9000, 5000), speed=900),
     (5250, 5000, 256, 0, 0, True, False)),
    # Short of the aim by the truncations of the unit vector and of the step.
    ("never past the aim", [body(5000, 5000)], dict(aim=(5040, 5030), speed=200),
     (5039, 5029, 204, 153, 0, True, False)),
    # Arrived measures what is left along seg: 1,000 is still arrived, 1,001 is not.
    ("arrived at 1000 left", [body(5000, 5000)], dict(aim=(6100, 5000), seg=(256, 0)),
     (5100, 5000, 256, 0, 0, True, False)),
    ("not arrived at 1001 left", [body(5000, 5000)], dict(aim=(6101, 5000), seg=(256, 0)),
     (5100, 5000, 256, 0, 0, False, False)),
    # 300 decays to 290 and turns as 256 does: (100, 0) becomes (0, -100).
    ("offset 300 turns a quarter", [body(5000, 5000)],
     dict(aim=(6000, 5000), offset=300, seg=(256, 0)), (5000, 4900, 256, 0, 290, True, False)),
    ("offset -300 turns the other way", [body(5000, 5000)],
     dict(aim=(6000, 5000), offset=-300, seg=(256, 0)), (5000, 5100, 256, 0, -290, True, False)),
    ("deploying stops at the river", [body(1000, 14990)],
     dict(aim=(1000, 16000), deploying=True), (1000, 14999, 0, 256, 0, True, False)),
    ("walking enters the river", [body(1000, 14990)], dict(aim=(1000, 16000)),
     (1000, 15090, 0, 256, 0, True, False)),
    ("the grid's edge stops even without deploying", [body(17990, 5000)],
     dict(aim=(19000, 5000)), (17999, 5000, 256, 0, 0, True, False)),
    # Two units on one point part along y: Blue toward lower y, Red toward higher; the mean
    # push of 200 is cut to 150.
    ("coincident Blue parts down", [body(5000, 5000), body(5000, 5000, team=1)],
     dict(aim=(5000, 5000), attacking=True), (5000, 4850, 0, 0, 0, True, False)),
    ("coincident Red parts up", [body(5000, 5000, team=1), body(5000, 5000)],
     dict(aim=(5000, 5000), attacking=True), (5000, 5150, 0, 0, 0, True, False)),
    ("a dead body does not push", [body(5000, 5000), body(5000, 5000, alive=0)],
     dict(aim=(5000, 5000), attacking=True), (5000, 5000, 0, 0, 0, True, False)),
    ("another layer does not push", [body(5000, 5000), body(5000, 5000, flying=1)],
     dict(aim=(5000, 5000), attacking=True), (5000, 5000, 0, 0, 0, True, False)),
    # A building ahead: avoidance turns the walk (offset -200, decayed to -190), the waypoint
    # inside it is blocked, and separation pushes the unit back from it.
    ("static obstacle ahead",
     [body(5000, 5000, heading=(0, 256)), body(5000, 5256, radius=300, troop=0)],
     dict(aim=(5000, 6000), seg=(0, 256), waypoint=(5000, 5300)),
     (4906, 4886, 0, 256, -190, False, True)),
    ("attacking skips avoidance",
     [body(5000, 5000, heading=(0, 256)), body(5000, 5256, radius=300, troop=0)],
     dict(aim=(5000, 6000), seg=(0, 256), waypoint=(5000, 5300), attacking=True),
     (5000, 4955, 0, 256, 0, False, False)),
    # With only moving blockers a running offset is left alone (then decays).
    ("moving blocker keeps a running offset",
     [body(5000, 5000, heading=(0, 256)), body(5000, 5300, heading=(0, -256), counts=1)],
     dict(aim=(5000, 5000), offset=50), (5000, 5000, 0, 256, 40, True, False)),
    ("avoid_static makes a walker static",
     [body(5000, 5000, heading=(0, 256)),
      body(5000, 5300, heading=(0, -256), counts=1, avoid_static=1)],
     dict(aim=(5000, 5000), offset=50), (5000, 5000, 0, 256, 20, True, False)),
    ("a walker going my way is no blocker",
     [body(5000, 5000, heading=(0, 256)), body(5000, 5300, heading=(0, 256), counts=1)],
     dict(aim=(5000, 5000)), (5000, 5000, 0, 256, 0, True, False)),
]


@pytest.mark.parametrize("bodies, kw, want", [c[1:] for c in CONTACT_CASES],
                         ids=[c[0] for c in CONTACT_CASES])
def test_contact_step(bodies, kw, want):
    assert step(bodies, **kw) == want


@pytest.mark.parametrize("offset, decayed", [(7, 0), (-15, -5), (10, 0), (-10, 0), (11, 1),
                                             (0, 0), (300, 290), (-2**31, -2**31 + 10)])
def test_contact_step_decays_the_offset_by_ten(offset, decayed):
    assert step([body(5000, 5000)], (5000, 5000), offset=offset)[4] == decayed


def test_the_last_body_may_name_avoid_static():
    walker = body(5000, 5300, heading=(0, -256), counts=1)
    me = body(5000, 5000, heading=(0, 256))
    assert step([me, walker + [0]], (5000, 5000), offset=50) == step([me, walker], (5000, 5000),
                                                                     offset=50)


# ---- start_pushback16402 -------------------------------------------------------------------

START_CASES = [
    # (pos, src, strength, max_len, zero_dir) -> answer
    ((0, 0), (0, 0), 100, 40, None, None),
    ((0, 0), (0, 0), 100, 40, (0, 1), ((0, 40), 50)),
    ((100, 0), (0, 0), 0, 500, None, None),
    ((100, 0), (0, 0), 100, -5, None, None),
    # The first speed is the smallest 25k whose ladder 25 + 50 + ... reaches the length.
    ((100, 0), (0, 0), 1, 500, None, ((101, 0), 25)),
    ((100, 0), (0, 0), 75, 500, None, ((175, 0), 50)),
    ((100, 0), (0, 0), 100, 500, None, ((200, 0), 75)),
    ((100, 0), (0, 0), 150, 500, None, ((250, 0), 75)),
    ((100, 0), (0, 0), 151, 500, None, ((251, 0), 100)),
    ((100, 0), (0, 0), 500, 151, None, ((251, 0), 100)),
    ((3, 4), (0, 0), 100, 500, None, ((63, 84), 75)),
    ((0, 0), (3, 4), 100, 500, None, ((-60, -80), 75)),
    # Squared lengths 1 to 3 count as length 1.
    ((1, 1), (0, 0), 100, 500, None, ((101, 101), 75)),
    ((10000, 20000), (10000, 20000), 2000, 2000, (-1, 0), ((8000, 20000), 325)),
]


@pytest.mark.parametrize("pos, src, strength, max_len, zero_dir, want", START_CASES)
def test_start_pushback(pos, src, strength, max_len, zero_dir, want):
    assert start(pos, src, strength, max_len, zero_dir) == want


def test_start_pushback_does_not_wrap():
    # Far-apart points used to square past 32 bits; the answer stays exact instead.
    assert start((40000, 40000), (0, 0), 100, 500, None) == ((40070, 40070), 75)
    # Points whose difference leaves the 32-bit range cannot be answered: refused, not a fault.
    with pytest.raises(ValueError, match="^start_pushback16402: the answer cannot be computed"):
        start((2**31 - 1, 0), (-(2**31), 0), 100, 500, None)


# ---- pushback_step16402 --------------------------------------------------------------------

RIVER = (6000, 16000)

PUSHBACK_CASES = [
    # (bodies, target, remaining, offset, deploying) -> (x, y, remaining, active, offset)
    ("25 left: the push alone", [body(5000, 5000), body(5000, 5000, team=1)], (9000, 5000), 25,
     0, False, (5000, 4850, 0, True, 0)),
    ("30 left steps 5", [body(5000, 5000)], (9000, 5000), 30, 0, False, (5005, 5000, 5, True, 0)),
    ("100 left steps 75", [body(5000, 5000)], (9000, 5000), 100, 0, False,
     (5075, 5000, 75, True, 0)),
    ("never past the target", [body(5000, 5000)], (5040, 5000), 100, 0, False,
     (5040, 5000, 75, True, 0)),
    # A spent ladder steps 25 away and neither separates nor leaves the water.
    ("spent: 25 away, no push", [body(5000, 5000), body(5000, 5000, team=1)], (9000, 5000), 0, 0,
     False, (4975, 5000, -25, False, 0)),
    ("the offset turns and is kept", [body(5000, 5000)], (9000, 5000), 100, 300, False,
     (5000, 4925, 75, True, 300)),
    # In the river the unit first goes to the nearest dry candidate by the octagonal score.
    ("ejected from the river", [body(*RIVER)], RIVER, 100, 0, False,
     (5764, 14823, 75, True, 0)),
    ("a flyer stays over the river", [body(*RIVER, flying=1)], RIVER, 100, 0, False,
     (6000, 16000, 75, True, 0)),
    ("no ejection once spent", [body(*RIVER)], RIVER, 0, 0, False, (6000, 16000, -25, False, 0)),
    ("deploying stops at the river", [body(1000, 14990)], (1000, 20000), 100, 0, True,
     (1000, 14999, 75, True, 0)),
    ("a deploying flyer crosses", [body(1000, 14990, flying=1)], (1000, 20000), 100, 0, True,
     (1000, 15065, 75, True, 0)),
]


@pytest.mark.parametrize("bodies, target, remaining, offset, deploying, want",
                         [c[1:] for c in PUSHBACK_CASES], ids=[c[0] for c in PUSHBACK_CASES])
def test_pushback_step(bodies, target, remaining, offset, deploying, want):
    assert pushback(bodies, 0, target, remaining, offset, deploying) == want


# ---- arguments -----------------------------------------------------------------------------

GOOD = body(5000, 5000)
CONTACT_ARGS = dict(bodies=[GOOD], me=0, aim=(0, 0), speed=1, set_dir=True, seg=(0, 0), offset=0,
                    deploying=False, attacking=False, waypoint=None)
START_ARGS = dict(pos=(0, 0), src=(1, 0), strength=1, max_len=1, zero_dir=None)
PUSHBACK_ARGS = dict(bodies=[GOOD], me=0, target=(0, 0), remaining=1, offset=0, deploying=False)
FUNCTIONS = [(contact, CONTACT_ARGS), (start, START_ARGS), (pushback, PUSHBACK_ARGS)]


@pytest.mark.parametrize("f, args", FUNCTIONS)
def test_text_signatures_name_every_argument(f, args):
    assert list(inspect.signature(f).parameters) == list(args)
    f(*args.values())
    with pytest.raises(TypeError):
        f(*list(args.values())[:-1])


BAD_ARGS = [
    # (function, argument, value, exception, text or None)
    (contact, "bodies", [GOOD[:14]], ValueError, "each body needs 15 fields, or 16 with avoid_static"),
    (contact, "bodies", [GOOD, GOOD + [0, 0]], ValueError,
     "each body needs 15 fields, or 16 with avoid_static"),
    (pushback, "bodies", [GOOD, GOOD[:14]], ValueError,
     "each body needs 15 fields, or 16 with avoid_static"),
    (contact, "bodies", [], ValueError, "me out of range"),
    (contact, "me", 1, ValueError, "me out of range"),
    (pushback, "me", 3, ValueError, "me out of range"),
    (contact, "me", -1, OverflowError, None),
    (contact, "bodies", "abc", TypeError, "argument 'bodies': Can't extract `str` to `Vec`"),
    (contact, "bodies", [GOOD[:-1] + [1.5]], TypeError, None),
    (contact, "bodies", [GOOD[:-1] + [2**63]], OverflowError, None),
    (contact, "aim", [0, 0], TypeError,
     "argument 'aim': 'list' object cannot be converted to 'PyTuple'"),
    (contact, "seg", (0, 0, 0), TypeError,
     "argument 'seg': expected tuple of length 2, but got tuple of length 3"),
    (contact, "waypoint", (0, "x"), TypeError, None),
    (contact, "speed", 2**31, OverflowError, None),
    (contact, "offset", -(2**31) - 1, OverflowError, None),
    (contact, "set_dir", 1, TypeError,
     "argument 'set_dir': 'int' object cannot be converted to 'PyBool'"),
    (contact, "attacking", None, TypeError, None),
    (start, "pos", None, TypeError, None),
    (start, "zero_dir", (1,), TypeError, None),
    (start, "strength", 2**31, OverflowError, None),
    (pushback, "target", [1, 2], TypeError, None),
    (pushback, "remaining", "1", TypeError, None),
    (pushback, "deploying", 0, TypeError, None),
]


@pytest.mark.parametrize("f, name, value, exc, message", BAD_ARGS)
def test_bad_arguments_are_refused(f, name, value, exc, message):
    args = dict(dict(FUNCTIONS)[f], **{name: value})
    with pytest.raises(exc) as e:
        f(*args.values())
    if message is not None:
        assert str(e.value) == message
    if exc is TypeError and name != "bodies" or message is None and exc is TypeError:
        assert str(e.value).startswith(f"argument '{name}': ")


def test_the_countdown_does_not_wrap():
    with pytest.raises(ValueError, match="^pushback_step16402: .*integer overflow in a subtraction"):
        pushback([GOOD], 0, (0, 0), -(2**31), 0, False)


def test_registered_after_battle_in_the_module_order():
    names = skirmosim.__all__
    at = names.index("Battle")
    assert names[at + 1 : at + 4] == ["contact_step16402", "start_pushback16402",
                                      "pushback_step16402"]
    assert contact.__doc__ is None
    assert "knockback ladder" in start.__doc__
    assert "active = remaining >= 0" in pushback.__doc__
