#!/usr/bin/env python3
"""Times finding and reading the lists of a CD copy: `novrak /B` and
`novrak --check` against `cat` over the same files, on the sets that
generate_cd_tree.py writes, and counts the directory reads and opens of each
with `strace -c` where strace is installed.

For each set, in one session and alternating round by round, it runs the
three commands --runs times under `taskset -c CPU` (one CPU), each from
process start to exit, standard output to /dev/null, and prints their median
wall times and the ratios to `cat`. Then one run of each novrak command
under `strace -c -f` gives its getdents64 and openat calls against the
directories on the way (the run's directory and every directory under CD)
and the lists.

Usage: cd_tree_bench.py --novrak BINARY [--runs N] [--cpu N] [--keep DIR]
"""

import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SETS = [("tree", "mixed"), ("tree", "upper"), ("tree", "lower"),
        ("flat", "lower"), ("flat", "upper")]
CAT_TARGET = 2.0


def timed(command, directory):
    start = time.perf_counter()
    subprocess.run(command, cwd=directory, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    return time.perf_counter() - start


def syscall_counts(command, directory):
    out = subprocess.run(["strace", "-c", "-f", "-o", "/dev/stderr"] + command, cwd=directory,
                         stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE, text=True, check=False).stderr
    counts = {}
    for line in out.splitlines():
        fields = line.split()
        if len(fields) >= 5 and re.fullmatch(r"[0-9]+", fields[3]):
            counts[fields[-1]] = int(fields[3])
    return counts


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--novrak", required=True)
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--cpu", default="0")
    parser.add_argument("--keep", default="")
    args = parser.parse_args()
    novrak = os.path.abspath(args.novrak)
    root = args.keep or tempfile.mkdtemp(prefix="novrak-cd-")
    pin = ["taskset", "-c", args.cpu]
    try:
        for shape, case in SETS:
            directory = os.path.join(root, "%s-%s" % (shape, case))
            if not os.path.exists(os.path.join(directory, "FILES.TXT")):
                subprocess.run([sys.executable, os.path.join(HERE, "generate_cd_tree.py"),
                                directory, "--shape", shape, "--case", case],
                               check=True, stdout=subprocess.DEVNULL)
            with open(os.path.join(directory, "FILES.TXT")) as names:
                files = names.read().split()
            commands = {
                "run": pin + [novrak, "/B"],
                "check": pin + [novrak, "--check"],
                "cat": pin + ["cat"] + files,
            }
            times = {name: [] for name in commands}
            order = list(commands)
            for name in order:  # warm the page cache and the directory cache
                timed(commands[name], directory)
            for round_number in range(args.runs):
                for name in order[round_number % 3:] + order[:round_number % 3]:
                    times[name].append(timed(commands[name], directory))
            medians = {name: statistics.median(values) for name, values in times.items()}
            # The run's own directory, where the names begin, and all below it.
            top = os.path.join(directory, files[0].split("/")[0])
            directories = 1 + sum(1 for _ in os.walk(top))
            print("%s %s: %d lists, %d directories" % (shape, case, len(files), directories))
            for name in ("run", "check"):
                ratio = medians[name] / medians["cat"]
                print("  %-5s %.3f s  cat %.3f s  ratio %.2f  %s" % (
                    name, medians[name], medians["cat"], ratio,
                    "met" if ratio <= CAT_TARGET else "NOT met"))
            if shutil.which("strace"):
                for name in ("run", "check"):
                    counts = syscall_counts([novrak, "/B" if name == "run" else "--check"],
                                            directory)
                    getdents = counts.get("getdents64", 0)
                    openat = counts.get("openat", 0) + counts.get("open", 0)
                    print("  %-5s getdents64 %d (%.2f a directory), openat %d "
                          "(bound %d = lists + directories + 10)" % (
                              name, getdents, getdents / directories, openat,
                              len(files) + directories + 10))
    finally:
        if not args.keep:
            shutil.rmtree(root)


if __name__ == "__main__":
    main()
