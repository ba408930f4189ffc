#!/usr/bin/env bash
# Checks that C++ files are laid out as .clang-format says, without changing them.
#
#   tools/check_format.sh              every tracked C++ source and header of the tree
#   tools/check_format.sh FILE...      only the files named
#
# Files are formatted on every processor at once, and a file once found formatted is not formatted
# again while its content, the formatter and the style stay the same (see the cache below).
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

# A file already found formatted under this formatter and this style is not formatted again: its
# content's digest is kept in a cache folder (~/.cache/veltrane/format, or $VELTRANE_FORMAT_CACHE)
# under the digest of the formatter's version and the style. The rest are formatted on every
# processor at once.
cache_root=${VELTRANE_FORMAT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/veltrane/format}
style_key=$( { "$formatter" --version; cat -- "$style"; } | sha256sum | cut -c1-32)
cache="$cache_root/$style_key"
mkdir -p -- "$cache" 2>/dev/null || cache=""

pending=()
pending_keys=()
if [ -n "$cache" ]; then
    while read -r key name; do
        name=${name#\*}
        [ -e "$cache/$key" ] || { pending+=("$name"); pending_keys+=("$key"); }
    done < <(printf '%s\0' "${files[@]}" | xargs -0 sha256sum --)
else
    pending=("${files[@]}")
fi

unformatted=()
if [ ${#pending[@]} -gt 0 ]; then
    # Each worker names every file it checked: "ok" when clang-format leaves it as it is.
    mapfile -t results < <(printf '%s\0' "${pending[@]}" | xargs -0 -n 16 -P "$(nproc)" sh -c '
        formatter=$1 style=$2; shift 2
        for file; do
            if "$formatter" --style="file:$style" -- "$file" | cmp -s -- "$file" -; then
                printf "ok %s\n" "$file"
            else
                printf "changed %s\n" "$file"
            fi
        done' sh "$formatter" "$style")
    declare -A key_of=()
    for i in "${!pending[@]}"; do key_of[${pending[$i]}]=${pending_keys[$i]:-}; done
    for line in "${results[@]}"; do
        file=${line#* }
        case $line in
            ok\ *) [ -z "$cache" ] || [ -z "${key_of[$file]:-}" ] || : >"$cache/${key_of[$file]}" ;;
            *) unformatted+=("${file#"$root"/}") ;;
        esac
    done
fi

if [ ${#unformatted[@]} -gt 0 ]; then
    echo "Not formatted as .clang-format says (${#unformatted[@]} of ${#files[@]} files):"
    printf '  %s\n' "${unformatted[@]}" | sort
    exit 1
fi
exit 0
