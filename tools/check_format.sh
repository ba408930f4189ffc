#!/usr/bin/env bash
# Checks that C++ files are laid out as .clang-format says, without changing them.
#
#   tools/check_format.sh              every tracked C++ source and header of the tree
#   tools/check_format.sh FILE...      only the files named
#
# Exits 0 when every file is formatted, 1 naming each file clang-format would change, 2 when a
# named file is missing or clang-format cannot be found. The layout is tuned for clang-format 14;
# CLANG_FORMAT names another binary. Generated data tables (*.inc) are left as they are.
set -u

root=$(cd "$(dirname "$0")/.." && pwd)
style="$root/.clang-format"
formatter=${CLANG_FORMAT:-}
if [ -z "$formatter" ]; then
    for candidate in clang-format-14 clang-format; do
        if command -v "$candidate" >/dev/null 2>&1; then formatter=$candidate; break; fi
    done
fi
if [ -z "$formatter" ] || ! command -v "$formatter" >/dev/null 2>&1; then
    echo "check_format: clang-format not found (set CLANG_FORMAT)" >&2
    exit 2
fi

files=()
if [ $# -eq 0 ]; then
    while IFS= read -r -d '' name; do files+=("$root/$name"); done < <(
        git -C "$root" ls-files -z -- '*.h' '*.hpp' '*.cpp' '*.cc' '*.c')
else
    for name in "$@"; do
        if [ ! -f "$name" ]; then
            echo "check_format: no such file: $name" >&2
            exit 2
        fi
        files+=("$name")
    done
fi

unformatted=()
for file in "${files[@]}"; do
    if ! "$formatter" --style="file:$style" -- "$file" | cmp -s -- "$file" -; then
        unformatted+=("${file#"$root"/}")
    fi
done

if [ ${#unformatted[@]} -gt 0 ]; then
    echo "Not formatted as .clang-format says (${#unformatted[@]} of ${#files[@]} files):"
    printf '  %s\n' "${unformatted[@]}"
    exit 1
fi
exit 0
