"""Time to construct a Battle on the compiled-in card table, and to reset one.

Construction is what a host pays per environment, reset what it pays per episode. Python's own
json.loads of the same card table is timed beside them as the yardstick. Run against a built or
installed module: python3 bench/construct_bench.py [repeats]
"""

import json
import sys
import timeit

import skirmosim

SLOTS = [[0, 1, 2], [0, 1, 2]]
DECK = list(range(8))


def best_of(make, repeats: int, number: int = 1) -> float:
    make()
    return min(timeit.repeat(make, number=number, repeat=repeats)) / number


def main() -> None:
    repeats = int(sys.argv[1]) if len(sys.argv) > 1 else 200
    table = skirmosim.EMBEDDED_CARDS_JSON
    print(f"card table: {len(table.encode('utf-8'))} bytes")
    yardstick = best_of(lambda: json.loads(table), repeats)
    print(f"{'json.loads':>14}: {yardstick * 1e3:.3f} ms")
    cases = {
        "full roster": lambda: skirmosim.Battle(None, SLOTS),
        "towers only": lambda: skirmosim.Battle([], SLOTS),
        "one override": lambda: skirmosim.Battle(
            [], SLOTS, calibration_overrides={"combat.ATTACK_CYCLE": '"progress_credit"'}),
    }
    for name, make in cases.items():
        t = best_of(make, repeats)
        print(f"{name:>14}: {t * 1e3:.3f} ms per construction, {t / yardstick:.3f} x json.loads"
              f" (best of {repeats})")
    battle = skirmosim.Battle(None, SLOTS)
    t = best_of(lambda: battle.reset(1, [DECK, DECK], 0, 0, None, None, []), repeats, 10)
    print(f"{'reset':>14}: {t * 1e6:.1f} us (eight-card decks, best of {repeats})")


if __name__ == "__main__":
    main()
