#!/usr/bin/env bash
# The menus from the keyboard in the real dravo under Xvfb, by real X keys:
# Alt+F opens "File" and N there chooses "New"; Alt+P opens "Pool" and S
# there "SingleEdit"; the system's own shortcut (Ctrl+Shift+O) still opens
# the open panel. The open File menu, its letters underlined, is saved as a
# screenshot.
set -u
dravo=$1
root=$2
shots=$3
x11_name="mnemonics x11"
. "$(dirname "$0")/../../support/x11_session.sh"

keys() {
    xdotool windowfocus --sync "$wid" 2>/dev/null
    xdotool key "$@"
    sleep 0.5
}
visible_windows() { xdotool search --onlyvisible --name . 2>/dev/null | wc -l; }

data="$root/home/Adressen"
printf '\001Ada\002Rome\002\001Bob\002Oslo\002' >"$data"
setfattr -n user.mime_type -v text/x-dv_data "$data" 2>/dev/null

log="$root/log.txt"
"$root/program/dravo" "$data" >"$log" 2>&1 &
app=$!
until_ok main_id || fail "no main window"
wid=$(main_id)
until_ok grep -q "F2R-Destr:'$data'" "$log" || fail "the list was not loaded"
xdotool mousemove --window "$wid" 300 150
sleep 0.5

# The File menu open from Alt+F, for a person to look at.
keys alt+f
timeout 20 import -window root "$shots/mnemonics-file-menu.png" || fail "no screenshot"
keys Escape Escape

# Alt+F, N: a new list (and its report).
keys alt+f
keys n
until_ok test -f "$root/program/_DATA/NoName-report" || fail "Alt+F, N made no new list"

# Alt+P, S: the card editor of the current list.
windows=$(visible_windows)
keys alt+p
keys s
until_ok test "$(visible_windows)" -gt "$windows" || fail "Alt+P, S opened no card editor"
editor=$(window_named '^NoName$') || fail "the card editor is not the new list's"
xdotool windowclose "$editor" 2>/dev/null || xdotool windowunmap "$editor"
sleep 0.5

# The system's shortcut is unchanged.
keys ctrl+shift+o
until_ok window_named '^Open$' || fail "Ctrl+Shift+O showed no open panel"
xdotool windowfocus --sync "$(window_named '^Open$')" 2>/dev/null
xdotool key Escape
sleep 0.3
keys ctrl+q
wait_quit || fail "dravo did not quit"
x11_stop
echo "$x11_name: ok"
