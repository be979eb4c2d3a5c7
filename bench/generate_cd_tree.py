#!/usr/bin/env python3
"""Writes the copy of a CD of BBS lists that finding the lists is timed on,
with a NOVRAK.CFG that names them by one pattern and an empty UPLOADS.DIR.

Two shapes:
  tree  1,000 lists of 40 lines, each in a directory of its own at depths 1
        to 5 under CD, read by /ADDLIST=C:\\CD\\**\\FILES.BBS;
  flat  20,000 lists of 40 lines in the one directory CD/LISTS, read by
        /ADDLIST=C:\\CD\\LISTS\\*.LST.
Host names are upper case, lower case, or (the tree's default) half of them
lower case, as copies of CDs on Linux often are; the flat set's default is
lower case. Every entry's name is new, so the run writes every line. The set
is a function of the options alone. FILES.TXT lists every list, one a line,
for `cat` to read the same files, and NAMED.CFG names each list by its own
/ADDLIST= line instead of the pattern.

Usage: generate_cd_tree.py OUTDIR [--shape tree|flat] [--case mixed|upper|lower]
                                  [--lists N] [--lines N]
"""

import argparse
import os
import zlib

DESCRIPTIONS = [
    "Shareware disk utility, registered version",
    "ZMODEM protocol driver for BBS doors",
    "VGA graphics viewer with GIF support",
    "Offline QWK mail reader for DOS",
]


def entry_name(number):
    """A distinct 8.3 name for every entry of the set."""
    digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    text = ""
    for _ in range(7):
        number, digit = divmod(number, len(digits))
        text = digits[digit] + text
    return "F" + text + ".ZIP"


def host_case(name, path, case):
    if case == "upper":
        return name.upper()
    if case == "lower":
        return name.lower()
    # Half the names lower case, chosen by the path so that the set is the
    # same on every run.
    return name.lower() if zlib.crc32(path.encode()) % 2 else name.upper()


def list_text(first_entry, lines):
    out = []
    for i in range(lines):
        number = first_entry + i
        out.append("%-12s %7d  %s\r\n" % (entry_name(number), 1000 + number % 90000,
                                          DESCRIPTIONS[number % len(DESCRIPTIONS)]))
    return "".join(out)


def tree_directories(count):
    """The DOS path of each list's directory, depths 1 to 5 in turn."""
    directories = []
    for i in range(count):
        depth = 1 + i % 5
        parts = ["D%d" % (i % 7), "E%d" % (i % 11), "G%d" % (i % 13), "H%d" % (i % 17)]
        directories.append(parts[: depth - 1] + ["L%04d" % i])
    return directories


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("outdir")
    parser.add_argument("--shape", choices=["tree", "flat"], default="tree")
    parser.add_argument("--case", choices=["mixed", "upper", "lower"])
    parser.add_argument("--lists", type=int)
    parser.add_argument("--lines", type=int, default=40)
    args = parser.parse_args()
    case = args.case or ("mixed" if args.shape == "tree" else "lower")
    lists = args.lists or (1000 if args.shape == "tree" else 20000)

    os.makedirs(args.outdir, exist_ok=True)
    paths = []
    if args.shape == "tree":
        pattern = "C:\\CD\\**\\FILES.BBS"
        for i, parts in enumerate(tree_directories(lists)):
            host = [host_case("CD", "CD", case)]
            for part in parts:
                host.append(host_case(part, "/".join(host) + "/" + part, case))
            host.append(host_case("FILES.BBS", "/".join(host), case))
            paths.append(os.path.join(*host))
    else:
        pattern = "C:\\CD\\LISTS\\*.LST"
        directory = [host_case("CD", "CD", case), host_case("LISTS", "CD/LISTS", case)]
        for i in range(lists):
            name = "L%05d.LST" % i
            paths.append(os.path.join(*directory, host_case(name, name, case)))

    for i, path in enumerate(paths):
        full = os.path.join(args.outdir, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", newline="", encoding="latin-1") as out:
            out.write(list_text(i * args.lines, args.lines))
    with open(os.path.join(args.outdir, "NOVRAK.CFG"), "w", newline="") as out:
        out.write("/ADDLIST=%s\r\n" % pattern)
    with open(os.path.join(args.outdir, "NAMED.CFG"), "w", newline="") as out:
        out.write("".join("/ADDLIST=C:\\%s\r\n" % path.upper().replace("/", "\\")
                          for path in paths))
    with open(os.path.join(args.outdir, "UPLOADS.DIR"), "w") as out:
        pass
    with open(os.path.join(args.outdir, "FILES.TXT"), "w") as out:
        out.write("".join(path + "\n" for path in paths))
    print("%d lists of %d lines, %s, %s case, in %s" % (lists, args.lines, args.shape, case,
                                                         args.outdir))


if __name__ == "__main__":
    main()
