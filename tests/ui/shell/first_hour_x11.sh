#!/usr/bin/env bash
# A first hour in the real dravo under Xvfb, from a fresh program folder:
# start with two lists, choose the other, New, Close, import a CSV by a real
# drag. No alert may come up on the way: every list enters with a report of
# its own, made from the default report written at the first start, and the
# report selector runs it.
set -u
dravo=$1
source=$2
root=$3
shots=$4
x11_name="first hour x11"
. "$(dirname "$0")/../../support/x11_session.sh"

alerts=0
# Counts (and answers) the alerts that come up until none has for 1.5 s.
count_alerts() {
    local quiet=0 alert
    while [ "$quiet" -lt 15 ]; do
        alert=$(xdotool search --onlyvisible --name 'E1401 Alert' 2>/dev/null | head -1)
        if [ -z "$alert" ]; then
            quiet=$((quiet + 1))
            sleep 0.1
            continue
        fi
        quiet=0
        alerts=$((alerts + 1))
        echo "$x11_name: an alert at $1" >&2
        [ "$alerts" -eq 1 ] && timeout 20 import -window root "$shots/first-hour-alert.png"
        [ "$alerts" -gt 20 ] && fail "alerts keep coming at $1"
        xdotool windowfocus --sync "$alert" 2>/dev/null
        xdotool key Return
        sleep 0.3
    done
}
keys() {
    xdotool mousemove --window "$wid" 300 100
    xdotool windowfocus --sync "$wid" 2>/dev/null
    xdotool key "$@"
    sleep 0.4
}
drop() {
    "$source" "$1" >"$root/drag.log" 2>&1 &
    drag=$!
    until_ok window_named '^drag source$' || fail "no drag source"
    eval "$(xdotool getwindowgeometry --shell "$wid")"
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

data="$root/program/_DATA"
for name in Adressen Termine; do
    printf '\001Ada\002M\xc3\xbcnchen\002\001Bob\002Oslo\002' >"$root/home/$name"
    setfattr -n user.mime_type -v text/x-dv_data "$root/home/$name" 2>/dev/null
done
printf '#!/bin/sh\nprintf "%%s\\n" "$1" >>"%s"\n' "$root/opened" >"$root/opener"
chmod +x "$root/opener"
export DRAVO_OPENER="$root/opener"

log="$root/out.txt"
"$root/program/dravo" "$root/home/Adressen" "$root/home/Termine" >"$log" 2>&1 &
app=$!
until_ok main_id || fail "no main window"
wid=$(main_id)
count_alerts "the start and the loads"
until_ok grep -q "F2R-Destr:'$root/home/Termine'" "$log" || fail "the lists were not loaded"
count_alerts "the start and the loads"
[ -f "$data/-report" ] || fail "no default report at the first start"

# The first list in the list view, then the report page, which shows it.
click_in "$wid" 40 34
count_alerts "choosing another list"
click_in "$wid" 290 36
count_alerts "the report page"
timeout 20 import -window "$wid" "$shots/first-hour-report-page.png" || fail "no screenshot"
click_in "$wid" 113 36

keys ctrl+shift+n
count_alerts "New"
keys ctrl+shift+c
count_alerts "Close"

csv="$root/home/people.csv"
printf 'name,town\r\nLee,Oslo\r\nBob,Rome\r\n' >"$csv"
click_in "$wid" 360 36 # the "Importer" tab
click_in "$wid" 137 66 # "CSV (quoted)" from the type pop-up
for _ in $(seq 6); do xdotool key Down; done
xdotool key Return
sleep 0.4
drop "$csv"
until_ok grep -q "F2R-Destr:'$csv'" "$log" || fail "the dropped file was not previewed"
click_in "$wid" 137 166 # "Do it"
until_ok test -f "$data/people.csv" || fail "the CSV import wrote no data file"
count_alerts "the CSV import"

[ "$alerts" -eq 0 ] || fail "$alerts alert(s) came up"
for report in Adressen-report Termine-report NoName-report people.csv-report; do
    [ -f "$data/$report" ] || fail "no $report"
done
head -1 "$data/people.csv-report" | grep -qxF '# people.csv-report ! ' ||
    fail "the imported list's report has no head line: $(head -1 "$data/people.csv-report")"
grep -qF '"<th>name</th>"' "$data/people.csv-report" ||
    fail "the imported list's report has not its captions"

# The selector runs the imported list's report: "All", "Editor", " O K ".
click_in "$wid" 113 36
keys ctrl+p
until_ok xdotool search --onlyvisible --name '^people.csv-report$' || fail "no report selector"
sel=$(xdotool search --onlyvisible --name '^people.csv-report$' | head -1)
sleep 0.3
for point in "42 13" "126 13" "341 48"; do
    read -r x y <<<"$point"
    xdotool mousemove --window "$sel" "$x" "$y" click 1
    sleep 0.3
done
until_ok test -s "$root/opened" || fail "the report's result was not opened"
result=$(head -1 "$root/opened")
grep -qxF "name: Bob" "$result" || fail "the report's result is: $(cat "$result")"
count_alerts "the report"
[ "$alerts" -eq 0 ] || fail "$alerts alert(s) came up"

keys ctrl+q
wait_quit || fail "dravo did not quit"
x11_stop
echo "$x11_name: ok, no alert"
