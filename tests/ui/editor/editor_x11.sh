#!/usr/bin/env bash
# The card editor in the real dravo under a real X server, driven by real X
# input: a search in the table page, "Edit" on the second found line opens
# the editor on that card; a cell is edited with key presses and another
# dragged by its caption; NEXT, the editor's close box, then Ctrl+Q. The data
# file in _DATA then holds the edit and the cell layout attributes.
# Screenshots of the editor go to the picture folder (third argument).
set -u
dravo=$1
root=$2
shots=$3
here=$(cd "$(dirname "$0")" && pwd)
fail() {
    echo "editor x11: $*" >&2
    [ -f "${log:-}" ] && tail -20 "$log" >&2
    [ -n "${xvfb:-}" ] && import -window root "$shots/editor-failed.png" 2>/dev/null
    [ -n "${app:-}" ] && kill "$app" 2>/dev/null
    [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null
    exit 1
}
for tool in Xvfb xdotool import python3 getfattr setfattr; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/deps)"
done
rm -rf "$root"
mkdir -p "$root"/program "$root"/data "$root"/config "$root"/home "$root"/run "$shots" ||
    fail "no temp folders"
chmod 700 "$root/run"
cp "$dravo" "$root/program/dravo" || fail "cannot copy the program"
unset DRAVO_PROGRAM_DIR QT_QPA_PLATFORM WAYLAND_DISPLAY
# In the sanitizer build: what the desktop's own libraries keep at exit is
# theirs, not ours.
printf 'leak:libdbus-1.so\nleak:libfontconfig.so\n' >"$root/lsan.supp"
export LSAN_OPTIONS="suppressions=$root/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config" HOME="$root/home" \
    XDG_RUNTIME_DIR="$root/run" XDG_DATA_DIRS="$root/sysdata"

# A display nobody uses: the server picks it and tells it once it is ready,
# so tests started at the same time never race for one.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$root/display" >"$root/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do
    [ -s "$root/display" ] && break
    sleep 0.1
done
n=$(tr -dc 0-9 <"$root/display")
[ -n "$n" ] || fail "Xvfb did not start: $(cat "$root/xvfb.log")"
export DISPLAY=":$n"
xdotool getmouselocation >/dev/null 2>&1 || fail "no X server on :$n"

until_ok() {
    for _ in $(seq 150); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}
gone() { ! xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
# The first window of that name; fails while there is none.
window_named() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 | grep .; }
main_id() { window_named '^DravoPreview0.47$'; }
editor_id() { window_named '^Adressen$'; }
# There is no window manager: the keyboard goes where the focus is put.
click_in() {
    xdotool windowfocus --sync "$1"
    xdotool mousemove --window "$1" "$2" "$3" click 1
    sleep 0.4
}
# Alerts that come up while a list loads (no report for it yet) are answered.
answer_alerts() {
    quiet=0
    while [ "$quiet" -lt 10 ]; do
        alert=$(xdotool search --onlyvisible --name 'E1401 Alert' | head -1)
        if [ -z "$alert" ]; then
            quiet=$((quiet + 1))
            sleep 0.1
            continue
        fi
        quiet=0
        xdotool windowfocus --sync "$alert"
        xdotool key Return
        sleep 0.3
    done
}

printf '\001vAda\002Lovelace\002\001vBob\002Smith\002\001Carl\002Jones\002' >"$root/home/Adressen"
setfattr -n user.mime_type -v text/x-dv_data "$root/home/Adressen" 2>/dev/null ||
    fail "no user attributes here"

log="$root/out.txt"
"$root/program/dravo" "$root/home/Adressen" >"$log" 2>&1 &
app=$!
until_ok main_id || fail "no main window"
main=$(main_id)
until_ok grep -q "F2R-Destr:'$root/home/Adressen'" "$log" || fail "the data file was not loaded"
answer_alerts

# The find field holds "v*": Enter shows vAda and vBob; the caret goes into
# the second line and "Edit" opens the editor on its card.
click_in "$main" 220 58
xdotool key Return
until_ok grep -q "^Hide" "$log" || fail "the search did not run"
sleep 0.3
click_in "$main" 120 96
click_in "$main" 408 58
until_ok editor_id || fail "Edit opened no editor"
editor=$(editor_id)
# It overlaps the main window: kept on top for the clicks.
xdotool windowraise "$editor"
sleep 1

# Key presses at the end of the first cell ("vBob").
click_in "$editor" 330 15
xdotool type --delay 40 " Nord"
sleep 0.5
# The second cell dragged by its caption: its corner jumps to the grid
# point under the pointer, (200, 40).
xdotool mousemove --window "$editor" 20 40 mousedown 1
sleep 0.2
xdotool mousemove --window "$editor" 120 44
sleep 0.2
xdotool mousemove --window "$editor" 204 45
sleep 0.2
xdotool mouseup 1
sleep 0.4
import -window "$editor" "$shots/editor-01-edited.png" || fail "no screenshot of the editor"
# NEXT writes the card back and shows "Carl".
click_in "$editor" 185 71
import -window "$editor" "$shots/editor-02-next.png" || fail "no screenshot after NEXT"

python3 "$here/x_close_window.py" "$editor" || fail "could not ask the editor to close"
until_ok gone '^Adressen$' || fail "the editor did not close"

xdotool windowfocus --sync "$main"
xdotool key ctrl+q
for _ in $(seq 150); do
    kill -0 "$app" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$app" 2>/dev/null && fail "dravo did not quit on Ctrl+Q"
wait "$app"
rc=$?
app=
kill "$xvfb"
wait "$xvfb" 2>/dev/null
xvfb=
[ "$rc" -eq 0 ] || fail "dravo exited $rc"

saved="$root/program/_DATA/Adressen"
[ -f "$saved" ] || fail "the list is not in _DATA"
expected=$(printf '\001vAda\002Lovelace\002\001vBob Nord\002Smith\002\001Carl\002Jones\002' | od -c)
[ "$(od -c <"$saved")" = "$expected" ] || fail "the data file does not hold the edit: $(od -c <"$saved")"
python3 - "$saved" <<'EOF' || fail "the cell layout attributes are not as laid out"
import os, struct, sys
path = sys.argv[1]
want = {0: (b"ID0:", (10.0, 5.0, 350.0, 27.0)), 1: (b"ID1:", (200.0, 40.0, 540.0, 62.0))}
for cell, (caption, frame) in want.items():
    value = os.getxattr(path, "user.dv_cell/ID%d" % cell)
    assert value[:4] == b"CSTR" and len(value) == 52, value
    record = value[4:]
    assert record.split(b"\0")[0] == caption, record
    got = struct.unpack("<4f", record[32:48])
    assert got == frame, (cell, got)
EOF
echo "editor x11: ok, screenshots in $shots"
