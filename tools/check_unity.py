#!/usr/bin/env python3
"""Checks that the areas' unity builds compile every source as it would compile alone.

The areas' libraries compile several sources in one translation unit (cmake/unity_alone.txt lists
the sources compiled alone). Two things of
one source can change what a later source of the same unit means without an error:
- a free function with the name of a free function of another source: a call of the later source
  may pick the earlier one, a better match, where alone it had its own;
- a using-directive at file scope (`using namespace x;` outside any function), which then holds
  for the sources after it.
Both are refused here unless the source is listed to be compiled alone: for each name, every source
that defines it but one must be listed. Exits 1 naming each source to list (or to rename in).
Run from anywhere: python3 tools/check_unity.py [--root <tree>]"""
import argparse
import collections
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
AREAS = ["platform", "core", "kernels", "io", "xml", "graphics", "gui", "presets", "audio", "editors", "app"]
# A definition of a free function at namespace scope: it starts at the line's first column (the
# tree's layout does not indent namespaces), perhaps behind an attribute ([[noreturn]]), names no
# class (no "::" before the name), and is not a declaration (a "{" follows before any ";").
DEFINITION = re.compile(r"^(?!return\b|else\b|case\b|using\b|typedef\b|namespace\b|template\b|#)"
                        r"(?:\[\[[\w:, ]+\]\]\s*)?(?:[\w:<>,*&\s]+?)\b([A-Za-z_]\w*)\s*\(")
# Every source outside the areas names the framework with `using namespace veltrane;`: the same
# directive in each changes nothing.
DIRECTIVE = re.compile(r"^using namespace (?!veltrane;)[\w:]+;")


def alone(list_file):
    path = ROOT / list_file
    if not path.exists():
        return set()
    return {line.strip() for line in path.read_text().splitlines() if line.strip() and not line.startswith("#")}


def free_functions(text):
    names = set()
    lines = text.splitlines()
    for i, line in enumerate(lines):
        m = DEFINITION.match(line)
        if not m or "::" in line[:m.start(1)] or line.startswith((" ", "\t", "}")):
            continue
        rest = "\n".join(lines[i:i + 6])
        brace, semi = rest.find("{"), rest.find(";")
        if brace != -1 and (semi == -1 or brace < semi):
            names.add(m.group(1))
    return names


def check(groups, listed):
    problems = []
    for group, files in sorted(groups.items()):
        owners = collections.defaultdict(list)
        for rel in files:
            text = (ROOT / rel).read_text(errors="replace")
            if rel not in listed and any(DIRECTIVE.match(line) for line in text.splitlines()):
                problems.append(f"{rel}: a using-directive at file scope; list it to be compiled alone")
            for name in free_functions(text):
                owners[name].append(rel)
        for name, places in sorted(owners.items()):
            batched = [p for p in places if p not in listed]
            for rel in batched[1:]:
                problems.append(f"{rel}: free function {name} also defined in {batched[0]}; list one of them to be "
                                f"compiled alone")
    return problems


def main():
    global ROOT
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", type=pathlib.Path, default=ROOT)
    ROOT = parser.parse_args().root.resolve()
    libraries = collections.defaultdict(list)
    for area in AREAS:
        for file in sorted((ROOT / area).rglob("*.cpp")):
            rel = file.relative_to(ROOT).as_posix()
            owner = area
            if rel.startswith("platform/display/"):
                owner = "display"
            libraries[owner].append(rel)
    problems = check(libraries, alone("cmake/unity_alone.txt"))
    for problem in problems:
        print(problem)
    if problems:
        print(f"unity check: {len(problems)} source(s) would change meaning in a unity build")
        return 1
    print("unity check: every source in a unity build means what it means alone")
    return 0


if __name__ == "__main__":
    sys.exit(main())
