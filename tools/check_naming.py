#!/usr/bin/env python3
"""Checks the naming rule of .clang-tidy (readability-identifier-naming, nothing else) on every C++
source of the tree, headers through the sources that include them.

    python3 tools/check_naming.py [--build build/gcc] [--jobs N] [file.cpp...]

The compile flags come from the build's compile_commands.json: a source compiled inside a unity
file takes that unity file's flags. Sources are checked side by side, and each result is kept in a
cache (~/.cache/veltrane/naming, or $VELTRANE_NAMING_CACHE) under the hash of everything that
decides it: the source, every file of the tree it includes (followed through their includes), the
flags, the rule file and the clang-tidy version. A warm run therefore checks only what changed.
Prints each distinct finding once and exits 1 when there is any.
"""
import argparse
import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
AREAS = ("platform", "core", "kernels", "io", "xml", "graphics", "gui", "presets", "audio", "editors", "app",
         "tests", "bench", "fuzz", "tools")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
FINDING = re.compile(r"^(/[^:\n]+):(\d+):(\d+): (warning|error): (.*?)(?: \[([\w.,-]+)\])?$", re.M)
TIDY = "clang-tidy-14"


def tree_sources():
    out = subprocess.run(["git", "ls-files", "-z", "--", *[f"{a}/*.cpp" for a in AREAS]], cwd=ROOT,
                         capture_output=True, check=True).stdout.decode()
    return sorted(f for f in out.split("\0") if f)


def unity_members(path):
    try:
        with open(path, encoding="utf-8") as f:
            return re.findall(r'#include\s+"([^"]+)"', f.read())
    except OSError:
        return []


def source_flags(build):
    """Each source's flags, taken from compile_commands.json (unity files give theirs to their members)."""
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as f:
        entries = json.load(f)
    flags = {}
    for entry in entries:
        args = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
        kept, skip = [], False
        for arg in args[1:]:
            if skip:
                skip = False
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
        for member in members:
            member = os.path.realpath(member)
            if member.startswith(ROOT + os.sep):
                flags.setdefault(os.path.relpath(member, ROOT), kept)
    return flags


_closure = {}


def included_files(path):
    """The tree's files that `path` includes, followed through their own includes."""
    if path in _closure:
        return _closure[path]
    _closure[path] = set()
    found = set()
    try:
        with open(os.path.join(ROOT, path), encoding="utf-8", errors="replace") as f:
            text = f.read()
    except OSError:
        return found
    here = os.path.dirname(path)
    for name in INCLUDE.findall(text):
        for candidate in (os.path.normpath(os.path.join(here, name)), os.path.normpath(name)):
            if os.path.isfile(os.path.join(ROOT, candidate)):
                found.add(candidate)
                found |= included_files(candidate)
                break
    _closure[path] = found
    return found


def digest(source, flags, salt):
    h = hashlib.sha256(salt)
    # Paths inside the tree count relative to it, so a clone elsewhere shares the cache.
    h.update("\0".join(flags).replace(ROOT, "<tree>").encode())
    for path in [source] + sorted(included_files(source)):
        h.update(path.encode() + b"\0")
        with open(os.path.join(ROOT, path), "rb") as f:
            h.update(hashlib.sha256(f.read()).digest())
    return h.hexdigest()


def check(source, flags, cache, salt):
    key = digest(source, flags, salt)
    kept = os.path.join(cache, key[:2], key)
    if os.path.isfile(kept):
        with open(kept, encoding="utf-8") as f:
            return f.read(), True
    run = subprocess.run([TIDY, "--quiet", "-checks=-*,readability-identifier-naming", source, "--", *flags],
                         cwd=ROOT, capture_output=True, text=True)
    findings = []
    for m in FINDING.finditer(run.stdout):
        path, line, col, kind, text, check_name = m.groups()
        if kind == "warning" and check_name != "readability-identifier-naming":
            continue
        rel = os.path.relpath(path, ROOT)
        if rel.startswith(".."):
            continue
        findings.append(f"{rel}:{line}:{col}: {text}")
    if run.returncode != 0 and not findings:
        findings.append(f"{source}: clang-tidy failed: {run.stderr.strip().splitlines()[-1:] or run.returncode}")
    result = "\n".join(findings)
    if run.returncode == 0 or findings:
        os.makedirs(os.path.dirname(kept), exist_ok=True)
        with open(kept + ".tmp", "w", encoding="utf-8") as f:
            f.write(result)
        os.replace(kept + ".tmp", kept)
    return result, False


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "gcc"))
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("files", nargs="*")
    args = parser.parse_args()
    cache = os.environ.get("VELTRANE_NAMING_CACHE") or os.path.join(os.path.expanduser("~"), ".cache", "veltrane",
                                                                    "naming")
    version = subprocess.run([TIDY, "--version"], capture_output=True, text=True).stdout
    with open(os.path.join(ROOT, ".clang-tidy"), "rb") as f:
        salt = version.encode() + f.read()
    flags = source_flags(args.build)
    default = ["-I" + ROOT, "-std=c++20"]
    sources = [os.path.relpath(os.path.abspath(f), ROOT) for f in args.files] if args.files else tree_sources()
    findings, cached = set(), 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        jobs = [pool.submit(check, s, flags.get(s, default), cache, salt) for s in sources]
        for job in jobs:
            result, hit = job.result()
            cached += hit
            findings.update(line for line in result.splitlines() if line)
    for line in sorted(findings):
        print(line)
    print(f"naming: {len(sources)} sources ({cached} unchanged since their last check), "
          f"{len(findings)} findings")
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
