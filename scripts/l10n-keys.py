#!/usr/bin/env python3
"""Prints every English key the interface passes to translate(), one per line, sorted.

    scripts/l10n-keys.py            # the keys
    scripts/l10n-keys.py --json     # the keys as a JSON list
    scripts/l10n-keys.py --where    # each key with the places it comes from

Where the keys come from:
  - string literals in the first argument of translate(...) in C++ and of Tr.t(...) in QML,
    in the context argument of userFacingMessage(error, "...{reason}"), and in the message
    of a SyncError(...), ImportError(...) or BackupRefusal(...) (also declared as
    `BackupRefusal name(...)`), which the screens show through translate(); the texts of
    the SyncMessages functions (app/sync/sync_error.h, "%1" entered as "{n}"); in QML, the
    members of object literals that reach Tr.t(modelData.member) in the same file;
  - the app definition's English texts (app/dealership/): the titles of document(...), the .label, .pluralLabel,
    .singularLabel, .title, .description, .emptyText, .hint and .saveLabel members, the
    .options and table headers, badge labels ({text, SomeColour::x}), and the display
    words of dealership_keys.h (every namespace but the *Key and *Field ones);
  - the texts Qt itself shows for the standardButtons of our dialogs;
  - INDIRECT below: texts that reach translate() through a variable, and texts built at
    run time, entered with their first number as "{n}".
A rule of INDIRECT whose source text is gone is reported and makes the script fail, so
the list cannot go stale.
"""

import json
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent

# (file, key, text that must be in the file; defaults to the key in quotes)
INDIRECT = [
    ("app/screens/field_editor.cpp", "Required"),
    ("app/screens/field_editor.cpp", "Enter a number"),
    ("app/screens/field_editor.cpp", "None"),
    ("app/screens/record_detail_model.cpp", "Number"),
    ("app/screens/record_form_model.cpp", "Save"),
    # Installment plan rows and statuses: table cells, translated when shown.
    ("app/dealership/installments.cpp", "Down payment"),
    ("app/dealership/installments.cpp", "Installment {n}", '"Installment %1"'),
    ("app/dealership/installments.cpp", "Balance"),
    ("app/dealership/installments.cpp", "Paid"),
    ("app/dealership/installments.cpp", "Part paid, late"),
    ("app/dealership/installments.cpp", "Part paid"),
    ("app/dealership/installments.cpp", "Overdue"),
    ("app/dealership/installments.cpp", "Due"),
    ("app/dealership/lead_matching.cpp", "None"),
    # Action form titles, translated by the form.
    ("app/dealership/actions.cpp", "Refurb or other cost"),
    ("app/dealership/actions.cpp", "New deal"),
    # Report cells that are the program's texts, translated when shown.
    ("app/dealership/reports.cpp", "Total"),
    ("app/dealership/reports.cpp", "(not set)"),
    # The validation message holds the other deal's number.
    ("app/dealership/statuses.cpp", "This car already has a deal (DL-{n}). Cancel it first.",
     '"This car already has a deal ("'),
]

# What Qt shows for a dialog's standard button; the translator drops the "&" of a mnemonic.
STANDARD_BUTTONS = {
    "Ok": "OK", "Open": "Open", "Save": "Save", "Cancel": "Cancel", "Close": "Close",
    "Discard": "Discard", "Apply": "Apply", "Reset": "Reset", "RestoreDefaults": "Restore Defaults",
    "Help": "Help", "SaveAll": "Save All", "Yes": "Yes", "YesToAll": "Yes to All", "No": "No",
    "NoToAll": "No to All", "Abort": "Abort", "Retry": "Retry", "Ignore": "Ignore",
}

DEFINITION_MEMBERS = {"label", "pluralLabel", "singularLabel", "title", "description", "emptyText", "hint",
                      "saveLabel"}
LIST_MEMBERS = {"options", "headers"}

TOKEN = re.compile(r"""
    (?P<comment>//[^\n]*|/\*.*?\*/)
  | (?P<string>(?:u8|u|U|L)?"(?:[^"\\\n]|\\.)*"(?:_s)?)
  | (?P<qstring>'(?:[^'\\\n]|\\.)*')
  | (?P<ident>[A-Za-z_][A-Za-z0-9_]*)
  | (?P<scope>::)
  | (?P<punct>\S)
""", re.VERBOSE | re.DOTALL)


def unescape(body):
    def one(m):
        s = m.group(0)
        c = s[1]
        if c in "uU":
            return chr(int(s[2:], 16))
        if c == "x":
            return chr(int(s[2:], 16))
        return {"n": "\n", "t": "\t", "\\": "\\", '"': '"', "'": "'", "0": "\0"}.get(c, c)
    return re.sub(r"\\(?:u[0-9a-fA-F]{4}|U[0-9a-fA-F]{8}|x[0-9a-fA-F]{2}|.)", one, body)


def tokens(text, qml=False):
    """(kind, value) pairs without comments; adjacent C++ string literals are joined.
    QStringLiteral("x") and QLatin1String("x") become the string itself."""
    out = []
    for m in TOKEN.finditer(text):
        kind = m.lastgroup
        value = m.group(0)
        if kind == "comment":
            continue
        if kind == "qstring":
            if not qml:
                kind = "punct"
            else:
                kind, value = "string", unescape(value[1:-1])
        elif kind == "string":
            body = value[value.index('"') + 1:value.rindex('"')]
            value = unescape(body)
            if out and out[-1][0] == "string" and not qml:
                out[-1] = ("string", out[-1][1] + value)
                continue
        out.append((kind, value))
    # QStringLiteral("x") -> "x"
    folded = []
    i = 0
    while i < len(out):
        if (out[i][0] == "ident" and out[i][1] in ("QStringLiteral", "QLatin1String", "QString")
                and out[i + 1:i + 2] == [("punct", "(")] and i + 3 < len(out)
                and out[i + 2][0] == "string" and out[i + 3] == ("punct", ")")):
            folded.append(out[i + 2])
            i += 4
            continue
        folded.append(out[i])
        i += 1
    return folded


def group(toks, start, open_, close):
    """The tokens inside the bracket that opens at toks[start], and the index after it."""
    depth = 0
    for j in range(start, len(toks)):
        if toks[j] == ("punct", open_):
            depth += 1
        elif toks[j] == ("punct", close):
            depth -= 1
            if depth == 0:
                return toks[start + 1:j], j + 1
    return toks[start + 1:], len(toks)


def arguments(inner):
    """Splits a call's tokens at its top-level commas."""
    args, current, depth = [], [], 0
    for t in inner:
        if t[0] == "punct" and t[1] in "([{":
            depth += 1
        elif t[0] == "punct" and t[1] in ")]}":
            depth -= 1
        if t == ("punct", ",") and depth == 0:
            args.append(current)
            current = []
        else:
            current.append(t)
    args.append(current)
    return args


def strings(toks, constants):
    found = [t[1] for t in toks if t[0] == "string"]
    for j in range(len(toks) - 2):
        if toks[j][0] == "ident" and toks[j + 1][0] == "scope" and toks[j + 2][0] == "ident":
            name = toks[j][1] + "::" + toks[j + 2][1]
            if name in constants:
                found.append(constants[name])
    return found


def display_words(path):
    """The display words of dealership_keys.h, by "Namespace::name"."""
    words = {}
    text = path.read_text(encoding="utf-8")
    for ns, body in re.findall(r"namespace\s+(\w+)\s*\{(.*?)\}\s*//\s*namespace", text, re.DOTALL):
        for name, value in re.findall(r"inline const QString (\w+)\s*=\s*QStringLiteral\(\"((?:[^\"\\]|\\.)*)\"\)", body):
            words[ns + "::" + name] = (unescape(value), not ns.endswith(("Key", "Field")))
    return words


def collect():
    keys = {}
    problems = []

    def add(key, where):
        if key.strip():
            keys.setdefault(key, set()).add(where)

    keys_header = ROOT / "app/dealership/dealership_keys.h"
    words = display_words(keys_header) if keys_header.exists() else {}
    constants = {name: value for name, (value, _) in words.items()}
    for name, (value, shown) in words.items():
        if shown:
            add(value, "app/dealership/dealership_keys.h")

    sources = sorted(p for p in (ROOT / "app").rglob("*") if p.suffix in (".cpp", ".h", ".qml"))
    for path in sources:
        rel = path.relative_to(ROOT).as_posix()
        qml = path.suffix == ".qml"
        text = path.read_text(encoding="utf-8")
        toks = tokens(text, qml)
        dealership = rel.startswith("app/dealership/")
        # QML: Tr.t(modelData.label) shows the "label" member of the model's object literals.
        shown_members = set(re.findall(r"Tr\.t\(modelData\.(\w+)\)", text)) if qml else set()
        if rel == "app/sync/sync_error.h":
            body = re.search(r"namespace SyncMessages \{(.*?)\}\s*//\s*namespace", text, re.DOTALL)
            for literal in re.findall(r'QStringLiteral\("((?:[^"\\]|\\.)*)"\)', body.group(1) if body else ""):
                add(unescape(literal).replace("%1", "{n}"), rel)
        for i, (kind, value) in enumerate(toks):
            nxt = toks[i + 1] if i + 1 < len(toks) else None
            if kind == "ident" and nxt == ("punct", "("):
                prev = toks[i - 1] if i else None
                call = value
                if qml and not (call == "t" and prev == ("punct", ".") and i >= 2 and toks[i - 2] == ("ident", "Tr")):
                    continue
                if call == "document" and dealership and not qml:
                    inner, _ = group(toks, i + 1, "(", ")")
                    for s in strings(arguments(inner)[0], constants):
                        add(s, rel)
                    continue
                if call not in ("translate", "t", "userFacingMessage", "SyncError", "ImportError", "BackupRefusal"):
                    continue
                if call == "t" and not qml:
                    continue
                inner, _ = group(toks, i + 1, "(", ")")
                args = arguments(inner)
                if call == "userFacingMessage" and len(args) < 2:
                    continue
                arg = args[1] if call == "userFacingMessage" else args[0]
                for s in strings(arg, constants):
                    add(s, rel)
            elif not qml and kind == "ident" and value == "BackupRefusal" and nxt and nxt[0] == "ident" \
                    and toks[i + 2:i + 3] == [("punct", "(")]:
                inner, _ = group(toks, i + 2, "(", ")")
                for s in strings(arguments(inner)[0], constants):
                    add(s, rel)
            elif qml and kind == "ident" and value in shown_members and nxt == ("punct", ":") \
                    and i + 2 < len(toks) and toks[i + 2][0] == "string":
                add(toks[i + 2][1], rel)
            elif qml and kind == "ident" and value == "standardButtons" and nxt == ("punct", ":"):
                for j in range(i + 2, len(toks) - 2):
                    if toks[j][0] == "ident" and toks[j][1] not in ("Dialog", "DialogButtonBox") and toks[j - 1] != ("punct", "."):
                        break
                    if toks[j] == ("ident", "Dialog") or toks[j] == ("ident", "DialogButtonBox"):
                        button = toks[j + 2][1]
                        if button in STANDARD_BUTTONS:
                            add(STANDARD_BUTTONS[button], rel)
            elif dealership and kind == "ident" and nxt == ("punct", "=") and i and toks[i - 1] == ("punct", "."):
                j = i + 2
                if value in DEFINITION_MEMBERS:
                    run = []
                    while j < len(toks) and toks[j][0] in ("string",):
                        run.append(toks[j])
                        j += 1
                    for s in strings(run, constants):
                        add(s, rel)
                elif value in LIST_MEMBERS:
                    while j < len(toks) and toks[j] != ("punct", "{") and toks[j] != ("punct", ";"):
                        j += 1
                    if j < len(toks) and toks[j] == ("punct", "{"):
                        inner, _ = group(toks, j, "{", "}")
                        for s in strings(inner, constants):
                            add(s, rel)
            elif dealership and kind == "ident" and value == "append" and nxt == ("punct", "(") and i >= 2 \
                    and toks[i - 2] == ("ident", "headers"):
                inner, _ = group(toks, i + 1, "(", ")")
                for s in strings(inner, constants):
                    add(s, rel)
            elif dealership and kind == "punct" and value == "{":
                # A badge: {text or Namespace::word, SomeColour::name}
                inner, _ = group(toks, i, "{", "}")
                args = arguments(inner)
                if len(args) == 2 and len(args[1]) == 3 and args[1][0][0] == "ident" \
                        and args[1][0][1].endswith("Colour") and args[1][1][0] == "scope":
                    first = args[0]
                    if len(first) == 1 and first[0][0] == "string":
                        add(first[0][1], rel)
                    elif len(first) == 3 and first[1][0] == "scope":
                        name = first[0][1] + "::" + first[2][1]
                        if name in constants:
                            add(constants[name], rel)

    for rule in INDIRECT:
        rel, key = rule[0], rule[1]
        needle = rule[2] if len(rule) > 2 else '"' + key + '"'
        path = ROOT / rel
        if path.exists() and needle in path.read_text(encoding="utf-8"):
            add(key, rel)
        else:
            problems.append(f"{rel}: no longer holds {needle} (a rule of INDIRECT in scripts/l10n-keys.py)")
    return keys, problems


def main():
    keys, problems = collect()
    for p in problems:
        print(p, file=sys.stderr)
    ordered = sorted(keys)
    if "--json" in sys.argv:
        json.dump(ordered, sys.stdout, ensure_ascii=False, indent=1)
        print()
    elif "--where" in sys.argv:
        for k in ordered:
            print(f"{k}\t{', '.join(sorted(keys[k]))}")
    else:
        for k in ordered:
            print(k)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
