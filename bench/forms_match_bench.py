"""Ticks per second of whole random matches: evolved forms and hero forms against plain cards.

Each match deals the same eight cards to both sides and plays random legal commands to the end;
the forms match plays every card it can in its evolved or hero form. Run against a built or
installed module: python3 bench/forms_match_bench.py [matches]
"""

import json
import pathlib
import random
import sys
import time

import skirmosim

# The sweep's random legal commands.
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "tests" / "py"))
from test_battle_sweep import legal_commands  # noqa: E402

SLOTS = [[0, 1, 2], [0, 1, 2]]
# Each card's form in the forms match: 1 evolved, 2 hero (three at most: a side's buttons).
FORMS = {"Barbarians": 1, "Valkyrie": 1, "Skeletons": 1, "BattleRam": 1, "Wizard": 2, "Giant": 2,
         "Bowler": 2, "Balloon": 0}


def match(seed, deck, forms):
    rng = random.Random(seed)
    b = skirmosim.Battle(None, SLOTS)
    b.reset(seed=seed, decks=[deck, deck], shuffle=1, start_tick=100, elixir_milli=None,
            tower_hp=None, spawns=[], forms=[forms, forms])
    start = json.loads(b.state_json())["tick"]
    while not json.loads(b.state_json())["game_over"]:
        b.step(legal_commands(b, rng), 30)
    return json.loads(b.state_json())["tick"] - start


def main() -> None:
    matches = int(sys.argv[1]) if len(sys.argv) > 1 else 8
    rows = json.loads(skirmosim.Battle(None, SLOTS).catalogue_json())
    ids = {row[0]: i for i, row in enumerate(rows)}
    deck = [ids[n] for n in FORMS]
    for label, f in (("plain cards", [0] * 8), ("evolved and hero forms", list(FORMS.values()))):
        ticks, began = 0, time.process_time()
        for seed in range(matches):
            ticks += match(seed, deck, f)
        spent = time.process_time() - began
        print(f"{label:>24}: {ticks / spent:10.0f} ticks/s ({ticks} ticks, {spent:.2f} s CPU)")


if __name__ == "__main__":
    main()
