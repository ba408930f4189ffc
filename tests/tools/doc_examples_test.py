"""The extraction of a page's C++ examples: only ```cpp blocks, in page order, each behind a #line
naming the page; other fences (mermaid, plain) are passed over whatever they hold; a page without
an example or with an open block fails; an unchanged output is left untouched."""
import os
import pathlib
import subprocess
import sys
import tempfile
import unittest

TOOL = pathlib.Path(__file__).resolve().parents[2] / "tools" / "doc_examples.py"

PAGE = """# area

```mermaid
flowchart BT
```

```
```cpp
int InAPlainBlock();
```

```cpp
int First() { return 1; }
```

Text between.

```cpp
int main() { return First() - 1; }
```
"""


def run(page_text, output=None):
    folder = tempfile.mkdtemp()
    page = pathlib.Path(folder) / "area.md"
    page.write_text(page_text)
    output = output or pathlib.Path(folder) / "out" / "area_example.cpp"
    done = subprocess.run([sys.executable, str(TOOL), str(page), str(output)], capture_output=True, text=True)
    return done, page, output


class DocExamplesTest(unittest.TestCase):
    def test_the_cpp_blocks_in_order_with_their_lines(self):
        done, page, output = run(PAGE)
        self.assertEqual(done.returncode, 0, done.stderr)
        lines = output.read_text().splitlines()
        self.assertEqual(lines[1:], [f'#line 13 "{page.as_posix()}"', "int First() { return 1; }",
                                     f'#line 19 "{page.as_posix()}"', "int main() { return First() - 1; }"])

    def test_pages_that_fail(self):
        for name, text, message in [("no example", "# area\n\n```mermaid\nx\n```\n", "no ```cpp block"),
                                    ("an open block", "```cpp\nint x;\n", "line 1 is never closed")]:
            with self.subTest(name):
                done, _, output = run(text)
                self.assertEqual(done.returncode, 1)
                self.assertIn(message, done.stderr)
                self.assertFalse(output.exists())

    def test_an_unchanged_output_keeps_its_time(self):
        done, page, output = run(PAGE)
        os.utime(output, (1000, 1000))
        again = subprocess.run([sys.executable, str(TOOL), str(page), str(output)], capture_output=True, text=True)
        self.assertEqual(again.returncode, 0)
        self.assertEqual(output.stat().st_mtime, 1000)


if __name__ == "__main__":
    unittest.main()
