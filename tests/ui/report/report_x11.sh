#!/usr/bin/env bash
# The report editor and the report selector in the real dravo under a real
# X server, driven from the keyboard: a help menu entry inserted, the key
# typed right after it and the first click on "Use this Report" both count;
# the selector's report menu is opened, moved in and chosen with the keys
# (and left with Escape), and the chosen template runs.
# Screenshots go to the picture folder (third argument).
set -u
dravo=$1
root=$2
shots=$3
x11_name="report x11"
x11_tools=python3
. "$(dirname "$0")/../../support/x11_session.sh"

data="$root/home/Adressen"
printf '\001Ada\002Oslo\002\001Bob\002Rome\002' >"$data"
setfattr -n user.mime_type -v text/x-dv_data "$data" 2>/dev/null || fail "no user attributes here"
mkdir -p "$root/program/_DATA"
report="$root/program/_DATA/Adressen-report"
write_report() {
    printf '%s\n' '# Adressen-report ! ' '#LABEL:Names' 'ID0$ ";"' '#LABEL:Towns' 'ID1$ ";"' >"$report"
}
write_report
printf '#!/bin/sh\nprintf "%%s\\n" "$1" >>"%s"\n' "$root/opened" >"$root/opener"
chmod +x "$root/opener"
export DRAVO_OPENER="$root/opener"

log="$root/out.txt"
"$root/program/dravo" "$data" >"$log" 2>&1 &
app=$!
until_ok main_id || fail "no main window"
main=$(main_id)
until_ok grep -q "F2R-Destr:'$data'" "$log" || fail "the data file was not loaded"
answer_alerts

# The report editor: the caret at the end of the text, then the help menu's
# first variable from the keyboard.
click_in "$main" 290 36
answer_alerts
click_in "$main" 300 180
xdotool key ctrl+End
click_in "$main" 145 57
sleep 0.3
xdotool key Down Right
sleep 0.3
xdotool key Return
sleep 0.3
# the next key and the first click on "Use this Report" are not lost
xdotool type --delay 40 Q
sleep 0.2
xdotool mousemove --window "$main" 380 57 click 1
sleep 0.5
import -window "$main" "$shots/report-01-help-used.png" || fail "no screenshot"
grep -q 'Q$' "$report" || fail "the key after the help menu was lost (or the save): $(tail -c 80 "$report" | od -c | tail -3)"

# The same with the mouse: the help menu, its first variable, a key, the
# first click on "Use this Report".
click_in "$main" 300 180
xdotool key ctrl+End Return
xdotool mousemove --window "$main" 145 57 click 1
sleep 0.4
xdotool mousemove --window "$main" 150 78
sleep 0.5
xdotool mousemove --window "$main" 220 78
sleep 0.4
xdotool click 1
sleep 0.4
xdotool type --delay 40 W
sleep 0.2
xdotool mousemove --window "$main" 380 57 click 1
sleep 0.5
grep -q 'ID8\$W$' "$report" || fail "the key or the click after the help menu was lost: $(tail -c 60 "$report")"

# The selector from the table page's "Out": its report menu from the keys.
write_report
click_in "$main" 113 36
click_in "$main" 489 57
until_ok xdotool search --onlyvisible --name '^Adressen-report$' || fail "no report selector"
sel=$(xdotool search --onlyvisible --name '^Adressen-report$' | head -1)
xdotool windowfocus --sync "$sel"
sleep 0.3
# Escape leaves the open menu and changes nothing; Down opens it, Down
# moves to the second template, Return chooses it.
xdotool key Down
sleep 0.3
import -window root "$shots/report-02-selector-menu.png" || fail "no screenshot"
xdotool key Escape
sleep 0.3
xdotool key Down
sleep 0.3
xdotool key Down Return
sleep 0.3
import -window "$sel" "$shots/report-03-selector-chosen.png" || fail "no screenshot"
xdotool mousemove --window "$sel" 341 48 click 1
result="$root/program/_RESULTS/edit"
until_ok test -s "$result" || fail "the job wrote no result"
sleep 0.5
[ "$(cat "$result")" = "Oslo;Rome;" ] || fail "the job did not run the chosen template: $(cat "$result")"

xdotool windowfocus --sync "$main"
xdotool key ctrl+q
wait_quit || fail "dravo did not quit on Ctrl+Q, or not with 0"
x11_stop
echo "report x11: ok, screenshots in $shots"
