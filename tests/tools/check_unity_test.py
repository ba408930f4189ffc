"""The unity-build check on small trees of its own: a free function defined in two sources of one
area, a using-directive at file scope, and the list of sources compiled alone."""
import pathlib
import subprocess
import sys
import tempfile
import unittest

CHECKER = pathlib.Path(__file__).resolve().parents[2] / "tools" / "check_unity.py"


def run(files):
    with tempfile.TemporaryDirectory() as folder:
        root = pathlib.Path(folder)
        for name, text in files.items():
            (root / name).parent.mkdir(parents=True, exist_ok=True)
            (root / name).write_text(text)
        done = subprocess.run([sys.executable, str(CHECKER), "--root", str(root)], capture_output=True, text=True)
        return done.returncode, done.stdout


A = "namespace {\n\nint Text(const int& node) {\n    return node;\n}\n\n}  // namespace\n"
B = "namespace {\n\nint Text(int& node) { return node + 1; }\n\nint Other(int n);\n}  // namespace\n"


class UnityCheckTest(unittest.TestCase):
    def test_cases(self):
        cases = [
            ("distinct names", {"core/a.cpp": A, "core/b.cpp": B.replace("Text", "Own")}, 0, []),
            ("one name in two sources", {"core/a.cpp": A, "core/b.cpp": B}, 1,
             ["core/b.cpp: free function Text also defined in core/a.cpp"]),
            ("one of them alone", {"core/a.cpp": A, "core/b.cpp": B, "cmake/unity_alone.txt": "# alone\ncore/b.cpp\n"},
             0, []),
            ("behind an attribute", {"core/a.cpp": A, "core/b.cpp": "[[noreturn]] void Text(int n) {\n    throw n;\n}\n"},
             1, ["core/b.cpp: free function Text also defined in core/a.cpp"]),
            ("the same name in two areas", {"core/a.cpp": A, "io/b.cpp": B}, 0, []),
            ("a declaration is no definition", {"core/a.cpp": A, "core/b.cpp": "int Text(int& node);\n"}, 0, []),
            ("members are no free functions", {"core/a.cpp": A, "core/b.cpp": "int Y::Text(int& n) {\n    return n;\n}\n"},
             0, []),
            ("a using-directive", {"gui/c.cpp": "using namespace style_attributes;\nint f() { return 1; }\n"}, 1,
             ["gui/c.cpp: a using-directive at file scope"]),
            ("the framework's own directive", {"gui/c.cpp": "using namespace veltrane;\n"}, 0, []),
        ]
        for label, files, code, lines in cases:
            with self.subTest(label):
                status, out = run(files)
                self.assertEqual(status, code, out)
                for line in lines:
                    self.assertIn(line, out)


if __name__ == "__main__":
    unittest.main()
