#!/usr/bin/env python3
"""Fails when a test of a ctest run did not run for a reason off the allowed list.

A skipped test is a test that did not run. Only a missing display or a missing OpenGL context
may excuse one, and its GTEST_SKIP() reason then starts with one of ALLOWED (alone, or followed by
": " and the detail). Reads the run's record, <build>/Testing/Temporary/LastTest.log: every gtest
case reported "[  SKIPPED ]" (also inside a program ctest runs as one test) with the reason gtest
printed before it. With the console log of the run given too, a test ctest lists under "The
following tests did not run" for any other cause (disabled, not found) fails as well.

    check_skips.py <build folder> [<ctest console log>]

Prints the allowed list, then every test that did not run with its reason; exits 1 when one of
them is not allowed.
"""
import pathlib
import re
import sys

ALLOWED = ("no display", "no OpenGL context")

SECTION = re.compile(r"^\d+/\d+ Testing: (.+)$")
SKIPPED_AT = re.compile(r"^.*:\d+: Skipped$")
SKIPPED_CASE = re.compile(r"^\[  SKIPPED \] (\S+) \(\d+ ms\)$")
NOT_RUN = re.compile(r"^\s*\d+ - (\S+) \((.+)\)$")


def allowed(reason):
    return any(reason == text or reason.startswith(text + ":") for text in ALLOWED)


def skipped_cases(record):
    """(test, reason) for every gtest case the record reports skipped."""
    found = []
    reason = None  # the lines after "<file>:<line>: Skipped", until a blank line
    collecting = False
    for line in record.splitlines():
        if SECTION.match(line):
            reason, collecting = None, False
            continue
        if SKIPPED_AT.match(line):
            reason, collecting = [], True
            continue
        if collecting:
            if line.strip() == "" or line.startswith("["):
                collecting = False
            else:
                reason.append(line.strip())
                continue
        case = SKIPPED_CASE.match(line)
        if case:
            found.append((case.group(1), " ".join(reason or [])))
            reason = None
    return found


def not_run(console):
    """(test, cause) for every test ctest lists as not run for a cause other than a skip."""
    found = []
    listing = False
    for line in console.splitlines():
        if line.startswith("The following tests did not run"):
            listing = True
            continue
        if listing:
            entry = NOT_RUN.match(line)
            if not entry:
                listing = False
                continue
            if entry.group(2) != "Skipped":
                found.append((entry.group(1), "not run: " + entry.group(2)))
    return found


def main(arguments):
    if not 1 <= len(arguments) <= 2:
        print("usage: check_skips.py <build folder> [<ctest console log>]", file=sys.stderr)
        return 2
    record_path = pathlib.Path(arguments[0]) / "Testing" / "Temporary" / "LastTest.log"
    record = record_path.read_text(errors="replace") if record_path.exists() else ""
    console = pathlib.Path(arguments[1]).read_text(errors="replace") if len(arguments) == 2 else ""
    print("   allowed skip reasons: " + "; ".join(ALLOWED))
    wrong = 0
    for test, reason in skipped_cases(record) + not_run(console):
        ok = allowed(reason)
        wrong += 0 if ok else 1
        print(f"   {'skipped' if ok else 'NOT ALLOWED'}: {test}: {reason or '(no reason given)'}")
    if wrong:
        print(f"   {wrong} test(s) did not run for a reason off the list", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
