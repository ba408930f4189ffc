#!/usr/bin/env python3
"""Rewrites include paths from the flat layout to the layout by concern.

Run from the project root after merging a branch that was written against the flat layout. It only
touches #include lines and CMake source names that name a moved file; running it twice changes
nothing. With --move it also moves the files themselves (used once, when the layout changed).
"""
import os
import re
import subprocess
import sys

GROUPS = {
    "core/text": "ystring base_letter utf8_codec number_text text_operations text_compare short_text "
                 "text_units format format_scanner text_searcher text_filter character_filter code_page_tables",
    "core/containers": "array byte_buffer inline_array hash_map hashed_name string_map scratch_pool",
    "core/threads": "lock thread task_scheduler",
    "core/events": "event event_queue caption_ref command",
    "core/time": "date_time",
    "io/streams": "stream memory_stream size_stream hex_text_stream console_stream file_stream mapped_file "
                  "hash_stream md5_transform",
    "io/compression": "zlib_stream bzip2_stream",
    "io/crypto": "big_integer block_cipher_stream blowfish_cipher blowfish_constants blowfish_stream ed25519 "
                 "sha512 sha512_constants public_key_stream stored_string",
    "io/files": "file file_copy_recursive file_delete file_enumerator file_operations native_path registry_key "
                "software system_folders system_failure",
    "io/net": "http_client download_state progress_display",
    "io/text": "variant",
    "xml/dom": "xml_node xml_attribute xml_attachment xml_iterators xml_names xml_query xml_tree_iterator locked_pool",
    "xml/text": "xml_parser xml_entity_table xml_tree_builder xml_writer text_writer",
    "xml/ybx": "ybx",
    "xml/resources": "resource_library",
    "xml/archive": "archive archive_definition archive_entry_stream archive_extractor archive_reader archive_writer "
                   "install_log preset_merge progress_reporter",
    "xml/module": "module library_subsystems data_paths embedded_pack",
}
EXTS = (".h", ".cpp", ".inc")


def build_map():
    moves = {}
    for folder, names in GROUPS.items():
        area = folder.split("/")[0]
        for name in names.split():
            for ext in EXTS:
                moves[f"{area}/{name}{ext}"] = f"{folder}/{name}{ext}"
    moves["io/codec.h"] = "io/text/text_codec.h"
    moves["io/codec.cpp"] = "io/text/text_codec.cpp"
    for name in ("kernel_dispatch.cpp", "kernel_pointer.h", "kernels.h", "kernels_generic.cpp",
                 "kernels_avx2.cpp", "kernels_avx512.cpp"):
        moves[f"audio/kernels/{name}"] = f"kernels/{name}"
    return moves


def test_moves(moves, files):
    """Tests follow their subject: tests/<area>/<name>_test.cpp goes beside the source's new folder."""
    by_stem = {}
    for old, new in moves.items():
        stem = os.path.splitext(os.path.basename(old))[0]
        by_stem.setdefault(old.split("/")[0] if not old.startswith("audio/") else "kernels", {})[stem] = new
    extra = {"codec": "io/text/text_codec.h", "scramble_bytes": "kernels/kernels.h"}
    result = {}
    for f in files:
        m = re.match(r"tests/(\w+)/([a-z0-9_]+?)(_threads)?_test\.cpp$", f)
        if not m:
            continue
        area, stem = m.group(1), m.group(2)
        target = by_stem.get(area, {}).get(stem) or extra.get(stem)
        if target is None:
            for candidate in (stem.replace("_operations", ""), stem.replace("_query", ""),
                              stem.replace("_stream", ""), stem + "_stream"):
                target = by_stem.get(area, {}).get(candidate)
                if target:
                    break
        if target is None:
            continue
        folder = os.path.dirname(target)
        result[f] = f"tests/{folder}/{os.path.basename(f)}"
    return result


def tracked_files():
    out = subprocess.run(["git", "ls-files"], capture_output=True, text=True, check=True).stdout
    return [f for f in out.splitlines() if os.path.isfile(f)]


INCLUDE = re.compile(r'^(\s*#\s*include\s*")([^"]+)(")', re.M)


def rewrite(path, moves):
    try:
        with open(path, encoding="utf-8") as f:
            text = f.read()
    except (UnicodeDecodeError, OSError):
        return False
    new = INCLUDE.sub(lambda m: m.group(1) + moves.get(m.group(2), m.group(2)) + m.group(3), text)
    if new != text:
        with open(path, "w", encoding="utf-8") as f:
            f.write(new)
        return True
    return False


def main():
    moves = build_map()
    files = tracked_files()
    untracked = subprocess.run(["git", "ls-files", "--others", "--exclude-standard"],
                               capture_output=True, text=True, check=True).stdout.splitlines()
    if "--move" in sys.argv:
        all_moves = {o: n for o, n in moves.items() if o in files}
        all_moves.update(test_moves(moves, files))
        for old, new in sorted(all_moves.items()):
            os.makedirs(os.path.dirname(new), exist_ok=True)
            subprocess.run(["git", "mv", old, new], check=True)
        files = tracked_files()
    include_moves = dict(moves)
    for old, new in test_moves(moves, files + untracked).items():
        include_moves[old] = new
    include_moves.update({
        "tests/io/http_test_util.h": "tests/io/net/http_test_util.h",
        "tests/io/file_test_util.h": "tests/io/files/file_test_util.h",
        "archive_test_util.h": "tests/xml/archive/archive_test_util.h",
        "tests/xml/archive_test_util.h": "tests/xml/archive/archive_test_util.h",
    })
    changed = 0
    for path in files + untracked:
        if path.endswith((".h", ".cpp", ".c", ".inc", ".cc")) and os.path.isfile(path):
            changed += rewrite(path, include_moves)
    print(f"rewrote includes in {changed} files")


if __name__ == "__main__":
    main()
