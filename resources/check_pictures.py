#!/usr/bin/env python3
"""Check the files written by generate_pictures.py.

Usage:  python3 check_pictures.py [DIR]   (default: ``pictures`` beside this script)

The files are parsed here from scratch (nothing is imported from the
generator), so a fault in its encoders shows up as a failed check:

  * the folder holds exactly the expected files;
  * GIFs: GIF89a, screen size, a 256-entry global colour table, per frame a
    Graphic Control Extension (delay, disposal, transparent index 255), the
    frame rectangles, no local tables, the loop count; every frame's LZW data
    is decoded to check the pixel count and that index 255 is used where the
    picture is meant to be see-through;
  * JPEGs: SOI, JFIF APP0, two 8-bit DQT tables, SOF0 (precision 8, 1024x768,
    three components sampled 1x1), four DHT tables, SOS, properly stuffed
    entropy data and EOI.  The entropy data is Huffman-walked (not inverse
    transformed) to confirm it holds exactly one scan's worth of blocks, and to
    confirm that the first 23 rows of 8x8 blocks (pixel rows 0-183) are coded
    bit for bit alike in the three strips, which with identical tables means
    identical pixels there;
  * icons: the exact ICO and BITMAPINFOHEADER fields, sizes and offsets, the
    bare image files equal to the images inside the .ico files, the 8-bit
    icon's all-zero AND mask, and for the 32-bit icon that its AND mask bit is
    set exactly where alpha is 0 and that alpha is graded.

Exits 0 with a one-line summary when everything holds, 1 with the failures.
"""

import os
import struct
import sys

EXPECTED_FILES = {
    "banner.gif", "emblem.gif", "strip_a.jpg", "strip_b.jpg", "strip_c.jpg",
    "window.ico", "window_icon_image.bin", "app_icon_image.bin", "app_icon.ico",
}


class Report:
    def __init__(self):
        self.passed = 0
        self.failures = []

    def expect(self, condition, where, message):
        if condition:
            self.passed += 1
        else:
            self.failures.append("%s: %s" % (where, message))
        return condition

    def equal(self, actual, expected, where, what):
        return self.expect(actual == expected, where,
                           "%s is %r, expected %r" % (what, actual, expected))


class Malformed(Exception):
    """The file cannot be parsed far enough to check the rest."""


def read(folder, name):
    with open(os.path.join(folder, name), "rb") as handle:
        return handle.read()


# ---------------------------------------------------------------------------
# GIF
# ---------------------------------------------------------------------------

def parse_gif(data):
    if data[:6] != b"GIF89a":
        raise Malformed("signature is %r, expected GIF89a" % data[:6])
    width, height, packed = struct.unpack_from("<HHB", data, 6)
    pos = 13
    table_entries = 0
    if packed & 0x80:
        table_entries = 2 << (packed & 7)
        pos += 3 * table_entries
    gif = {"width": width, "height": height, "size_field": packed & 7,
           "global_entries": table_entries, "loop_count": None, "frames": []}
    control = None
    while pos < len(data):
        introducer = data[pos]
        if introducer == 0x3B:
            gif["trailer_at_end"] = pos == len(data) - 1
            return gif
        if introducer == 0x21:
            label = data[pos + 1]
            if label == 0xF9:
                size, flags, delay, transparent = struct.unpack_from("<BBHB", data, pos + 2)
                if size != 4:
                    raise Malformed("graphic control block size %d" % size)
                control = {"disposal": (flags >> 2) & 7, "transparent_flag": flags & 1,
                           "delay": delay, "transparent_index": transparent}
                pos += 8
            elif label == 0xFF:
                app_id = data[pos + 3:pos + 14]
                blocks, pos = read_sub_blocks(data, pos + 14)
                if app_id == b"NETSCAPE2.0" and len(blocks) >= 3 and blocks[0] == 1:
                    gif["loop_count"] = blocks[1] | (blocks[2] << 8)
            else:
                _, pos = read_sub_blocks(data, pos + 2)
        elif introducer == 0x2C:
            left, top, w, h, flags = struct.unpack_from("<HHHHB", data, pos + 1)
            pos += 10
            if flags & 0x80:
                pos += 3 * (2 << (flags & 7))
            min_code_size = data[pos]
            compressed, pos = read_sub_blocks(data, pos + 1)
            gif["frames"].append({
                "rect": (left, top, w, h), "local_table": bool(flags & 0x80),
                "interlaced": bool(flags & 0x40), "control": control,
                "indices": lzw_decode(compressed, min_code_size)})
            control = None
        else:
            raise Malformed("unexpected block 0x%02X at byte %d" % (introducer, pos))
    raise Malformed("no trailer")


def read_sub_blocks(data, pos):
    out = bytearray()
    while True:
        if pos >= len(data):
            raise Malformed("data sub-blocks run past the end")
        length = data[pos]
        if length == 0:
            return bytes(out), pos + 1
        out += data[pos + 1:pos + 1 + length]
        pos += 1 + length


def lzw_decode(data, min_code_size):
    clear_code = 1 << min_code_size
    end_code = clear_code + 1
    stream = int.from_bytes(data, "little")
    total_bits = len(data) * 8
    pos = 0
    width = min_code_size + 1
    table = []
    previous = None
    out = bytearray()
    while pos + width <= total_bits:
        code = (stream >> pos) & ((1 << width) - 1)
        pos += width
        if code == clear_code:
            table = [bytes([i]) for i in range(clear_code)] + [b"", b""]
            width = min_code_size + 1
            previous = None
            continue
        if code == end_code:
            return out
        if not table:
            raise Malformed("LZW data does not start with a clear code")
        if code < len(table) and code not in (clear_code, end_code):
            entry = table[code]
            if previous is not None and len(table) < 4096:
                table.append(table[previous] + entry[:1])
        elif code == len(table) and previous is not None:
            entry = table[previous] + table[previous][:1]
            table.append(entry)
        else:
            raise Malformed("LZW code %d out of range" % code)
        out += entry
        previous = code
        if len(table) == (1 << width) and width < 12:
            width += 1
    raise Malformed("LZW data ends without an end code")


# Each case: name, screen size, loop count (None: no loop block), and per frame
# the rectangle (left, top, width, height), delay and disposal method.
GIF_CASES = [
    ("banner.gif", (180, 60), None, [((0, 0, 180, 60), 0, 0)]),
    ("emblem.gif", (80, 127), 0, [((0, 0, 80, 127), 10, 1), ((0, 47, 45, 31), 10, 1)]),
]
TRANSPARENT = 255


def check_gif(report, folder, name, screen, loop_count, expected_frames):
    gif = parse_gif(read(folder, name))
    report.equal((gif["width"], gif["height"]), screen, name, "screen size")
    report.equal(gif["size_field"], 7, name, "global colour table size field")
    report.equal(gif["global_entries"], 256, name, "global colour table entries")
    report.expect(gif.get("trailer_at_end"), name, "trailer 0x3B is not the last byte")
    report.equal(gif["loop_count"], loop_count, name, "NETSCAPE2.0 loop count")
    report.equal(len(gif["frames"]), len(expected_frames), name, "frame count")
    for number, (frame, (rect, delay, disposal)) in enumerate(
            zip(gif["frames"], expected_frames), start=1):
        where = "%s frame %d" % (name, number)
        control = frame["control"] or {}
        report.equal(frame["rect"], rect, where, "image rectangle")
        report.expect(not frame["local_table"], where, "has a local colour table")
        report.expect(not frame["interlaced"], where, "is interlaced")
        report.equal((control.get("transparent_flag"), control.get("transparent_index")),
                     (1, TRANSPARENT), where, "(transparent flag, transparent index)")
        report.equal((control.get("delay"), control.get("disposal")), (delay, disposal),
                     where, "(delay, disposal)")
        report.equal(len(frame["indices"]), rect[2] * rect[3], where, "decoded pixel count")
        report.expect(TRANSPARENT in frame["indices"], where, "no pixel uses index 255")
    return gif


def check_banner_transparency(report, gif):
    """See-through exactly at the rounded corners, solid across the middle."""
    pixels = gif["frames"][0]["indices"]
    width, height = gif["width"], gif["height"]
    corners = [pixels[0], pixels[width - 1], pixels[(height - 1) * width],
               pixels[height * width - 1]]
    report.equal(corners, [TRANSPARENT] * 4, "banner.gif", "corner pixel indices")
    middle_row = pixels[(height // 2) * width:(height // 2 + 1) * width]
    report.expect(TRANSPARENT not in middle_row, "banner.gif", "middle row has transparent pixels")


def check_emblem_animation(report, gif):
    """The patch must change something, and its see-through pixels must match
    the first frame's there, or a looping viewer would leave debris behind."""
    if len(gif["frames"]) != 2:
        return
    first, second = gif["frames"]
    left, top, w, h = second["rect"]
    underneath = bytearray()
    for y in range(top, top + h):
        start = y * gif["width"] + left
        underneath += first["indices"][start:start + w]
    patch = second["indices"]
    if len(underneath) != len(patch):
        return
    report.expect(bytes(underneath) != bytes(patch), "emblem.gif", "frame 2 changes nothing")
    same_mask = all((a == TRANSPARENT) == (b == TRANSPARENT) for a, b in zip(underneath, patch))
    report.expect(same_mask, "emblem.gif", "frame 2's transparent pixels differ from frame 1's")


# ---------------------------------------------------------------------------
# JPEG
# ---------------------------------------------------------------------------

STRIPS = ["strip_a.jpg", "strip_b.jpg", "strip_c.jpg"]
STRIP_SIZE = (1024, 768)
SHARED_BLOCK_ROWS = 23  # pixel rows 0-183


def parse_jpeg(data):
    """Header segments up to SOS, then the entropy-coded data up to EOI."""
    if data[:2] != b"\xFF\xD8":
        raise Malformed("does not start with SOI")
    segments = []
    pos = 2
    while True:
        if data[pos] != 0xFF:
            raise Malformed("expected a marker at byte %d" % pos)
        marker = data[pos + 1]
        length = struct.unpack_from(">H", data, pos + 2)[0]
        segments.append((marker, data[pos + 4:pos + 2 + length]))
        pos += 2 + length
        if marker == 0xDA:
            break
    if data[-2:] != b"\xFF\xD9":
        raise Malformed("does not end with EOI")
    return segments, data[pos:-2]


def unstuff(entropy):
    """Remove the zero byte after each 0xFF; any other marker inside is a fault."""
    parts = entropy.split(b"\xFF")
    for part in parts[1:]:
        if not part.startswith(b"\x00"):
            raise Malformed("unstuffed 0xFF (or a marker) inside the entropy data")
    return parts[0] + b"".join(b"\xFF" + part[1:] for part in parts[1:])


def segment_payloads(segments, marker):
    return [payload for m, payload in segments if m == marker]


def check_jpeg(report, folder, name):
    segments, entropy = parse_jpeg(read(folder, name))
    markers = [m for m, _ in segments]
    report.expect(markers[0] == 0xE0 and segment_payloads(segments, 0xE0)[0][:5] == b"JFIF\0",
                  name, "first segment is not a JFIF APP0")
    sof_markers = [m for m in markers if 0xC0 <= m <= 0xCF and m not in (0xC4, 0xC8, 0xCC)]
    report.equal(sof_markers, [0xC0], name, "frame markers (only baseline SOF0 expected)")

    quant = parse_dqt(segment_payloads(segments, 0xDB))
    report.equal(sorted(quant), [0, 1], name, "8-bit quantisation table ids")
    huffman = parse_dht(segment_payloads(segments, 0xC4))
    report.equal(sorted(huffman), [(0, 0), (0, 1), (1, 0), (1, 1)], name,
                 "Huffman tables (class, id)")

    precision, height, width, count = struct.unpack_from(">BHHB", segment_payloads(segments, 0xC0)[0])
    sof = segment_payloads(segments, 0xC0)[0]
    components = [tuple(sof[6 + 3 * i:9 + 3 * i]) for i in range(count)]
    report.equal(precision, 8, name, "sample precision")
    report.equal((width, height), STRIP_SIZE, name, "size")
    report.equal(count, 3, name, "component count")
    report.equal(["%02X" % c[1] for c in components], ["11"] * 3, name, "sampling factors (hex)")
    report.expect(all(c[2] in quant for c in components), name, "a component's quant table is missing")

    sos = segment_payloads(segments, 0xDA)[0]
    scan = [tuple(sos[1 + 2 * i:3 + 2 * i]) for i in range(sos[0])]
    report.equal([c for c, _ in scan], [c[0] for c in components], name, "scan component order")
    report.equal(tuple(sos[-3:]), (0, 63, 0), name, "spectral selection / approximation")

    tables = [(huffman[(0, sel >> 4)], huffman[(1, sel & 15)]) for _, sel in scan]
    bits = "".join(format(byte, "08b") for byte in unstuff(entropy))
    mcu_count = (width // 8) * (height // 8)
    ends = walk_scan(bits, tables, mcu_count, SHARED_BLOCK_ROWS * width // 8)
    report.expect(len(bits) - ends["end"] < 8 and set(bits[ends["end"]:]) <= {"1"}, name,
                  "entropy data does not end after %d MCUs with 1-bit padding" % mcu_count)
    return {"tables": (quant, huffman), "shared_prefix": bits[:ends["shared"]], "data": entropy}


def parse_dqt(payloads):
    tables = {}
    for payload in payloads:
        pos = 0
        while pos < len(payload):
            precision, table_id = payload[pos] >> 4, payload[pos] & 15
            if precision != 0:
                raise Malformed("16-bit quantisation table")
            tables[table_id] = payload[pos + 1:pos + 65]
            pos += 65
    return tables


def parse_dht(payloads):
    """{(class, id): {code string: symbol}}."""
    tables = {}
    for payload in payloads:
        pos = 0
        while pos < len(payload):
            key = (payload[pos] >> 4, payload[pos] & 15)
            counts = payload[pos + 1:pos + 17]
            values = payload[pos + 17:pos + 17 + sum(counts)]
            tables[key] = canonical_codes(counts, values)
            pos += 17 + sum(counts)
    return tables


def canonical_codes(counts, values):
    codes = {}
    code = 0
    index = 0
    for length, count in enumerate(counts, start=1):
        for _ in range(count):
            codes[format(code, "0%db" % length)] = values[index]
            index += 1
            code += 1
        if code > (1 << length):
            raise Malformed("over-full Huffman table")
        code <<= 1
    return codes


def walk_scan(bits, tables, mcu_count, shared_mcus):
    """Step over every block's Huffman codes; return bit positions after the
    shared MCUs and after the last MCU."""
    pos = 0
    shared = None
    for mcu in range(mcu_count):
        if mcu == shared_mcus:
            shared = pos
        for dc_table, ac_table in tables:
            size, pos = read_symbol(bits, pos, dc_table)
            pos += size
            k = 1
            while k < 64:
                symbol, pos = read_symbol(bits, pos, ac_table)
                if symbol == 0x00:
                    break
                k += (symbol >> 4) + 1
                pos += symbol & 15
            if k > 64:
                raise Malformed("block overruns 64 coefficients in MCU %d" % mcu)
    if pos > len(bits):
        raise Malformed("entropy data ends inside the last MCU")
    return {"shared": shared, "end": pos}


def read_symbol(bits, pos, table):
    for length in range(1, 17):
        symbol = table.get(bits[pos:pos + length])
        if symbol is not None:
            return symbol, pos + length
    raise Malformed("no Huffman code matches at bit %d" % pos)


def check_strips_share_top(report, parsed):
    first = parsed[STRIPS[0]]
    for name in STRIPS[1:]:
        other = parsed[name]
        report.expect(other["tables"] == first["tables"], name, "tables differ from strip_a.jpg")
        report.expect(other["shared_prefix"] == first["shared_prefix"], name,
                      "rows 0-183 are not coded identically to strip_a.jpg")
    distinct = len({parsed[name]["data"] for name in STRIPS})
    report.equal(distinct, 3, "strips", "number of distinct strips")


# ---------------------------------------------------------------------------
# Icons
# ---------------------------------------------------------------------------

ICON_DIR_ENTRY = "<BBBBHHII"
INFO_HEADER = "<IiiHHIIiiII"

# name, file size, directory entry, bare image file, BITMAPINFOHEADER fields.
ICO_CASES = [
    ("window.ico", 1406, (16, 16, 0, 0, 0, 0, 1384, 22), "window_icon_image.bin",
     (40, 16, 32, 1, 8, 0, 320, 0, 0, 0, 0)),
    ("app_icon.ico", 67646, (128, 128, 0, 0, 1, 32, 67624, 22), "app_icon_image.bin",
     (40, 128, 256, 1, 32, 0, 65536, 0, 0, 0, 0)),
]


def check_ico(report, folder, name, size, entry, image_name, info):
    data = read(folder, name)
    report.equal(len(data), size, name, "file size")
    report.equal(struct.unpack_from("<HHH", data, 0), (0, 1, 1), name, "(reserved, type, count)")
    report.equal(struct.unpack_from(ICON_DIR_ENTRY, data, 6), entry, name, "directory entry")
    image = read(folder, image_name)
    report.equal(len(image), entry[6], image_name, "size")
    report.expect(data[22:] == image, image_name, "differs from the image inside " + name)
    report.equal(struct.unpack_from(INFO_HEADER, image, 0), info, image_name, "BITMAPINFOHEADER")
    return image


def check_window_icon(report, image):
    where = "window_icon_image.bin"
    palette = image[40:40 + 1024]
    indices = image[1064:1064 + 256]
    mask = image[1320:]
    report.equal(len(mask), 64, where, "AND mask length")
    report.expect(not any(mask), where, "AND mask is not all zero (icon must be opaque)")
    report.expect(not any(palette[3::4]), where, "palette reserved bytes are not zero")
    colours = {bytes(palette[4 * i:4 * i + 3]) for i in indices}
    report.expect(len(colours) >= 4, where, "only %d distinct colours: blank icon?" % len(colours))


def check_app_icon(report, image):
    where = "app_icon_image.bin"
    size = 128
    pixels = image[40:40 + size * size * 4]
    mask = image[40 + len(pixels):]
    report.equal(len(mask), size * 16, where, "AND mask length")
    alpha = pixels[3::4]
    mismatched = 0
    for row in range(size):
        row_bits = int.from_bytes(mask[row * 16:(row + 1) * 16], "big")
        for x in range(size):
            masked = (row_bits >> (size - 1 - x)) & 1
            mismatched += masked != (alpha[row * size + x] == 0)
    report.equal(mismatched, 0, where, "pixels whose AND mask bit disagrees with alpha == 0")
    graded = sum(1 for a in alpha if 0 < a < 255)
    report.expect(0 in alpha and 255 in alpha and graded >= 100, where,
                  "alpha is not graded (%d intermediate values)" % graded)
    # Rows are stored bottom-up; both ways the corners lie outside the rounded tile.
    corners = [alpha[0], alpha[size - 1], alpha[-size], alpha[-1]]
    report.equal(corners, [0, 0, 0, 0], where, "corner alpha")
    report.equal(alpha[(size // 2) * size + size // 2], 255, where, "centre alpha")


# ---------------------------------------------------------------------------

def run_checks(folder):
    report = Report()
    present = set(os.listdir(folder))
    report.equal(sorted(present), sorted(EXPECTED_FILES), folder, "files")
    gifs = {case[0]: attempt(report, case[0], lambda case=case: check_gif(report, folder, *case))
            for case in GIF_CASES}
    if gifs["banner.gif"]:
        check_banner_transparency(report, gifs["banner.gif"])
    if gifs["emblem.gif"]:
        check_emblem_animation(report, gifs["emblem.gif"])
    strips = {name: attempt(report, name, lambda name=name: check_jpeg(report, folder, name))
              for name in STRIPS}
    if all(strips.values()):
        check_strips_share_top(report, strips)
    for case in ICO_CASES:
        image = attempt(report, case[0], lambda case=case: check_ico(report, folder, *case))
        if image and case[0] == "window.ico":
            check_window_icon(report, image)
        elif image:
            check_app_icon(report, image)
    return report


def attempt(report, name, step):
    try:
        return step()
    except (Malformed, struct.error, IndexError, KeyError, OSError) as error:
        report.expect(False, name, "%s: %s" % (type(error).__name__, error))
        return None


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    folder = argv[1] if len(argv) > 1 else os.path.join(here, "pictures")
    if not os.path.isdir(folder):
        print("FAIL no such folder: %s (run generate_pictures.py first)" % folder, file=sys.stderr)
        return 1
    report = run_checks(folder)
    if report.failures:
        for failure in report.failures:
            print("FAIL " + failure, file=sys.stderr)
        print("%d of %d checks failed in %s" % (len(report.failures),
              len(report.failures) + report.passed, folder), file=sys.stderr)
        return 1
    print("all %d checks passed: %d files in %s" % (report.passed, len(EXPECTED_FILES), folder))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
