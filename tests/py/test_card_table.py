"""The compiled-in card table: its fixed rows and its lint."""

import copy
import importlib.util
import json

import pytest
import skirmosim


def _load_tool(root, name):
    spec = importlib.util.spec_from_file_location(name, root / "tools" / (name + ".py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


@pytest.fixture(scope="module")
def lint(root):
    return _load_tool(root, "cards_lint")


@pytest.fixture(scope="module")
def table():
    return json.loads(skirmosim.EMBEDDED_CARDS_JSON)


@pytest.fixture(scope="module")
def ledger():
    return json.loads(skirmosim.EMBEDDED_CALIBRATION_JSON)


def test_lint_is_clean(lint, table, ledger):
    assert lint.lint(table, ledger) == []


def test_generator_reproduces_the_file(root):
    gen = _load_tool(root, "cards_gen")
    assert gen.render() == (root / "data/derived/cards.json").read_text(encoding="utf-8")


def test_version_matches_the_ledger_overlay(table, ledger):
    assert table["version"] == "cards-15535.1"
    assert ledger["cards"]["CLIENT16402_VALUES"]["value"]["table"] == table["version"]


LADDER = [100, 110, 121, 133, 146, 160, 176, 193, 212, 233, 256, 281, 309, 339, 372, 409]


@pytest.mark.parametrize(
    "name, count, relative",
    [("Common", 16, 0), ("Rare", 14, 2), ("Epic", 11, 5), ("Legendary", 8, 8),
     ("Champion", 6, 10), ("Experimental", 8, 8)],
)
def test_rarity_rows(table, name, count, relative):
    row = table["rarities"][name]
    assert row == {"level_count": count, "relative_level": relative,
                   "multiplier_percent_by_level": LADDER[:count]}


def test_clone_and_mirror_globals(table):
    g = table["globals"]
    names = ["CLONE_LEVEL_OFFSET", "CLONE_DISTANCE_X", "CLONE_DISTANCE_Y",
             "CLONE_PRESERVE_SHIELD", "CLONE_CLONED_UNITS", "CLONE_MOVE_PARENT",
             "CLONE_DEATH_SPAWN_UNITS", "CLONE_DEATH_SPAWN_BUILDINGS", "CLONE_RESET_TARGET",
             "CLONE_RESET_CHARGE", "CLONE_INHERIT_CHARGE"]
    assert [g[n] for n in names] == [0, 0, 250, True, False, True, True, True, False, False,
                                     False]
    assert g["MIRROR_LEVEL_OFFSET"] >= 1


FALLBACK = {
    "KingTower": dict(hitpoints=2400, damage=50, hit_speed_ms=1000, load_time_ms=500,
                      range_milli=7000, sight_range_milli=7000, collision_radius_milli=1400,
                      projectile={"speed": 1000}, no_deploy_size_tiles=[18, 16]),
    "PrincessTower": dict(hitpoints=1400, damage=50, hit_speed_ms=800, load_time_ms=0,
                          range_milli=7500, sight_range_milli=7500,
                          collision_radius_milli=1000, projectile={"speed": 600},
                          no_deploy_size_tiles=[11, 21]),
}


@pytest.mark.parametrize("name", sorted(FALLBACK))
def test_crown_towers(table, name):
    (row,) = [t for t in table["towers"] if t["name"] == name]
    for member, value in FALLBACK[name].items():
        assert row[member] == value, member
    assert row["kind"] == "building" and row["rarity"] == "Common"


def test_king_tower_fires_from_its_offset(table):
    (row,) = [t for t in table["towers"] if t["name"] == "KingTower"]
    assert row["projectile_y_offset_milli"] == 400


# The roster a battle with no card list offers, in this order.
FIXED_ORDER = (
    "Knight, Archer, Goblins, Giant, Ironclad, Minions, Balloon, Witch, Barbarians, Golem, "
    "Skeletons, Valkyrie, SkeletonArmy, Bomber, Fusilier, BabyDragon, Prince, Wizard, "
    "MiniIronclad, SpearGoblins, GiantSkeleton, BoarRider, MinionHorde, IceWizard, CourtGiant, "
    "SkeletonWarriors, Princess, DarkPrince, ThreeFusiliers, MagmaHound, IceSpirits, "
    "FireSpirits, Miner, ZapMachine, Bowler, RageBarbarian, BattleRam, InfernoDragon, "
    "IceGolemite, MegaMinion, BlowdartGoblin, GoblinGang, VoltWizard, AngryBarbarians, Hunter, "
    "AxeMan, Assassin, CourtRecruits, DarkWitch, Bats, Ghost, RamRider, MiniArcwagons, "
    "Rascals, MovingCannon, GrandKnight, SkeletonBalloon, DartBarrell, Wallbreakers, "
    "CourtBoars, GoblinGiant, Fisherman, EliteArcher, VoltDragon, Firecracker, SturdyMiner, "
    "EssenceGolem, BattleHealer, BoneMonarch, ArcherMatriarch, GildedKnight, SuperIceGolemite, "
    "Monk, SuperArcher, CourtRecruits_Chess, SkeletonDragons, SuperBoarRiderVeteran, "
    "WitchMother, VoltSpirit, VoltGiant, PrinceBuff, Phoenix, TriWizards, GoblinDemolisher, "
    "GoblinMachine, SuspiciousBush, SuperKnight, SkeletonWarriors_SpookyChess, GiantBuffer, "
    "Berserker, MergeMaiden_Normal, MergeMaiden_Mounted, Ronin, Cannon, GoblinHut, Mortar, "
    "InfernoTower, BombTower, BarbarianHut, Coil, Elixir Collector, Ballista, Tombstone, "
    "FirespiritHut, BarbarianLauncher, GoblinCage, GoblinDrill, GoblinPartyHut, Fireball, "
    "Arrows, Rage, Rocket, GoblinBarrel, Freeze, Mirror, Lightning, Zap, Poison, Graveyard, "
    "Log, Tornado, Clone, Earthquake, BarbLog, Heal, Snowball, CourtDelivery, WarmSpell, "
    "DarkMagic, GoblinCurse, MergeMaiden, Vines, MinionGiant, YoungPrince, GoblinColossus, "
    "ChiefBandit"
).split(", ")


def test_cards_follow_the_fixed_roster(table):
    assert len(FIXED_ORDER) == 136
    assert [c["name"] for c in table["cards"]] == FIXED_ORDER


def test_a_battle_offers_the_whole_roster():
    # Every card of the table is offered: none was dropped by the loader on the way in.
    rows = json.loads(skirmosim.Battle(None, [[0, 1, 2], [0, 1, 2]]).catalogue_json())
    assert [r[0] for r in rows] == FIXED_ORDER


def test_every_evolution_and_hero_form_names_a_card(table):
    names = {c["name"] for c in table["cards"]}
    assert {e["form_of"] for e in table["evolutions"]} <= names
    assert {h["form_of"] for h in table["hero_forms"]} <= names
    assert len({e["form_of"] for e in table["evolutions"]}) == len(table["evolutions"])


def test_no_card_repeats_a_name(table):
    names = [c["name"] for c in table["cards"]] + [t["name"] for t in table["towers"]]
    assert len(names) == len(set(names))


def _broken(table, edit):
    doc = copy.deepcopy(table)
    edit(doc)
    return doc


def _card(doc, name):
    return next(c for c in doc["cards"] if c["name"] == name)


# Each edit is a fault the readers would not report (or would report only at load time);
# the lint must name it.
FAULTS = [
    ("misspelt member", lambda d: _card(d, "Knight").update(hitpionts=1), "hitpionts"),
    ("float integer", lambda d: _card(d, "Knight").update(damage=1.5), "not an integer"),
    ("unknown unit", lambda d: _card(d, "Golem")["death_spawn"].update(character="Nobody"),
     "Nobody"),
    ("spell as a unit", lambda d: _card(d, "Golem")["death_spawn"].update(character="Zap"),
     "spell card"),
    ("unknown area", lambda d: d["units"]["RageBottle"].update(death_area_effect="Nowhere"),
     "Nowhere"),
    ("unknown rarity", lambda d: d["units"]["Skeleton"].update(rarity="Mythic"), "Mythic"),
    ("stale projectile copy",
     lambda d: d["projectiles"]["FireballSpell"].update(damage=1), "FireballSpell"),
    ("missing tower", lambda d: d["towers"].pop(), "PrincessTower"),
    ("variant form", lambda d: _card(d, "MergeMaiden")["spell"]["variant"]["options"][0]
     .update(card="Nobody"), "Nobody"),
    ("wrong version", lambda d: d.update(version="cards-1"), "version"),
    ("evolved cost", lambda d: d["evolutions"][0].update(elixir=9), "differs from its base"),
    ("two evolution blocks", lambda d: d["evolutions"][0].update(evo_ram={}), "blocks"),
    ("hero without ability", lambda d: d["hero_forms"][0].pop("ability"), "ability"),
    ("hero of another cost", lambda d: d["hero_forms"][0].update(elixir=9), "differs"),
]


@pytest.mark.parametrize("what, edit, needle", FAULTS, ids=[f[0] for f in FAULTS])
def test_lint_names_the_fault(lint, table, ledger, what, edit, needle):
    problems = lint.lint(_broken(table, edit), ledger)
    assert any(needle in p for p in problems), problems


def test_overlay_corrects_rows_of_this_table(ledger):
    values = ledger["cards"]["CLIENT16402_VALUES"]["value"]["values"]
    assert values["Fireball"] == {"CrownTowerDamagePercent": -77}


@pytest.mark.parametrize(
    "card, column, value, needle",
    [("Nobody", "Hitpoints", 1, "no card"),
     ("Fireball", "Hitpoints", 1, "spell has no hitpoints"),
     ("Knight", "ProjectileDamage", 1, "fires nothing"),
     ("Zap", "AreaHitSpeed", 100, "does not strike"),
     ("Lightning", "AreaHitSpeed", 1501, "never strikes"),
     ("Fireball", "AreaBuffTime", 100, "no area buff")],
)
def test_lint_checks_the_overlay_rows(lint, table, ledger, card, column, value, needle):
    led = copy.deepcopy(ledger)
    led["cards"]["CLIENT16402_VALUES"]["value"]["values"][card] = {column: value}
    assert any(needle in p for p in lint.lint(table, led))
