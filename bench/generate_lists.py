#!/usr/bin/env python3
"""Writes a benchmark data set for NOVRAK: a master list, BBS lists and a
NOVRAK.CFG naming them, all CR LF text.

The set is a function of the options alone: the same seed and sizes give the
same bytes. The lists mix both entry layouts, descriptions, continuation
lines, headings, separators and empty lines; some lists use a start column,
some end in a Ctrl-Z byte. Names are upper-case 8.3 names; the master list
holds --master-names of them, and the BBS lists add --extra-names more (a
shared part seen on many boards, the rest spread over the boards). The count
of distinct names the run can meet stays below the index's capacity.

Usage: generate_lists.py OUTDIR [--seed N] [--lists N] [--lines N] [--scale N]
                                [--master-lines N] [--master-names N]
                                [--extra-names N] [--column-one]
"""

import argparse
import os
import random
import sys

# The index holds at most this many distinct names; a run that meets more
# ends with error 14.
INDEX_CAPACITY = 1048576

EXTENSIONS = ["ZIP"] * 8 + ["ARJ"] * 3 + ["LZH"] * 2 + [
    "EXE", "COM", "TXT", "DOC", "GIF", "ARC", "ZOO", "PAK", "LHA", "SDN", "",
]
NAME_CHARACTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789" + "ABCDEFGHIJKLMNOPRSTU" + "_-$!"
WORDS = (
    "a the for and with of to in new version update utility program game shareware "
    "freeware editor viewer text file files archive DOS Windows OS/2 BBS door "
    "registered demo fast small full-featured VGA EGA CGA Hercules SoundBlaster "
    "modem terminal protocol ZMODEM packer unpacker source code Pascal C assembler "
    "library fonts graphics printer disk cache menu manager mail QWK reader "
    "offline database spreadsheet calendar virus scanner checker fix patch "
    "requires 386 286 640K memory EMS XMS support "
    "caf\xe9 na\xefve r\xe9sum\xe9"
).split()
# Headings of file areas, in the forms boards use. The upper-case ones pass
# as entries; their number is fixed, so they add few keys to the index.
HEADINGS = [
    "Area {n}: {w}",
    "   *** {w} ***",
    "[ {w} ]",
    "<< File area {n} >>",
    "=== {w} ===",
    "AREA {n} - FILES",
    "NEW UPLOADS",
    "Files in area {n}, {w}",
    "\xc4\xc4\xc4 {w} \xc4\xc4\xc4",
]
HEADING_WORDS = [
    "Utilities", "Games", "Communications", "Graphics", "Programming", "Text",
    "Windows", "OS/2", "Business", "Education", "Music", "Miscellaneous",
]
SEPARATORS = ["-----", "-" * 60, "=====", "=" * 60, "\xc4" * 60, "- - - - -", "*" * 40]
# A line starting with one of these, or with a blank, is never an entry.
EXCLUDED_FIRST = "/[]|<>+=;, ?*"
EMPTY_AREA_TEXTS = [
    "      No files in this area.",
    "| This area is for uploads of the week",
]


def make_names(rng, count, taken):
    """Distinct 8.3 names not in `taken`, each as (base, extension)."""
    names = []
    while len(names) < count:
        base_length = rng.choice((3, 4, 5, 6, 6, 7, 7, 8, 8, 8))
        base = rng.choice("ABCDEFGHIJKLMNOPQRSTUVWXYZ") + "".join(
            rng.choice(NAME_CHARACTERS) for _ in range(base_length - 1))
        extension = rng.choice(EXTENSIONS)
        dotted = base + "." + extension if extension else base
        if dotted in taken:
            continue
        taken.add(dotted)
        names.append((base, extension))
    return names


def description(rng, low, high):
    words = []
    length = 0
    target = rng.randint(low, high)
    while length < target:
        word = rng.choice(WORDS)
        words.append(word)
        length += len(word) + 1
    text = " ".join(words)
    return text[0].upper() + text[1:]


class NameLines:
    """The entry line of each name in both layouts: the same file has the same
    size, date and description on every board."""

    def __init__(self, rng, names):
        self.dotted = []
        self.listing = []
        for base, extension in names:
            size = rng.choice((rng.randint(100, 9999), rng.randint(10000, 999999),
                               rng.randint(1000000, 9999999)))
            month, day, year = rng.randint(1, 12), rng.randint(1, 28), rng.randint(85, 99)
            text = description(rng, 30, 56)
            dotted_name = base + "." + extension if extension else base
            self.dotted.append(
                f"{dotted_name:<12} {size:>8}  {month:02}-{day:02}-{year:02}  {text}")
            self.listing.append(
                f"{base:<8} {extension:<3} {size:>9}  {month:>2}-{day:02}-{year:02}  {text}")


def continuation_pool(rng, count):
    """Description lines that follow an entry: indented, or starting with '|'."""
    pool = []
    for _ in range(count):
        text = description(rng, 34, 60)
        form = rng.random()
        if form < 0.45:
            pool.append(" " * 35 + text)
        elif form < 0.75:
            pool.append("| " + text)
        elif form < 0.9:
            pool.append("  " + text)
        else:
            pool.append("\t\t\t\t" + text)
    return pool


def heading_block(rng):
    heading = rng.choice(HEADINGS).format(n=rng.randint(1, 40), w=rng.choice(HEADING_WORDS))
    separator = rng.choice(SEPARATORS)
    return ["", separator, heading, separator, ""]


def list_lines(rng, line_count, entries, continuations, prefix, continuation_mean):
    """About `line_count` lines of one file list. `entries` is a function that
    returns the next entry line; each is followed by continuation lines."""
    lines = []
    lines.extend(heading_block(rng))
    while len(lines) < line_count:
        roll = rng.random()
        if roll < 0.004:
            lines.extend(prefix + line if line else line for line in heading_block(rng))
            continue
        if roll < 0.005:
            lines.append(rng.choice(EMPTY_AREA_TEXTS))
            continue
        lines.append(prefix + entries())
        more = min(int(rng.expovariate(1.0 / continuation_mean)), 8) if continuation_mean else 0
        lines.extend(prefix + rng.choice(continuations) for _ in range(more))
    del lines[line_count:]
    return lines


def write_crlf(path, lines, ctrl_z):
    data = "\r\n".join(lines).encode("latin-1") + b"\r\n"
    if ctrl_z:
        data += b"\x1a"
    with open(path, "wb") as out:
        out.write(data)
    return len(data)


def main(argv):
    parser = argparse.ArgumentParser(description="Writes a NOVRAK benchmark data set.")
    parser.add_argument("outdir")
    parser.add_argument("--seed", type=int, default=1993)
    parser.add_argument("--lists", type=int, default=20, help="number of BBS lists")
    parser.add_argument("--lines", type=int, default=100_000, help="lines of each BBS list")
    parser.add_argument("--scale", type=int, default=1, help="multiplies --lines")
    parser.add_argument("--master-lines", type=int, default=40_000)
    parser.add_argument("--master-names", type=int, default=9_000)
    parser.add_argument("--extra-names", type=int, default=3_000,
                        help="names beyond the master's, spread over the BBS lists")
    parser.add_argument("--column-one", action="store_true",
                        help="every BBS list at start column 1 (no indented lists)")
    options = parser.parse_args(argv)
    if not 1 <= options.lists <= 199:
        parser.error("--lists must be 1 to 199")

    if options.extra_names < 3 * options.lists:
        parser.error("--extra-names must be at least 3 per list")

    rng = random.Random(options.seed)
    taken = set()
    master_names = make_names(rng, options.master_names, taken)
    extra_names = make_names(rng, options.extra_names, taken)
    master = NameLines(rng, master_names)
    extra = NameLines(rng, extra_names)
    continuations = continuation_pool(rng, 4000)

    # Lines other than entries that may still pass as entries (a tab is no
    # blank, some headings are upper case, a short separator is a name) add
    # keys too; count them generously.
    other_keys = sum(1 for line in continuations if line[0] not in EXCLUDED_FIRST)
    other_keys += 2 * 40 + len(HEADINGS) + len(SEPARATORS) + len(EMPTY_AREA_TEXTS)
    if len(master_names) + len(extra_names) + other_keys >= INDEX_CAPACITY:
        parser.error("too many distinct names for the index: %d names, %d more possible"
                     " keys, %d allowed" % (len(master_names) + len(extra_names), other_keys,
                                            INDEX_CAPACITY - 1))

    os.makedirs(options.outdir, exist_ok=True)
    total_lines = 0
    total_bytes = 0

    # The master list: every name once in board order, a few twice.
    master_rng = random.Random(options.seed * 1000 + 999)
    order = list(range(len(master_names)))
    order += master_rng.sample(order, len(order) // 30)
    position = iter(order)
    entry_count = len(order)
    mean = max(0.0, (options.master_lines - entry_count) / entry_count - 0.02)

    def next_master_entry():
        return master.dotted[next(position, 0)]

    lines = list_lines(master_rng, options.master_lines, next_master_entry, continuations, "",
                       mean)
    # The master list must name all its names even when asked for few lines.
    while True:
        index = next(position, None)
        if index is None:
            break
        lines.append(master.dotted[index])
    total_lines += len(lines)
    total_bytes += write_crlf(os.path.join(options.outdir, "UPLOADS.DIR"), lines, False)

    # A shared third of the extra names turns up on many boards; the rest are
    # each board's own.
    shared_count = len(extra_names) // 3
    own_count = (len(extra_names) - shared_count) // options.lists
    config = [
        "* NOVRAK benchmark configuration (seed %d)" % options.seed,
        "/MASTERLIST=UPLOADS.DIR",
        "/OUTFILE=NEWFILES.DIR",
        "/OUTCATAT=60",
        "",
    ]
    list_line_count = options.lines * options.scale
    for number in range(1, options.lists + 1):
        board_rng = random.Random(options.seed * 1000 + number)
        own = range(shared_count + (number - 1) * own_count, shared_count + number * own_count)
        layout = number % 3  # 0 dotted, 1 directory listing, 2 mixed
        start_column = 3 if number % 5 == 0 and not options.column_one else 1
        prefix = " " * (start_column - 1)
        master_size = len(master_names)

        def next_entry():
            roll = board_rng.random()
            if roll < 0.88:
                index = board_rng.randrange(master_size)
                source = master
            elif roll < 0.95:
                index = board_rng.randrange(shared_count)
                source = extra
            else:
                index = board_rng.choice(own)
                source = extra
            if layout == 0 or (layout == 2 and board_rng.random() < 0.5):
                return source.dotted[index]
            return source.listing[index]

        lines = list_lines(board_rng, list_line_count, next_entry, continuations, prefix, 1.25)
        file_name = "BBS%02d.LST" % number
        total_lines += len(lines)
        total_bytes += write_crlf(os.path.join(options.outdir, file_name), lines,
                                  number % 4 == 2)
        config.append("/ADDLIST=" + file_name)
        config.append("/HEADER=Files from board %d M! C:\\LISTS\\%s" % (number, file_name))
        if start_column != 1 or number % 7 == 0:
            config.append("/DIRSTARTCOL=%d" % start_column)
    write_crlf(os.path.join(options.outdir, "NOVRAK.CFG"), config, False)

    print("data set: %d files, %d lines, %d bytes, %d master names, %d extra names" %
          (options.lists + 1, total_lines, total_bytes, len(master_names), len(extra_names)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
