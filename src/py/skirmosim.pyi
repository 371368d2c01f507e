"""The deterministic, integer-only battle core of a two-player real-time card game.

Positions are in subtiles (SUBTILE per tile), time in ticks of 50 ms, elixir in thousandths at
this interface. docs/hosts.md explains the frame, the commands and the reason codes.
"""

from collections.abc import Sequence
from typing import Final, final

__all__ = [
    "__doc__",
    "SUBTILE",
    "SUBTILE_PER_MILLITILE",
    "Battle",
    "contact_step16402",
    "start_pushback16402",
    "pushback_step16402",
    "DEPLOY_REASONS",
    "ENTITY_FIELDS",
    "STATUS_BITS",
    "UNIT_ROLES",
    "PROJECTILE_FIELDS",
    "SPELL_FIELDS",
    "SPELL_MOTIONS",
    "CATALOGUE_FIELDS",
    "CARD_KINDS",
    "EMBEDDED_CALIBRATION_JSON",
    "EMBEDDED_ARENA_JSON",
    "EMBEDDED_RARITIES_CSV",
    "EMBEDDED_GLOBALS_CSV",
    "EMBEDDED_CARDS_JSON",
    "card_table_source",
    "SNAPSHOT_FORMAT",
    "HAND_SIZE",
    "ABILITY_BUTTONS",
    "TERRITORY_MODEL",
]

SUBTILE: Final = 18000
SUBTILE_PER_MILLITILE: Final = 18
SNAPSHOT_FORMAT: Final = 20
HAND_SIZE: Final = 4
ABILITY_BUTTONS: Final = 3
TERRITORY_MODEL: Final = "enemy_tower_no_deploy_rects"

# Vocabularies: a code is the position of its name in the list.
DEPLOY_REASONS: list[str]
"""OK, BAD_TEAM, BAD_SLOT, EMPTY_SLOT, NOT_ENOUGH_ELIXIR, OUT_OF_ARENA, WATER, NO_DEPLOY,
OUT_OF_TERRITORY, OCCUPIED, GAME_OVER, DUPLICATE_TEAM, ENGINE_ERROR, TOO_EARLY, NOTHING_TO_MIRROR,
NO_HERO, ABILITY_NOT_READY, ABILITY_SPENT, CARD_PENDING (codes 0 to 18)."""
ENTITY_FIELDS: list[str]
"""The 28 columns of a frame entity row."""
STATUS_BITS: list[str]
"""Bit number to flag of an entity row's status_flags."""
UNIT_ROLES: list[str]
"""The roles of unit_hitpoints rows."""
PROJECTILE_FIELDS: list[str]
"""The 8 columns of a frame projectile row."""
SPELL_FIELDS: list[str]
"""The 12 columns of a frame spell row."""
SPELL_MOTIONS: list[str]
"""Motion code to name of a spell row's motion column."""
CATALOGUE_FIELDS: list[str]
"""The 13 columns of a catalogue_json row."""
CARD_KINDS: list[str]
"""The texts of a catalogue row's card_kind column."""

EMBEDDED_CALIBRATION_JSON: str
EMBEDDED_ARENA_JSON: str
EMBEDDED_RARITIES_CSV: str
EMBEDDED_GLOBALS_CSV: str
EMBEDDED_CARDS_JSON: str

def card_table_source() -> str: ...
def contact_step16402(
    bodies: Sequence[Sequence[int]],
    me: int,
    aim: tuple[int, int],
    speed: int,
    set_dir: bool,
    seg: tuple[int, int],
    offset: int,
    deploying: bool,
    attacking: bool,
    waypoint: tuple[int, int] | None,
) -> tuple[int, int, int, int, int, bool, bool]: ...
def start_pushback16402(
    pos: tuple[int, int],
    src: tuple[int, int],
    strength: int,
    max_len: int,
    zero_dir: tuple[int, int] | None,
) -> tuple[tuple[int, int], int] | None: ...
def pushback_step16402(
    bodies: Sequence[Sequence[int]],
    me: int,
    target: tuple[int, int],
    remaining: int,
    offset: int,
    deploying: bool,
) -> tuple[int, int, int, bool, int]: ...
@final
class Battle:
    def __new__(
        cls,
        card_names: Sequence[str] | None,
        slot_of_k: Sequence[Sequence[int]],
        path_search: str | None = None,
        ground_y_clamp: str | None = None,
        ground_deploy_point: str | None = None,
        calibration_overrides: dict[str, str] | None = None,
        death_spawn_pushback: str | None = None,
        level: int | None = None,
        tower_level: int | None = None,
        tap_snap: str | None = None,
    ) -> Battle: ...

    # The catalogue and the unit vocabulary.
    def catalogue_json(self) -> str: ...
    def unit_hitpoints(self, card_id: int, level: int) -> list[tuple[str, str, int]]:
        """(role, unit name, hitpoints), role one of UNIT_ROLES."""
    def card_level(self) -> int: ...
    def tower_level(self) -> int: ...
    def unit_types_json(self) -> str: ...
    def unit_types_digest(self) -> str: ...
    def calibration_overrides(self) -> dict[str, str]: ...
    @staticmethod
    def provenance() -> tuple[str, str]:
        """(commit, tree): tree is "clean", "dirty" or "unknown"."""
    @staticmethod
    def territory_model() -> str: ...

    # The arena.
    def tower_no_deploy_rects(self) -> list[list[list[int]]]:
        """[team][k] -> [x0, y0, x1, y1], k = 0 king, 1 left, 2 right."""
    @staticmethod
    def tower_positions() -> list[list[tuple[int, int]]]: ...
    @staticmethod
    def passable_half_cells() -> list[list[int]]: ...
    @staticmethod
    def rng_stream(seed: int, n: int) -> list[int]: ...

    # Starting and stepping a battle.
    def reset(
        self,
        seed: int,
        decks: Sequence[Sequence[int]],
        shuffle: int,
        start_tick: int,
        elixir_milli: Sequence[int] | None,
        tower_hp: Sequence[Sequence[int]] | None,
        spawns: Sequence[tuple[int, int, int, int, int]],
        forms: Sequence[Sequence[int]] | None = None,
        levels: Sequence[Sequence[int]] | None = None,
        tower_levels: Sequence[int] | None = None,
    ) -> None:
        """spawns: (team, card_id, x, y, hp or -1)."""
    def set_command_delay_ticks(self, blue: int, red: int) -> None: ...
    def command_delay_ticks(self) -> tuple[int, int]: ...
    def pending_commands(self, team: int) -> list[tuple[str, int, int, int, int, int]]:
        """(kind, what, x, y, ticks left, cost)."""
    def commands_run(self) -> list[tuple[int, str, int]]:
        """(team, kind, reason)."""
    def check_deploy(self, team: int, slot: int, x: int, y: int) -> int: ...
    def building_placement(
        self, team: int, card_name: str, x: int, y: int
    ) -> tuple[int, int, list[int]] | None:
        """(cx, cy, [x0, y0, x1, y1]), or None."""
    def formation_preview(
        self, team: int, card_name: str, x: int, y: int
    ) -> list[tuple[str, int, int, int]]:
        """(name, x, y, deploy_ms) per unit, laid from (x, y) as given: pass step's point."""
    def step(
        self, commands: Sequence[tuple[int, int, int, int]], ticks: int
    ) -> list[tuple[int, int, int, int, int]]:
        """commands: (team, slot, x, y); rows: (card_id, reason, tick, x, y)."""
    def step_commands_run(self) -> list[tuple[int, int, str, int, int]]:
        """(tick, team, kind, what, reason)."""

    # Reading a battle.
    def state_json(self) -> bytes: ...
    def save(self) -> bytes: ...
    def load(self, blob: bytes) -> None: ...
    def state_hash(self) -> int: ...
    def hand_costs(self, team: int) -> list[int]: ...
    def mirror_target(self, team: int) -> int: ...
    def hidden_uids(self) -> list[int]: ...
    def spawner_states(self) -> list[tuple[int, int, int]]:
        """(uid, spawn_ms, spawn_wave_left)."""
    def enchant_states(self) -> list[tuple[int, int, int, int]]:
        """(uid, source uid, count, finish_ms)."""
    def enchant_timers(self) -> list[tuple[int, int, int, int]]:
        """(uid, state, enchant_ms, picks)."""
    def charge_states(self) -> list[tuple[int, int, int]]:
        """(uid, charged, charge_progress)."""
    def hide_states(self) -> list[tuple[int, int, int]]:
        """(uid, hide, hide_ms)."""
    def rider_states(self) -> list[tuple[int, int]]:
        """(uid, mount uid)."""
    def clone_states(self) -> list[tuple[int, int, int]]:
        """(uid, cloned, grounded_ms)."""
    def debug_units(self) -> list[tuple[int, str, int, int, int, int, list[tuple[int, int]]]]:
        """(uid, name, x, y, deploy_ms, base speed, route cells)."""
    def debug_contact(self) -> list[tuple[int, int, int, int, int, int]]:
        """(uid, avoidance offset, segment x, y, facing x, y)."""
    def debug_nudge(self, uid: int, dx: int, dy: int) -> bool: ...
