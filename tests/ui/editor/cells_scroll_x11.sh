#!/usr/bin/env bash
# The card editor on a screen lower than its cells, in the real dravo under
# a real X server: the window stays on the screen, the cell area scrolls
# (to a cell reached by Tab, and by its scroll bar), and the last cell,
# scrolled into view, takes typing.
# Screenshots go to the picture folder (third argument).
set -u
dravo=$1
root=$2
shots=$3
here=$(cd "$(dirname "$0")" && pwd)
x11_name="cells scroll x11"
x11_tools=python3
x11_screen=480x260x24
. "$here/../../support/x11_session.sh"

editor_id() { window_named '^Zwoelf$'; }
gone() { ! xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }

printf '\001a\002b\002c\002d\002e\002f\002g\002h\002i\002j\002k\002l\002' >"$root/home/Zwoelf"
setfattr -n user.mime_type -v text/x-dv_data "$root/home/Zwoelf" 2>/dev/null ||
    fail "no user attributes here"
log="$root/out.txt"
"$root/program/dravo" "$root/home/Zwoelf" >"$log" 2>&1 &
app=$!
until_ok main_id || fail "no main window"
main=$(main_id)
until_ok grep -q "F2R-Destr:'$root/home/Zwoelf'" "$log" || fail "the data file was not loaded"
answer_alerts
xdotool windowfocus --sync "$main"
xdotool key ctrl+1
until_ok editor_id || fail "SingleEdit opened no editor"
editor=$(editor_id)
xdotool windowraise "$editor"
sleep 1
eval "$(xdotool getwindowgeometry --shell "$editor")"
# twelve cells need 327 pixels: the window stops at the screen
[ "$HEIGHT" -le 260 ] || fail "the editor is $HEIGHT high on a screen of 260"
import -window "$editor" "$shots/cells-scroll-01-top.png" || fail "no screenshot"
# Tab from the first cell to the last brings it into sight
xdotool mousemove --window "$editor" 300 15 click 1
sleep 0.2
for _ in $(seq 11); do
    xdotool key Tab
    sleep 0.1
done
xdotool type --delay 40 Y
sleep 0.4
import -window "$editor" "$shots/cells-scroll-02-tabbed.png" || fail "no screenshot"
# and back to the top with Shift+Tab
for _ in $(seq 11); do
    xdotool key shift+Tab
    sleep 0.1
done
xdotool type --delay 40 X
sleep 0.4
import -window "$editor" "$shots/cells-scroll-03-back.png" || fail "no screenshot"
# the scroll bar at the right edge: its lower end pressed until the end
for _ in $(seq 8); do
    xdotool mousemove --window "$editor" $((WIDTH - 7)) $((HEIGHT - 22)) click 1
    sleep 0.1
done
sleep 0.4
import -window "$editor" "$shots/cells-scroll-04-scrolled.png" || fail "no screenshot"
# the last cell (ID11) is now just above the bottom bar
xdotool mousemove --window "$editor" 300 $((HEIGHT - 30)) click 1
sleep 0.3
xdotool type --delay 40 Z
python3 "$here/x_close_window.py" "$editor" || fail "could not ask the editor to close"
until_ok gone '^Zwoelf$' || fail "the editor did not close"
xdotool windowfocus --sync "$main"
xdotool key ctrl+q
wait_quit || fail "dravo did not quit on Ctrl+Q, or not with 0"
x11_stop
saved="$root/program/_DATA/Zwoelf"
grep -q '^.aX.*lYZ' "$saved" || fail "the last cell did not take the typing: $(od -c <"$saved" | tail -3)"
echo "cells scroll x11: ok, screenshots in $shots"
