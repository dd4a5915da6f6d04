#!/usr/bin/env bash
# The "Importer" page in the real dravo under a real X server, with real X
# input: its tab, "CSV (quoted)" from the type pop-up, a CSV file dragged
# onto the drop box from a drag source, "Do it"; then "d-Base" and a table,
# and one cut short (refused with its reason); then a Windows-1252 CSV with
# its encoding guessed; the window widened. The imports end as loaded lists
# and as data files in _DATA with their captions.
# Screenshots go to the picture folder (fourth argument).
set -u
dravo=$1
source=$2
root=$3
shots=$4
x11_name="importer x11"
x11_tools=python3
. "$(dirname "$0")/../../support/x11_session.sh"

# The type pop-up's entry n (from 1), chosen with the keys.
choose() {
    click_in "$main" 137 66
    for _ in $(seq "$1"); do
        xdotool key Down
    done
    xdotool key Return
    sleep 0.4
}
# Drags the file from the drag source onto the drop box.
drop() {
    "$source" "$1" >"$root/drag.log" 2>&1 &
    drag=$!
    until_ok window_named '^drag source$' || fail "no drag source"
    eval "$(xdotool getwindowgeometry --shell "$main")"
    xdotool mousemove 10 10 mousedown 1
    sleep 0.3
    for step in 1 2 3 4; do
        xdotool mousemove $((10 + (X + 300 - 10) * step / 4)) $((10 + (Y + 100 - 10) * step / 4))
        sleep 0.2
    done
    xdotool mouseup 1
    sleep 0.5
    kill "$drag" 2>/dev/null
    wait "$drag" 2>/dev/null
    drag=
}

log="$root/out.txt"
(cd "$root/home" && exec "$root/program/dravo") >"$log" 2>&1 &
app=$!
until_ok main_id || fail "no main window"
main=$(main_id)
answer_alerts

csv="$root/home/people.csv"
printf 'name,town\r\n"Lee, Ann","Oslo\nNorth"\r\nBob,Rome\r\n' >"$csv"
click_in "$main" 360 36 # the "Importer" tab
choose 6
drop "$csv"
until_ok grep -q "F2R-Destr:'$csv'" "$log" || fail "the dropped file was not previewed"
sleep 0.3
import -window "$main" "$shots/importer-01-csv-preview.png" || fail "no screenshot"
click_in "$main" 137 166 # "Do it"
until_ok test -f "$root/program/_DATA/people.csv" || fail "the CSV import wrote no data file"
answer_alerts
import -window "$main" "$shots/importer-02-csv-imported.png" || fail "no screenshot"

table="$root/home/kunden.dbf"
python3 - "$table" <<'PY' || fail "cannot write the table"
import struct, sys
fields = [(b"NAME", 10), (b"TOWN", 8)]
records = [b" Walnut    Oslo    ", b" Birch     Lima    "]
header = struct.pack("<B3BIHH20x", 3, 124, 6, 1, len(records), 32 + 32 * len(fields) + 1,
                     1 + sum(length for _, length in fields))
for name, length in fields:
    header += name.ljust(11, b"\0") + b"C" + b"\0" * 4 + bytes([length]) + b"\0" * 15
open(sys.argv[1], "wb").write(header + b"\r" + b"".join(records) + b"\x1a")
PY
choose 3
drop "$table"
until_ok grep -q "Kill xBase" "$log" || fail "the table was not previewed"
sleep 0.3
import -window "$main" "$shots/importer-03-dbase-preview.png" || fail "no screenshot"
click_in "$main" 137 166
until_ok test -f "$root/program/_DATA/kunden.dbf" || fail "the dBase import wrote no data file"
answer_alerts
import -window "$main" "$shots/importer-04-dbase-imported.png" || fail "no screenshot"

# A table cut short is refused with the reader's reason after the system's
# words.
head -c 120 "$table" >"$root/home/cut.dbf"
drop "$root/home/cut.dbf"
click_in "$main" 137 166
until_ok grep -q "Import_DBase: the last of 2 records is truncated" "$log" ||
    fail "the cut table was not refused with its reason"
sleep 0.3
import -window "$main" "$shots/importer-05-dbase-refused.png" || fail "no screenshot"

# A Windows-1252 CSV: its encoding is guessed and shown, and the import is
# UTF-8.
zurich="$root/home/zurich.csv"
printf 'name,town\r\nAnn,Z\374rich\r\n' >"$zurich"
choose 6
drop "$zurich"
sleep 0.3
import -window "$main" "$shots/importer-06-encoding-guessed.png" || fail "no screenshot"
click_in "$main" 137 166
until_ok test -f "$root/program/_DATA/zurich.csv" || fail "the Windows-1252 CSV wrote no data file"
answer_alerts

# Widened, the boxes follow: the preview stands in one line.
xdotool windowsize "$main" 900 240
sleep 0.8
drop "$csv"
sleep 0.5
import -window "$main" "$shots/importer-07-widened.png" || fail "no screenshot"

xdotool windowfocus --sync "$main"
xdotool key ctrl+q
wait_quit || fail "dravo did not quit on Ctrl+Q, or not with 0"
x11_stop

python3 - "$root/program/_DATA" <<'PY' || fail "the data files are not as imported"
import os, sys
data = sys.argv[1]
def caption(path, cell):
    value = os.getxattr(path, "user.dv_cell/ID%d" % cell)
    assert value[:4] == b"CSTR" and len(value) == 52, value
    return value[4:36].split(b"\0")[0]
people = os.path.join(data, "people.csv")
assert open(people, "rb").read() == b"\x01Lee, Ann\x02Oslo\nNorth\x02\x01Bob\x02Rome\x02", open(people, "rb").read()
assert (caption(people, 0), caption(people, 1)) == (b"name", b"town")
kunden = os.path.join(data, "kunden.dbf")
assert open(kunden, "rb").read() == b"\x01 Walnut    \x02Oslo    \x02\x01 Birch     \x02Lima    \x02"
assert (caption(kunden, 0), caption(kunden, 1)) == (b"NAME", b"TOWN")
zurich = open(os.path.join(data, "zurich.csv"), "rb").read()
assert zurich == b"\x01Ann\x02Z\xc3\xbcrich\x02", zurich
assert not os.path.exists(os.path.join(data, "cut.dbf"))
PY
echo "importer x11: ok, screenshots in $shots"
