#!/usr/bin/env bash
# The card editor in the real dravo under a real X server, driven by real X
# input: a search in the table page, "Edit" on the second found line opens
# the editor on that card; a cell is edited with key presses and another
# dragged by its caption; NEXT, the editor's close box, then Ctrl+Q. The data
# file in _DATA then holds the edit and the cell layout attributes.
# Screenshots of the editor go to the picture folder (third argument).
set -u
dravo=$1
root=$2
shots=$3
here=$(cd "$(dirname "$0")" && pwd)
x11_name="editor x11"
x11_tools=python3
. "$here/../../support/x11_session.sh"

gone() { ! xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
editor_id() { window_named '^Adressen$'; }

printf '\001vAda\002Lovelace\002\001vBob\002Smith\002\001Carl\002Jones\002' >"$root/home/Adressen"
setfattr -n user.mime_type -v text/x-dv_data "$root/home/Adressen" 2>/dev/null ||
    fail "no user attributes here"

log="$root/out.txt"
"$root/program/dravo" "$root/home/Adressen" >"$log" 2>&1 &
app=$!
until_ok main_id || fail "no main window"
main=$(main_id)
until_ok grep -q "F2R-Destr:'$root/home/Adressen'" "$log" || fail "the data file was not loaded"
answer_alerts

# The find field holds "v*": Enter shows vAda and vBob; the caret goes into
# the second line (below the header row) and "Edit" opens the editor on its
# card.
click_in "$main" 220 58
xdotool key Return
until_ok grep -q "^Hide" "$log" || fail "the search did not run"
sleep 0.3
click_in "$main" 120 110
click_in "$main" 408 58
until_ok editor_id || fail "Edit opened no editor"
editor=$(editor_id)
# It overlaps the main window: kept on top for the clicks.
xdotool windowraise "$editor"
sleep 1

# Key presses at the end of the first cell ("vBob").
click_in "$editor" 330 15
xdotool type --delay 40 " Nord"
sleep 0.5
# The second cell dragged by its caption: its corner jumps to the grid
# point under the pointer, (200, 40).
xdotool mousemove --window "$editor" 20 40 mousedown 1
sleep 0.2
xdotool mousemove --window "$editor" 120 44
sleep 0.2
xdotool mousemove --window "$editor" 204 45
sleep 0.2
xdotool mouseup 1
sleep 0.4
import -window "$editor" "$shots/editor-01-edited.png" || fail "no screenshot of the editor"
# NEXT writes the card back and shows "Carl".
click_in "$editor" 185 71
import -window "$editor" "$shots/editor-02-next.png" || fail "no screenshot after NEXT"

python3 "$here/x_close_window.py" "$editor" || fail "could not ask the editor to close"
until_ok gone '^Adressen$' || fail "the editor did not close"

xdotool windowfocus --sync "$main"
xdotool key ctrl+q
wait_quit || fail "dravo did not quit on Ctrl+Q, or not with 0"
x11_stop

saved="$root/program/_DATA/Adressen"
[ -f "$saved" ] || fail "the list is not in _DATA"
expected=$(printf '\001vAda\002Lovelace\002\001vBob Nord\002Smith\002\001Carl\002Jones\002' | od -c)
[ "$(od -c <"$saved")" = "$expected" ] || fail "the data file does not hold the edit: $(od -c <"$saved")"
python3 - "$saved" <<'EOF' || fail "the cell layout attributes are not as laid out"
import os, struct, sys
path = sys.argv[1]
want = {0: (b"ID0:", (10.0, 5.0, 350.0, 27.0)), 1: (b"ID1:", (200.0, 40.0, 540.0, 62.0))}
for cell, (caption, frame) in want.items():
    value = os.getxattr(path, "user.dv_cell/ID%d" % cell)
    assert value[:4] == b"CSTR" and len(value) == 52, value
    record = value[4:]
    assert record.split(b"\0")[0] == caption, record
    got = struct.unpack("<4f", record[32:48])
    assert got == frame, (cell, got)
EOF
echo "editor x11: ok, screenshots in $shots"
