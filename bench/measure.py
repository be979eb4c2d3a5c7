#!/usr/bin/env python3
"""Times a NOVRAK run against `wc -l` and `cat` over the same files.

In one session and alternating, round by round, it runs: `novrak /B` with
standard output to /dev/null (stream mode), `wc -l` and `cat` over the
master list and every BBS list, with --read-loop a program that only read()s
the same files in blocks of 128 KiB (bench/read_loop.cc), and `novrak /B` on
a pseudo-terminal (screen mode). It prints the median wall time of each, the
ratios (median, and the least and most of the rounds' own ratios), novrak's
CPU time (user + system) against its wall time, the peak resident memory of
novrak, and as its last line a one-line summary. With --cpus every command
runs under `taskset -c CPUS`, so that a figure for one CPU is taken the same
way.

Usage: measure.py --novrak BINARY --data DIR [--runs N] [--cpus LIST] [--label TEXT]
                  [--read-loop BINARY]
"""

import argparse
import fcntl
import os
import re
import select
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

# The most novrak may take, as a multiple of `wc -l` over the same files,
# and what it aims at.
WC_TARGET = 1.6
WC_AIM = 1.4

TERMINAL_ROWS = 25
TERMINAL_COLUMNS = 80
CURSOR_POSITION_QUERY = b"\x1b[6n"


class Timing:
    def __init__(self):
        self.seconds = []
        self.cpu_seconds = []
        self.output_bytes = 0

    def median_ms(self):
        return statistics.median(self.seconds) * 1000.0


def input_files(data_dir):
    """The master list and the BBS lists that NOVRAK.CFG names, in its order."""
    master = "UPLOADS.DIR"
    lists = []
    with open(os.path.join(data_dir, "NOVRAK.CFG"), "rb") as config:
        for raw in config.read().decode("latin-1").splitlines():
            line = raw.upper()
            if line.startswith("/MASTERLIST="):
                master = line[len("/MASTERLIST="):].strip()
            elif line.startswith("/ADDLIST="):
                lists.append(line[len("/ADDLIST="):].strip())
    return [master] + lists


# Set by --cpus: the prefix that holds every command to those CPUs.
PINNED = []


def wait_timed(process, started):
    """Waits for `process`; returns (wall seconds, exit status, CPU seconds)."""
    _, status, usage = os.wait4(process.pid, 0)
    elapsed = time.perf_counter() - started
    process.returncode = os.waitstatus_to_exitcode(status)
    return elapsed, process.returncode, usage.ru_utime + usage.ru_stime


def run_stream(command, cwd):
    with open(os.devnull, "rb") as null_in, open(os.devnull, "wb") as null_out:
        started = time.perf_counter()
        process = subprocess.Popen(PINNED + command, cwd=cwd, stdin=null_in, stdout=null_out,
                                   stderr=subprocess.STDOUT)
        return wait_timed(process, started)


def run_on_terminal(command, cwd, capture=None):
    """Runs `command` with standard input and output on a new pseudo-terminal
    of 80 by 25, draining everything it writes and answering cursor position
    queries as a terminal would (cursor on row 1, column 1). Returns
    (seconds, exit status, bytes written to the terminal)."""
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ,
                struct.pack("HHHH", TERMINAL_ROWS, TERMINAL_COLUMNS, 0, 0))
    started = time.perf_counter()
    process = subprocess.Popen(PINNED + command, cwd=cwd, stdin=slave, stdout=slave,
                               stderr=slave, start_new_session=True)
    os.close(slave)
    received = 0
    tail = b""
    while True:
        ready, _, _ = select.select([master], [], [], 10.0)
        if not ready:
            if process.poll() is not None:
                break
            continue
        try:
            chunk = os.read(master, 65536)
        except OSError:  # EIO: every holder of the terminal has closed it
            break
        if not chunk:
            break
        received += len(chunk)
        if capture is not None:
            capture.append(chunk)
        if CURSOR_POSITION_QUERY in tail[-3:] + chunk:
            os.write(master, b"\x1b[1;1R")
        tail = chunk[-3:]
    os.close(master)
    elapsed, status, cpu = wait_timed(process, started)
    return elapsed, status, cpu, received


def peak_rss_kb(command, cwd, on_terminal):
    """Peak resident memory of `command` in KiB and how it was taken.

    The rusage of a child of this script is no use here: a child's high-water
    mark starts from the Python process it was forked from. GNU time forks from
    a small process; without it, VmHWM is polled while the child runs."""
    gnu_time = "/usr/bin/time"
    if os.path.exists(gnu_time):
        with tempfile.NamedTemporaryFile(prefix="novrak-time.") as report:
            timed = [gnu_time, "-v", "-o", report.name] + command
            if on_terminal:
                run_on_terminal(timed, cwd)
            else:
                run_stream(timed, cwd)
            found = re.search(rb"Maximum resident set size \(kbytes\): (\d+)", report.read())
        if found:
            return int(found.group(1)), "/usr/bin/time -v"
    with open(os.devnull, "rb") as null_in, open(os.devnull, "wb") as null_out:
        if on_terminal:
            sys.exit("no /usr/bin/time: peak memory on a terminal is not measured")
        process = subprocess.Popen(command, cwd=cwd, stdin=null_in, stdout=null_out)
        peak = 0
        while process.poll() is None:
            try:
                with open("/proc/%d/status" % process.pid, "rb") as status:
                    found = re.search(rb"VmHWM:\s*(\d+) kB", status.read())
                if found:
                    peak = max(peak, int(found.group(1)))
            except OSError:
                pass
            time.sleep(0.001)
    return peak, "VmHWM polled every 1 ms (a late peak may be missed)"


def check_run(novrak, data_dir):
    """One run whose console output is kept, to make sure the timed runs do the
    whole job. Returns the new-files list's line count."""
    with open(os.devnull, "rb") as null_in:
        result = subprocess.run([novrak, "/B"], cwd=data_dir, stdin=null_in,
                                capture_output=True, check=False)
    console = result.stdout.decode("latin-1")
    rows = [row for row in re.split(r"\r\n", console) if row]
    if result.returncode != 0 or "Aborting" in console or "Error" in console:
        sys.exit("novrak did not complete the run (status %d):\n%s" %
                 (result.returncode, "\n".join(row[-200:] for row in rows[-5:])))
    listed = sum(1 for row in rows if row.startswith("Processing BBS list"))
    with open(os.path.join(data_dir, "NEWFILES.DIR"), "rb") as new_files:
        new_lines = new_files.read().count(b"\r\n")
    print("check run: %d lists processed, console output %d bytes, NEWFILES.DIR %d lines" %
          (listed, len(result.stdout), new_lines))
    print("  last console row ends: ...%s" % rows[-1][-60:] if rows else "  no console output")
    return new_lines


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--novrak", required=True)
    parser.add_argument("--data", required=True)
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--cpus", default="")
    parser.add_argument("--label", default="")
    parser.add_argument("--read-loop", default="")
    options = parser.parse_args(argv)
    if options.runs < 5:
        parser.error("--runs must be at least 5")
    if options.cpus:
        PINNED.extend(["taskset", "-c", options.cpus])
    novrak = os.path.abspath(options.novrak)
    data_dir = os.path.abspath(options.data)
    files = input_files(data_dir)
    paths = [os.path.join(data_dir, name) for name in files]
    missing = [path for path in paths if not os.path.exists(path)]
    if missing:
        sys.exit("missing input files: %s" % ", ".join(missing))
    total_bytes = sum(os.path.getsize(path) for path in paths)
    print("inputs: %d files, %.1f MB, %d cores, %s" %
          (len(paths), total_bytes / 1e6, os.cpu_count() or 0,
           "held to CPUs " + options.cpus if options.cpus else "all CPUs"))

    # Warm the page cache and check the job once before timing.
    run_stream(["cat"] + paths, data_dir)
    check_run(novrak, data_dir)

    commands = {
        "novrak": lambda: run_stream([novrak, "/B"], data_dir),
        "wc": lambda: run_stream(["wc", "-l"] + files, data_dir),
        "cat": lambda: run_stream(["cat"] + files, data_dir),
        "screen": lambda: run_on_terminal([novrak, "/B"], data_dir),
    }
    if options.read_loop:
        read_loop = os.path.abspath(options.read_loop)
        commands["read"] = lambda: run_stream([read_loop] + files, data_dir)
    order = list(commands)
    timings = {name: Timing() for name in order}
    for round_number in range(options.runs):
        # Rotating the order keeps any effect of position out of the medians.
        shift = round_number % len(order)
        for name in order[shift:] + order[:shift]:
            result = commands[name]()
            timing = timings[name]
            timing.seconds.append(result[0])
            timing.cpu_seconds.append(result[2])
            if result[1] != 0:
                sys.exit("%s ended with status %d" % (name, result[1]))
            if len(result) > 3:
                timing.output_bytes = result[3]

    stream_rss, rss_method = peak_rss_kb([novrak, "/B"], data_dir, on_terminal=False)
    screen_rss, _ = peak_rss_kb([novrak, "/B"], data_dir, on_terminal=True) \
        if rss_method.startswith("/usr/bin/time") else (0, None)
    peak_rss = max(stream_rss, screen_rss)

    print("medians of %d alternating runs (wall time, ms):" % options.runs)
    for name, title in (("novrak", "novrak /B, stdout to /dev/null"),
                        ("screen", "novrak /B on an 80x25 pseudo-terminal"),
                        ("wc", "wc -l"), ("cat", "cat > /dev/null"),
                        ("read", "read() loop, 128 KiB blocks")):
        if name not in timings:
            continue
        timing = timings[name]
        extra = ""
        if name == "screen":
            extra = ", %d bytes sent to the terminal" % timing.output_bytes
        print("  %-40s %8.1f  (min %.1f, max %.1f%s)" %
              (title, timing.median_ms(), min(timing.seconds) * 1000.0,
               max(timing.seconds) * 1000.0, extra))
    novrak_ms = timings["novrak"].median_ms()
    wc_ratio = novrak_ms / timings["wc"].median_ms()
    cat_ratio = novrak_ms / timings["cat"].median_ms()
    # Each round's own ratio, of runs taken side by side: their spread shows
    # how noisy the session was.
    for name in ("wc", "cat", "read"):
        if name in timings:
            ratios = [a / b for a, b in zip(timings["novrak"].seconds, timings[name].seconds)]
            print("novrak/%s: %.2f (rounds %.2f to %.2f)" %
                  (name, novrak_ms / timings[name].median_ms(), min(ratios), max(ratios)))
    read_ratio = ""
    if "read" in timings:
        read_ratio = " novrak/read=%.2f" % (novrak_ms / timings["read"].median_ms())
    screen_ratio = timings["screen"].median_ms() / novrak_ms
    cpu_ratio = statistics.median(timings["novrak"].cpu_seconds) * 1000.0 / novrak_ms
    print("CPU time (user + system) of novrak: %.2f x its wall time" % cpu_ratio)
    print("peak RSS of novrak: %d KiB stream mode, %s screen mode (%s)" %
          (stream_rss, "%d KiB" % screen_rss if screen_rss else "not measured", rss_method))
    print("aim: novrak/wc <= %.1f: %s" % (WC_AIM, "met" if wc_ratio <= WC_AIM else "not yet"))
    print("targets: novrak/wc <= %.1f: %s; CPU/wall <= 1.2: %s; peak RSS <= 4096 KiB: %s; "
          "screen/stream <= 1.1: %s" %
          (WC_TARGET, "met" if wc_ratio <= WC_TARGET else "MISSED", "met" if cpu_ratio <= 1.2 else "MISSED",
           "met" if peak_rss <= 4096 else "MISSED", "met" if screen_ratio <= 1.1 else "MISSED"))
    label = (" " + options.label) if options.label else ""
    print("summary: novrak/wc=%.2f novrak/cat=%.2f%s cpu/wall=%.2f screen/stream=%.2f "
          "peak_rss_kb=%d%s" % (wc_ratio, cat_ratio, read_ratio, cpu_ratio, screen_ratio, peak_rss,
                                label))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
