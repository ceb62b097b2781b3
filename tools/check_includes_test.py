#!/usr/bin/env python3
"""The include check on a small tree of its own: each case breaks one rule and must be named."""

import io
import os
import sys
import tempfile
import unittest
from contextlib import redirect_stderr, redirect_stdout

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_includes  # noqa: E402

# A layer of three engine modules, a front end, a game folder, an arcade folder above it, and a car.
FILES = {
    "engine/base/Thing.h": "#pragma once\n#include <vector>\n",
    "engine/base/Thing.cpp": '#include "engine/base/Thing.h"\n',
    "engine/base/testing/BaseFixture.h": '#include "engine/base/Thing.h"\n',
    "engine/base/base_test.cpp": '#include "engine/base/testing/BaseFixture.h"\n#include "engine/testing/Alloc.h"\n',
    "engine/testing/Alloc.h": "#pragma once\n",
    "engine/testing/Alloc.cpp": '#include "engine/testing/Alloc.h"\n',
    "engine/mid/Mid.h": '#pragma once\n#include "engine/base/Thing.h"\n#include "engine/mid/Missing.h"\n',
    "engine/mid/Mid.cpp": '#include "engine/mid/Mid.h"\n#include "Mid.h"\n',
    "engine/front/Window.h": '#pragma once\n#include "engine/mid/Mid.h"\n',
    "engine/front/Window.cpp": '#include "engine/front/Window.h"\n',
    "game/Game.h": '#pragma once\n#include "engine/mid/Mid.h"\n',
    "game/Game.cpp": '#include "game/Game.h"\n',
    # The module's own DEPS (engine_mid) come with it; engine_platform is the test's own.
    "game/game_test.cpp": '#include "game/Game.h"\n#include "engine/mid/Mid.h"\n#include "engine/front/Window.h"\n',
    "vehicle/Car.h": "#pragma once\n",
    "vehicle/Car.cpp": '#include "vehicle/Car.h"\n',
    "arcade/Town.cpp": '#include "game/Game.h"\n',
    "app/Main.cpp": '#include "game/Game.h"\n#include "app/Runner.h"\n',
    "app/Runner.h": "#pragma once\n",
}

# name|kind|folder|tests|declared|others|sources, as CMake writes it.
TABLE = [
    "ih_alloc|library|engine/testing||||engine/testing/Alloc.cpp",
    "engine_base|module|engine/base||||engine/base/Thing.cpp",
    "engine_base_tests|program|engine/base|engine_base|engine_base|ih_alloc|engine/base/base_test.cpp",
    "engine_mid|module|engine/mid||engine_base||engine/mid/Mid.cpp",
    "engine_platform|module|engine/front||engine_mid||engine/front/Window.cpp",
    "game|module|game||engine_mid||game/Game.cpp",
    "game_tests|program|game|game|game;engine_platform||game/game_test.cpp",
    "vehicle|module|vehicle||||vehicle/Car.cpp",
    "arcade|module|arcade||game;engine_mid||arcade/Town.cpp",
    "ironhold|program|app||game||app/Main.cpp",
]


def write_tree(root, files, table):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)
    table_path = os.path.join(root, "targets.txt")
    with open(table_path, "w", encoding="utf-8") as f:
        f.write("\n".join(table) + "\n")
    return table_path


def run(files=None, table=None, extra_args=()):
    merged = dict(FILES)
    merged.update(files or {})
    with tempfile.TemporaryDirectory() as root:
        table_path = write_tree(root, merged, table if table is not None else TABLE)
        out, err = io.StringIO(), io.StringIO()
        with redirect_stdout(out), redirect_stderr(err):
            code = check_includes.main(["--root", root, "--table", table_path, *extra_args])
        return code, out.getvalue().splitlines()


def replace_row(name, row):
    return [row if r.split("|")[0] == name else r for r in TABLE]


class CheckIncludesTest(unittest.TestCase):
    def test_the_tree_as_declared_passes(self):
        code, lines = run()
        self.assertEqual(lines, [])
        self.assertEqual(code, 0)

    def test_each_broken_rule_is_named_with_its_file_line_and_fix(self):
        cases = [
            # (what breaks, files changed, table, a fault line must contain)
            ("a source includes a module it does not declare",
             {"engine/mid/Mid.cpp": '#include "engine/mid/Mid.h"\n#include "engine/front/Window.h"\n'}, TABLE,
             'engine/mid/Mid.cpp:2: includes "engine/front/Window.h" of engine_platform, which engine_mid does not '
             "declare (add it to DEPS in engine/mid/CMakeLists.txt)"),
            ("a header no one compiles answers to its folder's module",
             {"engine/mid/Extra.h": '#pragma once\n#include "game/Game.h"\n'}, TABLE,
             'engine/mid/Extra.h:2: includes "game/Game.h" of game, which engine_mid does not declare'),
            ("a fixture header answers to its module's tests",
             {"engine/base/testing/BaseFixture.h": '#include "vehicle/Car.h"\n'}, TABLE,
             'engine/base/testing/BaseFixture.h:1: includes "vehicle/Car.h" of vehicle, which engine_base_tests '
             "does not declare (add it to TEST_DEPS in engine/base/CMakeLists.txt)"),
            ("what only the tests declare is not the library's",
             {"game/Game.cpp": '#include "game/Game.h"\n#include "engine/front/Window.h"\n'}, TABLE,
             'game/Game.cpp:2: includes "engine/front/Window.h" of engine_platform, which game does not declare'),
            ("a library includes test support",
             {"game/Game.cpp": '#include "engine/testing/Alloc.h"\n'}, TABLE,
             'game/Game.cpp:1: game is not test code but includes "engine/testing/Alloc.h"'),
            ("a program includes past what it links by name",
             {"app/Main.cpp": '#include "vehicle/Car.h"\n'}, TABLE,
             'app/Main.cpp:1: includes "vehicle/Car.h" of vehicle, which ironhold does not declare'),
            ("an engine module stands on a game folder", {},
             replace_row("engine_mid", "engine_mid|module|engine/mid||engine_base;game||engine/mid/Mid.cpp"),
             "engine/mid/CMakeLists.txt: engine_mid may stand on engine/ only, not on game (game/)"),
            ("an engine module below the front end stands on it", {},
             replace_row("engine_mid", "engine_mid|module|engine/mid||engine_base;engine_platform||engine/mid/Mid.cpp"),
             "engine/mid/CMakeLists.txt: engine_mid may not stand on engine_platform"),
            ("arcade reaches above game/", {},
             replace_row("arcade", "arcade|module|arcade||game;vehicle||arcade/Town.cpp"),
             "arcade/CMakeLists.txt: arcade may stand on engine/, arcade/, game/ only, not on vehicle"),
        ]
        for what, files, table, expected in cases:
            with self.subTest(what):
                code, lines = run(files, table)
                self.assertEqual(code, 1, lines)
                self.assertTrue(any(expected in line for line in lines), "\n".join(lines))

    def test_the_cycle_of_game_folders_gains_no_edge_and_nothing_stands_on_the_top(self):
        saved = check_includes.GAME_CYCLE
        check_includes.GAME_CYCLE = {"game": set(), "vehicle": {"game"}}
        self.addCleanup(setattr, check_includes, "GAME_CYCLE", saved)
        self.assertEqual(run(table=replace_row("vehicle", "vehicle|module|vehicle||game||vehicle/Car.cpp")), (0, []))
        cases = [
            ("a new edge in the cycle", replace_row("game", "game|module|game||engine_mid;vehicle||game/Game.cpp"),
             "game/CMakeLists.txt: game may not stand on vehicle as well: the cycle of game folders is not to grow"),
            ("a module on the top", TABLE + ["app_lib|module|app/lib||||", "rogue|module|rogue||app_lib||"],
             "rogue/CMakeLists.txt: rogue may not stand on app_lib: only the programs stand on app/lib/"),
        ]
        for what, table, expected in cases:
            with self.subTest(what):
                code, lines = run(table=table)
                self.assertEqual(code, 1, lines)
                self.assertTrue(any(expected in line for line in lines), "\n".join(lines))

    def test_the_graph_draws_each_module_above_what_it_stands_on_and_names_its_cycles(self):
        table = TABLE + ["car_parts|module|vehicle/parts||vehicle;engine_mid||",
                         "vehicle|module|vehicle||car_parts;engine_base;engine_mid||vehicle/Car.cpp"]
        table = [r for r in table if r != "vehicle|module|vehicle||||vehicle/Car.cpp"]
        code, lines = run(table=table, extra_args=["--graph"])
        self.assertEqual(code, 0)
        rows = [line.split() for line in lines[3:]]
        first = {row[0]: i for i, row in reversed(list(enumerate(rows)))}
        self.assertEqual(rows[first["engine/mid"]], ["engine/mid", "engine/base"])
        self.assertLess(first["engine/mid"], first["game"])
        self.assertLess(first["game"], first["arcade"])
        # engine/base comes with engine/mid, so the car's line leaves it out.
        self.assertEqual(rows[first["vehicle"]], ["vehicle", "engine/mid", "<->", "vehicle/parts"])
        self.assertIn("(one cycle: vehicle, vehicle/parts)", "\n".join(lines))

    def test_without_a_table_it_says_to_configure_first(self):
        with tempfile.TemporaryDirectory() as root:
            err = io.StringIO()
            with redirect_stderr(err):
                code = check_includes.main(["--root", root])
        self.assertEqual(code, 2)
        self.assertIn("configure first", err.getvalue())

    def test_a_malformed_or_empty_table_is_an_error_not_a_pass(self):
        for what, table, expected in [
            ("a short line", TABLE + ["half|a|row"], "targets.txt:11: expected 7 fields"),
            ("no modules", [r for r in TABLE if "|module|" not in r], "targets.txt: no module with sources"),
        ]:
            with self.subTest(what):
                with self.assertRaises(SystemExit) as raised:
                    run(table=table)
                self.assertIn(expected, str(raised.exception))


if __name__ == "__main__":
    unittest.main()
