"""The namespace check on small trees of its own: Y-names at file scope and names declared in a
plain `namespace veltrane` block are refused; the area's own namespace, nested namespaces and
forward declarations of C library types pass."""
import pathlib
import subprocess
import sys
import tempfile
import unittest

CHECKER = pathlib.Path(__file__).resolve().parents[2] / "tools" / "check_namespaces.py"


def run(source):
    with tempfile.TemporaryDirectory() as folder:
        root = pathlib.Path(folder)
        (root / "base").mkdir()
        (root / "base" / "CMakeLists.txt").write_text("veltrane_area(base DEPS)\n")
        (root / "base" / "a.h").write_text(source)
        done = subprocess.run([sys.executable, str(CHECKER), "--root", str(root)], capture_output=True, text=True)
        return done.returncode, done.stdout


class NamespaceRuleTest(unittest.TestCase):
    def test_declarations_against_the_rule(self):
        plain = "base/a.h:%d: declared in plain veltrane, not in the area's namespace: %s"
        cases = [
            ("the area's namespace", "namespace veltrane::base {\nclass Sample;\nvoid Load(Sample& s);\n}\n", 0, []),
            ("nested namespaces in a plain block",
             "namespace veltrane {\nnamespace base {\nclass Sample;\n}  // namespace base\n"
             "inline namespace gui {\nclass YLabel;\n}\n}  // namespace veltrane\n", 0, []),
            ("a C library's type and comments", "struct FT_FaceRec_;\nnamespace veltrane {\n// class YOld;\n"
             "namespace {\nint helper;\n}\n}\n", 0, []),
            ("a class in plain veltrane", "#pragma once\nnamespace veltrane {\n\nclass Sample {\n    int x;\n};\n}\n", 1,
             [plain % (4, "class Sample")]),
            ("a function and a constant",
             "namespace veltrane {\n#define X 1\nvoid Load(\n    int n) {}\ninline constexpr int kMax = 4;\n}\n", 1,
             [plain % (3, "void Load("), plain % (5, "inline constexpr int kMax = 4")]),
            ("one line", "namespace veltrane { class Sample; }\n", 1, [plain % (1, "class Sample")]),
            ("a Y-name at file scope", "class YSample;\n", 1, ["base/a.h:1: a Y-name at global scope: class YSample;"]),
        ]
        for label, source, code, lines in cases:
            with self.subTest(label):
                status, out = run(source)
                self.assertEqual(status, code, out)
                self.assertEqual(len(out.splitlines()), len(lines), out)
                for line in lines:
                    self.assertIn(line, out)


if __name__ == "__main__":
    unittest.main()
