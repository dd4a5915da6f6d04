# Sourced by the end-to-end tests: a private X server, a private program
# folder and the small xdotool helpers they share.
#
# Before sourcing set x11_name (the prefix of failure messages), root (a
# temporary folder, emptied), shots (the picture folder) and dravo (the
# program). Afterwards $root/program/dravo is a copy of the program with
# its own settings, HOME, XDG_* and DISPLAY point into $root, and fail,
# until_ok, window_named, main_id, click_in, answer_alerts and x11_stop are
# defined. Scripts set app (and drag) to the pids that fail must end.
# x11_screen (width x height x depth) gives the server's screen another size.

fail() {
    echo "$x11_name: $*" >&2
    [ -f "${log:-}" ] && tail -20 "$log" >&2
    [ -n "${xvfb:-}" ] && timeout 20 import -window root "$shots/$x11_name-failed.png" 2>/dev/null
    [ -n "${drag:-}" ] && kill "$drag" 2>/dev/null
    [ -n "${app:-}" ] && kill "$app" 2>/dev/null
    [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null
    exit 1
}

for tool in Xvfb xdotool import getfattr setfattr ${x11_tools:-}; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/deps)"
done
rm -rf "$root"
mkdir -p "$root"/program "$root"/data "$root"/config "$root"/home "$root"/run "$shots" ||
    fail "no temp folders"
chmod 700 "$root/run"
# The settings live on the program file: a copy of its own for the test.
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
Xvfb -displayfd 3 -screen 0 "${x11_screen:-1024x768x24}" -nolisten tcp 3>"$root/display" >"$root/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do
    [ -s "$root/display" ] && break
    sleep 0.1
done
n=$(tr -dc 0-9 <"$root/display")
[ -n "$n" ] || fail "Xvfb did not start: $(cat "$root/xvfb.log")"
export DISPLAY=":$n"
xdotool getmouselocation >/dev/null 2>&1 || fail "no X server on :$n"

# Waits until a command succeeds (at most 15 s).
until_ok() {
    for _ in $(seq 150); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}
# The first window of that name; fails while there is none.
window_named() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 | grep .; }
main_id() { window_named '^DravoPreview0.47$'; }
# There is no window manager: the keyboard goes where the focus is put.
click_in() {
    xdotool windowfocus --sync "$1"
    xdotool mousemove --window "$1" "$2" "$3" click 1
    sleep 0.4
}
# Answers every alert that comes up until none has for a second (a list
# without a report brings its own at a load). With a name, the first alert
# is saved as that screenshot (the whole screen: it lies over the window).
# Fails when alerts keep coming.
answer_alerts() {
    local quiet=0 seen=0 alert
    while [ "$quiet" -lt 10 ]; do
        [ "$seen" -gt 20 ] && return 1
        alert=$(xdotool search --onlyvisible --name 'E1401 Alert' 2>/dev/null | head -1)
        if [ -z "$alert" ]; then
            quiet=$((quiet + 1))
            sleep 0.1
            continue
        fi
        quiet=0
        if [ -n "${1:-}" ] && [ "$seen" -eq 0 ]; then
            sleep 0.3
            timeout 20 import -window root "$shots/$1.png"
        fi
        seen=$((seen + 1))
        xdotool windowfocus --sync "$alert" 2>/dev/null
        xdotool key Return
        sleep 0.3
    done
}
# Waits for the program to end after Ctrl+Q (at most 15 s) and answers its status.
wait_quit() {
    for _ in $(seq 150); do
        kill -0 "$app" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$app" 2>/dev/null && return 1
    wait "$app"
    local rc=$?
    app=
    return "$rc"
}
x11_stop() {
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
    xvfb=
}
