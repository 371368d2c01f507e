#!/usr/bin/env python3
"""Checks that no two source folders include each other, directly or through others.

Each folder under src/ is a node (the files directly in src/ are "base"); a quoted #include of a
file in another folder is an edge. A cycle of folders is reported with the includes that close
it, and the check fails. `--graph` prints every edge with its count of includes.
"""

import argparse
import collections
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def folder_of(path: pathlib.Path, src: pathlib.Path) -> str:
    rel = path.parent.relative_to(src).as_posix()
    return "base" if rel == "." else rel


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
    return 1 if cycles else 0


if __name__ == "__main__":
    sys.exit(main())
