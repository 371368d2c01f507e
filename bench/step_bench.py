"""Time of a call that runs no tick: step([], 0), the binding's own cost on every step.

A host's loop pays it once a step on top of the ticks. Run against a built or installed module:
python3 bench/step_bench.py [repeats]
"""

import sys
import timeit

import skirmosim

SLOTS = [[0, 1, 2], [0, 1, 2]]
DECK = list(range(8))
NUMBER = 200_000


def main() -> None:
    repeats = int(sys.argv[1]) if len(sys.argv) > 1 else 7
    battle = skirmosim.Battle(None, SLOTS)
    battle.reset(1, [DECK, DECK], 0, 0, None, None, [])
    # The bound method and the list are looked up once, so the figure is the call itself.
    names = {"step": battle.step, "none": []}
    t = min(timeit.repeat("step(none, 0)", globals=names, number=NUMBER, repeat=repeats)) / NUMBER
    print(f"step([], 0): {t * 1e6:.3f} us per call (best of {repeats} x {NUMBER})")
    empty = min(timeit.repeat("len(none)", globals=names, number=NUMBER, repeat=repeats)) / NUMBER
    print(f"  len([]) beside it: {empty * 1e6:.3f} us per call")


if __name__ == "__main__":
    main()
