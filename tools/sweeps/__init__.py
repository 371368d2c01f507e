"""The sweeps: battles that play every law alternative, every member and every card, on the Release
module or the check module. Each runs from the repository's root with the package's folder and
the build's on the path, e.g.

    PYTHONPATH=build/ci/check:tools python3 -m sweeps.law --jobs 6

- `law`: every law alternative run with the recipes it changes (`law_recipes`, found by its
  `--search` into `law_coverage.json`);
- `member`: every member of the saves made live by a recipe and played at its edges;
- `edge`: the members of deep battles bisected to the edges `load` accepts and played there;
- `board_edge`: the same for the boards of the load fuzz's battles;
- `scenario`: every card played at, beside or toward each crown tower, single ticks;
- `copies`: random battles copied through save and load at every tick;
- `bounds`: each member whose bound was added or tightened since b66c1a9, played by the recipes of
  the rules that write it (`writers`) under the laws they read, a save loaded every tick;
- `cov_table`: what the sweeps' battles run of the sources, on a coverage build.

`runner` holds the workers of the edge and member sweeps; `ledger_laws` the law alternatives the
sweeps draw from. Each module's docstring gives its command.
"""
