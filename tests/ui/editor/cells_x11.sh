#!/usr/bin/env bash
# The card editor's cells in the real dravo under a real X server, with
# real keys and drags: Tab from cell to cell typing a letter in each; a cell
# made 50 high, then "Add new Field"; a cell dragged onto another, one
# dragged below the bottom bar; a secondary click on a cell's text renames
# it; a cell made as narrow as it goes. The data file then holds the typing, the layout and the new caption.
# Screenshots go to the picture folder (third argument).
set -u
dravo=$1
root=$2
shots=$3
here=$(cd "$(dirname "$0")" && pwd)
x11_name="cells x11"
x11_tools=python3
. "$here/../../support/x11_session.sh"

gone() { ! xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
editor_id() { window_named '^Fuenf$'; }
height_of() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
    echo "$HEIGHT"
}
drag() { # window x0 y0 x1 y1: a primary drag in steps
    xdotool mousemove --window "$1" "$2" "$3" mousedown 1
    sleep 0.2
    xdotool mousemove --window "$1" $((($2 + $4) / 2)) $((($3 + $5) / 2))
    sleep 0.2
    xdotool mousemove --window "$1" "$4" "$5"
    sleep 0.2
    xdotool mouseup 1
    sleep 0.5
}

printf '\001aa\002bb\002cc\002dd\002ee\002' >"$root/home/Fuenf"
setfattr -n user.mime_type -v text/x-dv_data "$root/home/Fuenf" 2>/dev/null ||
    fail "no user attributes here"

log="$root/out.txt"
"$root/program/dravo" "$root/home/Fuenf" >"$log" 2>&1 &
app=$!
until_ok main_id || fail "no main window"
main=$(main_id)
until_ok grep -q "F2R-Destr:'$root/home/Fuenf'" "$log" || fail "the data file was not loaded"
answer_alerts
xdotool windowfocus --sync "$main"
xdotool key ctrl+1
until_ok editor_id || fail "SingleEdit opened no editor"
editor=$(editor_id)
xdotool windowraise "$editor"
sleep 1
[ "$(height_of "$editor")" -eq 153 ] || fail "the editor is not 153 high: $(height_of "$editor")"

# Tab goes from cell to cell with the caret at the end: a letter in each.
click_in "$editor" 330 15
xdotool type --delay 40 1
for letter in 2 3 4 5; do
    xdotool key Tab
    sleep 0.2
    xdotool type --delay 40 "$letter"
done
# Shift+Tab back into cell 3; typing there is undone with Ctrl+Z.
xdotool key shift+Tab
sleep 0.2
xdotool type --delay 40 Q
xdotool key ctrl+z
sleep 0.3
import -window "$editor" "$shots/cells-01-tabbed.png" || fail "no screenshot"

# Cell 4 (105 to 127) made 50 high by its bottom edge, then a new field:
# it goes below the taller cell, not onto it.
drag "$editor" 100 126 100 155
high=$(height_of "$editor")
[ "$high" -ge 181 ] || fail "the window did not grow with the taller cell: $high high"
xdotool mousemove --window "$editor" 30 $((high - 7)) click 1
sleep 0.4
for _ in 1 2 3; do xdotool key Down; done
xdotool key Return
sleep 0.6
import -window "$editor" "$shots/cells-02-new-field.png" || fail "no screenshot"

# Cell 1 dragged by its caption onto cell 0: it lies above it, so a click
# on it reaches its own text.
drag "$editor" 20 40 14 8
click_in "$editor" 330 15
xdotool type --delay 40 Z
# Cell 2 dragged below the bottom bar: the window grows to show it whole.
drag "$editor" 20 65 20 200
sleep 0.3
high=$(height_of "$editor")
[ "$high" -ge 237 ] || fail "the window did not grow to hold the dragged cell: $high high"
import -window "$editor" "$shots/cells-03-dragged.png" || fail "no screenshot"

# A secondary click on cell 3's text enters ID mode; the caption is edited
# and a second secondary click on the box leaves it.
xdotool mousemove --window "$editor" 200 90 click 3
sleep 1.2
import -window "$editor" "$shots/cells-04-id-mode.png" || fail "no screenshot"
xdotool key End
xdotool type --delay 40 X
xdotool key Return
sleep 0.3
xdotool mousemove --window "$editor" 340 92 click 3
sleep 1.2

# Cell 3 made as narrow as it goes by its right edge: its text shows cut
# with an ellipsis (the whole of it is the field's tooltip).
xdotool mousemove --window "$editor" 200 91 click 1
xdotool type --delay 20 " and a longer text"
drag "$editor" 348 88 20 88
xdotool mousemove --window "$editor" 70 91
sleep 1.5
import -window root "$shots/cells-05-narrow.png" || fail "no screenshot"

python3 "$here/x_close_window.py" "$editor" || fail "could not ask the editor to close"
until_ok gone '^Fuenf$' || fail "the editor did not close"
xdotool windowfocus --sync "$main"
xdotool key ctrl+q
wait_quit || fail "dravo did not quit on Ctrl+Q, or not with 0"
x11_stop

saved="$root/program/_DATA/Fuenf"
[ -f "$saved" ] || fail "the list is not in _DATA"
python3 - "$saved" "$high" <<'PY' || fail "the card or the layout is not as edited"
import os, struct, sys
path, high = sys.argv[1], int(sys.argv[2])
data = open(path, "rb").read()
fields = data.lstrip(b"\x01").split(b"\x02")
assert fields[:5] == [b"aa1", b"bb2Z", b"cc3", b"dd4 and a longer text", b"ee5"], data
cells = {}
for cell in range(6):
    value = os.getxattr(path, "user.dv_cell/ID%d" % cell)
    record = value[4:]
    cells[cell] = (record.split(b"\0")[0], struct.unpack("<4f", record[32:48]))
print(cells)
assert cells[4][1] == (10.0, 105.0, 350.0, 155.0), cells[4]
new_top = cells[5][1][1]
assert new_top >= 155 + 8, cells[5]
assert cells[1][1][1] < 27, cells[1]
assert cells[2][1][1] >= 190 and cells[2][1][3] + 14 <= high, (cells[2], high)
assert cells[3][0] == b"ID3:X", cells[3]
PY
echo "cells x11: ok, screenshots in $shots"
