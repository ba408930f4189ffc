#!/usr/bin/env python3
"""Checks the layer map: every #include "<area>/..." must name the including area itself or an
area it links, as declared in the area's CMakeLists.txt

    veltrane_area(<name> DEPS <libs...> [PRIVATE <libs...>])

(followed transitively through the public DEPS of what it links). The tests in tests/<area>/ are
checked against their veltrane_test_area(<area> DEPS ...) call; bench/<area>/ and fuzz/<area>/ against
the area they link, and their helpers against the folder that holds them.
Only graphics and gui may link the display library.

Inside an area the sub-folders (rooms) follow the order of its veltrane_rooms(<area> <room>...)
call, lowest first, with "." naming the files directly in the area's folder: a file includes only
its own room and the rooms before it, and every room holding files is listed. An area with
sub-folders needs such a call. --map prints,
per area, the rooms, the arrows between them (with the number of includes), the arrows running
back up and the circles: of rooms, and of files inside one room (a header and its source count as
one; shown, not refused).

Exits 1 and names each undeclared or upward include, each include into a later room, each room
missing from its area's call, each area with sub-folders and no call, and each forbidden link. Run from anywhere:
python3 tools/check_layers.py [--map] [--root <tree>]"""
import argparse
import collections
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
    global ROOT
    parser = argparse.ArgumentParser(description="Checks the includes against the layer map.")
    parser.add_argument("--map", action="store_true", help="print the rooms of every area and their arrows")
    parser.add_argument("--root", type=pathlib.Path, default=ROOT, help="the tree to check")
    options = parser.parse_args()
    ROOT = options.root.resolve()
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
    maps = []
    for name, (folder, _, _) in sorted(areas.items(), key=lambda a: a[1][0]):
        rooms = read_rooms(folder, name)
        room_map, room_failures = check_rooms(name, folder, rooms, area_of)
        maps.append(room_map)
        failures.extend(room_failures)
    if options.map:
        print_map(maps)
    for failure in failures:
        print(failure)
    if failures:
        print(f"layer check: {len(failures)} place(s) break the layer map")
        return 1
    print(f"layer check: {len(areas)} areas, every include declared")
    return 0


def read_rooms(folder, area):
    """The area's declared rooms, lowest first, and the line of the call; None without a call."""
    cmake = ROOT / folder / "CMakeLists.txt"
    text = re.sub(r"#[^\n]*", lambda m: " " * len(m.group(0)), cmake.read_text())
    for m in re.finditer(r"veltrane_rooms\s*\(([^)]*)\)", text):
        args = m.group(1).split()
        if args and args[0] == area:
            return args[1:], text.count("\n", 0, m.start()) + 1
    return None


def room_of(folder, path):
    """The room of a path inside the area's folder: its first sub-folder, "." directly in it."""
    parts = path[len(folder) + 1:].split("/")
    return parts[0] if len(parts) > 1 else "."


def circles(edges):
    """The groups of nodes that reach each other (strongly connected, more than one node)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []
    for start in sorted(edges):
        if start in index:
            continue
        work = [(start, iter(sorted(edges.get(start, ()))))]
        index[start] = low[start] = len(index)
        stack.append(start)
        on_stack.add(start)
        while work:
            node, rest = work[-1]
            step = next(rest, None)
            if step is not None:
                if step not in index:
                    index[step] = low[step] = len(index)
                    stack.append(step)
                    on_stack.add(step)
                    work.append((step, iter(sorted(edges.get(step, ())))))
                elif step in on_stack:
                    low[node] = min(low[node], index[step])
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                group = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    group.append(member)
                    if member == node:
                        break
                if len(group) > 1:
                    found.append(sorted(group))
    return found


def check_rooms(name, folder, declared, area_of):
    """The area's structure map and the includes breaking its declared room order."""
    includes = []  # (file, line, from room, to room, from unit, to unit)
    present = set()
    for file in sorted((ROOT / folder).rglob("*")):
        rel = file.relative_to(ROOT).as_posix()
        if file.suffix not in SOURCES or area_of(rel) != name:
            continue
        room = room_of(folder, rel)
        present.add(room)
        for number, line in enumerate(file.read_text(errors="replace").splitlines(), 1):
            m = INCLUDE.match(line)
            if m and area_of(m.group(1)) == name:
                target = m.group(1)
                includes.append((rel, number, room, room_of(folder, target),
                                 rel.rsplit(".", 1)[0], target.rsplit(".", 1)[0]))
    arrows = collections.Counter((a, b) for _, _, a, b, _, _ in includes if a != b)
    room_edges = collections.defaultdict(set)
    for a, b in arrows:
        room_edges[a].add(b)
    room_circles = circles(room_edges)
    file_edges = collections.defaultdict(set)
    for _, _, a, b, u, v in includes:
        if a == b and u != v:
            file_edges[u].add(v)
    file_circles = circles(file_edges)
    failures = []
    if declared is None:
        order = None
        if present - {"."}:
            failures.append(f"{folder}/CMakeLists.txt: {name} has sub-folders and no veltrane_rooms call "
                            f"({len(room_circles)} circle(s) of rooms; --map shows its arrows)")
        back = []
    else:
        order, line = declared
        rank = {room: i for i, room in enumerate(order)}
        for room in sorted(present - set(order)):
            failures.append(f"{folder}/CMakeLists.txt:{line}: room \"{room}\" of {name} is not in its veltrane_rooms call")
        for rel, number, a, b, _, _ in includes:
            if a in rank and b in rank and rank[b] > rank[a]:
                failures.append(f"{rel}:{number}: include runs back up: {name}/{a} includes {name}/{b}, a later room")
        back = [(a, b) for a, b in arrows if a in rank and b in rank and rank[b] > rank[a]]
    rooms = order if order is not None else sorted(present)
    return ((name, rooms, order is not None, arrows, back, room_circles, file_circles), failures)


def print_map(maps):
    print("| area | rooms | arrows | arrows back up | circles of rooms | circles of files in a room |")
    print("|---|---|---|---|---|---|")
    for name, rooms, declared, arrows, back, room_circles, file_circles in maps:
        print(f"| {name} | {len(rooms)} | {len(arrows)} | {len(back) if declared else '-'} | "
              f"{len(room_circles)} | {len(file_circles)} |")
    for name, rooms, declared, arrows, back, room_circles, file_circles in maps:
        if len(rooms) < 2 and not arrows and not file_circles:
            continue
        print(f"\n{name}: rooms {' < '.join(rooms) if declared else ', '.join(rooms) + ' (no order declared)'}")
        for (a, b), count in sorted(arrows.items()):
            mark = "  (back up)" if (a, b) in back else ""
            print(f"  {a} -> {b}: {count}{mark}")
        for group in room_circles:
            print(f"  circle of rooms: {', '.join(group)}")
        for group in file_circles:
            print(f"  circle of files: {', '.join(group)}")


if __name__ == "__main__":
    sys.exit(main())
