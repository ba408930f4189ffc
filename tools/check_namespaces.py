#!/usr/bin/env python3
"""Checks the namespace rule: no area declares a Y-name in the global namespace. Every header and
source of an area (the folders with a veltrane_area call) keeps its code inside a namespace
(`veltrane::inline <area>` for the Y-named areas, `veltrane::<area>` for the others); a line of
code at file scope that names a Y-name outside any namespace is refused. Forward declarations of a
C library's types and `extern "C"` names without the prefix stay allowed at file scope.

Exits 1 and names each such line. Run from anywhere:  python3 tools/check_namespaces.py [--root <tree>]"""
import argparse
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
SOURCES = (".h", ".cpp")
Y_NAME = re.compile(r"\bY[A-Z]\w*")


def code_only(text):
    """The text with comments, string and character literals blanked; newlines kept."""
    out = re.sub(r'R"([^()\\ ]{0,16})\(.*?\)\1"|//[^\n]*|/\*.*?\*/|"(\\.|[^"\\\n])*"|(?<![\w])\'(\\.|[^\'\\\n])*\'',
                 lambda m: re.sub(r"[^\n]", " ", m.group(0)), text, flags=re.S)
    return out


def global_lines(text):
    """(line number, line) of code at file scope, outside every brace."""
    depth = 0
    for number, line in enumerate(code_only(text).split("\n"), 1):
        stripped = line.strip()
        if depth == 0 and stripped and not stripped.startswith("#"):
            yield number, stripped
        depth += line.count("{") - line.count("}")


def areas(root):
    for cmake in sorted(root.glob("*/CMakeLists.txt")):
        if re.search(r"veltrane_area\s*\(", cmake.read_text()):
            yield cmake.parent


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--root", type=pathlib.Path, default=ROOT)
    args = parser.parse_args()
    faults = []
    for folder in areas(args.root):
        for path in sorted(folder.rglob("*")):
            if path.suffix not in SOURCES:
                continue
            for number, line in global_lines(path.read_text(encoding="utf-8")):
                if re.match(r"namespace\s+veltrane\b[\w:\s]*\{", line) or not Y_NAME.search(line):
                    continue
                faults.append("%s:%d: a Y-name at global scope: %s" % (path.relative_to(args.root), number, line))
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
