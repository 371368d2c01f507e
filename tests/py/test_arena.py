import json

import pytest

import skirmosim

Battle = skirmosim.Battle
MASK64 = (1 << 64) - 1
MULTIPLIER = 6364136223846793005


def pcg32_stream(seed, n):
    """The battle generator written from its description: PCG32 with XSH-RR output, seeded
    with the seed as both initial state and stream selector."""
    inc = (2 * seed + 1) & MASK64
    state = 0
    state = (state * MULTIPLIER + inc) & MASK64
    state = (state + seed) & MASK64
    state = (state * MULTIPLIER + inc) & MASK64
    out = []
    for _ in range(n):
        old = state
        state = (old * MULTIPLIER + inc) & MASK64
        x = (((old >> 18) ^ old) >> 27) & 0xFFFFFFFF
        r = old >> 59
        out.append(((x >> r) | (x << ((32 - r) & 31))) & 0xFFFFFFFF)
    return out


@pytest.mark.parametrize("seed", [0, 1, 7, 42, 12345, 2**32 + 5, 2**63, MASK64])
def test_rng_stream_matches_an_independent_generator(seed):
    assert Battle.rng_stream(seed, 200) == pcg32_stream(seed, 200)


def test_rng_stream_edges():
    assert Battle.rng_stream(0, 0) == []
    assert Battle.rng_stream(0, 3) == [3837872008, 932996374, 1548399547]
    assert Battle.rng_stream(seed=5, n=2) == pcg32_stream(5, 2)
    assert all(0 <= v < 2**32 for v in Battle.rng_stream(99, 1000))
    assert Battle.rng_stream.__text_signature__ == "(seed, n)"


@pytest.mark.parametrize(
    "args, error, argument",
    [
        ((-1, 3), OverflowError, None),
        ((2**64, 3), OverflowError, None),
        (("1", 3), TypeError, "seed"),
        ((1, 2.0), TypeError, "n"),
        ((1, -1), OverflowError, None),
    ],
)
def test_rng_stream_refuses_bad_arguments(args, error, argument):
    with pytest.raises(error) as raised:
        Battle.rng_stream(*args)
    if argument:
        assert argument in str(raised.value)


def test_rng_stream_arity():
    with pytest.raises(TypeError):
        Battle.rng_stream(1)
    with pytest.raises(TypeError):
        Battle.rng_stream(1, 2, 3)


def test_passable_half_cells_marks_exactly_the_water():
    cells = Battle.passable_half_cells()
    assert len(cells) == 64
    assert all(len(row) == 36 for row in cells)
    arena = json.loads(skirmosim.EMBEDDED_ARENA_JSON)
    water_bit = arena["bits"]["WATER"]
    for r, row in enumerate(cells):
        for c, v in enumerate(row):
            assert v == (0 if arena["grid"][r][c] & water_bit else 1), (c, r)
    blocked = [(c, r) for r, row in enumerate(cells) for c, v in enumerate(row) if v == 0]
    assert len(blocked) == 112
    bridges = set(range(5, 9)) | set(range(27, 31))
    assert all(30 <= r <= 33 and c not in bridges for c, r in blocked)
    assert Battle.passable_half_cells.__text_signature__ == "()"


def test_tower_positions_are_the_six_centres():
    towers = Battle.tower_positions()
    # Engine order king, left, right: Red's left stands at the second bridge.
    assert towers == [
        [(162000, 54000), (63000, 117000), (261000, 117000)],
        [(162000, 522000), (261000, 459000), (63000, 459000)],
    ]
    assert all(isinstance(p, tuple) for team in towers for p in team)
    assert Battle.tower_positions.__text_signature__ == "()"
