"""A fixed sample of the member sweep (sweeps.member): members that only a battle of a
recipe makes live are live there, and cases played from those battles (an "any" at its type's
extremes, a bound at both of its accepted edges, two members of one record at theirs, a
calibration entry at its edge) run their ticks without the internal fault, a blow-up or a later
save that load refuses."""

import json

import pytest

from sweeps import member as sweep

RECIPES = {r[0]: r for r in sweep.recipes()}
FAILURES = sweep.FAILURES


@pytest.mark.parametrize("entry, kind", [
    ("ents.hp", "any"), ("ents.generation", "any"), ("ents.pos", "bound"),
    ("ents.alive", "typed"), ("ents.buffs", "bound"), ("CageRun.d0", "any"),
    ("Captive.d0", "bound"), ("FurnaceRun.moving", "bound"), ("ChainHop.wait", "any"),
    ("Attached.next_ms", "bound"),
])
def test_the_tables_are_read_from_their_sources_with_each_entry_s_hold(entry, kind):
    assert dict(sweep.entries())[entry] == kind


def test_every_entry_said_never_live_is_an_entry_of_the_tables():
    assert set(sweep.NEVER_LIVE) <= {e for e, _ in sweep.entries()}


@pytest.fixture(scope="module")
def saves():
    """Each sampled recipe's saves (name, blob, live paths), by recipe."""
    return {}


def recipe(saves, name):
    if name not in saves:
        saves[name] = sweep.recipe_saves(RECIPES[name])
    return saves[name]


# (recipe, an entry it makes live that no battle of the older sweeps held).
LIVE = [
    ("InfernoDragon solo form 1", "EvoBoard.stages"),
    ("FirespiritHut solo form 1", "FurnaceRun.moving"),
    ("Snowball solo form 1", "Captive.d0"),
    ("released next phase", "PendingSpawn.slide_radius"),
    ("random 3 with 8 laws", "ents.knock_rem"),
    ("spells on crowds 0", "ents.buffs"),
    # Written only under a law alternative, or only while foes stand in reach.
    ("Knight under the chase and load laws", "ents.load_hold"),
    ("YoungPrince under the own-walk ramp grace", "WarpBoard.ramps_walked"),
    ("Vines on flyers", "ents.grounded_ms"),
]


@pytest.mark.parametrize("name, entry", LIVE)
def test_a_recipe_makes_its_member_live(saves, name, entry):
    assert any(entry in found for _, _, found in recipe(saves, name))


def first_save_with(saves, name, entry):
    for n, (_, blob, found) in enumerate(recipe(saves, name)):
        if entry in found:
            return blob, [list(p) for p in found[entry]]
    raise AssertionError(f"{entry} is not live in {name}")


def leaf(blob, path):
    return [list(p) for p, _ in sweep.numeric_leaves(sweep.at(json.loads(blob), path),
                                                      tuple(path))][0]


# (recipe, entry, mode, the members played: one, or two of one record).
CASES = [
    ("Snowball solo form 1", "Captive.d0", "any", ["d0"]),
    # Before: a caught unit at -2^31 from the roll, the roll's own id moved onto a live unit,
    # turned the drag past 32 bits.
    ("Snowball solo form 1", "Captive pair", "pair", ["d0", "id"]),
    ("crowd", "ents.hp", "any", [None]),
    ("FirespiritHut solo form 1", "FurnaceRun.at", "bound", [None]),
    ("random 3 with 8 laws", "ents.knock_rem", "bound", [None]),
    ("spells on crowds 0", "ents.buffs", "bound", [None]),
    ("released next phase", "PendingSpawn.deploy_ms", "bound", [None]),
    ("released next phase", "PendingSpawn pair", "pair", ["pos", "deploy_ms"]),
    ("Knight under the chase and load laws", "ents.load_hold", "any", [None]),
    ("Vines on flyers", "ents.grounded_ms", "bound", [None]),
]


def run_case(blob, entry, plan, ticks=300):
    out = []
    sweep.member_job([("sample", blob)], (entry, 0, plan), ticks, out.append)
    return [r for r in out if "result" in r]


@pytest.mark.parametrize("name, entry, mode, members", CASES, ids=[c[1] for c in CASES])
def test_a_member_case_runs_its_ticks_and_its_saves_load(saves, name, entry, mode, members):
    if mode == "pair":
        record = entry.split()[0]
        blob, paths = first_save_with(saves, name, f"{record}.{members[0]}")
        holder = paths[0][:-1]
        doc = json.loads(blob)
        played = [leaf(blob, holder + [m]) for m in members if m in sweep.at(doc, holder)]
    else:
        blob, paths = first_save_with(saves, name, entry)
        played = [leaf(blob, paths[0])]
    results = run_case(blob, entry, {"mode": mode, "paths": played})
    assert [r for r in results if r["result"] in FAILURES] == []
    assert any(r["result"] == "ran" for r in results)


# (recipe, the run's entry naming the unit it carries, or the entry a calibration member is
# paired with, the calibration member): the carried point along each axis at its edges, the
# calibration member and the entry that reads it at theirs. Before, a hero rising in its reroll
# was accepted where its ride left the region its save is read in, and a push of ten million
# where knocks last left a knock further than across the arena.
REACHED = [
    ("BarbLog solo form 2", "RerollRun.id", None),
    ("Bowler solo form 0", "Straight.push", "knock_duration_ms"),
]


@pytest.mark.parametrize("name, entry, member", REACHED, ids=[c[1] for c in REACHED])
def test_a_carried_point_and_a_read_calibration_member_are_played_at_their_edges(
        saves, name, entry, member):
    blob, paths = first_save_with(saves, name, entry)
    blobs, live = [("sample", blob)], {entry: [(0, p) for p in paths]}
    jobs = (sweep.carried_points(blobs, live) if member is None else
            [j for j in sweep.calibration_pairs(blobs, live) if j[0] == f"calib.{member}+{entry}"])
    assert jobs
    for case, _, plan in jobs[:2]:
        results = run_case(blob, case, plan)
        assert [r for r in results if r["result"] in FAILURES] == []
        assert any(r["result"] == "ran" for r in results)


# (calibration entry, its accepted edge, the value past it, recipe): an edge the door accepts
# plays the recipe clean.
CALIBRATION = [
    ("time.TICK_MS", 1, 0, "Knight solo form 0"),
    ("match.MAX_MANA", -14265426, -14265427, "crowd"),
    ("pathfinding.MAX_PUSHBACK_LENGTH", 2**31 - 1, 2**31, "spells on crowds 1"),
    ("combat.KING_DAMAGE_PERCENT_PER_LEVEL", 705, 706, "Tombstone form 2"),
]


@pytest.mark.parametrize("entry, value, past, name", CALIBRATION,
                         ids=[c[0] for c in CALIBRATION])
def test_a_calibration_edge_plays_a_recipe_clean(entry, value, past, name):
    assert sweep.door_accepts(entry, value)
    assert not sweep.door_accepts(entry, past)
    out = []
    sweep.calib_job((entry, name, {entry: json.dumps(value)}), 300, out.append)
    results = [r for r in out if "result" in r]
    assert [r["result"] for r in results] == ["ran"], results


def one_play(deck, card, spawns=()):
    """A save after Blue plays the card on its own half."""
    b = sweep.Battle(None, sweep.SLOTS)
    b.reset(seed=1, decks=[deck, deck], shuffle=0, start_tick=sweep.START,
            elixir_milli=[10000, 10000], tower_hp=None, spawns=list(spawns))
    slot = json.loads(b.save())["players"][0]["hand"].index(card)
    assert [r[1] for r in b.step([(0, slot, 81000, 180000)], 1)] == [0]
    b.step([], 1)
    return b.save()


@pytest.mark.parametrize("name, form", [
    # A spell that strikes on its landing tick leaves nothing on the board but its play.
    ("Zap", None),
    # A variant card stands as the form its elixir picked.
    ("MergeMaiden", "MergeMaiden_Mounted"),
])
def test_a_card_played_counts_as_on_the_board(name, form):
    ids = sweep.IDS
    card = ids[name]
    deck = [card] + [ids[n] for n in ("Knight", "Archer", "Giant", "Goblins", "Cannon", "Arrows",
                                      "Fireball")]
    blob = one_play(deck, card)
    assert card in sweep.cards_on_board([("sample", blob)])
    if form:
        assert ids[form] in json.loads(blob)["ents"]["card"]


# The pairs of a holding mechanic and a change of the held unit whose battle changes the unit
# while it is held. The others, and why: a capture roll's hold, a cage's grab and the evolved ice
# spirits' attached freeze stun the unit, and a stunned hero's pressed ability waits until it is
# let go (capture roll, attachment: dismount, lift); a cage lets go of its captive on the hit
# that kills it, before its death spawn stands (cage: death spawn); a slap and a hook do not hurt
# what they hold, and nothing else hits it in their battles (slap, hook: the transformations and
# the death spawn); the cage is never reached by the demolisher, which stops at its range, and
# neither the cage nor the spirits take the lifted hero in their battles; the evolved knight's
# uppercut never takes the cannon or the golem in theirs.
HELD_AND_CHANGED = {
    ("uppercut", "delayed transformation"), ("uppercut", "dismount"), ("uppercut", "lift"),
    ("attachment", "transformation"), ("attachment", "delayed transformation"),
    ("attachment", "death spawn"),
    ("capture roll", "transformation"), ("capture roll", "delayed transformation"),
    ("capture roll", "death spawn"), ("cage", "transformation"), ("cage", "dismount"),
    ("slap", "dismount"), ("slap", "lift"), ("hook", "dismount"), ("hook", "lift"),
    ("net", "transformation"), ("net", "delayed transformation"), ("net", "death spawn"),
    ("net", "dismount"), ("net", "lift"),
}


@pytest.mark.parametrize("mechanic, change", [(m, c) for m in sweep.HOLD_MECHANICS
                                              for c in sweep.HOLD_CHANGES])
def test_a_held_unit_that_changes_while_held_leaves_saves_that_load(mechanic, change):
    held, changed, loaded, refusal = sweep.hold_play(mechanic, change, ticks=300)
    assert refusal is None
    assert loaded == 300
    assert changed == ((mechanic, change) in HELD_AND_CHANGED)
    assert held or (mechanic, change) in {("cage", "delayed transformation"), ("cage", "lift"),
                                          ("attachment", "lift"), ("uppercut", "transformation"),
                                          ("uppercut", "death spawn")}
