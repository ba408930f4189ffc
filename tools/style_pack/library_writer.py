"""The resource-library writer the build's resource generators share: YBX records of an index
tree and the library layout (int32 0, int32 index size, int32 data size, index, data)."""
import os
import struct


def ybx_value(value):
    if isinstance(value, int):
        for tag, fmt, bits in (("1", "<b", 8), ("2", "<h", 16), ("4", "<i", 32), ("8", "<q", 64)):
            if -(1 << (bits - 1)) <= value < (1 << (bits - 1)):
                return tag.encode() + struct.pack(fmt, value)
    text = str(value)
    if all(ord(c) <= 255 for c in text):
        return b"s" + text.encode("latin-1") + b"\0"
    data = text.encode("utf-8")
    return b"u" + struct.pack("<i", len(data)) + data


class Element:
    def __init__(self, tag, **attributes):
        self.name = tag
        self.attributes = list(attributes.items())
        self.children = []

    def add(self, tag, **attributes):
        child = Element(tag, **attributes)
        self.children.append(child)
        return child

    def records(self, depth=0):
        out = b"X" + self.name.encode("latin-1") + b"\0"
        for key, value in self.attributes:
            out += b"A" + key.encode("latin-1") + b"\0" + ybx_value(value)
        for child in self.children:
            out += child.records(depth + 1)
        return out + (b"~" if depth == 0 else b"/")


def ybx(root):
    return b"\0YBX" + root.records()


def library(index_bytes, data):
    return struct.pack("<iii", 0, len(index_bytes), len(data)) + index_bytes + data


def pack_resources(entries, share_equal=False):
    """Lays (id, bytes, compressed) entries out in one data block in order; with `share_equal` an
    entry whose bytes equal an earlier one's shares its window. Returns the data and the (id,
    offset, size, compressed) list."""
    data = b""
    listing = []
    seen = {}
    for rid, body, compressed in entries:
        if not share_equal or body not in seen:
            seen[body] = len(data)
            data += body
        listing.append((rid, seen[body], len(body), compressed))
    return data, listing


def resources_element(parent, listing, tag="resource{}"):
    """The "resources" index: one child per entry, named by `tag` with the id."""
    resources = parent.add("resources")
    for rid, offset, size, compressed in listing:
        attributes = {"id": rid, "offset": offset, "size": size}
        if compressed:
            attributes["compressed"] = 1
        resources.add(tag.format(rid), **attributes)
    return resources


def write_file(path, data):
    """Writes through a temporary file, so that an interrupted build leaves no half file."""
    with open(path + ".part", "wb") as f:
        f.write(data)
    os.replace(path + ".part", path)
