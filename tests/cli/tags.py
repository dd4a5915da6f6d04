#!/usr/bin/env python3
"""Tags kept with the data file: dravo-cli tag and untag against a reference
of the tag set, with the attributes as extended attributes and in a sidecar
(DRAVO_NO_XATTR=1); the tags through sort, add and delete; a file changed
behind the tags' back read untagged with a warning; a damaged attribute; a
stream refused.

Usage: tags.py DRAVO_CLI
"""
import csv
import io
import os
import random
import shutil
import subprocess
import sys
import tempfile

from wildcards import wild

CLI = os.path.abspath(sys.argv[1])
failures = []
CAPTIONS = ["Name", "Stadt", "Note"]


def check(what, got, want):
    if got != want:
        text = repr(got)[:300], repr(want)[:300]
        failures.append("%s:\n  got  %s\n  want %s" % (what, *text))


def card(row):
    return b"\x02".join(row) + b"\x02"


def csv_rows(data):
    return [[f.encode("latin-1") for f in row]
            for row in csv.reader(io.StringIO(data.decode("latin-1"), newline=""))]


def make_list(folder, name, rows, env):
    out = io.StringIO(newline="")
    writer = csv.writer(out)
    writer.writerow(CAPTIONS)
    for row in rows:
        writer.writerow([f.decode("latin-1") for f in row])
    source = os.path.join(folder, name + ".csv")
    open(source, "wb").write(out.getvalue().encode("latin-1"))
    path = os.path.join(folder, name)
    done = subprocess.run([CLI, "import-csv", source, path], capture_output=True, env=env)
    assert done.returncode == 0, done.stderr
    return path


def tag_value(path, sidecar):
    """The raw dv_tags value (its 4-byte type first), or None."""
    if not sidecar:
        try:
            return os.getxattr(path, "user.dv_tags")
        except OSError:
            return None
    folder, leaf = os.path.split(path)
    side = os.path.join(folder, "." + leaf + ".dvattr")
    if not os.path.exists(side):
        return None
    raw = open(side, "rb").read()
    at = raw.find(b"dv_tags")
    if at < 0:
        return None
    n = int.from_bytes(raw[at + 7:at + 11], "big")
    return raw[at + 11:at + 11 + n]


def run_case(folder, sidecar):
    env = dict(os.environ, DRAVO_NO_XATTR="1" if sidecar else "0")
    kind = "sidecar" if sidecar else "xattr"

    def run(*words, stdin=None):
        done = subprocess.run([CLI, *words], capture_output=True, env=env, input=stdin)
        return done.returncode, done.stdout, done.stderr

    rnd = random.Random(7)
    cities = [b"Oslo", b"Lima", b"M\xc3\xbcnchen", b"", b"\xe4rger", b"Rom"]
    rows = [[b"N%d" % i, rnd.choice(cities), rnd.choice([b"", b"x", b"yy"])] for i in range(400)]
    path = make_list(folder, "List-" + kind, rows, env)
    tagged = [False] * len(rows)

    def tagged_rows():
        status, out, _ = run("cards", path, "--tagged", "--format", "csv", "--no-header")
        return csv_rows(out)

    # each step: the words, the cards it picks, tag or untag
    steps = [
        (["tag", path, "*Oslo*"], lambda r: wild(card(r), b"*Oslo*"), True),
        (["tag", path, "l*", "--field", "Stadt", "--lower"], lambda r: wild(r[1].lower(), b"l*"),
         True),
        (["untag", path, "--where", "Note=x"], lambda r: r[2] == b"x", False),
        (["tag", path, "--where", "Note=?*", "--invert"], lambda r: not wild(r[2], b"?*"), True),
        (["untag", path, "*", "--where", "Stadt=R*"], lambda r: wild(r[1], b"R*"), False),
        (["tag", path, "Nothing*"], lambda r: False, True),
        (["untag", path], None, False),
        (["tag", path, "*\xe4r*".encode("latin-1")], lambda r: wild(card(r), b"*\xe4r*"), True),
    ]
    for words, picks, tag in steps:
        before = open(path, "rb").read(), tag_value(path, sidecar)
        if picks is None:
            picked = sum(tagged)
            tagged = [False] * len(rows)
        else:
            hits = [picks(r) for r in rows]
            picked = sum(hits)
            tagged = [t or (h and tag) if tag else t and not h for t, h in zip(tagged, hits)]
        status, out, err = run(*words)
        said = b"%s %d card%s (%d tagged in all)\n" % (b"tagged" if tag else b"untagged", picked,
                                                        b"" if picked == 1 else b"s", sum(tagged))
        what = "%s %s" % (kind, words[0:1] + words[2:])
        check(what, (status, out, err), (0 if picked or picks is None else 1, said, b""))
        check(what + ": the tagged cards", tagged_rows(), [r for r, t in zip(rows, tagged) if t])
        if picked == 0 and picks is not None:
            check(what + ": nothing matched, nothing written",
                  (open(path, "rb").read(), tag_value(path, sidecar)), before)
        status, out, _ = run("info", path)
        want = b"cards: 400\nfields: 3\n" + (b"tagged: %d\n" % sum(tagged) if any(tagged) else b"")
        check(what + ": info", out, want)
        check(what + ": the attribute", tag_value(path, sidecar) is not None, any(tagged))
    status, out, _ = run("export-csv", path, "--tagged", "--fields", "Stadt,Name")
    check(kind + ": export-csv --tagged", csv_rows(out)[1:],
          [[r[1], r[0]] for r, t in zip(rows, tagged) if t])
    status, out, _ = run("search", path, "*Oslo*", "--tagged", "--count")
    want = sum(t and wild(card(r), b"*Oslo*") for r, t in zip(rows, tagged))
    check(kind + ": search --tagged", (status, out), (0 if want else 1, b"%d\n" % want))

    # The tags go with their cards through the other commands that save.
    run("untag", path)
    run("tag", path, "*", "--where", "Stadt=Lima")
    tagged = [r[1] == b"Lima" for r in rows]
    order = sorted(range(len(rows)), key=lambda i: rows[i][1])
    rows, tagged = [rows[i] for i in order], [tagged[i] for i in order]
    edits = [
        (["sort", path, "--by", "Stadt"], None),
        (["add", path, "new", "Lima"], lambda: (rows.append([b"new", b"Lima", b""]),
                                                tagged.append(False))),
        (["delete", path, "0", "5"], lambda: [(rows.pop(i), tagged.pop(i)) for i in (5, 0)]),
    ]
    for words, apply in edits:
        if apply:
            apply()
        status, out, err = run(*words)
        check("%s %s" % (kind, words[0]), status, 0)
        check("%s %s keeps the tags on their cards" % (kind, words[0]), tagged_rows(),
              [r for r, t in zip(rows, tagged) if t])

    # Changed behind the tags' back: another card count, and the same count
    # with other bytes, are read untagged with a warning.
    for change in [lambda d: d + b"\x01late\x02", lambda d: d.replace(b"Lima", b"Lame")]:
        run("tag", path, "*Lima*")
        data = open(path, "rb").read()
        with open(path, "r+b") as f:  # in place: the attributes stay
            f.write(change(data))
        status, out, err = run("info", path)
        check(kind + ": a changed file is untagged", (status, b"tagged" in out), (0, False))
        check(kind + ": with a warning", err != b"", True)
        status, out, _ = run("cards", path, "--tagged")
        check(kind + ": no card of a changed file is tagged", out, b"")
        open(path, "wb").write(data)
    # A stream carries no tags: refused, not lost.
    status, out, err = run("tag", "-", "*", stdin=open(path, "rb").read())
    check(kind + ": tag of a stream", (status, out, b"stream" in err), (1, b"", True))


def check_forms(folder):
    """Sparse tags are stored as runs, dense ones as a bitmap; both, and runs
    longer than a byte holds, read back."""
    env = dict(os.environ, DRAVO_NO_XATTR="0")
    rows = [[b"%d" % i, b"odd" if i % 2 else b"even", b"big" if 300 <= i < 20000 else b""]
            for i in range(20001)]
    path = make_list(folder, "Forms", rows, env)
    for where, form, keep in [("Note=big", 0, lambda r: r[2] == b"big"),
                              ("Stadt=odd", 1, lambda r: r[1] == b"odd")]:
        subprocess.run([CLI, "untag", path], capture_output=True, env=env)
        done = subprocess.run([CLI, "tag", path, "--where", where], capture_output=True, env=env)
        check("forms: tag " + where, done.returncode, 0)
        value = os.getxattr(path, "user.dv_tags")
        check("forms: the form of " + where, value[4 + 1], form)
        done = subprocess.run([CLI, "cards", path, "--tagged", "--fields", "Name"],
                              capture_output=True, env=env)
        check("forms: read back " + where, done.stdout,
              b"".join(r[0] + b"\x02\n" for r in rows if keep(r)))
    # A damaged value reads as no tags, with a warning.
    for damaged in [b"RAWT\x01\x00", b"RAWT" + bytes([1, 0, 0, 0]) + (20001).to_bytes(4, "little")
                    + value[12:20] + b"\xff" * 9]:
        os.setxattr(path, "user.dv_tags", damaged)
        done = subprocess.run([CLI, "info", path], capture_output=True, env=env)
        check("forms: damaged %r" % damaged[:8], (done.returncode, b"tagged" in done.stdout,
                                                   done.stderr != b""), (0, False, True))


def main():
    folder = tempfile.mkdtemp(prefix="dravo-tags-")
    try:
        os.setxattr(folder, "user.probe", b"1")
    except OSError:
        print("SKIPPED: no user attributes here")
        sys.exit(77)
    try:
        for sidecar in (False, True):
            run_case(folder, sidecar)
        check_forms(folder)
    finally:
        shutil.rmtree(folder)
    if failures:
        print("\n".join(failures))
        sys.exit(1)
    print("tags: ok")


main()
