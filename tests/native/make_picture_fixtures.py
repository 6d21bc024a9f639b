#!/usr/bin/env python3
"""Write the small GIF and JPEG files that the picture decoding tests use.

Usage:  python3 make_picture_fixtures.py PICTURE_DIR OUT_DIR

Each file shows one thing the decoders must get right: interlacing, a local
colour table, every LZW code size, a full code table with and without a clear
code, subsampled and grey JPEGs, restart markers, 16-bit quantisation tables.
Files named refused_*.{gif,jpg} are damaged or of a kind the decoders do not
support, and must be refused.  The GIFs are written here with an LZW writer of
this script's own; the JPEGs with the block coder of resources/
generate_pictures.py, and the progressive and CMYK ones by ImageMagick from a
crop of one of the program's own pictures.  The tests compare the decoders
with ImageMagick's decoding of the same files.
"""

import math
import os
import struct
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "resources"))
import generate_pictures as painter  # noqa: E402  (the project's own JPEG block coder)


# ---------------------------------------------------------------------------
# Pixels
# ---------------------------------------------------------------------------

def noise(seed):
    """A reproducible stream of pseudo-random 31-bit numbers."""
    state = seed
    while True:
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        yield state >> 8


def index_pattern(width, height, colours, seed, noisy_share=0.3):
    """Colour indices mixing runs (long LZW strings) with noise (short ones)."""
    numbers = noise(seed)
    indices = []
    for y in range(height):
        for x in range(width):
            if next(numbers) % 1000 < noisy_share * 1000:
                indices.append(next(numbers) % colours)
            else:
                indices.append((x // 5 + y // 3) % colours)
    return indices


def palette(count, seed):
    numbers = noise(seed)
    return [(next(numbers) % 256, next(numbers) % 256, next(numbers) % 256)
            for _ in range(count)]


def scene(x, y):
    """Smooth colour waves over a checkerboard of saturated blue: clamps and edges."""
    red = 128 + 120 * math.sin(x / 6.0 + y / 11.0)
    green = 128 + 120 * math.cos(y / 5.0 - x / 13.0)
    blue = 250 if (x // 9 + y // 7) % 2 else 8
    return red, green, blue


# ---------------------------------------------------------------------------
# GIF
# ---------------------------------------------------------------------------

def lzw_codes(indices, min_code_size, when_full="clear", clear_every=None):
    """(code, width) pairs.  when_full: "clear" sends a clear code once the table
    holds 4096 codes; "defer" goes on with the full table.  clear_every sends a
    clear code after that many codes regardless."""
    clear_code = 1 << min_code_size
    end_code = clear_code + 1
    codes = []
    state = {}

    def reset():
        state.update(table={}, next=end_code + 1, width=min_code_size + 1, since_clear=0)

    def emit(code):
        codes.append((code, state["width"]))
        state["since_clear"] += 1

    reset()
    emit(clear_code)
    prefix = indices[0]
    for symbol in indices[1:]:
        key = (prefix, symbol)
        if key in state["table"]:
            prefix = state["table"][key]
            continue
        emit(prefix)
        prefix = symbol
        if state["next"] < 4096:
            state["table"][key] = state["next"]
            state["next"] += 1
            # The reader learns each code one step later: widen once the code just
            # assigned no longer fits.
            if state["next"] > (1 << state["width"]) and state["width"] < 12:
                state["width"] += 1
        elif when_full == "clear":
            emit(clear_code)
            reset()
            continue
        if clear_every and state["since_clear"] >= clear_every:
            emit(clear_code)
            reset()
    emit(prefix)
    emit(end_code)
    return codes


def pack_codes(codes):
    """Least significant bit first."""
    out = bytearray()
    bits = count = 0
    for code, width in codes:
        bits |= code << count
        count += width
        while count >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            count -= 8
    if count:
        out.append(bits & 0xFF)
    return bytes(out)


def sub_blocks(data, size=255):
    out = bytearray()
    for start in range(0, len(data), size):
        chunk = data[start:start + size]
        out.append(len(chunk))
        out += chunk
    out.append(0)
    return bytes(out)


def colour_table(colours):
    """The table's bytes and its size field; padded to a power of two of at least 2."""
    size_field = max(0, (len(colours) - 1).bit_length() - 1)
    entries = 2 << size_field
    table = list(colours) + [(0, 0, 0)] * (entries - len(colours))
    return b"".join(bytes(rgb) for rgb in table), size_field


def interlaced_rows(height):
    order = []
    for start, step in ((0, 8), (4, 8), (2, 4), (1, 2)):
        order.extend(range(start, height, step))
    return order


def graphic_control(transparent=None):
    flags = 1 if transparent is not None else 0
    return struct.pack("<BBBBHBB", 0x21, 0xF9, 4, flags, 10, transparent or 0, 0)


def comment(text):
    return b"\x21\xFE" + sub_blocks(text)


def loop_forever():
    return b"\x21\xFF\x0BNETSCAPE2.0" + struct.pack("<BBHB", 3, 1, 0, 0)


def image(left, top, width, height, indices, min_code_size, local_colours=None,
          interlaced=False, data=None, sub_block_size=255, declared_code_size=None,
          **lzw_options):
    """An image descriptor with its data; `data` replaces the LZW data and
    `declared_code_size` the code size the file states."""
    flags = 0x40 if interlaced else 0
    table = b""
    if local_colours is not None:
        table, size_field = colour_table(local_colours)
        flags |= 0x80 | size_field
    if data is None:
        rows = interlaced_rows(height) if interlaced else range(height)
        ordered = [indices[y * width + x] for y in rows for x in range(width)]
        data = pack_codes(lzw_codes(ordered, min_code_size, **lzw_options))
    return (struct.pack("<BHHHHB", 0x2C, left, top, width, height, flags) + table
            + bytes([declared_code_size or min_code_size]) + sub_blocks(data, sub_block_size))


def gif(width, height, global_colours, blocks, version=b"GIF89a"):
    flags = 0
    table = b""
    if global_colours is not None:
        table, size_field = colour_table(global_colours)
        flags = 0x80 | 0x70 | size_field
    return (version + struct.pack("<HHBBB", width, height, flags, 0, 0) + table
            + b"".join(blocks) + b"\x3B")


def simple_gif(width, height, colours, min_code_size, seed, noisy_share=0.3, **options):
    indices = index_pattern(width, height, colours, seed, noisy_share)
    return gif(width, height, palette(colours, seed),
               [image(0, 0, width, height, indices, min_code_size, **options)])


def gifs():
    files = {}
    files["gif87a_code_size_2.gif"] = gif(
        53, 41, palette(4, 2), [image(0, 0, 53, 41, index_pattern(53, 41, 4, 2), 2)], b"GIF87a")
    for size in range(3, 9):
        files["code_size_%d.gif" % size] = simple_gif(97, 61, 1 << size, size, seed=size)
    files["long_runs.gif"] = simple_gif(200, 100, 256, 8, seed=9, noisy_share=0.002)
    # Noise fills the 4096-code table several times over.
    files["table_full_clear.gif"] = simple_gif(160, 120, 256, 8, seed=10, noisy_share=1.0)
    files["table_full_deferred.gif"] = simple_gif(160, 120, 256, 8, seed=10, noisy_share=1.0,
                                                  when_full="defer")
    files["clear_often_small_blocks.gif"] = simple_gif(
        70, 50, 16, 4, seed=11, clear_every=50, sub_block_size=13)
    for height in (1, 2, 3, 5, 9, 23):
        indices = index_pattern(37, height, 16, seed=height)
        files["interlaced_%d_rows.gif" % height] = gif(
            37, height, palette(16, 12), [image(0, 0, 37, height, indices, 4, interlaced=True)])
    files["local_table.gif"] = local_table_gif()
    return files


def local_table_gif():
    """A 23x14 image at (6, 9) on a 40x30 screen, with colours of its own (the global
    ones are never used) and a transparent index, after other extensions; then a
    second frame over the whole screen, which must not show."""
    first = image(6, 9, 23, 14, index_pattern(23, 14, 8, seed=13), 3,
                  local_colours=palette(8, 14))
    second = image(0, 0, 40, 30, index_pattern(40, 30, 4, seed=15), 2)
    return gif(40, 30, [(0, 255, 0)] * 4,
               [comment(b"made for the decoder tests"), loop_forever(),
                graphic_control(transparent=5), first, graphic_control(), second])


def refused_gifs():
    indices = index_pattern(10, 10, 4, seed=16)
    colours = palette(4, 16)

    def one_image(**options):
        return gif(10, 10, colours, [image(0, 0, 10, 10, indices, 2, **options)])

    def raw_codes(codes):
        return pack_codes([(code, 3) for code in codes])

    return {
        "refused_code_size_1.gif": one_image(declared_code_size=1),
        "refused_code_size_9.gif": one_image(declared_code_size=9),
        "refused_no_colour_table.gif": gif(10, 10, None, [image(0, 0, 10, 10, indices, 2)]),
        # Clear (4), then code 6, which no string has been given yet.
        "refused_first_code_not_literal.gif": one_image(data=raw_codes([4, 6, 5])),
        # Clear, a literal, then 7 where the next free code is 6.
        "refused_code_beyond_table.gif": one_image(data=raw_codes([4, 1, 7, 5])),
        # Two pixels, then the end code, for a 100-pixel image.
        "refused_end_code_too_early.gif": one_image(data=raw_codes([4, 1, 2, 5])),
        # The data sub-blocks end before the image is complete.
        "refused_data_ends_early.gif": one_image(data=pack_codes(
            lzw_codes(indices, 2)[:-30])),
        "refused_no_image.gif": gif(10, 10, colours, [comment(b"nothing else")]),
        "refused_width_0.gif": gif(0, 10, colours, [image(0, 0, 10, 10, indices, 2)]),
        "refused_height_0.gif": gif(10, 0, colours, [image(0, 0, 10, 10, indices, 2)]),
        "refused_width_40000.gif": gif(40000, 10, colours, [image(0, 0, 10, 10, indices, 2)]),
        "refused_height_40000.gif": gif(10, 40000, colours, [image(0, 0, 10, 10, indices, 2)]),
    }


# ---------------------------------------------------------------------------
# JPEG
# ---------------------------------------------------------------------------

DC_TABLES = [(painter.DC_LUMINANCE_BITS, painter.DC_VALUES),
             (painter.DC_CHROMINANCE_BITS, painter.DC_VALUES)]
AC_TABLES = [(painter.AC_LUMINANCE_BITS, painter.AC_LUMINANCE_VALUES),
             (painter.AC_CHROMINANCE_BITS, painter.AC_CHROMINANCE_VALUES)]


def planes(width, height, grey):
    """Full-resolution Y (and Cb, Cr) planes as lists of rows."""
    lum, blue, red = [], [], []
    for y in range(height):
        rows = ([], [], [])
        for x in range(width):
            r, g, b = scene(x, y)
            rows[0].append(painter._byte(0.299 * r + 0.587 * g + 0.114 * b))
            rows[1].append(painter._byte(-0.168736 * r - 0.331264 * g + 0.5 * b + 128))
            rows[2].append(painter._byte(0.5 * r - 0.418688 * g - 0.081312 * b + 128))
        lum.append(rows[0])
        blue.append(rows[1])
        red.append(rows[2])
    return [lum] if grey else [lum, blue, red]


def downsample(plane, step_x, step_y):
    """Averages step_x by step_y boxes (clipped at the edges)."""
    height, width = len(plane), len(plane[0])
    out = []
    for top in range(0, height, step_y):
        row = []
        for left in range(0, width, step_x):
            box = [plane[y][x] for y in range(top, min(top + step_y, height))
                   for x in range(left, min(left + step_x, width))]
            row.append((sum(box) + len(box) // 2) // len(box))
        out.append(row)
    return out


def block_at(plane, left, top):
    """An 8x8 block; samples past the plane's edge repeat the last row or column."""
    height, width = len(plane), len(plane[0])
    return tuple(plane[min(top + y, height - 1)][min(left + x, width - 1)]
                 for y in range(8) for x in range(8))


def jpeg(width, height, sampling=((1, 1), (1, 1), (1, 1)), grey=False, restart_interval=0,
         restart_number=lambda i: i % 8, skip_restart=None, frame_marker=0xC0,
         sixteen_bit_tables=False, declared_sampling=None):
    """A sequential JPEG of scene() with one interleaved scan (or, grey, one
    component), coded by the project's own block coder."""
    components = planes(width, height, grey)
    if grey:
        sampling = ((1, 1),)
    max_h = max(h for h, _ in sampling)
    max_v = max(v for _, v in sampling)
    component_planes = [downsample(p, max_h // h, max_v // v)
                        for p, (h, v) in zip(components, sampling)]
    quant = [painter.scaled_quant_table(painter.LUMINANCE_QUANT, 80),
             painter.scaled_quant_table(painter.CHROMINANCE_QUANT, 80)]
    if sixteen_bit_tables:
        quant[1] = [q * 3 + 40 for q in quant[1]]  # beyond a byte
    dc = [painter.huffman_codes(bits, values) for bits, values in DC_TABLES]
    ac = [painter.huffman_codes(bits, values) for bits, values in AC_TABLES]
    coders = [painter.ComponentCoder(quant[min(i, 1)], dc[min(i, 1)], ac[min(i, 1)], {})
              for i in range(len(components))]

    mcus_across = -(-width // (8 * max_h))
    mcus_down = -(-height // (8 * max_v))
    data = bytearray()
    bits = []
    for mcu in range(mcus_across * mcus_down):
        if restart_interval and mcu and mcu % restart_interval == 0:
            number = mcu // restart_interval - 1
            data += painter.entropy_bytes("".join(bits))
            bits = []
            if number != skip_restart:
                data += bytes([0xFF, 0xD0 + restart_number(number)])
            for coder in coders:
                coder.previous_dc = 0
        row, column = divmod(mcu, mcus_across)
        for plane, coder, (h, v) in zip(component_planes, coders, sampling):
            for block_row in range(v):
                for block_column in range(h):
                    coder.encode(block_at(plane, (column * h + block_column) * 8,
                                          (row * v + block_row) * 8), bits)
    data += painter.entropy_bytes("".join(bits))

    ids = range(1, len(components) + 1)
    declared = declared_sampling or sampling
    precision = 0x10 if sixteen_bit_tables else 0x00
    dqt = b"".join(
        bytes([precision | slot]) + b"".join(
            struct.pack(">H" if sixteen_bit_tables else ">B", table[n]) for n in painter.ZIGZAG)
        for slot, table in enumerate(quant[:len(components)]))
    sof = struct.pack(">BHHB", 8, height, width, len(components)) + b"".join(
        bytes([i, (h << 4) | v, min(i - 1, 1)]) for i, (h, v) in zip(ids, declared))
    dht = b"".join(bytes([table_class << 4 | slot]) + bytes(bits_) + bytes(values)
                   for table_class, tables in ((0, DC_TABLES), (1, AC_TABLES))
                   for slot, (bits_, values) in enumerate(tables[:len(components)]))
    sos = bytes([len(components)]) + b"".join(
        bytes([i, 0x11 * min(i - 1, 1)]) for i in ids) + bytes([0, 63, 0])
    out = b"\xFF\xD8" + painter.jpeg_segment(0xE0, b"JFIF\0\x01\x01\0\0\x01\0\x01\0\0")
    out += painter.jpeg_segment(0xFE, b"made for the decoder tests")
    out += painter.jpeg_segment(0xDB, dqt) + painter.jpeg_segment(frame_marker, sof)
    out += painter.jpeg_segment(0xC4, dht)
    if restart_interval:
        out += painter.jpeg_segment(0xDD, struct.pack(">H", restart_interval))
    return out + painter.jpeg_segment(0xDA, sos) + bytes(data) + b"\xFF\xD9"


def jpegs():
    return {
        "grey.jpg": jpeg(37, 29, grey=True),
        # One component is coded block by block whatever sampling it declares.
        "grey_declared_2x2.jpg": jpeg(37, 29, grey=True, declared_sampling=((2, 2),)),
        "sampling_2x2_restarts.jpg": jpeg(75, 53, ((2, 2), (1, 1), (1, 1)), restart_interval=3),
        "sampling_2x1.jpg": jpeg(61, 37, ((2, 1), (1, 1), (1, 1))),
        # A restart after every MCU: the marker numbers wrap round past 7.
        "sampling_1x2_restarts.jpg": jpeg(43, 45, ((1, 2), (1, 1), (1, 1)), restart_interval=1),
        "extended_16_bit_tables.jpg": jpeg(49, 33, frame_marker=0xC1, sixteen_bit_tables=True),
    }


def with_frame_byte(data, offset, value):
    """`data` with the byte at `offset` from the start of the frame header's payload
    (after its marker and length) replaced."""
    at = data.index(b"\xFF\xC0") + 4 + offset
    return data[:at] + bytes([value]) + data[at + 1:]


def with_frame_marker(data, marker):
    at = data.index(b"\xFF\xC0")
    return data[:at + 1] + bytes([marker]) + data[at + 2:]


def refused_jpegs(picture_dir, out_dir):
    grey = jpeg(37, 29, grey=True)
    colour = jpeg(32, 24)
    files = {
        "refused_arithmetic.jpg": with_frame_marker(grey, 0xC9),
        "refused_lossless.jpg": with_frame_marker(grey, 0xC3),
        "refused_hierarchical.jpg": with_frame_marker(grey, 0xC5),
        "refused_12_bit.jpg": with_frame_byte(grey, 0, 12),
        "refused_sampling_3.jpg": with_frame_byte(colour, 7, 0x31),
        "refused_two_components.jpg": with_frame_byte(colour, 5, 2),
        "refused_missing_restart.jpg": jpeg(75, 53, ((2, 2), (1, 1), (1, 1)),
                                            restart_interval=3, skip_restart=2),
        "refused_wrong_restart.jpg": jpeg(75, 53, ((2, 2), (1, 1), (1, 1)), restart_interval=3,
                                          restart_number=lambda i: (i + 1) % 8),
        # The header claims a huge picture; the data holds 20 blocks.
        "refused_claims_32768_square.jpg": with_frame_byte(with_frame_byte(
            with_frame_byte(with_frame_byte(grey, 1, 0x80), 2, 0), 3, 0x80), 4, 0),
        "refused_width_0.jpg": with_frame_byte(with_frame_byte(grey, 3, 0), 4, 0),
        "refused_height_0.jpg": with_frame_byte(with_frame_byte(grey, 1, 0), 2, 0),
        "refused_width_40000.jpg": with_frame_byte(with_frame_byte(grey, 3, 0x9C), 4, 0x40),
        "refused_truncated_huffman_codes.jpg": grey[:-40] + b"\xFF\xD9",
    }
    # A Huffman table with three codes of one bit cannot be.
    dht = grey.index(b"\xFF\xC4") + 5
    files["refused_oversubscribed_huffman.jpg"] = grey[:dht] + b"\x03" + grey[dht + 1:]
    # ImageMagick makes the progressive and CMYK files from a crop of a strip.
    crop = ["convert", os.path.join(picture_dir, "strip_a.jpg"), "-crop", "64x48+300+100",
            "+repage"]
    subprocess.run(crop + ["-interlace", "JPEG", os.path.join(out_dir, "refused_progressive.jpg")],
                   check=True)
    subprocess.run(crop + ["-colorspace", "CMYK", os.path.join(out_dir, "refused_cmyk.jpg")],
                   check=True)
    return files


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    picture_dir, out_dir = argv[1], argv[2]
    os.makedirs(out_dir, exist_ok=True)
    files = {}
    files.update(gifs())
    files.update(refused_gifs())
    files.update(jpegs())
    files.update(refused_jpegs(picture_dir, out_dir))
    for name, data in files.items():
        with open(os.path.join(out_dir, name), "wb") as handle:
            handle.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
