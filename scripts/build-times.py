#!/usr/bin/env python3
"""Where a build's time went, from the .ninja_log of its build folder.

Usage: scripts/build-times.py [BUILD_DIR] [--top N]

Prints the seconds spent per kind of step (library units, test units, moc,
links, ...) and the N slowest steps. Reads the last run of each step only;
after a fresh build that is the whole build. Steps the build no longer has
(a target removed, AutoMoc turned off) are left out.
"""
import argparse
import collections
import os
import subprocess


def read_steps(log_path):
    """One entry per ninja edge: (seconds, first output)."""
    edges = {}
    with open(log_path) as log:
        for line in log:
            if line.startswith("#"):
                continue
            start, end, _mtime, output, _hash = line.rstrip("\n").split("\t")
            # An edge with several outputs appears once per output; keep the
            # latest run of each output.
            edges[output] = (int(start), int(end))
    by_run = {}
    for output, (start, end) in edges.items():
        by_run.setdefault((start, end), output)
    return [((end - start) / 1000.0, output) for (start, end), output in by_run.items()]


def current_outputs(build_dir):
    """The outputs of the build's present graph, or None without ninja."""
    try:
        listing = subprocess.run(["ninja", "-C", build_dir, "-t", "targets", "all"],
                                 capture_output=True, text=True, check=True).stdout
    except (OSError, subprocess.CalledProcessError):
        return None
    return {line.rsplit(": ", 1)[0] for line in listing.splitlines()}


def kind_of(output):
    if output.endswith("mocs_compilation.cpp.o"):
        return "moc output compiled"
    if "_autogen" in output and not output.endswith(".o"):
        return "moc and uic runs (autogen)"
    if output.endswith(".moc"):
        return "moc runs of the tests"
    if output.endswith(".gch"):
        return "precompiled headers"
    if output.endswith(".o"):
        return "test units" if output.startswith(("tests/", "bench/")) else "library units"
    if output.endswith(".a"):
        return "archives"
    if output.startswith("bin/"):
        return "links"
    return "other"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build_dir", nargs="?", default="build")
    parser.add_argument("--top", type=int, default=15)
    args = parser.parse_args()
    steps = read_steps(os.path.join(args.build_dir, ".ninja_log"))
    outputs = current_outputs(args.build_dir)
    if outputs is not None:
        steps = [step for step in steps if step[1] in outputs]
    totals = collections.Counter()
    counts = collections.Counter()
    for seconds, output in steps:
        totals[kind_of(output)] += seconds
        counts[kind_of(output)] += 1
    print(f"{'kind':32} {'steps':>6} {'seconds':>9} {'mean':>6}")
    for kind, seconds in totals.most_common():
        print(f"{kind:32} {counts[kind]:6} {seconds:9.0f} {seconds / counts[kind]:6.1f}")
    print(f"{'all steps (summed over jobs)':32} {len(steps):6} {sum(totals.values()):9.0f}")
    print(f"\nslowest {args.top}:")
    for seconds, output in sorted(steps, reverse=True)[: args.top]:
        print(f"{seconds:7.1f}  {output}")


if __name__ == "__main__":
    main()
