#!/usr/bin/env python3
"""Kills and fails the real dravo's own saves at each of their system calls.

Under a private X server, driven by real X keys and clicks: the main
window's Ctrl+S of a list to its own file and the quit's save (Ctrl+Q), the
card editor's layout written when it closes and its save of a list from
elsewhere into _DATA when it opens (Ctrl+1), and "Use this Report" in the
report editor, each with attributes as extended attributes and in a
sidecar. strace is attached to the window thread just before the key or
click, so only the save is traced, and the Nth open, write, sync, close,
rename, attribute or remove call is killed (SIGKILL) or failed (ENOSPC,
EIO). Afterwards the file must hold the old content with its old
attributes or the new with the new ones (each cell record of a layout old
or new: each is written on its own), nothing but hidden temporaries may be
beside it, a failure must have shown an alert (a success none), a program
that was not killed must still be running, and after a kill the next start
takes the temporaries away and names a file whose attributes are another
version's.

Usage: window_killpoints_x11.py DRAVO DRAVO_CLI ROOT SHOTS [--quick] [--only=NAME]
Prints the figures; exits 77 (skipped) where strace cannot attach.
"""

import os
import shutil
import signal
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "cli"))
import save_killpoints as kp  # noqa: E402

SKIP = 77
MAIN = "^DravoPreview0.47$"
KINDS = [("signal=KILL", "kill"), ("error=ENOSPC", "ENOSPC"), ("error=EIO", "EIO")]


def fail(text):
    print("window killpoints: " + text)
    sys.exit(1)


def xdo(*args):
    return subprocess.run(["xdotool"] + list(args), capture_output=True, text=True).stdout.split()


def until(check, seconds=15.0):
    end = time.time() + seconds
    while time.time() < end:
        got = check()
        if got:
            return got
        time.sleep(0.05)
    return None


def visible(name):
    return xdo("search", "--onlyvisible", "--name", name)


class Session:
    """One X server and one program folder for every run."""

    def __init__(self, dravo, cli, root, shots):
        self.cli, self.root, self.shots = cli, root, shots
        shutil.rmtree(root, ignore_errors=True)
        for sub in ("program", "data", "config", "home", "run", "template"):
            os.makedirs(os.path.join(root, sub))
        os.makedirs(shots, exist_ok=True)
        os.chmod(os.path.join(root, "run"), 0o700)
        self.program = os.path.join(root, "program", "dravo")
        shutil.copy(dravo, self.program)
        self.env = dict(os.environ, XDG_DATA_HOME=root + "/data", XDG_CONFIG_HOME=root + "/config",
                        HOME=root + "/home", XDG_RUNTIME_DIR=root + "/run",
                        XDG_DATA_DIRS=root + "/sysdata", DRAVO_VERSIONS_KEPT="2")
        for name in ("DRAVO_PROGRAM_DIR", "QT_QPA_PLATFORM", "WAYLAND_DISPLAY"):
            self.env.pop(name, None)
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0",
                                      "1024x768x24", "-nolisten", "tcp"], pass_fds=[write],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        display = os.read(read, 64).decode().strip()
        os.close(read)
        if not display:
            fail("Xvfb did not start")
        self.env["DISPLAY"] = os.environ["DISPLAY"] = ":" + display
        self.app = None
        # the root window (and any other there before the program)
        self.base = self.known = self.windows()

    def start(self, sidecar, path):
        env = dict(self.env, DRAVO_NO_XATTR="1" if sidecar else "0")
        self.log = os.path.join(self.root, "out.txt")
        self.app = subprocess.Popen([self.program, path], env=env, stdout=open(self.log, "wb"),
                                    stderr=subprocess.STDOUT)
        if not until(lambda: visible(MAIN)):
            fail("no main window: " + open(self.log, errors="replace").read()[-400:])
        self.main = visible(MAIN)[0]
        if not until(lambda: ("F2R-Destr:'%s'" % path) in open(self.log, errors="replace").read()):
            fail("%s was not loaded" % path)
        return self.answer_alerts()

    def windows(self):
        return set(xdo("search", "--onlyvisible", "--name", ".*")) | set(
            xdo("search", "--onlyvisible", "--name", "^$"))

    def alerts(self):
        """The windows come since the known ones, but the card editor."""
        editors = set(visible("^Adressen$"))
        return [w for w in self.windows() - self.known if w != self.main and w not in editors]

    def answer_alerts(self, quiet_for=0.4):
        """Answers every new alert or question (Return) until none came for
        quiet_for seconds: the number answered."""
        answered, quiet = 0, 0
        while quiet < quiet_for * 10 and answered < 20:
            alerts = self.alerts()
            if not alerts:
                quiet += 1
                time.sleep(0.1)
                continue
            quiet = 0
            answered += 1
            xdo("windowfocus", "--sync", alerts[-1])
            xdo("key", "Return")
            time.sleep(0.3)
        return answered

    def focus(self, window=None, x=300, y=100):
        window = window or self.main
        xdo("mousemove", "--window", window, str(x), str(y))
        xdo("windowfocus", "--sync", window)

    def click(self, window, x, y):
        xdo("windowfocus", "--sync", window)
        xdo("mousemove", "--window", window, str(x), str(y), "click", "1")
        time.sleep(0.4)

    def stop(self):
        if self.app is not None and self.app.poll() is None:
            self.app.kill()
        if self.app is not None:
            self.app.wait()
        self.app = None

    def close(self):
        self.stop()
        self.xvfb.kill()
        self.xvfb.wait()


class Scenario:
    """One save of the windows over a list folder made fresh for each run."""

    def __init__(self, session, name, sidecar):
        self.s, self.name, self.sidecar = session, name, sidecar
        self.data = os.path.join(session.root, "program", "_DATA")
        self.list = os.path.join(self.data, "Adressen")
        self.target = self.list + "-report" if name == "report" else self.list
        if name == "opening":  # a list from elsewhere: the editor saves it into _DATA first
            self.list = os.path.join(session.root, "home", "Adressen")
        self.template = os.path.join(session.root, "template", "%s-%d" % (name, sidecar))

    def make_template(self):
        """The folder every run starts from: a list with duplicates, its
        captions' layout and type (as dravo-cli's dBase import writes them),
        and its report."""
        shutil.rmtree(self.template, ignore_errors=True)
        os.makedirs(self.template)
        open(os.path.join(self.template, "old.dbf"), "wb").write(kp.dbf(
            ["NAME", "TOWN", "MORE"], [("Ada", "Oslo", "x"), ("Ada", "Oslo", "x"),
                                       ("Bob", "Rome", "y")]))
        env = dict(self.s.env, DRAVO_NO_XATTR="1" if self.sidecar else "0")
        made = subprocess.run([self.s.cli, "import-dbase", "old.dbf", "Adressen"], env=env,
                              cwd=self.template, capture_output=True)
        if made.returncode != 0:
            fail("dravo-cli could not make the list: %s" % made.stderr)
        os.remove(os.path.join(self.template, "old.dbf"))
        open(os.path.join(self.template, "Adressen-report"), "w").write(
            "# Adressen-report ! \n#LABEL:Names\nID0$ \";\"\n\n# -----------\n# EndOfReport")

    def prepare(self):
        self.s.stop()
        shutil.rmtree(os.path.join(self.s.root, "program", ".versions"), ignore_errors=True)
        shutil.rmtree(self.data, ignore_errors=True)
        # copy2 keeps the times (which bind a sidecar) and the attributes
        shutil.copytree(self.template, self.data, copy_function=shutil.copy2)
        if self.name == "opening":
            for leaf in ("Adressen", ".Adressen.dvattr"):
                if os.path.exists(os.path.join(self.data, leaf)):
                    os.rename(os.path.join(self.data, leaf),
                              os.path.join(os.path.dirname(self.list), leaf))
        self.s.known = self.s.base
        alerts = self.s.start(self.sidecar, self.list)
        self.s.known = self.s.windows()
        if alerts:
            fail("%s: %d alerts at the load" % (self.name, alerts))
        # What the user does before the save: the change it saves.
        if self.name in ("save", "quit"):
            self.s.focus()
            xdo("key", "ctrl+equal")  # Delete Equals: one card less
            until(self.s.alerts, 5)
            if self.s.answer_alerts(0.2) != 1:
                fail("Delete Equals told nothing")
        elif self.name == "editor":
            self.s.focus()
            xdo("key", "ctrl+1")
            editor = until(lambda: visible("^Adressen$"))
            if not editor:
                fail("Ctrl+1 opened no card editor")
            self.editor = editor[0]
            xdo("windowraise", self.editor)
            time.sleep(0.6)
            # the second cell dragged by its caption and another caption typed
            xdo("mousemove", "--window", self.editor, "20", "40", "mousedown", "1")
            time.sleep(0.2)
            for x, y in ((120, 44), (204, 45)):
                xdo("mousemove", "--window", self.editor, str(x), str(y))
                time.sleep(0.2)
            xdo("mouseup", "1")
            time.sleep(0.4)
            self.s.known = self.s.windows()
        elif self.name == "report":
            self.s.click(self.s.main, 290, 36)  # the "Formular" tab
            self.s.click(self.s.main, 300, 180)
            xdo("key", "ctrl+End")
            xdo("type", "--delay", "40", "Q")
            time.sleep(0.3)

    def act(self):
        """The key or click that saves."""
        if self.name == "save":
            self.s.focus()
            xdo("key", "ctrl+s")
        elif self.name == "quit":
            self.s.focus()
            xdo("key", "ctrl+q")
        elif self.name == "opening":
            self.s.focus()
            xdo("key", "ctrl+1")
        elif self.name == "editor":
            subprocess.run([sys.executable, os.path.join(HERE, "..", "editor", "x_close_window.py"),
                            self.editor])
        else:
            xdo("mousemove", "--window", self.s.main, "380", "57", "click", "1")

    def state(self):
        """The content and the attributes a reader takes for it; the layout
        as one record per cell."""
        path = self.target
        if not os.path.exists(path):
            return None, {}
        content = open(path, "rb").read()
        attrs = kp.attributes(path, self.sidecar)
        if self.name == "report" and isinstance(attrs, dict):
            # a report's name gives its type too: the attribute may be left out
            if attrs.get("mime_type") == b"text/x-dv_report":
                del attrs["mime_type"]
        return content, attrs

    def temporaries(self):
        own = {"." + name + ".dvattr" for name in self.visible_files()}
        return sorted(n for n in os.listdir(self.data) if n.startswith(".") and n not in own)

    def visible_files(self):
        return sorted(n for n in os.listdir(self.data) if not n.startswith("."))

    def done(self, new):
        """Whether the save is over without a fault: what success looks like."""
        if self.name == "quit":
            return self.s.app.poll() is not None
        if self.name == "editor" and visible("^Adressen$"):
            return False
        if self.name == "opening" and not visible("^Adressen$"):
            return False
        return self.state() == new and not self.temporaries()


def tracer_of(pid):
    for line in open("/proc/%d/status" % pid):
        if line.startswith("TracerPid:"):
            return int(line.split()[1])
    return 0


def run_once(session, scenario, trace, inject, new, log=None):
    """One save with strace on the window thread from just before the key
    or click: (exit status or None while it runs, alert seen)."""
    args = ["strace", "-qq", "-y", "-o", log or "/dev/null", "-e", "trace=" + trace]
    if inject:
        args += ["-e", "inject=" + inject]
    tracer = subprocess.Popen(args + ["-p", str(session.app.pid)], stderr=subprocess.DEVNULL)
    if not until(lambda: tracer.poll() is not None or tracer_of(session.app.pid) != 0, 5):
        fail("strace did not attach")
    if tracer.poll() is not None:
        fail("strace could not attach")
    scenario.act()
    alert = False
    end = time.time() + (8 if new is not None else 3)
    time.sleep(0.2)
    while time.time() < end:
        if session.app.poll() is not None:
            break
        if session.alerts():
            alert = True
            break
        if new is not None and scenario.done(new):
            break
        time.sleep(0.1)
    time.sleep(0.3)
    tracer.send_signal(signal.SIGINT)
    try:
        tracer.wait(timeout=10)
    except subprocess.TimeoutExpired:
        tracer.kill()
        tracer.wait()
    return session.app.poll(), alert


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    if len(args) < 4:
        print(__doc__)
        return 2
    dravo, cli, root, shots = (os.path.abspath(a) for a in args[:4])
    quick = "--quick" in sys.argv
    only = next((a[7:] for a in sys.argv if a.startswith("--only=")), None)
    for tool in ("Xvfb", "xdotool", "strace"):
        if shutil.which(tool) is None:
            print("SKIPPED: %s is not installed (scripts/deps installs it)" % tool)
            return SKIP
    sleeper = subprocess.Popen(["sleep", "5"])
    probe = subprocess.run(["strace", "-qq", "-o", "/dev/null", "-e", "trace=none", "-p",
                            str(sleeper.pid)], timeout=10, capture_output=True)
    sleeper.kill()
    sleeper.wait()
    if probe.returncode != 0:
        print("SKIPPED: strace cannot attach to a running program here (ptrace is restricted)")
        return SKIP
    session = Session(dravo, cli, root, shots)
    # (off target: the Nth call was not one on the program's files this time)
    figures = {"kill points": 0, "faults": 0, "alerts": 0, "off target": 0, "misbehaviours": 0}
    try:
        names = [("save", False), ("save", True), ("quit", False), ("quit", True),
                 ("editor", False), ("editor", True), ("opening", False), ("opening", True),
                 ("report", False), ("report", True)]
        for name, sidecar in names:
            if only and only not in "%s-%s" % (name, "sidecar" if sidecar else "xattr"):
                continue
            if quick and name == "quit" and sidecar:
                continue  # (the same save as Ctrl+S's, whose sidecar is sampled)
            s = Scenario(session, name, sidecar)
            s.make_template()
            s.prepare()
            old = s.state()
            # A run without faults: the new state and the calls the save makes.
            log = os.path.join(root, "dry.log")
            status, alert = run_once(session, s, ",".join(kp.CALLS), None, None, log)
            if alert:
                fail("%s: an alert at a save without faults" % name)
            session.stop()
            new = s.state()
            s.files = s.visible_files()
            if new == old:
                fail("%s: the save changed nothing" % name)
            points = save_calls(log, root)
            print("%s-%s: %s" % (name, "sidecar" if sidecar else "xattr", " ".join(
                "%s %d" % (call, len(n)) for call, n in sorted(points.items()))))
            sample = 0
            for call, indexes in sorted(points.items()):
                if quick:  # the first or the last of each call, in turn
                    indexes = [indexes[0] if sample % 2 == 0 else indexes[-1]]
                for n in indexes:
                    kinds = KINDS
                    if quick:  # one kind each point, in turn
                        kinds = [KINDS[sample % len(KINDS)]]
                        sample += 1
                    for inject, kind in kinds:
                        s.prepare()
                        hit = os.path.join(root, "run.log")
                        status, alert = run_once(session, s, call,
                                                 "%s:%s:when=%d" % (call, inject, n), new, hit)
                        got = s.state()
                        where = "%s-%s %s #%d %s" % (name, "sidecar" if sidecar else "xattr",
                                                     call, n, kind)
                        figures["kill points" if kind == "kill" else "faults"] += 1
                        figures["alerts"] += alert
                        figures["off target"] += root not in injected_call(hit, call)
                        problems = check(s, old, new, got, status, alert, kind,
                                         injected_call(hit, call))
                        if kind == "kill" and status is not None:
                            problems += after_kill(session, s, got)
                        if problems:
                            figures["misbehaviours"] += 1
                            print("MISBEHAVIOUR %s: %s\n    at %s" % (
                                where, ", ".join(problems), injected_call(hit, call)))
                            shot = os.path.join(shots, "killpoints-%s.png" % where.replace(
                                " ", "-").replace("#", ""))
                            subprocess.run(["import", "-window", "root", shot],
                                           capture_output=True, timeout=20)
                        session.stop()
    finally:
        session.close()
    print(", ".join("%s: %d" % item for item in figures.items()))
    return 1 if figures["misbehaviours"] else 0


def injected_call(log, call):
    """The call strace killed or failed, from its log."""
    last = ""
    for line in open(log, errors="replace"):
        if "INJECTED" in line:
            return line.strip()
        if line.startswith(call + "("):
            last = line.strip()
    return last


def save_calls(log, root):
    """The calls of a save on the program's files, from strace's log:
    {call: [its index among all calls of that name]}. (The others, on the
    window system's descriptors, are not the save's.)"""
    seen, points = {}, {}
    for line in open(log, errors="replace"):
        call = line.split("(")[0].strip()
        if call not in kp.CALLS:
            continue
        seen[call] = seen.get(call, 0) + 1
        if root in line:
            points.setdefault(call, []).append(seen[call])
    return points


def layout_mixed(old, new, got):
    """A layout whose records are each old or new (as they are written one
    by one), over the same content."""
    if got[0] != old[0] or not isinstance(got[1], dict):
        return False
    keys = set(old[1]) | set(new[1]) | set(got[1])
    return all(got[1].get(k) in (old[1].get(k), new[1].get(k)) for k in keys)


def check(s, old, new, got, status, alert, kind, injected):
    problems = []
    if got[1] == "mismatch":
        if got[0] not in (old[0], new[0]):
            problems.append("torn content")
    elif got not in (old, new) and not (s.name == "editor" and layout_mixed(old, new, got)):
        problems.append("mixed state (%s)" % describe(old, new, got))
    if kind != "kill":
        if status is not None and s.name != "quit":
            problems.append("the program ended (%d)" % status)
        if s.name == "quit" and status is not None and got != new:
            problems.append("quit without the new file")
        if status is None and not alert and got != new:
            problems.append("failure without an alert")
        # (a file or folder that cannot be synced holds the new content, not
        # known to last: worth an alert)
        syncing = injected.startswith(("fsync", "fdatasync")) or "O_DIRECTORY" in injected
        if alert and got == new and not syncing and not saved_unsure(s):
            problems.append("an alert for a save that succeeded")
        if status is None and alert and s.temporaries() and not saved_unsure(s):
            problems.append("temporary left: %s" % s.temporaries())
    leaf = os.path.basename(s.target)  # (a new file that failed is not there)
    if set(s.visible_files()) - {leaf} != set(s.files) - {leaf}:
        problems.append("visible leftovers: %s" % s.visible_files())
    return problems


def describe(old, new, got):
    """What of got is old, new or neither."""
    def which(part):
        return "old" if got[part] == old[part] else "new" if got[part] == new[part] else repr(
            got[part])[:120]
    return "content %s, attributes %s; new %s" % (which(0), which(1), repr(new[1])[:120])


def saved_unsure(s):
    """The save told that the file is in place but not synced, or the sync
    of a version failed: an alert with the new file is right then."""
    text = open(s.s.log, errors="replace").read()
    return "is in place" in text or "not synced" in text or "could not be kept" in text


def after_kill(session, s, got):
    """The next start takes the killed save's temporaries away; a file with
    another version's attributes is named in an alert."""
    problems = []
    session.known = session.base
    alerts = session.start(s.sidecar, s.list)
    if s.temporaries():
        problems.append("temporaries after the next start: %s" % s.temporaries())
    if got[1] == "mismatch" and s.target == s.list and not alerts:
        problems.append("attributes of another version, not told at the next start")
    if got[1] != "mismatch" and alerts:
        problems.append("%d alerts at the next start" % alerts)
    return problems


if __name__ == "__main__":
    sys.exit(main())
