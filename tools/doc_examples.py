#!/usr/bin/env python3
"""Turns the C++ examples of a design-record page into a source file, so the build compiles them.

    python3 tools/doc_examples.py <page.md> <output.cpp>

Every fenced block opened with ```cpp goes into the output in page order, each behind a #line
directive naming the page, so a compiler error points at the page's own line. The blocks of one
page make one translation unit: together they are a whole program. The output is rewritten only
when its text changes, so an edit elsewhere on the page compiles nothing again. A page without a
C++ block, or with a block left open, is an error (exit 1).
"""
import pathlib
import re
import sys

FENCE = re.compile(r"^```\s*(\S*)\s*$")


def blocks(lines):
    """(first line number, text) of each ```cpp block; raises ValueError for an open block."""
    found, current, start, language = [], None, 0, None
    for number, line in enumerate(lines, 1):
        fence = FENCE.match(line)
        if current is None:
            if fence:
                language, current, start = fence.group(1), [], number + 1
            continue
        if fence and not fence.group(1):
            if language == "cpp":
                found.append((start, "".join(current)))
            current = None
            continue
        current.append(line)
    if current is not None:
        raise ValueError(f"the block opened at line {start - 1} is never closed")
    return found


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    page, output = pathlib.Path(argv[1]), pathlib.Path(argv[2])
    try:
        examples = blocks(page.read_text(encoding="utf-8").splitlines(keepends=True))
    except ValueError as error:
        print(f"{page}: {error}", file=sys.stderr)
        return 1
    if not examples:
        print(f"{page}: no ```cpp block", file=sys.stderr)
        return 1
    text = f"// Made by tools/doc_examples.py from {page.name}: edit the page, not this file.\n"
    for start, code in examples:
        text += f'#line {start} "{page.as_posix()}"\n{code}'
    if not output.exists() or output.read_text(encoding="utf-8") != text:
        output.parent.mkdir(parents=True, exist_ok=True)
        output.write_text(text, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
