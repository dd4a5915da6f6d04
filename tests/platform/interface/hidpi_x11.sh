#!/usr/bin/env bash
# The real main window with a loaded list searched in its table page, at
# scale factor 1 and at 2 under a real X server: the pair of screenshots goes to the picture folder (third
# argument) as hidpi-1x.png and hidpi-2x.png. The 2x window has twice the
# pixels each way at the same place in points, so its drawing was made for
# the denser screen, not stretched by the window system.
set -u
dravo=$1
root=$2
shots=$3
x11_name="hidpi x11"
x11_screen=2400x1800x24
. "$(dirname "$0")/../../support/x11_session.sh"

data="$root/home/Adressen"
printf '\001vAda\002Lovelace\002\001vBob\002Smith\002\001Carl\002Jones\002' >"$data"
setfattr -n user.mime_type -v text/x-dv_data "$data" 2>/dev/null ||
    echo "hidpi x11: no user attributes here"
mkdir -p "$root/program/_DATA"
printf '%s\n' '# Adressen-report ! ' '#FILE:' '#LABEL:Names' 'ID0$ " " ID1$' \
    >"$root/program/_DATA/Adressen-report"

size_of() { xdotool getwindowgeometry "$1" | sed -n 's/.*Geometry: //p'; }
declare -A sizes
for scale in 1 2; do
    log="$root/run-$scale.txt"
    QT_SCALE_FACTOR=$scale "$root/program/dravo" "$data" >"$log" 2>&1 &
    app=$!
    until_ok main_id || fail "no main window at scale $scale"
    wid=$(main_id)
    until_ok grep -q "F2R-Destr:'$data'" "$log" || fail "the data file was not loaded at scale $scale"
    answer_alerts || fail "alerts at the load do not go at scale $scale"
    # The find field holds "v*": Enter fills the table with the matches.
    # X input is in device pixels.
    click_in "$wid" $((220 * scale)) $((58 * scale))
    xdotool key Return
    until_ok grep -q "^Hide" "$log" || fail "the search did not run at scale $scale"
    sleep 0.5
    timeout 20 import -window "$wid" "$shots/hidpi-${scale}x.png" || fail "no screenshot at scale $scale"
    sizes[$scale]=$(size_of "$wid")
    xdotool mousemove --window "$wid" 300 100
    xdotool windowfocus --sync "$wid" 2>/dev/null
    xdotool key ctrl+q
    sleep 0.4
    answer_alerts || fail "alerts at the quit do not go at scale $scale"
    wait_quit || fail "dravo did not quit at scale $scale"
done
x11_stop

read -r w1 h1 <<<"$(tr x ' ' <<<"${sizes[1]}")"
read -r w2 h2 <<<"$(tr x ' ' <<<"${sizes[2]}")"
[ "$w2" -eq $((2 * w1)) ] && [ "$h2" -eq $((2 * h1)) ] ||
    fail "the 2x window is ${sizes[2]}, the 1x one ${sizes[1]}"
echo "hidpi x11: 1x ${sizes[1]}, 2x ${sizes[2]}: $shots/hidpi-1x.png, $shots/hidpi-2x.png"
