#!/usr/bin/env bash
# Tags kept with the data file, in the real dravo under a real X server:
# 1. dravo-cli tags cards; dravo opens the list with them tagged: "Save Tag"
#    from the tag menu writes those cards (and the info line counts them:
#    the screenshots show it).
# 2. "Tag All", quit: the quit's save keeps the tags (dravo-cli counts them).
# 3. The file changed behind the tags' back by another program: the alert
#    says so, and the list is shown untagged.
set -u
dravo=$1
cli=$2
root=$3
shots=$4
x11_name="tags x11"
x11_tools="python3"
here=$(dirname "$0")
. "$here/../../support/x11_session.sh"

data="$root/program/_DATA"
list="$data/Karten"
tagged_list="$root/program/_RESULTS/Akt_Tag_List"
shot() { timeout 20 import -window "$wid" "$shots/tags-$1.png" || fail "no screenshot $1"; }
start() {
    log="$root/$1.txt"
    "$root/program/dravo" "$list" >"$log" 2>&1 &
    app=$!
    until_ok main_id || fail "no main window ($log)"
    wid=$(main_id)
    until_ok grep -q "F2R-Destr:'$list'" "$log" || fail "the list was not loaded"
    answer_alerts "tags-$1-alerts" || fail "alerts at the start do not go"
}
# The tag menu's entry n (1 "Delete Tag" ... 3 "Save Tag", 5 "Tag All").
tag_menu() {
    click_in "$wid" 348 58
    local keys=()
    for ((i = 0; i < $1; i++)); do keys+=(Down); done
    xdotool key --delay 80 "${keys[@]}" Return
    sleep 0.5
}
quit() {
    xdotool windowfocus --sync "$wid" 2>/dev/null
    xdotool key ctrl+q
    answer_alerts || fail "alerts at the quit do not go"
    wait_quit || fail "dravo did not quit"
}

mkdir -p "$data"
python3 - "$list" <<'PY' || fail "cannot write the list"
import sys
cards = [b"v%d\x02%s\x02" % (i, b"Oslo" if i % 3 == 0 else b"Lima") for i in range(30)]
open(sys.argv[1], "wb").write(b"".join(b"\x01" + c for c in cards))
PY
setfattr -n user.mime_type -v text/x-dv_data "$list" || fail "no user attributes here"
[ "$("$cli" tag "$list" '*Oslo*')" = "tagged 10 cards (10 tagged in all)" ] ||
    fail "dravo-cli tag did not tag the 10 cards"

# --- 1. The tags dravo-cli set, in the window.
start first
rm -f "$tagged_list"
tag_menu 3
until_ok test -e "$tagged_list" || fail "Save Tag wrote nothing"
shot 01-save-tag
"$cli" cards "$list" --tagged >"$root/want" || fail "dravo-cli cards --tagged failed"
cmp -s "$tagged_list" "$root/want" || fail "Save Tag did not write the 10 tagged cards"

# --- 2. Tag All, and the quit's save.
tag_menu 5
shot 02-tag-all
quit
grep -q "   Modyfied:'Karten'" "$log" || fail "Tag All did not mark the list changed"
"$cli" info "$list" | grep -qx "tagged: 30" || fail "the quit's save lost the tags"

# --- 3. Changed behind the tags' back: as many cards, other bytes.
python3 - "$list" <<'PY' || fail "cannot change the list"
import sys
data = open(sys.argv[1], "rb").read()
with open(sys.argv[1], "r+b") as f:
    f.write(data.replace(b"Lima", b"Rome"))
PY
start second
grep -qF "set on other cards" "$log" || fail "the lost tags were not told"
[ -s "$shots/tags-second-alerts.png" ] || fail "no alert told of the lost tags"
rm -f "$tagged_list"
tag_menu 3
until_ok test -e "$tagged_list" || fail "the second Save Tag wrote nothing"
[ ! -s "$tagged_list" ] || fail "a card of the changed file was tagged"
shot 03-untagged
quit
grep -q " NoModyfied:'Karten'" "$log" || fail "the untagged list counted as changed"
x11_stop
echo "tags x11: ok, screenshots in $shots"
