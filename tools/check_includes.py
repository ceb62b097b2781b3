#!/usr/bin/env python3
"""Holds every #include "folder/..." to the dependencies its CMake target declares.

Usage: tools/check_includes.py [--build DIR] [--root DIR] [--table FILE] [--graph]

The targets, their sources and what each declares come from the table CMake writes at configure time
(<build>/ih_targets.txt, see ih_write_target_table in cmake/IronholdModule.cmake), so no dependency is
written twice; what this file keeps is the layer rules below. A header belongs to the module that compiles the .cpp of the same name beside
it, else to the module of its folder (the nearest folder up that has one). Then:

- a module's sources and headers include only itself and the modules in its DEPS;
- a test program also includes its module's DEPS, its TEST_DEPS and the shared test support
  (engine/testing); other code includes test support only by linking it (the counting allocator);
- a program (the game, a benchmark, a fuzz target) includes only the modules it links by name;
- engine modules stand on engine modules only, and only the desktop front end stands on engine/platform;
- services/ stands on the engine only; arcade/ on the engine, arcade/ and game/ only (the two older
  reaches into vehicle/ and ui/ named in ADMITTED stay until they are moved);
- the cycle of game folders (GAME_CYCLE) gains no edge, and only programs stand on arcade/main and app/.

Exit status 1 with one line per fault (file:line, the include and what is missing); 0 when clean.
--graph prints the modules' dependency graph instead, lowest first with its cycles, for the architecture
notes (docs/architecture.md, "Modules and dependencies").
"""

import argparse
import os
import re
import sys
from dataclasses import dataclass, field

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
HEADER_SUFFIXES = (".h", ".hpp", ".inl")
SOURCE_SUFFIXES = (".cpp", ".cc", ".c")
TEST_SUPPORT = "engine/testing"

# The desktop front end: the only modules that may stand on engine/platform.
FRONT_END = {"engine_platform", "engine_ui_imgui"}
# What the modules under a folder may stand on at all. The engine knows no game; the publisher layer is
# reached by the game, never the other way; the idle-arcade town shares only the money and Lazy of game/.
STANDS_ON = {
    "engine": ("engine",),
    "services": ("engine",),
    "arcade": ("engine", "arcade", "game"),
}
# The cycle of game folders as it stands (see the architecture notes): each stands on those listed and on no
# other of the five. It is not to grow; an edge that goes away should go from here too.
GAME_CYCLE = {
    "game": {"enemies", "game_ui", "vehicle"},
    "vehicle": {"enemies", "equipment", "game", "game_ui"},
    "equipment": {"enemies", "game", "vehicle"},
    "enemies": {"equipment", "game", "vehicle"},
    "game_ui": {"game", "vehicle"},
}
# The top of the game, which only the programs stand on.
TOP = ("arcade/main", "app")
# Reaches from arcade/ above game/ that predate the rule, each with what it is for. Nothing joins them.
ADMITTED = {
    ("arcade_main", "vehicle"): "the player's stick (JoystickBase)",
    ("arcade_main", "game_ui"): "the camera focus on new sites and the HUD's money anchor",
}


@dataclass
class Target:
    name: str
    kind: str  # module, part (a second module in a module's folder), library, program
    folder: str
    tests: str  # the module a test program tests, else ""
    declared: list
    others: list  # our non-module libraries it links (the counting allocator)
    sources: list
    allowed: set = field(default_factory=set)

    @property
    def is_module(self):
        return self.kind in ("module", "part")


def read_table(path):
    targets = {}
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line:
                continue
            parts = line.split("|")
            if len(parts) != 7:
                raise SystemExit(f"{path}:{number}: expected 7 fields separated by '|', got {len(parts)}")
            name, kind, folder, tests, declared, others, sources = parts
            split = lambda s: [x for x in s.split(";") if x]
            targets[name] = Target(name, kind, folder, tests, split(declared), split(others), split(sources))
    # An empty table would pass everything; it means the configure did not write it.
    if not any(t.is_module and t.sources for t in targets.values()):
        raise SystemExit(f"{path}: no module with sources; reconfigure (cmake --preset release)")
    return targets


def is_test_file(path):
    base = os.path.basename(path)
    return base.endswith("_test.cpp") or "/testing/" in f"/{path}" or path.startswith(TEST_SUPPORT + "/")


class Owners:
    """Which target provides a file of the tree."""

    def __init__(self, targets):
        self.by_source = {}
        self.by_folder = {}
        for t in targets.values():
            if t.kind == "program":
                continue
            for s in t.sources:
                if not is_test_file(s):
                    self.by_source.setdefault(s, t.name)
            if t.kind in ("module", "library"):
                self.by_folder.setdefault(t.folder, t.name)

    def of(self, path):
        stem, ext = os.path.splitext(path)
        if ext in HEADER_SUFFIXES:
            for suffix in SOURCE_SUFFIXES:
                if stem + suffix in self.by_source:
                    return self.by_source[stem + suffix]
        elif path in self.by_source:
            return self.by_source[path]
        folder = os.path.dirname(path)
        while folder:
            if folder in self.by_folder:
                return self.by_folder[folder]
            folder = os.path.dirname(folder)
        return None


def allowed_sets(targets):
    for t in targets.values():
        t.allowed = {t.name, *t.declared, *t.others}
        if t.tests and t.tests in targets:
            t.allowed |= set(targets[t.tests].declared)


def includes_of(root, path):
    try:
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if m:
                    yield number, m.group(1)
    except OSError as e:
        yield 0, f"<unreadable: {e.strerror}>"


def under(folder, *tops):
    return any(folder == top or folder.startswith(top + "/") for top in tops)


def cmake_file(t):
    return f"{t.folder}/CMakeLists.txt" if t.folder else "CMakeLists.txt"


def check(root, targets):
    allowed_sets(targets)
    owners = Owners(targets)
    faults = []

    # The files each target answers for: its compiled sources, and for libraries the headers of its folder.
    checked = {}
    for t in targets.values():
        for s in t.sources:
            checked.setdefault(s, set()).add(t.name)
    for dirpath, dirnames, filenames in os.walk(root):
        rel_dir = os.path.relpath(dirpath, root)
        if rel_dir == ".":
            dirnames[:] = [d for d in dirnames if d not in ("build", ".git", "assets")]
            continue
        for name in filenames:
            if not name.endswith(HEADER_SUFFIXES):
                continue
            path = os.path.join(rel_dir, name)
            owner = owners.of(path)
            if owner is None or owner not in targets:
                continue
            if is_test_file(path):
                # A fixture header answers to the test program of its folder's module.
                tests = [x.name for x in targets.values() if x.tests == owner]
                if tests:
                    checked.setdefault(path, set()).update(tests)
            else:
                checked.setdefault(path, set()).add(owner)

    for path in sorted(checked):
        for number, inc in includes_of(root, path):
            if number == 0:
                faults.append(f"{path}: {inc}")
                continue
            if "/" not in inc or not os.path.isfile(os.path.join(root, inc)):
                continue  # a neighbour by plain name, a system or generated header
            for name in sorted(checked[path]):
                t = targets[name]
                test_code = bool(t.tests) or is_test_file(path)
                provider = owners.of(inc)
                if inc.startswith(TEST_SUPPORT + "/"):
                    # Test support: any test may use it; anything else only by linking its library.
                    if not test_code and provider not in t.others:
                        faults.append(f"{path}:{number}: {t.name} is not test code but includes \"{inc}\"")
                    continue
                if provider is None or provider in t.allowed:
                    continue
                if provider not in targets or not targets[provider].is_module:
                    continue  # the programs' own headers (app/) are not modules anyone declares
                what = "TEST_DEPS" if test_code and t.tests else "DEPS"
                faults.append(f"{path}:{number}: includes \"{inc}\" of {provider}, which {t.name} does not "
                              f"declare (add it to {what} in {cmake_file(targets[t.tests] if t.tests else t)})")

    for t in targets.values():
        if not t.is_module:
            continue
        for dep in t.declared:
            d = targets.get(dep)
            if d is None:
                continue
            if dep == "engine_platform" and t.name not in FRONT_END:
                faults.append(f"{cmake_file(t)}: {t.name} may not stand on engine_platform, the desktop top "
                              f"layer; move what it needs below it")
            if dep in GAME_CYCLE and t.name in GAME_CYCLE and dep not in GAME_CYCLE[t.name]:
                faults.append(f"{cmake_file(t)}: {t.name} may not stand on {dep} as well: the cycle of game "
                              f"folders is not to grow (move what both need below them)")
            if under(d.folder, *TOP) and not under(t.folder, d.folder):
                faults.append(f"{cmake_file(t)}: {t.name} may not stand on {dep}: only the programs stand on "
                              f"{d.folder}/")
            for top, below in STANDS_ON.items():
                if not under(t.folder, top) or under(d.folder, *below) or (t.name, dep) in ADMITTED:
                    continue
                faults.append(f"{cmake_file(t)}: {t.name} may stand on {', '.join(b + '/' for b in below)} "
                              f"only, not on {dep} ({d.folder}/)")
    return faults


def cycles_and_order(nodes, edges):
    """Groups of modules that stand on each other (Tarjan), lowest group first."""
    index, low, stack, on_stack, groups = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on_stack.add(v)
        for w in edges[v]:
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                group.append(w)
                if w == v:
                    break
            groups.append(sorted(group))

    for v in sorted(nodes):
        if v not in index:
            visit(v)
    return groups  # Tarjan closes a group only after everything it stands on


def graph(targets):
    modules = {t.name: t for t in targets.values() if t.is_module}
    edges = {n: [d for d in t.declared if d in modules] for n, t in modules.items()}
    groups = cycles_and_order(modules, edges)
    group_of = {n: i for i, g in enumerate(groups) for n in g}
    # Each group one step above the highest it stands on; then by folder within a step.
    level = {}
    for i, g in enumerate(groups):
        level[i] = 1 + max((level[group_of[d]] for n in g for d in edges[n] if group_of[d] != i), default=-1)
    order = sorted(range(len(groups)), key=lambda i: (level[i], min(modules[n].folder for n in groups[i])))
    groups = [groups[i] for i in order]
    folder = lambda n: modules[n].folder + ("" if modules[n].kind == "module" else f" ({n})")

    def names(deps):
        engine = sorted(folder(d)[len("engine/"):] for d in deps if under(modules[d].folder, "engine"))
        rest = sorted(folder(d) for d in deps if not under(modules[d].folder, "engine"))
        parts = rest + ([f"engine/{{{','.join(engine)}}}" if len(engine) > 1 else f"engine/{engine[0]}"]
                        if engine else [])
        return " ".join(parts) or "-"

    def reach(start, avoid):
        seen, todo = set(), [start]
        while todo:
            v = todo.pop()
            for w in edges[v]:
                if w != avoid and w not in seen:
                    seen.add(w)
                    todo.append(w)
        return seen

    def shown(n):
        # A declared module another declared one already stands on adds nothing to the picture.
        # Modules of one cycle bring each other, so none of them leaves another out; and a module's own
        # cycle leaves nothing out, or a cycle's members would show nothing below it.
        deps = edges[n]
        reaches = {e: reach(e, n) for e in deps}
        return [d for d in deps
                if not any(d in reaches[e] for e in deps if group_of[e] not in (group_of[d], group_of[n]))]

    width = max(len(folder(n)) for n in modules) + 2
    lines = ["lowest first; a module stands on what it lists and all that stands under those (its CMake",
             "target's DEPS, leaving out what another of them already brings); <-> marks the other modules of",
             "its cycle that it declares"]
    for group in groups:
        for n in sorted(group, key=folder):
            inside = [d for d in edges[n] if d in group]
            outside = [d for d in shown(n) if d not in group]
            text = names(outside)
            if inside:
                text += "   <-> " + " ".join(sorted(folder(d) for d in inside))
            lines.append(f"{folder(n):<{width}}{text}")
        if len(group) > 1:
            lines.append(f"{'':<{width}}(one cycle: {', '.join(sorted(folder(n) for n in group))})")
    return lines


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.dirname(here), help="the source tree (default: this one)")
    parser.add_argument("--build", default=None, help="the build folder whose table to read (default: build/release)")
    parser.add_argument("--table", default=None, help="the target table itself")
    parser.add_argument("--graph", action="store_true", help="print the modules' dependency graph")
    args = parser.parse_args(argv)
    table = args.table or os.path.join(args.build or os.path.join(args.root, "build", "release"), "ih_targets.txt")
    if not os.path.isfile(table):
        print(f"check_includes: no target table at {table}; configure first (cmake --preset release)",
              file=sys.stderr)
        return 2
    targets = read_table(table)
    if args.graph:
        print("\n".join(graph(targets)))
        return 0
    faults = check(args.root, targets)
    for f in faults:
        print(f)
    if faults:
        print(f"check_includes: {len(faults)} problem(s): includes past what the CMake files declare, or "
              f"declarations past the layers", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
