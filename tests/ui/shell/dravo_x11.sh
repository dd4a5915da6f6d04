#!/usr/bin/env bash
# The real dravo under a real X server, driven by real X input: it starts
# with a data file on the command line in a temporary program folder,
# searches in the table page, removes duplicates (answering the alert),
# runs the list's report from "Out" into _RESULTS (opened through a
# recorded opener), makes a new list, is moved and quit with Ctrl+Q. The data file is then
# saved into _DATA, the next start opens at the moved frame, and a file
# given to a start after it is handed to the running program.
# Screenshots of the main window and the report selector go to the picture folder (third argument).
set -u
dravo=$1
root=$2
shots=$3
x11_name="dravo x11"
. "$(dirname "$0")/../../support/x11_session.sh"

window_id() { main_id; }
# Clicks at a point of the main window.
click_at() { click_in "$wid" "$1" "$2"; }
# Without a window manager nobody gives the window the focus back after
# an alert: done here as a window manager would.
keys() {
    xdotool mousemove --window "$wid" 300 100
    xdotool windowfocus --sync "$wid" 2>/dev/null
    xdotool key "$@"
    sleep 0.4
}
shot() { timeout 20 import -window "$wid" "$shots/$1.png" || fail "no screenshot $1"; }

data="$root/home/Adressen"
printf '\001vAda\002Lovelace\002\001vBob\002Smith\002\001Carl\002Jones\002\001vAda\002Lovelace\002' >"$data"
setfattr -n user.mime_type -v text/x-dv_data "$data" 2>/dev/null ||
    echo "dravo x11: no user attributes here"

# The list's report (a browser target writing a list of names) and an
# opener that records what it is asked to open.
mkdir -p "$root/program/_DATA"
printf '%s\n' '# Adressen-report ! ' '#FILE:' 'SET$(TARGET$,".html")' \
    'SET$(JOB_INIT,"<ul>") SET$(JOB_EXIT,"</ul>")' '#LABEL:Names' \
    '"<li>" ID0$ " " ID1$ "</li>"' >"$root/program/_DATA/Adressen-report"
printf '#!/bin/sh\nprintf "%%s\\n" "$1" >>"%s"\n' "$root/opened" >"$root/opener"
chmod +x "$root/opener"
export DRAVO_OPENER="$root/opener"

log="$root/first.txt"
"$root/program/dravo" "$data" >"$log" 2>&1 &
app=$!
until_ok window_id || fail "no main window"
wid=$(window_id)
until_ok grep -q "F2R-Destr:'$data'" "$log" || fail "the data file was not loaded"
answer_alerts || fail "alerts at the load do not go"
shot 01-list-loaded

# Search: the find field holds "v*"; Enter shows the three matches.
click_at 220 58
xdotool key Return
until_ok grep -q "^Hide" "$log" || fail "the search did not run"
sleep 0.3
shot 02-table-searched

# Delete Equals (Ctrl+=) and its alert, answered with Enter.
keys ctrl+equal
until_ok xdotool search --onlyvisible --name 'E1401 Alert' || fail "no Delete Equals alert"
answer_alerts 03-delete-equals-alert || fail "the Delete Equals alert does not go"

# A report from the table page's "Out": the selector shows the report's
# name and template; "All", "Browser" and " O K " run the job; the result is
# _RESULTS/output.html of type text/html, and the opener gets its path.
click_at 489 57
until_ok xdotool search --onlyvisible --name '^Adressen-report$' || fail "no report selector"
sel=$(xdotool search --onlyvisible --name '^Adressen-report$' | head -1)
sleep 0.3
timeout 20 import -window "$sel" "$shots/03b-report-selector.png" || fail "no screenshot of the selector"
for point in "42 13" "126 33" "341 48"; do # All, Browser, " O K "
    read -r x y <<<"$point"
    xdotool mousemove --window "$sel" "$x" "$y" click 1
    sleep 0.3
done
result="$root/program/_RESULTS/output.html"
until_ok grep -qxF "$result" "$root/opened" || fail "the opener did not get the report's result"
[ "$(cat "$result")" = "<ul><li>vAda Lovelace</li><li>vBob Smith</li><li>Carl Jones</li></ul>" ] ||
    fail "the report's result is: $(cat "$result")"
type=$(getfattr --only-values -n user.mime_type "$result" 2>/dev/null | tr -d '\0')
[ "$type" = "text/html" ] || fail "the report's result is typed '$type'"
until_ok sh -c "! xdotool search --onlyvisible --name '^Adressen-report\$'" ||
    fail "the selector stayed open"

# The other pages.
click_at 200 36
shot 04-info-page
click_at 290 36
answer_alerts
shot 05-report-page
click_at 360 36
answer_alerts
shot 06-importer-page
click_at 113 36

# New (Ctrl+Shift+N), then move the window.
keys ctrl+shift+n
answer_alerts
shot 07-new-list
xdotool windowmove "$wid" 220 160
sleep 0.5

keys ctrl+q
wait_quit || fail "dravo did not quit on Ctrl+Q, or not with 0"
saved="$root/program/_DATA/Adressen"
[ -f "$saved" ] || fail "the list was not saved into _DATA"
expected=$(printf '\001vAda\002Lovelace\002\001vBob\002Smith\002\001Carl\002Jones\002' | od -c)
[ "$(od -c <"$saved")" = "$expected" ] || fail "the saved list is not the list without its duplicate"
[ -f "$root/program/_DATA/NoName" ] && fail "the unchanged new list was saved"

# The next start opens where the window was left.
log="$root/second.txt"
"$root/program/dravo" >"$log" 2>&1 &
app=$!
until_ok window_id || fail "no main window at the second start"
wid=$(window_id)
sleep 0.5
geometry=$(xdotool getwindowgeometry "$wid")
grep -q "Position: 220,160" <<<"$geometry" || fail "second start not at the moved frame: $geometry"
# A data file given to another start goes to the running program.
other="$root/home/Termine"
printf '\001Mo\0029 Uhr\002' >"$other"
setfattr -n user.mime_type -v text/x-dv_data "$other" 2>/dev/null
timeout 20 "$root/program/dravo" "$other" || fail "the second start did not hand over its file"
until_ok grep -q "F2R-Destr:'$other'" "$log" || fail "the handed-over file was not loaded"
answer_alerts
shot 08-second-start-handed-over
keys ctrl+q
wait_quit || fail "dravo did not quit at the second start"
x11_stop
echo "dravo x11: ok, screenshots in $shots"
