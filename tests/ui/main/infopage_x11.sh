#!/usr/bin/env bash
# The info page of the real dravo under Xvfb at scale factors 1 and 2, at
# the default size: with a list (its facts) and after it was closed ("no
# list loaded !"), and once more in English at scale 1. Along the right edge
# of the page's boxes there is nothing blue: the page's blue is its texts'.
# Screenshots go to the picture folder as infopage-<state>-<run>.png.
set -u
dravo=$1
root=$2
shots=$3
x11_name="info page x11"
x11_screen=2400x1800x24
. "$(dirname "$0")/../../support/x11_session.sh"

cp -r "$(dirname "$dravo")/translations" "$root/program/" || fail "no catalogues beside the program"

data="$root/home/Adressen"
printf '\001vAda\002Lovelace\002\001vBob\002Smith\002' >"$data"
setfattr -n user.mime_type -v text/x-dv_data "$data" 2>/dev/null

# Blue pixels in the right 40 device pixels of the page, below the tabs.
blue_at_right() {
    local w h
    read -r w h <<<"$(identify -format '%w %h' "$1")"
    convert "$1" -crop "40x$((h - 60 * $2))+$((w - 40))+$((45 * $2))" +repage \
        -fx 'b - r > 0.25 && b - g > 0.25 ? 1 : 0' -format '%[fx:round(mean * w * h)]' info:
}
for run in 1x 2x english; do
    scale=${run%x}
    language=C.UTF-8
    [ "$run" = english ] && scale=1 language=en_US.UTF-8
    log="$root/run-$run.txt"
    QT_SCALE_FACTOR=$scale LANG=$language LC_ALL=$language "$root/program/dravo" "$data" >"$log" 2>&1 &
    app=$!
    until_ok main_id || fail "no main window at scale $scale"
    wid=$(main_id)
    until_ok grep -q "F2R-Destr:'$data'" "$log" || fail "the list was not loaded at scale $scale"
    sleep 0.5
    click_in "$wid" $((200 * scale)) $((36 * scale)) # "Infos/Button-Style"
    sleep 0.5
    for state in list closed; do
        shot="$shots/infopage-$state-$run.png"
        timeout 20 import -window "$wid" "$shot" || fail "no screenshot ($state, $scale)"
        n=$(blue_at_right "$shot" "$scale")
        [ "$n" -eq 0 ] || fail "$n blue pixels at the right edge of the info page ($state, $scale): $shot"
        xdotool windowfocus --sync "$wid" 2>/dev/null
        [ "$state" = list ] && xdotool key ctrl+shift+c && sleep 0.6
    done
    xdotool key ctrl+q
    wait_quit || fail "dravo did not quit at scale $scale"
done
x11_stop
echo "$x11_name: ok: $shots/infopage-list-1x.png, $shots/infopage-list-2x.png"
