#!/usr/bin/env bash
# The real dravo under Xvfb in an English locale: the catalogue installed
# beside the program turns the system's texts into English (the tab
# "Tabelle" is "Table", "Formular" is "Report"). A list of
# 200 cards with umlauts is shown; screenshots go to the picture folder.
set -u
dravo=$1
root=$2
shots=$3
x11_name="english x11"
. "$(dirname "$0")/../../support/x11_session.sh"

cp -r "$(dirname "$dravo")/translations" "$root/program/" || fail "no catalogues beside the program"
data="$root/home/Kunden"
python3 - "$data" <<'PY' || fail "cannot write the list"
import sys
towns = ["M\u00fcnchen", "K\u00f6ln", "D\u00fcsseldorf", "G\u00f6ttingen", "Z\u00fcrich"]
with open(sys.argv[1], "wb") as out:
    for i in range(200):
        card = ["\u00dcber %d" % i, towns[i % 5], "%d" % (20 + i % 60)]
        out.write(b"\x01" + b"".join(f.encode() + b"\x02" for f in card))
PY
setfattr -n user.mime_type -v text/x-dv_data "$data" 2>/dev/null

log="$root/out.txt"
LANG=en_US.UTF-8 LC_ALL=en_US.UTF-8 "$root/program/dravo" "$data" >"$log" 2>&1 &
app=$!
until_ok main_id || fail "no main window"
wid=$(main_id)
until_ok grep -q "F2R-Destr:'$data'" "$log" || fail "the list was not loaded"
sleep 0.5
xdotool mousemove --window "$wid" 220 58 click 1
xdotool key ctrl+a
xdotool type '*'
xdotool key Return
sleep 0.8
timeout 20 import -window "$wid" "$shots/english-table.png" || fail "no screenshot"
xdotool key ctrl+shift+o
until_ok window_named '^Open$' || fail "no open panel"
sleep 0.5
timeout 20 import -window root "$shots/english-open-panel.png"
xdotool key Escape
sleep 0.3
xdotool windowfocus --sync "$wid"
xdotool key ctrl+q
wait_quit || fail "dravo did not quit"
x11_stop
echo "$x11_name: ok"
