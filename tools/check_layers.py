#!/usr/bin/env python3
"""Checks the layer map: every #include "<area>/..." must name the including area itself or an
area it links, as declared in the area's CMakeLists.txt

    veltrane_area(<name> DEPS <libs...> [PRIVATE <libs...>])

(followed transitively through the public DEPS of what it links). The tests in tests/<area>/ are
checked against their veltrane_test_area(<area> DEPS ...) call; bench/<area>/ and fuzz/<area>/ against
the area they link, and their helpers against the folder that holds them.
Only graphics and gui may link the display library. Exits 1 and names each undeclared or upward
include and each forbidden link. Run from anywhere: python3 tools/check_layers.py"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
SOURCES = (".h", ".hpp", ".cpp", ".c", ".S")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
# Libraries only some areas may declare: the display libraries stay out of core's and io's links.
RESTRICTED = {"display": {"graphics", "gui"}}


def calls(text, function):
    """The argument lists of every call of `function` in a CMake text, comments removed."""
    text = re.sub(r"#[^\n]*", "", text)
    return [m.group(1).split() for m in re.finditer(function + r"\s*\(([^)]*)\)", text)]


def libraries(args):
    """Splits the words after the name into public and private area names."""
    public, private, into = set(), set(), None
    for word in args[1:]:
        if word in ("DEPS", "PRIVATE"):
            into = public if word == "DEPS" else private
        elif into is not None and word.startswith("veltrane_"):
            into.add(word[len("veltrane_"):])
    return public, private


def read_areas():
    areas = {}  # name -> (folder, public, private)
    for cmake in sorted(ROOT.glob("**/CMakeLists.txt")):
        rel = cmake.parent.relative_to(ROOT)
        if rel.parts and rel.parts[0] in ("build", "tests", "bench", "fuzz", "tools"):
            continue
        for args in calls(cmake.read_text(), "veltrane_area"):
            public, private = libraries(args)
            areas[args[0]] = (rel.as_posix(), public, private)
    return areas


def reachable(areas, start, private=False):
    """Areas whose headers code that links `start` may include (public dependencies followed);
    with private, every area below `start`."""
    seen, todo = set(), list(start)
    while todo:
        name = todo.pop()
        if name in seen or name not in areas:
            continue
        seen.add(name)
        todo.extend(areas[name][1])
        if private:
            todo.extend(areas[name][2])
    return seen


def main():
    areas = read_areas()
    folders = sorted(((f, n) for n, (f, _, _) in areas.items()), key=lambda p: -len(p[0]))

    def area_of(path):
        for folder, name in folders:
            if path == folder or path.startswith(folder + "/"):
                return name
        return None

    allowed = {}  # a top folder of the tree -> (label, areas it may include)
    for name, (folder, public, private) in areas.items():
        allowed[folder] = (name, {name} | reachable(areas, public | private))
    for cmake in sorted(ROOT.glob("tests/*/CMakeLists.txt")):
        for args in calls(cmake.read_text(), "veltrane_test_area"):
            public, private = libraries(args)
            allowed[cmake.parent.relative_to(ROOT).as_posix()] = ("tests of " + args[0], reachable(areas, public | private))
    # bench/<area>/ and fuzz/<area>/ link their area alone; their top folders hold helpers of no area.
    for folder in ("bench", "fuzz"):
        allowed[folder] = (folder, set())
        for name, (area_folder, _, _) in areas.items():
            room = folder + "/" + area_folder.split("/")[0]
            allowed[room] = (room, allowed.get(room, (room, set()))[1] | reachable(areas, {name}))
    owners = sorted(allowed, key=lambda f: -len(f))

    failures = []
    for name, (folder, public, private) in sorted(areas.items()):
        for used in sorted((public | private) & set(RESTRICTED)):
            if name not in RESTRICTED[used]:
                failures.append(f"{folder}/CMakeLists.txt: {name} links {used}, which only "
                                f"{' and '.join(sorted(RESTRICTED[used]))} may link")
    for file in sorted(ROOT.rglob("*")):
        rel = file.relative_to(ROOT).as_posix()
        if file.suffix not in SOURCES or rel.startswith("build/"):
            continue
        owner = next((f for f in owners if rel.startswith(f + "/")), None)
        if owner is None:
            continue
        label, may = allowed[owner]
        own_folder = owner.split("/")[0] + "/"  # tests/, bench/, fuzz/ keep their own helpers
        in_tests = owner not in (a[0] for a in areas.values())
        for number, line in enumerate(file.read_text(errors="replace").splitlines(), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            target = m.group(1)
            # The test support's neutral flat style also serves the benchmarks that paint plainly.
            if in_tests and target.startswith((own_folder, "tools/test_server/", "tools/demo/", "tests/support/flat_style.h")):
                helper = "/".join(target.split("/")[:2])
                if own_folder in ("bench/", "fuzz/") and helper in allowed and allowed[helper][0] != label \
                        and not allowed[helper][1] <= may:
                    failures.append(f"{rel}:{number}: {label} includes \"{target}\", a helper of {helper}")
                continue
            used = area_of(target)
            if used is None:
                if target.split("/")[0] in ("tests", "tools", "bench", "fuzz"):
                    failures.append(f"{rel}:{number}: {label} includes \"{target}\", which no area holds")
                continue
            if used in may:
                continue
            upward = label in reachable(areas, {used}, private=True)
            kind = "upward" if upward else "undeclared"
            failures.append(f"{rel}:{number}: {kind} include: {label} includes \"{target}\" of {used}")
    for failure in failures:
        print(failure)
    if failures:
        print(f"layer check: {len(failures)} place(s) break the layer map")
        return 1
    print(f"layer check: {len(areas)} areas, every include declared")
    return 0


if __name__ == "__main__":
    sys.exit(main())
