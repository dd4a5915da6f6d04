#!/usr/bin/env bash
# The program installed in a folder its user cannot write to, under a real X
# server: _DATA and _RESULTS appear in $XDG_DATA_HOME/dravo/, nothing beside
# the program; the settings written at quit (the moved window's frame) sit
# on $XDG_CONFIG_HOME/dravo/settings and the next start opens at that frame;
# DRAVO_PROGRAM_DIR still names the program folder. Run as root, the test
# runs as nobody, for whom the program's folder is not writable.
#   installed_layout.sh DRAVO
set -u
dravo=$1
fail() {
    echo "installed layout: $*" >&2
    [ -n "${app:-}" ] && kill "$app" 2>/dev/null
    [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null
    exit 1
}
for tool in Xvfb xdotool getfattr; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/deps)"
done

if [ -z "${INSTALLED_LAYOUT_ROOT:-}" ]; then
    root=$(mktemp -d /tmp/dravo-installed.XXXXXX) || fail "no temp folder"
    trap 'rm -rf "$root"' EXIT
    mkdir -p "$root"/usr/bin "$root"/data "$root"/config "$root"/home "$root"/run \
        "$root"/elsewhere || fail "no temp folders"
    cp "$dravo" "$root/usr/bin/dravo" || fail "cannot copy the program"
    chmod 755 "$root" "$root/usr/bin/dravo"
    chmod 555 "$root/usr/bin"
    printf 'leak:libdbus-1.so\n' >"$root/lsan.supp"
    export INSTALLED_LAYOUT_ROOT=$root
    if [ "$(id -u)" -eq 0 ]; then
        chown -R nobody:nogroup "$root"/data "$root"/config "$root"/home "$root"/run \
            "$root"/elsewhere "$root"/lsan.supp
        # The checkout may sit in a folder nobody cannot enter (a mktemp -d):
        # the script runs from a copy beside the program.
        cp "$0" "$root/installed_layout.sh" && chmod 755 "$root/installed_layout.sh" ||
            fail "cannot copy the script"
        setpriv --reuid=nobody --regid=nogroup --clear-groups -- "$root/installed_layout.sh" \
            "$root/usr/bin/dravo"
    else
        "$0" "$root/usr/bin/dravo"
    fi
    exit $?
fi

root=$INSTALLED_LAYOUT_ROOT
[ -w "$root/usr/bin" ] && fail "the program's folder is writable for $(id -un)"
chmod 700 "$root/run"
export LSAN_OPTIONS="suppressions=$root/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
unset DRAVO_PROGRAM_DIR QT_QPA_PLATFORM WAYLAND_DISPLAY
export XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config" HOME="$root/home" \
    XDG_RUNTIME_DIR="$root/run" XDG_DATA_DIRS="$root/sysdata"

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$root/home/display" \
    >"$root/home/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do
    [ -s "$root/home/display" ] && break
    sleep 0.1
done
n=$(cat "$root/home/display" 2>/dev/null)
[ -n "$n" ] || fail "Xvfb did not start: $(cat "$root/home/xvfb.log")"
export DISPLAY=":$n"

until_ok() { # command: true once it succeeds (at most 20 s)
    for _ in $(seq 200); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}
window_id() {
    local id
    id=$(xdotool search --onlyvisible --name '^DravoPreview' 2>/dev/null | head -1)
    [ -n "$id" ] && echo "$id"
}
quit() {
    xdotool mousemove --window "$wid" 300 100
    xdotool windowfocus --sync "$wid" 2>/dev/null
    xdotool key ctrl+q
    for _ in $(seq 200); do
        kill -0 "$app" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$app" 2>/dev/null && fail "dravo did not quit on Ctrl+Q"
    wait "$app"
    local rc=$?
    app=
    [ "$rc" -eq 0 ] || fail "dravo exited $rc: $(cat "$log")"
}

log="$root/home/first.txt"
"$root/usr/bin/dravo" >"$log" 2>&1 &
app=$!
until_ok window_id || fail "no main window: $(cat "$log")"
wid=$(window_id)
for folder in _DATA _RESULTS; do
    [ -d "$root/data/dravo/$folder" ] || fail "no $folder in \$XDG_DATA_HOME/dravo"
done
[ "$(ls -A "$root/usr/bin")" = "dravo" ] || fail "files beside the program: $(ls -A "$root/usr/bin")"
xdotool windowmove "$wid" 230 170
sleep 0.5
quit
settings="$root/config/dravo/settings"
[ -f "$settings" ] || fail "no settings file in \$XDG_CONFIG_HOME/dravo"
if getfattr -n user.dv_rect "$settings" >/dev/null 2>&1; then
    for name in dv_rect dv_color dv_image; do
        getfattr -n "user.$name" "$settings" >/dev/null 2>&1 || fail "the settings lack $name"
    done
else
    ls -A "$root/config/dravo" | grep -q . || fail "the settings were not written"
fi
getfattr -d "$root/usr/bin/dravo" 2>/dev/null | grep -q dv_ && fail "settings written on the program"

log="$root/home/second.txt"
"$root/usr/bin/dravo" >"$log" 2>&1 &
app=$!
until_ok window_id || fail "no main window at the second start: $(cat "$log")"
wid=$(window_id)
sleep 0.5
geometry=$(xdotool getwindowgeometry "$wid")
grep -q "Position: 230,170" <<<"$geometry" || fail "second start not at the saved frame: $geometry"
quit

# DRAVO_PROGRAM_DIR wins over the installed layout.
log="$root/home/third.txt"
DRAVO_PROGRAM_DIR="$root/elsewhere" "$root/usr/bin/dravo" >"$log" 2>&1 &
app=$!
until_ok window_id || fail "no main window with DRAVO_PROGRAM_DIR: $(cat "$log")"
wid=$(window_id)
[ -d "$root/elsewhere/_DATA" ] || fail "DRAVO_PROGRAM_DIR was not the program folder"
quit
kill "$xvfb"
wait "$xvfb" 2>/dev/null
echo "installed layout: ok"
