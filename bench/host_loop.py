"""A host's training loop: the guide's random agent (docs/hosts.md) over whole matches with random
decks from the whole roster, deciding every 1, 5 and 20 ticks. Prints, for each, the loop's
thread CPU time a tick and its split between `step`, `state_json` and `json.loads` of the frame
(the rest is the agent's own choice of commands). Rounds are interleaved and each setting keeps
its fastest round. Run against a built or installed module:
python3 bench/host_loop.py [rounds] [matches a round]
"""

import json
import random
import sys
import time

import skirmosim
from skirmosim import Battle

SLOTS = [[0, 1, 2], [0, 1, 2]]
WIDTH, HEIGHT, RIVER = 324000, 576000, (270000, 306000)
DECISIONS = (1, 5, 20)
PARTS = ("step", "state_json", "json.loads")


def start(b, roster, seed):
    """A reset with random decks; a draw the reset refuses is drawn again."""
    rng = random.Random(seed)
    while True:
        decks = [rng.sample(roster, 8) for _ in range(2)]
        try:
            b.reset(seed=seed, decks=decks, shuffle=1, start_tick=0, elixir_milli=None,
                    tower_hp=None, spawns=[])
            return
        except ValueError:
            continue


def match(b, roster, seed, ticks):
    """One match to its end: (ticks run, whole loop, step, state_json, json.loads) in ns."""
    clock = time.thread_time_ns
    start(b, roster, seed)
    rng = random.Random(seed)
    spent = [0, 0, 0, 0]
    frame = json.loads(b.state_json())
    first = frame["tick"]
    while not frame["game_over"]:
        t0 = clock()
        commands = []
        for team in (0, 1):
            # A random hand card at a random point of the side's own half.
            y = rng.randrange(1, RIVER[0]) if team == 0 else rng.randrange(RIVER[1] + 1, HEIGHT)
            commands.append((team, rng.randrange(skirmosim.HAND_SIZE), rng.randrange(1, WIDTH), y))
        t1 = clock()
        b.step(commands, ticks)
        t2 = clock()
        text = b.state_json()
        t3 = clock()
        frame = json.loads(text)
        t4 = clock()
        spent[0] += t4 - t0
        spent[1] += t2 - t1
        spent[2] += t3 - t2
        spent[3] += t4 - t3
    return (frame["tick"] - first, *spent)


def main() -> None:
    rounds = int(sys.argv[1]) if len(sys.argv) > 1 else 3
    matches = int(sys.argv[2]) if len(sys.argv) > 2 else 2
    b = Battle(None, SLOTS)
    roster = list(range(len(json.loads(b.catalogue_json()))))
    best = {}
    for _ in range(rounds):
        for ticks in DECISIONS:
            total = [0, 0, 0, 0, 0]
            for seed in range(matches):
                for k, v in enumerate(match(b, roster, seed + 1, ticks)):
                    total[k] += v
            if ticks not in best or total[1] / total[0] < best[ticks][1] / best[ticks][0]:
                best[ticks] = total
    print(f"{matches} whole-roster matches a round, fastest of {rounds} interleaved rounds")
    print("| ticks a decision | whole loop | " + " | ".join(f"`{p}`" for p in PARTS) + " |")
    print("|---|---|" + "---|" * len(PARTS))
    for ticks in DECISIONS:
        run, whole, *parts = best[ticks]
        shares = " | ".join(f"{100 * p / whole:.0f} %" for p in parts)
        print(f"| {ticks} | {whole / run / 1000:.1f} us a tick | {shares} |")


if __name__ == "__main__":
    main()
