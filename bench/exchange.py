#!/usr/bin/env python3
"""Import benchmarks: reading a 15 MiB CSV of 150,000 cars and a workbook with about
30 MiB of sheet XML into an import table, importing 19,000 cars (what one 8 MB document
holds) and refusing an import of 150,000, each in a fresh process, beside Python's csv
module and openpyxl (read-only) reading the same files in the same run. Prints medians.

    python3 bench/exchange.py              # 5 runs of each
    python3 bench/exchange.py --runs 9 --json results.json

Needs the build (build/bin/tarnwell_exchangebench) and python3-openpyxl.
"""

import argparse
import json
import os
import random
import statistics
import subprocess
import sys
import tempfile
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)
BENCH = os.path.join(REPO, "build", "bin", "tarnwell_exchangebench")
# The peers run under the system's Python, where python3-openpyxl is installed.
PYTHON = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable

HEADER = ["Listing title", "Make", "Model / variant", "Model year", "Colour", "Registration number",
          "Chassis / VIN", "Mileage (km)", "Fuel", "Date in stock", "Purchase price", "Asking price"]
MAKES = [("Toyota", "Corolla"), ("Honda", "Civic"), ("Suzuki", "Alto"), ("Kia", "Sportage"), ("Hyundai", "Tucson")]


def car_rows(count, seed=7):
    rng = random.Random(seed)
    for i in range(count):
        make, model = rng.choice(MAKES)
        year = rng.randint(2005, 2024)
        yield [f"{make} {model}", make, model, str(year), rng.choice(["White", "Black", "Silver", "Grey"]),
               f"LE{rng.randint(1000, 9999)}", f"V{rng.randint(10**7, 10**8 - 1)}",
               str(rng.randint(1000, 250000)), rng.choice(["Petrol", "Diesel", "Hybrid"]),
               f"{rng.randint(1, 28):02d}/{rng.randint(1, 12):02d}/{rng.randint(2019, 2024)}",
               f"{rng.randint(10, 90) * 100000}", f"Rs {rng.randint(10, 99)},{rng.randint(100, 999)},000"]


def write_csv(path, count, pad):
    with open(path, "w", encoding="utf-8", newline="") as out:
        out.write(",".join(HEADER) + ",Notes\n")
        for row in car_rows(count):
            out.write(",".join(row) + "," + pad + "\n")


def write_xlsx(path, rows):
    """A workbook with shared strings and numbers; the sheet XML is about 30 MiB."""
    strings, index = [], {}

    def shared(text):
        if text not in index:
            index[text] = len(strings)
            strings.append(text)
        return index[text]

    def col(i):
        return chr(ord("A") + i)

    sheet = ['<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
             '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>']
    all_rows = [HEADER] + list(car_rows(rows))
    for r, row in enumerate(all_rows, start=1):
        cells = []
        for c, value in enumerate(row):
            ref = f"{col(c)}{r}"
            if r > 1 and value.isdigit():
                cells.append(f'<c r="{ref}"><v>{value}</v></c>')
            else:
                cells.append(f'<c r="{ref}" t="s"><v>{shared(value)}</v></c>')
        sheet.append(f'<row r="{r}">' + "".join(cells) + "</row>")
    sheet.append("</sheetData></worksheet>")
    sheet_xml = "".join(sheet)
    sst = ['<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
           f'<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="{len(strings)}" uniqueCount="{len(strings)}">']
    for s in strings:
        sst.append("<si><t>" + s.replace("&", "&amp;").replace("<", "&lt;") + "</t></si>")
    sst.append("</sst>")
    ns = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml",
                   '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                   '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
                   '<Default Extension="xml" ContentType="application/xml"/>'
                   '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
                   '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
                   '<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>'
                   '</Types>')
        z.writestr("_rels/.rels",
                   '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                   '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>')
        z.writestr("xl/workbook.xml", f'<?xml version="1.0" encoding="UTF-8"?><workbook {ns}><sheets><sheet name="Stock" sheetId="1" r:id="rId1"/></sheets></workbook>')
        z.writestr("xl/_rels/workbook.xml.rels",
                   '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                   '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>'
                   '<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/></Relationships>')
        z.writestr("xl/sharedStrings.xml", "".join(sst))
        z.writestr("xl/worksheets/sheet1.xml", sheet_xml)
    return len(sheet_xml.encode())


# Peak resident memory from VmHWM: ru_maxrss would carry the parent's over exec.
PEAK = """
def peak_mb():
    for line in open('/proc/self/status'):
        if line.startswith('VmHWM:'):
            return int(line.split()[1]) / 1024
"""

PY_CSV = PEAK + """
import csv, json, sys, time
t = time.perf_counter()
with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:
    rows = [r for r in csv.reader(f) if any(c.strip() for c in r)]
ms = (time.perf_counter() - t) * 1000
print(json.dumps({"ms": ms, "peak_mb": peak_mb(), "rows": len(rows) - 1}))
"""

PY_XLSX = PEAK + """
import json, sys, time
import openpyxl
t = time.perf_counter()
wb = openpyxl.load_workbook(sys.argv[1], read_only=True)
ws = wb.worksheets[0]
rows = [list(r) for r in ws.iter_rows(values_only=True)]
wb.close()
ms = (time.perf_counter() - t) * 1000
print(json.dumps({"ms": ms, "peak_mb": peak_mb(), "rows": len(rows) - 1}))
"""


def run(command):
    done = subprocess.run(command, capture_output=True, text=True, timeout=600)
    if done.returncode not in (0, 1):
        sys.exit(f"{' '.join(command)} failed ({done.returncode}):\n{done.stderr}")
    return json.loads(done.stdout.strip().splitlines()[-1])


def medians(results):
    keys = [k for k, v in results[0].items() if isinstance(v, (int, float))]
    out = {k: statistics.median(r[k] for r in results) for k in keys}
    for k, v in results[0].items():
        if not isinstance(v, (int, float)):
            out[k] = v
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--json")
    args = parser.parse_args()
    if not os.path.exists(BENCH):
        sys.exit(f"{BENCH} is missing: build first")
    with tempfile.TemporaryDirectory() as tmp:
        big_csv = os.path.join(tmp, "stock-150000.csv")
        write_csv(big_csv, 150000, "")
        small_csv = os.path.join(tmp, "stock-19000.csv")
        write_csv(small_csv, 19000, "")
        book = os.path.join(tmp, "stock.xlsx")
        sheet_bytes = write_xlsx(book, 74000)
        print(f"CSV {os.path.getsize(big_csv) / 2**20:.1f} MiB; workbook {os.path.getsize(book) / 2**20:.1f} MiB "
              f"with {sheet_bytes / 2**20:.1f} MiB of sheet XML")
        cases = {
            "read CSV (tarnwell)": [BENCH, "read", big_csv],
            "read CSV (python csv)": [PYTHON, "-c", PY_CSV, big_csv],
            "read XLSX (tarnwell)": [BENCH, "read", book],
            "read XLSX (openpyxl read-only)": [PYTHON, "-c", PY_XLSX, book],
            "import 19,000 cars": [BENCH, "import", small_csv, "cars"],
            "refuse 150,000 cars": [BENCH, "import", big_csv, "cars"],
        }
        results = {}
        for name, command in cases.items():
            results[name] = medians([run(command) for _ in range(args.runs)])
            r = results[name]
            extra = "".join(f", {k} {r[k]:.1f}" if isinstance(r[k], float) else f", {k} {r[k]}"
                            for k in ("count", "max_block_ms") if k in r)
            print(f"{name:34s} {r['ms']:9.1f} ms  peak {r['peak_mb']:7.1f} MB  rows {int(r['rows'])}{extra}")
        csv_ratio = results["read CSV (python csv)"]["ms"] / results["read CSV (tarnwell)"]["ms"]
        xlsx_ratio = results["read XLSX (openpyxl read-only)"]["ms"] / results["read XLSX (tarnwell)"]["ms"]
        print(f"CSV read {csv_ratio:.1f}x faster than Python's csv; XLSX read {xlsx_ratio:.1f}x faster than openpyxl")
        if args.json:
            with open(args.json, "w") as out:
                json.dump(results, out, indent=2)


if __name__ == "__main__":
    main()
