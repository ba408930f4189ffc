#!/usr/bin/env python3
"""Checks that the kernels library keeps each build's vector code in its build.

Every function of the AVX2 and AVX-512 builds is in the namespace veltrane::kernels::avx2 or
::avx512, or is a template instantiated on that build's traits (so its name mentions the
namespace). Code outside them must run on any x86-64 processor: an inline function that the
builds share would be compiled once per build and the linker would keep one copy, possibly
AVX-512 code where the generic build runs. This disassembles the library (or object files) and
fails on
  - ymm, zmm or mask registers, or any VEX/EVEX-encoded instruction, outside both namespaces;
  - zmm, mask registers or the registers 16-31 in code of the AVX2 build only.

Usage: check_kernel_isa.py LIBRARY_OR_OBJECTS... [--objdump PROGRAM]
Exit status 0 when clean, 1 on findings (listed one per function), 2 on a usage or tool error.
"""

import re
import subprocess
import sys

FUNCTION = re.compile(r"^[0-9a-f]+ <(.+)>:$")
INSTRUCTION = re.compile(r"^\s*[0-9a-f]+:\s+([a-z][a-z0-9.]*)\s*(.*)$")
WIDE = re.compile(r"%(ymm|zmm)\d+|%k[0-7]\b")
AVX512_ONLY = re.compile(r"%zmm\d+|%k[0-7]\b|%[xy]mm(1[6-9]|2\d|3[01])\b")
AVX2_NAMESPACE = "veltrane::kernels::avx2::"
AVX512_NAMESPACE = "veltrane::kernels::avx512::"


def fault(name, mnemonic, operands):
    """What is wrong with one instruction of the function `name`, or None."""
    in_avx2 = AVX2_NAMESPACE in name
    in_avx512 = AVX512_NAMESPACE in name
    if in_avx512:
        return None
    if in_avx2:
        return "AVX-512 code in the AVX2 build" if AVX512_ONLY.search(operands) else None
    if WIDE.search(operands) or mnemonic.startswith("v"):
        return "AVX code outside the AVX builds"
    return None


def check(paths, objdump):
    try:
        listing = subprocess.run([objdump, "-d", "-C", "-w", "--no-show-raw-insn", *paths],
                                 check=True, capture_output=True, text=True).stdout
    except (OSError, subprocess.CalledProcessError) as error:
        print(f"check_kernel_isa: cannot disassemble: {error}", file=sys.stderr)
        sys.exit(2)
    findings = {}
    functions = 0
    name = None
    for line in listing.splitlines():
        header = FUNCTION.match(line)
        if header:
            name = header.group(1)
            functions += 1
            continue
        instruction = INSTRUCTION.match(line)
        if not instruction or name is None or name in findings:
            continue
        mnemonic, operands = instruction.groups()
        problem = fault(name, mnemonic, operands)
        if problem:
            findings[name] = f"{problem}: {mnemonic} {operands}".rstrip()
    if functions == 0:
        print("check_kernel_isa: no functions found in " + " ".join(paths), file=sys.stderr)
        sys.exit(2)
    for function, problem in sorted(findings.items()):
        print(f"{function}\n    {problem}")
    print(f"check_kernel_isa: {functions} functions, {len(findings)} with vector code outside their build")
    return 1 if findings else 0


def main(argv):
    objdump = "objdump"
    paths = []
    args = iter(argv)
    for arg in args:
        if arg == "--objdump":
            objdump = next(args, None)
            if objdump is None:
                break
        elif arg.startswith("-"):
            objdump = None
            break
        else:
            paths.append(arg)
    if not paths or objdump is None:
        print(__doc__.strip().splitlines()[-2], file=sys.stderr)
        return 2
    return check(paths, objdump)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
