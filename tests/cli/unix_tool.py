#!/usr/bin/env python3
"""dravo-cli as a Unix tool, checked against Python's csv and json modules
and a small reference of each command, on generated lists: captions with
blanks and umlauts, empty fields, long cards, bytes that are no UTF-8.

Usage: unix_tool.py DRAVO_CLI
"""
import collections
import csv
import io
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile

from wildcards import wild

CLI = os.path.abspath(sys.argv[1])
failures = []


def run(*words, stdin=None, env=None):
    done = subprocess.run([CLI, *words], input=stdin, capture_output=True, env=env)
    return done.returncode, done.stdout, done.stderr


def shell(command, folder):
    done = subprocess.run(command, shell=True, capture_output=True, cwd=folder,
                          env=dict(os.environ, CLI=CLI), executable="/bin/bash")
    return done.returncode, done.stdout, done.stderr


def short(value):
    text = repr(value)
    return text if len(text) < 300 else text[:300] + "..."


def check(what, got, want):
    if got == want:
        return
    if isinstance(got, list) and isinstance(want, list):
        for i, (a, b) in enumerate(zip(got, want)):
            if a != b:
                failures.append(f"{what}: item {i}:\n  got  {short(a)}\n  want {short(b)}")
                return
        failures.append(f"{what}: {len(got)} items, not {len(want)}")
        return
    failures.append(f"{what}:\n  got  {short(got)}\n  want {short(want)}")


CAPTIONS = ["Full Name", "Stadt", "Größe", "Note"]


def generate(seed, count):
    rnd = random.Random(seed)
    words = [b"Oslo", b"Lima", b"M\xc3\xbcnchen", b"\xe4rger", b"", b"a, b", b'say "hi"',
             b"x\ty", b"Zz", b"10", b"9", b"-2.5", b"abc" * 400]
    rows = []
    for _ in range(count):
        rows.append([rnd.choice(words) for _ in CAPTIONS])
    return rows


def csv_bytes(rows):
    # latin-1 carries every byte through the text csv module unchanged
    out = io.StringIO(newline="")
    writer = csv.writer(out)
    writer.writerow([c.encode("utf-8").decode("latin-1") for c in CAPTIONS])
    for row in rows:
        writer.writerow([field.decode("latin-1") for field in row])
    return out.getvalue().encode("latin-1")


def parse_csv(data):
    return [[f.encode("latin-1") for f in row]
            for row in csv.reader(io.StringIO(data.decode("latin-1"), newline=""))]


def tsv_unescape(field):
    out, i = bytearray(), 0
    while i < len(field):
        if field[i:i + 1] == b"\\" and i + 1 < len(field):
            out += {b"t": b"\t", b"n": b"\n", b"r": b"\r", b"\\": b"\\"}[field[i + 1:i + 2]]
            i += 2
        else:
            out += field[i:i + 1]
            i += 1
    return bytes(out)


def main():
    folder = tempfile.mkdtemp(prefix="dravo-unix-")
    rows = generate(25, 300)
    source = os.path.join(folder, "in.csv")
    with open(source, "wb") as f:
        f.write(csv_bytes(rows))
    data = os.path.join(folder, "List")
    status, out, err = run("import-csv", source, data)
    check("import", (status, out), (0, b"cards: 300 fields: 4\n"))
    names = [c.encode() for c in CAPTIONS]

    # cards in each format against the csv and json modules
    status, out, _ = run("cards", data, "--format", "csv")
    check("cards csv", parse_csv(out), [names] + rows)
    status, out, _ = run("cards", data, "--format", "tsv", "--no-header")
    check("cards tsv", [[tsv_unescape(f) for f in line.split(b"\t")]
                        for line in out.split(b"\n")[:-1]], rows)
    status, out, _ = run("cards", data, "--format", "json")
    objects = json.loads(out.decode("utf-8"))
    check("cards json", [[v.encode("utf-8", "surrogateescape") for v in o.values()]
                         for o in objects], rows)
    check("json keys", list(objects[0].keys()), CAPTIONS)
    status, out, _ = run("cards", data, "--fields", "note,Full Name,größe", "--format", "csv")
    check("cards --fields", parse_csv(out),
          [[names[3], names[0], names[2]]] + [[r[3], r[0], r[2]] for r in rows])
    status, out, _ = run("export-csv", data, "--fields", "Stadt,note")
    check("export-csv --fields", parse_csv(out), [[names[1], names[3]]] + [[r[1], r[3]] for r in rows])
    status, out, _ = run("cards", data)
    check("cards raw", out, b"".join(b"\x02".join(r) + b"\x02\n" for r in rows))

    # search by field, several conditions, inverted
    cases = [
        (["*a*", "--field", "Stadt"], lambda r: wild(r[1], b"*a*")),
        (["M*", "--field", "stadt"], lambda r: wild(r[1], b"M*")),
        (["m*", "--field", "Stadt", "--lower"], lambda r: wild(r[1].lower(), b"m*")),
        (["*", "--where", "Stadt=O*", "--where", "Note=?*"],
         lambda r: wild(r[1], b"O*") and wild(r[3], b"?*")),
        (["--where", "Größe=", "--invert"], lambda r: r[2] != b""),
        (["*i*", "--invert"], lambda r: not wild(b"\x02".join(r) + b"\x02", b"*i*")),
        (["Nothing*", "--field", "Note"], lambda r: False),
    ]
    for words, keep in cases:
        want = [r for r in rows if keep(r)]
        status, out, _ = run("search", data, *words, "--format", "csv", "--no-header")
        check(f"search {words}", (status, parse_csv(out)), (0 if want else 1, want))
        status, out, _ = run("search", data, *words, "--count")
        check(f"search {words} --count", (status, out),
              (0 if want else 1, f"{len(want)}\n".encode()))

    # count, most frequent first, equal counts in byte order
    for by, key in [("Stadt", lambda r: (r[1],)), ("Stadt,Note", lambda r: (r[1], r[3]))]:
        counted = collections.Counter(key(r) for r in rows)
        want = b"".join(b"\t".join(k) + b"\t%d\n" % n
                        for k, n in sorted(counted.items(), key=lambda e: (-e[1], e[0])))
        status, out, _ = run("count", data, "--by", by)
        check(f"count {by}", (status, out), (0, want))

    # sort: stable, bytes, numbers, reversed
    def number(field):
        try:
            text = field.decode("ascii").strip()
            if text and (text[0].isdigit() or text[0] in "+-."):
                return (1, float(text), field)
        except (UnicodeDecodeError, ValueError):
            pass
        return (0, 0.0, field)
    sorts = [
        (["--by", "Stadt"], sorted(rows, key=lambda r: r[1])),
        (["--by", "Stadt,Note"], sorted(rows, key=lambda r: (r[1], r[3]))),
        (["--by", "Note", "--reverse"],
         [r for _, r in sorted(enumerate(rows), key=lambda e: (e[1][3], -e[0]), reverse=True)]),
        (["--by", "Größe", "--numeric"], sorted(rows, key=lambda r: number(r[2]))),
    ]
    for words, want in sorts:
        out_path = os.path.join(folder, "Sorted")
        status, out, err = run("sort", data, *words, "--out", out_path)
        status, out, _ = run("cards", out_path, "--format", "csv", "--no-header")
        check(f"sort {words}", parse_csv(out), want)
    status, out, _ = run("cards", os.path.join(folder, "Sorted"), "--fields", "Stadt")
    check("sort keeps the captions", status, 0)

    # editing, on a copy, against the same edits on the rows
    edit = os.path.join(folder, "Edit")
    run("sort", data, "--by", "Full Name", "--out", edit)
    reference = sorted(rows, key=lambda r: r[0])
    steps = [
        (["add", edit, "Anna", "Oslo"], lambda l: l.append([b"Anna", b"Oslo", b"", b""]),
         b"added card 300\n"),
        (["add", edit, "--set", "note=nö", "--set", "Stadt=Bergen"],
         lambda l: l.append([b"", b"Bergen", b"", b"n\xc3\xb6"]), b"added card 301\n"),
        (["set", edit, "0", "Größe=12", "Full Name=Zed"],
         lambda l: l.__setitem__(0, [b"Zed", l[0][1], b"12", l[0][3]]), b"card 0 set\n"),
        (["delete", edit, "3", "1"], lambda l: [l.pop(3), l.pop(1)], b"2 deleted\n"),
        (["delete", edit, "--where", "Stadt=Lima"],
         lambda l: l.__setitem__(slice(None), [r for r in l if r[1] != b"Lima"]), None),
    ]
    for words, apply, said in steps:
        before = len(reference)
        apply(reference)
        status, out, err = run(*[w.encode() if isinstance(w, str) else w for w in words])
        if said is None:
            said = b"%d deleted\n" % (before - len(reference))
        check(f"edit {words[0]} {words[2:]}", (status, out, err), (0, said, b""))
        status, out, _ = run("cards", edit, "--format", "csv", "--no-header")
        check(f"after {words[0]} {words[2:]}", parse_csv(out), reference)
    refusals = [
        ["set", edit, "0", "Nowhere=1"],
        ["add", edit, "--set", "Stadt"],
        ["delete", edit, "99999"],
        ["add", edit, "a\x02b"],
    ]
    before = open(edit, "rb").read()
    for words in refusals:
        status, out, err = run(*words)
        check(f"refused {words[1:]}", (status in (1, 2), out, err != b""), (True, b"", True))
    check("refusals change nothing", open(edit, "rb").read(), before)
    status, out, err = run("set", edit, "0", "Nowhere=1")
    check("unknown name lists the captions", b"'Full Name', 'Stadt'" in err, True)

    # pipes
    oslo = sum(wild(b"\x02".join(r) + b"\x02", b"*Oslo*") for r in rows)
    pipes = [
        ('cat List | "$CLI" search - "*Oslo*" --count', b"%d\n" % oslo),
        ('"$CLI" import-csv in.csv - | "$CLI" count - --by Stadt | head -1',
         b"\t".join([collections.Counter(r[1] for r in rows).most_common(1)[0][0],
                     str(collections.Counter(r[1] for r in rows).most_common(1)[0][1]).encode()])
         + b"\n"),
        # a plain copy carries no captions: the fields keep their numbers
        ('"$CLI" cards <(cat List) --fields ID3,1 | wc -l', b"300\n"),
        ('"$CLI" sort List --by Stadt --out - | "$CLI" cards - --fields Stadt --format tsv '
         '| head -2', b"Stadt\n" + sorted(rows, key=lambda r: r[1])[0][1] + b"\n"),
        ('cat in.csv | "$CLI" import-csv - - | "$CLI" export-csv - | head -1',
         b"Full Name,Stadt,Gr\xc3\xb6\xc3\x9fe,Note\r\n"),
        ('"$CLI" export-csv List --out - | head -1', b"Full Name,Stadt,Gr\xc3\xb6\xc3\x9fe,Note\r\n"),
    ]
    with open(os.path.join(folder, "Report"), "wb") as f:
        f.write(b'#FILE:\nSET$(TARGET$,".txt")\n#LABEL:Names\nID1$ CR$\n# EndOfReport\n')
    # the same job as on the files themselves
    first = b"\n".join(shell('"$CLI" report List Report --stdout', folder)[1].split(b"\n")[:3])
    first += b"\n"
    pipes += [
        ('"$CLI" import-csv in.csv - | "$CLI" report - Report --stdout '
         '| head -3', first),
        ('cat Report | "$CLI" report List - --stdout | head -3', first),
    ]
    for command, want in pipes:
        status, out, err = shell(command, folder)
        check(f"pipe {command}", (out, err), (want, b""))

    # messages a user can act on, exit codes as grep's
    status, out, err = run("cards", data, "--fomat", "csv")
    check("unknown option named", (status, b"unknown option --fomat" in err), (2, True))
    status, out, err = run("info", source)
    check("info of a CSV file warns", (status, b"import-csv" in err), (0, True))
    status, out, err = run("-V")
    check("-V", (status, out.startswith(b"dravo-cli ")), (0, True))
    status, out, err = run("--verbose", "search", data, "*")
    check("--verbose tells", (b"read 300 cards" in err, b"F2R" in err), (True, False))
    status, out, err = run("cards", data, "--format", "yaml")
    check("unknown format", (status, out), (2, b""))

    # a table fits the width it is given; json counts are numbers
    status, out, _ = run("cards", data, "--format", "table",
                         env=dict(os.environ, COLUMNS="40"))
    lines = out.decode("utf-8").split("\n")[:-1]
    check("table lines", (len(lines), max(len(line) for line in lines) <= 40), (301, True))
    check("table header", lines[0].startswith("Full"), True)
    status, out, _ = run("count", data, "--by", "Note", "--format", "json")
    counted = collections.Counter(r[3] for r in rows)
    check("count json", [(o["Note"].encode("utf-8", "surrogateescape"), o["count"])
                         for o in json.loads(out.decode("utf-8"))],
          sorted(counted.items(), key=lambda e: (-e[1], e[0])))

    shutil.rmtree(folder)
    if failures:
        print("\n".join(failures))
        sys.exit(1)
    print("unix tool: ok")


main()
