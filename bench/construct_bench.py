"""Time to construct a Battle on the compiled-in card table.

Each Battle loads its own catalogue and ledger, so construction is what a host pays per
environment. Run against an installed module: python3 bench/construct_bench.py [repeats]
"""

import sys
import timeit

import skirmosim

SLOTS = [[0, 1, 2], [0, 1, 2]]


def main() -> None:
    repeats = int(sys.argv[1]) if len(sys.argv) > 1 else 200
    cases = {
        "full roster": lambda: skirmosim.Battle(None, SLOTS),
        "towers only": lambda: skirmosim.Battle([], SLOTS),
        "one override": lambda: skirmosim.Battle(
            [], SLOTS, calibration_overrides={"combat.ATTACK_CYCLE": '"progress_credit"'}),
    }
    size = len(skirmosim.EMBEDDED_CARDS_JSON.encode("utf-8"))
    print(f"card table: {size} bytes")
    for name, make in cases.items():
        make()
        best = min(timeit.repeat(make, number=1, repeat=repeats))
        print(f"{name:>14}: {best * 1e3:.2f} ms per construction (best of {repeats})")


if __name__ == "__main__":
    main()
