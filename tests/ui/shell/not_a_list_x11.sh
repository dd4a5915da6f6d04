#!/usr/bin/env bash
# Files that are not lists in the real dravo under Xvfb: a CSV given on the
# command line and a tab-separated file chosen with "Open..." are not loaded
# as lists; the window shows the "Importer" page with the file and a guessed
# type, and "Do it" imports it. Screenshots go to the picture folder.
set -u
dravo=$1
root=$2
shots=$3
x11_name="not a list x11"
. "$(dirname "$0")/../../support/x11_session.sh"

csv="$root/home/people.csv"
printf 'name,town\r\n"Lee, Ann",Oslo\r\nBob,M\xc3\xbcnchen\r\n' >"$csv"
tsv="$root/home/towns.txt"
printf 'Ulm\tDonau\nRom\tTiber\n' >"$tsv"
data="$root/program/_DATA"

log="$root/out.txt"
"$root/program/dravo" "$csv" >"$log" 2>&1 &
app=$!
until_ok main_id || fail "no main window"
wid=$(main_id)
until_ok grep -q "F2R-Destr:'$csv'" "$log" || fail "the CSV was not previewed"
sleep 0.8
[ -e "$data/people.csv" ] && fail "the CSV became a list before it was imported"
timeout 20 import -window "$wid" "$shots/import-offer.png" || fail "no screenshot"
click_in "$wid" 137 166 # "Do it"
until_ok test -f "$data/people.csv" || fail "the offered CSV was not imported"
grep -q "Lee, Ann" "$data/people.csv" || fail "the CSV was not imported as CSV"

# "Open..." (Ctrl+Shift+O, the system's key) with a tab-separated file.
xdotool windowfocus --sync "$wid"
xdotool key ctrl+shift+o
until_ok window_named '^Open$' || fail "no open panel"
panel=$(window_named '^Open$')
xdotool windowfocus --sync "$panel"
sleep 0.5
xdotool type --delay 20 "$tsv"
xdotool key Return
until_ok grep -q "F2R-Destr:'$tsv'" "$log" || fail "the tab-separated file was not previewed"
sleep 0.8
timeout 20 import -window "$wid" "$shots/import-offer-tabs.png" || fail "no screenshot"
[ -e "$data/towns.txt" ] && fail "the tab-separated file became a list"
click_in "$wid" 137 166 # "Do it"
# The list enters the program with a report of its own.
until_ok test -f "$data/towns.txt-report" || fail "Do it did not import the tab-separated file"
# Ctrl+S saves the imported list into _DATA, its fields split at the tabs;
# the file it came from stays as it is.
xdotool windowfocus --sync "$wid"
xdotool key ctrl+s
until_ok test -f "$data/towns.txt" || fail "Ctrl+S did not save the imported list into _DATA"
[ "$(cat "$data/towns.txt" | od -An -c | tr -s ' ')" = "$(printf '\001Ulm\002Donau\001Rom\002Tiber' | od -An -c | tr -s ' ')" ] ||
    fail "the tab-separated file was not imported by fields: $(od -c "$data/towns.txt" | head -3)"
[ "$(cat "$tsv")" = "$(printf 'Ulm\tDonau\nRom\tTiber\n')" ] || fail "the imported file was changed"
xdotool key ctrl+q
wait_quit || fail "dravo did not quit"
x11_stop
echo "$x11_name: ok"
