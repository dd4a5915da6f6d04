#!/usr/bin/env python3
"""Kills and fails dravo-cli's file replacements at each of their system calls.

For a dedupe in place, a dBase import, a CSV import (a list and its
captions' layout, as the importer window writes them), a delimited text
import (written straight, without a list) over an existing data file and a
tag command (the same cards with their tags' attribute), with attributes as extended attributes, in a sidecar, and in a
sidecar of the first form that names no content, every call that opens,
writes, syncs, closes, renames, removes or sets attributes is, in turn,
killed (SIGKILL) and failed with ENOSPC and with EIO, through strace's
fault injection. After each run the data file must hold the old content
with the old attributes or the new content with the new attributes, as a
reader sees them (a sidecar of other content counts as no attributes, and
is reported). Nothing but hidden temporaries may be left beside it, and
the next save takes those away. A failed run must exit non-zero with a
message; a run that exits 0 must have made the new file; a run that says
the old file is unchanged must have left it so; a failed run leaves no
temporary behind. Before that, a file that grows while it is read must be
refused, and one removed while dedupe reads it must not be made again.

Usage: save_killpoints.py DRAVO_CLI [--quick] [--only=SCENARIO]. Prints the figures; exits 77
(skipped) where strace is missing or cannot trace.
"""

import os
import time
import shutil
import struct
import subprocess
import sys
import tempfile

SKIP = 77
CALLS = [
    "openat", "write", "fsync", "fdatasync", "close", "rename", "renameat", "renameat2",
    "setxattr", "lsetxattr", "fsetxattr", "removexattr", "lremovexattr", "unlink",
    "unlinkat", "fchmod",
]


def dbf(names, records):
    header_length = 32 + 32 * len(names) + 1
    record_length = 1 + 10 * len(names)
    out = struct.pack("<B3BIHH20x", 3, 126, 1, 1, len(records), header_length, record_length)
    for name in names:
        out += struct.pack("<11sc4xBB14x", name.encode(), b"C", 10, 0)
    out += b"\r"
    for record in records:
        out += b" " + b"".join(v.encode().ljust(10) for v in record)
    return out + b"\x1a"


def fingerprint(data):
    spans = [data[:4096]] if len(data) <= 4096 else [data[:4096], data[-4096:]]
    h = 14695981039346656037
    for span in spans:
        for byte in span:
            h ^= byte
            h = (h * 1099511628211) & 0xFFFFFFFFFFFFFFFF
    return h


def attributes(path, sidecar):
    """The attributes a reader takes for the file's: a dict, or 'mismatch'.

    Extended attributes first; what the file system refused (ENOSPC) lives
    beside the file as well."""
    beside = sidecar_attributes(path)
    if sidecar or beside == "mismatch":
        return beside
    out = dict(beside)
    for name in os.listxattr(path):
        if name.startswith("user."):
            out[name[5:]] = os.getxattr(path, name)
    return out


def sidecar_sections(raw):
    """The sections of a sidecar: [(binding or None, {key: value})]."""
    bound = raw[:8] == b"DVATTR2\n"
    assert bound or raw[:8] == b"DVATTR1\n", raw[:8]
    pos = 40 if bound else 8
    sections = [(struct.unpack(">QQQQ", raw[8:40]) if bound else None, {})]
    while pos < len(raw):
        (n,) = struct.unpack(">I", raw[pos:pos + 4])
        key = raw[pos + 4:pos + 4 + n].decode()
        pos += 4 + n
        (m,) = struct.unpack(">I", raw[pos:pos + 4])
        value = raw[pos + 4:pos + 4 + m]
        pos += 4 + m
        if key:
            sections[-1][1][key] = value
        else:  # the next content's binding
            sections.append((struct.unpack(">QQQQ", value), {}))
    return sections


def sidecar_attributes(path):
    """What a reader takes from the sidecar: the section of the file's
    content (second form), or the whole (first form) unless it is older than
    the content; 'mismatch' when none belongs to it."""
    folder, leaf = os.path.split(path)
    side = os.path.join(folder, "." + leaf + ".dvattr")
    if not os.path.exists(side):
        return {}
    sections = sidecar_sections(open(side, "rb").read())
    st = os.stat(path)
    if sections[0][0] is None:
        return "mismatch" if os.stat(side).st_mtime_ns < st.st_mtime_ns else sections[0][1]
    actual = (st.st_size, int(st.st_mtime_ns // 10**9), st.st_mtime_ns % 10**9,
              fingerprint(open(path, "rb").read()))
    own = [attrs for binding, attrs in sections if binding == actual]
    return own[-1] if own else "mismatch"


def first_form(path):
    """Rewrites the sidecar beside path in the first form (as older builds
    wrote it): the attributes alone, naming no content."""
    folder, leaf = os.path.split(path)
    side = os.path.join(folder, "." + leaf + ".dvattr")
    attrs = sidecar_sections(open(side, "rb").read())[0][1]
    out = b"DVATTR1\n"
    for key, value in sorted(attrs.items()):
        out += struct.pack(">I", len(key)) + key.encode() + struct.pack(">I", len(value)) + value
    open(side, "wb").write(out)


def state(path, sidecar):
    content = open(path, "rb").read() if os.path.exists(path) else None
    attrs = attributes(path, sidecar) if content is not None else {}
    if attrs == "mismatch":
        return content, "mismatch"
    caption = attrs.get("dv_cell/ID0", b"")[4:].split(b"\0")[0].strip()
    extra = sorted(k for k in attrs if k.startswith("dv_cell/") and k != "dv_cell/ID0"
                   and int(k[10:]) >= 2)
    return content, (caption, attrs.get("mime_type", b""), tuple(extra), attrs.get("dv_tags"))


class Scenario:
    def __init__(self, cli, name, sidecar, work):
        self.cli, self.name, self.sidecar = cli, name, sidecar
        self.folder = os.path.join(work, name)
        self.env = dict(os.environ, DRAVO_NO_XATTR="1" if sidecar else "0")

    def run(self, args, strace=None):
        cmd = [self.cli] + args
        if strace:
            cmd = ["strace", "-f", "-qq", "-o", "/dev/null"] + strace + ["--"] + cmd
        return subprocess.run(cmd, env=self.env, capture_output=True, cwd=self.folder)

    def prepare(self):
        shutil.rmtree(self.folder, ignore_errors=True)
        os.makedirs(self.folder)
        old = dbf(["OLDA", "OLDB", "OLDC"], [("x", "y", "z"), ("x", "y", "z"), ("u", "v", "w")])
        new = dbf(["NEWA", "NEWB"], [("p", "q"), ("r", "s")])
        open(os.path.join(self.folder, "old.dbf"), "wb").write(old)
        open(os.path.join(self.folder, "new.dbf"), "wb").write(new)
        open(os.path.join(self.folder, "new.csv"), "wb").write(b"NEWA,NEWB\r\np,q\r\nr,s\r\n")
        open(os.path.join(self.folder, "new.txt"), "wb").write(b"p,q\nr,s\n" * 40000)
        assert self.run(["import-dbase", "old.dbf", "List"]).returncode == 0
        if self.name.endswith("sidecar1"):
            first_form(os.path.join(self.folder, "List"))

    def command(self):
        if self.name.startswith("csv"):  # as the importer window writes a list and its captions
            return ["import-csv", "new.csv", "List"]
        if self.name.startswith("tag"):
            return ["tag", "List", "*x*"]
        if self.name.startswith("text"):
            return ["import-text", "new.txt", "List", "--card-end", "LF", "--field-end", ",",
                    "--filter", '"']
        return (["import-dbase", "new.dbf", "List"] if self.name.startswith("import")
                else ["dedupe", "List"])

    def temporaries(self):
        return [n for n in os.listdir(self.folder) if n != ".List.dvattr" and (
                n.startswith(".List.") or n.startswith("..List.") or ".dvtmp." in n)]

    def visible(self):
        return sorted(n for n in os.listdir(self.folder) if not n.startswith("."))


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    cli = os.path.abspath(sys.argv[1])
    quick = "--quick" in sys.argv
    only = next((a[7:] for a in sys.argv if a.startswith("--only=")), None)
    if shutil.which("strace") is None:
        print("SKIPPED: strace is not installed (scripts/deps installs it)")
        return SKIP
    if subprocess.run(["strace", "-qq", "-o", "/dev/null", "true"]).returncode != 0:
        print("SKIPPED: strace cannot trace here (ptrace is not permitted)")
        return SKIP
    work = tempfile.mkdtemp(prefix="killpoints-")
    # A file that grows while it is read is refused, not taken in part: the
    # reads of the file are held back while another writer appends.
    growing = os.path.join(work, "Growing")
    open(growing, "wb").write(b"\x01a\x02" * 1000)
    reader = subprocess.Popen(["strace", "-qq", "-o", "/dev/null", "-P", growing,
                               "-e", "trace=read,pread64",
                               "-e", "inject=read,pread64:delay_exit=400000",
                               "--", cli, "info", growing],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    time.sleep(0.2)
    with open(growing, "ab") as more:
        more.write(b"\x01b\x02")
    out, err = reader.communicate()
    if reader.returncode != 1 or b"changed while it was read" not in err:
        print("MISBEHAVIOUR: a file growing during the read: exit %d %s %s" % (
            reader.returncode, out.decode(errors="replace"), err.decode(errors="replace")))
        return 1
    # A file removed while dedupe reads it is not made again by its save.
    vanishing = os.path.join(work, "Vanishing")
    open(vanishing, "wb").write(b"\x01a\x02\x01a\x02" * 1000)
    reader = subprocess.Popen(["strace", "-qq", "-o", "/dev/null", "-P", vanishing,
                               "-e", "trace=read,pread64",
                               "-e", "inject=read,pread64:delay_exit=400000",
                               "--", cli, "dedupe", vanishing],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    time.sleep(0.2)
    os.remove(vanishing)
    out, err = reader.communicate()
    if (reader.returncode != 1 or b"removed since" not in err or b"no file was made" not in err
            or os.path.exists(vanishing)):
        print("MISBEHAVIOUR: a file removed during dedupe: exit %d %s %s (%s)" % (
            reader.returncode, out.decode(errors="replace"), err.decode(errors="replace"),
            "made again" if os.path.exists(vanishing) else "not made again"))
        return 1
    figures = {"kill points": 0, "faults": 0, "misbehaviours": 0, "detected mismatches": 0}
    try:
        for name, sidecar in [("dedupe-xattr", False), ("dedupe-sidecar", True),
                              ("dedupe-sidecar1", True), ("import-xattr", False),
                              ("import-sidecar", True), ("import-sidecar1", True),
                              ("csv-xattr", False), ("csv-sidecar", True),
                              ("tag-xattr", False), ("tag-sidecar", True),
                              ("text-xattr", False), ("text-sidecar", True)]:
            s = Scenario(cli, name, sidecar, work)
            s.prepare()
            old = state(os.path.join(s.folder, "List"), sidecar)
            done = s.run(s.command())
            assert done.returncode == 0, done.stderr
            new = state(os.path.join(s.folder, "List"), sidecar)
            assert old != new or name.startswith("dedupe"), name
            if only and only not in name:
                continue
            # How often each call is made by the command.
            counts = {}
            for call in CALLS:
                s.prepare()
                log = os.path.join(work, "log")
                subprocess.run(["strace", "-f", "-qq", "-o", log, "-e", "trace=" + call, "--",
                                cli] + s.command(), env=s.env, capture_output=True,
                               cwd=s.folder)
                lines = [l for l in open(log) if call + "(" in l] if os.path.exists(log) else []
                counts[call] = len(lines)
            for call, count in counts.items():
                points = range(1, count + 1)
                if quick:
                    points = [n for n in points if n in (1, count) or n % 7 == 0]
                for n in points:
                    for inject, kind in [("signal=KILL", "kill"), ("error=ENOSPC", "ENOSPC"),
                                         ("error=EIO", "EIO")]:
                        s.prepare()
                        r = s.run(s.command(),
                                  ["-e", "trace=" + call,
                                   "-e", "inject=%s:%s:when=%d" % (call, inject, n)])
                        got = state(os.path.join(s.folder, "List"), sidecar)
                        where = "%s %s #%d %s" % (name, call, n, kind)
                        figures["kill points" if kind == "kill" else "faults"] += 1
                        problems = []
                        if got[1] == "mismatch":
                            figures["detected mismatches"] += 1
                            if got[0] not in (old[0], new[0]):
                                problems.append("torn content")
                        elif got not in (old, new):
                            problems.append("mixed state")
                        if kind != "kill":
                            err = r.stderr.decode(errors="replace")
                            if r.returncode == 0 and got != new:
                                problems.append("success without the new file")
                            if r.returncode != 0 and not err.strip():
                                problems.append("failure without a message")
                            if "old file is unchanged" in err and got != old:
                                problems.append("says unchanged, but is not")
                            if r.returncode != 0 and s.temporaries():
                                problems.append("temporary left: %s" % s.temporaries())
                        if s.visible() != ["List", "new.csv", "new.dbf", "new.txt", "old.dbf"]:
                            problems.append("visible leftovers: %s" % s.visible())
                        if kind == "kill":
                            # the next save takes away what the kill left (a
                            # tag that finds its tags set saves nothing)
                            again = s.run(["dedupe", "List"] if name.startswith("tag")
                                          else s.command())
                            if again.returncode != 0 or s.temporaries():
                                problems.append("after the next save (exit %d): %s" % (
                                    again.returncode, s.temporaries()))
                        if problems:
                            figures["misbehaviours"] += 1
                            print("MISBEHAVIOUR %s: %s (exit %d) %s" % (
                                where, ", ".join(problems), r.returncode,
                                r.stderr.decode(errors="replace").strip()[:160]))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print(", ".join("%s: %d" % item for item in figures.items()))
    return 1 if figures["misbehaviours"] else 0


if __name__ == "__main__":
    sys.exit(main())
