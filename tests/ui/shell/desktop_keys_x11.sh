#!/usr/bin/env bash
# The desktop's keys in the real dravo under Xvfb, pressed as real X keys
# beside the system's own: Ctrl+F (the find field, its text selected),
# Ctrl+O (the open panel), Ctrl+N (a new list), Ctrl+S (the list written to
# its own file without a panel; the question when another program changed
# it), F1 (the help window), Ctrl+I (the about window), and "Open Recent"
# after a restart. Screenshots go to the picture folder.
set -u
dravo=$1
root=$2
shots=$3
x11_name="desktop keys x11"
. "$(dirname "$0")/../../support/x11_session.sh"

keys() {
    xdotool mousemove --window "$wid" 300 100
    xdotool windowfocus --sync "$wid" 2>/dev/null
    xdotool key "$@"
    sleep 0.4
}
# The darkest grey of the table page's text (0 black .. 1 white).
table_ink() {
    timeout 20 import -window "$wid" "$root/table.png" || fail "no screenshot"
    convert "$root/table.png" -crop 300x60+90+78 -colorspace Gray -format '%[fx:minima]' info:
}
visible_windows() { xdotool search --onlyvisible --name . 2>/dev/null | wc -l; }

data="$root/home/Adressen"
printf '\001Ada\002Rome\002\001Bob\002Oslo\002\001Carl\002Lima\002' >"$data"
setfattr -n user.mime_type -v text/x-dv_data "$data" 2>/dev/null

log="$root/first.txt"
"$root/program/dravo" "$data" >"$log" 2>&1 &
app=$!
until_ok main_id || fail "no main window"
wid=$(main_id)
until_ok grep -q "F2R-Destr:'$data'" "$log" || fail "the list was not loaded"
sleep 0.5

# Ctrl+F: what is typed replaces the find field's text ("v*").
keys ctrl+f
xdotool type --delay 50 'none'
xdotool key Return
sleep 0.5
[ "$(table_ink)" \> 0.5 ] || fail "a search for 'none' shows lines"
keys ctrl+f
xdotool type --delay 50 '*'
xdotool key Return
sleep 0.5
[ "$(table_ink)" \< 0.3 ] || fail "Ctrl+F did not select the find field's text"

# Ctrl+O shows the open panel.
keys ctrl+o
until_ok window_named '^Open$' || fail "Ctrl+O showed no open panel"
xdotool windowfocus --sync "$(window_named '^Open$')" 2>/dev/null
xdotool key Escape
until_ok sh -c "! xdotool search --onlyvisible --name '^Open\$'" || fail "the open panel stayed"

# Ctrl+S writes the list to its own file, without a panel.
before=$(stat -c %i "$data")
windows=$(visible_windows)
keys ctrl+s
until_ok test "$(stat -c %i "$data")" != "$before" || fail "Ctrl+S did not write the list's file"
[ "$(visible_windows)" -eq "$windows" ] || fail "Ctrl+S opened a window"
[ "$(od -c <"$data")" = "$(printf '\001Ada\002Rome\002\001Bob\002Oslo\002\001Carl\002Lima\002' | od -c)" ] ||
    fail "Ctrl+S wrote another list"
# Changed by another program: the question comes, Enter keeps that file.
printf '\001Other\002' >"$data"
keys ctrl+s
until_ok window_named '^File changed$' || fail "no question before replacing a changed file"
xdotool windowfocus --sync "$(window_named '^File changed$')" 2>/dev/null
xdotool key Return
sleep 0.5
[ "$(od -c <"$data")" = "$(printf '\001Other\002' | od -c)" ] || fail "the changed file was replaced"

# Ctrl+N makes a new list (with its report).
keys ctrl+n
until_ok test -f "$root/program/_DATA/NoName-report" || fail "Ctrl+N made no new list"

# F1 and Ctrl+I.
keys F1
until_ok window_named '^Dravo Help$' || fail "F1 showed no help"
sleep 0.5
timeout 20 import -window "$(window_named '^Dravo Help$')" "$shots/help-window.png" ||
    fail "no screenshot of the help window"
keys ctrl+i
until_ok window_named '^About Dravo$' || fail "Ctrl+I showed no about window"
about=$(window_named '^About Dravo$')
sleep 0.5
timeout 20 import -window "$about" "$shots/about-window.png" || fail "no screenshot of the about window"
keys ctrl+q
# A new list and the changed file: the quit may ask; Enter keeps the file.
for _ in 1 2 3; do
    ask=$(window_named '^File changed$') || break
    xdotool windowfocus --sync "$ask" 2>/dev/null
    xdotool key Return
    sleep 0.5
done
wait_quit || fail "dravo did not quit"

# After a restart, "Open Recent" holds the file and opens it.
grep -qxF "$data" "$root/config/dravo/recent" || fail "the recent list does not hold the file"
printf '\001Ada\002Rome\002' >"$data"
log="$root/second.txt"
"$root/program/dravo" >"$log" 2>&1 &
app=$!
until_ok main_id || fail "no main window at the restart"
wid=$(main_id)
sleep 0.5
click_in "$wid" 12 7 # "File"
xdotool key Down Down Right
sleep 0.4
timeout 20 import -window root "$shots/open-recent.png"
xdotool key Return
until_ok grep -q "F2R-Destr:'$data'" "$log" || fail "Open Recent did not open the file"
keys ctrl+q
wait_quit || fail "dravo did not quit at the restart"
x11_stop
echo "$x11_name: ok"
