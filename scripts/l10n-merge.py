#!/usr/bin/env python3
"""Compares the translation tables in assets/l10n/ with the keys the code uses
(scripts/l10n-keys.py).

    scripts/l10n-merge.py           # per table: the missing keys and the stale ones
    scripts/l10n-merge.py --apply   # also adds each missing key with an empty text and
                                    # drops the stale ones; fill in the empty texts after
    scripts/l10n-merge.py --check   # exits 1 on a missing, empty or stale key, a differing
                                    # placeholder, a table that is no JSON object of texts,
                                    # or a table missing (the test runs this)

A text with its first number written "{n}" (see the key list) serves every such text.
"""

import collections
import importlib.util
import json
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
TABLES = ROOT / "assets" / "l10n"
CODES = ["ar", "bn", "de", "es", "fr", "hi", "id", "ja", "ko", "pt", "ru", "sw", "tr", "ur", "vi", "zh"]
PLACEHOLDER = re.compile(r"\{[A-Za-z_][A-Za-z0-9_]*\}")


def inventory():
    spec = importlib.util.spec_from_file_location("l10n_keys", ROOT / "scripts" / "l10n-keys.py")
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    keys, problems = module.collect()
    return sorted(keys), problems


def placeholders(text):
    return collections.Counter(PLACEHOLDER.findall(text))


def read_table(path):
    """The table, or an error text."""
    try:
        table = json.loads(path.read_text(encoding="utf-8"), object_pairs_hook=collections.OrderedDict)
    except (OSError, UnicodeDecodeError, json.JSONDecodeError) as e:
        return None, f"cannot be read: {e}"
    if not isinstance(table, dict):
        return None, "is not a JSON object"
    return table, None


def write_table(path, table):
    ordered = {k: table[k] for k in sorted(table)}
    path.write_text(json.dumps(ordered, ensure_ascii=False, indent=2) + "\n", encoding="utf-8")


def main():
    apply = "--apply" in sys.argv
    check = "--check" in sys.argv
    keys, problems = inventory()
    failures = list(problems)
    wanted = set(keys)
    present = sorted(p.stem for p in TABLES.glob("*.json"))
    for code in sorted(set(present) - set(CODES)):
        failures.append(f"{code}.json: not a supported language")
    for code in CODES:
        path = TABLES / f"{code}.json"
        if not path.exists():
            if apply:
                write_table(path, {k: "" for k in keys})
                print(f"{code}.json: written with {len(keys)} empty texts")
            failures.append(f"{code}.json: missing")
            continue
        table, error = read_table(path)
        if error:
            failures.append(f"{code}.json {error}")
            continue
        missing = [k for k in keys if k not in table]
        stale = sorted(k for k in table if k not in wanted)
        empty = [k for k in keys if k in table and (not isinstance(table[k], str) or not table[k].strip())]
        differing = [k for k in keys if k in table and isinstance(table[k], str) and table[k].strip()
                     and placeholders(k) != placeholders(table[k])]
        for k in missing:
            failures.append(f"{code}.json: missing {json.dumps(k, ensure_ascii=False)}")
        for k in stale:
            failures.append(f"{code}.json: stale {json.dumps(k, ensure_ascii=False)}")
        for k in empty:
            failures.append(f"{code}.json: no text for {json.dumps(k, ensure_ascii=False)}")
        for k in differing:
            failures.append(f"{code}.json: placeholders differ in {json.dumps(k, ensure_ascii=False)}: "
                            f"{json.dumps(table[k], ensure_ascii=False)}")
        if apply and (missing or stale):
            for k in stale:
                del table[k]
            for k in missing:
                table[k] = ""
            write_table(path, table)
    for f in failures:
        print(f)
    if not failures:
        print(f"{len(CODES)} tables, {len(keys)} keys each: complete")
    return 1 if failures and check else 0


if __name__ == "__main__":
    sys.exit(main())
