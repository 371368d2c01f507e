#!/usr/bin/env python3
"""Counts the sources that reach a header through their quoted includes, directly or not.

A quoted include is looked up beside the including file, then under src/, then under tests/cpp/
(where the test support headers live), as the build's include paths find it. Engine sources are
the .cpp files under src/ less the binding layer (src/py/); test sources are those under tests/cpp/.

    tools/header_reach.py [HEADER ...] [--list]

HEADER is a path under src/ (default state/battle_state.hpp); --list names the engine sources.
"""

import argparse
import functools
import pathlib
import re

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
ROOT = pathlib.Path(__file__).resolve().parent.parent
SRC = ROOT / "src"
TESTS = ROOT / "tests" / "cpp"


@functools.cache
def includes(path: pathlib.Path) -> tuple:
    found = []
    for name in INCLUDE.findall(path.read_text(encoding="utf-8")):
        for base in (path.parent, SRC, TESTS):
            candidate = base / name
            if candidate.exists():
                found.append(candidate.resolve())
                break
    return tuple(found)


def reaches(source: pathlib.Path, header: pathlib.Path) -> bool:
    seen, todo = set(), [source.resolve()]
    while todo:
        for inc in includes(todo.pop()):
            if inc == header:
                return True
            if inc not in seen:
                seen.add(inc)
                todo.append(inc)
    return False


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("headers", nargs="*", default=["state/battle_state.hpp"])
    parser.add_argument("--list", action="store_true", help="name the engine sources reached")
    args = parser.parse_args()
    engine = [p for p in sorted(SRC.rglob("*.cpp")) if p.relative_to(SRC).parts[0] != "py"]
    tests = sorted(TESTS.rglob("*.cpp"))
    for name in args.headers:
        header = (SRC / name).resolve()
        hit = [p for p in engine if reaches(p, header)]
        hit_tests = sum(reaches(p, header) for p in tests)
        print(f"{name}: {len(hit)} of {len(engine)} engine sources, "
              f"{hit_tests} of {len(tests)} test sources")
        if args.list:
            for p in hit:
                print(f"  {p.relative_to(SRC)}")


if __name__ == "__main__":
    main()
