"""The idle tick of a board where only towers stand must end where the full tick would: a king
stunned in its sleep, then woken on a quiet board, is the case that once told them apart."""

import json

from skirmosim import Battle

SLOTS = [[0, 1, 2], [0, 1, 2]]
DECK = ["Zap", "Knight", "Archer", "Giant", "Goblins", "Arrows", "Fireball", "Cannon"]


def test_a_king_zapped_asleep_wakes_as_the_full_tick_wakes_it():
    b = Battle(None, SLOTS)
    ids = {r[0]: i for i, r in enumerate(json.loads(b.catalogue_json()))}
    deck = [ids[n] for n in DECK]
    b.reset(seed=1, decks=[deck, deck], shuffle=0, start_tick=100,
            elixir_milli=[10000, 10000], tower_hp=None, spawns=[])
    b.step([(1, 0, 162000, 54000)], 1)  # Red zaps Blue's sleeping king
    for _ in range(200):
        b.step([], 1)
    # The hash every phase run on every tick gives.
    assert b.state_hash() == 7786080914410956548
