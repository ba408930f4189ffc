#!/usr/bin/env python3
"""Builds the resource pack that is linked into the program.

The pack is a resource library holding one uncompressed resource "ystyle", itself a resource
library: a zlib-compressed YBX index (the style definition and the list of its resources) and a
data block with the style's images (32-bit TGA, the knob strips frame-delta coded, the three
check-box pictures "MASK" streams, each zlib-compressed as the index says) and its three fonts
(TrueType, stored as they are). The definition holds the style base's fonts, colours and text
shadows and one element per kind of control for the textured style: state images, rectangles
and recolouring toward the style's main colours. The images are drawn here; the fonts come from
Debian's fonts-roboto-unhinted (Apache-2.0, see fonts-roboto-unhinted.copyright beside this file).

usage: make_style_pack.py OUTPUT [FONT_FOLDER]
"""
import math
import os
import sys
import zlib

sys.dont_write_bytecode = True  # the build leaves nothing in the source tree
from drawing import Image, film_strip  # noqa: E402
from library_writer import Element, library, pack_resources, resources_element, write_file, ybx  # noqa: E402

FONT_FOLDER = "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF"
FONTS = {
    "fontRobotoLight": "Roboto-Light.ttf",
    "fontRobotoRegular": "Roboto-Regular.ttf",
    "fontRobotoItalic": "Roboto-Italic.ttf",
}

# The first style is drawn in neutral greys and takes its colours from the style's five main
# colours when it is read (0 background, 1 title and border, 2 text and shapes, 3 highlights): a
# grey of 128 becomes the main colour itself, lighter and darker greys its lighter and darker
# shades. Marks and accents keep the value they are drawn with and take only the hue and
# saturation of their main colour. The icons keep their own colours.
EDGE = (50, 50, 50, 255)
DARK = (92, 92, 92, 255)
FACE = (128, 128, 128, 255)
LIGHT = (168, 168, 168, 255)
BRIGHT = (240, 240, 240, 255)
WHITE = (255, 255, 255, 255)
ACCENT = (64, 156, 255, 255)

KNOB_FRAMES = 65
BASE_ANGLE = math.pi / 4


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
    """The check mark pictures of list and tree rows: a box outline with a tick, empty, or with a
    square for the mixed state. The style keeps only their coverage and paints it in the row's
    text colour, so the states differ in coverage: the outline, a faint inside, and the mark."""
    img = Image(16, 16)
    img.round_rect(0.5, 0.5, 15.5, 15.5, 3, WHITE)
    img.round_rect(2.2, 2.2, 13.8, 13.8, 1.6, None)
    img.round_rect(2.2, 2.2, 13.8, 13.8, 1.6, (255, 255, 255, 40))
    if state == "on":
        img.line(4.5, 8.5, 7, 11, 2.4, WHITE)
        img.line(7, 11, 11.5, 5, 2.4, WHITE)
    elif state == "grayed":
        img.round_rect(5, 5, 11, 11, 1.2, WHITE)
    return img


def frame(width, height, radius, top, bottom, rounded_bottom=True):
    """A rounded outline around a vertical gradient; without `rounded_bottom` only the top
    corners are round (a caption band)."""
    img = Image(width, height)
    extra = 0 if rounded_bottom else radius + 1
    img.round_rect(0, 0, width, height + extra, radius, EDGE)
    img.gradient_rect(1, 1, width - 1, height - 1 + extra, max(0, radius - 1), top, bottom)
    return img


def button(pressed):
    img = Image(48, 24)
    img.round_rect(0, 0, 48, 24, 5, EDGE)
    top, bottom = (DARK, FACE) if pressed else (LIGHT, FACE)
    img.gradient_rect(1, 1, 47, 23, 4, top, bottom)
    return img


def radio(on):
    img = Image(16, 16)
    img.circle(8, 8, 7.5, EDGE)
    img.circle(8, 8, 6.5, LIGHT)
    if on:
        img.circle(8, 8, 3.5, WHITE)
    return img


def bar(width, height, colour, radius):
    img = Image(width, height)
    img.round_rect(0, 0, width, height, radius, EDGE)
    img.round_rect(1, 1, width - 1, height - 1, max(0, radius - 1), colour)
    return img


def knob_body(size, in_display):
    img = Image(size, size)
    c = size / 2.0
    img.circle(c, c, c * 0.78, EDGE)
    img.circle(c, c, c * 0.74, DARK if in_display else FACE)
    img.ring(c, c, c * 0.74, c * 0.66, LIGHT, 5.5, 0.8)
    return img


def indicator(img, angle):
    """The knob's value line at `angle`, clockwise from the top."""
    c = img.width / 2.0
    dx, dy = math.sin(angle), -math.cos(angle)
    img.line(c + dx * c * 0.22, c + dy * c * 0.22, c + dx * c * 0.62, c + dy * c * 0.62, max(2, img.width / 16), WHITE)


def knob_strip(size, in_display):
    """A film strip of KNOB_FRAMES square frames, the value line sweeping from lower left over the
    top to lower right."""
    body = knob_body(size, in_display)
    frames = []
    for k in range(KNOB_FRAMES):
        value = k / (KNOB_FRAMES - 1.0)
        f = body.copy()
        indicator(f, -(math.pi - BASE_ANGLE) + value * (2 * math.pi - 2 * BASE_ANGLE))
        frames.append(f)
    return film_strip(frames)


def rotator_body(size, in_display):
    """A body drawn at value 0; the style turns it by the value."""
    img = knob_body(size, in_display)
    indicator(img, -(math.pi - BASE_ANGLE))
    return img


def knob_ring(size, part, in_display):
    img = Image(size, size)
    c = size / 2.0
    if part == "arc":
        img.ring(c, c, c * 0.98, c * 0.86, WHITE, 0, 2 * math.pi)
    else:
        img.ring(c, c, c * 0.98, c * 0.86, DARK if not in_display else EDGE, 2 * math.pi - (math.pi - BASE_ANGLE),
                 math.pi - BASE_ANGLE)
    return img


def splitter_groove(vertical):
    """A grooved line along the bar, stretched to its length."""
    img = Image(6 if vertical else 24, 24 if vertical else 6)
    if vertical:
        img.line(2, 0, 2, 24, 1, EDGE)
        img.line(3.5, 0, 3.5, 24, 1, LIGHT)
    else:
        img.line(0, 2, 24, 2, 1, EDGE)
        img.line(0, 3.5, 24, 3.5, 1, LIGHT)
    return img


# Strips of square frames stored as frame deltas ("knobcompression" 1).
STRIPS = {"knobimagenormal", "knobindisplayimagenormal"}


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
        ("windowimagenormal", frame(64, 64, 6, LIGHT, FACE)),
        ("panelsmallcaptionnormal", frame(48, 16, 4, LIGHT, FACE, False)),
        ("panelnormalcaptionnormal", frame(48, 20, 4, LIGHT, FACE, False)),
        ("panellargecaptionnormal", frame(48, 26, 5, LIGHT, FACE, False)),
        ("displayimagenormal", frame(32, 32, 3, DARK, FACE)),
        ("menuimagenormal", frame(32, 32, 3, FACE, FACE)),
        ("buttonimagenormal", button(False)),
        ("buttonimageclicked", button(True)),
        ("checkboxonnormal", check_box("on")),
        ("checkboxoffnormal", check_box("off")),
        ("radiobuttononnormal", radio(True)),
        ("radiobuttonoffnormal", radio(False)),
        ("trackerimagenormal", bar(64, 8, FACE, 4)),
        ("trackerselectornormal", bar(64, 8, WHITE, 4)),
        ("trackervaluebuttonnormal", bar(40, 18, FACE, 4)),
        ("trackerpointernormal", bar(10, 16, BRIGHT, 3)),
        ("vtrackerimagenormal", bar(8, 64, FACE, 4)),
        ("vtrackerselectornormal", bar(8, 64, WHITE, 4)),
        ("vtrackerpointernormal", bar(16, 10, BRIGHT, 3)),
    ]
    for prefix, size in (("knob", 48), ("rotator", 32)):
        for in_display in (False, True):
            middle = "indisplay" if in_display else ""
            body = knob_strip(size, in_display) if prefix == "knob" else rotator_body(size, in_display)
            out.append((prefix + middle + "imagenormal", body))
            out.append((prefix + middle + "imagearcnormal", knob_ring(size, "arc", in_display)))
            out.append((prefix + middle + "imagebackgroundnormal", knob_ring(size, "background", in_display)))
    out += [
        ("vscrollbarlocatornormal", bar(10, 40, LIGHT, 5)),
        ("hscrollbarlocatornormal", bar(40, 10, LIGHT, 5)),
        ("splittervimagenormal", splitter_groove(True)),
        ("splitterhimagenormal", splitter_groove(False)),
    ]
    return out, fonts_at


FONT_SIZES = (("normal", 13, 0, 0), ("bold", 13, 1, 0), ("italic", 13, 0, 1), ("small", 10, 0, 0),
              ("large1", 16, 0, 0), ("large2", 20, 0, 0), ("large3", 26, 0, 0))

# ---- the elements ----
# The alpha of a progress bar's filled part (the highlight) over its track.
PROGRESS_FILL_ALPHA = 0x78
# The light band under a check box that the pointer is over (white at this alpha).
HOVER_BAND = "FFFFFF24"
# Main colour indices.
BACKGROUND, TITLE, TEXT, HIGHLIGHT = 0, 1, 2, 3
STATES = ("normal", "focused", "hl", "focusedhl", "clicked", "clickedhl", "disabled")


def toward(main, rect_main=None, shade=True, algorithm=None):
    """Colourise attributes: the images and the fill colour follow main colour `main`, the outline
    colour `rect_main` (the same when not given). Without `shade` only hue and saturation are
    taken over and the drawn value stays."""
    attributes = {}
    if main is not None:
        attributes[f"changecolortomain{main}"] = 255
    rect_main = main if rect_main is None else rect_main
    if rect_main is not None:
        attributes[f"changerectcolortomain{rect_main}"] = 255
    if not shade:
        attributes["colorizewithbrightness"] = 0
    if algorithm:
        attributes["colorizationalgorithm"] = algorithm
    return attributes


def rect(colour, outline=None, corner=3, corner_type="Round", gradient=8, gradient_type="Vertical", **more):
    """An element rectangle: fill colour, outline colour, corner size and type, gradient."""
    attributes = {"color": colour, "cornersize": corner, "cornertype": corner_type, "gradient": gradient,
                  "gradienttype": gradient_type, "linewidth": 1}
    if outline:
        attributes["rectanglecolor"] = outline
    attributes.update(more)
    return attributes


def add_set(parent, tag, states, **attributes):
    """A state image set below `parent`: the node `tag` with the set's attributes and one child per
    state in `states` (state name: its attributes; an "image" entry names the image id, and
    "image_attributes" go on that image node)."""
    node = parent.add(tag, **attributes)
    fill_set(node, states)
    return node


def fill_set(node, states):
    for name in STATES:
        if name not in states:
            continue
        spec = dict(states[name])
        image = spec.pop("image", None)
        image_attributes = spec.pop("image_attributes", {})
        state = node.add(name, **spec)
        if image:
            state.add("image", id=image, **image_attributes)
    return node


# The fill colour of an element painted from images: transparent, so it is never drawn, but
# recoloured like the images, so that content on the element takes the light or dark text
# colours by the element's brightness ("inversion" Automatic).
def shade_only(main):
    return {"color": "80808000", **toward(main)}


def caption_variants(element, images, band_main, fonts=("small", "bold", "large1")):
    """The small, normal and large caption bands of a panel element. With `images` (three ids) the
    bands are pictures laid over the top of the background; else rounded bands of colour."""
    # Each band holds its title and caption buttons with a line of normal text (17 pixels) inside
    # the buttons' borders.
    heights = (25, 25, 28)
    for i, kind in enumerate(("smallcaption", "normalcaption", "largecaption")):
        h = heights[i]
        attributes = {"captionheight": h, "captionimageheight": h, "topborder": 0, "contenttopborder": 2,
                      "contentbottomborder": 2, "contentleftborder": 6, "contentrightborder": 4,
                      "captiontextoffset": 0, "captionfont": fonts[i], "captiontextcolorbw": 1,
                      "backgroundundercaption": 1, "painthighcaption": 0, "centertext": 0,
                      "Disabledalpha": 160}
        if images:
            node = element.add(kind, hcorner=6, vcorner=5, **attributes, **shade_only(band_main))
            fill_set(node, {"normal": {"image": images[i]}})
        else:
            node = element.add(kind, **attributes, **toward(band_main))
            fill_set(node, {"normal": rect("808080", "505050", corner=4, corner_type="Round top line", gradient=14)})


def panel_element(root, name, background, captions=None, band_main=TITLE, **attributes):
    """A window, panel, control, display, editor, edit or menu element: its background set ("image")
    and its three caption bands."""
    element = root.add(name)
    add_set(element, "image", background, **attributes)
    caption_variants(element, captions, band_main)
    return element


def elements(root):
    """Every element the textured style reads, in its reading order."""
    # Backgrounds with captions.
    panel_element(root, "window", {"normal": {"image": "windowimagenormal"}}, borderx=6, bordery=6, hcorner=8,
                  vcorner=8, deflayoutborderx=4, deflayoutbordery=4, **shade_only(BACKGROUND))
    panel_element(root, "panel", {"normal": rect("808080", "404040", corner=5)},
                  ["panelsmallcaptionnormal", "panelnormalcaptionnormal", "panellargecaptionnormal"],
                  borderx=4, bordery=4, deflayoutborderx=3, deflayoutbordery=3, **toward(BACKGROUND))
    panel_element(root, "control", {"normal": rect("9A9A9A", "404040", corner=4, gradient=8)},
                  borderx=3, bordery=3, deflayoutborderx=2, deflayoutbordery=2, **toward(BACKGROUND))
    panel_element(root, "display", {"normal": {"image": "displayimagenormal"}}, borderx=3, bordery=3,
                  hcorner=4, vcorner=4, deflayoutborderx=2, deflayoutbordery=2, **shade_only(TITLE))
    panel_element(root, "editor", {"normal": rect("808080", "404040", corner=4)}, borderx=3, bordery=3,
                  deflayoutborderx=2, deflayoutbordery=2, **toward(TITLE, BACKGROUND))
    # Fields keep the pack's neutral field colours: a control's colourise colour (the search
    # fields are tinted dark red) only tints their outline, never fills them. The weights are
    # written on every state, since a state without them takes its largest main-colour weight.
    # The focus mark, the focused outline, stays the Highlights colour untinted: tinted dark red it
    # read 1.9:1 on the bar around the search field and 2.7:1 on the field (3:1 is wanted).
    neutral = {"changecolorbycolorize": 0, "changerectcolorbycolorize": 160}
    focus = {"changecolorbycolorize": 0, "changerectcolorbycolorize": 0}
    field = {"normal": {**neutral}, "hl": {"color": "8C8C8C", "rectanglecolor": "606060", **neutral},
             "focused": {"rectanglecolor": "FFFFFF", **toward(TITLE, HIGHLIGHT), **focus},
             "focusedhl": {"rectanglecolor": "FFFFFF", **toward(TITLE, HIGHLIGHT), **focus}}
    field_look = {**rect("808080", "303030"), "borderx": 4, "bordery": 2, "Disabledalpha": 128,
                  **toward(TITLE, BACKGROUND), **neutral}
    panel_element(root, "edit", field, **field_look)
    # Value fields and selectors: lone sets, pressed instead of focused.
    pressed = {"normal": {**neutral}, "hl": field["hl"], "clicked": {**field["focused"], **neutral}}
    add_set(root, "value", pressed, **field_look)
    add_set(root, "selector", pressed, **field_look)
    menu = panel_element(root, "menu", {"normal": {"image": "menuimagenormal"}}, borderx=3, bordery=3, hcorner=4,
                         vcorner=4, **shade_only(BACKGROUND))
    add_set(menu, "selector", {"normal": rect("80808060", corner=3)}, **toward(HIGHLIGHT))
    add_set(menu, "selecteditem", {"normal": rect("808080C0", corner=3)}, **toward(HIGHLIGHT))

    # Buttons.
    button_element = root.add("button", contentmovex=1, contentmovey=1)
    add_set(button_element, "image", {
        "normal": {"image": "buttonimagenormal"},
        # Under the pointer the face is plainly lighter; the text still reads (check_state_contrast).
        "hl": {"image": "buttonimagenormal", "image_attributes": {"changebrightness": 0.16}},
        "focused": {"image": "buttonimagenormal", "rectanglecolor": "FFFFFFA0", **toward(BACKGROUND, HIGHLIGHT)},
        "focusedhl": {"image": "buttonimagenormal", "image_attributes": {"changebrightness": 0.16},
                      "rectanglecolor": "FFFFFFA0", **toward(BACKGROUND, HIGHLIGHT)},
        "clicked": {"image": "buttonimageclicked"},
        "clickedhl": {"image": "buttonimageclicked", "image_attributes": {"changebrightness": 0.16}},
    }, borderx=6, bordery=3, hcorner=6, vcorner=6, cornersize=5, cornertype="Round", gradient=0,
        Disabledalpha=128, **shade_only(BACKGROUND))
    caption_button = root.add("captionbutton", contentmovex=0, contentmovey=1)
    add_set(caption_button, "image", {
        "normal": rect("FFFFFF18", corner=3),
        "hl": rect("FFFFFF50", corner=3),
        # Pressed (a switch that is on) the button is light: its caption turns dark by the
        # button's own brightness, where the other states take the band's colours.
        "clicked": rect("FFFFFF90", corner=3, inversion="Automatic"),
        "clickedhl": rect("FFFFFFB8", corner=3, inversion="Automatic"),
    }, borderx=2, bordery=2, Disabledalpha=96, inversion="By the parent", **toward(TEXT))

    # Check boxes and radio buttons: the mark sets; the background stays clear.
    for name, on, off in (("radiobutton", "radiobuttononnormal", "radiobuttonoffnormal"),
                          ("checkbox", "checkboxonnormal", "checkboxoffnormal")):
        element = root.add(name, contentspace=12)
        # No background of its own: the caption takes the colours of what the box stands on. Under
        # the pointer a faint light band lies under the mark and the caption.
        add_set(element, "image", {"normal": {}, "hl": rect(HOVER_BAND, corner=3, gradient=0),
                                   "focusedhl": rect(HOVER_BAND, corner=3, gradient=0)},
                borderx=2, bordery=1, Disabledalpha=128, inversion="By the parent")
        add_set(element, "on", {"normal": {"image": on}}, Disabledalpha=128, **toward(HIGHLIGHT, shade=False))
        add_set(element, "off", {"normal": {"image": off}, "hl": {"image": off,
                "image_attributes": {"changebrightness": 0.08}}}, Disabledalpha=128, **toward(BACKGROUND))
        # The mixed state: the empty mark with a light square over its middle.
        add_set(element, "grayed", {"normal": {"image": off, **rect("FFFFFF", corner=1, corner_type="Normal",
                                                                    rectangleborderx=4, rectanglebordery=4)}},
                Disabledalpha=128, **toward(BACKGROUND))

    # Trackers.
    for name, prefix, corners in (("tracker", "tracker", {"hcorner": 4}), ("vtracker", "vtracker", {"vcorner": 4})):
        tracker = root.add(name, enablevaluebutton=1, enablepointer=1, resizepointerx=0, resizepointery=0,
                           bordersize=0, valuebordersize=0, selectoroverlay=0)
        add_set(tracker, "image", {"normal": {"image": prefix + "imagenormal"}}, borderx=0, bordery=0,
                Disabledalpha=128, **corners, **shade_only(TITLE))
        add_set(tracker, "selector", {"normal": {"image": prefix + "selectornormal"}}, Disabledalpha=128, **corners,
                **toward(HIGHLIGHT, shade=False))
        add_set(tracker, "valuebutton", {"normal": {"image": "trackervaluebuttonnormal"}}, hcorner=4, vcorner=4,
                borderx=3, bordery=2, Disabledalpha=128, **shade_only(TITLE))
        add_set(tracker, "pointer", {
            "normal": {"image": prefix + "pointernormal"},
            "hl": {"image": prefix + "pointernormal", "image_attributes": {"changebrightness": 0.1}},
        }, Disabledalpha=128, **toward(TEXT, shade=False))
    progress = root.add("progressbar", bordersize=1)
    add_set(progress, "image", {"normal": rect("808080", "404040", corner=3, gradient=10)}, borderx=1, bordery=1,
            **toward(TITLE, BACKGROUND))
    # The filled part the highlight, translucent over the dark track: the percentage, light,
    # reads on it too (on the opaque highlight it read at 2.6:1).
    add_set(progress, "selector", {"normal": rect(f"808080{PROGRESS_FILL_ALPHA:02X}", corner=3, gradient=24)},
            Disabledalpha=128,
            **toward(HIGHLIGHT))

    # Knobs and rotators with their variants by the surrounding background. A knob's body is a film
    # strip of frames; a rotator's body is turned by the value.
    for kind in ("knob", "rotator"):
        for variant, images_of in (("", ""), ("incontrol", ""), ("indisplay", "indisplay"),
                                   ("ineditor", "indisplay")):
            ids = kind + images_of
            attributes = {"hasarc": 1, "hasbackground": 1, "baseangle": BASE_ANGLE, "selectorratio": 0.5,
                          "centertext": 1, "uppercasename": 1, "fontunits": "normal",
                          "fontlabel": "bold" if kind == "knob" else "large1", "valuealpha": 255,
                          "labelchangecolortomain2": 255, "unitschangecolortomain2": 255,
                          # The name above the body and the value below it, clear of the ring.
                          "textfields": 1}
            if variant:
                attributes["enabled"] = 1
            element = root.add(kind + variant, **attributes)
            body = {"normal": {"image": ids + "imagenormal",
                               "image_attributes": {"knobcompression": 1} if ids + "imagenormal" in STRIPS else {}}}
            rotation = {} if kind == "knob" else {"enablerotation": 1}
            element.attributes += list(rotation.items())
            add_set(element, "image", body, Disabledalpha=128, **toward(BACKGROUND, algorithm="Linear brightness"))
            add_set(element, "imagearc", {"normal": {"image": ids + "imagearcnormal"}}, Disabledalpha=96,
                    **toward(HIGHLIGHT, shade=False))
            add_set(element, "imagebackground", {"normal": {"image": ids + "imagebackgroundnormal"}},
                    **toward(TITLE if images_of == "" else BACKGROUND))

    # Scroll bars: a clear track, a light thumb; the dark variants for dark backgrounds.
    for name, locator, corners in (("hscrollbar", "hscrollbarlocatornormal", {"hcorner": 5}),
                                   ("vscrollbar", "vscrollbarlocatornormal", {"vcorner": 5})):
        element = root.add(name, arrowsize=0, scrollbarsize=10)
        add_set(element, "image", {"normal": rect("80808060", corner=4)}, borderx=0, bordery=0, **toward(TITLE))
        add_set(element, "locator", {
            "normal": {"image": locator},
            "hl": {"image": locator, "image_attributes": {"changebrightness": 0.1}},
            "clicked": {"image": locator, "image_attributes": {"changebrightness": 0.16}},
        }, Disabledalpha=96, **corners, **toward(BACKGROUND))
        add_set(element, "imagedark", {"normal": rect("A0A0A060", corner=4)}, borderx=0, bordery=0,
                **toward(BACKGROUND))
        add_set(element, "locatordark", {
            "normal": {"image": locator},
            "hl": {"image": locator, "image_attributes": {"changebrightness": 0.1}},
        }, Disabledalpha=96, **corners, **toward(TEXT, shade=False))

    # Tab sets and menu bars: the bar, its items and the selected item.
    tabset = root.add("tabset")
    add_set(tabset, "image", {"normal": rect("808080", corner=0, corner_type="Normal")}, borderx=2, bordery=2,
            **toward(TITLE))
    add_set(tabset, "item", {"normal": rect("909090", "404040", corner=4, corner_type="Round top line"),
                             "hl": rect("BCBCBC", "404040", corner=4, corner_type="Round top line")},
            borderx=8, bordery=3, **toward(BACKGROUND))
    # With the focus on the tab set its selected tab has a double outline.
    add_set(tabset, "selecteditem", {"normal": rect("808080", "FFFFFF", corner=4, corner_type="Round top line"),
                                     "focused": rect("808080", "FFFFFF", corner=4, corner_type="Round top line",
                                                     linewidth=2)},
            borderx=8, bordery=3, **toward(BACKGROUND, HIGHLIGHT))
    menubar = root.add("menubar")
    add_set(menubar, "image", {"normal": rect("808080", corner=0, corner_type="Normal", gradient=10)},
            borderx=2, bordery=1, **toward(TITLE))
    add_set(menubar, "item", {"normal": rect("80808000", corner=3), "hl": rect("80808070", corner=3)},
            borderx=6, bordery=2, **toward(HIGHLIGHT))
    # The bar's captions stand on the bar (the title colour), not on the selected item's accent.
    add_set(menubar, "selecteditem", {"normal": rect("808080", corner=3)}, borderx=6, bordery=2,
            inversion="By the parent", **toward(HIGHLIGHT))

    # Item lists and trees.
    root.add("controlcheckbox", iconon="controlcheckboxon", iconoff="controlcheckboxoff",
             icongrayed="controlcheckboxgrayed", alpha=255)
    listcontrol = root.add("listcontrol")
    add_set(listcontrol, "selector", {"normal": rect("80808050", corner=2)}, **toward(HIGHLIGHT))
    add_set(listcontrol, "selecteditem", {"normal": rect("808080B0", corner=2)}, **toward(HIGHLIGHT))
    root.add("treecontrol", invertlinecolor=0, parentcrossoffset=3)
    splitter = root.add("splitter")
    add_set(splitter, "vimage", {"normal": {"image": "splittervimagenormal"},
                                 "hl": {"image": "splittervimagenormal", "image_attributes": {"changebrightness": 0.12}}},
            borderx=0, bordery=0, **toward(BACKGROUND))
    add_set(splitter, "himage", {"normal": {"image": "splitterhimagenormal"},
                                 "hl": {"image": "splitterhimagenormal", "image_attributes": {"changebrightness": 0.12}}},
            borderx=0, bordery=0, **toward(BACKGROUND))


def relative_luminance(rgb):
    def channel(c):
        v = c / 255.0
        return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4
    r, g, b = rgb
    return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b)


def hex_rgb(text):
    return tuple(int(text[i:i + 2], 16) for i in (0, 2, 4))


def mark_colour(text, value):
    """A mark-up colour as the style base makes it for the light text: the colour's hue and
    saturation at the value of the text colour."""
    r, g, b = hex_rgb(text)
    top = max(r, g, b)
    return tuple(c * value // top for c in (r, g, b)) if top else (value, value, value)


def over(colour, alpha, ground):
    """`colour` laid over `ground` at `alpha` (0 to 255)."""
    return tuple((c * alpha + g * (255 - alpha)) // 255 for c, g in zip(colour, ground))


def check_mark_contrast(root, marks):
    """The red, green and blue marks ("cred", "cgreen", "cblue" in mark-up) are text: each reads at
    4.5:1 at least (WCAG 2) on the background and title colours, where the style shows them."""
    def contrast(a, b):
        la, lb = relative_luminance(a), relative_luminance(b)
        return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)
    main = dict(root.attributes)
    text = hex_rgb(main["MainColor2"])
    grounds = [hex_rgb(main["MainColor0"]), hex_rgb(main["MainColor1"])]
    for name, colour in marks.items():
        light = mark_colour(colour, max(text))
        for ground in grounds:
            assert contrast(light, ground) >= 4.5, (name, colour, ground, contrast(light, ground))
    # The installed status (blue) on a plug-in tile, as the tile's texts show it (at 228 of 255):
    # the tile is tinted with the text colour at alpha 16, or selected with the green at alpha 55
    # (the pointer over it outlines it and leaves the fill); the tiles stand on the title colour.
    page = hex_rgb(main["MainColor1"])
    green = mark_colour(marks["green"], max(text))
    blue = mark_colour(marks["blue"], max(text))
    for tint, alpha in ((text, 16), (green, 55)):
        tile = over(tint, alpha, page)
        shown = over(blue, 228, tile)
        assert contrast(shown, tile) >= 4.5, ("installed on a tile", tile, contrast(shown, tile))


def check_state_contrast(root):
    """The text on the state looks the pack adds over the backgrounds (the light band under a
    check box the pointer is over) reads at 4.5:1 at least (WCAG 2) on the background and title
    colours, as the fixed captions do."""
    def contrast(a, b):
        la, lb = relative_luminance(a), relative_luminance(b)
        return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)
    main = dict(root.attributes)
    text = hex_rgb(main["MainColor2"])
    band, band_alpha = hex_rgb(HOVER_BAND[:6]), int(HOVER_BAND[6:], 16)
    for ground in (hex_rgb(main["MainColor0"]), hex_rgb(main["MainColor1"])):
        lit = over(band, band_alpha, ground)
        assert contrast(text, lit) >= 4.5, ("hover band", lit, contrast(text, lit))
    # A progress bar's percentage on its filled part: the highlight at PROGRESS_FILL_ALPHA over the
    # track, which takes the title colour.
    filled = over(hex_rgb(main["MainColor3"]), PROGRESS_FILL_ALPHA, hex_rgb(main["MainColor1"]))
    assert contrast(text, filled) >= 4.5, ("progress fill", filled, contrast(text, filled))


def style_definition(resources):
    """The root in the style base's vocabulary: the five main colours, the fonts (Roboto, else the
    pack's own files), the standard colours and state alphas, and the text shadows by content;
    then the textured style's elements."""
    root = Element("ystyle", name="Tarnival", MainColor0="3A3E44", MainColor1="24272B", MainColor2="E8EBF0",
                   MainColor3="409CFF", MainColor4="000000A0", NoColor2ForTextAndShapes=0,
                   # A graph's axis digits: at the base's 140 they read at 4.3:1 on a display.
                   GraphUnitsAlpha=200)
    fonts = root.add("fonts")
    for name, height, bold, italic in FONT_SIZES:
        font_id = "fontRobotoItalic" if italic else "fontRobotoRegular"
        element = fonts.add(name, height=height, id=font_id, bold=bold, italic=italic)
        element.add("face", name="Roboto")
    # Marks are text on the dark panels: light enough to read there (see check_mark_contrast).
    # Blue is the installed state on the plug-in tiles: pale enough to read on a selected tile
    # under the pointer too (see check_mark_contrast).
    marks = {"red": "F09090", "green": "2EA44F", "blue": "D0E8FF"}
    check_mark_contrast(root, marks)
    check_state_contrast(root)
    root.add("colors", **marks, disabledalpha="0.45")
    rendering = root.add("contentrendering")
    for kind in ("window", "panel", "button", "captionbutton"):
        rendering.add(kind, textshadowalpha=96)
    elements(root)
    # Every id the definition names is one of the package's resources.
    held = {rid for rid, _, _, _ in resources}
    for node in walk(root):
        for key, value in node.attributes:
            assert key not in ("id", "iconon", "iconoff", "icongrayed") or value in held, (node.name, value)
    resources_element(root, resources)
    return root


def walk(node):
    yield node
    for child in node.children:
        yield from walk(child)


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
        body = img.mask() if rid.startswith("controlcheckbox") else img.tga(frame_deltas=rid in STRIPS)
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
