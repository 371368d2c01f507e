#!/usr/bin/env python3
"""Writes data/derived/cards.json, the project's card table.

The committed JSON is what the module compiles in; this script is how it was
authored. Change the rows here and run it again (then tools/cards_lint.py), or
edit the JSON by hand and stop using this script: never both.

Every number below was invented for this project, but for those a comment
marks "Fixed:": they are the fixed values of this card set, the ones the table
lists under stated_values. Units follow the table's conventions: _ms milliseconds, _milli
millitiles (1000 a tile), speeds in the table's raw unit.

Usage: tools/cards_gen.py [--check]   (--check: fail when the file differs)
"""

import json
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
OUT = ROOT / "data" / "derived" / "cards.json"

VERSION = "cards-15535.1"

# The one sequence every ladder is a prefix of.
LADDER = [100, 110, 121, 133, 146, 160, 176, 193, 212, 233, 256, 281, 309, 339, 372, 409]

RARITIES = {
    # name: (level_count, relative_level)
    "Common": (16, 0),
    "Rare": (14, 2),
    "Epic": (11, 5),
    "Legendary": (8, 8),
    "Champion": (6, 10),
    "Experimental": (8, 8),
}

GLOBALS = {
    "CLONE_LEVEL_OFFSET": 0,
    "CLONE_DISTANCE_X": 0,
    "CLONE_DISTANCE_Y": 250,
    "CLONE_PRESERVE_SHIELD": True,
    "CLONE_CLONED_UNITS": False,
    "CLONE_MOVE_PARENT": True,
    "CLONE_DEATH_SPAWN_UNITS": True,
    "CLONE_DEATH_SPAWN_BUILDINGS": True,
    "CLONE_RESET_TARGET": False,
    "CLONE_RESET_CHARGE": False,
    "CLONE_INHERIT_CHARGE": False,
    "MIRROR_LEVEL_OFFSET": 1,
    "MIRROR_CAP_TO_MAX_LEVEL": True,
    "MIRROR_IGNORE_CHAMPIONS": True,
}

cards = []
units = {}
areas = {}
projectiles = {}


# ---------------------------------------------------------------- helpers


def buff(name, **cols):
    b = {"name": name}
    b.update(cols)
    return b


STUN = dict(speed_multiplier_raw=-100, hit_speed_multiplier_raw=-100,
            spawn_speed_multiplier_raw=-100)


def zap_freeze():
    return buff("ZapFreeze", **STUN)


def proj(name, speed, **cols):
    p = {"name": name, "speed": speed}
    p.update(cols)
    projectiles.setdefault(name, p)
    return dict(p)


def area(name, **cols):
    a = {"name": name}
    a.update(cols)
    areas[name] = a
    return dict(a)


def graph(roots, class_types, spawns=(), mechanic=True):
    return {"roots": roots, "class_types": list(class_types), "spawns": list(spawns),
            "mechanic": mechanic}


def base(name, kind, rarity, elixir, **cols):
    row = {"name": name, "kind": kind, "elixir": elixir, "rarity": rarity}
    row.update(cols)
    return row


def troop(name, rarity, elixir, hp, dmg, hit_ms, speed, range_milli, radius, *,
          air=False, ground=True, mass=6, deploy=1000, sight=None, load=None, **cols):
    row = base(name, "troop", rarity, elixir, hitpoints=hp)
    if dmg is not None:
        row["damage"] = dmg
    row.update(hit_speed_ms=hit_ms, load_time_ms=hit_ms // 2 if load is None else load,
               speed=speed, range_milli=range_milli,
               sight_range_milli=sight or max(5500, range_milli + 500),
               collision_radius_milli=radius, mass=mass, deploy_time_ms=deploy,
               attacks_air=air, attacks_ground=ground)
    row.update(cols)
    return row


def building(name, rarity, elixir, hp, dmg, hit_ms, range_milli, radius, lifetime, *,
             air=False, ground=True, deploy=1000, sight=None, **cols):
    row = base(name, "building", rarity, elixir, hitpoints=hp)
    if dmg is not None:
        row["damage"] = dmg
        row.update(hit_speed_ms=hit_ms, load_time_ms=hit_ms // 2, range_milli=range_milli,
                   sight_range_milli=sight or range_milli, attacks_air=air,
                   attacks_ground=ground)
    elif hit_ms is not None:
        row["hit_speed_ms"] = hit_ms
    row.update(speed=0, collision_radius_milli=radius, deploy_time_ms=deploy,
               lifetime_ms=lifetime)
    row.update(cols)
    return row


def spell(name, rarity, elixir, block, projectile=None, **cols):
    row = base(name, "spell", rarity, elixir)
    if projectile is not None:
        row["projectile"] = projectile
    row["spell"] = block
    row.update(cols)
    return row


def unit(name, row, source="characters"):
    """A `units` entry: the loader sets `kind` from `source_table`."""
    row = dict(row)
    row.pop("kind", None)
    row.pop("elixir", None)
    row["name"] = name
    entry = {"source_table": source}
    entry.update(row)
    units[name] = entry


def add(row):
    cards.append(row)
    return row


def sp(name, speed, **cols):
    """A unit's own projectile; damage stays on the row."""
    cols.setdefault("homing", True)
    return proj(name, speed, **cols)


# ---------------------------------------------------------------- units

# Every spawned unit is Common, so it has a level wherever its card has one.
unit("Skeleton", troop("Skeleton", "Common", 0, 80, 80, 1000, 90, 500, 300, mass=1))
unit("Barbarian", troop("Barbarian", "Common", 0, 300, 75, 1300, 60, 700, 500, mass=5))
unit("Goblin", troop("Goblin", "Common", 0, 80, 50, 1100, 120, 500, 500, mass=3))
unit("SpearGoblin", troop("SpearGoblin", "Common", 0, 55, 30, 1700, 120, 5000, 500,
                          air=True, mass=3, projectile=sp("SpearGoblinProjectile", 500)))
unit("SpearGoblinGiant", troop("SpearGoblinGiant", "Common", 0, 55, 30, 1700, 0, 5000, 400,
                               air=True, mass=1,
                               projectile=sp("SpearGoblinGiantProjectile", 500)))
unit("SpearGoblin_Dummy", troop("SpearGoblin_Dummy", "Common", 0, 55, 30, 1700, 120, 5000,
                                500, air=True, mass=3,
                                projectile=sp("SpearGoblinProjectile", 500)))
unit("Golemite", troop("Golemite", "Common", 0, 600, 30, 2500, 45, 1200, 700, mass=10,
                       target_only_buildings=True, death_damage=60,
                       death_damage_radius_milli=1500))
unit("MagmaPups", troop("MagmaPups", "Common", 0, 100, 40, 1000, 90, 2000, 400, air=True,
                        mass=2, flying_height=1500, projectile=sp("MagmaPupsProjectile", 600)))
unit("BalloonBomb", {"name": "BalloonBomb", "rarity": "Common", "deploy_time_ms": 3000,
                     "death_damage": 100, "death_damage_radius_milli": 3000,
                     "collision_radius_milli": 450, "attacks_ground": True,
                     "attacks_air": False},
     source="buildings")
unit("RageBottle", {"name": "RageBottle", "rarity": "Common", "deploy_time_ms": 500,
                    "death_area_effect": "Rage", "collision_radius_milli": 500},
     source="buildings")
unit("HealSpirit", {"name": "HealSpirit", "rarity": "Common", "deploy_time_ms": 500,
                    "death_area_effect": "HealArea", "collision_radius_milli": 500},
     source="buildings")
unit("RascalGirl", troop("RascalGirl", "Common", 0, 100, 50, 1000, 60, 5000, 500, air=True,
                         mass=4, projectile=sp("RascalGirlProjectile", 800)))
unit("Recruit", troop("Recruit", "Common", 0, 200, 50, 1300, 60, 1600, 500, mass=5,
                      shield_hitpoints=100))
unit("GoblinBrawler", troop("GoblinBrawler", "Common", 0, 500, 80, 1100, 90, 800, 500, mass=6))
unit("BrokenCannon", {"name": "BrokenCannon", "rarity": "Common", "hitpoints": 300,
                      "hit_speed_ms": 1000, "speed": 0, "collision_radius_milli": 600,
                      "deploy_time_ms": 0, "lifetime_ms": 10000},
     source="buildings")
unit("GoblinDemolisher_kamikaze_form",
     troop("GoblinDemolisher_kamikaze_form", "Common", 0, 400, 100, 1000, 120, 500, 600,
           mass=8, target_only_buildings=True, kamikaze=True, death_damage=250,
           death_damage_radius_milli=2000, deploy=0))
unit("PhoenixReborn", troop("PhoenixReborn", "Common", 0, 300, 80, 1000, 60, 1600, 900,
                            air=True, mass=6, flying_height=1500))
unit("PhoenixEgg", {"name": "PhoenixEgg", "rarity": "Common", "hitpoints": 200,
                    "hit_speed_ms": 1000, "speed": 0, "collision_radius_milli": 700,
                    "deploy_time_ms": 0, "lifetime_ms": 4500, "avoidance_as_obstacle": True,
                    # Fixed: the egg's spawner is limited to one unit alive.
                    "spawner": {"character": "PhoenixReborn", "number": 1,
                                "start_time_ms": 4000, "pause_time_ms": 10000, "limit": 1}},
     source="buildings")
unit("EssenceGolem2", troop("EssenceGolem2", "Common", 0, 150, 40, 1300, 60, 700, 500, mass=4,
                            target_only_buildings=True,
                            # Fixed: each later generation pays the opponent 500.
                            mana={"on_death_for_opponent": 500}))
unit("EssenceGolem1", troop("EssenceGolem1", "Common", 0, 300, 60, 1300, 60, 700, 700, mass=8,
                            target_only_buildings=True, mana={"on_death_for_opponent": 500},
                            death_spawn={"character": "EssenceGolem2", "count": 2,
                                         "radius_milli": 600}))
unit("GoblinDrill", {"name": "GoblinDrill", "rarity": "Common", "hitpoints": 700,
                     "hit_speed_ms": 1000, "speed": 0, "collision_radius_milli": 1000,
                     "deploy_time_ms": 1000, "lifetime_ms": 10000,
                     "spawner": {"character": "Goblin", "number": 1, "start_time_ms": 1000,
                                 "pause_time_ms": 3000},
                     "death_spawn": {"character": "Goblin", "count": 2, "radius_milli": 800}},
     source="buildings")
unit("RamRider", troop("RamRider", "Common", 0, 250, 0, 1100, 0, 5500, 400, air=False, mass=1,
                       # Fixed: the rider ranks carriers of its bola's buff last.
                       projectile=sp("RamRiderBola", 600,
                                     target_buff=buff("RamRiderBola",
                                                      speed_multiplier_raw=-70),
                                     buff_time_ms=2000),
                       ignore_targets_with_buff=buff("RamRiderBola", speed_multiplier_raw=-70),
                       deprioritize_targets_with_buff=True))
units["RamRider"]["damage"] = 60

# ---------------------------------------------------------------- troops

add(troop("Knight", "Common", 3, 700, 80, 1200, 60, 1200, 500, mass=6))
# Fixed: Archer puts down 2 and shows as "Archers".
add(troop("Archer", "Common", 3, 120, 45, 900, 60, 5000, 500, air=True, mass=3, count=2,
          display_name="Archers", summon_radius_milli=1000,
          projectile=sp("ArcherProjectile", 600)))
# Fixed: Goblins put down 4; "Goblin_Stab" is their unit in the ledger's lists.
add(troop("Goblins", "Common", 2, 80, 50, 1100, 120, 500, 500, mass=3, count=4,
          summon_character="Goblin_Stab", summon_radius_milli=700))
# Fixed: the giant walks 640 ms and waits 100 ms.
add(troop("Giant", "Rare", 5, 1600, 100, 1500, 45, 1200, 750, mass=18,
          target_only_buildings=True, stop_movement_after_ms=640, wait_ms=100))
add(troop("Ironclad", "Epic", 7, 1300, 400, 1800, 45, 1600, 750, mass=18))
# Fixed: Minions fly at 1500.
add(troop("Minions", "Common", 3, 90, 40, 1000, 90, 1600, 500, air=True, mass=2, count=3,
          flying_height=1500, summon_radius_milli=800, projectile=sp("MinionsProjectile", 1000)))
# Fixed: the balloon flies at 3000 and leaves BalloonBomb (count not given).
add(troop("Balloon", "Epic", 5, 600, 300, 2000, 60, 100, 1000, mass=12, flying_height=3000,
          target_only_buildings=True, death_spawn={"character": "BalloonBomb"}))
# Fixed: 4 Skeleton a wave, the first after 1000 ms, then every 7000 ms, at 2000.
add(troop("Witch", "Epic", 5, 400, 60, 1100, 60, 5000, 500, air=True, mass=5,
          area_damage_radius_milli=1000, projectile=sp("WitchProjectile", 600),
          spawner={"character": "Skeleton", "number": 4, "start_time_ms": 1000,
                   "pause_time_ms": 7000, "radius_milli": 2000}))
add(troop("Barbarians", "Common", 5, 300, 75, 1300, 60, 700, 500, mass=5, count=5,
          summon_character="Barbarian", summon_radius_milli=1300))
# Fixed: 2 Golemite at 1500.
add(troop("Golem", "Epic", 8, 2500, 150, 2500, 45, 1200, 750, mass=20,
          target_only_buildings=True, death_damage=150, death_damage_radius_milli=2000,
          death_spawn={"character": "Golemite", "count": 2, "radius_milli": 1500}))
add(troop("Skeletons", "Common", 1, 80, 80, 1000, 90, 500, 300, mass=1, count=3,
          summon_character="Skeleton", summon_radius_milli=600))
add(troop("Valkyrie", "Rare", 4, 600, 90, 1500, 60, 1200, 500, mass=7, self_as_aoe_center=True,
          area_damage_radius_milli=2000, override_attack_finish=True))
# Fixed: SkeletonArmy puts down 15.
add(troop("SkeletonArmy", "Epic", 3, 35, 35, 1000, 90, 500, 300, mass=1, count=15,
          summon_character="Skeleton", summon_radius_milli=2000))
add(troop("Bomber", "Common", 2, 150, 100, 1800, 60, 4500, 500, mass=4,
          area_damage_radius_milli=1500, projectile=sp("BomberProjectile", 400, homing=False)))
add(troop("Fusilier", "Common", 3, 180, 60, 1100, 60, 6000, 500, air=True, mass=4,
          projectile=sp("FusilierProjectile", 800)))
add(troop("BabyDragon", "Epic", 4, 500, 60, 1500, 90, 3500, 1000, air=True, mass=8,
          flying_height=1500, area_damage_radius_milli=1500,
          projectile=sp("BabyDragonProjectile", 500)))
# Fixed: the river jump (4000 / 160) and a charge of 306 after 300.
add(troop("Prince", "Epic", 5, 600, 120, 1400, 60, 1600, 600, mass=12,
          jump={"height_raw": 4000, "speed": 160},
          charge={"damage_special": 306, "charge_range_raw": 300,
                  "charge_speed_multiplier_percent": 200}))
add(troop("Wizard", "Rare", 5, 330, 140, 1400, 60, 5500, 500, air=True, mass=5,
          area_damage_radius_milli=1500, projectile=sp("WizardProjectile", 600)))
add(troop("MiniIronclad", "Rare", 4, 550, 150, 1800, 90, 800, 450, mass=8))
add(troop("SpearGoblins", "Common", 2, 55, 30, 1700, 120, 5000, 500, air=True, mass=3, count=3,
          summon_character="SpearGoblin", summon_radius_milli=700,
          projectile=sp("SpearGoblinProjectile", 500)))
add(troop("GiantSkeleton", "Epic", 6, 1700, 100, 1400, 60, 800, 1000, mass=18,
          death_damage=500, death_damage_radius_milli=3000))
add(troop("BoarRider", "Rare", 4, 650, 110, 1500, 120, 800, 600, mass=8,
          target_only_buildings=True, jump={"height_raw": 4000, "speed": 160}))
add(troop("MinionHorde", "Common", 5, 90, 40, 1000, 90, 1600, 500, air=True, mass=2, count=6,
          flying_height=1500, summon_radius_milli=1200,
          projectile=sp("MinionsProjectile", 1000)))
ICE_SLOW = dict(speed_multiplier_raw=-35, hit_speed_multiplier_raw=-35)
area("IceWizard_Deploy", life_duration_ms=100, radius_milli=3000, damage=70,
     crown_tower_damage_percent=30, buff=buff("IceWizardSlowDown", **ICE_SLOW),
     buff_time_ms=2000, only_enemies=True, hits_ground=True, hits_air=True,
     action_graph=graph({"OnStartingAction": "IceWizard_Deploy_Spawn"}, ["ActionSpawn"],
                        ["CharacterType:IceWizard"]))
add(troop("IceWizard", "Legendary", 3, 450, 70, 1700, 60, 5500, 500, air=True, mass=5,
          area_damage_radius_milli=1000, deploy_area_effect="IceWizard_Deploy",
          projectile=sp("IceWizardProjectile", 700,
                        target_buff=buff("IceWizardSlowDown", **ICE_SLOW),
                        buff_time_ms=2500)))
add(troop("CourtGiant", "Rare", 5, 1200, 140, 1700, 45, 5000, 750, mass=18,
          target_only_buildings=True, projectile=sp("CourtGiantProjectile", 800)))
add(troop("SkeletonWarriors", "Common", 3, 150, 60, 1100, 60, 700, 400, mass=3, count=4,
          summon_character="SkeletonWarrior", summon_radius_milli=900, shield_hitpoints=100))
add(troop("Princess", "Legendary", 3, 180, 110, 3000, 60, 9000, 500, air=True, mass=4,
          sight=9500, area_damage_radius_milli=2000, override_attack_finish=True,
          projectile=sp("PrincessProjectile", 600, homing=False)))
# Fixed: the jump, and a charge of 208 after 250.
add(troop("DarkPrince", "Epic", 4, 600, 130, 1300, 60, 1200, 600, mass=12,
          shield_hitpoints=200, area_damage_radius_milli=1100, self_as_aoe_center=True,
          jump={"height_raw": 4000, "speed": 160},
          charge={"damage_special": 208, "charge_range_raw": 250,
                  "charge_speed_multiplier_percent": 200}))
# Fixed: members at (0, -1000), (-1000, 1000), (1000, 1000), mirrored, and the selector
# 1600 / ground only / 123 / melee 1 / ranged 0.
FUSILIER_SELECT = {"melee_range_milli": 1600, "melee_ground_only": True, "melee_damage": 123,
                   "melee_index": 1, "ranged_index": 0}
FUSILIER_GRAPH = graph({"AttackSequenceList[1].DoAttackAction": "ThreeFusiliers_Melee"},
                       ["ActionFilter", "ActionSetAttackSequenceIndex", "ActionRunOnInstigator",
                        "ActionDealDamage", "ActionPlayEffect"])


def fusilier(name, **cols):
    return troop(name, "Epic", 9, 300, 80, 1100, 60, 6000, 500, air=True, mass=5,
                 projectile=sp("ThreeFusiliersProjectile", 800),
                 attack_select=FUSILIER_SELECT, action_graph=FUSILIER_GRAPH, **cols)


add(fusilier("ThreeFusiliers", count=3, summon_character="ThreeFusilier_Rework_Character_1",
             summon_offsets_x_mirrored=True,
             summon_resolution={"source": "project-authored",
                                "characters": ["ThreeFusilier_Rework_Character_1",
                                               "ThreeFusilier_Rework_Character_2",
                                               "ThreeFusilier_Rework_Character_3"]},
             second_summon={"character": "ThreeFusilier_Rework_Character_2", "count": 1},
             summon_members=[
                 {"character": "ThreeFusilier_Rework_Character_1", "offset_x_milli": 0,
                  "offset_y_milli": -1000},
                 {"character": "ThreeFusilier_Rework_Character_2", "offset_x_milli": -1000,
                  "offset_y_milli": 1000},
                 {"character": "ThreeFusilier_Rework_Character_3", "offset_x_milli": 1000,
                  "offset_y_milli": 1000}]))
unit("ThreeFusilier_Rework_Character_2", fusilier("ThreeFusilier_Rework_Character_2"))
unit("ThreeFusilier_Rework_Character_3", fusilier("ThreeFusilier_Rework_Character_3"))
for n in ("ThreeFusilier_Rework_Character_2", "ThreeFusilier_Rework_Character_3"):
    units[n]["rarity"] = "Common"
# Fixed: 6 MagmaPups at 2500.
add(troop("MagmaHound", "Legendary", 7, 2200, 40, 1300, 45, 3000, 1000, air=True, mass=18,
          flying_height=1500, target_only_buildings=True,
          projectile=sp("MagmaHoundProjectile", 600),
          death_spawn={"character": "MagmaPups", "count": 6, "radius_milli": 2500}))
add(troop("IceSpirits", "Common", 1, 90, 50, 300, 120, 2500, 400, air=True, mass=2, kamikaze=True,
          area_damage_radius_milli=1500,
          projectile=sp("IceSpiritsProjectile", 400,
                        target_buff=buff("IceSpiritFreeze", **STUN), buff_time_ms=1100)))
add(troop("FireSpirits", "Common", 1, 90, 80, 300, 120, 2500, 400, air=True, mass=2,
          kamikaze=True, area_damage_radius_milli=1500, count=3, summon_radius_milli=700,
          projectile=sp("FireSpiritsProjectile", 400)))
# Fixed: the miner travels underground at 650 and may go down on the enemy's side.
add(troop("Miner", "Legendary", 3, 1000, 160, 1200, 60, 1200, 500, mass=6,
          crown_tower_damage_percent=25, spawn_pathfind={"speed": 650},
          can_deploy_on_enemy_side=True))
# Fixed: its first attack also loads.
add(troop("ZapMachine", "Legendary", 6, 700, 160, 2100, 45, 4000, 600, air=True, mass=12,
          load_first_hit=True, load=1200, projectile=sp("ZapMachineProjectile", 1000)))
add(troop("Bowler", "Epic", 5, 1000, 120, 2500, 45, 4000, 600, mass=12,
          override_attack_finish=True,
          projectile=sp("BowlerProjectile", 300, homing=False, projectile_range_milli=7500,
                        projectile_radius_milli=1200, aoe_to_ground=True,
                        pushback_milli=1000)))
add(troop("RageBarbarian", "Rare", 4, 550, 90, 1200, 60, 700, 500, mass=6))
# Fixed: 2 Barbarian at 600 with a deploy time of 1000, the charge 224 after 300.
add(troop("BattleRam", "Rare", 4, 500, 100, 400, 60, 500, 750, mass=10,
          target_only_buildings=True, kamikaze=True,
          charge={"damage_special": 224, "charge_range_raw": 300,
                  "charge_speed_multiplier_percent": 200},
          death_spawn={"character": "Barbarian", "count": 2, "radius_milli": 600,
                       "deploy_time_ms": 1000}))
# Fixed: 47 and then 165 after 2000 ms each.
add(troop("InfernoDragon", "Legendary", 4, 850, 20, 400, 60, 3500, 1000, air=True, mass=10,
          flying_height=1500, load=100,
          variable_damage={"damage2": 47, "damage3": 165, "time1_ms": 2000, "time2_ms": 2000}))
add(troop("IceGolemite", "Rare", 2, 650, 40, 2500, 45, 750, 700, mass=10,
          target_only_buildings=True, death_damage=40, death_damage_radius_milli=2000))
add(troop("MegaMinion", "Rare", 3, 300, 120, 1500, 60, 1600, 600, air=True, mass=6,
          flying_height=1500, projectile=sp("MegaMinionProjectile", 1000)))
add(troop("BlowdartGoblin", "Rare", 3, 170, 90, 1000, 120, 5500, 500, air=True, mass=3,
          projectile=sp("BlowdartGoblinProjectile", 800)))
# Fixed: 3 SpearGoblin beside the goblins.
add(troop("GoblinGang", "Common", 3, 80, 50, 1100, 120, 500, 500, mass=3, count=3,
          summon_character="Goblin_Stab", summon_radius_milli=900,
          second_summon={"character": "SpearGoblin", "count": 3}))
area("VoltWizard_Deploy", life_duration_ms=100, radius_milli=3000, damage=100,
     crown_tower_damage_percent=30, buff=zap_freeze(), buff_time_ms=500, only_enemies=True,
     hits_ground=True, hits_air=True,
     action_graph=graph({"OnStartingAction": "VoltWizard_Deploy_Spawn"}, ["ActionSpawn"],
                        ["CharacterType:VoltWizard"]))
# Fixed: the hit puts ZapFreeze on for 500 ms.
add(troop("VoltWizard", "Legendary", 4, 300, 90, 1800, 60, 5000, 500, air=True, mass=5,
          override_attack_finish=True, deploy_area_effect="VoltWizard_Deploy",
          projectile=sp("VoltWizardProjectile", 1200),
          buff_on_damage={"buff": zap_freeze(), "time_ms": 500}))
add(troop("AngryBarbarians", "Epic", 6, 700, 160, 1400, 60, 800, 600, mass=10, count=2,
          summon_radius_milli=800))
add(troop("Hunter", "Epic", 4, 350, 40, 2200, 60, 4000, 500, air=True, mass=5,
          projectile=sp("HunterProjectile", 550, homing=False)))
# Fixed: the axe flies out and back over 1500 ms.
add(troop("AxeMan", "Epic", 5, 600, 100, 2400, 60, 5500, 600, air=True, mass=8,
          projectile=proj("AxeManProjectile", 500, homing=False, projectile_range_milli=6000,
                          projectile_radius_milli=500, aoe_to_ground=True, aoe_to_air=True,
                          pingpong_visual_time_ms=1500)))
# Fixed: the dash 152 / 3500 / 6000 / cooldown 800 / immune 100 / speed 500.
add(troop("Assassin", "Legendary", 4, 500, 100, 1100, 90, 800, 500, mass=6,
          dash={"damage": 152, "min_range_milli": 3500, "max_range_milli": 6000,
                "cooldown_ms": 800, "immune_to_damage_time_ms": 100, "speed": 500}))
add(troop("CourtRecruits", "Common", 7, 200, 50, 1300, 60, 1600, 500, mass=5, count=6,
          summon_character="Recruit", summon_radius_milli=2500, shield_hitpoints=100))
add(troop("DarkWitch", "Legendary", 4, 350, 80, 1200, 60, 5000, 500, air=True, mass=5,
          area_damage_radius_milli=800, projectile=sp("DarkWitchProjectile", 600),
          spawner={"character": "Skeleton", "number": 2, "start_time_ms": 1000,
                   "pause_time_ms": 6000, "radius_milli": 1500}))
add(troop("Bats", "Common", 2, 35, 35, 1100, 120, 1200, 300, air=True, mass=1, count=5,
          flying_height=1500, summon_character="Bat", summon_radius_milli=900))
# Fixed: invisible after 2000 ms without attacking; it hovers.
add(troop("Ghost", "Legendary", 3, 450, 110, 1800, 90, 1200, 500, mass=6, hovering=True,
          area_damage_radius_milli=1200,
          idle_invisibility={"time_ms": 2000, "area_damage_when_invisible": True}))
# Fixed: the jump and the charge 196 after 300; the rider sits on the mount.
add(troop("RamRider", "Legendary", 5, 900, 110, 1800, 60, 800, 750, mass=12,
          target_only_buildings=True, summon_character="Ram",
          jump={"height_raw": 4000, "speed": 160},
          charge={"damage_special": 196, "charge_range_raw": 300,
                  "charge_speed_multiplier_percent": 200},
          spawner={"character": "RamRider", "number": 1, "attach": True}))
# Fixed: the hit puts ZapFreeze on for 500 ms; its unit is MiniZapMachine.
add(troop("MiniArcwagons", "Epic", 4, 500, 90, 1600, 60, 4500, 600, air=True, mass=10,
          summon_character="MiniZapMachine", override_attack_finish=True,
          projectile=sp("MiniArcwagonsProjectile", 1200),
          buff_on_damage={"buff": zap_freeze(), "time_ms": 500}))
# Fixed: 2 RascalGirl beside the boy.
add(troop("Rascals", "Common", 5, 900, 70, 1500, 60, 800, 600, mass=10,
          summon_character="RascalBoy",
          second_summon={"character": "RascalGirl", "count": 2}))
# Fixed: the unit becomes BrokenCannon at 50 %.
add(troop("MovingCannon", "Epic", 5, 600, 120, 1000, 60, 5000, 700, mass=10,
          projectile=sp("MovingCannonProjectile", 800),
          transform_at_hp={"pct": 50, "into": "BrokenCannon", "reset_target": False,
                           "group_delays_ms": [], "at": 0},
          action_graph=graph({"OnStartingAction": "MovingCannon_trigger_at_health"},
                             ["ActionGroup", "ActionRunActionAtHealth",
                              "ActionChangeGameObjectData"])))
# Fixed: the dash 210 / 3500 / 5000 / radius 2200 / cooldown 900 / pushback 1000 / speed 250
# / constant 800 / landing 300, and a landing hit when put down.
add(troop("GrandKnight", "Legendary", 4, 700, 100, 1200, 60, 1200, 600, mass=10,
          dash={"damage": 210, "min_range_milli": 3500, "max_range_milli": 5000,
                "radius_milli": 2200, "cooldown_ms": 900, "pushback_milli": 1000, "speed": 250,
                "constant_time_ms": 800, "landing_time_ms": 300},
          deploy_projectile={"name": "GrandKnightLanding", "speed": 1000, "damage": 120,
                             "radius_milli": 2000, "aoe_to_ground": True, "aoe_to_air": False,
                             "only_enemies": True}))
# Fixed: it flies straight and its attack spends it in 500 ms.
add(troop("SkeletonBalloon", "Epic", 3, 250, 200, 1000, 90, 500, 600, mass=6,
          flying_height=1500, target_only_buildings=True, fly_direct_paths=True,
          kamikaze=True, kamikaze_time_ms=500, death_damage=120,
          death_damage_radius_milli=2000,
          death_spawn={"character": "Skeleton", "count": 3, "radius_milli": 700}))
add(troop("DartBarrell", "Rare", 3, 400, 50, 800, 60, 5000, 600, air=True, mass=6,
          projectile=sp("DartBarrellProjectile", 900)))
add(troop("Wallbreakers", "Epic", 2, 200, 250, 1000, 120, 500, 400, mass=3, count=2,
          target_only_buildings=True, kamikaze=True, area_damage_radius_milli=1500,
          summon_character="Wallbreaker", summon_radius_milli=600))
add(troop("CourtBoars", "Rare", 4, 500, 90, 1400, 120, 800, 600, mass=8, count=2,
          summon_character="CourtBoar", summon_radius_milli=800, target_only_buildings=True,
          jump={"height_raw": 4000, "speed": 160}))
# Fixed: 2 SpearGoblinGiant ride at 900.
add(troop("GoblinGiant", "Epic", 6, 1500, 120, 1700, 60, 1200, 750, mass=18,
          target_only_buildings=True,
          spawner={"character": "SpearGoblinGiant", "number": 2, "radius_milli": 900,
                   "attach": True}))
# Fixed: the hook 7000 / 3500 / 1300 / FishermanProjectile / 200.
add(troop("Fisherman", "Legendary", 3, 500, 100, 1300, 60, 1200, 500, mass=8,
          special={"range_milli": 7000, "min_range_milli": 3500, "load_time_ms": 1300,
                   "projectile": proj("FishermanProjectile", 1000, homing=True),
                   "drag_margin_milli": 200}))
add(troop("EliteArcher", "Common", 4, 250, 90, 1500, 60, 6500, 500, air=True, mass=4, count=2,
          summon_radius_milli=1000, projectile=sp("EliteArcherProjectile", 1000)))
add(troop("VoltDragon", "Epic", 5, 600, 90, 1600, 90, 3500, 1000, air=True, mass=10,
          flying_height=1500, override_attack_finish=True,
          projectile=proj("VoltDragonProjectile", 1000, homing=True, chained_hit_count=3,
                          chained_hit_radius_milli=4000)))
# Fixed: the firework releases a line of sparks.
add(troop("Firecracker", "Common", 3, 200, 25, 3000, 60, 6000, 500, air=True, mass=4,
          projectile=proj("FirecrackerProjectile", 500, homing=False,
                          spawn_projectile=proj("FirecrackerExplosion", 550, damage=25,
                                                scatter="Line", spawn_count=5,
                                                projectile_range_milli=2500,
                                                projectile_radius_milli=400,
                                                aoe_to_ground=True, aoe_to_air=True,
                                                only_enemies=True))))
def ability(name, cost, effect, charges=1, cooldown=None, cast=0, trigger=0, keep=False):
    a = {"name": name, "mana_cost": cost, "max_charges": charges, "cast_ms": cast,
         "trigger_delay_ms": trigger, "keep_current_target": keep, "effect": effect}
    if cooldown is not None:
        a["cooldown_ms"] = cooldown
    return a


unit("SturdyMinerBomb", {"name": "SturdyMinerBomb", "rarity": "Common", "deploy_time_ms": 1000,
                         "death_damage": 150, "death_damage_radius_milli": 2000,
                         "collision_radius_milli": 450},
     source="buildings")
# Fixed: 80 and then 160 after 2000 ms each; the lane switch's bomb and pace 650.
add(troop("SturdyMiner", "Champion", 4, 1500, 40, 400, 60, 800, 600, mass=12, load=100,
          ability=ability("SturdyMinerLaneSwitch", 1,
                          {"kind": "lane_switch", "unit": "SturdyMinerBomb", "speed": 650,
                           "unit_deploy_ms": 0}),
          variable_damage={"damage2": 80, "damage3": 160, "time1_ms": 2000, "time2_ms": 2000}))
# Fixed: the first generation pays the opponent 1000 when it dies.
add(troop("EssenceGolem", "Epic", 3, 600, 120, 1300, 60, 800, 750, mass=12,
          target_only_buildings=True, mana={"on_death_for_opponent": 1000},
          death_spawn={"character": "EssenceGolem1", "count": 2, "radius_milli": 800}))
area("BattleHealer_SpawnHeal", life_duration_ms=100, radius_milli=2500, damage=None,
     crown_tower_damage_percent=100,
     buff=buff("BattleHealerHeal", heal_per_second=200, hit_frequency_ms=250),
     buff_time_ms=1000, only_own_troops=True, hits_ground=True, hits_air=True)
# Fixed: it hovers and puts an area down when it is spawned.
add(troop("BattleHealer", "Rare", 4, 900, 80, 1500, 60, 1200, 600, mass=10, hovering=True,
          spawn_area_object="BattleHealer_SpawnHeal"))
unit("BoneMonarchSkeleton", troop("BoneMonarchSkeleton", "Common", 0, 100, 80, 1000, 90, 500,
                                  300, mass=1))
# Fixed: the soul summon's whole effect.
add(troop("BoneMonarch", "Champion", 7, 2000, 180, 1500, 45, 1200, 1000, mass=18,
          area_damage_radius_milli=1500,
          ability=ability("BoneMonarchSoulSummon", 2,
                          {"kind": "soul_summon", "unit": "BoneMonarchSkeleton",
                           "radius_milli": 3500, "count": 6, "spawn_delay_ms": 250,
                           "unit_deploy_ms": 400, "every_ms": 250, "duration_ms": 10000,
                           "max_count": 16, "min_radius_milli": 2500,
                           "max_radius_milli": 3500})))
# Fixed: the self buff's name and its 3500 ms.
add(troop("ArcherMatriarch", "Champion", 5, 800, 120, 1000, 60, 6000, 600, air=True, mass=8,
          projectile=sp("ArcherMatriarchProjectile", 1000),
          ability=ability("ArcherMatriarchRapidFire", 1,
                          {"kind": "self_buff",
                           "buff": buff("ArcherMatriarchRapid", hit_speed_multiplier_raw=250),
                           "time_ms": 3500})))
# Fixed: the dash chain's whole effect (nine of its filter's twelve flags invented).
add(troop("GildedKnight", "Champion", 5, 1400, 150, 1200, 60, 1200, 600, mass=12,
          ability=ability("GildedKnightDashChain", 1, {
              "kind": "dash_chain", "radius_milli": 5500, "selection": "Closest",
              "once_per_target": True, "wait_for_target": True,
              "filter": {"MatchTeamEnemy": True, "MatchTeamOwn": False,
                         "MatchTypeCharacters": True, "MatchTypeBuildings": False,
                         "FilterFlying": True, "FilterCloning": True, "FilterHidden": True,
                         "FilterInvisible": True, "FilterUnderground": True,
                         "FilterBuildings": True, "FilterDashImmune": False,
                         "FilterTags": "NO_CHECKAVOIDANCE,NO_CHECKCOLLISIONS"},
              "count": 10, "speed": 400, "damage": 131, "secondary_range_milli": 5500,
              "immune_ms": 100, "pending_speed_multiplier": 200})))
add(troop("SuperIceGolemite", "Epic", 3, 800, 60, 2000, 45, 800, 700, mass=12,
          target_only_buildings=True, death_damage=80, death_damage_radius_milli=2500))
# Fixed: stages 55 / 55 / 165, the last one pushing 1800 and moving every target.
add(troop("Monk", "Champion", 5, 1700, 55, 800, 60, 1200, 600, mass=12,
          # Fixed: the deflect's radius and times.
          ability=ability("MonkDeflect", 1,
                          {"kind": "deflect", "radius_milli": 1500,
                           "buff": buff("ShieldBoostMonk", damage_reduction=65),
                           "time_ms": 4000, "active_ms": 4000}),
          combo={"sequence": [0, 1, 2],
                 "stages": [{"damage": 55, "pushback_milli": 0, "pushback_all": False},
                            {"damage": 55, "pushback_milli": 0, "pushback_all": False},
                            {"damage": 165, "pushback_milli": 1800, "pushback_all": True}]}))
add(troop("SuperArcher", "Epic", 5, 500, 140, 1800, 60, 7000, 500, air=True, mass=6,
          sight=7500, projectile=sp("SuperArcherProjectile", 1000)))
add(troop("CourtRecruits_Chess", "Common", 6, 200, 50, 1300, 60, 1600, 500, mass=5, count=5,
          summon_character="Recruit", summon_radius_milli=2200, shield_hitpoints=80))
add(troop("SkeletonDragons", "Common", 4, 250, 60, 1900, 90, 3500, 700, air=True, mass=6,
          count=2, flying_height=1500, summon_radius_milli=900,
          area_damage_radius_milli=800, projectile=sp("SkeletonDragonProjectile", 600)))
add(troop("SuperBoarRiderVeteran", "Legendary", 5, 1000, 160, 1500, 120, 800, 600, mass=10,
          target_only_buildings=True, jump={"height_raw": 4000, "speed": 160}))
# Fixed: the hit puts VoodooCurse on for 5000 ms.
add(troop("WitchMother", "Legendary", 4, 450, 90, 1100, 60, 5000, 500, air=True, mass=5,
          projectile=sp("WitchMotherProjectile", 700),
          buff_on_damage={"buff": buff("VoodooCurse", speed_multiplier_raw=-25,
                                       hit_speed_multiplier_raw=-25),
                          "time_ms": 5000}))
add(troop("VoltSpirit", "Common", 1, 90, 100, 300, 120, 2500, 400, air=True, mass=2,
          kamikaze=True, area_damage_radius_milli=1500,
          projectile=sp("VoltSpiritProjectile", 400, target_buff=zap_freeze(),
                        buff_time_ms=500)))
# Fixed: 75 back (38 on a crown tower) at 2000 with ZapFreeze for 500 ms.
add(troop("VoltGiant", "Epic", 7, 2000, 160, 1500, 45, 1200, 750, mass=18,
          target_only_buildings=True,
          reflected_attack={"damage": 75, "crown_tower_damage": 38, "radius_milli": 2000,
                            "buff": zap_freeze(), "buff_duration_ms": 500}))
# Fixed: the jump and a charge of 490 after 300.
add(troop("PrinceBuff", "Legendary", 6, 900, 180, 1400, 60, 1600, 600, mass=12,
          jump={"height_raw": 4000, "speed": 160},
          charge={"damage_special": 490, "charge_range_raw": 300,
                  "charge_speed_multiplier_percent": 200}))
add(troop("Phoenix", "Legendary", 4, 600, 120, 1000, 90, 1600, 900, air=True, mass=8,
          flying_height=1500, death_damage=100, death_damage_radius_milli=2500,
          death_spawn={"character": "PhoenixEgg", "count": 1}))
# Fixed: the card enters through an area whose two actions, 300 ms in, put the other two
# wizards down at relative x 5 and -5, each through its own deploy area.
area("TriWizards_Deploy", life_duration_ms=500, spawn_character="TriWizards",
     spawn_interval_ms=300, crown_tower_damage_percent=100,
     schedule={"root": "TriWizards_Deploy_Group", "entries": [
         {"delay_ms": 300, "class": "ActionSpawnToLocation", "spawn_type": "AreaEffectType",
          "spawn": "IceWizard_Deploy", "action": "TriWizards_Left", "relative": {"x": 5}},
         {"delay_ms": 300, "class": "ActionSpawnToLocation", "spawn_type": "AreaEffectType",
          "spawn": "VoltWizard_Deploy", "action": "TriWizards_Right",
          "relative": {"x": -5}}]})
add(troop("TriWizards", "Legendary", 7, 350, 100, 1400, 60, 5500, 500, air=True, mass=5,
          area_damage_radius_milli=1000, projectile=sp("TriWizardsProjectile", 600),
          deploy_spawn_area="TriWizards_Deploy"))
# Fixed: at 50 % it becomes its kamikaze form after a 100 ms sub-action, dropping its
# target; the spawn of CancelTauntAEO is carried out as nothing.
add(troop("GoblinDemolisher", "Rare", 4, 600, 100, 1500, 60, 5000, 600, mass=8,
          area_damage_radius_milli=1200, projectile=sp("GoblinDemolisherProjectile", 500),
          transform_at_hp={"pct": 50, "into": "GoblinDemolisher_kamikaze_form",
                           "reset_target": True, "group_delays_ms": [0, 100], "at": 1,
                           "noop_spawns": ["AreaEffectType:CancelTauntAEO"]},
          action_graph=graph({"OnStartingAction": "GoblinDemolisher_trigger_at_health"},
                             ["ActionGroup", "ActionSpawn", "ActionRunActionAtHealth",
                              "ActionChangeGameObjectData"],
                             ["AreaEffectType:CancelTauntAEO"])))
add(troop("GoblinMachine", "Legendary", 5, 1200, 130, 1400, 60, 1200, 750, mass=14))
# Invisible until it attacks; its one attack spends it, so it needs no idle time.
add(troop("SuspiciousBush", "Rare", 2, 250, 300, 1000, 60, 500, 600, mass=6,
          target_only_buildings=True, kamikaze=True,
          idle_invisibility={"area_damage_when_invisible": True}))
area("SuperKnight_ShieldAEO", life_duration_ms=100, radius_milli=1000,
     crown_tower_damage_percent=100,
     buff=buff("SuperKnight_Shield", damage_reduction=60), buff_time_ms=100,
     only_own_troops=True, hits_ground=True, hits_air=False)
# Fixed: the idle buff puts SuperKnight_ShieldAEO down every 50 ms.
add(troop("SuperKnight", "Legendary", 5, 1200, 120, 1200, 60, 1200, 600, mass=12,
          idle_buff={"buff_name": "SuperKnight_ShieldBuff",
                     "buff": buff("SuperKnight_ShieldBuff"), "time_ms": 50,
                     "area": {"interval_ms": 50, "area": "SuperKnight_ShieldAEO"}}))
add(troop("SkeletonWarriors_SpookyChess", "Common", 3, 150, 60, 1100, 60, 700, 400, mass=3,
          count=4, summon_character="SkeletonWarrior", summon_radius_milli=900,
          shield_hitpoints=80))
# Fixed: the whole enchant block; nine of the thirteen multipliers are invented.
add(troop("GiantBuffer", "Epic", 4, 1200, 80, 1500, 45, 1200, 750, mass=18,
          target_only_buildings=True,
          action_graph=graph({"OnStartingAction": "GiantBuffer_Collect"},
                             ["ActionGroup", "ActionGiantBufferBuff",
                              "ActionGiantBufferBuffVisual",
                              "ActionGiantBufferCollectFriends"]),
          enchant_friends={
              "collect": {"action_delay_ms": 1000, "cooldown_ms": 3000, "max_targets": 2,
                          "pick_radius_milli": 7000, "buff_radius_milli": 8500,
                          "buff_delay_ms": 280},
              "projectile": {"speed": 600, "name": "GiantBuffProjectile"},
              "enchant": {"attack_amount": 3, "added_damage": 86,
                          "added_crown_tower_damage": 86,
                          "finish_if_instigator_dies_ms": 5000,
                          "multipliers": [["VoltWizard", 500], ["FirecrackerExplosion", 200],
                                          ["HunterProjectile", 100], ["RamRiderBola", 0],
                                          ["Skeleton", 500], ["Goblin_Stab", 600],
                                          ["Bat", 500], ["Minions", 700],
                                          ["SpearGoblin", 600], ["Archer", 800],
                                          ["Barbarian", 800], ["Princess", 300],
                                          ["Bowler", 400]]},
              "excluded_units": ["PhoenixEgg"],
              "classes": ["ActionGiantBufferBuff", "ActionGiantBufferBuffVisual",
                          "ActionGiantBufferCollectFriends"]}))
add(troop("Berserker", "Common", 2, 450, 40, 600, 90, 800, 500, mass=6))
add(troop("MergeMaiden_Normal", "Legendary", 3, 700, 110, 1300, 60, 1200, 500, mass=6))
add(troop("MergeMaiden_Mounted", "Legendary", 6, 1500, 160, 1400, 90, 1200, 750, mass=14))
# Fixed: the whole counter block.
add(troop("Ronin", "Legendary", 4, 900, 130, 1200, 60, 1200, 500, mass=8,
          action_graph=graph({"OnStartingAction": "Ronin_Counter"},
                             ["ActionGroup", "ActionSpawn", "ActionCounter",
                              "ActionDealDamage", "ActionWithDuration",
                              "ActionRunForcedAnimationOnce"],
                             ["BuffType:ronin_reflect_stun_buff"]),
          parry={"counter_cooldown_ms": 3500, "deploy_active": True, "damage_scalar_pct": 200,
                 "defense_scalar_pct": 0, "root_delays_ms": [0, 0], "counter_at": 0,
                 "self_delays_ms": [0, 0], "self_forced_ms": 500, "self_tag_ms": 3500,
                 "instigator_delays_ms": [50, 300, 150], "stun_at": 0, "reflect_at": 1,
                 "stun": buff("ronin_reflect_stun_buff", **STUN), "stun_time_ms": 500,
                 "reflect_level_scaling": False}))

# ---------------------------------------------------------------- buildings

add(building("Cannon", "Common", 3, 500, 120, 900, 5500, 600, 30000,
             projectile=sp("CannonProjectile", 1000)))
# Fixed: the controller waits 1000 ms, then one SpearGoblin_Dummy every 2200 ms at 1200,
# turned by 20 degrees.
add(building("GoblinHut", "Rare", 5, 800, None, 1000, None, 1000, 30000,
             action_graph=graph({"OnStartingAction": "GoblinHut_LifeState"},
                                ["ActionGroup", "ActionGoblinHutLifeState"]),
             life_state_spawner={"action_delay_ms": 1000, "spawn_interval_ms": 2200,
                                 "character": "SpearGoblin_Dummy", "number": 1,
                                 "offset_milli": 1200, "offset_angle_deg": 20,
                                 "object_filter": "DefaultCharacterTargets"}))
# Fixed: nothing nearer than 3500 is attacked.
add(building("Mortar", "Common", 4, 600, 100, 5000, 11500, 600, 30000,
             minimum_range_milli=3500, area_damage_radius_milli=2000,
             projectile=sp("MortarProjectile", 300, homing=False)))
# Fixed: 62 and then 331 after 2000 ms each.
add(building("InfernoTower", "Rare", 5, 900, 20, 400, 6000, 600, 30000, air=True,
             variable_damage={"damage2": 62, "damage3": 331, "time1_ms": 2000,
                              "time2_ms": 2000}))
add(building("BombTower", "Rare", 4, 800, 100, 1600, 6000, 600, 25000,
             area_damage_radius_milli=1500, death_damage=200, death_damage_radius_milli=3000,
             projectile=sp("BombTowerProjectile", 500, homing=False)))
add(building("BarbarianHut", "Rare", 7, 1000, None, 1000, None, 1000, 30000,
             spawner={"character": "Barbarian", "number": 2, "start_time_ms": 1000,
                      "pause_time_ms": 14000, "radius_milli": 1000},
             death_spawn={"character": "Barbarian", "count": 1}))
# Fixed: it hides while it has nothing to attack (its times are invented).
add(building("Coil", "Epic", 4, 700, 120, 1100, 6000, 600, 30000, air=True,
             hides_when_not_attacking=True, hide_time_ms=500, up_time_ms=400,
             projectile=sp("CoilProjectile", 1200)))
# Fixed: 1 elixir every 13000 ms and 1 when it dies; never in a starting hand.
add(building("Elixir Collector", "Rare", 6, 600, None, None, None, 1000, 70000,
             mana={"collect_amount": 1, "generate_time_ms": 13000, "on_death": 1},
             omit_from_starting_hand=True))
add(building("Ballista", "Epic", 6, 1000, 400, 4000, 11000, 600, 30000,
             projectile=sp("BallistaProjectile", 1400)))
# Fixed: 2 Skeleton a wave, 500 ms apart, every 3500 ms.
add(building("Tombstone", "Rare", 3, 400, None, 1000, None, 1000, 30000,
             spawner={"character": "Skeleton", "number": 2, "interval_ms": 500,
                      "start_time_ms": 1000, "pause_time_ms": 3500, "radius_milli": 1000},
             death_spawn={"character": "Skeleton", "count": 4, "radius_milli": 1000}))
# Fixed: one FireSpirits every 5000 ms, the first 1950 ms after it is created, each with
# 500 ms to deploy, 3 half tiles ahead. Listed as a building, simulated as a troop.
add(base("FirespiritHut", "troop", "Rare", 4, hitpoints=700, hit_speed_ms=1000, speed=0,
         range_milli=0, sight_range_milli=0, collision_radius_milli=1000, mass=100,
         deploy_time_ms=1000, attacks_air=False, attacks_ground=False, lifetime_ms=40000,
         card_table_kind="building",
         action_graph=graph({"OnStartingAction": "FirespiritHut_Interval"},
                            ["ActionInterval", "ActionSpawnToLocation"],
                            ["CharacterType:FireSpirits"]),
         interval_spawner={"start_counter_at_ms": 1950, "interval_ms": 5000,
                           "affected_by_spawn_speed": True,
                           "pause_tags": ["NO_SUMMON", "UNIT_CUSTOM_TAG_1"],
                           "character": "FireSpirits", "deploy_time_ms": 500,
                           "mirrored_x": 0, "mirrored_y": 3}))
add(building("BarbarianLauncher", "Epic", 5, 900, 150, 3000, 7000, 700, 30000,
             area_damage_radius_milli=1500,
             projectile=sp("BarbarianLauncherProjectile", 400, homing=False)))
add(building("GoblinCage", "Rare", 4, 800, None, 1000, None, 800, 20000,
             death_spawn={"character": "GoblinBrawler", "count": 1}))
# Fixed: the drill digs at 300 and comes up as the GoblinDrill building.
add(building("GoblinDrill", "Epic", 4, 500, None, 1000, None, 600, 0,
             summon_character="GoblinDrillDig", spawn_pathfind={"speed": 300,
                                                               "morph": "GoblinDrill"},
             can_deploy_on_enemy_side=True))
del cards[-1]["lifetime_ms"]
add(building("GoblinPartyHut", "Rare", 5, 900, None, 1000, None, 1000, 30000,
             spawner={"character": "Goblin", "number": 2, "start_time_ms": 1000,
                      "pause_time_ms": 8000, "radius_milli": 1000}))

# ---------------------------------------------------------------- spells

# Fixed: Fireball fires FireballSpell (its crown share is corrected by the ledger).
add(spell("Fireball", "Rare", 4, {"can_deploy_on_enemy_side": True},
          projectile=proj("FireballSpell", 600, damage=330, crown_tower_damage_percent=30,
                          radius_milli=2500, aoe_to_air=True, aoe_to_ground=True,
                          only_enemies=True, pushback_milli=1000)))
# Fixed: 3 waves 200 ms apart, 10 projectiles a wave.
add(spell("Arrows", "Common", 3, {"can_deploy_on_enemy_side": True, "radius_milli": 4000,
                                  "projectile_waves": 3, "projectile_wave_interval_ms": 200,
                                  "multiple_projectiles": 10},
          projectile=proj("ArrowsSpell", 1100, damage=50, crown_tower_damage_percent=25,
                          aoe_to_air=True, aoe_to_ground=True, only_enemies=True)))
area("Rage", life_duration_ms=6000, radius_milli=5000, hit_speed_ms=300,
     crown_tower_damage_percent=100,
     buff=buff("Rage", speed_multiplier_raw=135, hit_speed_multiplier_raw=135,
               spawn_speed_multiplier_raw=135),
     buff_time_ms=2000, only_own_troops=True, hits_ground=True, hits_air=True)
# Fixed: Rage puts down one RageBottle.
add(spell("Rage", "Epic", 2, {"can_deploy_on_enemy_side": True, "radius_milli": 5000,
                              "summon": {"character": "RageBottle", "count": 1}}))
add(spell("Rocket", "Rare", 6, {"can_deploy_on_enemy_side": True},
          projectile=proj("RocketSpell", 350, damage=700, crown_tower_damage_percent=25,
                          radius_milli=2000, aoe_to_air=True, aoe_to_ground=True,
                          only_enemies=True, pushback_milli=1800)))
# Fixed: the barrel releases 3 Goblin after 1100 ms.
add(spell("GoblinBarrel", "Epic", 3, {"can_deploy_on_enemy_side": True},
          projectile=proj("GoblinBarrelSpell", 400, spawn_character="Goblin",
                          spawn_character_count=3, spawn_character_deploy_time_ms=1100)))


def spell_area(name, **cols):
    a = area(name, **cols)
    return a


add(spell("Freeze", "Epic", 4, {"can_deploy_on_enemy_side": True, "radius_milli": 3000,
                                "area_effect_object": spell_area(
                                    "Freeze", life_duration_ms=4000, radius_milli=3000,
                                    damage=70, crown_tower_damage_percent=30,
                                    buff=buff("Freeze", **STUN), buff_time_ms=4000,
                                    only_enemies=True, hits_ground=True, hits_air=True)}))
# Fixed: Mirror's block marks it; it never starts in a hand.
add(spell("Mirror", "Epic", 1, {"mirror": True}, omit_from_starting_hand=True))
# Strikes the biggest targets three times, 460 ms apart.
add(spell("Lightning", "Epic", 6, {"can_deploy_on_enemy_side": True, "radius_milli": 3500,
                                   "area_effect_object": spell_area(
                                       "Lightning", life_duration_ms=1500, radius_milli=3500,
                                       hit_speed_ms=460, crown_tower_damage_percent=100,
                                       only_enemies=True, hits_ground=True, hits_air=True,
                                       hit_biggest_targets=True,
                                       projectile=proj("LightningSpell", 5000, damage=550,
                                                       crown_tower_damage_percent=30))}))
add(spell("Zap", "Common", 2, {"can_deploy_on_enemy_side": True, "radius_milli": 2500,
                               "area_effect_object": spell_area(
                                   "Zap", life_duration_ms=1, radius_milli=2500, damage=90,
                                   crown_tower_damage_percent=30, buff=zap_freeze(),
                                   buff_time_ms=500, only_enemies=True, hits_ground=True,
                                   hits_air=True)}))
# The ledger offsets Poison's pulses by 250 ms.
add(spell("Poison", "Epic", 4, {"can_deploy_on_enemy_side": True, "radius_milli": 3500,
                                "area_effect_object": spell_area(
                                    "Poison", life_duration_ms=8000, radius_milli=3500,
                                    hit_speed_ms=1000, crown_tower_damage_percent=100,
                                    buff=buff("Poison", damage_per_second=60,
                                              hit_frequency_ms=1000,
                                              crown_tower_damage_percent=30,
                                              speed_multiplier_raw=-15),
                                    buff_time_ms=1000, only_enemies=True, hits_ground=True,
                                    hits_air=True)}))
GRAVEYARD_SPOTS = [(-2500, 0), (2500, 0), (0, 2500), (0, -2500), (-3500, 2500), (3500, -2500),
                   (-2500, -2500), (2500, 2500), (0, 0), (-3500, 0), (3500, 0), (0, 3500)]
add(spell("Graveyard", "Legendary", 5, {
    "can_deploy_on_enemy_side": True, "radius_milli": 4000,
    "area_effect_object": spell_area(
        "Graveyard_rework", life_duration_ms=10000, radius_milli=4000,
        crown_tower_damage_percent=100,
        schedule={"root": "Graveyard_rework_Group", "entries": [
            {"delay_ms": 2200 + 500 * i, "class": "ActionSpawnToLocation",
             "spawn_type": "CharacterType", "spawn": "Skeleton",
             "action": "Graveyard_rework_Skeleton%d" % (i + 1), "use_deploy": True,
             "deploy_time_ms": 500,
             "x": {"form": "nearer_wall_mirror", "offset_milli": x},
             "y": {"form": "team_y_direction", "offset_milli": y}}
            for i, (x, y) in enumerate(GRAVEYARD_SPOTS)]})}))
# Fixed: the log falls, then rolls.
add(spell("Log", "Legendary", 2, {"spell_as_deploy": True, "can_place_on_buildings": True,
                                  "can_deploy_on_enemy_side": False},
          projectile=proj("LogProjectile", 1000, min_distance_milli=2000,
                          spawn_projectile=proj("LogProjectileRolling", 200, damage=200,
                                                crown_tower_damage_percent=15,
                                                aoe_to_ground=True, aoe_to_air=False,
                                                only_enemies=True, pushback_milli=700,
                                                projectile_range_milli=11000,
                                                projectile_radius_milli=1950,
                                                projectile_radius_y_milli=600))))
# The ledger offsets Tornado's pulses by 50 ms.
add(spell("Tornado", "Epic", 3, {"spell_as_deploy": True, "can_deploy_on_enemy_side": True,
                                 "radius_milli": 5500,
                                 "area_effect_object": spell_area(
                                     "Tornado", life_duration_ms=1050, radius_milli=5500,
                                     hit_speed_ms=50, crown_tower_damage_percent=100,
                                     buff=buff("Tornado", damage_per_second=100,
                                               hit_frequency_ms=50,
                                               crown_tower_damage_percent=0,
                                               attract_percentage=360),
                                     buff_time_ms=50, only_enemies=True, hits_ground=True,
                                     hits_air=True, controls_buff=True)}))
# Fixed: the clone hold (-100 three times, 500 ms); the globals carry the clone rules.
add(spell("Clone", "Epic", 3, {"can_deploy_on_enemy_side": True, "radius_milli": 3000,
                               "area_effect_object": spell_area(
                                   "Clone", life_duration_ms=1000, radius_milli=3000,
                                   crown_tower_damage_percent=100, only_own_troops=True,
                                   hits_ground=True, hits_air=True, clone=True,
                                   clone_action={"on_cloned": {
                                       "spawn_type": "BuffType", "spawn": "Clone",
                                       "buff": buff("Clone", clone=True, **STUN),
                                       "spawn_time_ms": 500}})}))
add(spell("Earthquake", "Rare", 3, {"can_deploy_on_enemy_side": True, "radius_milli": 3500,
                                    "area_effect_object": spell_area(
                                        "Earthquake", life_duration_ms=3000, radius_milli=3500,
                                        hit_speed_ms=1000, crown_tower_damage_percent=100,
                                        buff=buff("Earthquake", damage_per_second=40,
                                                  hit_frequency_ms=1000,
                                                  building_damage_percent=350,
                                                  crown_tower_damage_percent=100,
                                                  speed_multiplier_raw=-50),
                                        buff_time_ms=1000, only_enemies=True,
                                        hits_ground=True, hits_air=False)}))
# Fixed: the barbarian log rolls like the log and leaves a Barbarian.
add(spell("BarbLog", "Epic", 2, {"spell_as_deploy": True, "can_place_on_buildings": True,
                                 "can_deploy_on_enemy_side": False},
          projectile=proj("BarbLogProjectile", 1000, min_distance_milli=2000,
                          spawn_projectile=proj("BarbLogProjectileRolling", 150, damage=150,
                                                crown_tower_damage_percent=20,
                                                aoe_to_ground=True, aoe_to_air=False,
                                                only_enemies=True, pushback_milli=600,
                                                projectile_range_milli=6500,
                                                projectile_radius_milli=1300,
                                                projectile_radius_y_milli=600,
                                                spawn_character="Barbarian",
                                                spawn_character_count=1,
                                                spawn_character_deploy_time_ms=500))))
area("HealArea", life_duration_ms=2000, radius_milli=3000, hit_speed_ms=250,
     crown_tower_damage_percent=100,
     buff=buff("HealSpiritHeal", heal_per_second=120, hit_frequency_ms=250),
     buff_time_ms=250, only_own_troops=True, hits_ground=True, hits_air=True)
# Fixed: Heal puts down one HealSpirit; played like a unit on its own side, not on buildings.
add(spell("Heal", "Rare", 1, {"spell_as_deploy": True, "can_place_on_buildings": False,
                              "can_deploy_on_enemy_side": False,
                              "summon": {"character": "HealSpirit", "count": 1}}))
add(spell("Snowball", "Common", 2, {"can_deploy_on_enemy_side": True},
          projectile=proj("SnowballSpell", 800, damage=80, crown_tower_damage_percent=30,
                          radius_milli=2500, aoe_to_air=True, aoe_to_ground=True,
                          only_enemies=True, pushback_milli=1800,
                          target_buff=buff("SnowballSlowDown", speed_multiplier_raw=-35,
                                           hit_speed_multiplier_raw=-35),
                          buff_time_ms=2500)))
# Fixed: played like a unit on its own side.
add(spell("CourtDelivery", "Rare", 3, {"spell_as_deploy": True, "can_place_on_buildings": True,
                                       "can_deploy_on_enemy_side": False},
          projectile=proj("CourtDeliverySpell", 600, damage=80, crown_tower_damage_percent=30,
                          radius_milli=2000, aoe_to_air=True, aoe_to_ground=True,
                          only_enemies=True, spawn_character="Recruit",
                          spawn_character_count=2, spawn_character_deploy_time_ms=500)))
add(spell("WarmSpell", "Rare", 2, {"can_deploy_on_enemy_side": True, "radius_milli": 4000,
                                   "area_effect_object": spell_area(
                                       "WarmSpell", life_duration_ms=5000, radius_milli=4000,
                                       hit_speed_ms=500, crown_tower_damage_percent=100,
                                       buff=buff("WarmSpell", speed_multiplier_raw=115,
                                                 hit_speed_multiplier_raw=115),
                                       buff_time_ms=1000, only_own_troops=True,
                                       hits_ground=True, hits_air=True)}))
# Fixed: the laser ball 500 / 1000 / 1200 / 2500 / [1, 4] with three damage tiers.
TARGET_TAGS = ["NO_CHECKAVOIDANCE", "NO_CHECKCOLLISIONS", "UNTARGETABLE"]


def tier(name, dps, crown):
    return {"buff": buff(name, damage_per_second=dps, hit_frequency_ms=100,
                         crown_tower_damage_per_hit=crown),
            "time_ms": 100, "add_as_individual_buff": True}


add(spell("DarkMagic", "Epic", 3, {
    "can_deploy_on_enemy_side": True, "radius_milli": 2500,
    "area_effect_object": spell_area(
        "DarkMagicAOE", life_duration_ms=4000, radius_milli=2500,
        crown_tower_damage_percent=100,
        strike_area={"kind": "laser_ball", "start_delay_ms": 500,
                     "filter": {"name": "ForcedCharacterTargets", "match_team_enemy": True,
                                "match_type_characters": True, "filter_hidden": True,
                                "tags": TARGET_TAGS},
                     "first_hit_delay_ms": 1000, "hit_frequency_ms": 1200,
                     "detection_radius_milli": 2500, "max_units_per_list": [1, 4],
                     "tiers": [tier("DarkMagicAOE_Damage_lv3", 3000, 60),
                               tier("DarkMagicAOE_Damage_lv2", 2000, 40),
                               tier("DarkMagicAOE_Damage_lv1", 1000, 20)]})}))
add(spell("GoblinCurse", "Epic", 2, {"can_deploy_on_enemy_side": True, "radius_milli": 3000,
                                     "area_effect_object": spell_area(
                                         "GoblinCurse", life_duration_ms=6000,
                                         radius_milli=3000, hit_speed_ms=1000,
                                         crown_tower_damage_percent=100,
                                         buff=buff("GoblinCurse", damage_per_second=30,
                                                   hit_frequency_ms=1000,
                                                   crown_tower_damage_percent=25,
                                                   speed_multiplier_raw=-20),
                                         buff_time_ms=1000, only_enemies=True,
                                         hits_ground=True, hits_air=True)}))
# Fixed: the variant's forms, 6000 then 3000, precast 1200; the card costs its first form.
add(spell("MergeMaiden", "Legendary", 6, {
    "can_place_on_buildings": False, "can_deploy_on_enemy_side": False,
    "variant": {"options": [{"trigger_milli": 6000, "precast_pending_ms": 1200,
                             "card": "MergeMaiden_Mounted"},
                            {"trigger_milli": 3000, "precast_pending_ms": 1200,
                             "card": "MergeMaiden_Normal"}],
                "use_projected_time_summon": True, "mirror_uses_root_spell": False}}))
# Fixed: the ranked catches 900 / [0, 50, 150] / 2500 with a 2000 ms hold; the snare
# buffs' contents are invented, equal in every column so that size does not matter.
SNARE = dict(speed_multiplier_raw=-100, damage_per_second=40, hit_frequency_ms=500)
add(spell("Vines", "Epic", 3, {
    "can_deploy_on_enemy_side": True, "radius_milli": 2500,
    "area_effect_object": spell_area(
        "Vines_AeO", life_duration_ms=3000, radius_milli=2500,
        crown_tower_damage_percent=100,
        strike_area={"kind": "ranked_catches", "start_delay_ms": 900,
                     "filter": {"name": "enemy_troops_for_vines", "match_team_enemy": True,
                                "match_type_characters": True, "filter_buildings": False,
                                "filter_summoner": False, "filter_princess_towers": False,
                                "filter_underground": True, "filter_cloning": False,
                                "filter_dash_immune": True, "tags": TARGET_TAGS},
                     "catch_offsets_ms": [0, 50, 150], "once_per_target": True,
                     "selection_mode": "HighestCurrentHpIncludeShields",
                     "radius_milli": 2500,
                     "air_to_ground": {"transition_ms": 50, "total_ms": 2000,
                                       "abort_if_instigator_dies": False,
                                       "singleton": True,
                                       "allow_is_ground_tag_on_idle": True},
                     "options": [buff("Vines_Snare_Size%d" % i, **SNARE) for i in range(1, 8)],
                     "option_time_ms": [2000] * 7})}))

# ---------------------------------------------------------------- late troops

add(troop("MinionGiant", "Experimental", 6, 1100, 90, 1300, 45, 3000, 900, air=True, mass=16,
          flying_height=1500, projectile=sp("MinionGiantProjectile", 1000)))
# Fixed: the ramp's grace 300 and its two levels (hit speed 200 at 3 to 5, 300 from 6).
unit("ChampionGuard", troop("ChampionGuard", "Common", 0, 400, 80, 1200, 60, 1200, 500,
                            mass=6))
# Fixed too: the guard's unit, delay, hold and push.
add(troop("YoungPrince", "Champion", 5, 1200, 130, 1500, 60, 1200, 600, mass=10,
          override_attack_finish=True,
          ability=ability("YoungPrinceGuard", 2,
                          {"kind": "guard", "unit": "ChampionGuard", "spawn_delay_ms": 850,
                           "hold_ms": 1500, "push_milli": 2500, "push_radius_milli": 2500,
                           "push_damage": 100}),
          ramp={"grace_ms": 300, "levels": [
              {"at": 3, "until": 5,
               "buff": buff("YoungPrinceLvl1", hit_speed_multiplier_raw=200)},
              {"at": 6, "until": None,
               "buff": buff("YoungPrinceLvlMax", hit_speed_multiplier_raw=300)}]}))
unit("goblinstein_doctor", troop("goblinstein_doctor", "Common", 0, 600, 0, 1000, 60, 5000,
                                 500, mass=6))
# Fixed: the tether's whole effect; its doctor walks beside the monster.
add(troop("GoblinColossus", "Champion", 8, 3000, 250, 2000, 45, 1200, 1100, mass=20,
          target_only_buildings=True,
          second_summon={"character": "goblinstein_doctor", "count": 1},
          ability=ability("GoblinColossusTether", 3,
                          {"kind": "tether", "unit": "goblinstein_doctor", "every_ms": 500,
                           "duration_ms": 4000, "width_milli": 2000, "crown_damage": 9,
                           "damage": 37})))
# Fixed: the dash 192 / 3500 / 6000 / cooldown 800 / immune 100 / speed 500.
# Fixed too: the warp back's buff time, distance and delay.
add(troop("ChiefBandit", "Champion", 4, 1100, 120, 1000, 90, 800, 500, mass=8,
          dash={"damage": 192, "min_range_milli": 3500, "max_range_milli": 6000,
                "cooldown_ms": 800, "immune_to_damage_time_ms": 100, "speed": 500},
          ability=ability("ChiefBanditWarpBack", 1,
                          {"kind": "warp_back",
                           "buff": buff("ChiefBandit_ability_buff", invisible=True),
                           "buff_ms": 1000, "warp_y_milli": -6000, "warp_delay_ms": 700},
                          charges=2, cooldown=3000)))

# ---------------------------------------------------------------- evolutions

evolutions = []


def evolution(base_name, row, cycles, **own):
    """An `evolutions` element: the evolved card row with the evolution's own members."""
    e = dict(row)
    e["form_of"] = base_name
    e["evo_cycles"] = cycles
    e.update(own)
    evolutions.append(e)


KNIGHT = next(c for c in cards if c["name"] == "Knight")
# Fixed: the fortify buff's damage reduction of 60; the form carries it as data only.
evolution("Knight", dict(KNIGHT, name="Knight_EV1", hitpoints=750,
                         idle_buff={"buff_name": "Knight_Fortify_EV1",
                                    "buff": buff("Knight_Fortify_EV1", damage_reduction=60),
                                    "time_ms": 50}),
          2, evo_data_only={"reads": ["idle_buff"]}, cloned_version="Knight")
# The evolved zap strikes once more a second after its first hit; a spell form carries no
# block of its own.
area("Zap_EV1_Echo", life_duration_ms=1, radius_milli=2500, damage=60,
     crown_tower_damage_percent=30, buff=zap_freeze(), buff_time_ms=500, only_enemies=True,
     hits_ground=True, hits_air=True)
evolution("Zap", spell("Zap_EV1", "Common", 2, {
    "can_deploy_on_enemy_side": True, "radius_milli": 2500,
    "area_effect_object": spell_area(
        "Zap_EV1", life_duration_ms=2000, radius_milli=2500, damage=90,
        crown_tower_damage_percent=30, buff=zap_freeze(), buff_time_ms=500, only_enemies=True,
        hits_ground=True, hits_air=True,
        schedule={"root": "Zap_EV1_Echo", "entries": [
            {"delay_ms": 1000, "class": "ActionSpawn", "spawn_type": "AreaEffectType",
             "spawn": "Zap_EV1_Echo", "action": "Zap_EV1_Echo"}]})}), 1)

FUSILIER = next(c for c in cards if c["name"] == "Fusilier")
# Fixed: the snipe's band 6000 to 30000, clips 1250 and 1500, reach 30000, three shots of
# speed 2650 and damage 153.
evolution("Fusilier", dict(FUSILIER, name="Fusilier_EV1", hitpoints=200), 2,
          evo_snipe={"ammo": 3, "min_range_milli": 6000, "max_range_milli": 30000,
                     "side_clip_milli": 1250, "locked_side_clip_milli": 1500,
                     "skip_pending_damage": True, "filter_towers": True,
                     "shot_range_milli": 30000,
                     "shot": {"speed": 2650, "damage": 153,
                              "crown_tower_damage_percent": 100}},
          cloned_version="Fusilier")
HUNTER = next(c for c in cards if c["name"] == "Hunter")
# Fixed: the net's reach 4000, cooldown 5000, first after 1000, cast 200, start 200, speed
# 600, and its snare for 3000 ms.
evolution("Hunter", dict(HUNTER, name="Hunter_EV1", hitpoints=380), 2,
          evo_net={"range_milli": 4000, "cooldown_ms": 5000, "initial_ms": 1000,
                   "cast_ms": 200, "start_extra_milli": 200, "speed": 600,
                   "snare": buff("Hunter_EV1_bear_trap_snare_small", speed_multiplier_raw=-100),
                   "snare_ms": 3000},
          cloned_version="Hunter")

def card_row(name):
    return next(c for c in cards if c["name"] == name)


# Fixed: one hit brings the rage buff on for 5000 ms (its contents invented).
evolution("Barbarians", dict(card_row("Barbarians"), name="Barbarians_EV1", hitpoints=330), 2,
          evo_hit_rage={"hits": 1, "time_ms": 5000,
                        "buff": buff("Barbarian_EVO_Rage", speed_multiplier_raw=130,
                                     hit_speed_multiplier_raw=130)},
          cloned_version="Barbarian")
# Fixed: four stages of damage from 14, thresholds 4, 9 and 49, cap 50, decay 7000 ms.
evolution("InfernoDragon", dict(card_row("InfernoDragon"), name="InfernoDragon_EV1", damage=14),
          2, evo_stages={"damages": [14, 47, 165, 330], "below": [4, 9, 49], "cap": 50,
                         "decay_ms": 7000},
          cloned_version="InfernoDragon")
# Fixed: every second hit an uppercut of 4000, rooted 1000 ms later for 400 ms.
evolution("GrandKnight", dict(card_row("GrandKnight"), name="GrandKnight_EV1"), 1,
          evo_uppercut={"every": 2, "push_milli": 4000, "root_delay_ms": 1000, "root_ms": 400},
          cloned_version="GrandKnight")
# Fixed: each shell puts a Goblin down after 500 ms.
evolution("Mortar", dict(card_row("Mortar"), name="Mortar_EV1"), 2,
          evo_shot_spawn={"unit": "Goblin", "deploy_ms": 500})

# Fixed: one hit brings the heal on for 1000 ms (its contents invented).
evolution("Bats", dict(card_row("Bats"), name="Bats_EV1", hitpoints=40), 2,
          evo_hit_rage={"hits": 1, "time_ms": 1000,
                        "buff": buff("BatsEV1_Heal", heal_per_second=40,
                                     hit_frequency_ms=250)},
          cloned_version="Bat")
# Fixed: below half its hitpoints the giant puts a Goblin down every 2200 ms, 5 half tiles
# behind it.
evolution("GoblinGiant", dict(
    card_row("GoblinGiant"), name="GoblinGiant_EV1",
    action_graph=graph({"OnStartingAction": "GoblinGiant_EV1_SpawnBelow"},
                       ["ActionRunActionAtHealth", "ActionInterval", "ActionSpawnToLocation"],
                       ["CharacterType:Goblin"]),
    interval_spawner={"start_counter_at_ms": 0, "interval_ms": 2200,
                      "affected_by_spawn_speed": True,
                      "pause_tags": ["NO_SUMMON", "UNIT_CUSTOM_TAG_1"], "character": "Goblin",
                      "deploy_time_ms": 500, "mirrored_x": 0, "mirrored_y": -5,
                      "health_pct": 50}),
    2, evo_spawn_below={"health_pct": 50}, cloned_version="GoblinGiant")

# Fixed: a kill heals by one of three buffs for 550 ms, chosen by 990 and 1990 at level 10
# (the heals' contents invented).
evolution("Ironclad", dict(card_row("Ironclad"), name="Ironclad_EV1"), 2,
          evo_kill_heal={"level": 10, "below": [990, 1990], "time_ms": 550, "buffs": [
              buff("IroncladEV1_HealMin", heal_per_second=200, hit_frequency_ms=50),
              buff("IroncladEV1_HealMed", heal_per_second=400, hit_frequency_ms=50),
              buff("IroncladEV1_HealMax", heal_per_second=800, hit_frequency_ms=50)]},
          cloned_version="Ironclad")
RAGE_EVO = buff("Barbarian_EVO_Rage", speed_multiplier_raw=130, hit_speed_multiplier_raw=130)
unit("Barbarian_EV1", troop("Barbarian_EV1", "Common", 0, 330, 80, 1300, 60, 700, 500, mass=5))
# Fixed: the push 825 ms in, radius 1000, offset 800, strength 2500, damage 83, and the
# raging riders it leaves. The evolved ram keeps charging, so it does not die on its hit.
evolution("BattleRam", dict(card_row("BattleRam"), name="BattleRam_EV1", kamikaze=False,
                            death_spawn={"character": "Barbarian_EV1", "count": 2,
                                         "radius_milli": 600, "deploy_time_ms": 1000}),
          2, evo_ram={"keep_charging": True,
                      "push": {"delay_ms": 825, "radius_milli": 1000, "offset_milli": 800,
                               "strength_milli": 2500, "damage": 83},
                      "spawn_rage": {"unit": "Barbarian_EV1", "hits": 1, "time_ms": 5000,
                                     "buff": RAGE_EVO}},
          cloned_version="BattleRam")
# Fixed: the souls fly 1000 ms, heal for 50 ms, and the waves start at 9000, every 7000,
# four times (the heal's contents invented).
evolution("Witch", dict(card_row("Witch"), name="Witch_EV1"), 1,
          evo_soul_drain={"flight_ms": 1000, "heal_ms": 50, "waves_first_ms": 9000,
                          "waves_every_ms": 7000, "waves_count": 4,
                          "heal": buff("Witch_EV1_Heal_Buff", heal_per_second=1000,
                                       hit_frequency_ms=50)},
          cloned_version="Witch")

# The horde comes down shielded from damage until its first hit.
evolution("MinionHorde", dict(card_row("MinionHorde"), name="MinionHorde_EV1"), 1,
          evo_first_hit={"buff": buff("MinionHorde_EV1_Shield", no_damage=True),
                         "time_ms": 2000},
          cloned_version="MinionHorde")
# The skeletons copy themselves with every hit, eight at most.
evolution("Skeletons", dict(card_row("Skeletons"), name="Skeletons_EV1"), 2,
          evo_duplication={"hits": 1, "group_max": 8, "spawner_alive_required": False},
          cloned_version="Skeleton")
# Fixed: the charge of 104; it comes once the shield is gone.
evolution("CourtRecruits", dict(card_row("CourtRecruits"), name="CourtRecruits_EV1",
                                charge={"damage_special": 104, "charge_range_raw": 250,
                                        "charge_speed_multiplier_percent": 200}),
          1, evo_charge_after_shield={"range_raw": 250, "buff": "CourtRecruits_EV1_Charge"},
          cloned_version="Recruit")
unit("Wallbreaker_EV1_Runner", troop("Wallbreaker_EV1_Runner", "Common", 0, 150, 200, 1000, 120,
                                     500, 400, mass=3, target_only_buildings=True,
                                     kamikaze=True, area_damage_radius_milli=1500))
# The breaker's blow lands only on a kill, and a runner carries on from the point.
evolution("Wallbreakers", dict(card_row("Wallbreakers"), name="Wallbreakers_EV1",
                               death_damage=150, death_damage_radius_milli=1500,
                               death_damage_crown_pct=50,
                               death_spawn={"character": "Wallbreaker_EV1_Runner", "count": 1,
                                            "radius_milli": 0, "deploy_time_ms": 0}),
          2, evo_death_action={"unit": "Wallbreaker_EV1_Runner"}, cloned_version="Wallbreaker")
unit("GoblinBrawler_EV1", troop("GoblinBrawler_EV1", "Common", 0, 600, 90, 1100, 90, 800, 500,
                                mass=6))
# The cage pulls a unit in, holds it and strikes it.
evolution("GoblinCage", dict(card_row("GoblinCage"), name="GoblinCage_EV1",
                             death_spawn={"character": "GoblinBrawler_EV1", "count": 1}),
          2, evo_cage={"radius_milli": 3000, "grab_delay_ms": 500, "pause_ms": 1000,
                       "damage": 50, "hit_ms": 1000, "cooldown_ms": 0,
                       "unit": "GoblinBrawler_EV1"})
area("Princess_EV1_projectile_aeo", life_duration_ms=1000, radius_milli=3000, hit_speed_ms=250,
     crown_tower_damage_percent=100, buff=buff("IceWizardSlowDown", **ICE_SLOW),
     buff_time_ms=250, only_enemies=True, hits_ground=True, hits_air=True)
# Fixed: every second arrow freezes (600, 66, reach 3000, the ice slow for 1000 ms), the
# ordinary arrow 600, 66, reach 2000.
evolution("Princess", dict(card_row("Princess"), name="Princess_EV1"), 2,
          evo_freeze_volley={
              "every": 2,
              "shot": {"name": "Princess_EV1_Projectile", "speed": 600, "damage": 66,
                       "radius_milli": 2000, "aoe_to_air": True, "aoe_to_ground": True,
                       "crown_tower_damage_percent": 100},
              "freeze": {"name": "Princess_EV1_FreezeProjectile", "speed": 600, "damage": 66,
                         "radius_milli": 3000, "aoe_to_air": True, "aoe_to_ground": True,
                         "crown_tower_damage_percent": 100,
                         "target_buff": buff("IceWizardSlowDown", **ICE_SLOW),
                         "buff_time_ms": 1000,
                         "spawn_area_effect_object": "Princess_EV1_projectile_aeo"}},
          cloned_version="Princess")

# The first strong hit of the axe's throw deals more and pushes back.
evolution("AxeMan", dict(card_row("AxeMan"), name="AxeMan_EV1"), 2,
          evo_axe={"strong_damage": 250, "strong_range_milli": 3000, "push_milli": 1000},
          cloned_version="AxeMan")
BOMBER = card_row("Bomber")
# The bomb splashes and bounces on twice.
evolution("Bomber", dict(BOMBER, name="Bomber_EV1",
                         projectile=proj("Bomber_EV1Projectile", 400, homing=False,
                                         radius_milli=1500)),
          2, evo_bounce={"count": 2, "range_milli": 3000}, cloned_version="Bomber")
# A power shot reaches past the archers' range.
evolution("Archer", dict(card_row("Archer"), name="Archer_EV1"), 2,
          evo_far_shot={"range_milli": 6500, "damage": 60}, cloned_version="Archer")
# The bolt chains on from target to target.
evolution("VoltDragon", dict(card_row("VoltDragon"), name="VoltDragon_EV1"), 2,
          evo_chain={"remember": 3, "range_milli": 4000, "strong": 3, "towers_until": 1,
                     "weak_damage": 30, "weak_speed": 1000, "invisible": False},
          cloned_version="VoltDragon")
# The darts' poison stacks on its target.
evolution("BlowdartGoblin", dict(card_row("BlowdartGoblin"), name="BlowdartGoblin_EV1"), 2,
          evo_dart_poison={"checks": [1, 3, 5], "interval_ms": 1000, "tower_ms": 3000,
                           "radius_milli": 1000, "first_ms": 250, "delay_ms": 1000,
                           "damages": [15, 30, 45], "crown_pct": 30, "hits_air": True,
                           "hits_ground": True},
          cloned_version="BlowdartGoblin")
for name, dps in (("Firecracker_EV1_Big", 40), ("Firecracker_EV1_Small", 20)):
    area(name, life_duration_ms=2000, radius_milli=1500 if dps == 40 else 800,
         hit_speed_ms=500, crown_tower_damage_percent=100,
         buff=buff(name + "_Burn", damage_per_second=dps, hit_frequency_ms=500,
                   crown_tower_damage_percent=25),
         buff_time_ms=500, only_enemies=True, hits_ground=True, hits_air=True)
# Its sparks leave burning areas behind, one big and one small.
evolution("Firecracker", dict(card_row("Firecracker"), name="Firecracker_EV1"), 2,
          evo_fireworks={"big": "Firecracker_EV1_Big", "small": "Firecracker_EV1_Small"},
          cloned_version="Firecracker")
# Fixed: the mini tornado controls the buff it hangs; it rides with the valkyrie's swings.
MINI_TORNADO = spell_area(
    "Valkyrie_MiniTornado_EV1", life_duration_ms=500, radius_milli=2500, hit_speed_ms=50,
    crown_tower_damage_percent=100,
    buff=buff("Valkyrie_MiniTornado_EV1_Pull", attract_percentage=200), buff_time_ms=50,
    only_enemies=True, hits_ground=True, hits_air=False, controls_buff=True)
evolution("Valkyrie", dict(card_row("Valkyrie"), name="Valkyrie_EV1"), 2,
          evo_attack_area={"area": MINI_TORNADO, "follow": True}, cloned_version="Valkyrie")
COURT_STOMP = spell_area(
    "CourtGiant_EV1_Stomp", life_duration_ms=1, radius_milli=2000, damage=60,
    crown_tower_damage_percent=100, only_enemies=True, hits_ground=True, hits_air=False)
evolution("CourtGiant", dict(card_row("CourtGiant"), name="CourtGiant_EV1"), 2,
          evo_attack_area={"area": COURT_STOMP, "follow": False,
                           "self_buff": buff("CourtGiant_EV1_Haste",
                                             hit_speed_multiplier_raw=120),
                           "self_buff_ms": 2000},
          cloned_version="CourtGiant")

area("IceSpiritsAOE_EV1", life_duration_ms=1000, hit_speed_ms=1000, radius_milli=2000,
     damage=40, crown_tower_damage_percent=30, buff=buff("IceSpiritsEV1Freeze", **STUN),
     buff_time_ms=1000, only_enemies=True, hits_ground=True, hits_air=True)
ICE_SPIRITS = card_row("IceSpirits")
# Fixed: the shot leaves IceSpiritsAOE_EV1, which hits once as its life ends.
evolution("IceSpirits", dict(
    ICE_SPIRITS, name="IceSpirits_EV1",
    projectile=proj("IceSpirits_EV1Projectile", 400, homing=True,
                    target_buff=buff("IceSpiritFreeze", **STUN), buff_time_ms=1100,
                    spawn_area_effect_object="IceSpiritsAOE_EV1")),
    2, evo_impact_area={"area": "IceSpiritsAOE_EV1"}, cloned_version="IceSpirits")
area("Wizard_EV1_ShieldLostExplosion", life_duration_ms=1, radius_milli=3000, damage=120,
     crown_tower_damage_percent=30, pushback_milli=1500, only_enemies=True, hits_ground=True,
     hits_air=True)
# Fixed: the wizard's lost shield goes off as Wizard_EV1_ShieldLostExplosion.
evolution("Wizard", dict(card_row("Wizard"), name="Wizard_EV1", shield_hitpoints=150), 2,
          evo_shield_blast={"area": "Wizard_EV1_ShieldLostExplosion",
                            "shown_buff": "Wizard_EV1_Shield"},
          cloned_version="Wizard")
# Fixed: the ring grows from 1 to 6000 over 1500 ms every 50 ms as the coil comes up,
# 58 damage (21 on crown towers) and a 500 ms stop.
evolution("Coil", dict(card_row("Coil"), name="Coil_EV1"), 2,
          evo_ring={"on_start": True, "on_appear": True, "hits_air": True, "hits_ground": True,
                    "min_radius_milli": 1, "max_radius_milli": 6000, "life_ms": 1500,
                    "hit_speed_ms": 50, "damage": 58, "crown_hit": 21, "buff_ms": 500,
                    "stop": buff("Coil_EV1_WithDamage", **STUN)},
          cloned_version="Coil")
# Fixed: the wind 1500 ahead, 8000 by 9000, for 6000 ms every 50 ms, staying 2000 ms, a
# slow for enemies and a speed-up for allies, each for 100 ms (their contents invented).
evolution("BabyDragon", dict(card_row("BabyDragon"), name="BabyDragon_EV1"), 2,
          evo_wind={"offset_y_milli": 1500, "width_milli": 8000, "height_milli": 9000,
                    "life_ms": 6000, "hit_speed_ms": 50, "stay_ms": 2000,
                    "enemy": buff("BabyDragon_EV1_wind_buff_negative",
                                  speed_multiplier_raw=-30),
                    "enemy_ms": 100,
                    "ally": buff("BabyDragon_EV1_wind_buff_positive",
                                 speed_multiplier_raw=130),
                    "ally_ms": 100},
          cloned_version="BabyDragon")

unit("SkeletonArmy_EV1_General", troop("SkeletonArmy_EV1_General", "Common", 0, 300, 80, 1000,
                                       90, 700, 500, mass=4))
unit("SkeletonArmy_EV1_Spectral", troop("SkeletonArmy_EV1_Spectral", "Common", 0, 100, 0, 1000,
                                        90, 500, 300, mass=1))
# A general leads the army, and an invisible spectral follows it.
evolution("SkeletonArmy", dict(card_row("SkeletonArmy"), name="SkeletonArmy_EV1"), 2,
          evo_army={"general": "SkeletonArmy_EV1_General", "general_offset_x_milli": 0,
                    "general_offset_y_milli": 500, "spectral": "SkeletonArmy_EV1_Spectral",
                    "spectral_buff": buff("SkeletonArmy_EV1_Spectral_Invisible",
                                          invisible=True),
                    "spectral_buff_ms": 536870911},
          cloned_version="Skeleton")


def barrel_drop(name, damage):
    return {"name": name, "rarity": "Common", "deploy_time_ms": 1000, "death_damage": damage,
            "death_damage_radius_milli": 2000, "collision_radius_milli": 500,
            "death_spawn": {"character": "Skeleton", "count": 3, "radius_milli": 700}}


# Below half its hitpoints the balloon drops one barrel, and another when it dies.
evolution("SkeletonBalloon", dict(card_row("SkeletonBalloon"), name="SkeletonBalloon_EV1",
                                  death_spawn=None),
          2, evo_barrel={"at_hp_pct": 50,
                         "extra": barrel_drop("SkeletonBalloon_EV1_Extra", 80),
                         "extra_offset_x_milli": 0, "extra_offset_y_milli": 0,
                         "death": barrel_drop("SkeletonBalloon_EV1_Death", 120),
                         "death_offset_x_milli": 0, "death_offset_y_milli": 0},
          cloned_version="SkeletonBalloon")
# The drill comes up as a building of its own, which hides as its hitpoints fall past two
# lines and lets Goblins out each time. Its building is not the base's (the loader names
# both after the morph).
evolution("GoblinDrill", dict(card_row("GoblinDrill"), name="GoblinDrill_EV1",
                              spawn_pathfind={"speed": 300, "morph": "GoblinDrill_EV1"}),
          2, evo_drill={"morph": "GoblinDrill_EV1", "goblin": "Goblin", "thresholds": [66, 33],
                        "waves": [[-1, 1], [-1]], "hide_ms": 1000, "goblin_deploy_ms": 500,
                        "spawn_ms": 500})
area("CourtBoars_EV1_Landing", life_duration_ms=1, radius_milli=2000, damage=80,
     crown_tower_damage_percent=30, pushback_milli=1000, only_enemies=True, hits_ground=True,
     hits_air=False)
# The boars leap in the air and fall back as ground boars below half their hitpoints.
BOARS = card_row("CourtBoars")
grounded = troop("CourtBoars_EV1_Grounded", "Common", 0, 500, 90, 1400, 120, 800, 600, mass=8,
                 target_only_buildings=True)
grounded.pop("kind")
grounded.pop("elixir")
evolution("CourtBoars", dict(BOARS, name="CourtBoars_EV1", flying_height=1500), 1,
          evo_fall={"at_hp_pct": 50, "on_attack": False, "transition_ms": 500,
                    "grounded": grounded, "landing_area": "CourtBoars_EV1_Landing",
                    "reset_path_ms": 200},
          cloned_version="CourtBoar")

# Fixed: a barrage of nine bombs, each hit one pulse of its buff over the measured radius.
BARRAGE = [(-2, 4), (0, 4), (2, 4), (-2, 6), (0, 6), (2, 6), (-2, 8), (0, 8), (2, 8)]
evolution("Cannon", dict(card_row("Cannon"), name="Cannon_EV1"), 2,
          evo_barrage={"bombs": [{"h": h, "v": v, "life_ms": 400 + 100 * i}
                                 for i, (h, v) in enumerate(BARRAGE)],
                       "radius_milli": 2000, "pushback_milli": 500, "hits_air": False,
                       "hits_ground": True, "only_enemies": True, "buff": "Cannon_EV1_Barrage",
                       "buff_time_ms": 100, "buff_damage_per_second": 60,
                       "buff_crown_tower_damage_per_hit": 20, "buff_hit_frequency_ms": -1},
          cloned_version="Cannon")
# Fixed: the snowball lands, catches what it hits and rolls on (the drag of 300 ms).
evolution("Snowball", spell("Snowball_EV1", "Common", 2, {"can_deploy_on_enemy_side": True},
                            projectile=proj("Snowball_EV1Spell", 800, damage=0,
                                            crown_tower_damage_percent=30, radius_milli=2500,
                                            aoe_to_air=True, aoe_to_ground=True,
                                            only_enemies=True)),
          2, evo_capture={"roll_speed": 300, "roll_len_milli": 4000, "radius_milli": 2500,
                          "damage": 110, "crown_tower_damage_percent": 30, "hits_air": True,
                          "hits_ground": True,
                          "hit_buff": buff("Snowball_EV1_Slow", speed_multiplier_raw=-35,
                                           hit_speed_multiplier_raw=-35),
                          "hit_buff_ms": 2500,
                          "hold_buff": buff("Snowball_EV1_Hold", **STUN),
                          "release_buff": buff("Snowball_EV1_Release",
                                               speed_multiplier_raw=-35),
                          "release_ms": 500, "drag_ms": 300, "hide_distance_milli": 500,
                          "max_units": 5})

for side in ("Left", "Right"):
    unit("Ghost_EV1_Summon_" + side,
         troop("Ghost_EV1_Summon_" + side, "Common", 0, 200, 60, 1800, 90, 1200, 400, mass=4,
               hovering=True,
               # Fixed: the summons do not start hidden.
               idle_invisibility={"time_ms": 2000, "area_damage_when_invisible": True,
                                  "starts_hidden": False}))
# Fixed: two summons come with the ghost 2000 apart, and a strike of 32 over 1000 follows
# 200 ms later.
evolution("Ghost", dict(card_row("Ghost"), name="Ghost_EV1"), 2,
          evo_ghost={"left": "Ghost_EV1_Summon_Left", "right": "Ghost_EV1_Summon_Right",
                     "distance_milli": 2000, "area_delay_ms": 200, "area_radius_milli": 1000,
                     "area_damage": 32},
          cloned_version="Ghost")
GHOST_RECORD = troop("RageBarbarianEvoGhost", "Common", 0, 100, 0, 1000, 60, 500, 400, mass=1)
GHOST_RECORD.pop("kind")
GHOST_RECORD.pop("elixir")
# Fixed: the invisible ghost lives 5500 ms with a rage area of 3000 pulsing every 300 ms for
# 5500 ms, its buff lasting 1000 ms.
evolution("RageBarbarian", dict(card_row("RageBarbarian"), name="RageBarbarian_EV1"), 2,
          evo_rage_ghost={"ghost": "RageBarbarianEvoGhost", "ghost_record": GHOST_RECORD,
                          "buff": buff("RageBarbarianEvoGhostForeverInvisibleBuff",
                                       invisible=True),
                          "buff_ms": 999999999, "life_ms": 5500,
                          "rage": {"radius_milli": 3000, "hit_speed_ms": 300, "life_ms": 5500,
                                   "buff_time_ms": 1000}},
          cloned_version="RageBarbarian")
unit("GoblinDummy", troop("GoblinDummy", "Common", 0, 60, 0, 1100, 120, 500, 500, mass=3))
GOBLIN_BARREL = card_row("GoblinBarrel")
# Fixed: beside its goblins the barrel drops a decoy, GoblinDummy.
evolution("GoblinBarrel", dict(GOBLIN_BARREL, name="GoblinBarrel_EV1"), 2,
          evo_mirror={"unit": "GoblinDummy"})
FURNACE = card_row("FirespiritHut")
# Fixed: the furnace keeps its base's interval spawn and sends its spirits out quicker: moving
# for 1000 ms, 400 ms apart, quick after 400 for 2400 ms, launched 200 ms in, 1500 aside and
# 1000 back.
evolution("FirespiritHut", {k: v for k, v in FURNACE.items()
                            if k not in ("interval_spawner", "action_graph")}
          | {"name": "FirespiritHut_EV1"}, 2,
          evo_furnace={"character": "FireSpirits", "start_counter_at_ms": 1950,
                       "interval_ms": 5000, "deploy_time_ms": 500, "mirrored_x": 0,
                       "mirrored_y": 3, "move_ms": 1000, "delay_ms": 400,
                       "quick_after_ms": 400, "quick_ms": 2400, "launch_ms": 200,
                       "side_x_milli": 1500, "back_y_milli": 1000})
area("AngryBarbarian_EV1_RageAEO", life_duration_ms=3000, radius_milli=2500, hit_speed_ms=300,
     crown_tower_damage_percent=100, buff=RAGE_EVO, buff_time_ms=1000, only_own_troops=True,
     hits_ground=True, hits_air=True)
# Fixed: the spear thrown between 3500 and 5000, from 200 out, speed 600 and damage 111,
# every 5000 ms, its trail after 200 ms every 160 ms, leaving the rage area where it lands.
evolution("AngryBarbarians", dict(card_row("AngryBarbarians"), name="AngryBarbarians_EV1"), 2,
          evo_spear={"min_range_milli": 3500, "max_range_milli": 5000,
                     "start_radius_milli": 200, "cooldown_ms": 5000, "trail_first_ms": 200,
                     "trail_every_ms": 160, "spear": {"speed": 600, "damage": 111},
                     "area": "AngryBarbarian_EV1_RageAEO"},
          cloned_version="AngryBarbarians")

# ---------------------------------------------------------------- hero forms

hero_forms = []


def hero_form(base_name, row, ability_row, **own):
    """A `hero_forms` element: the hero's card row with its form_of and ability."""
    h = dict(row)
    h["form_of"] = base_name
    h["ability"] = ability_row
    h.update(own)
    hero_forms.append(h)


BERSERKER = next(c for c in cards if c["name"] == "Berserker")
# Fixed: the hero wears its bear form for its buff's 4000 ms (the buff's contents invented).
hero_form("Berserker", dict(BERSERKER, name="Berserker_hero", hitpoints=520,
                            summon_character="BerserkerHero"),
          ability("BerserkerHeroBearForm", 2, {"kind": "action_group", "steps": [
              {"delay_ms": 0, "do": "buff",
               "buff": buff("BerserkerHero_buff", hit_speed_multiplier_raw=150,
                            speed_multiplier_raw=120),
               "time_ms": 4000},
              {"delay_ms": 0, "do": "form", "form": "BerserkerHero_BearForm",
               "override_attack_finish": True, "attack_finish_time_ms": 0},
              {"delay_ms": 4000, "do": "form", "form": "BerserkerHero"}]}))
# Fixed: the shield's full share and the taunt (6500, 1100 ms, 4000 ms on troops and
# towers, stopped by the demolisher's kamikaze form); the buff step is this table's own.
hero_form("Knight", dict(KNIGHT, name="Knight_hero", hitpoints=800, shield_hitpoints=300),
          ability("KnightHeroTaunt", 2, {"kind": "action_group", "steps": [
              {"delay_ms": 0, "do": "buff",
               "buff": buff("KnightHero_buff", damage_reduction=30), "time_ms": 4000},
              {"delay_ms": 0, "do": "shield", "pct": 100},
              {"delay_ms": 0, "do": "taunt", "radius_milli": 6500, "life_ms": 1100,
               "hits_air": True, "hits_ground": True, "troop_ms": 4000, "tower_ms": 4000,
               "stop_if_row": "GoblinDemolisher_kamikaze_form"}]}))

# Fixed: the level gains 1, 2, 3 and 5, a 30 % heal of the missing hitpoints, and the quest
# clock (1000, 22000, 8000, 3 resets).
hero_form("MiniIronclad", dict(card_row("MiniIronclad"), name="MiniIronclad_hero", hitpoints=600),
          ability("MiniIroncladHeroLevelUp", 2, {
              "kind": "level_up", "levels": [1, 2, 3, 5], "heal_missing_pct": 30,
              "quest": {"start_delay_ms": 1000, "interval_ms": 22000, "per_hit_ms": 8000,
                        "max_resets": 3}}))

# Fixed: the slap's whole effect (its stun's contents invented).
hero_form("Giant", dict(card_row("Giant"), name="Giant_hero", hitpoints=1700),
          ability("GiantHeroSlap", 3, {
              "kind": "slap", "radius_milli": 2500,
              "buff": buff("GiantHero_Slap_Stun", **STUN), "time_ms": 2000, "hold_ms": 800,
              "push_delay_ms": 400, "push_milli": 23000, "flight_ms": 1500,
              "landing_damage": 53, "landing_radius_milli": 1000,
              "landing_level_scaled": False, "retry_ms": 400}))
# Fixed: the warp's whole effect; the one hero ability with a cooldown of its own.
hero_form("MegaMinion", dict(card_row("MegaMinion"), name="MegaMinion_hero", hitpoints=330),
          ability("MegaMinionHeroWarp", 1, {
              "kind": "warp", "speed": 1500, "instant_range_milli": 1600, "accel": 400,
              "strike_ms": 500, "strike_damage": 156, "strike_crown_pct": 25,
              "after_crown_pct": 50, "after_delay_ms": 50, "available_after_ms": 1500},
                  cooldown=1000))

# Fixed: the spin's rhythm, reach, count, buff times and its blow area (the buffs' contents
# invented).
hero_form("Valkyrie", dict(card_row("Valkyrie"), name="Valkyrie_hero", hitpoints=650),
          ability("ValkyrieHeroWhirlwind", 2, {
              "kind": "spin_chain", "radius_milli": 5500, "count": 24,
              "pending_delay_ms": 50, "every_ms": 250, "spin_ms": 3500,
              "pending_buff": buff("ValkyrieHero_Charge", speed_multiplier_raw=150),
              "pending_ms": 99999,
              "chain_buff": buff("ValkyrieHero_AttackChain", speed_multiplier_raw=250),
              "guard_buff": buff("ValkyrieHero_Damage_Reduction_Buff", damage_reduction=65),
              "guard_ms": 99999,
              "rest_buff": buff("ValkyrieHero_Forbid_Attack_After_Whirlwind_Buff",
                                hit_speed_multiplier_raw=-100),
              "rest_ms": 400,
              "area": {"name": "ValkyrieHero_AEO", "life_ms": 350, "radius_milli": 2500,
                       "damage": 38, "crown_tower_damage_percent": 50, "hits_ground": True,
                       "hits_air": False, "only_enemies": True}}))

# Fixed: the tomb's monsters, their hold for 2000 ms, the 1500 ms window and 1000 ms fade;
# the monsters leave the base's Skeleton when they die.
TOMB_SKELETONS = {
    "name": "TombstoneHero_Monster_Skeletons", "life_duration_ms": 1000,
    "crown_tower_damage_percent": 100,
    "schedule": {"root": "TombstoneHero_Monster_Skeletons_Group", "entries": [
        {"delay_ms": 0, "class": "ActionSpawnToLocation", "spawn_type": "CharacterType",
         "spawn": "Skeleton", "action": "TombstoneHero_Monster_Skeleton%d" % (i + 1),
         "use_deploy": True, "deploy_time_ms": 500,
         "x": {"form": "nearer_wall_mirror", "offset_milli": x},
         "y": {"form": "team_y_direction", "offset_milli": 0}}
        for i, x in enumerate((-1000, 0, 1000))]}}


def tomb_monster(name, hp, dmg):
    row = troop(name, "Common", 0, hp, dmg, 1200, 60, 1200, 700, mass=12,
                death_area_effect="TombstoneHero_Monster_Skeletons")
    row.pop("kind")
    row.pop("elixir")
    return row


hero_form("Tombstone", dict(card_row("Tombstone"), name="Tombstone_hero", hitpoints=450,
                            summon_character="TombstoneHero"),
          ability("TombstoneHeroMonster", 2, {
              "kind": "tomb_monster", "card_group": ["Tombstone", "Tombstone_hero"],
              "unit": "TombstoneHero_Monster_Passive", "active": "TombstoneHero_Monster_Active",
              "hold": buff("Tombstone_hero_Monster_StandStillBuff", speed_multiplier_raw=-100),
              "hold_ms": 2000, "window_ms": 1500, "fade_ms": 1000, "kill_ms": 100}),
          tables={"units": {
              "TombstoneHero_Monster_Passive": tomb_monster("TombstoneHero_Monster_Passive",
                                                            600, 60),
              "TombstoneHero_Monster_Active": tomb_monster("TombstoneHero_Monster_Active",
                                                           900, 120)},
                  "area_effect_objects": {"TombstoneHero_Monster_Skeletons": TOMB_SKELETONS}})

TURRET = building("FusilierTurret", "Common", 0, 300, 50, 1000, 5500, 500, 8000, air=True,
                  projectile=sp("FusilierTurretProjectile", 800))
TURRET.pop("kind")
TURRET.pop("elixir")
TURRET = {"source_table": "buildings"} | TURRET
# Fixed: the turret goes down 5 ahead of the hero, with its deploy, checked as a building.
hero_form("Fusilier", dict(card_row("Fusilier"), name="Fusilier_hero", hitpoints=220),
          ability("FusilierHeroTurret", 2, {
              "kind": "spawn_ahead", "unit": "FusilierTurret", "use_deploy": True,
              "relative_x": 0, "relative_y": 5, "validate_as_building": True}),
          tables={"units": {"FusilierTurret": TURRET}})

def hero_area(name, life, radius, **cols):
    a = {"name": name, "life_ms": life, "damage_level_scaling": False, "radius_milli": radius,
         "only_enemies": True, "follow_parent": True}
    a.update(cols)
    return a


GOLEMITE_SLOW = buff("IceGolemiteHero_Slow", speed_multiplier_raw=-35,
                     hit_speed_multiplier_raw=-35)
# Fixed: the hero's areas by name, the damage area's 27 every 1500 ms (the first 1450 ms
# sooner) at 5 % on crown towers, and the 2000 ms slow.
hero_form("IceGolemite", dict(card_row("IceGolemite"), name="IceGolemite_hero", hitpoints=700),
          ability("IceGolemiteHeroFrost", 1, {"kind": "parent_areas", "areas": [
              hero_area("IceGolemiteHero_Damage_AEO", 3050, 4000, hit_speed_ms=1500,
                        hit_speed_offset_ms=1450, damage=27, crown_tower_damage_percent=5,
                        hits_ground=True, hits_air=False),
              hero_area("IceGolemiteHero_KnockBack_AEO", 1500, 1500, hit_speed_ms=0,
                        pushback_milli=1000, hits_ground=True, hits_air=False,
                        crown_tower_damage_percent=100),
              hero_area("IceGolemiteHero_Slow_AEO", 3050, 4000, hit_speed_ms=50,
                        hits_ground=True, hits_air=True, buff=GOLEMITE_SLOW,
                        buff_time_ms=2000, crown_tower_damage_percent=100,
                        end_area=hero_area("IceGolemiteHero_Slow_End_AEO", 1500, 4000,
                                           hit_speed_ms=50, hits_ground=True, hits_air=True,
                                           buff=GOLEMITE_SLOW, buff_time_ms=2000,
                                           follow_parent=False, stay_after_parent_dies=True,
                                           crown_tower_damage_percent=100))]}))

THROWN = troop("SkeletonTrooper", "Common", 0, 100, 60, 1000, 90, 500, 400, mass=2)
THROWN.pop("kind")
THROWN.pop("elixir")
HERO_BOMB = {"source_table": "buildings", "name": "BalloonHeroBomb", "rarity": "Common",
             "deploy_time_ms": 3000, "death_damage": 110, "death_damage_radius_milli": 3000,
             "collision_radius_milli": 450}
# Fixed: the throw's measured timings, its 40 speeds from 201 to 542 (the curve between them
# invented), a reach of 6500, 500 ms to deploy, 250 out, and the landing of 103 over 2000 at
# 10 % on crown towers.
hero_form("Balloon", dict(card_row("Balloon"), name="Balloon_hero", hitpoints=650,
                          death_spawn={"character": "BalloonHeroBomb"}),
          ability("BalloonHeroThrow", 2, {
              "kind": "throw", "unit": "SkeletonTrooper", "radius_milli": 6500,
              "seek_delay_ms": 50, "spawn_delay_ms": 50, "ramp_start_ms": 50,
              "ramp_every_ms": 150, "failsafe_start_ms": 50, "failsafe_every_ms": 500,
              "speeds": [201 + (341 * i * i) // (39 * 39) for i in range(40)],
              "landing": {"radius_milli": 2000, "damage": 103,
                          "crown_tower_damage_percent": 10},
              "unit_deploy_ms": 500, "start_offset_milli": 250}),
          tables={"units": {"SkeletonTrooper": THROWN, "BalloonHeroBomb": HERO_BOMB}})

AIR_WIZARD = troop("WizardHero_air", "Common", 0, 330, 140, 1400, 60, 5500, 500, air=True,
                   mass=5, flying_height=3500, area_damage_radius_milli=1500,
                   projectile=sp("WizardHero_airProjectile", 600))
AIR_WIZARD.pop("kind")
AIR_WIZARD.pop("elixir")
AIR_WIZARD["rarity"] = "Common"
# Fixed: the lift to 3500 over 200 ms transitions, 5000 ms in all with its buff, the air
# form's reach of 5500, and its shot's two areas 1000 ahead (their contents invented).
hero_form("Wizard", dict(card_row("Wizard"), name="Wizard_hero", hitpoints=360),
          ability("WizardHeroLift", 2, {
              "kind": "ground_to_air", "transition_ms": 200, "total_ms": 5000,
              "buff": buff("WizardHeroAbilityBuff", hit_speed_multiplier_raw=130),
              "buff_ms": 5000, "air_unit": "WizardHero_air", "flying_height_milli": 3500,
              "instant_range_milli": 5500,
              "reach": {"offset_y_milli": 1000,
                        "tornado": {"name": "WizardHero_MiniTornadoAEO",
                                    "life_duration_ms": 1000, "radius_milli": 2000,
                                    "hit_speed_ms": 50, "crown_tower_damage_percent": 100,
                                    "buff": buff("WizardHero_MiniTornadoPull",
                                                 attract_percentage=150),
                                    "buff_time_ms": 50, "only_enemies": True,
                                    "hits_ground": True, "hits_air": True,
                                    "controls_buff": True},
                        "damage": {"name": "WizardHero_DamageAEO", "life_duration_ms": 1,
                                   "radius_milli": 2000, "damage": 120,
                                   "crown_tower_damage_percent": 30, "only_enemies": True,
                                   "hits_ground": True, "hits_air": True}}}),
          tables={"units": {"WizardHero_air": AIR_WIZARD}})

def power_arrow(name, damage):
    return {"name": name, "speed": 1500, "damage": damage, "crown_tower_damage_percent": 40,
            "projectile_range_milli": 9000, "projectile_radius_milli": 450,
            "aoe_to_ground": True, "aoe_to_air": True, "only_enemies": True, "homing": False}


DECOY = troop("EliteArcherHero_Dummy", "Common", 0, 400, 0, 1000, 0, 500, 500, mass=100)
DECOY.pop("kind")
DECOY.pop("elixir")
# Fixed: the hero vanishes for 100 ms (50 ms in), warps 3500 back 100 ms in, leaves a
# still decoy for 7000 ms and shoots its power shot for 7000 ms: a middle arrow and two side
# copies 1500 apart (the arrows' numbers invented).
hero_form("EliteArcher", dict(card_row("EliteArcher"), name="EliteArcher_hero", hitpoints=280),
          ability("EliteArcherHeroDecoy", 2, {
              "kind": "decoy_warp",
              "buff": buff("EliteArcherHero_Ability_Buff", invisible=True), "buff_ms": 100,
              "buff_delay_ms": 50, "warp_y_milli": -3500, "warp_delay_ms": 100,
              "decoy_delay_ms": 0, "unit": "EliteArcherHero_Dummy", "use_deploy": True,
              "no_move": True, "decoy_life_ms": 7000, "power_ms": 7000,
              "power": {"middle": power_arrow(
                            "EliteArcherHero_Ability_Power_Shot_Projectile_Middle", 180),
                        "side": power_arrow(
                            "EliteArcherHero_Ability_Triple_Shot_Projectile", 90),
                        "count": 2, "distance_milli": 1500}}),
          tables={"units": {"EliteArcherHero_Dummy": DECOY}})

SIEGE_FAR = {"name": "BowlerHero_SiegeProjectile", "speed": 400, "damage": 160,
             "radius_milli": 1500, "homing": False}
SIEGE_NEAR = {"name": "BowlerHero_SiegeProjectile_CloseRange", "speed": 400, "damage": 120,
              "radius_milli": 1200, "homing": False}
SIEGE_FORM = troop("BowlerHero_Siege", "Common", 0, 1100, 160, 2500, 0, 11500, 600, mass=12,
                   sight=11500, area_damage_radius_milli=1500, projectile_start_radius_milli=150,
                   projectile=SIEGE_FAR)
SIEGE_FORM.pop("kind")
SIEGE_FORM.pop("elixir")
# Fixed: the siege's 7300 ms at 130 % attack rate, holding its attacks and target 2300 ms,
# the far shot from 150 out to 11500, the near shot from 2000 out within 3000, and the
# hero's own shots from 800 out.
hero_form("Bowler", dict(card_row("Bowler"), name="Bowler_hero", hitpoints=1100),
          ability("BowlerHeroSiege", 3, {
              "kind": "siege", "buff": buff("BowlerHero_ability_buff", speed_multiplier_raw=-100),
              "buff_ms": 7300, "hit_speed_multiplier": 130, "unit": "BowlerHero_Siege",
              "range_milli": 11500, "sight_range_milli": 11500,
              "far": {"projectile": SIEGE_FAR, "start_radius_milli": 150},
              "near": {"projectile": SIEGE_NEAR, "start_radius_milli": 2000},
              "normal_start_radius_milli": 800, "no_attack_ms": 2300, "reset_target_ms": 2300,
              "near_range_milli": 3000}),
          tables={"units": {"BowlerHero_Siege": SIEGE_FORM}})

FLAG = {"name": "GoblinHero_Flag_Building", "rarity": "Common", "hitpoints": 100,
        "collision_radius_milli": 500, "deploy_time_ms": 0}
FLAG_GOBLIN = troop("GoblinHero_Goblin", "Common", 0, 80, 50, 1100, 120, 500, 500, mass=3)
FLAG_GOBLIN.pop("kind")
FLAG_GOBLIN.pop("elixir")
# Fixed: the flag's window of 5000 ms, its 1500 ms fade and 450 ms kill, answering plays of
# Goblins (the goblins it puts down invented).
hero_form("Goblins", dict(card_row("Goblins"), name="Goblins_hero", hitpoints=90),
          ability("GoblinsHeroFlag", 1, {
              "kind": "flag_spawns", "unit": "GoblinHero_Flag_Building",
              "card_group": ["Goblins"], "window_ms": 5000, "fade_ms": 1500, "kill_ms": 450,
              "spawns": [{"unit": "GoblinHero_Goblin", "dx_milli": dx, "dy_milli": 500,
                          "delay_ms": 100 * i}
                         for i, dx in enumerate((-1000, 0, 1000))]}),
          tables={"units": {"GoblinHero_Flag_Building": FLAG, "GoblinHero_Goblin": FLAG_GOBLIN}})

HERO_BARBARIAN = troop("BarbLogBarbarianHero", "Common", 0, 350, 90, 1300, 60, 700, 500, mass=5)
HERO_BARBARIAN.pop("kind")
HERO_BARBARIAN.pop("elixir")
# Fixed: the barbarian the log leaves rolls on again as a log 1000 back, 350 ms later, put
# down over 1000 ms, healed by half of what it lost; played like a unit on its own side.
hero_form("BarbLog", spell("BarbLog_hero", "Epic", 2, {
    "spell_as_deploy": True, "can_place_on_buildings": True, "can_deploy_on_enemy_side": False},
    projectile=proj("BarbLogHeroProjectile", 1000, min_distance_milli=2000,
                    spawn_projectile=proj("BarbLogHeroProjectileRolling", 150, damage=160,
                                          crown_tower_damage_percent=20, aoe_to_ground=True,
                                          aoe_to_air=False, only_enemies=True,
                                          pushback_milli=600, projectile_range_milli=6500,
                                          projectile_radius_milli=1300,
                                          projectile_radius_y_milli=600,
                                          spawn_character="BarbLogBarbarianHero",
                                          spawn_character_count=1,
                                          spawn_character_deploy_time_ms=500))),
          ability("BarbLogHeroReRoll", 2, {
              "kind": "reroll", "unit": "BarbLogBarbarianHero", "heal_missing_pct": 50,
              "spawn_delay_ms": 350, "offset_y_milli": -1000, "deploy_ms": 1000,
              "roll": {"name": "BarbLogHeroProjectileReRolling", "speed": 150, "damage": 150,
                       "crown_tower_damage_percent": 20, "projectile_range_milli": 6500,
                       "projectile_radius_milli": 1300, "projectile_radius_y_milli": 600,
                       "pushback_milli": 600, "aoe_to_ground": True, "aoe_to_air": False,
                       "only_enemies": True}}),
          tables={"units": {"BarbLogBarbarianHero": HERO_BARBARIAN}})

WALKER = troop("DarkPrinceHero_Walking", "Common", 0, 400, 100, 1200, 60, 1200, 500, mass=6,
               charge={"damage_special": 150})
MOUNT = troop("DarkPrinceHero_Mount", "Common", 0, 500, 90, 1300, 60, 800, 600, mass=10,
              deploy_projectile={"name": "DarkPrinceHero_MountBlow", "speed": 1000,
                                 "damage": 100, "radius_milli": 2000, "aoe_to_ground": True,
                                 "aoe_to_air": False, "only_enemies": True})
for r in (WALKER, MOUNT):
    r.pop("kind")
    r.pop("elixir")
# Fixed: the rider hops off 200 back, ten hops 50 ms apart without colliding for 1000 ms,
# while the mount is held 1000 ms and strikes 500 ms in.
hero_form("DarkPrince", dict(card_row("DarkPrince"), name="DarkPrince_hero", hitpoints=650),
          ability("DarkPrinceHeroDismount", 2, {
              "kind": "dismount", "unit": "DarkPrinceHero_Walking",
              "mount": "DarkPrinceHero_Mount", "no_collide_ms": 1000, "hop_y_milli": -200,
              "hop_ms": 50, "hops": 10, "mount_hold_ms": 1000, "blow_ms": 500}),
          tables={"units": {"DarkPrinceHero_Walking": WALKER, "DarkPrinceHero_Mount": MOUNT}})

# ---------------------------------------------------------------- towers

# Fixed in full: the crown towers.
TOWERS = [
    {"name": "KingTower", "kind": "building", "elixir": 0, "rarity": "Common",
     "hitpoints": 2400, "damage": 50, "hit_speed_ms": 1000, "load_time_ms": 500, "speed": 0,
     "range_milli": 7000, "sight_range_milli": 7000, "collision_radius_milli": 1400,
     "deploy_time_ms": 0, "attacks_air": True, "attacks_ground": True,
     "projectile": {"speed": 1000}, "count": 1, "crown_tower_damage_percent": 100,
     "no_deploy_size_tiles": [18, 16], "projectile_y_offset_milli": 400},
    {"name": "PrincessTower", "kind": "building", "elixir": 0, "rarity": "Common",
     "hitpoints": 1400, "damage": 50, "hit_speed_ms": 800, "load_time_ms": 0, "speed": 0,
     "range_milli": 7500, "sight_range_milli": 7500, "collision_radius_milli": 1000,
     "deploy_time_ms": 0, "attacks_air": True, "attacks_ground": True,
     "projectile": {"speed": 600}, "count": 1, "crown_tower_damage_percent": 100,
     "no_deploy_size_tiles": [11, 21]},
]

# ---------------------------------------------------------------- document

PROVENANCE = {
    "authored": "Every row of this table was authored for this project. The values listed "
                "under stated_values are this card set's fixed values; every other value is "
                "invented: plausible, round and measured from nothing.",
    "stated_values": [
        "the six rarity rows and their ladders",
        "the clone rules and MIRROR_LEVEL_OFFSET of globals",
        "KingTower and PrincessTower in full",
        "counts and flying heights: Archer, Goblins, SkeletonArmy, Minions, Balloon",
        "the stop-and-go walk of Giant",
        "spawners: Witch, Tombstone, PhoenixEgg's limit; riders of GoblinGiant",
        "death spawns: Golem, MagmaHound, Balloon, BattleRam",
        "summons: ThreeFusiliers, GoblinGang, Rascals, Rage, Heal, GoblinBarrel",
        "underground travel: Miner, GoblinDrill",
        "FirespiritHut's interval spawner, GoblinHut's controller",
        "transformations: MovingCannon, GoblinDemolisher",
        "SuperKnight's idle area, Ghost's invisibility",
        "elixir: Elixir Collector, EssenceGolem and its generations",
        "GiantBuffer's enchant (four of its thirteen multipliers)",
        "ThreeFusiliers' attack selector, Fisherman's hook",
        "variable damage: InfernoDragon, SturdyMiner, InfernoTower",
        "buffs on damage: VoltWizard, MiniArcwagons, WitchMother (names and times only)",
        "Ronin's counter, VoltGiant's reflected attack",
        "dashes: Assassin, ChiefBandit, GrandKnight; jumps and charges",
        "YoungPrince's ramp, Monk's combo",
        "Arrows' waves, MergeMaiden's variant, the spell placement flags",
        "DarkMagic's laser ball and Vines' catches (their buffs' contents invented)",
        "the clone hold buff",
        "the eight champion abilities (their costs and the buffs' contents invented)",
        "TriWizards' deploy spawn area (its two actions at 300 ms, relative x 5 and -5)",
        "Knight_EV1's fortify buff, Fusilier_EV1's snipe, Hunter_EV1's net",
        "Barbarians_EV1's hit rage, InfernoDragon_EV1's stages, GrandKnight_EV1's uppercut, "
        "Mortar_EV1's shot spawn, Bats_EV1's hit heal, GoblinGiant_EV1's spawns below half",
        "Ironclad_EV1's kill heal, BattleRam_EV1's push and raging riders, Witch_EV1's souls",
        "CourtRecruits_EV1's charge, Princess_EV1's freezing volley",
        "Coil_EV1's ring, BabyDragon_EV1's wind, the areas of IceSpirits_EV1 and Wizard_EV1",
        "Cannon_EV1's nine bombs, Snowball_EV1's capture roll",
        "Ghost_EV1's summons and strike, RageBarbarian_EV1's rage ghost, GoblinBarrel_EV1's "
        "decoy, FirespiritHut_EV1's furnace, AngryBarbarians_EV1's spear",
        "the steps of Berserker_hero's bear form and Knight_hero's shield and taunt",
        "MiniIronclad_hero's level set and quest clock, Giant_hero's slap, "
        "MegaMinion_hero's warp, Valkyrie_hero's spin, Tombstone_hero's monsters, "
        "Fusilier_hero's turret placement, IceGolemite_hero's areas, Balloon_hero's throw, "
        "Wizard_hero's lift, EliteArcher_hero's decoy warp, Bowler_hero's siege, "
        "Goblins_hero's flag, BarbLog_hero's re-roll, DarkPrince_hero's dismount",
    ],
    "invented": "The base statistics of every card, unit, projectile and area (hitpoints, "
                "damage, speeds, ranges, radii, times and costs) unless listed above, every "
                "buff's contents unless listed above, and every name no row needed to share.",
    "forms": "All 42 evolution rows and all 16 hero forms; a form's values listed above are "
             "fixed, the rest of each form is invented.",
}


def document():
    projectiles_out = dict(sorted(projectiles.items()))
    return {
        "version": VERSION,
        "provenance": PROVENANCE,
        "rarities": {name: {"level_count": n, "relative_level": rel,
                            "multiplier_percent_by_level": LADDER[:n]}
                     for name, (n, rel) in RARITIES.items()},
        "globals": GLOBALS,
        "towers": TOWERS,
        "cards": cards,
        "units": dict(sorted(units.items())),
        "area_effect_objects": dict(sorted(areas.items())),
        "projectiles": projectiles_out,
        "evolutions": evolutions,
        "hero_forms": hero_forms,
    }


def strip_none(v):
    if isinstance(v, dict):
        return {k: strip_none(x) for k, x in v.items() if x is not None}
    if isinstance(v, list):
        return [strip_none(x) for x in v]
    return v


def render():
    return json.dumps(strip_none(document()), indent=1, ensure_ascii=False) + "\n"


def main(argv):
    text = render()
    if "--check" in argv:
        if OUT.read_text(encoding="utf-8") != text:
            print("cards.json differs from what tools/cards_gen.py writes", file=sys.stderr)
            return 1
        return 0
    OUT.write_text(text, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
