#!/usr/bin/env python3
"""Checks the naming rule of .clang-tidy (readability-identifier-naming, nothing else) on every C++
source of the tree, headers through the sources that include them.

    python3 tools/check_naming.py [--build build/gcc] [--jobs N] [--batch N] [--root TREE] [file.cpp...]

The compile flags come from the build's compile_commands.json: a source compiled inside a unity
file takes that unity file's flags. Parsing the headers is most of a check's time, so a target's
sources of one set of flags are checked together, up to --batch (16) in one translation unit: the
groups the build compiles as one unity file stay together, and a source the build compiles alone
joins a unit whose sources and headers define none of the names it and its headers define another
way; the one-source programs (the benchmarks, a tool) whose flags differ only in their -isystem
folders are checked together in the same way, each one's main under a name of its own. A unit that does not compile as one is checked again in two, the
sources that had errors apart from the others, down to single sources, whose errors are findings.
Units are checked side by side, and each result is kept in a cache ($VELTRANE_NAMING_CACHE, else
$XDG_CACHE_HOME/veltrane/naming, else ~/.cache/veltrane/naming) under the hash of everything that
decides it: its sources, every file of the tree they include (followed through their includes,
circles and all), the flags, the rule file, this script and the clang-tidy version. A warm run
therefore checks only the units whose files changed.
Prints each distinct finding once and exits 1 when there is any.
"""
import argparse
import concurrent.futures
import functools
import hashlib
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile
import threading

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
AREAS = ("platform", "core", "kernels", "io", "xml", "graphics", "gui", "presets", "audio", "editors", "app",
         "tests", "bench", "fuzz", "tools")
INCLUDE = re.compile(r'^\s*#\s*include\s*["<]([^">]+)[">]', re.M)
FINDING = re.compile(r"^(/[^:\n]+):(\d+):(\d+): (warning|error): (.*?)(?: \[([\w.,-]+)\])?$", re.M)
TIDY = "clang-tidy-14"
# A unit's result in the cache when it did not compile as one: its halves hold the findings.
SPLIT = "\0split"


def tree_sources():
    out = subprocess.run(["git", "ls-files", "-z", "--", *[f"{a}/*.cpp" for a in AREAS]], cwd=ROOT,
                         capture_output=True, check=True).stdout.decode()
    return sorted(f for f in out.split("\0") if f)


@functools.lru_cache(maxsize=None)
def read_text(path):
    try:
        with open(os.path.join(ROOT, path), encoding="utf-8", errors="replace") as f:
            return f.read()
    except OSError:
        return ""


def unity_members(path):
    try:
        with open(path, encoding="utf-8") as f:
            return re.findall(r'#include\s+"([^"]+)"', f.read())
    except OSError:
        return []


def source_flags(build):
    """Each source's flags and target, taken from compile_commands.json (unity files give theirs to
    their members), and the build's unity files as lists of their members, in order."""
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as f:
        entries = json.load(f)
    flags, targets, unity = {}, {}, []
    for entry in entries:
        args = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
        kept, skip, target = [], False, ""
        for arg in args[1:]:
            if skip:
                skip = False
                target = target or (re.findall(r"CMakeFiles/([^/]+)\.dir/", arg) or [""])[0]
                continue
            if arg in ("-o", "-c"):
                skip = True
                continue
            if arg == "-include":  # a precompiled header of g++'s, which clang cannot read
                skip = True
                continue
            if arg == "-Werror":  # the g++ stage's, for g++'s warnings; clang's own are not this check's
                continue
            if arg.startswith(("-Wno-subobject-linkage", "-Winvalid-pch", "-fvect-cost-model", "-fsanitize", "-fuse-ld")):
                continue
            kept.append(arg)
        source = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
        members = unity_members(source) if "/Unity/" in source else [source]
        tree_members = []
        for member in members:
            member = os.path.realpath(member)
            if member.startswith(ROOT + os.sep):
                rel = os.path.relpath(member, ROOT)
                flags.setdefault(rel, kept)
                targets.setdefault(rel, target)
                tree_members.append(rel)
        if "/Unity/" in source and tree_members:
            unity.append(tree_members)
    return flags, targets, unity


class Includes:
    """The tree's include graph: each file read once, and each file's closure (everything it
    includes, directly or through other files) found whole, also inside circles of includes."""

    def __init__(self):
        self.direct = {}
        self.closures = {}

    def _direct(self, path):
        if path not in self.direct:
            found = []
            try:
                with open(os.path.join(ROOT, path), encoding="utf-8", errors="replace") as f:
                    text = f.read()
            except OSError:
                text = ""
            here = os.path.dirname(path)
            for name in INCLUDE.findall(text):
                for candidate in (os.path.normpath(os.path.join(here, name)), os.path.normpath(name)):
                    if not candidate.startswith("..") and os.path.isfile(os.path.join(ROOT, candidate)):
                        found.append(candidate)
                        break
            self.direct[path] = found
        return self.direct[path]

    def closure(self, path):
        """Every tree file `path` includes, followed through their includes (not `path` itself
        unless a circle leads back to it). A walk of its own for each file: a closure taken from a
        file whose walk is still under way would miss what lies beyond the circle."""
        if path not in self.closures:
            seen, pending = set(), list(self._direct(path))
            while pending:
                name = pending.pop()
                if name not in seen:
                    seen.add(name)
                    pending.extend(self._direct(name))
            self.closures[path] = frozenset(seen)
        return self.closures[path]


# A unit of several sources names each fuzz target's entry points apart (they are one program each),
# and each program's main: Main_<n>, a form the rule lets pass.
ENTRY_POINTS = ("LLVMFuzzerTestOneInput", "LLVMFuzzerInitialize")
# A source with a main of its own (a benchmark, a tool) is a program of its own.
MAIN = re.compile(r"^\s*int\s+main\s*\(", re.M)


class Checker:
    def __init__(self, cache, salt, header_filter, includes, workdir):
        self.cache, self.salt, self.header_filter = cache, salt, header_filter
        self.includes, self.workdir = includes, workdir
        self.contents = {}
        self.checked = 0
        self.lock = threading.Lock()

    def prepare(self, sources):
        """Reads every file the sources reach, before the units run side by side: the keys are then
        made of what was read once, and are the same in every run."""
        for source in sources:
            for path in (source, *self.includes.closure(source)):
                if path not in self.contents:
                    with open(os.path.join(ROOT, path), "rb") as f:
                        self.contents[path] = hashlib.sha256(f.read()).digest()

    def key(self, sources, flags):
        """The hash of everything that decides a unit's result."""
        h = hashlib.sha256(self.salt)
        # Paths inside the tree count relative to it, so a clone elsewhere shares the cache.
        h.update("\0".join(flags).replace(ROOT, "<tree>").encode())
        h.update(b"\1" + "\0".join(sources).encode() + b"\1")
        files = set(sources)
        for source in sources:
            files |= self.includes.closure(source)
        for path in sorted(files):
            h.update(path.encode() + b"\0" + self.contents[path])
        return h.hexdigest()

    def run(self, sources, flags):
        """The unit's findings, and whether all of them came from the cache. A unit that does not
        compile as one is checked again in two: the sources that had errors, and the others (or
        its halves, when the errors name none or all of them); the cache keeps that split."""
        key = self.key(sources, flags)
        kept = os.path.join(self.cache, key[:2], key)
        result = None
        if os.path.isfile(kept):
            with open(kept, encoding="utf-8") as f:
                result = f.read()
        hit = result is not None
        if result is None:
            result, culprits = self._tidy(sources, flags)
            if result is None:
                bad = [s for s in sources if s in culprits]
                if not bad or len(bad) == len(sources):
                    bad = sources[len(sources) // 2:]
                result = SPLIT + json.dumps([[s for s in sources if s not in bad], bad])
            self._keep(kept, result)
        if result.startswith(SPLIT):
            found = []
            for part in json.loads(result[len(SPLIT):]):
                part_found, part_hit = self.run(part, flags)
                found.append(part_found)
                hit = hit and part_hit
            result = "\n".join(f for f in found if f)
        return result, hit

    def _keep(self, kept, result):
        os.makedirs(os.path.dirname(kept), exist_ok=True)
        with open(kept + ".tmp", "w", encoding="utf-8") as f:
            f.write(result)
        os.replace(kept + ".tmp", kept)

    def _tidy(self, sources, flags):
        """clang-tidy on the sources as one translation unit: the findings, or None and the sources
        that had errors when they do not compile as one (a single source's errors are findings)."""
        with self.lock:
            self.checked += len(sources)
        if len(sources) == 1:
            command = [TIDY, "--quiet", "-checks=-*,readability-identifier-naming", sources[0], "--", *flags]
        else:
            unit = os.path.join(self.workdir, hashlib.sha256("\0".join(sources).encode()).hexdigest() + ".cpp")
            with open(unit, "w", encoding="utf-8") as f:
                for index, source in enumerate(sources):
                    renamed = [(name, f"{name}_{index}") for name in ENTRY_POINTS]
                    if MAIN.search(read_text(source)):
                        renamed.append(("main", f"Main_{index}"))
                    f.write("".join(f"#define {name} {alias}\n" for name, alias in renamed))
                    f.write(f'#include "{os.path.join(ROOT, source)}"\n')
                    f.write("".join(f"#undef {name}\n" for name, _ in renamed))
            # Every error, so that every source that clashes with another is known at once.
            command = [TIDY, "--quiet", "-checks=-*,readability-identifier-naming",
                       "-header-filter=" + self.header_filter, unit, "--", *flags, "-ferror-limit=0"]
        run = subprocess.run(command, cwd=ROOT, capture_output=True, text=True)
        findings, culprits = [], set()
        for m in FINDING.finditer(run.stdout):
            path, line, col, kind, text, check_name = m.groups()
            if kind == "warning" and check_name != "readability-identifier-naming":
                continue
            rel = os.path.relpath(path, ROOT)
            if kind == "error":
                culprits.add(rel)
            if rel.startswith(".."):
                continue
            findings.append(f"{rel}:{line}:{col}: {text}")
        if len(sources) > 1 and (culprits or run.returncode != 0):
            return None, culprits
        if run.returncode != 0 and not findings:
            findings.append(f"{sources[0]}: clang-tidy failed: {run.stderr.strip().splitlines()[-1:] or run.returncode}")
        return "\n".join(findings), culprits


# What a source defines at file scope, in the tree's layout (namespaces are not indented): a type,
# an alias, a function, a variable, a macro. Two sources that define one name are not put in one
# unit. All-capital names are the test and benchmark macros' (TEST, BENCHMARK), not definitions.
FILE_SCOPE_NAMES = [
    re.compile(r"^(?:template\s*<[^>]*>\s*)?(?:struct|class|union|enum(?:\s+class)?)\s+(\w+)\b(?!\s*;)", re.M),
    re.compile(r"^using\s+(\w+)\s*=", re.M),
    re.compile(r"^(?!return\b|else\b|case\b|using\b|typedef\b|namespace\b|template\b|struct\b|class\b|union\b|"
               r"enum\b|friend\b|#|}|//|/\*)(?:[\w:<>,*&]+[ \t]+)+[*&]*(\w+)\s*(?:\(|=|\{|;|\[)", re.M),
    re.compile(r"^#\s*define\s+(\w+)", re.M),
]


@functools.lru_cache(maxsize=None)
def file_scope_names(source):
    text = read_text(source)
    names = set()
    for pattern in FILE_SCOPE_NAMES:
        names.update(n for n in pattern.findall(text) if not re.fullmatch(r"[A-Z][A-Z0-9_]*", n))
    return frozenset(names - set(ENTRY_POINTS) - {"main"})


def strip_system_folders(args):
    """The flags without their -isystem folders, and those folders."""
    kept, folders, pending = [], [], False
    for arg in args:
        if pending:
            folders.append(arg)
            pending = False
        elif arg == "-isystem":
            pending = True
        else:
            kept.append(arg)
    return kept, folders


# The X11 headers define common words as macros (None, Status, Bool): a source that reaches them
# goes last in its unit, and a unit holds one at most.
X11 = re.compile(r"^\s*#\s*include\s*<X11/", re.M)


@functools.lru_cache(maxsize=None)
def includes_x11(path):
    return X11.search(read_text(path)) is not None


def units_of(sources, flags, targets, unity, batch, includes):
    """The sources in units of at most `batch`, each of one target's sources (a program's or a
    library's, which the build links together): the groups the build compiles as one unity file
    stay together, and the sources it compiles alone join a unit that defines none of the names
    they define at file scope, nor one the unit's headers define that theirs do not (and the
    other way round), else they would clash. The programs of one source each (the
    benchmarks, a tool) count as one target when their flags differ in no more than the system
    folders they search (-isystem; the unit searches them all): they share most of their headers,
    which a unit parses once. Sources the build does not compile count by folder."""
    wanted = set(sources)
    groups = [[s for s in members if s in wanted] for members in unity]
    grouped = {s for g in groups for s in g}
    groups = [g for g in groups if g] + [[s] for s in sources if s not in grouped]
    by_target = {}
    for group in groups:
        first = group[0]
        target = targets.get(first) or os.path.dirname(first)
        flag_set = tuple(flags[first])
        if len(group) == 1 and first not in grouped and MAIN.search(read_text(first)):
            target = "\0programs"
            flag_set = tuple(strip_system_folders(flags[first])[0])
        by_target.setdefault((target, flag_set), []).append(group)

    def names_of(group):
        """What the group's sources define at file scope (and "\0X11" when they reach the X11
        headers), and what the tree headers they reach define (one source's headers are shared by
        the others, #pragma once, without a clash)."""
        own = set().union(*(file_scope_names(s) for s in group))
        reached = {}  # name: the headers that define it
        for source in group:
            for header in includes.closure(source):
                for name in file_scope_names(header):
                    reached.setdefault(name, set()).add(header)
        if any(includes_x11(f) for s in group for f in (s, *includes.closure(s))):
            own.add("\0X11")
        return own, reached

    def clash(unit, own, reached):  # unit: [names its sources define, {name: headers defining it}]
        """Whether the group would clash with the unit: a name both define in their sources, or
        one defines in a source and the other in a header the first does not reach (a source may
        define what its own headers declare), or both define in different headers."""
        names, headers_of = unit
        return bool(names & own or (names - headers_of.keys()) & reached.keys()
                    or (own - reached.keys()) & headers_of.keys()
                    or any(not headers_of[name] & headers for name, headers in reached.items() if name in headers_of))

    units = []
    for (target, flag_set), target_groups in sorted(by_target.items(), key=lambda item: min(item[1])[0]):
        # [sources, the X11 group's sources, names their sources define, {name: headers defining it}]
        open_units = []
        for group in sorted(target_groups, key=lambda g: (len(g) == 1, g)):
            own, reached = names_of(group)
            x11 = group if "\0X11" in own else []
            for unit in open_units:
                if len(unit[0]) + len(unit[1]) + len(group) <= batch and not clash(unit[2:], own, reached):
                    (unit[1] if x11 else unit[0]).extend(group)
                    unit[2] |= own
                    for name, headers in reached.items():
                        unit[3].setdefault(name, set()).update(headers)
                    break
            else:
                open_units.append([[] if x11 else list(group), list(x11), set(own), reached])
        for first, last, _, _ in open_units:
            members = first + last
            unit_flags = list(flag_set)
            if target == "\0programs":
                for source in members:
                    for folder in strip_system_folders(flags[source])[1]:
                        if folder not in unit_flags:
                            unit_flags += ["-isystem", folder]
            units.append((members, unit_flags))
    return units


def main():
    global ROOT
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=ROOT, help="the tree (its tests check small trees of their own)")
    parser.add_argument("--build", default=None, help="the build whose flags count (default: TREE/build/gcc)")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--batch", type=int, default=16, help="sources checked together at most (1: each alone)")
    parser.add_argument("files", nargs="*")
    args = parser.parse_args()
    ROOT = os.path.realpath(args.root)
    cache = os.environ.get("VELTRANE_NAMING_CACHE") or os.path.join(
        os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache"), "veltrane", "naming")
    version = subprocess.run([TIDY, "--version"], capture_output=True, text=True).stdout
    with open(os.path.join(ROOT, ".clang-tidy"), "rb") as f:
        rules = f.read()
    # The batch files' key changes with this script's way of checking too.
    with open(os.path.abspath(__file__), "rb") as f:
        salt = version.encode() + rules + hashlib.sha256(f.read()).digest()
    configured = re.search(rb"^HeaderFilterRegex:\s*'([^']*)'", rules, re.M)
    # In a unit of several sources all but the unit's own file are included ones: the sources too.
    header_filter = "(" + (configured.group(1).decode() if configured else "") + r")|\.cpp$"
    flags, targets, unity = source_flags(args.build or os.path.join(ROOT, "build", "gcc"))
    default = ["-I" + ROOT, "-std=c++20"]
    sources = [os.path.relpath(os.path.realpath(f), ROOT) for f in args.files] if args.files else tree_sources()
    for s in sources:
        flags.setdefault(s, default)
    includes = Includes()
    units = units_of(sources, flags, targets, unity, max(1, args.batch), includes)
    findings, cached = set(), 0
    with tempfile.TemporaryDirectory(prefix="veltrane-naming-") as workdir:
        checker = Checker(cache, salt, header_filter, includes, workdir)
        checker.prepare(sources)
        with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
            # The largest units first, so that the last ones to finish are short.
            jobs = [(unit, pool.submit(checker.run, *unit)) for unit in sorted(units, key=lambda u: -len(u[0]))]
            for unit, job in jobs:
                result, hit = job.result()
                cached += len(unit[0]) if hit else 0
                findings.update(line for line in result.splitlines() if line)
    for line in sorted(findings):
        print(line)
    print(f"naming: {len(sources)} sources in {len(units)} units ({cached} sources unchanged since their "
          f"last check, {checker.checked} checked), {len(findings)} findings")
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
