"""The layer check on small trees of its own: the room order of an area, files directly in the
area's folder, an area without an order (refused), and the structure map."""
import pathlib
import subprocess
import sys
import tempfile
import textwrap
import unittest

CHECKER = pathlib.Path(__file__).resolve().parents[2] / "tools" / "check_layers.py"


def write_tree(root, files):
    for name, text in files.items():
        path = root / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(textwrap.dedent(text))


def run(files, *options):
    with tempfile.TemporaryDirectory() as folder:
        root = pathlib.Path(folder)
        write_tree(root, files)
        done = subprocess.run([sys.executable, str(CHECKER), "--root", str(root), *options],
                              capture_output=True, text=True)
        return done.returncode, done.stdout


# The base area: rooms low < mid, then the files directly in its folder.
BASE = {
    "base/CMakeLists.txt": "veltrane_area(base DEPS)\nveltrane_rooms(base low mid .)  # lowest first\n",
    "base/low/a.h": '#pragma once\n',
    "base/mid/b.h": '#include "base/low/a.h"\n',
    "base/entry.h": '#include "base/mid/b.h"\n',
}


class RoomOrderTest(unittest.TestCase):
    def test_includes_against_the_declared_order(self):
        cases = [
            ("ordered", {}, 0, []),
            ("lower room includes a later one", {"base/low/c.cpp": '#include "base/low/a.h"\n#include "base/mid/b.h"\n'},
             1, ["base/low/c.cpp:2: include runs back up: base/low includes base/mid, a later room"]),
            ("folder files are the top room", {"base/mid/d.cpp": '#include "base/entry.h"\n'},
             1, ["base/mid/d.cpp:1: include runs back up: base/mid includes base/., a later room"]),
            ("a room the call leaves out", {"base/extra/e.h": '#include "base/low/a.h"\n'},
             1, ['base/CMakeLists.txt:2: room "extra" of base is not in its veltrane_rooms call']),
            ("a commented-out call is no order",
             {"base/CMakeLists.txt": "veltrane_area(base DEPS)\n# veltrane_rooms(base low mid .)\n"},
             1, ["base/CMakeLists.txt: base has sub-folders and no veltrane_rooms call"]),
        ]
        for label, changes, code, lines in cases:
            with self.subTest(label):
                status, out = run({**BASE, **changes})
                self.assertEqual(status, code, out)
                for line in lines:
                    self.assertIn(line, out)
                if code == 0:
                    self.assertNotIn("runs back up", out)

    def test_an_area_without_an_order_is_refused_and_its_map_shows_the_circles(self):
        tree = {
            "top/CMakeLists.txt": "veltrane_area(top DEPS veltrane_base)\n",
            "top/one/p.h": '#include "top/two/q.h"\n',
            "top/two/q.h": '#pragma once\n',
            "top/two/q.cpp": '#include "top/one/p.h"\n#include "top/two/r.h"\n',
            "top/two/r.h": '#pragma once\n',
            "top/two/r.cpp": '#include "top/two/q.h"\n#include "base/low/a.h"\n',
        }
        status, out = run({**BASE, **tree}, "--map")
        self.assertEqual(status, 1, out)
        self.assertIn("top/CMakeLists.txt: top has sub-folders and no veltrane_rooms call "
                      "(1 circle(s) of rooms", out)
        self.assertIn("| base | 3 | 2 | 0 | 0 | 0 |", out)
        self.assertIn("| top | 2 | 2 | - | 1 | 1 |", out)
        self.assertIn("circle of rooms: one, two", out)
        self.assertIn("circle of files: top/two/q, top/two/r", out)
        self.assertIn("base: rooms low < mid < .", out)

    def test_an_include_back_up_is_marked_in_the_map(self):
        status, out = run({**BASE, "base/low/c.h": '#include "base/mid/b.h"\n'}, "--map")
        self.assertEqual(status, 1)
        self.assertIn("low -> mid: 1  (back up)", out)
        self.assertIn("| base | 3 | 3 | 1 | 1 | 0 |", out)


if __name__ == "__main__":
    unittest.main()
