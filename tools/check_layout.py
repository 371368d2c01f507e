#!/usr/bin/env python3
"""Checks that no two source folders include each other, directly or through others.

Each top-level folder under src/ is a node, its sub-folders with it: a folder's sub-folders are
its stages (the tick in state/ calls state/phases/, whose phases work on the battle in state/).
The files directly in src/ would be "base". A quoted #include of a file in another node is an
edge; a cycle of nodes is reported with the includes that close it, and the check fails. The
binding layer (src/py/) sits above everything and is left out.

A central header stays below its own folder's stages: it includes no header of its sub-folders,
so that a change in one stage does not reach everything that reads the header.

The layers below the battle do not name it either: no code outside state/ (and the binding layer)
declares or takes the battle's record, so nothing below can call up into it through a header
whose body lives in the battle. What they produce for it they hand up as records.

`--graph` prints every edge with its count of includes.
"""

import argparse
import collections
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


# Central headers, which include no header of their own folder's sub-folders.
CENTRAL = ("state/battle_state.hpp",)

# The battle's record, and the folders allowed to name it.
BATTLE = re.compile(r"\bBattleState\b")
BATTLE_FOLDERS = ("state", "py")
LINE_COMMENT = re.compile(r"//.*$")


def folder_of(path: pathlib.Path, src: pathlib.Path) -> str:
    parts = path.parent.relative_to(src).parts
    return parts[0] if parts else "base"


def central_faults(src: pathlib.Path):
    """Lines "header: included" where a central header includes one of its sub-folders."""
    out = []
    for name in CENTRAL:
        path = src / name
        if not path.exists():
            out.append(f"{name}: missing")
            continue
        own = pathlib.PurePosixPath(name).parent
        for inc in INCLUDE.findall(path.read_text(encoding="utf-8")):
            parent = pathlib.PurePosixPath(inc).parent
            if parent != own and own in parent.parents:
                out.append(f"{name}: {inc}")
    return out


def battle_faults(src: pathlib.Path):
    """Lines "file:line" where code below the battle names the battle's record."""
    out = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".cpp", ".hpp", ".def"):
            continue
        if folder_of(path, src) in BATTLE_FOLDERS:
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            if BATTLE.search(LINE_COMMENT.sub("", line)):
                out.append(f"{path.relative_to(src)}:{number}")
    return out


def include_edges(src: pathlib.Path):
    """(from folder, to folder) -> list of "file: included" lines."""
    edges = collections.defaultdict(list)
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".cpp", ".hpp", ".def") or "py" in path.relative_to(src).parts[:1]:
            continue
        here = folder_of(path, src)
        for name in INCLUDE.findall(path.read_text(encoding="utf-8")):
            target = src / name
            if not target.exists():
                target = path.parent / name
            if not target.exists():
                continue  # generated or outside the engine
            there = folder_of(target.resolve(), src.resolve())
            if there != here:
                edges[(here, there)].append(f"{path.relative_to(src)}: {name}")
    return edges


def strongly_connected(nodes, succ):
    """Tarjan's components, each a sorted list, in a fixed order."""
    index, low, on_stack, stack, out = {}, {}, set(), [], []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on_stack.add(v)
        for w in sorted(succ[v]):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            comp = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                comp.append(w)
                if w == v:
                    break
            out.append(sorted(comp))

    for v in sorted(nodes):
        if v not in index:
            visit(v)
    return out


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--src", default=pathlib.Path(__file__).resolve().parent.parent / "src",
                        type=pathlib.Path)
    parser.add_argument("--graph", action="store_true", help="print every folder edge")
    args = parser.parse_args()

    edges = include_edges(args.src)
    succ = collections.defaultdict(set)
    nodes = set()
    for a, b in edges:
        succ[a].add(b)
        nodes.update((a, b))
    if args.graph:
        for (a, b), lines in sorted(edges.items()):
            print(f"{a} -> {b} ({len(lines)})")

    cycles = [c for c in strongly_connected(nodes, succ) if len(c) > 1]
    for comp in cycles:
        print("folders that include each other: " + ", ".join(comp), file=sys.stderr)
        members = set(comp)
        for (a, b), lines in sorted(edges.items()):
            if a in members and b in members:
                print(f"  {a} -> {b}: {lines[0]}" + (f" (+{len(lines) - 1})" if len(lines) > 1 else ""),
                      file=sys.stderr)
    central = central_faults(args.src)
    for line in central:
        print("central header includes its own stage: " + line, file=sys.stderr)
    battle = battle_faults(args.src)
    for line in battle:
        print("code below the battle names it: " + line, file=sys.stderr)
    return 1 if cycles or central or battle else 0


if __name__ == "__main__":
    sys.exit(main())
