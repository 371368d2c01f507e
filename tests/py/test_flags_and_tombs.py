"""Flags and tombs from the host: a fallen flag hero's flag answers the button with its units and
goes; a tomb's monster waits held until pressed, then steps out and the tomb is removed."""

import json

from conftest import entity_rows, frame
from test_heroes import REASONS, play_hand_slot_0, run_to_end, started


def saved(b):
    return json.loads(b.save())


def blue_units(b):
    return sum(1 for e in entity_rows(frame(b)) if e["team"] == 0)


def test_a_fallen_flag_hero_leaves_its_flag_and_a_press_brings_its_units():
    b = started("Goblins", 2)
    play_hand_slot_0(b)
    for _ in range(2000):
        if saved(b)["warps"].get("flags"):
            break
        b.step([], 1)
    [run] = saved(b)["warps"]["flags"]
    assert run["trigger"] is None
    assert REASONS[b.check_deploy(0, 4, 0, 0)] == "OK"
    before = blue_units(b)
    [row] = b.step([(0, 4, 0, 0)], 1)
    assert REASONS[row[1]] == "OK"
    pressed = saved(b)
    assert pressed["warps"]["flags"][0]["trigger"] == pressed["tick"] - 1
    most = before
    for _ in range(40):
        b.step([], 1)
        most = max(most, blue_units(b))
    assert most > before
    s = saved(b)
    assert not s["warps"].get("flags")
    i, g = run["id"]["index"], run["id"]["generation"]
    assert not (s["ents"]["alive"][i] and s["ents"]["generation"][i] == g)
    run_to_end(b)


def test_a_tomb_monster_is_held_until_pressed_then_steps_out_and_the_tomb_goes():
    b = started("Tombstone", 2)
    play_hand_slot_0(b)
    for _ in range(200):
        if saved(b)["warps"].get("tombs"):
            break
        b.step([], 1)
    [run] = saved(b)["warps"]["tombs"]
    m, t = run["monster"]["index"], run["tomb"]["index"]
    s = saved(b)
    held = (s["ents"]["pos"][m]["x"], s["ents"]["pos"][m]["y"])
    b.step([], 20)
    s = saved(b)
    assert (s["ents"]["pos"][m]["x"], s["ents"]["pos"][m]["y"]) == held
    for _ in range(200):
        if REASONS[b.check_deploy(0, 4, 0, 0)] == "OK":
            break
        b.step([], 1)
    [row] = b.step([(0, 4, 0, 0)], 1)
    assert REASONS[row[1]] == "OK"
    b.step([], 3)
    s = saved(b)
    assert not s["warps"].get("tombs")
    assert s["ents"]["alive"][m]
    assert (s["ents"]["pos"][m]["x"], s["ents"]["pos"][m]["y"]) != held
    assert not (s["ents"]["alive"][t] and s["ents"]["generation"][t] == run["tomb"]["generation"])
    run_to_end(b)
