"""Random play over the whole roster, and one fixed battle whose state hash is pinned."""

import json
import random
import subprocess
import sys

import pytest
import skirmosim
from conftest import SLOTS, START, deck, entity_rows, frame
from skirmosim import Battle

WIDTH, HEIGHT, CELL = 324000, 576000, 9000
WATER_ROWS = range(30, 34)
BRIDGE_COLS = set(range(5, 9)) | set(range(27, 31))
# Units whose Part lets them cross the river off a bridge: leapers and hoverers.
OVER_WATER = {"Prince", "BoarRider", "DarkPrince", "RamRider", "CourtBoars",
              "SuperBoarRiderVeteran", "PrinceBuff", "Ghost", "BattleHealer"}

SEEDS = range(12)
STEPS = 40
TICKS = 30


def hero_forms(rng, deck, heroes, champions):
    """Plays some of the deck's cards in their hero form, within the side's ability buttons."""
    buttons = sum(1 for c in deck if c in champions)
    forms = []
    for c in deck:
        take = c in heroes and buttons < 3 and rng.random() < 0.5
        buttons += take
        forms.append(2 if take else 0)
    return forms


def random_battle(seed, roster, evolved=(), heroes=frozenset(), champions=frozenset(), must=()):
    """Random decks from the roster; the cards of `evolved` are put in both decks in their evolved
    form, which comes out on every third play, those of `must` in their base form, and some cards
    of `heroes` in their hero form."""
    rng = random.Random(seed)
    b = Battle(None, SLOTS)
    held = list(evolved) + [c for c in must if c not in evolved]
    rest = [c for c in roster if c not in held]
    decks = [held + rng.sample(rest, 8 - len(held)) for _ in range(2)]
    forms = [[1 if c in evolved else f for c, f in zip(d, hero_forms(rng, d, heroes, champions))]
             for d in decks]
    b.reset(seed=seed, decks=decks, shuffle=1, start_tick=START, elixir_milli=None,
            tower_hp=None, spawns=[], forms=forms)
    return b, rng


def legal_commands(b, rng):
    """At most one command a side, each judged OK by check_deploy on the board as it stands."""
    out = []
    for team in (0, 1):
        if rng.random() < 0.5:
            continue
        presses = [slot for slot in (4, 5, 6) if b.check_deploy(team, slot, 0, 0) == 0]
        if presses and rng.random() < 0.5:
            out.append((team, rng.choice(presses), 0, 0))
            continue
        for _ in range(6):
            cmd = (team, rng.randrange(4), rng.randrange(0, WIDTH), rng.randrange(0, HEIGHT))
            if b.check_deploy(*cmd) == 0:
                out.append(cmd)
                break
    return out


def wet(x, y):
    col, row = min(x // CELL, 35), min(y // CELL, 63)
    return row in WATER_ROWS and col not in BRIDGE_COLS


def check_invariants(f, tick_before, names):
    assert f["tick"] >= tick_before
    assert f["game_over"] or f["tick"] == tick_before + TICKS
    for p in f["players"]:
        assert 0 <= p["elixir_milli"] <= 10000
        assert len(p["hand"]) == 4
        # A button is never both ready and spent, and counts its cooldown forward.
        assert len(p["abilities"]) <= 3
        for ready, spent, cost, _, cooldown in p["abilities"]:
            assert ready in (0, 1) and spent in (0, 1) and not (ready and spent)
            assert cost >= 0 and cooldown >= 0
    rows = entity_rows(f)
    # Every shot lands or ends, so the shots in flight stay few beside the units that fire them.
    assert len(f["projectiles"]) <= 2 * len(rows)
    team_of = {e["uid"]: e["team"] for e in rows}
    # No unit is made twice: spawners, surfacing carriers and death spawns each make their own.
    assert len(team_of) == len(rows)
    for e in rows:
        assert e["team"] in (0, 1)
        assert 0 <= e["hp"] <= e["max_hp"]
        # The dead leave the board in the tick they die.
        assert e["hp"] > 0, e
        assert e["attack_phase"] in (0, 1, 2)
        # A target is a live enemy on the board.
        if e["target_uid"] != -1:
            assert team_of.get(e["target_uid"], e["team"]) != e["team"]
        x, y = e["x"], e["y"]
        assert isinstance(x, int) and isinstance(y, int)
        assert 0 <= x <= WIDTH and 0 <= y <= HEIGHT
        if e["flying"] or e["tower_slot"] != -1 or names[e["card_id"]] in OVER_WATER:
            continue
        # A walker may be steered, pushed or drawn by a target over a bank's edge (only a
        # deploying unit is stopped by water), never deeper than two cells.
        assert not all(wet(x + dx, y + dy)
                       for dx, dy in ((0, 0), (2 * CELL, 0), (-2 * CELL, 0), (0, 2 * CELL),
                                      (0, -2 * CELL))), e


KING_ACTIVATE_MS = 3550


def check_clocks(d, kings_before):
    """What the clocks of the Status phase leave after every tick."""
    # A scheduled action whose time has come has fired.
    assert all(e["ms"] > 0 for e in d["scheduled"]), d["scheduled"]
    ents = d["ents"]
    for i, alive in enumerate(ents["alive"]):
        if not alive:
            continue
        assert ents["stun_ms"][i] >= 0
        for slot in ents["buffs"][4 * i:4 * i + 4]:
            # A buff whose time ran out leaves its slot empty.
            assert slot["id"] == 0 or slot["ms"] > 0, slot
    assert all(0 <= a < 100 for a in d["lifetime_acc"])
    for side in (0, 1):
        wake = d["king_wake_ms"][side]
        if wake is not None and wake >= KING_ACTIVATE_MS:
            assert d["king_active"][side]
        # A king once awake stays awake.
        assert d["king_active"][side] or not kings_before[side]
    return d["king_active"]


def check_hidden(snap):
    """No unit ends a tick aiming at a building under ground, and rings start from the past."""
    ents = snap["ents"]
    hidden = {(i, ents["generation"][i]) for i, h in enumerate(ents["hide"])
              if ents["alive"][i] and h == "Hidden"}
    for i, t in enumerate(ents["target"]):
        if ents["alive"][i] and t is not None:
            assert (t["index"], t["generation"]) not in hidden, (i, t)
    for r in snap["evo"].get("rings", []):
        assert r["made"] <= snap["tick"]


def check_round_trip(b):
    """The battle's snapshot loads into a fresh object as the same battle, saved the same."""
    blob = b.save()
    c = Battle(None, SLOTS)
    c.load(blob)
    assert c.state_hash() == b.state_hash()
    assert c.save() == blob


MECHANIC_ACCESSORS = ["hidden_uids", "spawner_states", "enchant_states", "enchant_timers",
                      "charge_states", "hide_states", "rider_states", "clone_states",
                      "debug_units"]


def check_accessors(b, f):
    """The mechanic accessors change nothing, name only live entities and agree with each
    other."""
    before = b.state_hash()
    got = {name: getattr(b, name)() for name in MECHANIC_ACCESSORS}
    assert b.state_hash() == before
    live = [row[0] for row in f["entities"]]
    for name, rows in got.items():
        uids = rows if name == "hidden_uids" else [r[0] for r in rows]
        assert set(uids) <= set(live), name
        # Slot order is the frame's entity order.
        assert uids == [u for u in live if u in set(uids)], name
    hidden = set(got["hidden_uids"])
    assert {u for u, code, _ in got["hide_states"] if code == 1} <= hidden
    assert all(u not in hidden for u, code, _ in got["hide_states"] if code != 1)
    assert all(mount in live for _, mount in got["rider_states"])
    assert all(source == -1 or source in live for _, source, _, _ in got["enchant_states"])


def check_cages(s):
    """Every cage run belongs to a standing building, and no unit is held by two cages."""
    ents = s["ents"]
    for run in s["evo"]["cages"]:
        i, g = run["cage"]["index"], run["cage"]["generation"]
        assert ents["alive"][i] and ents["generation"][i] == g
    held = [(r["captive"]["index"], r["captive"]["generation"]) for r in s["evo"]["cages"]
            if r["captive"]]
    assert len(held) == len(set(held))


def check_snipes_and_winds(s):
    """Sniper entries belong to live units and hold their shots; one wind to a flyer, lingering no
    longer than its life."""
    ents = s["ents"]
    for unit, ammo, pick in s["evo"]["snipers"]:
        assert ents["alive"][unit["index"]] and ents["generation"][unit["index"]] == unit["generation"]
        assert 0 <= ammo <= 3
        if pick is None:
            assert ents["attack_seq"][unit["index"]] == 0
    owners = [(w["id"]["index"], w["id"]["generation"]) for w in s["evo"].get("winds", [])]
    assert len(owners) == len(set(owners))
    for w in s["evo"].get("winds", []):
        assert 0 < w["life_ms"] <= 6000
        assert w["stay_ms"] is None or 0 < w["stay_ms"] <= min(2000, w["life_ms"])


def check_flags_and_tombs(s):
    """A flag or tomb run is held once; a pressed tomb ends two ticks after its press."""
    flags = [(r["id"]["index"], r["id"]["generation"]) for r in s["warps"].get("flags", [])]
    assert len(flags) == len(set(flags))
    tombs = s["warps"].get("tombs", [])
    monsters = [(r["monster"]["index"], r["monster"]["generation"]) for r in tombs]
    assert len(monsters) == len(set(monsters))
    for r in s["warps"].get("flags", []):
        assert r["trigger"] is None or r["trigger"] < s["tick"]
    for r in tombs:
        assert r["pressed"] is None or s["tick"] - r["pressed"] <= 2


def check_guards(s):
    """A guard's charge damages each unit once, and starts no sooner than seven ticks after the
    guard was bound; a rage ghost is bound to one run at most."""
    for run in s["warps"].get("guards", []):
        hit = [(h["index"], h["generation"]) for h in run["hit"]]
        assert len(hit) == len(set(hit))
        if run["arrived"] is not None:
            assert run["guard"] is not None and run["arrived"] >= run["born"] + 7
    ghosts = [(r["ghost"]["index"], r["ghost"]["generation"])
              for r in s["evo"].get("rage_ghosts", []) if r["ghost"]]
    assert len(ghosts) == len(set(ghosts))


def check_evolved_hits(s):
    """A unit counts its attacks in one entry, and receives its first-hit buff or drops its barrel
    once: entries name their unit by slot and generation, so a slot's next unit starts afresh."""
    for name in ("rages", "volleys"):
        counts = s["evo"].get(name, [])
        units = [(u["index"], u["generation"]) for u, _ in counts]
        assert len(units) == len(set(units)), name
        assert all(n >= 1 for _, n in counts), name
    for name in ("barrel_drops", "first_hits"):
        units = [(u["index"], u["generation"]) for u in s["evo"].get(name, [])]
        assert len(units) == len(set(units)), name


def play(seed, roster, names, evolved=(), steps=STEPS, heroes=frozenset(), champions=frozenset(),
         must=()):
    b, rng = random_battle(seed, roster, evolved, heroes, champions, must)
    hashes = []
    kings = [False, False]
    for _ in range(steps):
        tick = frame(b)["tick"]
        cmds = legal_commands(b, rng)
        rows = b.step(cmds, TICKS)
        assert [r[1] for r in rows] == [0] * len(cmds)
        check_invariants(frame(b), tick, names)
        saved = json.loads(b.save())
        # Every hit queued during a tick has landed by the end of it, except the death blows of
        # units that fell on its last tick, which land in the next tick's Resolve phase.
        assert all(not h["own"] and not h["ignores_hide"] for h in saved["dmg"]["hits"])
        check_cages(saved)
        check_flags_and_tombs(saved)
        check_guards(saved)
        kings = check_clocks(saved, kings)
        check_hidden(saved)
        check_snipes_and_winds(saved)
        check_evolved_hits(saved)
        # Every spell object ends, so the ones standing at a time stay few.
        assert len(saved["spells"]) <= 64
        hashes.append(b.state_hash())
        if len(hashes) % 10 == 0:
            check_round_trip(b)
            check_accessors(b, frame(b))
    return hashes


@pytest.mark.parametrize("seed", SEEDS)
def test_random_play_over_the_roster_keeps_its_invariants_and_reruns_identically(seed, catalogue):
    ids = {n: i for n, (i, _) in catalogue.items()}
    roster = sorted(ids.values())
    names = {i: n for n, i in ids.items()}
    heroes = frozenset(i for i, row in catalogue.values() if row["hero"] is not None)
    champions = frozenset(i for i, row in catalogue.values() if row["champion"])
    assert (play(seed, roster, names, heroes=heroes, champions=champions) ==
            play(seed, roster, names, heroes=heroes, champions=champions))


# The cards that make units or elixir, dealt together so that their emissions meet.
SPAWNING_CARDS = ["Tombstone", "BarbarianHut", "GoblinPartyHut", "FirespiritHut", "GoblinHut",
                  "Elixir Collector", "Witch", "DarkWitch", "Miner", "GoblinDrill"]


@pytest.mark.parametrize("seed", range(8))
def test_random_play_with_the_spawning_cards_keeps_its_invariants(seed, ids):
    roster = sorted(ids[n] for n in SPAWNING_CARDS)
    names = {i: n for n, i in ids.items()}
    assert play(seed, roster, names) == play(seed, roster, names)


# Evolutions whose mechanics keep runs from tick to tick: cages, nets, poison, uppercuts, drills,
# snipes, wind.
EVOLVED = ["GoblinCage", "Hunter", "BlowdartGoblin", "GrandKnight", "GoblinDrill", "Fusilier",
           "BabyDragon"]


@pytest.mark.parametrize("seed", range(4))
def test_random_play_with_evolved_run_keepers_reruns_identically(seed, ids):
    roster = sorted(ids.values())
    names = {i: n for n, i in ids.items()}
    evolved = [ids[n] for n in EVOLVED]
    # Long enough for each side to play its evolved cards a third time.
    assert play(seed, roster, names, evolved, 160) == play(seed, roster, names, evolved, 160)


# Evolutions whose fired attacks, first damage or low hitpoints act: rages, kill heals, first-hit
# shields, freezing volleys, attack areas and barrel drops.
EVOLVED_HITS = ["Barbarians", "Bats", "Ironclad", "MinionHorde", "Princess", "Valkyrie",
                "CourtGiant", "SkeletonBalloon"]


@pytest.mark.parametrize("seed", range(4))
def test_random_play_with_evolved_hit_effects_reruns_identically(seed, ids):
    roster = sorted(ids.values())
    names = {i: n for n, i in ids.items()}
    evolved = [ids[n] for n in EVOLVED_HITS]
    assert play(seed, roster, names, evolved, 160) == play(seed, roster, names, evolved, 160)


# Cards whose mechanics the roster-wide draw may miss: each side holds all of them, the first in
# its evolved form.
MECHANIC_CARDS = ["Coil", "Ronin", "YoungPrince"]


@pytest.mark.parametrize("seed", range(4))
def test_random_play_with_the_mechanic_cards_in_every_deck(seed, ids):
    roster = sorted(ids.values())
    names = {i: n for n, i in ids.items()}
    evolved, must = [ids[MECHANIC_CARDS[0]]], [ids[n] for n in MECHANIC_CARDS[1:]]
    assert (play(seed, roster, names, evolved, must=must) ==
            play(seed, roster, names, evolved, must=must))


FIXED_DECK = ["Knight", "Giant", "Archer", "Goblins", "Cannon", "Fireball", "Arrows", "Mirror"]


def fixed_battle_hash(ids):
    b = Battle(None, SLOTS)
    d = deck(ids, FIXED_DECK)
    b.reset(seed=7, decks=[d, d], shuffle=0, start_tick=START, elixir_milli=None, tower_hp=None,
            spawns=[])
    plays = [[(0, 0, 63000, 144000)], [(1, 1, 261000, 432000)], [], [(0, 2, 162000, 108000)]]
    for i in range(60):
        b.step(plays[i % len(plays)], 20)
    return b.state_hash()


# The digest of the fixed battle: a change of it is a change of what the engine computes. Keep
# equal to PINNED in tests/cpp/fixed_battle_test.cpp, which holds the sanitizer build to it.
PINNED = 4567961242727899581


def test_the_fixed_battle_has_its_pinned_digest(ids):
    assert fixed_battle_hash(ids) == PINNED


def test_the_fixed_battle_has_its_pinned_digest_in_another_process(root):
    code = (
        "import json, sys; sys.path.insert(0, %r)\n"
        "import test_battle_sweep as t, skirmosim\n"
        "rows = json.loads(skirmosim.Battle(None, t.SLOTS).catalogue_json())\n"
        "print(t.fixed_battle_hash({r[0]: i for i, r in enumerate(rows)}))\n"
    ) % str(root / "tests" / "py")
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True)
    assert int(out.stdout) == PINNED
