#!/usr/bin/env python3
"""Document rendering benchmark: a sale invoice and a 2,000-row report (about 60 pages)
rendered to PDF bytes, each in fresh processes (the first rendering of a process, fonts
loaded then) and warm (later renderings in the same process). Reports medians, the peak
resident memory and the longest the event loop waited while a document rendered.

Goals: invoice <= 50 ms, report <= 1.5 s, event loop never held up more than 16 ms."""

import argparse
import json
import os
import statistics
import subprocess

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(REPO, "build"), help="the build folder")
    parser.add_argument("--runs", type=int, default=7, help="fresh processes per case (median)")
    parser.add_argument("--warm", type=int, default=9, help="warm renderings per process")
    args = parser.parse_args()
    program = os.path.join(args.build, "bin", "tarnwell_docbench")
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")

    print(f"{'case':8} {'fresh ms':>9} {'warm ms':>9} {'pages':>6} {'peak MB':>8} {'max block ms (median, worst)':>28} {'idle block':>10}")
    for case, goal in (("invoice", 50), ("report", 1500)):
        results = []
        for _ in range(args.runs):
            out = subprocess.run([program, case, str(args.warm)], env=env, check=True, capture_output=True, text=True)
            results.append(json.loads(out.stdout.strip().splitlines()[-1]))
        med = lambda key: statistics.median(r[key] for r in results)
        worst = max(r["max_block_ms"] for r in results)
        print(f"{case:8} {med('cold_ms'):9.1f} {med('warm_ms'):9.1f} {results[0]['pages']:6d} "
              f"{med('peak_rss') / 2**20:8.1f} {med('max_block_ms'):6.1f} ({worst:.1f} worst)"
              f" {med('idle_block_ms'):10.1f}   goal {goal} ms, block 16 ms")


if __name__ == "__main__":
    main()
