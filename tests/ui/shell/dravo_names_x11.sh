#!/usr/bin/env bash
# File names as bytes and attributes that belong to another version, in the
# real dravo under a real X server (attributes in sidecars): a data file
# named with bytes that are not UTF-8 and without a type opens from the
# command line, shows its name with replacement marks, and is saved under
# its own bytes; a data file whose type and layout beside it belong to
# another version opens without them, and the window says so (info line,
# alert). Screenshots go to the picture folder (fourth argument).
set -u
dravo=$1
cli=$2
root=$3
shots=$4
x11_name="dravo names x11"
. "$(dirname "$0")/../../support/x11_session.sh"
export DRAVO_NO_XATTR=1
shot() { timeout 20 import -window "$wid" "$shots/$1.png" || fail "no screenshot $1"; }

name=$(printf 'Caf\351') # Latin-1: not UTF-8
data="$root/home/$name"
printf '\001Ann\002Lee\002\001Bob\002Ray\002\001Ann\002Lee\002' >"$data"
lost="$root/home/Lost"
printf 'Tree,Town\r\nAsh,Rome\r\n' >"$root/home/lost.csv"
"$cli" import-csv "$root/home/lost.csv" "$lost" >/dev/null || fail "no list to lose the layout of"
printf '\001Oak\002Oslo\002' >"$lost" # another program rewrote it
"$cli" info "$lost" 2>&1 | grep -q "belong to another version" || fail "dravo-cli info does not warn"

log="$root/first.txt"
"$root/program/dravo" "$lost" "$data" >"$log" 2>&1 &
app=$!
until_ok main_id || fail "no main window"
wid=$(main_id)
until_ok grep -q "F2R-Destr:'$lost'" "$log" || fail "the file with a lost layout was not loaded"
answer_alerts 20-names-lost-layout-alert || fail "the alerts at the load do not go"
until_ok grep -qF "F2R-Destr:'$data'" "$log" || fail "the file named with bytes was not loaded"
answer_alerts || fail "the alerts at the second load do not go"
shot 21-names-byte-name-loaded
grep -q "belong to other content" "$log" || fail "the lost layout was not noticed"

# Delete Equals changes the list; Ctrl+Q saves it under its own bytes.
xdotool mousemove --window "$wid" 300 100
xdotool windowfocus --sync "$wid" 2>/dev/null
xdotool key ctrl+equal
sleep 0.4
answer_alerts || fail "the Delete Equals alert does not go"
xdotool windowfocus --sync "$wid" 2>/dev/null
xdotool key ctrl+q
wait_quit || fail "dravo did not quit on Ctrl+Q, or not with 0"
saved="$root/program/_DATA/$name"
[ -f "$saved" ] || fail "the list was not saved under its own name: $(ls "$root/program/_DATA" | od -c)"
[ "$(od -c <"$saved")" = "$(printf '\001Ann\002Lee\002\001Bob\002Ray\002' | od -c)" ] ||
    fail "the saved list is not the list without its duplicate"
"$cli" info "$saved" | grep -q "cards: 2" || fail "dravo-cli cannot read the saved list"
x11_stop
echo "dravo names x11: ok, screenshots in $shots"
