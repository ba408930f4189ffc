#!/usr/bin/env python3
"""Checks the namespace rule: no area declares a Y-name in the global namespace. Every header and
source of an area (the folders with a veltrane_area call) keeps its code inside a namespace
(`veltrane::inline <area>` for the Y-named areas, `veltrane::<area>` for the others); a line of
code at file scope that names a Y-name outside any namespace is refused. Forward declarations of a
C library's types and `extern "C"` names without the prefix stay allowed at file scope. Nor may an
area declare anything in a plain `namespace veltrane { ... }`: inside it only namespaces open (its
names belong to the area's own level).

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


def without_directives(code):
    """The code with preprocessor lines (and their continuations) blanked; newlines kept."""
    return re.sub(r"^[ \t]*#(?:[^\n]*\\\n)*[^\n]*", lambda m: re.sub(r"[^\n]", " ", m.group(0)), code, flags=re.M)


def plain_veltrane_lines(text):
    """(line number, statement) of each declaration made directly in a plain `namespace veltrane`
    block, the statement cut at its first line; a namespace opened inside it is no declaration."""
    code = without_directives(code_only(text))
    stack, start = [], None
    for i, c in enumerate(code):
        if c in "{;" and start is not None:
            head = code[start:i]
            if stack == ["veltrane"] and not re.fullmatch(r"\s*(inline\s+)?namespace\b[\w:\s]*", head):
                yield code.count("\n", 0, start) + 1, head.strip().split("\n")[0]
        if c == "{":
            m = re.fullmatch(r"\s*namespace\s+([\w:\s]+?)\s*", code[start:i]) if start is not None else None
            stack.append(re.sub(r"\s+", "", m.group(1)) if m else None)
            start = None
        elif c == "}":
            if stack:
                stack.pop()
            start = None
        elif c == ";":
            start = None
        elif start is None and not c.isspace():
            start = i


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
            text = path.read_text(encoding="utf-8")
            for number, line in global_lines(text):
                if re.match(r"namespace\s+veltrane\b[\w:\s]*\{", line) or not Y_NAME.search(line):
                    continue
                faults.append("%s:%d: a Y-name at global scope: %s" % (path.relative_to(args.root), number, line))
            for number, line in plain_veltrane_lines(text):
                faults.append("%s:%d: declared in plain veltrane, not in the area's namespace: %s"
                              % (path.relative_to(args.root), number, line))
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
