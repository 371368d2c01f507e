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
# Units that may cross the river away from the bridges: the leapers and the hoverers.
OVER_WATER = {"Prince", "BoarRider", "DarkPrince", "RamRider", "CourtBoars",
              "SuperBoarRiderVeteran", "PrinceBuff", "Ghost", "BattleHealer"}

SEEDS = range(12)
STEPS = 40
TICKS = 30


def hero_forms(rng, deck, heroes, champions, taken=0):
    """Plays some of the deck's cards in their hero form, within the side's ability buttons."""
    buttons = taken + sum(1 for c in deck if c in champions)
    forms = []
    for c in deck:
        take = c in heroes and buttons < 3 and rng.random() < 0.5
        buttons += take
        forms.append(2 if take else 0)
    return forms


def random_battle(seed, roster, evolved=(), heroes=frozenset(), champions=frozenset(), must=(),
                  heroic=(), tower_levels=None, copies=1):
    """Random decks from the roster; the cards of `evolved` are put in both decks in their evolved
    form, which comes out once its counter is full (each `copies` times in the deck, so that its
    counter fills sooner), those of `must` in their base form, those of `heroic` in their hero form,
    and some cards of `heroes` in their hero form."""
    rng = random.Random(seed)
    b = Battle(None, SLOTS)
    held = list(evolved) * copies + [c for c in list(must) + list(heroic) if c not in evolved]
    # Held hero forms take ability buttons, so no champion is dealt beside them.
    rest = [c for c in roster if c not in held and not (heroic and c in champions)]
    decks = [held + rng.sample(rest, 8 - len(held)) for _ in range(2)]
    forms = [[1 if c in evolved else 2 if c in heroic else f
              for c, f in zip(d, hero_forms(rng, d, frozenset(heroes) - set(heroic), champions,
                                              len(heroic)))]
             for d in decks]
    b.reset(seed=seed, decks=decks, shuffle=1, start_tick=START, elixir_milli=None,
            tower_hp=None, spawns=[], forms=forms, tower_levels=tower_levels)
    return b, rng


def legal_commands(b, rng, sides=(0, 1)):
    """At most one command a side, each judged OK by check_deploy on the board as it stands."""
    out = []
    for team in sides:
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


def check_evo_groups(s):
    """Duplication members are live at the end of every tick and counted only while their group
    has one; army records are live, and no Spectral outlives its army's general; a ram strikes a
    unit once a charge."""
    ents = s["ents"]

    def live(u):
        return ents["alive"][u["index"]] and ents["generation"][u["index"]] == u["generation"]

    members = [(u["index"], u["generation"]) for u, _ in s["evo"]["members"]]
    assert len(members) == len(set(members))
    assert all(live(u) for u, _ in s["evo"]["members"])
    assert {g for g, _ in s["evo"]["hits"]} <= {g for _, g in s["evo"]["members"]}
    armies = s["evo"].get("armies", [])
    assert all(live(m["id"]) for m in armies)
    generals = {m["group"] for m in armies if m["role"] == "General"}
    assert all(m["group"] in generals for m in armies if m["role"] == "Spectral"), armies
    for r in s["evo"].get("rams", []):
        struck = [(v["index"], v["generation"]) for v in r["struck"]]
        assert len(struck) == len(set(struck))
        if live(r["id"]) and not ents["charged"][r["id"]["index"]]:
            assert r["armed_at"] is None and not struck


def check_guards(s):
    """A guard's charge damages each unit once, and starts no sooner than seven ticks after the
    guard was bound; a rage ghost is bound to one run at most, and a run still without its ghost
    is younger than the twelve ticks after which the ghost comes."""
    for run in s["warps"].get("guards", []):
        hit = [(h["index"], h["generation"]) for h in run["hit"]]
        assert len(hit) == len(set(hit))
        if run["arrived"] is not None:
            assert run["guard"] is not None and run["arrived"] >= run["born"] + 7
    ghosts = [(r["ghost"]["index"], r["ghost"]["generation"])
              for r in s["evo"].get("rage_ghosts", []) if r["ghost"]]
    assert len(ghosts) == len(set(ghosts))
    for r in s["evo"].get("rage_ghosts", []):
        assert r["ghost"] is not None or r["made"] + 12 > s["tick"]
        if r["ghost"] is not None:
            assert r["made"] + 12 <= r["last_in"] <= s["tick"]


def plays_seen(f, cmds, rows):
    """What the accepted commands played: (card, 1) for an evolved play, (card, 0) for another,
    (card, 4) for a hero's pressed ability."""
    seen = set()
    for (team, slot, _, _), row in zip(cmds, rows):
        if slot >= 4:
            seen.add((row[0], 4))
            continue
        full = {card for card, _, ready, _ in f["players"][team]["evo"] if ready}
        seen.add((row[0], int(row[0] in full)))
    return seen


def is_live(ents, unit):
    return ents["alive"][unit["index"]] and ents["generation"][unit["index"]] == unit["generation"]


def check_charges(s):
    """A run-up stays short of its need and is spent when the charge is won; a spear is chosen
    only once its cooldown is over; a damage stage stays within its cap and follows swings."""
    ents = s["ents"]
    for i, alive in enumerate(ents["alive"]):
        if alive:
            assert 0 <= ents["charge_progress"][i] < 10000
            assert not ents["charged"][i] or ents["charge_progress"][i] == 0
    for unit, timer in s["evo"].get("spears", []):
        if is_live(ents, unit):
            assert 0 <= timer <= 5000
            assert ents["attack_seq"][unit["index"]] == 0 or timer == 0
    for unit, last in s["evo"].get("stages", []):
        if is_live(ents, unit):
            assert last <= s["tick"]
            assert ents["combo_ix"][unit["index"]] <= 50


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
         must=(), heroic=(), seen=None, tower_levels=None, copies=1):
    b, rng = random_battle(seed, roster, evolved, heroes, champions, must, heroic, tower_levels,
                           copies)
    # Copies of the battle taken at random steps, each stepped beside it for a few steps; they
    # draw from their own generator, so the battle's draws stay as they were.
    copy_rng = random.Random(~seed)
    twin, twin_steps = None, 0
    hashes = []
    kings = [False, False]
    for _ in range(steps):
        before = frame(b)
        tick = before["tick"]
        cmds = legal_commands(b, rng)
        if twin is None and copy_rng.random() < 0.05:
            twin, twin_steps = copied(b, lambda: Battle(None, SLOTS)), copy_rng.randrange(1, 4)
            REACHED["copies"] += 1
        rows = step_both(b, twin, cmds, TICKS - 1)
        last = json.loads(b.save())["ents"]
        step_both(b, twin, [], 1)
        twin_steps -= 1
        if twin_steps <= 0:
            twin = None
        assert [r[1] for r in rows] == [0] * len(cmds)
        if seen is not None:
            seen |= plays_seen(before, cmds, rows)
        check_invariants(frame(b), tick, names)
        saved = json.loads(b.save())
        # Every hit queued during a tick has landed by the end of it, but for the death damage of
        # the units that died in it, which lands on the next tick.
        if saved["dmg"] != {"hits": []}:
            ents = saved["ents"]
            assert any(alive and last["death_damage"][i] > 0 and
                       (not ents["alive"][i] or ents["generation"][i] != last["generation"][i])
                       for i, alive in enumerate(last["alive"])), saved["dmg"]
        check_cages(saved)
        check_flags_and_tombs(saved)
        check_guards(saved)
        check_evo_groups(saved)
        kings = check_clocks(saved, kings)
        check_hidden(saved)
        check_snipes_and_winds(saved)
        check_charges(saved)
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


# Evolved cards dealt together, by what their mechanics keep: runs from tick to tick (cages,
# nets, poison, uppercuts, drills, snipes, wind, rage ghosts); groups or strike records (rams,
# duplicates, armies); fired attacks, first damage or low hitpoints that act (rages, kill heals,
# first-hit shields, freezing volleys, attack areas and barrel drops).
EVOLVED_SETS = {
    "run_keepers": ["GoblinCage", "Hunter", "BlowdartGoblin", "GrandKnight", "GoblinDrill",
                    "Fusilier", "BabyDragon", "RageBarbarian"],
    "group_keepers": ["BattleRam", "Skeletons", "SkeletonArmy"],
    "hit_effects": ["Barbarians", "Bats", "Ironclad", "MinionHorde", "Princess", "Valkyrie",
                    "CourtGiant", "SkeletonBalloon"],
}


@pytest.mark.parametrize("seed", range(4))
@pytest.mark.parametrize("kept", list(EVOLVED_SETS))
def test_random_play_with_evolved_cards_reruns_identically(kept, seed, ids):
    roster = sorted(ids.values())
    names = {i: n for n, i in ids.items()}
    evolved = [ids[n] for n in EVOLVED_SETS[kept]]
    # Long enough for each side to play its evolved cards a third time.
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


# The charging cards in both decks, and the evolved forms that charge, throw spears or build up
# damage stages.
CHARGING_CARDS = ["Prince", "DarkPrince", "RamRider", "BattleRam"]
CHARGING_EVOLVED = ["AngryBarbarians", "CourtRecruits", "InfernoDragon"]


@pytest.mark.parametrize("seed", range(4))
def test_random_play_with_the_charging_cards_reruns_identically(seed, ids):
    roster = sorted(ids.values())
    names = {i: n for n, i in ids.items()}
    evolved = [ids[n] for n in CHARGING_EVOLVED]
    must = [ids[n] for n in CHARGING_CARDS]
    assert (play(seed, roster, names, evolved, 160, must=must) ==
            play(seed, roster, names, evolved, 160, must=must))


# Cards whose hero form leaves units that cast an area where they die: each side holds them in
# that form.
DEATH_AREA_HEROES = ["Tombstone"]


@pytest.mark.parametrize("seed", range(4))
def test_random_play_with_the_death_area_heroes_in_every_deck(seed, ids, catalogue):
    roster = sorted(ids.values())
    names = {i: n for n, i in ids.items()}
    held = [ids[n] for n in DEATH_AREA_HEROES]
    heroes = frozenset(i for i, row in catalogue.values() if row["hero"] is not None)
    assert set(held) <= heroes
    run = dict(heroes=heroes, heroic=held)
    assert play(seed, roster, names, **run) == play(seed, roster, names, **run)


# Troops put down in crowds past the count beyond which a troop's scan takes its enemies ring by
# ring (24 a side), some stacked on one point, that walk into each other under random play: the
# sweeps above seldom field half as many.
CROWD_CARDS = ["Knight", "Skeletons", "Archer", "Goblins", "Barbarians", "Minions", "Valkyrie",
               "SpearGoblins", "Bats"]


def crowd_play(seed, ids):
    rng = random.Random(3000 + seed)
    roster = sorted(ids.values())
    cards = [ids[n] for n in CROWD_CARDS]
    spawns = []
    for team, y in ((0, 230000), (1, 346000)):
        spawns += [(team, rng.choice(cards), rng.randrange(30000, 294000),
                    y + rng.randrange(-40000, 40000), -1) for _ in range(36)]
        x = rng.randrange(60000, 264000)
        spawns += [(team, ids["Knight"], x, y, -1)] * 8
    b = Battle(None, SLOTS)
    b.reset(seed=seed, decks=[rng.sample(roster, 8) for _ in range(2)], shuffle=1,
            start_tick=START, elixir_milli=None, tower_hp=None, spawns=spawns)
    hashes = []
    for _ in range(30):
        b.step(legal_commands(b, rng), 10)
        hashes.append(b.state_hash())
    return hashes


@pytest.mark.parametrize("seed", range(3))
def test_random_play_among_crowds_reruns_identically(seed, ids):
    assert crowd_play(seed, ids) == crowd_play(seed, ids)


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


# Every evolved form of the shipped roster, in hands that both decks hold twice (so that each
# counter fills within the battle); a dear card goes with cheap ones, or the random side never
# saves up for it.
EVOLVED_HANDS = [
    ["Ironclad", "IceSpirits", "Skeletons"],
    ["CourtRecruits", "Bats", "Bomber", "Snowball"],
    ["GoblinGiant", "Wallbreakers", "Archer", "Knight"],
    ["AngryBarbarians", "BlowdartGoblin", "Cannon", "Firecracker"],
    ["Zap", "Fusilier", "Ghost", "Witch"],
    ["VoltDragon", "MinionHorde", "GoblinBarrel", "Princess"],
    ["CourtGiant", "Barbarians", "SkeletonArmy", "SkeletonBalloon"],
    ["AxeMan", "BabyDragon", "BattleRam", "Coil"],
    ["CourtBoars", "FirespiritHut", "GoblinCage", "GoblinDrill"],
    ["GrandKnight", "Hunter", "InfernoDragon", "Mortar"],
    ["RageBarbarian", "Valkyrie", "Wizard"],
]
# Every hero form, three at most to a hand (a side's ability buttons).
HERO_HANDS = [
    ["Giant", "BarbLog", "Berserker"],
    ["IceGolemite", "Goblins", "MegaMinion"],
    ["Balloon", "Fusilier", "Knight"],
    # Their battle ends a tick with a death blow still queued for the next tick's Resolve.
    ["DarkPrince", "EliteArcher", "Tombstone"],
    ["MiniIronclad", "Valkyrie"],
    ["Wizard", "Bowler"],
]
# Crown towers strong enough that the battle outlasts the cycles.
LASTING = [16, 16]


LONG_MATCH = {"match.REGULAR_TIME_S": "2147483647"}  # outlasts the tick counter
LAST_TICK = 2**32 - 1
# Battles begun 150 ticks below the counter's top, two evolved cards and some hero forms a side.
# Before, each ended in the internal fault on a time scheduled past the top.
NEAR_TOP_SEEDS = [3, 4, 21, 50, 61]


@pytest.mark.parametrize("seed", NEAR_TOP_SEEDS)
def test_random_battles_play_up_to_the_counter_s_top(catalogue, seed):
    rng = random.Random(seed)
    roster = sorted(i for i, _ in catalogue.values())
    heroes = frozenset(i for i, row in catalogue.values() if row["hero"] is not None)
    champions = frozenset(i for i, row in catalogue.values() if row["champion"])
    evolved = rng.sample([i for i, row in catalogue.values() if row["evo_cycle"]], 2)
    decks = [evolved + rng.sample([c for c in roster if c not in evolved], 6) for _ in range(2)]
    forms = [[1 if c in evolved else f for c, f in zip(d, hero_forms(rng, d, heroes, champions))]
             for d in decks]
    b = Battle(None, SLOTS, calibration_overrides=LONG_MATCH)
    b.reset(seed=seed, decks=decks, shuffle=1, start_tick=LAST_TICK - 150,
            elixir_milli=[10000, 10000], tower_hp=None, spawns=[], forms=forms)
    for k in range(150):
        b.step(legal_commands(b, rng), 1)
        json.loads(b.state_json())
        if k % 5 == 0 or k > 146:
            c = Battle(None, SLOTS, calibration_overrides=LONG_MATCH)
            c.load(b.save())
            assert c.state_hash() == b.state_hash()
    assert frame(b)["tick"] == LAST_TICK


def test_the_hands_hold_every_evolved_form_and_hero_form_once(catalogue):
    evolved = sorted(n for n, (_, row) in catalogue.items() if row["evo_cycle"])
    heroes = sorted(n for n, (_, row) in catalogue.items() if row["hero"] is not None)
    assert sorted(n for hand in EVOLVED_HANDS for n in hand) == evolved
    hero_hands = [getattr(hand, "values", [hand])[0] for hand in HERO_HANDS]
    assert sorted(n for hand in hero_hands for n in hand) == heroes
    assert all(len(hand) <= 4 for hand in EVOLVED_HANDS)
    assert all(len(hand) <= 3 for hand in hero_hands)


@pytest.mark.parametrize("k", range(len(EVOLVED_HANDS)))
def test_random_play_brings_out_every_evolved_form_and_reruns_identically(k, ids):
    roster = sorted(ids.values())
    names = {i: n for n, i in ids.items()}
    hand = [ids[n] for n in EVOLVED_HANDS[k]]

    def run(seed, cards, seen):
        return play(seed, roster, names, cards, 160, seen=seen, tower_levels=LASTING, copies=2)

    def out(seen):
        return {names[c] for c, evolved in seen if evolved == 1}

    seen = set()
    assert run(k, hand, seen) == run(k, hand, None)
    # Random play may spend the elixir before a dear card's counter fills: such a card gets
    # battles of its own.
    for name in sorted(set(EVOLVED_HANDS[k]) - out(seen)):
        for seed in range(k, k + 400, 100):
            if name in out(seen):
                break
            run(seed, [ids[name]], seen)
    assert out(seen) >= set(EVOLVED_HANDS[k])


@pytest.mark.parametrize("hand", HERO_HANDS)
def test_random_play_plays_and_presses_every_hero_form_and_reruns_identically(hand, catalogue):
    """Only the hand's cards are played as heroes, so that each battle tells its hand's faults."""
    ids = {n: i for n, (i, _) in catalogue.items()}
    roster = sorted(ids.values())
    names = {i: n for n, i in ids.items()}
    champions = frozenset(i for i, row in catalogue.values() if row["champion"])
    held = [ids[n] for n in hand]
    seed = sum(held)

    def run(seen):
        return play(seed, roster, names, steps=120, champions=champions, heroic=held, seen=seen,
                    tower_levels=LASTING)

    seen = set()
    assert run(seen) == run(None)
    assert all((c, 0) in seen and (c, 4) in seen for c in held), hand


DEALS = 17  # eight cards a deal at most, over the whole catalogue


@pytest.mark.parametrize("k", range(DEALS))
def test_random_play_deals_every_card_of_the_roster(k, ids):
    """Both decks hold every DEALS-th card of the catalogue from the k-th on, so that no card is
    left out (and the champions, whose rows stand together, are spread over the deals)."""
    roster = sorted(ids.values())
    names = {i: n for n, i in ids.items()}
    assert len(roster) <= 8 * DEALS
    play(k, roster, names, must=roster[k::DEALS])


# ---- Copies: a battle saved at any point loads into a fresh object that goes on as the original ----

LAST_TICK = 2**32 - 1
# A constructor's strategy arguments and the choices each takes (None keeps the ledger's law).
STRATEGIES = {
    "path_search": [None, "client16402", "trace_fitted_astar"],
    "ground_y_clamp": [None, "client16402_deploy_column_range", "deploy_column_range_own_frame",
                       "none"],
    "ground_deploy_point": [None, "client16402_one_unit", "none"],
    "death_spawn_pushback": [None, "not_read", "client_ring_slide"],
    "tap_snap": [None, "none", "client16402_tile_centre"],
}
# What the sweep reached: battle states saved and loaded, and copies stepped beside their original.
REACHED = {"loaded": 0, "copies": 0}


def law_alternatives():
    """Every law entry of the ledger with the override texts of the candidates it does not ship
    (a law held in a record is its `arm`, or its `regime`)."""
    ledger = json.loads(skirmosim.EMBEDDED_CALIBRATION_JSON)
    out = []
    for section, entries in ledger.items():
        for key, entry in entries.items() if isinstance(entries, dict) else ():
            if not isinstance(entry, dict) or "candidates" not in entry:
                continue
            value = entry["value"]
            field = next((f for f in ("arm", "regime") if isinstance(value, dict) and f in value),
                         None)
            shipped = value[field] if field else value
            out.append((f"{section}.{key}",
                        [json.dumps({**value, field: c} if field else c)
                         for c in entry["candidates"] if c != shipped]))
    return out


LAWS = law_alternatives()


def random_laws(rng, n):
    return {key: rng.choice(others) for key, others in rng.sample(LAWS, n) if others}


def with_random_laws(rng, n, **kwargs):
    """A constructor under n law alternatives drawn at random; a draw whose laws have no engine
    implementation together is drawn again."""
    while True:
        laws = random_laws(rng, n)
        try:
            Battle(None, SLOTS, calibration_overrides=laws, **kwargs)
        except ValueError as e:
            assert "has no engine implementation" in str(e), e
            continue
        return {**kwargs, "calibration_overrides": laws}


def copied(b, make):
    """A fresh object loaded with the battle's snapshot, checked to hold the same battle."""
    blob = b.save()
    c = make()
    c.load(blob)
    REACHED["loaded"] += 1
    assert c.state_hash() == b.state_hash()
    assert c.save() == blob
    return c


def ticks_left(b):
    return LAST_TICK - frame(b)["tick"]


def step_both(b, c, cmds, ticks):
    """One step of the original and, when there is one, of its copy with the same commands: the
    same rows, logs, pending commands, hashes and frames. The original's rows."""
    rows = b.step(cmds, ticks)
    if c is None:
        return rows
    assert c.step(cmds, ticks) == rows
    assert c.step_commands_run() == b.step_commands_run()
    assert c.commands_run() == b.commands_run()
    assert [c.pending_commands(t) for t in (0, 1)] == [b.pending_commands(t) for t in (0, 1)]
    assert c.state_hash() == b.state_hash()
    assert c.state_json() == b.state_json()
    return rows


def copied_play(rng, make, start, steps, rate=0.2, sides=(0, 1)):
    """Random legal play of the sides in which, at random steps, the battle is copied through save
    and load and the copy is stepped beside it for a few steps."""
    b = make()
    start(b)
    copied(b, make)
    for _ in range(steps):
        ticks = min(rng.randrange(1, TICKS + 1), ticks_left(b))
        if rng.random() < rate:
            c = copied(b, make)
            REACHED["copies"] += 1
            for _ in range(rng.randrange(1, 4)):
                step_both(b, c, legal_commands(b, rng, sides), ticks)
                ticks = min(ticks, ticks_left(b))
        else:
            b.step(legal_commands(b, rng, sides), ticks)
    copied(b, make)
    return b


def tick_by_tick(rng, make, start, ticks, sides=(0, 1)):
    """Steps the battle one tick at a time and saves and loads it on every tick: load checks every
    state the battle passes through."""
    b = make()
    start(b)
    c = make()
    copied(b, make)
    for t in range(min(ticks, ticks_left(b))):
        b.step(legal_commands(b, rng, sides) if t % 5 == 0 else [], 1)
        blob = b.save()
        c.load(blob)
        REACHED["loaded"] += 1
        assert c.state_hash() == b.state_hash()


def random_setup(rng, catalogue, seed):
    """A constructor and a reset drawn at random: law alternatives, strategy arguments, levels, hero
    and evolved forms, per-card levels and command delays."""
    ids = {n: i for n, (i, _) in catalogue.items()}
    roster = sorted(ids.values())
    rows = {i: row for i, row in catalogue.values()}
    kwargs = {name: rng.choice(choices) for name, choices in STRATEGIES.items()}
    if rng.random() < 0.5:
        kwargs["level"] = rng.randrange(11, 17)
        kwargs["tower_level"] = rng.randrange(1, 17)
    kwargs = with_random_laws(rng, rng.randrange(1, 13), **kwargs)
    decks = [rng.sample(roster, 8) for _ in range(2)]
    heroes = frozenset(i for i in roster if rows[i]["hero"] is not None)
    champions = frozenset(i for i in roster if rows[i]["champion"])
    forms = [[1 if rows[c]["evo_cycle"] and f == 0 and rng.random() < 0.5 else f
              for c, f in zip(d, hero_forms(rng, d, heroes, champions))] for d in decks]
    levels = [[rng.randrange(11, 17) for _ in d] for d in decks] if rng.random() < 0.5 else None
    delay = (rng.randrange(0, 40), rng.randrange(0, 40)) if rng.random() < 0.5 else (0, 0)

    def make():
        return Battle(None, SLOTS, **kwargs)

    def start(b):
        b.set_command_delay_ticks(*delay)
        b.reset(seed=seed, decks=decks, shuffle=1, start_tick=START, elixir_milli=None,
                tower_hp=None, spawns=[], forms=forms, levels=levels)

    return make, start


@pytest.mark.parametrize("seed", range(20))
def test_random_setups_copy_at_any_point_and_go_on_as_the_original(seed, catalogue):
    rng = random.Random(1000 + seed)
    make, start = random_setup(rng, catalogue, seed)
    copied_play(rng, make, start, 32)


@pytest.mark.parametrize("seed", range(3))
def test_every_tick_of_a_random_setup_saves_and_loads(seed, catalogue):
    rng = random.Random(2000 + seed)
    make, start = random_setup(rng, catalogue, seed)
    tick_by_tick(rng, make, start, 300)


# Setups the constructor, set_command_delay_ticks and reset accept at their far ends: the
# constructor's arguments, the command delays and the start tick. A side whose delay would carry
# a play past the last tick does not play (step refuses the play).
EXTREME_SETUPS = [
    pytest.param({"calibration_overrides": {"match.HAND_REFILL_MS_1X": "-100"}}, (0, 0), START,
                 id="refill_-100"),
    pytest.param({}, (2**32 - 200, 0), START, id="delay_2**32-200"),
    pytest.param({}, (0, 0), LAST_TICK, id="start_2**32-1"),
    pytest.param({}, (0, 2**32 - 1), LAST_TICK - 900, id="start_900_before_the_end"),
    pytest.param({}, (5, 3), LAST_TICK - 300, id="start_300_before_the_end"),
]


def extreme_setup(ids, kwargs, delay, start_tick):
    decks = [deck(ids, FIXED_DECK), deck(ids, ["Goblins", "Archer", "Knight", "Cannon", "Giant",
                                               "Arrows", "Fireball", "Mirror"])]

    def make():
        return Battle(None, SLOTS, **kwargs)

    def start(b):
        b.set_command_delay_ticks(*delay)
        b.reset(seed=3, decks=decks, shuffle=1, start_tick=start_tick, elixir_milli=None,
                tower_hp=None, spawns=[])

    sides = tuple(t for t in (0, 1) if delay[t] <= LAST_TICK - start_tick - 1000)
    return make, start, sides


@pytest.mark.parametrize("kwargs,delay,start_tick", EXTREME_SETUPS)
def test_extreme_setups_copy_at_any_point_and_go_on_as_the_original(ids, kwargs, delay,
                                                                   start_tick):
    make, start, sides = extreme_setup(ids, kwargs, delay, start_tick)
    copied_play(random.Random(start_tick), make, start, 30, rate=0.3, sides=sides)


@pytest.mark.parametrize("kwargs,delay,start_tick", EXTREME_SETUPS)
def test_every_tick_of_an_extreme_setup_saves_and_loads(ids, kwargs, delay, start_tick):
    make, start, sides = extreme_setup(ids, kwargs, delay, start_tick)
    tick_by_tick(random.Random(start_tick), make, start, 400, sides=sides)


@pytest.mark.parametrize("seed", range(3))
def test_every_tick_of_random_play_saves_and_loads(seed, catalogue):
    ids = {n: i for n, (i, _) in catalogue.items()}
    roster = sorted(ids.values())
    heroes = frozenset(i for i, row in catalogue.values() if row["hero"] is not None)
    champions = frozenset(i for i, row in catalogue.values() if row["champion"])

    def make():
        return Battle(None, SLOTS)

    def start(b):
        b.load(random_battle(seed, roster, heroes=heroes, champions=champions)[0].save())

    tick_by_tick(random.Random(seed), make, start, 600)
