"""The naming check on a small tree of its own, with the project's rule file: a header changed
inside a circle of includes has every source that reaches it checked again (and only those), run
after run; sources checked together report what each reports alone, also when two of them do not
compile as one; programs of one source each are checked together, their mains aside; sources whose
headers define one name two ways are not put together."""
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

    def targets(self, sources):
        """compile_commands.json for sources each of a target of its own: {source: extra flags}."""
        entries = [{"directory": str(self.root), "file": f,
                    "command": f"clang++ -std=c++20 -I{self.root} {extra} -o CMakeFiles/t{i}.dir/x.o -c {f}"}
                   for i, (f, extra) in enumerate(sources.items())]
        (self.build / "compile_commands.json").write_text(json.dumps(entries))

    def run_check(self, *extra, files=("core/x.cpp", "core/y.cpp", "core/z.cpp")):
        done = subprocess.run([sys.executable, str(CHECKER), "--root", str(self.root), "--jobs", "2", *extra,
                               *[str(self.root / f) for f in files]],
                              capture_output=True, text=True, env={"PATH": "/usr/bin:/bin",
                                                                   "VELTRANE_NAMING_CACHE": str(self.cache)})
        summary = re.search(r"in (\d+) units \((\d+) sources unchanged since their last check, (\d+) checked\), "
                            r"(\d+) findings", done.stdout)
        self.assertIsNotNone(summary, done.stdout + done.stderr)
        units, *counts = [int(n) for n in summary.groups()]
        self.units = units
        return done.returncode, counts, done.stdout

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

    def test_programs_of_one_source_are_checked_together_as_they_are_alone(self):
        # Two programs, one searching a system folder more; each reports its own finding, not
        # its main.
        self.write("bench/p1.cpp", '#include "core/a.h"\n\nint bad_global = 0;\n\n'
                                   "int main() { return veltrane::core::A() + bad_global; }\n")
        self.write("bench/p2.cpp", "namespace {\nint helper_name() { return 2; }\n}  // namespace\n\n"
                                   "int main(int argc, char**) { return argc + helper_name(); }\n")
        self.targets({"bench/p1.cpp": "", "bench/p2.cpp": "-isystem /usr/include/x86_64-linux-gnu"})
        expected = ["bench/p1.cpp:3:5: invalid case style for global variable 'bad_global'",
                    "bench/p2.cpp:2:5: invalid case style for function 'helper_name'"]
        for batch, units in (("1", 2), ("16", 1)):
            with self.subTest(batch=batch):
                shutil.rmtree(self.cache, ignore_errors=True)
                status, counts, out = self.run_check("--batch", batch, files=("bench/p1.cpp", "bench/p2.cpp"))
                self.assertEqual((status, counts, self.units), (1, [0, 2, 2], units), out)
                self.assertEqual([line for line in out.splitlines() if not line.startswith("naming:")], expected)

    def test_sources_whose_headers_define_a_name_two_ways_are_checked_apart(self):
        # As two fuzz targets' helpers may: each target compiles, the two together would not.
        self.write("fuzz/core/plain.h", "#pragma once\n\nusing Shape = int;\n")
        self.write("fuzz/core/drawn.h", "#pragma once\n\nclass Shape {};\n")
        self.write("fuzz/core/fuzz_plain.cpp", '#include "fuzz/core/plain.h"\n\nShape g_plain = 1;\n')
        self.write("fuzz/core/fuzz_drawn.cpp", '#include "fuzz/core/drawn.h"\n\nShape g_drawn;\n')
        (self.build / "compile_commands.json").write_text("[]")
        status, counts, out = self.run_check(files=("fuzz/core/fuzz_plain.cpp", "fuzz/core/fuzz_drawn.cpp"))
        # Two units, each checked once: no unit was tried whole and split.
        self.assertEqual((status, counts, self.units), (0, [0, 2, 0], 2), out)


if __name__ == "__main__":
    unittest.main()
