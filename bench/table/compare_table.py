#!/usr/bin/python3
"""Side-by-side wall times of programs over the same files, from one run.

    compare_table.py [--core N] [--repeat R] [--rows-of FILE] \\
        LABEL='COMMAND {}' [LABEL='COMMAND {}' ...] -- FILE [FILE ...]

Each COMMAND is run on each FILE ({} stands for the file), standard output
to /dev/null (or, with --pipe, into a pipe that this script drains), pinned to
one core with taskset. The runs are interleaved (every command once, then
again, R times) so that a change in the machine's load touches all of them
alike; the best of the R runs is kept. Rows per second count the lines of
the file less its header; ratios are to the first command on the same file.
For example, korvin-table against the three-equation build and the floor:

    compare_table.py --core 14 base='OLD/korvin-table {}' \\
        new='build/korvin-table -j 1 {}' floor='build/bench/table/table_floor {}' \\
        -- distinct.csv shared.csv
"""

import argparse
import os
import subprocess
import sys
import time


def count_rows(path):
    with open(path, "rb") as f:
        lines = sum(chunk.count(b"\n") for chunk in iter(lambda: f.read(1 << 20), b""))
    return lines - 1  # the header


def run_once(command, core, pipe):
    argv = ["taskset", "-c", core, "sh", "-c", command]
    start = time.perf_counter()
    if pipe:
        # Drained in large reads, so that the reader costs the writer little.
        p = subprocess.Popen(argv, stdout=subprocess.PIPE, bufsize=0)
        while p.stdout.read(1 << 20):
            pass
        status = p.wait()
    else:
        status = subprocess.run(argv, stdout=subprocess.DEVNULL).returncode
    seconds = time.perf_counter() - start
    if status not in (0, 1):
        sys.exit(f"failed with status {status}: {command}")
    return seconds


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--core", default=str(os.cpu_count() - 1),
                        help="the core (or a taskset list of cores, for several jobs)")
    parser.add_argument("--repeat", type=int, default=5)
    parser.add_argument("--pipe", action="store_true", help="standard output into a pipe")
    parser.add_argument("rest", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    if "--" not in args.rest:
        parser.error("commands, then --, then files")
    split = args.rest.index("--")
    commands = [c.split("=", 1) for c in args.rest[:split]]
    files = args.rest[split + 1 :]
    if not commands or not files or any(len(c) != 2 for c in commands):
        parser.error("LABEL='COMMAND {}' ... -- FILE ...")

    print(f"core {args.core}, best of {args.repeat}, output to {'a pipe' if args.pipe else '/dev/null'}")
    print(f"{'file':<24} {'command':<14} {'seconds':>8} {'rows/s':>12} {'ratio':>7}  {'spread':>6}")
    for path in files:
        rows = count_rows(path)
        times = {label: [] for label, _ in commands}
        for _ in range(args.repeat):
            for label, command in commands:
                times[label].append(run_once(command.replace("{}", path), args.core, args.pipe))
        first = min(times[commands[0][0]])
        for label, _ in commands:
            best = min(times[label])
            spread = max(times[label]) / best - 1
            print(f"{os.path.basename(path):<24} {label:<14} {best:8.3f} {rows / best:12.0f} "
                  f"{first / best:7.3f}  {100 * spread:5.1f}%")


if __name__ == "__main__":
    main()
