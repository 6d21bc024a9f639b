#!/usr/bin/env python3
"""Paint Pelvanto's pictures and icons from code.

Pelvanto is a unit-converter launcher.  This script draws its banner, a small
animated thermometer emblem, three landscape strips and the window and
application icons, and encodes them with small GIF, JPEG and ICO writers of its
own.  It uses the Python standard library only, and every run produces
byte-identical files.

Usage:  python3 generate_pictures.py [--out DIR]
        (default DIR: the ``pictures`` folder beside this script)

Files written:
  banner.gif             180x60 still; 256-entry colour table, index 255 is
                         transparent (the panel's rounded corners)
  emblem.gif             80x127 thermometer, two frames, loops forever; the
                         second frame redraws only the 45x31 patch at (0,47)
                         where the mercury has risen
  strip_a/b/c.jpg        1024x768 baseline JPEGs (YCbCr, no subsampling).  The
                         window shows only their top rows, so rows 0-183 of all
                         three come from one shared sky painter; 184 is a
                         multiple of 8 and all three use the same tables, so
                         those rows decode identically.  The scenery below
                         differs (meadows, lake, autumn ridges).
  window.ico             16x16 8-bit icon, 1,406 bytes, opaque everywhere
  window_icon_image.bin  the 1,384-byte image held inside window.ico
  app_icon_image.bin     128x128 32-bit icon image with graded alpha; its AND
                         mask is set exactly where alpha is 0
  app_icon.ico           that image wrapped in a one-image .ico for previewing

check_pictures.py parses these files independently and verifies their layout.
"""

import argparse
import math
import os
import struct
import sys

# The launcher window's background; transparent GIF pixels show it, and the
# anti-aliased GIF edges are blended towards it so they look smooth there.
WINDOW_BACKGROUND = (192, 192, 255)
GIF_TRANSPARENT_INDEX = 255


# ---------------------------------------------------------------------------
# Small vector painter: shapes are signed distance functions (negative inside,
# in pixels), which gives anti-aliased edges and soft shadows for free.
# ---------------------------------------------------------------------------

def clamp01(value):
    return 0.0 if value < 0.0 else 1.0 if value > 1.0 else value


def lerp(a, b, t):
    return a + (b - a) * t


def mix(colour_a, colour_b, t):
    return tuple(lerp(a, b, t) for a, b in zip(colour_a, colour_b))


def smoothstep(t):
    t = clamp01(t)
    return t * t * (3.0 - 2.0 * t)


class Shape:
    """A distance function plus the box (x0, y0, x1, y1) that bounds it."""

    def __init__(self, distance, box):
        self.distance = distance
        self.box = box

    def __or__(self, other):
        a, b = self.distance, other.distance
        return Shape(lambda x, y: min(a(x, y), b(x, y)), _box_union(self.box, other.box))

    def __and__(self, other):
        a, b = self.distance, other.distance
        return Shape(lambda x, y: max(a(x, y), b(x, y)), _box_intersection(self.box, other.box))

    def moved(self, dx, dy):
        d = self.distance
        x0, y0, x1, y1 = self.box
        return Shape(lambda x, y: d(x - dx, y - dy), (x0 + dx, y0 + dy, x1 + dx, y1 + dy))

    def grown(self, amount):
        d = self.distance
        x0, y0, x1, y1 = self.box
        return Shape(lambda x, y: d(x, y) - amount,
                     (x0 - amount, y0 - amount, x1 + amount, y1 + amount))


def _box_union(a, b):
    return (min(a[0], b[0]), min(a[1], b[1]), max(a[2], b[2]), max(a[3], b[3]))


def _box_intersection(a, b):
    return (max(a[0], b[0]), max(a[1], b[1]), min(a[2], b[2]), min(a[3], b[3]))


def rounded_rect(x0, y0, x1, y1, radius):
    cx, cy = (x0 + x1) / 2.0, (y0 + y1) / 2.0
    half_w, half_h = (x1 - x0) / 2.0 - radius, (y1 - y0) / 2.0 - radius

    def distance(x, y):
        qx = abs(x - cx) - half_w
        qy = abs(y - cy) - half_h
        outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
        inside = min(max(qx, qy), 0.0)
        return outside + inside - radius
    return Shape(distance, (x0, y0, x1, y1))


def circle(cx, cy, radius):
    return Shape(lambda x, y: math.hypot(x - cx, y - cy) - radius,
                 (cx - radius, cy - radius, cx + radius, cy + radius))


def capsule(ax, ay, bx, by, radius):
    """A thick line segment with round ends."""
    dx, dy = bx - ax, by - ay
    length_sq = dx * dx + dy * dy or 1.0

    def distance(x, y):
        t = clamp01(((x - ax) * dx + (y - ay) * dy) / length_sq)
        return math.hypot(x - ax - t * dx, y - ay - t * dy) - radius
    return Shape(distance, (min(ax, bx) - radius, min(ay, by) - radius,
                            max(ax, bx) + radius, max(ay, by) + radius))


def convex_polygon(points):
    """Exact inside; outside it slightly underestimates near corners, which
    only matters for blurred edges."""
    cx = sum(p[0] for p in points) / len(points)
    cy = sum(p[1] for p in points) / len(points)
    edges = []
    for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
        length = math.hypot(bx - ax, by - ay)
        nx, ny = (by - ay) / length, -(bx - ax) / length
        if (cx - ax) * nx + (cy - ay) * ny > 0:
            nx, ny = -nx, -ny  # make every normal point outwards
        edges.append((ax, ay, nx, ny))

    def distance(x, y):
        return max((x - ax) * nx + (y - ay) * ny for ax, ay, nx, ny in edges)
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return Shape(distance, (min(xs), min(ys), max(xs), max(ys)))


def vertical_gradient(top_y, bottom_y, top_colour, bottom_colour):
    span = float(bottom_y - top_y) or 1.0
    return lambda x, y: mix(top_colour, bottom_colour, clamp01((y - top_y) / span))


class Canvas:
    """RGBA picture: colour channels 0-255 as floats, alpha 0-1 (straight)."""

    def __init__(self, width, height, background=None):
        self.width = width
        self.height = height
        fill = list(background) + [1.0] if background else [0.0, 0.0, 0.0, 0.0]
        self.pixels = [list(fill) for _ in range(width * height)]

    def paint(self, shape, colour, opacity=1.0, softness=1.0):
        """Composite `colour` (a tuple or a function of x, y) over the shape.

        `softness` widens the anti-aliased edge; large values give a blurred
        edge, which is how the drop shadows are made."""
        pad = softness + 1.0
        x0 = max(0, int(math.floor(shape.box[0] - pad)))
        y0 = max(0, int(math.floor(shape.box[1] - pad)))
        x1 = min(self.width, int(math.ceil(shape.box[2] + pad)))
        y1 = min(self.height, int(math.ceil(shape.box[3] + pad)))
        distance = shape.distance
        for y in range(y0, y1):
            py = y + 0.5
            for x in range(x0, x1):
                px = x + 0.5
                alpha = clamp01(0.5 - distance(px, py) / softness) * opacity
                if alpha > 0.0:
                    rgb = colour(px, py) if callable(colour) else colour
                    self._blend(y * self.width + x, rgb, alpha)

    def _blend(self, index, rgb, alpha):
        dst = self.pixels[index]
        below = dst[3] * (1.0 - alpha)
        out_alpha = alpha + below
        for c in range(3):
            dst[c] = (rgb[c] * alpha + dst[c] * below) / out_alpha
        dst[3] = out_alpha

    def rgba_bytes_at(self, x, y):
        r, g, b, a = self.pixels[y * self.width + x]
        return (int(round(r)), int(round(g)), int(round(b)), int(round(a * 255)))


# ---------------------------------------------------------------------------
# Blocky 5x7 bitmap font: just the letters the banner needs.
# ---------------------------------------------------------------------------

FONT_5X7 = {
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "C": ["01111", "10000", "10000", "10000", "10000", "10000", "01111"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "I": ["11111", "00100", "00100", "00100", "00100", "00100", "11111"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "P": ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "U": ["10001", "10001", "10001", "10001", "10001", "10001", "01110"],
    "V": ["10001", "10001", "10001", "10001", "01010", "01010", "00100"],
    " ": ["000"] * 7,
}


def draw_text(canvas, text, left, top, scale, gap, colour):
    x = left
    for ch in text:
        rows = FONT_5X7[ch]
        for row_index, row in enumerate(rows):
            for col_index, bit in enumerate(row):
                if bit == "1":
                    px = x + col_index * scale
                    py = top + row_index * scale
                    canvas.paint(rounded_rect(px, py, px + scale, py + scale, 0.0), colour)
        x += len(rows[0]) * scale + gap


# ---------------------------------------------------------------------------
# Pelvanto's emblem tile: a blue tile with a two-way arrow (conversion) above a
# ruler.  Drawn at 16 px for the window icon, 44 px in the banner and 128 px for
# the application icon.
# ---------------------------------------------------------------------------

TILE_TOP = (86, 156, 246)
TILE_BOTTOM = (30, 84, 186)
TILE_EDGE = (22, 58, 138)
RULER_CREAM = (255, 236, 170)
RULER_INK = (70, 52, 20)
ARROW_WHITE = (255, 255, 255)


def draw_converter_tile(canvas, left, top, size, square_corners=False):
    """Paint the tile with its top-left corner at (left, top)."""
    def at(u, v):
        return left + u * size, top + v * size

    small = size < 32
    if square_corners:
        # The small window icon must be opaque everywhere, so it fills its square.
        tile = rounded_rect(left, top, left + size, top + size, 0.0)
        inner = rounded_rect(left + 1, top + 1, left + size - 1, top + size - 1, 0.0)
    else:
        radius = 0.2 * size
        x0, y0 = at(0.06, 0.05)
        x1, y1 = at(0.94, 0.91)
        shadow = rounded_rect(x0, y0, x1, y1, radius)
        canvas.paint(shadow.moved(0, 0.03 * size), (0, 0, 30), opacity=0.45, softness=0.08 * size)
        tile = rounded_rect(x0, y0, x1, y1, radius)
        edge = max(1.0, 0.02 * size)
        inner = rounded_rect(x0 + edge, y0 + edge, x1 - edge, y1 - edge, radius - edge)
    canvas.paint(tile, TILE_EDGE)
    canvas.paint(inner, vertical_gradient(tile.box[1], tile.box[3], TILE_TOP, TILE_BOTTOM))
    if not small:
        # A soft sheen across the upper half of the tile.
        sheen_cx, sheen_cy = at(0.5, -0.55)
        canvas.paint(inner & circle(sheen_cx, sheen_cy, 0.95 * size), ARROW_WHITE, opacity=0.16)
    _draw_two_way_arrow(canvas, at, size, small)
    _draw_ruler(canvas, at, size, small)


def _draw_two_way_arrow(canvas, at, size, small):
    if small:
        _draw_pixel_arrow(canvas, at, size)
        return
    y = at(0, 0.34)[1]
    x_left, x_right = at(0.2, 0)[0], at(0.8, 0)[0]
    head_length, head_half, shaft_half = 0.16 * size, 0.13 * size, 0.045 * size
    arrow = (capsule(x_left + head_length * 0.5, y, x_right - head_length * 0.5, y, shaft_half)
             | convex_polygon([(x_left, y), (x_left + head_length, y - head_half),
                               (x_left + head_length, y + head_half)])
             | convex_polygon([(x_right, y), (x_right - head_length, y + head_half),
                               (x_right - head_length, y - head_half)]))
    canvas.paint(arrow.moved(0, 0.02 * size), (0, 20, 70), opacity=0.35, softness=0.03 * size)
    canvas.paint(arrow, ARROW_WHITE)


def _draw_pixel_arrow(canvas, at, size):
    """At icon sizes a diagonal edge is mostly blur, so the arrow is built
    from whole pixels: a one-pixel shaft and stepped heads."""
    row = int(at(0, 0.34)[1])
    tip_left = int(round(at(0.2, 0)[0]))
    tip_right = int(round(at(0, 0)[0])) * 2 + size - 1 - tip_left
    canvas.paint(rounded_rect(tip_left, row, tip_right + 1, row + 1, 0.0), ARROW_WHITE)
    for step in (1, 2):
        for column in (tip_left + step, tip_right - step):
            canvas.paint(rounded_rect(column, row - step, column + 1, row + step + 1, 0.0),
                         ARROW_WHITE)


def _draw_ruler(canvas, at, size, small):
    x0, y0 = at(0.17, 0.56)
    x1, y1 = at(0.83, 0.8)
    if small:
        x0, y0, x1, y1 = math.floor(x0), math.floor(y0), math.ceil(x1), math.ceil(y1)
        body = rounded_rect(x0, y0, x1, y1, 0.0)
    else:
        body = rounded_rect(x0, y0, x1, y1, 0.03 * size)
        canvas.paint(body.moved(0, 0.02 * size), (0, 20, 70), opacity=0.35, softness=0.03 * size)
    canvas.paint(body, RULER_CREAM)
    for x, depth, half_width in _ruler_ticks(x0, x1, y1 - y0, size, small):
        canvas.paint(rounded_rect(x - half_width, y0, x + half_width, y0 + depth, 0.0), RULER_INK)


def _ruler_ticks(x0, x1, height, size, small):
    """(centre x, length, half width) of each tick mark."""
    if small:
        # Four whole-pixel ticks every 3 px, lined up under the arrow tips.
        first = x0 + 1.5
        return [(first + 3 * i, 3.0 if i in (0, 3) else 2.0, 0.5) for i in range(4)]
    count = 13
    margin = 0.06 * size
    step = (x1 - x0 - 2 * margin) / (count - 1)
    half_width = max(0.5, 0.011 * size)
    return [(x0 + margin + step * i, height * (0.6 if i % 4 == 0 else 0.35), half_width)
            for i in range(count)]


# ---------------------------------------------------------------------------
# Colour reduction for the palette images (GIF and the 8-bit icon).
# ---------------------------------------------------------------------------

def count_colours(pixel_lists):
    counts = {}
    for pixels in pixel_lists:
        for rgb in pixels:
            if rgb is not None:
                counts[rgb] = counts.get(rgb, 0) + 1
    return counts


def median_cut_palette(colour_counts, limit):
    """Exact colours when they fit, else a weighted median cut (deterministic)."""
    if len(colour_counts) <= limit:
        return sorted(colour_counts)
    boxes = [sorted(colour_counts.items())]
    while len(boxes) < limit:
        splittable = [box for box in boxes if len(box) > 1]
        if not splittable:
            break
        widest = max(splittable, key=_box_spread)
        boxes.remove(widest)
        boxes.extend(_split_box(widest))
    return [_box_mean(box) for box in boxes]


def _channel_range(box, channel):
    values = [colour[channel] for colour, _ in box]
    return max(values) - min(values)


def _box_spread(box):
    return max(_channel_range(box, c) for c in range(3))


def _split_box(box):
    channel = max(range(3), key=lambda c: _channel_range(box, c))
    ordered = sorted(box, key=lambda item: (item[0][channel], item[0]))
    half = sum(count for _, count in ordered) / 2.0
    running = 0
    for cut, (_, count) in enumerate(ordered[:-1], start=1):
        running += count
        if running >= half:
            break
    return [ordered[:cut], ordered[cut:]]


def _box_mean(box):
    total = sum(count for _, count in box)
    return tuple(int(round(sum(colour[c] * count for colour, count in box) / total))
                 for c in range(3))


def map_to_palette(pixels, palette, transparent_index=None):
    """Nearest palette entry per pixel; None (transparent) maps to transparent_index."""
    nearest = {}
    indices = bytearray()
    for rgb in pixels:
        if rgb is None:
            indices.append(transparent_index)
            continue
        index = nearest.get(rgb)
        if index is None:
            index = min(range(len(palette)),
                        key=lambda i: sum((a - b) ** 2 for a, b in zip(rgb, palette[i])))
            nearest[rgb] = index
        indices.append(index)
    return bytes(indices)


def matte_for_gif(canvas, matte=WINDOW_BACKGROUND):
    """GIF transparency is on/off: mostly-covered pixels are blended with the
    window colour, the rest become transparent (None)."""
    result = []
    for r, g, b, a in canvas.pixels:
        if a < 0.5:
            result.append(None)
        else:
            result.append(tuple(int(round(lerp(m, c, a))) for c, m in zip((r, g, b), matte)))
    return result


def crop(pixels, width, left, top, crop_width, crop_height):
    return [pixels[(top + y) * width + left + x]
            for y in range(crop_height) for x in range(crop_width)]


# ---------------------------------------------------------------------------
# GIF writer (GIF89a, global colour table, LZW).
# ---------------------------------------------------------------------------

def lzw_compress(indices, min_code_size=8):
    clear_code = 1 << min_code_size
    end_code = clear_code + 1
    packed = bytearray()
    state = {"bits": 0, "count": 0}

    def emit(code, width):
        state["bits"] |= code << state["count"]
        state["count"] += width
        while state["count"] >= 8:
            packed.append(state["bits"] & 0xFF)
            state["bits"] >>= 8
            state["count"] -= 8

    table = {}
    next_code = end_code + 1
    width = min_code_size + 1
    emit(clear_code, width)
    prefix = indices[0]
    for symbol in indices[1:]:
        key = (prefix << 8) | symbol
        code = table.get(key)
        if code is not None:
            prefix = code
            continue
        emit(prefix, width)
        if next_code < 4096:
            table[key] = next_code
            next_code += 1
            # The decoder learns each code one step later, so widen only once
            # the code just assigned no longer fits the current width.
            if next_code > (1 << width) and width < 12:
                width += 1
        else:
            emit(clear_code, width)
            table.clear()
            next_code = end_code + 1
            width = min_code_size + 1
        prefix = symbol
    emit(prefix, width)
    emit(end_code, width)
    if state["count"]:
        packed.append(state["bits"] & 0xFF)
    return bytes(packed)


def gif_sub_blocks(data):
    out = bytearray()
    for start in range(0, len(data), 255):
        chunk = data[start:start + 255]
        out.append(len(chunk))
        out += chunk
    out.append(0)
    return bytes(out)


def gif_file(width, height, palette, frames, loop_count=None):
    """frames: dicts with left, top, width, height, indices, delay, disposal."""
    assert len(palette) == 256
    out = bytearray(b"GIF89a")
    # Global colour table present, 8 bits of colour resolution, 2^(7+1) entries.
    out += struct.pack("<HHBBB", width, height, 0xF7, GIF_TRANSPARENT_INDEX, 0)
    for rgb in palette:
        out += bytes(rgb)
    if loop_count is not None:
        out += b"\x21\xFF\x0BNETSCAPE2.0" + struct.pack("<BBHB", 3, 1, loop_count, 0)
    for frame in frames:
        packed = (frame["disposal"] << 2) | 1  # transparent colour flag
        out += struct.pack("<BBBBHBB", 0x21, 0xF9, 4, packed, frame["delay"],
                           GIF_TRANSPARENT_INDEX, 0)
        out += struct.pack("<BHHHHB", 0x2C, frame["left"], frame["top"],
                           frame["width"], frame["height"], 0)
        out.append(8)  # LZW minimum code size
        out += gif_sub_blocks(lzw_compress(frame["indices"]))
    out.append(0x3B)
    return bytes(out)


def gif_palette(colours):
    """255 drawing colours, then the transparent entry (the window colour, so
    viewers that ignore transparency still show something sensible)."""
    assert len(colours) <= 255
    return list(colours) + [(0, 0, 0)] * (255 - len(colours)) + [WINDOW_BACKGROUND]


# ---------------------------------------------------------------------------
# Banner: 180x60, a light panel with the tile, the name and a ruler.
# ---------------------------------------------------------------------------

BANNER_SIZE = (180, 60)
INK_NAVY = (28, 46, 104)


def draw_banner():
    width, height = BANNER_SIZE
    canvas = Canvas(width, height)
    panel = rounded_rect(0.5, 0.5, width - 0.5, height - 0.5, 10.0)
    canvas.paint(panel, (118, 134, 196))
    canvas.paint(rounded_rect(1.5, 1.5, width - 1.5, height - 1.5, 9.0),
                 vertical_gradient(0, height, (255, 255, 255), (222, 230, 250)))
    draw_converter_tile(canvas, 7, 8, 44)
    draw_text(canvas, "PELVANTO", 63, 11, 2, 2, (182, 196, 236))  # soft drop shadow
    draw_text(canvas, "PELVANTO", 62, 10, 2, 2, INK_NAVY)
    draw_text(canvas, "UNIT CONVERTER", 62, 30, 1, 1, (84, 98, 150))
    _draw_banner_scale(canvas, 62, 171, 50)
    return canvas


def _draw_banner_scale(canvas, x_start, x_end, baseline):
    """A measuring scale under the name: a baseline with ticks every 3 px."""
    canvas.paint(rounded_rect(x_start, baseline, x_end + 1, baseline + 1, 0.0), INK_NAVY)
    for i, x in enumerate(range(x_start, x_end + 1, 3)):
        length = 6 if i % 10 == 0 else 4 if i % 5 == 0 else 2
        canvas.paint(rounded_rect(x, baseline - length, x + 1, baseline, 0.0), INK_NAVY)


def banner_gif():
    canvas = draw_banner()
    pixels = matte_for_gif(canvas)
    palette = median_cut_palette(count_colours([pixels]), 255)
    frame = {"left": 0, "top": 0, "width": canvas.width, "height": canvas.height,
             "indices": map_to_palette(pixels, palette, GIF_TRANSPARENT_INDEX),
             "delay": 0, "disposal": 0}
    return gif_file(canvas.width, canvas.height, gif_palette(palette), [frame])


# ---------------------------------------------------------------------------
# Emblem: 80x127 thermometer, beaker and ruler.  The second frame redraws the
# 45x31 patch around the top of the mercury column with the mercury higher.
# ---------------------------------------------------------------------------

EMBLEM_SIZE = (80, 127)
EMBLEM_PATCH = (0, 47, 45, 31)          # left, top, width, height
MERCURY_LEVELS = (71.0, 53.0)           # top of the column in frames 1 and 2
GLASS = (236, 243, 252)
GLASS_EDGE = (44, 62, 112)
MERCURY = (214, 36, 44)


def draw_emblem(mercury_top):
    canvas = Canvas(*EMBLEM_SIZE)
    _draw_thermometer(canvas, mercury_top)
    _draw_vertical_ruler(canvas, 53, 6, 71, 68)
    _draw_beaker(canvas, 47, 78, 77, 122)
    return canvas


def _draw_thermometer(canvas, mercury_top):
    cx = 22.0
    glass = capsule(cx, 10, cx, 100, 7.5) | circle(cx, 108, 12.5)
    canvas.paint(glass.grown(1.6), GLASS_EDGE)
    canvas.paint(glass, GLASS)
    mercury = rounded_rect(cx - 3.5, mercury_top, cx + 3.5, 106, 3.5) | circle(cx, 108, 9.0)
    canvas.paint(mercury, lambda x, y: mix(MERCURY, (150, 16, 26), clamp01((x - cx + 3) / 10)))
    canvas.paint(capsule(cx - 4.2, 16, cx - 4.2, 94, 1.1), ARROW_WHITE, opacity=0.75)
    canvas.paint(circle(cx - 4.5, 104, 2.6), ARROW_WHITE, opacity=0.7)
    for i, y in enumerate(range(20, 94, 6)):
        major = i % 3 == 0
        # Celsius on the right, a finer Fahrenheit-style scale on the left.
        canvas.paint(rounded_rect(32, y, 40 if major else 36, y + 1, 0.0), GLASS_EDGE)
        canvas.paint(rounded_rect(7 if major else 10, y + 3, 12, y + 4, 0.0), GLASS_EDGE)


def _draw_vertical_ruler(canvas, x0, y0, x1, y1):
    body = rounded_rect(x0, y0, x1, y1, 2.5)
    canvas.paint(body.grown(1.2), (116, 88, 30))
    canvas.paint(body, vertical_gradient(y0, y1, (255, 240, 184), RULER_CREAM))
    for i, y in enumerate(range(y0 + 4, y1 - 2, 3)):
        length = 9 if i % 5 == 0 else 5
        canvas.paint(rounded_rect(x0, y, x0 + length, y + 1, 0.0), RULER_INK)


def _draw_beaker(canvas, x0, y0, x1, y1):
    glass = rounded_rect(x0, y0, x1, y1, 5.0) | rounded_rect(x0 - 2, y0, x0 + 4, y0 + 3, 1.5)
    canvas.paint(glass.grown(1.6), GLASS_EDGE)
    canvas.paint(glass, GLASS)
    water = rounded_rect(x0 + 2, y0 + 18, x1 - 2, y1 - 2, 3.5)
    canvas.paint(water, vertical_gradient(y0 + 18, y1, (112, 180, 250), (46, 104, 212)))
    for i, y in enumerate(range(y0 + 8, y1 - 4, 6)):
        canvas.paint(rounded_rect(x1 - (10 if i % 2 == 0 else 6), y, x1 - 2, y + 1, 0.0),
                     GLASS_EDGE, opacity=0.8)
    canvas.paint(capsule(x0 + 4, y0 + 6, x0 + 4, y1 - 6, 1.0), ARROW_WHITE, opacity=0.6)


def emblem_gif():
    frames_rgb = [matte_for_gif(draw_emblem(level)) for level in MERCURY_LEVELS]
    width, height = EMBLEM_SIZE
    left, top, patch_w, patch_h = EMBLEM_PATCH
    _assert_changes_inside_patch(frames_rgb[0], frames_rgb[1], width, EMBLEM_PATCH)
    patch = crop(frames_rgb[1], width, left, top, patch_w, patch_h)
    palette = median_cut_palette(count_colours([frames_rgb[0], patch]), 255)
    frames = [
        {"left": 0, "top": 0, "width": width, "height": height,
         "indices": map_to_palette(frames_rgb[0], palette, GIF_TRANSPARENT_INDEX)},
        {"left": left, "top": top, "width": patch_w, "height": patch_h,
         "indices": map_to_palette(patch, palette, GIF_TRANSPARENT_INDEX)},
    ]
    for frame in frames:
        frame.update(delay=10, disposal=1)  # 0.10 s each, leave in place
    return gif_file(width, height, gif_palette(palette), frames, loop_count=0)


def _assert_changes_inside_patch(first, second, width, patch):
    """The second frame only covers the patch, and frame 1's transparent pixels
    must stay transparent in frame 2, or leftovers would show when it loops."""
    left, top, patch_w, patch_h = patch
    for i, (a, b) in enumerate(zip(first, second)):
        x, y = i % width, i // width
        inside = left <= x < left + patch_w and top <= y < top + patch_h
        if (a is None) != (b is None) or (a != b and not inside):
            raise AssertionError("emblem frames differ outside the patch at (%d, %d)" % (x, y))


# ---------------------------------------------------------------------------
# Icons.
# ---------------------------------------------------------------------------

def bitmap_info_header(width, height, bit_count, image_size):
    # Icon images store twice the height: the colour rows, then the AND mask.
    return struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, bit_count, 0,
                       image_size, 0, 0, 0, 0)


def ico_file(image, width, height, planes, bit_count):
    header = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, planes, bit_count,
                        len(image), 6 + 16)
    return header + entry + image


def window_icon_image():
    """16x16, 8-bit palette, opaque: a 1,384-byte icon image."""
    size = 16
    canvas = Canvas(size, size, background=TILE_EDGE)
    draw_converter_tile(canvas, 0, 0, size, square_corners=True)
    pixels = [tuple(canvas.rgba_bytes_at(x, y)[:3]) for y in range(size) for x in range(size)]
    palette = median_cut_palette(count_colours([pixels]), 256)
    indices = map_to_palette(pixels, palette)
    colour_table = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    colour_table += b"\0" * (1024 - len(colour_table))
    rows_bottom_up = b"".join(indices[y * size:(y + 1) * size] for y in reversed(range(size)))
    and_mask = b"\0" * (size * 4)  # 16 bits padded to 4 bytes per row; all opaque
    image = (bitmap_info_header(size, size, 8, len(rows_bottom_up) + len(and_mask))
             + colour_table + rows_bottom_up + and_mask)
    assert len(image) == 1384
    return image


def app_icon_image():
    """128x128, 32-bit BGRA with graded alpha, plus the matching AND mask."""
    size = 128
    canvas = Canvas(size, size)
    draw_converter_tile(canvas, 0, 0, size)
    pixel_rows = []
    mask_rows = []
    for y in reversed(range(size)):
        row = bytearray()
        mask_bits = 0
        for x in range(size):
            r, g, b, a = canvas.rgba_bytes_at(x, y)
            if a == 0:
                r = g = b = 0
                mask_bits |= 1 << (size - 1 - x)  # leftmost pixel = top bit
            row += bytes((b, g, r, a))
        pixel_rows.append(bytes(row))
        mask_rows.append(mask_bits.to_bytes(size // 8, "big"))
    pixels = b"".join(pixel_rows)
    image = bitmap_info_header(size, size, 32, len(pixels)) + pixels + b"".join(mask_rows)
    assert len(image) == 67624
    return image


# ---------------------------------------------------------------------------
# Landscape strips: a shared sky, then three different sceneries.
# ---------------------------------------------------------------------------

STRIP_WIDTH, STRIP_HEIGHT = 1024, 768
SHARED_ROWS = 184                       # rows 0-183 are the same in every strip
SKY_TOP_LEFT = (36, 74, 146)
SKY_TOP_RIGHT = (74, 122, 190)
SKY_HORIZON = (214, 226, 240)
SUN_GLOW = (255, 222, 178)
SUN_X, SUN_Y = 770.0, 330.0


def hash_noise(ix, iy, seed):
    """Deterministic pseudo-random value in [0, 1) for a lattice point."""
    h = (ix * 374761393 + iy * 668265263 + seed * 2147483647) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((h ^ (h >> 16)) & 0xFFFF) / 65536.0


def value_noise(x, y, seed):
    ix, iy = int(math.floor(x)), int(math.floor(y))
    fx, fy = smoothstep(x - ix), smoothstep(y - iy)
    top = lerp(hash_noise(ix, iy, seed), hash_noise(ix + 1, iy, seed), fx)
    bottom = lerp(hash_noise(ix, iy + 1, seed), hash_noise(ix + 1, iy + 1, seed), fx)
    return lerp(top, bottom, fy)


def sky_colour(x, y):
    """Deep blue overhead, lightening to the horizon, a warm glow near the low
    sun on the right, and a few thin streaks of high cloud.  The topmost rows,
    which are all the launcher shows, are a clean left-to-right gradient."""
    across = smoothstep(x / (STRIP_WIDTH - 1.0))
    overhead = mix(SKY_TOP_LEFT, SKY_TOP_RIGHT, across)
    colour = mix(overhead, SKY_HORIZON, clamp01(y / 420.0) ** 0.85)
    glow = math.exp(-((x - SUN_X) ** 2 + 2.5 * (y - SUN_Y) ** 2) / (2 * 160.0 ** 2))
    colour = mix(colour, SUN_GLOW, 0.6 * glow)
    band = smoothstep((y - 40) / 40.0) * smoothstep((200 - y) / 50.0)
    if band > 0.0:
        streak = value_noise(x / 170.0, y / 14.0, 7) * 0.7 + value_noise(x / 60.0, y / 7.0, 8) * 0.3
        cloud = smoothstep((streak - 0.55) / 0.3) * band * 0.55
        colour = mix(colour, (250, 246, 244), cloud)
    return colour


def ridge(seed, base, amplitude, wavelengths):
    """Height (row) of a hill line for every column: a sum of gentle sines."""
    heights = []
    for x in range(STRIP_WIDTH):
        h = base
        for n, wavelength in enumerate(wavelengths):
            phase = hash_noise(n, seed, 3) * 2 * math.pi
            h += amplitude / (n + 1) * math.sin(2 * math.pi * x / wavelength + phase)
        heights.append(h)
    return heights


def layer_cover(y, height):
    """Anti-aliased coverage of a pixel row by land whose edge is at `height`."""
    return clamp01(y + 1.0 - height)


def haze(colour, amount):
    return mix(colour, SKY_HORIZON, amount)


class Meadows:
    """Blue mountains, green hills and striped fields."""

    def __init__(self):
        self.mountains = ridge(11, 300, 46, [410, 170, 73])
        self.hills = ridge(12, 420, 26, [520, 230])
        self.fields = ridge(13, 500, 18, [700, 310])

    def colour(self, x, y):
        colour = sky_colour(x, y)
        cover = layer_cover(y, self.mountains[x])
        if cover:
            colour = mix(colour, self._mountain(x, y), cover)
        cover = layer_cover(y, self.hills[x])
        if cover:
            hill = mix((112, 160, 92), (78, 132, 70), clamp01((y - self.hills[x]) / 80.0))
            colour = mix(colour, haze(hill, 0.15), cover)
        cover = layer_cover(y, self.fields[x])
        if cover:
            colour = mix(colour, self._field(x, y), cover)
        return colour

    def _mountain(self, x, y):
        # Snow only on the peaks that rise above a slightly wavy snow line;
        # lower down the rock fades into the valley haze.
        snow_line = 300 + 8 * math.sin(x / 23.0) + 5 * math.sin(x / 9.0)
        snow = smoothstep((snow_line - y) / 6.0) * 0.85
        valley = clamp01((y - 280) / 130.0)
        rock = haze((92, 110, 150), 0.15 + 0.55 * valley)
        # Slopes facing the low sun on the right are a little brighter.
        heights = self.mountains
        slope = heights[min(x + 2, STRIP_WIDTH - 1)] - heights[max(x - 2, 0)]
        rock = mix(rock, (150, 160, 190), clamp01(0.5 + slope / 8.0) * 0.35 * (1 - valley))
        return mix(rock, (238, 242, 250), snow)

    def _field(self, x, y):
        depth = (y - 480) / 288.0
        # Crop rows converge towards a vanishing point above the picture.
        stripe = math.sin((x - 512) / (y - 300.0) * 40.0)
        patch = value_noise(x / 220.0, y / 90.0, 21)
        base = mix((96, 150, 62), (176, 168, 78), smoothstep((patch - 0.35) / 0.3))
        return mix(base, (58, 104, 44), 0.18 * (stripe + 1) * clamp01(depth + 0.2))


class Lake:
    """Mountains behind a dark tree line, mirrored in calm water."""
    SHORE = 436

    def __init__(self):
        self.mountains = ridge(21, 318, 52, [360, 150, 61])
        self.trees = [self.SHORE - 12 - 9 * abs(math.sin(x * 0.21)) * hash_noise(x // 15, 0, 5)
                      for x in range(STRIP_WIDTH)]

    def colour(self, x, y):
        if y >= self.SHORE:
            return self._water(x, y)
        return self._land(x, y)

    def _land(self, x, y):
        colour = sky_colour(x, y)
        cover = layer_cover(y, self.mountains[x])
        if cover:
            shade = clamp01((y - self.mountains[x]) / 120.0)
            colour = mix(colour, haze(mix((120, 132, 170), (78, 96, 132), shade), 0.3), cover)
        cover = layer_cover(y, self.trees[x])
        if cover:
            colour = mix(colour, (34, 72, 52), cover)
        return colour

    def _water(self, x, y):
        depth = y - self.SHORE
        ripple = math.sin(depth ** 1.25 * 0.9 + math.sin(x / 90.0) * 1.5) * 3.0 * clamp01(depth / 40.0)
        mirrored = self._land(x, int(self.SHORE - 1 - depth * 0.9 + ripple))
        deep = clamp01(depth / 332.0)
        return mix(mix(mirrored, (40, 70, 110), 0.25 + 0.4 * deep), (255, 255, 255),
                   0.05 * max(0.0, math.sin(depth * 1.7 + x / 37.0)))


class AutumnRidges:
    """Layered ridges fading into the evening haze, warm in the foreground."""

    def __init__(self):
        self.layers = [
            (ridge(31, 330, 40, [300, 130]), (176, 150, 170)),
            (ridge(32, 400, 44, [420, 180]), (186, 124, 104)),
            (ridge(33, 490, 50, [520, 210, 90]), (164, 94, 58)),
            (ridge(34, 610, 46, [640, 260]), (108, 62, 38)),
        ]

    def colour(self, x, y):
        colour = sky_colour(x, y)
        for heights, tone in self.layers:
            cover = layer_cover(y, heights[x])
            if cover:
                shade = clamp01((y - heights[x]) / 160.0)
                grain = value_noise(x / 18.0, y / 9.0, 41) * 0.12
                colour = mix(colour, mix(tone, (40, 24, 20), 0.35 * shade + grain), cover)
        return colour


def rgb_to_ycbcr_rows(colour_at, rows):
    """Three planes (lists of rows of ints 0-255) for the given pixel rows."""
    planes = ([], [], [])
    for y in rows:
        lum, blue, red = [], [], []
        for x in range(STRIP_WIDTH):
            r, g, b = colour_at(x, y)
            lum.append(_byte(0.299 * r + 0.587 * g + 0.114 * b))
            blue.append(_byte(-0.168736 * r - 0.331264 * g + 0.5 * b + 128))
            red.append(_byte(0.5 * r - 0.418688 * g - 0.081312 * b + 128))
        planes[0].append(lum)
        planes[1].append(blue)
        planes[2].append(red)
    return planes


def _byte(value):
    return 0 if value < 0 else 255 if value > 255 else int(value + 0.5)


def strip_planes(shared_top, scenery):
    below = rgb_to_ycbcr_rows(scenery.colour, range(SHARED_ROWS, STRIP_HEIGHT))
    return tuple(top + bottom for top, bottom in zip(shared_top, below))


# ---------------------------------------------------------------------------
# Baseline JPEG encoder: 4:4:4 YCbCr, AAN float DCT, Annex K tables.
# ---------------------------------------------------------------------------

JPEG_QUALITY = 85

LUMINANCE_QUANT = [
    16, 11, 10, 16, 24, 40, 51, 61,
    12, 12, 14, 19, 26, 58, 60, 55,
    14, 13, 16, 24, 40, 57, 69, 56,
    14, 17, 22, 29, 51, 87, 80, 62,
    18, 22, 37, 56, 68, 109, 103, 77,
    24, 35, 55, 64, 81, 104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101,
    72, 92, 95, 98, 112, 100, 103, 99,
]
CHROMINANCE_QUANT = [
    17, 18, 24, 47, 99, 99, 99, 99,
    18, 21, 26, 66, 99, 99, 99, 99,
    24, 26, 56, 99, 99, 99, 99, 99,
    47, 66, 99, 99, 99, 99, 99, 99,
] + [99] * 32

DC_LUMINANCE_BITS = [0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0]
DC_CHROMINANCE_BITS = [0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0]
DC_VALUES = list(range(12))


def _runs(*spans):
    """Expand (first, last) byte ranges, used for the long tails below."""
    values = []
    for first, last in spans:
        values.extend(range(first, last + 1))
    return values


AC_LUMINANCE_BITS = [0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7D]
AC_LUMINANCE_VALUES = [
    0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06,
    0x13, 0x51, 0x61, 0x07, 0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xA1, 0x08,
    0x23, 0x42, 0xB1, 0xC1, 0x15, 0x52, 0xD1, 0xF0, 0x24, 0x33, 0x62, 0x72,
    0x82, 0x09, 0x0A, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x25, 0x26, 0x27, 0x28,
    0x29, 0x2A,
] + _runs((0x34, 0x3A), (0x43, 0x4A), (0x53, 0x5A), (0x63, 0x6A), (0x73, 0x7A),
          (0x83, 0x8A), (0x92, 0x9A), (0xA2, 0xAA), (0xB2, 0xBA), (0xC2, 0xCA),
          (0xD2, 0xDA), (0xE1, 0xEA), (0xF1, 0xFA))

AC_CHROMINANCE_BITS = [0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77]
AC_CHROMINANCE_VALUES = [
    0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41,
    0x51, 0x07, 0x61, 0x71, 0x13, 0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91,
    0xA1, 0xB1, 0xC1, 0x09, 0x23, 0x33, 0x52, 0xF0, 0x15, 0x62, 0x72, 0xD1,
    0x0A, 0x16, 0x24, 0x34, 0xE1, 0x25, 0xF1, 0x17, 0x18, 0x19, 0x1A, 0x26,
    0x27, 0x28, 0x29, 0x2A,
] + _runs((0x35, 0x3A), (0x43, 0x4A), (0x53, 0x5A), (0x63, 0x6A), (0x73, 0x7A),
          (0x82, 0x8A), (0x92, 0x9A), (0xA2, 0xAA), (0xB2, 0xBA), (0xC2, 0xCA),
          (0xD2, 0xDA), (0xE2, 0xEA), (0xF2, 0xFA))


def zigzag_order():
    """Natural (row-major) index of each coefficient in zigzag sequence."""
    cells = [(x, y) for y in range(8) for x in range(8)]
    cells.sort(key=lambda c: (c[0] + c[1], c[1] if (c[0] + c[1]) % 2 else c[0]))
    return [y * 8 + x for x, y in cells]


ZIGZAG = zigzag_order()


def scaled_quant_table(base, quality):
    scale = 5000 // quality if quality < 50 else 200 - 2 * quality
    return [min(255, max(1, (q * scale + 50) // 100)) for q in base]


# AAN scale factors: the float AAN transform leaves coefficient (u, v) multiplied
# by 8 * s(u) * s(v); folding that into the quantiser divisors saves a pass.
AAN_SCALE = [1.0] + [math.cos(k * math.pi / 16) * math.sqrt(2) for k in range(1, 8)]


def zigzag_divisors(quant):
    return [quant[n] * AAN_SCALE[n // 8] * AAN_SCALE[n % 8] * 8.0 for n in ZIGZAG]


def aan_1d(d0, d1, d2, d3, d4, d5, d6, d7):
    """One 8-point forward DCT (Arai-Agui-Nakajima, unscaled outputs)."""
    t0, t7 = d0 + d7, d0 - d7
    t1, t6 = d1 + d6, d1 - d6
    t2, t5 = d2 + d5, d2 - d5
    t3, t4 = d3 + d4, d3 - d4
    e10, e13 = t0 + t3, t0 - t3
    e11, e12 = t1 + t2, t1 - t2
    z1 = (e12 + e13) * 0.707106781
    o10, o11, o12 = t4 + t5, t5 + t6, t6 + t7
    z5 = (o10 - o12) * 0.382683433
    z2 = 0.541196100 * o10 + z5
    z4 = 1.306562965 * o12 + z5
    z3 = o11 * 0.707106781
    z11, z13 = t7 + z3, t7 - z3
    return (e10 + e11, z11 + z4, e13 + z1, z13 - z2,
            e10 - e11, z13 + z2, e13 - z1, z11 - z4)


def forward_dct(samples):
    """64 level-shifted samples (row-major) -> 64 scaled coefficients (row-major)."""
    rows = []
    for i in range(0, 64, 8):
        rows.extend(aan_1d(*samples[i:i + 8]))
    out = [0.0] * 64
    for col in range(8):
        column = aan_1d(*rows[col::8])
        for row in range(8):
            out[row * 8 + col] = column[row]
    return out


def huffman_codes(bits, values):
    """Canonical Huffman codes as '0'/'1' strings, keyed by symbol."""
    codes = {}
    code = 0
    values_iter = iter(values)
    for length, count in enumerate(bits, start=1):
        for _ in range(count):
            codes[next(values_iter)] = format(code, "0%db" % length)
            code += 1
        code <<= 1
    return codes


def magnitude_bits(value):
    """JPEG's (size, bits) form of a coefficient: negatives are one's complement."""
    size = abs(value).bit_length()
    if size == 0:
        return 0, ""
    if value < 0:
        value += (1 << size) - 1
    return size, format(value, "0%db" % size)


class ComponentCoder:
    """Quantises and Huffman-codes the blocks of one colour component.  Results
    are cached per block, so repeated blocks (flat areas, the shared sky) are
    transformed only once."""

    def __init__(self, quant, dc_codes, ac_codes, cache):
        self.divisors = zigzag_divisors(quant)
        self.dc_codes = dc_codes
        self.ac_codes = ac_codes
        self.cache = cache
        self.previous_dc = 0

    def encode(self, block, out):
        cached = self.cache.get(block)
        if cached is None:
            cached = self._transform(block)
            self.cache[block] = cached
        dc, ac_bits = cached
        size, bits = magnitude_bits(dc - self.previous_dc)
        self.previous_dc = dc
        out.append(self.dc_codes[size])
        out.append(bits)
        out.append(ac_bits)

    def _transform(self, block):
        if block.count(block[0]) == 64:
            # Flat block: only the DC term is non-zero.
            return int(round((block[0] - 128) * 64.0 / self.divisors[0])), self.ac_codes[0x00]
        coefficients = forward_dct([s - 128 for s in block])
        quantised = [int(round(coefficients[n] / d)) for n, d in zip(ZIGZAG, self.divisors)]
        return quantised[0], self._ac_bits(quantised)

    def _ac_bits(self, quantised):
        last = 63
        while last > 0 and quantised[last] == 0:
            last -= 1
        parts = []
        run = 0
        for value in quantised[1:last + 1]:
            if value == 0:
                run += 1
                continue
            while run > 15:
                parts.append(self.ac_codes[0xF0])
                run -= 16
            size, bits = magnitude_bits(value)
            parts.append(self.ac_codes[(run << 4) | size])
            parts.append(bits)
            run = 0
        if last < 63:
            parts.append(self.ac_codes[0x00])
        return "".join(parts)


def jpeg_segment(marker, payload):
    return struct.pack(">BBH", 0xFF, marker, len(payload) + 2) + payload


def jpeg_headers(width, height, quant_tables, huffman_tables):
    jfif = jpeg_segment(0xE0, b"JFIF\0" + struct.pack(">BBBHHBB", 1, 1, 0, 1, 1, 0, 0))
    dqt = jpeg_segment(0xDB, b"".join(bytes([table_id]) + bytes(table[n] for n in ZIGZAG)
                                      for table_id, table in enumerate(quant_tables)))
    # Component ids 1-3, sampling 1x1 each (no subsampling), quant tables 0/1/1.
    sof = jpeg_segment(0xC0, struct.pack(">BHHB", 8, height, width, 3)
                       + bytes([1, 0x11, 0, 2, 0x11, 1, 3, 0x11, 1]))
    dht = jpeg_segment(0xC4, b"".join(bytes([class_id]) + bytes(bits) + bytes(values)
                                      for class_id, bits, values in huffman_tables))
    sos = jpeg_segment(0xDA, bytes([3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0]))
    return b"\xFF\xD8" + jfif + dqt + sof + dht + sos


class JpegEncoder:
    def __init__(self, quality=JPEG_QUALITY):
        self.quant = [scaled_quant_table(LUMINANCE_QUANT, quality),
                      scaled_quant_table(CHROMINANCE_QUANT, quality)]
        self.huffman_tables = [
            (0x00, DC_LUMINANCE_BITS, DC_VALUES),
            (0x10, AC_LUMINANCE_BITS, AC_LUMINANCE_VALUES),
            (0x01, DC_CHROMINANCE_BITS, DC_VALUES),
            (0x11, AC_CHROMINANCE_BITS, AC_CHROMINANCE_VALUES),
        ]
        for _, bits, values in self.huffman_tables:
            assert sum(bits) == len(values) == len(set(values))
        dc = [huffman_codes(bits, values) for _, bits, values in self.huffman_tables[0::2]]
        ac = [huffman_codes(bits, values) for _, bits, values in self.huffman_tables[1::2]]
        # Shared caches across images: the strips' common sky is coded once.
        self.luma_cache, self.chroma_cache = {}, {}
        self.tables = [(self.quant[0], dc[0], ac[0], self.luma_cache),
                       (self.quant[1], dc[1], ac[1], self.chroma_cache),
                       (self.quant[1], dc[1], ac[1], self.chroma_cache)]

    def encode(self, planes, width, height):
        # Fresh coders per image: DC prediction restarts at zero.
        coders = [ComponentCoder(*table) for table in self.tables]
        bits = []
        for top in range(0, height, 8):
            for left in range(0, width, 8):
                for plane, coder in zip(planes, coders):
                    block = tuple(sample for row in plane[top:top + 8]
                                  for sample in row[left:left + 8])
                    coder.encode(block, bits)
        return (jpeg_headers(width, height, self.quant, self.huffman_tables)
                + entropy_bytes("".join(bits)) + b"\xFF\xD9")


def entropy_bytes(bit_string):
    """Pad with 1-bits to a whole byte and stuff a zero after every 0xFF."""
    bit_string += "1" * (-len(bit_string) % 8)
    data = int(bit_string, 2).to_bytes(len(bit_string) // 8, "big") if bit_string else b""
    return data.replace(b"\xFF", b"\xFF\x00")


def strip_jpegs():
    # Whole 8x8 block rows must be shared, or edge blocks would mix sceneries.
    assert SHARED_ROWS % 8 == 0 and STRIP_WIDTH % 8 == 0 and STRIP_HEIGHT % 8 == 0
    # The shared sky rows are painted once and reused, so they cannot differ.
    shared_top = rgb_to_ycbcr_rows(sky_colour, range(SHARED_ROWS))
    encoder = JpegEncoder()
    result = {}
    for name, scenery in (("strip_a.jpg", Meadows()), ("strip_b.jpg", Lake()),
                          ("strip_c.jpg", AutumnRidges())):
        planes = strip_planes(shared_top, scenery)
        result[name] = encoder.encode(planes, STRIP_WIDTH, STRIP_HEIGHT)
    return result


# ---------------------------------------------------------------------------

def build_all():
    files = {"banner.gif": banner_gif(), "emblem.gif": emblem_gif()}
    window_image = window_icon_image()
    files["window.ico"] = ico_file(window_image, 16, 16, planes=0, bit_count=0)
    files["window_icon_image.bin"] = window_image
    app_image = app_icon_image()
    files["app_icon_image.bin"] = app_image
    files["app_icon.ico"] = ico_file(app_image, 128, 128, planes=1, bit_count=32)
    files.update(strip_jpegs())
    return files


def main(argv=None):
    default_out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pictures")
    parser = argparse.ArgumentParser(description="Draw Pelvanto's pictures and icons.")
    parser.add_argument("--out", default=default_out, help="output folder")
    args = parser.parse_args(argv)
    os.makedirs(args.out, exist_ok=True)
    for name, data in sorted(build_all().items()):
        with open(os.path.join(args.out, name), "wb") as handle:
            handle.write(data)
        print("%-22s %8d bytes" % (name, len(data)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
