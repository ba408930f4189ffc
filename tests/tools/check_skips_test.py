"""The skip check on small run records of its own: allowed and other reasons, a skip without a
reason, cases inside one program, and tests ctest did not run for another cause."""
import pathlib
import subprocess
import sys
import tempfile
import unittest

CHECKER = pathlib.Path(__file__).resolve().parents[2] / "tools" / "check_skips.py"


def section(number, test, output):
    return (f"{number}/9 Testing: {test}\n{number}/9 Test: {test}\nOutput:\n"
            f"----------------------------------------------------------\n{output}<end of output>\n"
            "Test time =   0.00 sec\n----------------------------------------------------------\n")


def skipped(test, reason):
    lines = f"[ RUN      ] {test}\n/src/a_test.cpp:12: Skipped\n"
    if reason is not None:
        lines += reason + "\n"
    return lines + f"\n[  SKIPPED ] {test} (0 ms)\n"


def run(record, console=None):
    with tempfile.TemporaryDirectory() as folder:
        root = pathlib.Path(folder)
        (root / "Testing" / "Temporary").mkdir(parents=True)
        (root / "Testing" / "Temporary" / "LastTest.log").write_text(record)
        arguments = [sys.executable, str(CHECKER), str(root)]
        if console is not None:
            (root / "console.log").write_text(console)
            arguments.append(str(root / "console.log"))
        done = subprocess.run(arguments, capture_output=True, text=True)
        return done.returncode, done.stdout


class SkipCheckTest(unittest.TestCase):
    def test_cases(self):
        passed = section(1, "A.Runs", "[ RUN      ] A.Runs\n[       OK ] A.Runs (0 ms)\n")
        several = ("[ RUN      ] W.one\n[       OK ] W.one (1 ms)\n" + skipped("W.two", "not mended yet: a fault") +
                   "[  SKIPPED ] 1 test, listed below:\n[  SKIPPED ] W.two\n")
        cases = [
            ("nothing skipped", passed, None, 0, []),
            ("no display", passed + section(2, "X.Gl", skipped("X.Gl", "no display: Xvfb is not installed")), None,
             0, ["skipped: X.Gl: no display: Xvfb is not installed"]),
            ("no OpenGL context", section(1, "G.T", skipped("G.T", "no OpenGL context")), None, 0,
             ["skipped: G.T: no OpenGL context"]),
            ("another reason", section(1, "K.T", skipped("K.T", "the program was built with an update key")), None,
             1, ["NOT ALLOWED: K.T: the program was built with an update key"]),
            ("a look-alike", section(1, "K.T", skipped("K.T", "no displays were harmed")), None, 1,
             ["NOT ALLOWED: K.T: no displays were harmed"]),
            ("no reason", section(1, "K.T", skipped("K.T", None)), None, 1, ["NOT ALLOWED: K.T: (no reason given)"]),
            ("one case inside a program", section(1, "screens.headless", several), None, 1,
             ["NOT ALLOWED: W.two: not mended yet: a fault"]),
            ("disabled by ctest", passed, "The following tests did not run:\n\t  7 - D.T (Disabled)\n\n", 1,
             ["NOT ALLOWED: D.T: not run: Disabled"]),
            ("ctest's own skip line", section(1, "X.Gl", skipped("X.Gl", "no display")),
             "The following tests did not run:\n\t  1 - X.Gl (Skipped)\n", 0, ["skipped: X.Gl: no display"]),
        ]
        for name, record, console, code, lines in cases:
            with self.subTest(name):
                got_code, out = run(record, console)
                self.assertEqual(got_code, code, out)
                self.assertIn("allowed skip reasons: no display; no OpenGL context", out)
                listed = [line.strip() for line in out.splitlines()[1:]]
                self.assertEqual(listed, lines)


if __name__ == "__main__":
    unittest.main()
