"""The naming check on a small tree of its own, with the project's rule file: a header changed
inside a circle of includes has every source that reaches it checked again (and only those), run
after run; sources checked together report what each reports alone, also when two of them do not
compile as one."""
import json
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

TREE = pathlib.Path(__file__).resolve().parents[2]
CHECKER = TREE / "tools" / "check_naming.py"

# a.h and b.h include each other; c.h is reached from b.h only through the circle.
FILES = {
    "core/a.h": '#pragma once\n#include "core/b.h"\n#include "core/c.h"\n\nnamespace veltrane::core {\n'
                'inline int A() { return 1; }\n}\n',
    "core/b.h": '#pragma once\n#include "core/a.h"\n\nnamespace veltrane::core {\ninline int B() { return 2; }\n}\n',
    "core/c.h": "#pragma once\n\nnamespace veltrane::core {\ninline int g_counter = 0;\n}\n",
    "core/x.cpp": '#include "core/a.h"\n\nnamespace {\nint Helper() { return 1; }\n}  // namespace\n',
    "core/y.cpp": '#include "core/b.h"\n\nnamespace {\nint Helper() { return 2; }\n}  // namespace\n',
    "core/z.cpp": "namespace veltrane::core {\nint Z() { return 3; }\n}\n",
}


class NamingCheckTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.root = pathlib.Path(self.folder.name) / "tree"
        for name, text in FILES.items():
            self.write(name, text)
        shutil.copy(TREE / ".clang-tidy", self.root / ".clang-tidy")
        self.build = self.root / "build" / "gcc"
        self.build.mkdir(parents=True)
        self.cache = pathlib.Path(self.folder.name) / "cache"

    def tearDown(self):
        self.folder.cleanup()

    def write(self, name, text):
        (self.root / name).parent.mkdir(parents=True, exist_ok=True)
        (self.root / name).write_text(text)

    def commands(self, unity=None):
        """compile_commands.json for the sources, or for one unity file holding them."""
        files = ["core/x.cpp", "core/y.cpp", "core/z.cpp"]
        if unity:
            path = self.build / "Unity" / "unity_0_cxx.cxx"
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text("".join(f'#include "{self.root / f}"\n' for f in unity))
            files = [str(path)] + [f for f in files if f not in unity]
        entries = [{"directory": str(self.root), "file": f, "command": f"clang++ -std=c++20 -I{self.root} -c {f}"}
                   for f in files]
        (self.build / "compile_commands.json").write_text(json.dumps(entries))

    def run_check(self, *extra):
        done = subprocess.run([sys.executable, str(CHECKER), "--root", str(self.root), "--jobs", "2", *extra,
                               *[str(self.root / f) for f in ("core/x.cpp", "core/y.cpp", "core/z.cpp")]],
                              capture_output=True, text=True, env={"PATH": "/usr/bin:/bin",
                                                                   "VELTRANE_NAMING_CACHE": str(self.cache)})
        summary = re.search(r"\((\d+) sources unchanged since their last check, (\d+) checked\), (\d+) findings",
                            done.stdout)
        self.assertIsNotNone(summary, done.stdout + done.stderr)
        return done.returncode, [int(n) for n in summary.groups()], done.stdout

    def test_a_header_changed_inside_a_circle_has_its_includers_checked_again(self):
        self.commands()
        self.assertEqual(self.run_check("--batch", "1")[:2], (0, [0, 3, 0]))
        for _ in range(2):  # the keys are the same in every run
            self.assertEqual(self.run_check("--batch", "1")[:2], (0, [3, 0, 0]))
        self.write("core/c.h", "#pragma once\n\nnamespace veltrane::core {\ninline int gCounter = 0;\n}\n")
        status, counts, out = self.run_check("--batch", "1")
        self.assertEqual((status, counts), (1, [1, 2, 1]), out)
        self.assertIn("core/c.h:4:12: invalid case style for global variable 'gCounter'", out)
        # Each of the two is found from its own key, also when checked on its own.
        status, counts, out = self.run_check("--batch", "1")
        self.assertEqual((status, counts), (1, [3, 0, 1]), out)

    def test_sources_checked_together_report_what_they_report_alone(self):
        # x and y each define a file-local helper_name: together they do not compile, so their
        # unit is checked again in halves.
        for name in ("core/x.cpp", "core/y.cpp"):
            self.write(name, FILES[name].replace("int Helper()", "int helper_name()"))
        self.write("core/z.cpp", "namespace veltrane::core {\nint Z() { return 3; }\nint BadGlobal = 0;\n}\n")
        expected = ["core/x.cpp:4:5: invalid case style for function 'helper_name'",
                    "core/y.cpp:4:5: invalid case style for function 'helper_name'",
                    "core/z.cpp:3:5: invalid case style for global variable 'BadGlobal'"]
        for unity in (None, ["core/x.cpp", "core/z.cpp"]):
            for batch in ("1", "16"):
                with self.subTest(unity=unity, batch=batch):
                    shutil.rmtree(self.cache, ignore_errors=True)
                    self.commands(unity)
                    status, counts, out = self.run_check("--batch", batch)
                    self.assertEqual((status, counts), (1, [0, 3 if batch == "1" else counts[1], 3]), out)
                    self.assertEqual([line for line in out.splitlines() if not line.startswith("naming:")], expected)


if __name__ == "__main__":
    unittest.main()
