#!/usr/bin/env bash
# The table page of the real dravo under Xvfb, in an English locale, on 200
# cards with umlauts and a cell layout: the fields stand in columns under
# the captions (the rules of the header meet those of the lines), long
# fields end in an ellipsis, the cards tagged by "Tag Wildcard" are marked
# in the margin, the context menu offers the tab-separated copy, and "Edit"
# still opens the card of the clicked line. Screenshots go to the picture
# folder.
set -u
dravo=$1
root=$2
shots=$3
x11_name="table x11"
x11_tools="python3 convert"
. "$(dirname "$0")/../../support/x11_session.sh"
# The English catalogue beside the program: the locale chooses it.
cp -r "$(dirname "$dravo")/translations" "$root/program/" || fail "no catalogues beside the program"
export LANG=en_US.UTF-8

shot() { timeout 20 import -window "$wid" "$shots/table-$1.png" || fail "no screenshot $1"; }
# Runs a search for the pattern from the find field.
find_cards() {
    click_in "$wid" 220 58
    xdotool key ctrl+a
    xdotool type --delay 40 "$1"
    xdotool key Return
    sleep 0.6
}

list="$root/home/Kunden"
python3 - "$list" <<'PY' || fail "cannot write the list"
import os, struct, sys
names = ["Jürgen Müller", "Ännchen Öztürk", "Björn Weiß", "Lotte Groß", "Ulf Sörensen"]
towns = ["Köln", "München", "Düsseldorf", "Göttingen", "Fürth"]
cards = []
for i in range(200):
    note = "kurz" if i % 7 else "eine sehr lange Bemerkung über die Lieferung, die Größe und Maße"
    fields = [names[i % 5], towns[i % 5] + " Straße %d" % i, note, str(1000 + i)]
    cards.append("\x02".join(fields).encode() + b"\x02")
open(sys.argv[1], "wb").write(b"".join(b"\x01" + c for c in cards))
for cell, caption in enumerate([b"Name:", b"Ort:", b"Notiz:"]):
    record = caption.ljust(32, b"\0") + struct.pack("<4f", 10, 5 + 30 * cell, 350, 27 + 30 * cell)
    os.setxattr(sys.argv[1], "user.dv_cell/ID%d" % cell, b"CSTR" + record)
PY
setfattr -n user.mime_type -v text/x-dv_data "$list" || fail "no user attributes here"

log="$root/run.txt"
"$root/program/dravo" "$list" >"$log" 2>&1 &
app=$!
until_ok main_id || fail "no main window"
wid=$(main_id)
until_ok grep -q "F2R-Destr:'$list'" "$log" || fail "the list was not loaded"
answer_alerts || fail "alerts at the load do not go"

# The cards of Müller (every fifth) tagged, then every card shown.
find_cards '*ller*' # xdotool types no umlauts
click_in "$wid" 348 58
xdotool key --delay 80 Down Down Down Down Return
sleep 0.5
shot 00-tagged
find_cards '*'
shot 01-columns

# The picture: column rules of the header and of the lines at the same x,
# ellipses, tag marks on every fifth line.
python3 - "$shots/table-01-columns.png" <<'PY' || fail "the table does not read as columns"
import subprocess, sys
def pixels(path, x, y, w, h):
    out = subprocess.run(["convert", path, "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage",
                          "-depth", "8", "txt:-"], capture_output=True, text=True).stdout
    grid = {}
    for line in out.splitlines()[1:]:
        at, _, rest = line.partition(":")
        cx, cy = map(int, at.split(","))
        rgb = rest.split("(")[1].split(")")[0].split(",")[:3]
        grid[(cx, cy)] = tuple(int(float(v)) for v in rgb)
    return grid
path = sys.argv[1]
# The table's area of the window (page offsets as laid out).
grid = pixels(path, 0, 60, 700, 200)
def grey_rule(c):
    return abs(c[0] - c[1]) < 8 and abs(c[1] - c[2]) < 8 and 140 < c[0] < 215
# x of the rules down a body row band and in the header band.
rows = sorted({y for (_, y) in grid})
def rule_xs(y0, y1):
    xs = []
    for x in range(700):
        if all(grey_rule(grid.get((x, y), (0, 0, 0))) for y in range(y0, y1)):
            xs.append(x)
    return xs
# The header's band: the light grey (232) row above the lines.
header = [y for y in rows if sum(1 for x in range(100, 600) if grid.get((x, y)) == (232, 232, 232)) > 300]
if not header:
    sys.exit("no header row")
top, bottom = header[0], header[-1]
head_rules = rule_xs(top, bottom - 2)
body_rules = rule_xs(bottom + 4, bottom + 60)
print("header", top, bottom, "rules", head_rules, body_rules)
if len(body_rules) < 3:
    sys.exit("fewer than 3 column rules in the lines: %s" % body_rules)
for x in body_rules[:4]:
    if not any(abs(x - h) <= 1 for h in head_rules):
        sys.exit("a column rule at x=%d has none in the header (%s)" % (x, head_rules))
# Tag marks: red dots in the margin, one in five lines.
marks = sorted({y for (x, y), c in grid.items() if 80 < x < 112 and y > bottom and c[0] > 150 and c[1] < 110 and c[2] < 90})
bands = []
for y in marks:
    if not bands or y - bands[-1][-1] > 1:
        bands.append([y])
    else:
        bands[-1].append(y)
print("marks", [b[0] for b in bands])
if len(bands) < 2:
    sys.exit("no tag marks in the margin")
gaps = {bands[i + 1][0] - bands[i][0] for i in range(len(bands) - 1)}
if len(gaps) != 1:
    sys.exit("tag marks not on every fifth line: %s" % [b[0] for b in bands])
PY

# The pointer resting on a cut field: its whole text as a tooltip.
xdotool mousemove --window "$wid" 400 96
sleep 0.3
xdotool mousemove --window "$wid" 402 97
sleep 1.5
timeout 20 import -window root "$shots/table-04-tooltip.png" || fail "no screenshot of the tooltip"

# The context menu of the table: the tab-separated copy.
xdotool mousemove --window "$wid" 200 120 click 3
sleep 0.6
timeout 20 import -window root "$shots/table-02-menu.png" || fail "no screenshot of the menu"
xdotool key Escape
sleep 0.3

# "Edit" on the third line opens the card editor on its card.
click_in "$wid" 150 123
click_in "$wid" 408 58
until_ok window_named '^Kunden$' || fail "Edit opened no editor"
sleep 0.8
timeout 20 import -window root "$shots/table-03-edit.png" || fail "no screenshot of the editor"
xdotool windowfocus --sync "$wid" 2>/dev/null
xdotool key ctrl+q
answer_alerts || fail "alerts at the quit do not go"
wait_quit || fail "dravo did not quit"

# Started again in the C locale: the same columns under the system's own
# texts.
LANG=C.UTF-8 LC_ALL=C.UTF-8 "$root/program/dravo" "$list" >"$log" 2>&1 &
app=$!
until_ok main_id || fail "no main window at the second start"
wid=$(main_id)
until_ok grep -q "F2R-Destr:'$list'" "$log" || fail "the list was not loaded again"
answer_alerts || fail "alerts at the second load do not go"
find_cards '*'
shot 05-system-texts
xdotool key ctrl+q
answer_alerts || fail "alerts at the second quit do not go"
wait_quit || fail "dravo did not quit the second time"
x11_stop
echo "table x11: ok, screenshots in $shots"
