"""The recipes of the law sweep (sweeps.law): battles begun by `reset` that play one card
in one of a few standard ways.

- `meet`: both sides' copies meet at a bridge, each with a knight and an archer, and spells are
  cast on them.
- `crowd`: both sides' copies among a crowd of friends and foes of every kind (ground and air,
  melee and ranged, a building), with spells of every kind cast on the foes and on the friends.
- `ranked`: `crowd` with Blue's cards and towers some levels below Red's.
- `evolved`: `crowd` with the card in its evolved form (only for a card that has one).
- `swarm`: the card put down in the middle of an enemy swarm of small units on the ground and
  in the air.
- `played`: played by command at the bridge, in the evolved form where the card has one.
- `right`: played by command in the other lane, the hero's abilities pressed once ready.
- `killed`: put down nearly dead beside the enemy and finished by spells.
- `tower`: put down at the enemy's princess tower.
- `taps`: a deck of the card alone, played at odd taps: a tower, a building, the river, the enemy's
  side, a tile's corner.
- `skirmish1` to `skirmish4`: a deck of the card and seven drawn from the roster a side, every
  hand card played now and then (the last two twice as often) at a drawn point on one's own side,
  for 600 ticks.
- `centre`: put down on the arena's centre line, x exactly halfway, where a walker's lane is a
  tie, beside a knight on the line as well.
- `stacked`: played by command at a point of one's own side, then a knight and an archer tapped
  on the same point while it is fresh.
- `exact`: played at once with whole elixir held (six for Blue, four for Red), where a card that
  chooses its form by the elixir held sits on the threshold.
- `wounded`: cast or put down among foes whose biggest are nearly dead and whose small ones are
  whole, so that ranking by hitpoints and by maximum hitpoints part.
- `charged`: played by command at the bridge as many times as charge its evolved form and once
  more, so that the last play is evolved, among a knight, an archer and goblins, with spells cast
  on it after (only for a card that has one). A card of six elixir or more is played in the
  double-elixir time, its spells held until its evolved play.
- `hero`: played by command at the bridge in its hero form, its ability pressed once ready, among
  a knight, an archer and goblins, with spells cast on it after (only for a card that has one).
- `late`: played in the last seconds of overtime with the towers damaged unevenly.
- `watch`: Blue's card alone across the river, where Red's princess tower is in its sight but
  beyond its range.
- `flung`: Blue's card alone behind a hero giant of its own, on its own side, where an enemy knight
  comes to the giant, which flings it toward the middle out of the card's sight.
- `stunned`: put down on its own side where it fights an enemy knight, and zapped by the enemy
  now and then while it swings.
- `mended`: put down on its own side where it goes for an enemy cannon, and healed by its own side
  now and then from the first.
- `rim`: Blue's card against the edge of a Red tombstone past the river: a spell tapped so that the
  tombstone's edge lies a tenth of a tile beyond its radius (taken from the card data); any other
  card played as many times as charge its evolved form in the other lane and once more at the
  bridge, the tombstone standing where the bombs of an evolved barrage just reach its edge.
- `enchanted`: put down at the enemy's princess tower with a GiantBuffer of its side five tiles
  behind it, which enchants it: Blue's among Red's goblins and a knight, which Blue freezes, its
  buffer stunned by Red as its first pick comes due; Red's alone before the tower.
- `beside`: put down beside an enemy's cannon, their bodies a tenth of a tile apart, so that a
  reach that counts a building further than a troop takes the cannon in.
- `leap`: played by command in its hero form on one's own bank midway between the bridges, its
  ability pressed once it is over the river, which a jumping hero leaps (only for a card that has
  one).
- `fallen`: played by command in its hero form among enemy knights and a valkyrie, its ability
  pressed only once the first body it was played as has fallen (only for a card that has one).
- `rolled`: played by command before an enemy giant that comes up to it, a log rolled into the
  giant as the card ends its deploy, so that the giant stands elsewhere as the tick begins than
  after its move.
- `mobbed`: played by command in its hero form where enemy goblins and barbarians come at it, its
  ability pressed once, in the thick of the fight (only for a card that has one).
- `doomed`: played by command in its hero form behind friendly archers that face enemy ice
  golemites of one hitpoint, whose death blows then fall among what the hero's ability brings,
  its ability pressed on every tick it is ready (only for a card that has one).
- `primed`: in double elixir time, played at the back of the other lane as many times as charge its
  evolved form, then evolved before the bridge, beside two elixir collectors standing exactly a
  chain's reach apart; then a Giant and goblins played at the bridge go over to the enemy's evolved
  card (only for a card that has one).
- `shoved`: in double elixir time, Blue's card played at the back of the other lane as many times
  as charge its evolved form, then evolved before the bridge, where it goes for a Red elixir
  collector across the river; a Red giant put down behind the bridge walks down the lane through
  it as it fires, shoving it back within its hold of the collector (only for a card that has one).

A spell card is cast on the enemy's units where a troop would be put down. Hero abilities are
pressed every 25 ticks wherever they are ready, but in `leap`, `fallen`, `doomed` and `mobbed`.
Mirrored for Red (y reflected at the river). `begun(..., mirrored=True)` plays the recipe with
the sides swapped: Blue plays what Red played and Red what Blue played, every point reflected.
"""

import functools
import json
import random

import skirmosim
from skirmosim import Battle

SLOTS = [[0, 1, 2], [0, 1, 2]]
START = 100  # past the opening deploy lockout
# Late enough that overtime ends within the recipe.
LATE_START = 5800
TILE = 18000
LANE_X, OTHER_LANE_X = 63000, 261000
RIVER_Y = 288000
CENTRE_X = 162000
# The hand's slots; the slots past them are ability buttons, whose presses carry no point.
HAND = 4
# The bit of an entity's status flags that marks a hero.
HERO_BIT = 1 << 4
TICKS = {
    "meet": 300,
    "crowd": 300,
    "ranked": 300,
    "evolved": 300,
    "swarm": 240,
    "played": 360,
    "right": 360,
    "killed": 200,
    "tower": 300,
    "taps": 360,
    "late": 400,
    "skirmish1": 600,
    "skirmish2": 600,
    "skirmish3": 600,
    "skirmish4": 600,
    "centre": 300,
    "stacked": 240,
    "exact": 200,
    "wounded": 200,
    "charged": 560,
    "hero": 400,
    "watch": 200,
    "flung": 240,
    "stunned": 240,
    "mended": 200,
    "rim": 300,
    "enchanted": 300,
    "beside": 200,
    "leap": 200,
    "fallen": 200,
    "doomed": 300,
    "rolled": 200,
    "mobbed": 160,
    "primed": 600,
    "shoved": 240,
}
TEMPLATES = tuple(TICKS)
PRESS_EVERY = 25
# The templates that play the card in its hero form.
HERO_TEMPLATES = ("hero", "leap", "fallen", "doomed", "mobbed")
# The river's band of y, and the gap between the bodies in `beside` (subtiles).
RIVER_BAND = range(270000, 306001)
BESIDE_GAP = 1800
# The tick of the log in `rolled`, and of the press in `mobbed`.
ROLL_AT = 15
MOB_PRESS_AT = 62
# What a deck holds beside the card; its hand is the first four.
FILLER = ["Zap", "Fireball", "Arrows", "Log", "Knight", "Archer", "Giant", "Cannon"]
CROWD_DECK = ["Zap", "Fireball", "Log", "Tornado", "Freeze", "Clone", "Rage", "Poison"]
# Cast on one's own units rather than the enemy's.
OWN_SPELLS = ("Clone", "Rage", "Heal", "WarmSpell")
KILLED_HP = 40
LATE_TOWERS = [[4824, 3052, 1900], [4824, 2400, 3052]]
# Where `stunned` and `mended` put the card down, in Blue's frame; its foes stand below it.
STUNNED_AT = (LANE_X, 200000 + 3 * TILE)
# The tick of the enemy's first zap in `stunned`, and the ticks between its zaps.
ZAPS_FROM, ZAP_EVERY = 30, 30
# Ticks between one's own heals in `mended`.
HEAL_EVERY = 25
# Ticks between the tries to play the card again in `charged`.
EVO_EVERY = 20
# A card this dear is played in `charged` where the elixir comes in at double rate, and the ticks
# from its evolved play to the first spell after it.
DEAR_ELIXIR = 6
DOUBLE_ELIXIR_START = 2400
DEAR_SPELLS_AFTER = 40
# Where `primed` charges the evolved form, out of the way, and where it plays it evolved.
PRIMED_BACK = (OTHER_LANE_X, 60000)
PRIMED_EVOLVED = (LANE_X, RIVER_Y - 2 * TILE)
# An evolved chain's reach (4 tiles): `primed`'s collectors stand this far apart on one row.
CHAIN_REACH = 72000
# Where `shoved`'s Red giant goes down, in Blue's frame, and when: it reaches the bridge while the
# evolved card, on it, fires on the collector.
SHOVE_GIANT, SHOVE_AT = (LANE_X, 240000), 65
# The whole elixir that `exact` holds a side.
EXACT_ELIXIR = [6000, 4000]
# The Red tombstone of `rim`: about 46300 from the nearest bomb of a barrage evolved at the bridge
# (its bombs land at x 0 and 18000 either way of the left wall), between the bombs' reach of 45000
# and that reach plus its radius; and a tenth of a tile beyond the edge of a spell of Lightning's
# radius tapped on the tile centre before it.
RIM_TOMBSTONE = (LANE_X, 325800)
# Where `enchanted` puts the card and its buffer, in Blue's frame; when Blue freezes the foes about
# its card, and when Red stuns Blue's buffer, as its first pick comes due.
ENCHANTED_AT, BUFFER_AT = (LANE_X, 430000), (LANE_X, 340000)
FREEZE_TICK, ZAP_TICK = 5, 10
# Levels every rarity has.
RANKED_LEVELS = (12, 15)
# The taps of `taps`, in Blue's frame: on and at the edges of the towers and the building, in the
# river and at its banks, on the enemy's side, at the arena's edges, on corners, off the grid and on
# the centre line.
TAPS = ((63000, 117000), (225000, 200000), (63000, 288000), (81000, 360000), (72000, 180000),
        (162000, 54000), (270000, 279000), (90000, 117000), (63000, 145000), (162000, 92000),
        (243000, 218000), (9000, 270000), (315000, 30000), (54001, 252001), (144000, 306000),
        (162000, 200000), (162000, 261000))


@functools.cache
def card_levels(card):
    """The lowest level of the card's rarity, one between it and the default level (or above the
    default, where that is the lowest), and the highest; none for a card the card data does not
    rank."""
    doc = json.loads(skirmosim.EMBEDDED_CARDS_JSON)
    rarity = next((r["rarity"] for r in doc["cards"] if r["name"] == card), None)
    if rarity not in doc["rarities"]:
        return ()
    ladder = doc["rarities"][rarity]
    low = ladder["relative_level"] + 1
    high = ladder["relative_level"] + ladder["level_count"]
    default = Battle(None, SLOTS).card_level()
    between = (low + default) // 2 if low < default else (default + high + 1) // 2
    return low, between, high


def spell_radius(card):
    """The card's spell radius in subtiles from the card data, 0 where it has none."""
    for row in json.loads(skirmosim.EMBEDDED_CARDS_JSON)["cards"]:
        if row["name"] == card:
            return row.get("spell", {}).get("radius_milli", 0) * skirmosim.SUBTILE_PER_MILLITILE
    return 0


def catalogue():
    rows = json.loads(Battle(None, SLOTS).catalogue_json())
    return [dict(zip(skirmosim.CATALOGUE_FIELDS, r)) for r in rows]


CARDS = catalogue()
IDS = {row["name"]: i for i, row in enumerate(CARDS)}


def recipes():
    """Every recipe, (template, card), in a fixed order."""
    return [(t, row["name"]) for row in CARDS for t in TEMPLATES
            if (t not in ("evolved", "charged", "primed", "shoved") or row["evo_cycle"])
            and (t not in HERO_TEMPLATES or row["hero"] is not None)]


def name_of(recipe):
    return f"{recipe[1]} {recipe[0]}"


def recipe_of(name):
    card, template = name.rsplit(" ", 1)
    return template, card


def seed_of(recipe):
    return sum(ord(c) * (i + 1) for i, c in enumerate(name_of(recipe))) & 0xFFFF


def mirror(team, x, y):
    return (x, y) if team == 0 else (x, 2 * RIVER_Y - y)


class Swapped:
    """The battle as a recipe's commands see it with the sides swapped: a deploy asked of a side
    and a point is asked of the other side and the reflected point."""

    def __init__(self, b):
        self.b = b

    def check_deploy(self, team, slot, x, y):
        return self.b.check_deploy(*swapped((team, slot, x, y)))


def swapped(command):
    """The command given to the other side, a hand card's point reflected at the river."""
    team, slot, x, y = command
    return (1 - team, slot, *(mirror(1, x, y) if slot < HAND else (x, y)))


def swapped_frame(f):
    """The frame with the sides swapped, as far as the recipes read it: the players, and each
    entity's side and y."""
    entities = [[e[0], 1 - e[1], *e[2:6], mirror(1, e[5], e[6])[1], *e[7:]] for e in f["entities"]]
    return {**f, "players": f["players"][::-1], "entities": entities}


def is_spell(card):
    return CARDS[IDS[card]]["card_kind"] == "SPELL"


def frame(b):
    return json.loads(b.state_json())


def hand_slot(f, team, card):
    hand = f["players"][team]["hand"]
    return hand.index(IDS[card]) if IDS[card] in hand else None


def nearest(f, team, x, y, own=False):
    """The unit or building of the enemy (or one's own) nearest (x, y), towers last; the point
    when there is none."""
    best = None
    for e in f["entities"]:
        if (e[1] == team) != own:
            continue
        key = (e[2] in (2, 3), (e[5] - x) ** 2 + (e[6] - y) ** 2, e[0])
        if best is None or key < best[0]:
            best = (key, (e[5], e[6]))
    return best[1] if best else (x, y)


def placed(b, team, slot, x, y):
    """A command for the slot at (x, y), or at the first point toward one's own side where the
    rules take it; None where none is taken."""
    step = -TILE if team == 0 else TILE
    for k in range(16):
        if b.check_deploy(team, slot, x, y + k * step) == 0:
            return (team, slot, x, y + k * step)
    return None


def cast(b, f, team, card, near):
    """A command casting (or playing) the card from the hand on the unit nearest `near`: an
    enemy's, or one's own for a spell that helps."""
    slot = hand_slot(f, team, card)
    if slot is None:
        return None
    x, y = nearest(f, team, *near, own=card in OWN_SPELLS)
    return placed(b, team, slot, x, y)


def play_at(b, f, team, card, x, y):
    """A command playing the card at (x, y) of Blue's frame, moved toward one's side until the
    rules take it."""
    slot = hand_slot(f, team, card)
    return None if slot is None else placed(b, team, slot, *mirror(team, x, y))


def tap(b, f, team, card, x, y):
    """A command playing the card at (x, y) of Blue's frame as it stands, whatever the rules make
    of the tap."""
    slot = hand_slot(f, team, card)
    return None if slot is None else (team, slot, *mirror(team, x, y))


def drawn_play(b, f, team, key):
    """A command playing a hand card drawn by the key at a drawn point that the rules take on
    one's own side, a spell on an enemy; None where the draw finds none."""
    rng = random.Random(f"{key} {team}")
    slot = rng.randrange(4)
    card = CARDS[f["players"][team]["hand"][slot]]["name"]
    if is_spell(card):
        return cast(b, f, team, card, mirror(team, rng.randrange(324000), RIVER_Y))
    for _ in range(6):
        x, y = rng.randrange(9000, 315000), rng.randrange(20000, 270000)
        if b.check_deploy(team, slot, *mirror(team, x, y)) == 0:
            return (team, slot, *mirror(team, x, y))
    return None


def presses(b):
    return [(team, slot, 0, 0) for team in (0, 1) for slot in (4, 5, 6)
            if b.check_deploy(team, slot, 0, 0) == 0]


def press(b, team):
    """A command pressing the side's first ability button that takes a press, or None."""
    return next(((team, slot, 0, 0) for slot in (4, 5, 6)
                 if b.check_deploy(team, slot, 0, 0) == 0), None)


class Events(dict):
    """A recipe's commands by tick, whether the hero presses come every PRESS_EVERY ticks, and
    whether the sides are swapped."""
    presses = True
    mirrored = False


class Plan:
    """A recipe's reset and its commands by tick, each a function of the battle and its frame that
    gives a command or None."""

    def __init__(self, template, card):
        self.card, self.spell = card, is_spell(card)
        self.spawns, self.events, self.instead = [], Events(), []
        # Deck cards other than the card played in their hero form.
        self.heroes = ()
        self.deck = [card] + [n for n in FILLER if n != card][:7]
        self.evo = template in ("played", "evolved", "charged", "rim", "primed", "shoved") and \
            bool(CARDS[IDS[card]]["evo_cycle"])
        self.start, self.tower_hp, self.levels = START, None, None
        self.elixir = [10000, 10000]
        getattr(self, template)()

    def at(self, tick, fn):
        for team in (0, 1):
            self.events.setdefault(tick, []).append(lambda b, f, t=team: fn(b, f, t))

    def press_once(self, template, ready):
        """Each side presses its hero's ability once, on the first tick from the second that
        `ready(b, f, team)` holds and the press is taken."""
        pressed = [False, False]

        def once(b, f, t):
            if pressed[t] or not ready(b, f, t):
                return None
            cmd = press(b, t)
            pressed[t] = cmd is not None
            return cmd

        for tick in range(2, TICKS[template]):
            self.at(tick, once)

    def spawn(self, name, x, y, hp=-1):
        for team in (0, 1):
            self.spawns.append((team, IDS[name], *mirror(team, x, y), hp))
        if name == self.card:
            # A card that cannot be a setup spawn is played there by command instead.
            for team in (0, 1):
                self.instead.append(lambda b, f, t=team: play_at(b, f, t, name, x, y))

    def card_at(self, x, y, hp=-1, tick=1, near=(LANE_X, RIVER_Y)):
        """The card put down at (x, y), or, a spell, cast on the enemy nearest `near`."""
        if self.spell:
            self.at(tick, lambda b, f, t: cast(b, f, t, self.card, mirror(t, *near)))
        else:
            self.spawn(self.card, x, y, hp)

    def spells(self, timed, near=(LANE_X, RIVER_Y)):
        for tick, name in timed:
            self.at(tick, lambda b, f, t, n=name: cast(b, f, t, n, mirror(t, *near)))

    def foes(self, *foes):
        """The enemy's units on one's own side, each (name, dx, dy) in tiles from STUNNED_AT."""
        x, y = STUNNED_AT
        for name, dx, dy in foes:
            for team in (0, 1):
                at = mirror(1 - team, x + dx * TILE, y + dy * TILE)
                self.spawns.append((team, IDS[name], *at, -1))

    def meet(self):
        self.spawn("Knight", LANE_X + TILE, RIVER_Y - 4 * TILE)
        self.spawn("Archer", LANE_X - TILE, RIVER_Y - 5 * TILE)
        self.card_at(LANE_X, RIVER_Y - 3 * TILE, tick=40)
        self.spells(((30, "Zap"), (80, "Fireball"), (130, "Arrows")))

    def crowd(self):
        self.deck = [self.card] + [n for n in CROWD_DECK if n != self.card][:7]
        for name, dx, dy in (("Knight", 1, -4), ("Archer", -1, -5), ("Goblins", 2, -6),
                             ("Minions", 0, -7), ("Giant", -2, -3), ("Valkyrie", 3, -4),
                             ("Cannon", 1, -9)):
            self.spawn(name, LANE_X + dx * TILE, RIVER_Y + dy * TILE)
        self.card_at(LANE_X, RIVER_Y - 2 * TILE, tick=20)
        hand = [n for n in self.deck if n != self.card]
        self.spells([(30 + 30 * k, n) for k, n in enumerate(hand)] +
                    [(30 + 30 * (k + len(hand)), n) for k, n in enumerate(hand)])

    def ranked(self):
        self.crowd()
        self.levels = RANKED_LEVELS

    def evolved(self):
        self.crowd()

    def swarm(self):
        # The enemy's swarm stands on one's own side, about where one's own card goes down.
        for name, dx, dy in (("SkeletonArmy", 0, 2), ("Bats", 2, 0), ("MegaMinion", -2, 0),
                             ("Barbarians", 0, -2), ("Goblins", 3, 3)):
            for team in (0, 1):
                x, y = mirror(1 - team, LANE_X + dx * TILE, 200000 + dy * TILE)
                self.spawns.append((team, IDS[name], x, y, -1))
        self.card_at(LANE_X, 200000, tick=10, near=(LANE_X, 200000))
        self.spells(((40, "Zap"), (90, "Fireball")), near=(LANE_X, 200000))

    def played(self):
        if self.spell:
            self.at(1, lambda b, f, t: cast(b, f, t, self.card, mirror(t, LANE_X, 459000)))
            self.spawn("Knight", LANE_X, RIVER_Y - 6 * TILE)
        else:
            self.at(1, lambda b, f, t: play_at(b, f, t, self.card, LANE_X, RIVER_Y - 2 * TILE))
        self.at(60, lambda b, f, t: play_at(b, f, t, "Knight", LANE_X + TILE, 200000))

    def right(self):
        self.spawn("Archer", OTHER_LANE_X, RIVER_Y - 5 * TILE)
        if self.spell:
            self.at(30, lambda b, f, t: cast(b, f, t, self.card, mirror(t, OTHER_LANE_X,
                                                                       RIVER_Y)))
        else:
            self.at(1, lambda b, f, t: play_at(b, f, t, self.card, OTHER_LANE_X, 200000))
        self.at(90, lambda b, f, t: play_at(b, f, t, "Giant", OTHER_LANE_X - TILE, 160000))

    def killed(self):
        self.spawn("Knight", LANE_X + 2 * TILE, RIVER_Y - 3 * TILE)
        if self.spell:
            self.spawn("Giant", LANE_X, RIVER_Y - TILE, KILLED_HP)
            self.spawn("Archer", LANE_X - TILE, RIVER_Y - 2 * TILE, KILLED_HP)
        self.card_at(LANE_X, RIVER_Y - TILE, KILLED_HP, tick=8)
        self.spells(((10, "Fireball"), (25, "Arrows"), (45, "Zap")))

    def tower(self):
        if self.spell:
            self.spawn("Knight", LANE_X, 440000)
        self.card_at(LANE_X, 430000, tick=5, near=(162000, 522000))
        self.spawn("Archer", LANE_X + 2 * TILE, 420000)

    def watch(self):
        """Blue's card alone across the river, where Red's princess tower is in its sight (longer
        toward crown towers) but beyond its range."""
        x, y = LANE_X, RIVER_Y + 16000
        if self.spell:
            self.at(5, lambda b, f, t: cast(b, f, t, self.card, mirror(t, LANE_X, 459000)))
            return
        self.spawns.append((0, IDS[self.card], x, y, -1))
        self.instead.append(lambda b, f: play_at(b, f, 0, self.card, x, y))

    def flung(self):
        # The knight, the only enemy, comes within the card's sight; the flight toward the middle
        # takes it out of sight across the card's line, before it is past the chase limit.
        x, y = LANE_X, RIVER_Y - 2 * TILE
        others = dict.fromkeys(["Giant"] + FILLER)
        self.deck = [self.card] + [n for n in others if n != self.card][:7]
        self.heroes = ("Giant",)
        self.at(1, lambda b, f, t: play_at(b, f, t, "Giant", x, y) if t == 0 else None)
        self.spawns.append((1, IDS["Knight"], x, y + 5 * TILE, -1))
        if self.spell:
            return
        self.spawns.append((0, IDS[self.card], x, y - 5 * TILE, -1))
        self.instead.append(lambda b, f: play_at(b, f, 0, self.card, x, y - 5 * TILE))

    def taps(self):
        self.deck = [self.card] * 8
        self.spawn("Cannon", OTHER_LANE_X - 2 * TILE, 200000)
        self.spawn("Knight", LANE_X, RIVER_Y + 5 * TILE)
        for k, (x, y) in enumerate(TAPS):
            self.at(1 + 20 * k, lambda b, f, t, x=x, y=y: tap(b, f, t, self.card, x, y))

    def skirmish(self, draw, every=15):
        rng = random.Random(f"{self.card} {draw}")
        others = [r["name"] for r in CARDS if r["name"] != self.card]
        self.deck = [self.card] + rng.sample(others, 7)
        for tick in range(2, 600, every):
            self.at(tick, lambda b, f, t, k=tick: drawn_play(b, f, t, f"{draw} {k}"))

    def skirmish1(self):
        self.skirmish(1)

    def skirmish2(self):
        self.skirmish(2)

    def skirmish3(self):
        self.skirmish(3, 7)

    def skirmish4(self):
        self.skirmish(4, 7)

    def centre(self):
        self.spawn("Knight", CENTRE_X, RIVER_Y - 8 * TILE)
        self.card_at(CENTRE_X, RIVER_Y - 6 * TILE, tick=10, near=(CENTRE_X, RIVER_Y))

    def stacked(self):
        point = (LANE_X, 200000)
        self.deck = [self.card] + [n for n in ("Knight", "Archer", "Giant", "Zap", "Fireball",
                                               "Arrows", "Log", "Cannon") if n != self.card][:7]
        self.at(1, lambda b, f, t: tap(b, f, t, self.card, *point))
        for tick, name in ((2, "Knight"), (6, "Archer")):
            self.at(tick, lambda b, f, t, n=name: tap(b, f, t, n, *point))

    def exact(self):
        self.elixir = EXACT_ELIXIR
        self.spawn("Knight", LANE_X, RIVER_Y - 4 * TILE)
        # In the first tick, before any elixir comes in.
        self.at(0, lambda b, f, t: play_at(b, f, t, self.card, LANE_X, RIVER_Y - 2 * TILE))

    def wounded(self):
        for name, dx, dy, hp in (("Giant", 0, -3, KILLED_HP), ("Valkyrie", 1, -2, KILLED_HP),
                                 ("Knight", -1, -2, -1), ("Archer", 2, -4, -1),
                                 ("Goblins", -2, -3, -1), ("Minions", 0, -5, -1)):
            self.spawn(name, LANE_X + dx * TILE, RIVER_Y + dy * TILE, hp)
        self.card_at(LANE_X, RIVER_Y - 6 * TILE, tick=5, near=(LANE_X, RIVER_Y - 3 * TILE))
        self.spells(((70, "Zap"),), near=(LANE_X, RIVER_Y - 3 * TILE))

    def charged(self):
        # The hand keeps the card for every play; the spells come up after.
        self.deck = [self.card] * 4 + ["Zap", "Fireball", "Arrows", "Log"]
        for name, dx, dy in (("Knight", 1, -4), ("Archer", -1, -5), ("Goblins", 2, -6)):
            self.spawn(name, LANE_X + dx * TILE, RIVER_Y + dy * TILE)
        plays, needed = [0, 0], CARDS[IDS[self.card]]["evo_cycle"] + 1
        # At the single rate the spells take the elixir a dear card's plays need, and the plays
        # outlast the recipe: it is played in the double-elixir time, the spells after its evolved
        # play.
        dear = CARDS[IDS[self.card]]["elixir"] >= DEAR_ELIXIR
        spells = ["Zap", "Fireball", "Arrows"]
        cast_ = [0, 0]
        evolved_at = [None, None]

        def play(b, f, t):
            # Again as soon as the elixir allows, until the evolved play; then, for a dear card,
            # each spell in turn as soon as the elixir allows.
            if plays[t] == needed:
                if not dear or cast_[t] == len(spells) or \
                        f["tick"] < evolved_at[t] + DEAR_SPELLS_AFTER:
                    return None
                cmd = cast(b, f, t, spells[cast_[t]], mirror(t, LANE_X, RIVER_Y))
                cast_[t] += cmd is not None
                return cmd
            cmd = play_at(b, f, t, self.card, LANE_X, RIVER_Y - 2 * TILE)
            plays[t] += cmd is not None
            evolved_at[t] = f["tick"]
            return cmd

        for tick in range(1, TICKS["charged"] - 100, EVO_EVERY):
            self.at(tick, play)
        if dear:
            self.start = DOUBLE_ELIXIR_START
        else:
            self.spells(((150, "Zap"), (300, "Fireball"), (450, "Arrows")))

    def primed(self):
        self.start = DOUBLE_ELIXIR_START
        self.deck = [self.card] * 3 + [n for n in ("Giant", "Goblins", "Zap", "Fireball", "Arrows")
                                       if n != self.card]
        for dx in (0, CHAIN_REACH):
            self.spawn("Elixir Collector", LANE_X + dx, RIVER_Y - 6 * TILE)
        plays, needed = [0, 0], CARDS[IDS[self.card]]["evo_cycle"] + 1

        def play(b, f, t):
            # The charging plays at the back, the evolved one before the bridge, then the walkers.
            k = plays[t]
            if k < needed:
                card, (x, y) = self.card, PRIMED_BACK if k < needed - 1 else PRIMED_EVOLVED
            elif k < needed + 2:
                card, (x, y) = ("Giant", "Goblins")[k - needed], (LANE_X, RIVER_Y - TILE)
            else:
                return None
            cmd = play_at(b, f, t, card, x, y)
            plays[t] += cmd is not None
            return cmd

        for tick in range(1, TICKS["primed"] - 100, EVO_EVERY // 4):
            self.at(tick, play)

    def shoved(self):
        self.start = DOUBLE_ELIXIR_START
        self.deck = [self.card] * 3 + [n for n in ("Giant", "Zap", "Fireball", "Arrows", "Knight",
                                                   "Log") if n != self.card][:5]
        self.spawns.append((1, IDS["Elixir Collector"], *mirror(1, LANE_X, RIVER_Y - 6 * TILE), -1))
        plays, needed = [0], CARDS[IDS[self.card]]["evo_cycle"] + 1

        def play(b, f):
            # The charging plays at the back, the evolved one before the bridge.
            if plays[0] == needed:
                return None
            at = PRIMED_BACK if plays[0] < needed - 1 else PRIMED_EVOLVED
            cmd = play_at(b, f, 0, self.card, *at)
            plays[0] += cmd is not None
            return cmd

        for tick in range(1, SHOVE_AT, EVO_EVERY // 4):
            self.events.setdefault(tick, []).append(play)
        self.events.setdefault(SHOVE_AT, []).append(
            lambda b, f: play_at(b, f, 1, "Giant", *SHOVE_GIANT))

    def hero(self):
        for name, dx, dy in (("Knight", 1, -4), ("Archer", -1, -5), ("Goblins", 2, -6)):
            self.spawn(name, LANE_X + dx * TILE, RIVER_Y + dy * TILE)
        self.at(1, lambda b, f, t: play_at(b, f, t, self.card, LANE_X, RIVER_Y - 2 * TILE))
        self.spells(((120, "Zap"), (200, "Fireball"), (280, "Arrows")))

    def stunned(self):
        self.deck = [self.card] + ["Zap"] * 7
        x, y = STUNNED_AT
        self.foes(("Knight", 0, -2))
        self.card_at(x, y, tick=10, near=(x, y - 2 * TILE))
        # The enemy's zaps on the card where it stands, once it swings.
        for tick in range(ZAPS_FROM, TICKS["stunned"], ZAP_EVERY):
            self.at(tick, lambda b, f, t: cast(b, f, t, "Zap", mirror(1 - t, x, y)))

    def mended(self):
        self.deck = [self.card] + ["Heal"] * 7
        x, y = STUNNED_AT
        self.foes(("Cannon", 0, -3))
        self.card_at(x, y, tick=10, near=(x, y - 3 * TILE))
        # One's own heals on the card where it stands, from the first.
        for tick in range(5, TICKS["mended"], HEAL_EVERY):
            self.at(tick, lambda b, f, t: cast(b, f, t, "Heal", mirror(t, x, y)))
    def beside(self):
        x, y = LANE_X, 200000
        gap = CARDS[IDS[self.card]]["radius"] + CARDS[IDS["Cannon"]]["radius"] + BESIDE_GAP
        for team in (0, 1):
            self.spawns.append((1 - team, IDS["Cannon"], *mirror(team, x + gap, y), -1))
        self.card_at(x, y, tick=1, near=(x + gap, y))

    def leap(self):
        self.events.presses = False
        self.at(1, lambda b, f, t: play_at(b, f, t, self.card, CENTRE_X, RIVER_Y - 2 * TILE))
        self.press_once("leap", lambda b, f, t: any(
            e[1] == t and e[20] & HERO_BIT and e[6] in RIVER_BAND for e in f["entities"]))

    def fallen(self):
        self.events.presses = False
        for name, dx, dy in (("Knight", 1, 2), ("Knight", -1, 2), ("Knight", 0, 3),
                             ("Knight", 2, 0), ("Valkyrie", 0, 2)):
            for team in (0, 1):
                x, y = mirror(team, LANE_X + dx * TILE, 200000 + dy * TILE)
                self.spawns.append((1 - team, IDS[name], x, y, -1))
        self.at(1, lambda b, f, t: play_at(b, f, t, self.card, LANE_X, 200000))
        body = [None, None]

        def fallen(b, f, t):
            uids = [e[0] for e in f["entities"] if e[1] == t and e[3] == IDS[self.card]]
            if body[t] is None:
                body[t] = uids[0] if uids else None
                return False
            return body[t] not in uids

        self.press_once("fallen", fallen)

    def rim(self):
        self.spawns.append((1, IDS["Tombstone"], *RIM_TOMBSTONE, -1))
        if self.spell:
            x, y = RIM_TOMBSTONE
            y -= spell_radius(self.card) + CARDS[IDS["Tombstone"]]["radius"] + TILE // 10
            self.events[1] = [lambda b, f: tap(b, f, 0, self.card, x, y)]
            return
        self.deck = [self.card] * 4 + ["Zap", "Fireball", "Arrows", "Log"]
        plays, needed = [0], CARDS[IDS[self.card]]["evo_cycle"] + 1

        def play(b, f):
            if plays[0] == needed:
                return None
            # The plays that charge it in the other lane, so that the evolved one takes the bridge.
            x = LANE_X if plays[0] == needed - 1 else OTHER_LANE_X
            cmd = play_at(b, f, 0, self.card, x, RIVER_Y - 2 * TILE)
            plays[0] += cmd is not None
            return cmd

        for tick in range(1, TICKS["rim"] - 100, EVO_EVERY):
            self.events.setdefault(tick, []).append(play)

    def enchanted(self):
        self.deck = [self.card] + [n for n in ("Freeze", "Zap", "Arrows", "Knight", "Archer",
                                               "Giant", "Fireball") if n != self.card][:7]
        self.spawn("GiantBuffer", *BUFFER_AT)
        x, y = ENCHANTED_AT
        for name, dx in (("Goblins", -1), ("Knight", 1)):
            self.spawns.append((1, IDS[name], x + dx * TILE, y + TILE, -1))
        self.card_at(x, y, tick=2, near=ENCHANTED_AT)
        self.events.setdefault(FREEZE_TICK, []).append(
            lambda b, f: cast(b, f, 0, "Freeze", ENCHANTED_AT))
        self.events.setdefault(ZAP_TICK, []).append(lambda b, f: cast(b, f, 1, "Zap", BUFFER_AT))

    def rolled(self):
        self.deck = [self.card] + [n for n in ["Log"] + FILLER if n != self.card][:7]
        giant = (LANE_X, 230000)
        for team in (0, 1):
            self.spawns.append((1 - team, IDS["Giant"], *mirror(team, *giant), -1))
        if self.spell:
            self.at(1, lambda b, f, t: cast(b, f, t, self.card, mirror(t, *giant)))
        else:
            self.at(1, lambda b, f, t: play_at(b, f, t, self.card, LANE_X, 200000))
        # A deploy of 20 ticks ends as the log, rolling since ROLL_AT, pushes the giant.
        self.spells(((ROLL_AT, "Log"),), near=giant)

    def mobbed(self):
        self.events.presses = False
        for name, x, y in (("Goblins", LANE_X, 236000), ("Barbarians", LANE_X + TILE, 240000)):
            for team in (0, 1):
                self.spawns.append((1 - team, IDS[name], *mirror(team, x, y), -1))
        self.at(1, lambda b, f, t: play_at(b, f, t, self.card, LANE_X, 200000))
        self.at(MOB_PRESS_AT, lambda b, f, t: press(b, t))

    def doomed(self):
        self.events.presses = False
        for dx, dy in ((0, 0), (1, 1), (-1, 1), (2, 0), (-2, 0), (0, 2)):
            self.spawn("Archer", LANE_X + dx * TILE, 160000 + dy * TILE // 2)
            for team in (0, 1):
                x, y = mirror(team, LANE_X + dx * TILE, 218000 + dy * TILE)
                self.spawns.append((1 - team, IDS["IceGolemite"], x, y, 1))
        self.at(1, lambda b, f, t: play_at(b, f, t, self.card, LANE_X, 150000))
        for tick in range(2, TICKS["doomed"]):
            self.at(tick, lambda b, f, t: press(b, t))

    def late(self):
        self.start, self.tower_hp = LATE_START, LATE_TOWERS
        self.deck = [self.card] + [n for n in FILLER if n != self.card][:7]
        self.spawn("Knight", LANE_X, RIVER_Y - 4 * TILE)
        self.card_at(LANE_X, RIVER_Y - 3 * TILE, tick=20)
        self.at(1, lambda b, f, t: play_at(b, f, t, self.card, OTHER_LANE_X, 200000))


def begun(recipe, kwargs, level=None, mirrored=False):
    """The recipe's battle just reset under the constructor arguments, with its commands by tick,
    the card at `level` on both sides where it is given, the sides swapped where `mirrored`; None
    where the laws refuse a card of it."""
    template, card = recipe
    p = Plan(template, card)
    b = Battle(None, SLOTS, **kwargs)
    form = 2 if template in HERO_TEMPLATES else 1 if p.evo else 0
    forms = [[form if n == card else 2 if n in p.heroes else 0 for n in p.deck]] * 2
    reset = dict(seed=seed_of(recipe), decks=[[IDS[n] for n in p.deck]] * 2, shuffle=0,
                 start_tick=p.start, elixir_milli=p.elixir, tower_hp=p.tower_hp, forms=forms)
    if p.levels:
        reset.update(levels=[[v] * len(p.deck) for v in p.levels], tower_levels=list(p.levels))
    if level is not None:
        sides = p.levels or [b.card_level()] * 2
        reset["levels"] = [[level if n == card else v for n in p.deck] for v in sides]
    spawns = p.spawns
    if mirrored:
        spawns = [(1 - t, i, *mirror(1, x, y), hp) for t, i, x, y, hp in spawns]
        reset.update({k: reset[k][::-1] for k in ("decks", "elixir_milli", "tower_hp", "forms",
                                                  "levels", "tower_levels")
                      if reset.get(k) is not None})
    events = p.events
    try:
        b.reset(spawns=spawns, **reset)
    except ValueError as e:
        if "does not run" in str(e):
            return None
        if f"spawn {card} " not in str(e) or not p.instead:
            raise
        b.reset(spawns=[s for s in spawns if s[1] != IDS[card]], **reset)
        events = Events({**events, 1: p.instead + events.get(1, [])})
        events.presses = p.events.presses
    events.mirrored = mirrored
    return b, events


def commands_at(b, events, tick):
    """The tick's commands: the recipe's, and the hero presses every PRESS_EVERY ticks; one a
    side, since a second would wait behind the first."""
    fns = events.get(tick, [])
    view = Swapped(b) if events.mirrored else b
    out = []
    if fns:
        f = swapped_frame(frame(b)) if events.mirrored else frame(b)
        out = [c for c in (fn(view, f) for fn in fns) if c is not None]
    if events.presses and tick % PRESS_EVERY == 0:
        out += presses(view)
    if events.mirrored:
        out = [swapped(c) for c in out]
    teams = set()
    return [c for c in out if not (c[0] in teams or teams.add(c[0]))]


def stops(recipe):
    """The ticks at which the recipe may give commands."""
    template, card = recipe
    ticks = TICKS[template]
    events = {t for t in Plan(template, card).events if t < ticks}
    return sorted(events | set(range(0, ticks, PRESS_EVERY)) | {1})
