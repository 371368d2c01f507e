"""A fixed sample of the scenario sweep (sweeps.scenario): cards played at, beside or toward
the crown towers, then single ticks. On the check build each tick also runs the plain way beside
the fast one and stops with the internal fault where they part; on every build the ticks keep the
sweep's invariants."""

import pytest

from sweeps import scenario as sweep

ALL = sweep.scenarios()
# A stride prime to the scenarios of one card, so that the sample takes every side, tower, place,
# kings and laws in turn as it walks the roster.
STRIDE = 73
# Where the sweep finds the idle tick apart from the full one: a king stunned asleep, woken on a
# quiet board. Held in the sample beside the stride's own, none of which is such a scenario.
KING_STUNNED_ASLEEP = [("Zap", 1, 0, 0, "at", "asleep", "shipped"),
                       ("IceSpirits", 0, 1, 0, "at", "asleep", "random")]
SAMPLE = ALL[STRIDE // 2::STRIDE] + KING_STUNNED_ASLEEP
# The frame read at every tick would cost more than the ticks themselves.
EVERY = 10


def test_the_sample_takes_every_card_side_tower_place_kings_and_laws():
    assert len(ALL) == len(sweep.CARDS) * 144
    for field in range(7):
        assert {sc[field] for sc in SAMPLE} == {sc[field] for sc in ALL}, field


@pytest.mark.parametrize("sc", SAMPLE, ids=lambda sc: "-".join(map(str, sc)))
def test_a_scenario_keeps_its_invariants_and_its_ticks_their_plain_way(sc):
    ran, fault = sweep.run(sc, every=EVERY)
    assert fault is None, (sweep.label(sc), ran, fault)
    assert ran in (None, sweep.TICKS)
