#!/usr/bin/env python3
"""The yardstick for loading a data folder: Python's json.load of its documents.

    python3 bench/python_load.py <root>             one load in this process, one JSON line
    python3 bench/python_load.py <root> --runs 5    each load in a fresh interpreter; medians

<root> holds tarnwell/*.json.json, as tarnwell_coldbench generate writes it. The time
covers opening, reading and parsing every document, not the interpreter's start.
"""

import argparse
import glob
import json
import os
import statistics
import subprocess
import sys
import time


def load_once(root):
    paths = sorted(glob.glob(os.path.join(root, "tarnwell", "*.json.json")))
    if not paths:
        sys.exit(f"no documents under {root}/tarnwell")
    start = time.perf_counter()
    documents = []
    for path in paths:
        with open(path, encoding="utf-8") as f:
            documents.append(json.load(f))
    ms = (time.perf_counter() - start) * 1000
    records = sum(len(d) for d in documents if isinstance(d, list))
    return {"case": "python-json-load", "ms": ms, "documents": len(paths), "records": records,
            "json_bytes": sum(os.path.getsize(p) for p in paths)}


def fresh_runs(root, runs):
    results = []
    for _ in range(runs):
        out = subprocess.run([sys.executable, os.path.abspath(__file__), root],
                             check=True, capture_output=True, text=True).stdout
        results.append(json.loads(out))
    summary = dict(results[0])
    summary["ms"] = statistics.median(r["ms"] for r in results)
    summary["runs"] = runs
    return summary


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("root")
    parser.add_argument("--runs", type=int, default=0, help="loads in fresh interpreters (median)")
    args = parser.parse_args()
    result = fresh_runs(args.root, args.runs) if args.runs else load_once(args.root)
    print(json.dumps(result))


if __name__ == "__main__":
    main()
