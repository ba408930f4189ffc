#!/usr/bin/env python3
"""Builds the resource pack that is linked into the program.

The pack is a resource library holding one uncompressed resource "ystyle", itself a resource
library: a zlib-compressed YBX index (the style definition and the list of its resources) and a
data block with the style's images (32-bit TGA, the three check-box pictures "MASK" streams, each
zlib-compressed as the index says) and its three fonts (TrueType, stored as they are). The images are drawn here; the fonts come from
Debian's fonts-roboto-unhinted (Apache-2.0, see fonts-roboto-unhinted.copyright beside this file).

usage: make_style_pack.py OUTPUT [FONT_FOLDER]
"""
import math
import os
import sys
import zlib

sys.dont_write_bytecode = True  # the build leaves nothing in the source tree
from drawing import Image  # noqa: E402
from library_writer import Element, library, pack_resources, resources_element, write_file, ybx  # noqa: E402

FONT_FOLDER = "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF"
FONTS = {
    "fontRobotoLight": "Roboto-Light.ttf",
    "fontRobotoRegular": "Roboto-Regular.ttf",
    "fontRobotoItalic": "Roboto-Italic.ttf",
}

# Colours of the first style: a dark grey face with a blue accent.
FACE = (58, 62, 68, 255)
FACE_LIGHT = (86, 92, 101, 255)
FACE_DARK = (36, 39, 43, 255)
EDGE = (24, 26, 29, 255)
ACCENT = (64, 156, 255, 255)
TEXT = (232, 235, 240, 255)
WHITE = (255, 255, 255, 255)


def icon(colour, symbol):
    img = Image(32, 32)
    img.circle(16, 16, 15, colour)
    if symbol == "yes":
        img.line(9, 16.5, 14, 22, 3.2, WHITE)
        img.line(14, 22, 23, 10, 3.2, WHITE)
    elif symbol == "no":
        img.line(10, 10, 22, 22, 3.2, WHITE)
        img.line(22, 10, 10, 22, 3.2, WHITE)
    elif symbol == "notice":
        img.circle(16, 9.5, 2, WHITE)
        img.line(16, 14, 16, 24, 3.4, WHITE)
    elif symbol == "question":
        img.ring(16, 12, 6.5, 3.5, WHITE, 5.2, 2 * math.pi)
        img.ring(16, 12, 6.5, 3.5, WHITE, 0, 2.4)
        img.line(17.5, 17, 16, 19.5, 3.0, WHITE)
        img.circle(16, 24, 1.9, WHITE)
    elif symbol == "exclamation":
        img.line(16, 8, 16, 19, 3.4, WHITE)
        img.circle(16, 24, 2, WHITE)
    return img


def check_box(state):
    img = Image(16, 16)
    img.round_rect(0.5, 0.5, 15.5, 15.5, 3, EDGE)
    img.round_rect(1.5, 1.5, 14.5, 14.5, 2.2, FACE_LIGHT if state != "grayed" else FACE)
    if state == "on":
        img.line(4, 8.5, 7, 11.5, 2.2, ACCENT)
        img.line(7, 11.5, 12, 4.5, 2.2, ACCENT)
    elif state == "grayed":
        img.round_rect(4.5, 4.5, 11.5, 11.5, 1.5, (128, 132, 138, 255))
    return img


def panel(width, height, caption):
    img = Image(width, height)
    img.round_rect(0, 0, width, height, 5, EDGE)
    img.round_rect(1, 1, width - 1, height - 1, 4, FACE)
    img.gradient_rect(1, 1, width - 1, caption, 0, FACE_LIGHT, FACE)
    return img


def button(pressed):
    img = Image(48, 24)
    img.round_rect(0, 0, 48, 24, 5, EDGE)
    top, bottom = (FACE_DARK, FACE) if pressed else (FACE_LIGHT, FACE)
    img.gradient_rect(1, 1, 47, 23, 4, top, bottom)
    return img


def radio(on):
    img = Image(16, 16)
    img.circle(8, 8, 7.5, EDGE)
    img.circle(8, 8, 6.5, FACE_LIGHT)
    if on:
        img.circle(8, 8, 3.5, ACCENT)
    return img


def bar(width, height, colour, radius):
    img = Image(width, height)
    img.round_rect(0, 0, width, height, radius, EDGE)
    img.round_rect(1, 1, width - 1, height - 1, max(0, radius - 1), colour)
    return img


def knob(size, part, in_display):
    img = Image(size, size)
    c = size / 2.0
    body = FACE_DARK if in_display else FACE
    if part == "image":
        img.circle(c, c, c * 0.78, EDGE)
        img.circle(c, c, c * 0.74, body)
        img.line(c, c, c, c * 0.35, max(2, size / 16), TEXT)
    elif part == "arc":
        img.ring(c, c, c * 0.98, c * 0.86, ACCENT, 0, 2 * math.pi)
    else:
        img.ring(c, c, c * 0.98, c * 0.86, FACE_DARK if not in_display else EDGE, 0, 2 * math.pi)
    return img


def splitter(vertical):
    img = Image(6 if vertical else 24, 24 if vertical else 6)
    for i in range(3):
        if vertical:
            img.circle(3, 6 + 6 * i, 1.2, FACE_LIGHT)
        else:
            img.circle(6 + 6 * i, 3, 1.2, FACE_LIGHT)
    return img


def images():
    out = [
        ("bitmapyes", icon((46, 164, 79, 255), "yes")),
        ("bitmapno", icon((207, 58, 58, 255), "no")),
        ("bitmapnotice", icon(ACCENT, "notice")),
        ("bitmapquestion", icon(ACCENT, "question")),
        ("bitmapexclamation", icon((230, 160, 30, 255), "exclamation")),
        ("controlcheckboxoff", check_box("off")),
        ("controlcheckboxon", check_box("on")),
        ("controlcheckboxgrayed", check_box("grayed")),
    ]
    fonts_at = len(out)
    out += [
        ("windowimagenormal", panel(64, 64, 24)),
        ("panelsmallcaptionnormal", panel(48, 32, 14)),
        ("panelnormalcaptionnormal", panel(48, 40, 18)),
        ("panellargecaptionnormal", panel(48, 48, 24)),
        ("displayimagenormal", bar(32, 32, FACE_DARK, 3)),
        ("menuimagenormal", bar(32, 32, FACE, 2)),
        ("buttonimagenormal", button(False)),
        ("buttonimageclicked", button(True)),
        ("checkboxonnormal", check_box("on")),
        ("checkboxoffnormal", check_box("off")),
        ("radiobuttononnormal", radio(True)),
        ("radiobuttonoffnormal", radio(False)),
        ("trackerimagenormal", bar(64, 8, FACE_DARK, 4)),
        ("trackerselectornormal", bar(64, 8, ACCENT, 4)),
        ("trackervaluebuttonnormal", bar(40, 18, FACE_LIGHT, 4)),
        ("trackerpointernormal", bar(10, 16, TEXT, 3)),
        ("vtrackerimagenormal", bar(8, 64, FACE_DARK, 4)),
        ("vtrackerselectornormal", bar(8, 64, ACCENT, 4)),
        ("vtrackerpointernormal", bar(16, 10, TEXT, 3)),
    ]
    for prefix, size in (("knob", 48), ("rotator", 32)):
        for in_display in (False, True):
            middle = "indisplay" if in_display else ""
            for part in ("image", "imagearc", "imagebackground"):
                out.append((prefix + middle + part + "normal", knob(size, part[5:] or "image", in_display)))
    out += [
        ("vscrollbarlocatornormal", bar(10, 40, FACE_LIGHT, 5)),
        ("hscrollbarlocatornormal", bar(40, 10, FACE_LIGHT, 5)),
        ("splittervimagenormal", splitter(True)),
        ("splitterhimagenormal", splitter(False)),
    ]
    return out, fonts_at


FONT_SIZES = (("normal", 13, 0, 0), ("bold", 13, 1, 0), ("italic", 13, 0, 1), ("small", 10, 0, 0),
              ("large1", 16, 0, 0), ("large2", 20, 0, 0), ("large3", 26, 0, 0))


def style_definition(resources):
    """The root in the style base's vocabulary: the five main colours, the fonts (Roboto, else the
    pack's own files), the standard colours and state alphas, and the text shadows by content."""
    root = Element("ystyle", name="Tarnival", MainColor0="3A3E44", MainColor1="24272B", MainColor2="E8EBF0",
                   MainColor3="409CFF", MainColor4="000000A0", NoColor2ForTextAndShapes=0)
    fonts = root.add("fonts")
    for name, height, bold, italic in FONT_SIZES:
        font_id = "fontRobotoItalic" if italic else "fontRobotoRegular"
        element = fonts.add(name, height=height, id=font_id, bold=bold, italic=italic)
        element.add("face", name="Roboto")
    root.add("colors", red="CF3A3A", green="2EA44F", blue="409CFF", disabledalpha="0.45")
    rendering = root.add("contentrendering")
    for kind in ("window", "panel", "button", "captionbutton"):
        rendering.add(kind, textshadowalpha=96)
    textured_elements(root)
    resources_element(root, resources)
    return root


def state_set(parent, name, corner=0, states=None, **attributes):
    """A set of state images: {state: resource id}, each image nine-sliced with the corner."""
    element = parent.add(name, **attributes)
    for state, rid in (states or {}).items():
        element.add(state).add("image", id=rid, hcorner=corner, vcorner=corner)
    return element


def textured_elements(root):
    """The textured style's elements over the pack's images: panels, buttons, check marks,
    trackers, knobs, scroll bars, the splitter grips and the list check icons."""
    for name, rid, corner in (("window", "windowimagenormal", 8), ("panel", "panelnormalcaptionnormal", 6),
                              ("display", "displayimagenormal", 4), ("menu", "menuimagenormal", 4),
                              ("edit", "displayimagenormal", 4)):
        state_set(root.add(name), "image", corner, {"normal": rid})
    root.add("control")
    button = root.add("button", contentmovex=1, contentmovey=1)
    state_set(button, "image", 6, {"normal": "buttonimagenormal", "clicked": "buttonimageclicked"})
    for name in ("checkbox", "radiobutton"):
        element = root.add(name)
        state_set(element, "on", 0, {"normal": name + "onnormal"})
        state_set(element, "off", 0, {"normal": name + "offnormal"})
    for name, parts in (("tracker", ("image", "selector", "valuebutton", "pointer")),
                        ("vtracker", ("image", "selector", "pointer"))):
        element = root.add(name)
        for part in parts:
            state_set(element, part, 3, {"normal": name + part + "normal"})
    for name in ("knob", "rotator"):
        for middle, variant in (("", name), ("indisplay", name + "indisplay")):
            element = root.add(variant, hasarc=1, hasbackground=1)
            for part in ("image", "imagearc", "imagebackground"):
                state_set(element, part, 0, {"normal": name + middle + part + "normal"})
    for name in ("hscrollbar", "vscrollbar"):
        element = root.add(name)
        state_set(element, "image", 3, {"normal": "displayimagenormal"})
        state_set(element, "locator", 4, {"normal": name + "locatornormal"})
    splitter = root.add("splitter")
    state_set(splitter, "vimage", 0, {"normal": "splittervimagenormal"})
    state_set(splitter, "himage", 0, {"normal": "splitterhimagenormal"})
    root.add("controlcheckbox", iconon="controlcheckboxon", iconoff="controlcheckboxoff",
             icongrayed="controlcheckboxgrayed")


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    font_folder = sys.argv[2] if len(sys.argv) > 2 else FONT_FOLDER
    drawn, fonts_at = images()
    entries = []
    for i, (rid, img) in enumerate(drawn):
        if i == fonts_at:
            for font_id, file_name in FONTS.items():
                path = os.path.join(font_folder, file_name)
                if not os.path.isfile(path):
                    sys.exit(f"{path} is missing: install fonts-roboto-unhinted (tools/install-deps.sh)")
                with open(path, "rb") as f:
                    entries.append((font_id, f.read(), False))
        body = img.mask() if rid.startswith("controlcheckbox") else img.tga()
        entries.append((rid, zlib.compress(body, 9), True))
    data, listing = pack_resources(entries)
    assert len(listing) == 46
    style = library(zlib.compress(ybx(style_definition(listing)), 9), data)

    index = Element("solution")
    index.add("resources").add("resource", id="ystyle", offset=0, size=len(style))
    index_bytes = ybx(index)
    assert len(index_bytes) == 71, len(index_bytes)
    write_file(sys.argv[1], library(index_bytes, style))


if __name__ == "__main__":
    main()
