#!/usr/bin/env bash
# Saving in the real dravo under a real X server, driven by real X input.
# 1. A list whose file another program (dravo-cli) rewrites meanwhile: the
#    window asks before replacing it. "Cancel" leaves the other program's
#    file byte for byte and the list unsaved (quit asks again); "Replace"
#    writes the list with the cell layout of the file it was loaded from.
#    A save under another name in the save panel carries that layout too.
# 2. A save whose folder cannot be synced (fsync of the folder failed with
#    EIO by strace): the window says the file holds the list but may not
#    last, and the list stays changed, so the quit saves it once more.
# 3. A list with a card longer than a card holds: the window says so before
#    it saves the pieces.
# Screenshots of the question and the notices go to the picture folder.
set -u
dravo=$1
cli=$2
root=$3
shots=$4
x11_name="save x11"
x11_tools="python3 strace"
. "$(dirname "$0")/../../support/x11_session.sh"

data="$root/program/_DATA"
list="$data/Adressen"
# Without a window manager nobody gives the window the focus back after
# an alert: done here as a window manager would.
keys() {
    xdotool mousemove --window "$wid" 300 100
    xdotool windowfocus --sync "$wid" 2>/dev/null
    xdotool key "$@"
    sleep 0.4
}
# The newest visible window of that name (the alerts and panels have no
# other mark an outsider can read; the panel and its own question share
# one, and the newest lies on top); waits for it, at most 15 s.
newest_named() { xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -1 | grep .; }
wait_window() { until_ok newest_named "$1" && newest_named "$1"; }
gone() { ! xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
# Presses keys in the window of that name, once it is there.
keys_in() {
    local name=$1 id
    shift
    id=$(wait_window "$name") || fail "no window '$name'"
    sleep 0.3
    xdotool windowfocus --sync "$id" 2>/dev/null
    xdotool key --delay 80 "$@"
    sleep 0.4
}
shot_of() { timeout 20 import -window root "$shots/$1.png" || fail "no screenshot $1"; }
same_file() { cmp -s "$1" "$2" || fail "$3: $(od -c "$1" | head -5)"; }
# The cell layout record of cell 0 as hex, or nothing.
layout_of() {
    python3 -c 'import os,sys
try: print(os.getxattr(sys.argv[1], "user.dv_cell/ID0").hex())
except OSError: print("")' "$1"
}
start() {
    log="$root/$1.txt"
    shift
    "$@" >"$log" 2>&1 &
    app=$!
    until_ok main_id || fail "no main window ($log)"
    wid=$(main_id)
    until_ok grep -q "F2R-Destr:'$list'" "$log" || fail "$list was not loaded"
    answer_alerts || fail "alerts at the load do not go"
}

mkdir -p "$data"
printf '\001Ada\002Lovelace\002\001Bob\002Smith\002\001Ada\002Lovelace\002' >"$list"
setfattr -n user.mime_type -v text/x-dv_data "$list" || fail "no user attributes here"
# A cell layout as the card editor keeps it: the caption, then the frame.
python3 - "$list" <<'EOF' || fail "cannot lay out the cells"
import os, struct, sys
record = b"Name:".ljust(32, b"\0") + struct.pack("<4f", 10, 5, 350, 27)
os.setxattr(sys.argv[1], "user.dv_cell/ID0", b"CSTR" + record)
EOF
layout=$(layout_of "$list")
[ -n "$layout" ] || fail "the layout is not on the file"

# --- 1. The file changes behind the window's back.
start first "$root/program/dravo" "$list"
# Delete Equals changes the list.
keys ctrl+equal
answer_alerts || fail "the Delete Equals alert does not go"
# Another program writes the file: a copy of it with one card more, its
# duplicates removed by dravo-cli over the file (its layout kept).
cp -a "$list" "$root/home/Neuer"
printf '\001Cyd\002Clark\002' >>"$root/home/Neuer"
"$cli" dedupe "$root/home/Neuer" --out "$list" >/dev/null || fail "dravo-cli did not write the file"
cp -a "$list" "$root/other"
other_layout=$(layout_of "$list")

# "Save..." with the name it offers, the panel's own "replace?" answered
# yes; then the window's question, answered with Enter: Cancel.
keys ctrl+shift+s
keys_in '^Save$' Return
until_ok test "$(xdotool search --onlyvisible --name '^Save$' | wc -l)" -eq 2 ||
    fail "the panel did not ask to replace the file"
keys_in '^Save$' y
wait_window '^File changed$' >/dev/null || fail "the window did not ask before replacing"
sleep 0.3
shot_of save-01-file-changed-question
keys_in '^File changed$' Return
until_ok gone '^File changed$' || fail "the question stayed"
sleep 0.5
same_file "$list" "$root/other" "Cancel changed the other program's file"
[ "$(layout_of "$list")" = "$other_layout" ] || fail "Cancel changed the layout"

# The list still counts as changed: the quit saves it and asks again;
# now "Replace" (Tab, then Enter).
keys ctrl+q
keys_in '^File changed$' Tab Return
wait_quit || fail "dravo did not quit after Replace, or not with 0"
printf '\001Ada\002Lovelace\002\001Bob\002Smith\002' >"$root/expected"
same_file "$list" "$root/expected" "Replace did not write the window's list"
[ "$(layout_of "$list")" = "$layout" ] || fail "Replace lost the cell layout: $(layout_of "$list")"
grep -q "   Modyfied:'Adressen'" "$root/first.txt" || fail "the quit did not count the list as changed"

# A save under another name in the save panel carries the layout.
start second "$root/program/dravo" "$list"
keys ctrl+shift+s
keys_in '^Save$' ctrl+a
keys_in '^Save$' K o p i e Return
until_ok test -f "$data/Kopie" || fail "the save panel did not save under another name"
sleep 0.3
same_file "$data/Kopie" "$list" "the copy is not the list"
[ "$(layout_of "$data/Kopie")" = "$layout" ] || fail "the copy has no cell layout"
keys ctrl+q
wait_quit || fail "dravo did not quit at the second start"

# --- 2. The folder cannot be synced after the rename (only that fsync fails).
# (LeakSanitizer cannot look at a traced program.)
start third env ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    strace -f -qq -o /dev/null -e trace=fsync -e inject=fsync:error=EIO -P "$data" \
    "$root/program/dravo" "$list"
# The list as loaded, unchanged.
keys ctrl+shift+s
keys_in '^Save$' Return
until_ok test "$(xdotool search --onlyvisible --name '^Save$' | wc -l)" -eq 2 ||
    fail "the panel did not ask to replace the file"
keys_in '^Save$' y
wait_window 'E1401 Alert' >/dev/null || fail "no notice of the failed sync"
answer_alerts save-02-folder-not-synced || fail "the notice does not go"
grep -q "saved '$list', but the new file is in place, but its folder could not be synced: Input/output error" \
    "$log" || fail "the save did not meet the failed folder sync"
# Not known to last, the save marked the list changed: the quit saves it
# once more, and tells again.
keys ctrl+q
wait_window 'E1401 Alert' >/dev/null || fail "no notice at the quit's save"
answer_alerts || fail "the quit's notice does not go"
wait_quit || fail "dravo did not quit after the notice"
same_file "$list" "$root/expected" "the file does not hold the list"
grep -q "   Modyfied:'Adressen'" "$log" || fail "the list counted as saved for sure"
[ "$(grep -c "^saved .*but its folder could not be synced" "$log")" -eq 2 ] || fail "not told at each save"

# --- 3. A card longer than a card holds is read as pieces; the window says
# so before the pieces are saved as cards.
list="$data/Lang"
python3 - "$list" <<'EOF' || fail "cannot write the long card"
import sys
card = b"".join(b"%05d;" % i for i in range(1200))  # 7200 bytes, no two pieces alike
open(sys.argv[1], "wb").write(b"\x01kurz\x02\x01" + card + b"\x02")
EOF
setfattr -n user.mime_type -v text/x-dv_data "$list"
cp -a "$list" "$root/long"
start fourth "$root/program/dravo" "$list"
# The notice has no title: the untitled window that was not there before.
untitled() { xdotool search --onlyvisible --name '^$' 2>/dev/null | sort; }
before=$(untitled)
notice_id() { comm -13 <(echo "$before") <(untitled) | head -1 | grep .; }
keys ctrl+shift+s
keys_in '^Save$' Return
keys_in '^Save$' y
until_ok notice_id || fail "no notice of the long card"
notice=$(notice_id)
sleep 0.3
shot_of save-03-long-card
same_file "$list" "$root/long" "the file was written before the user was told"
xdotool windowfocus --sync "$notice" 2>/dev/null
xdotool key Return
until_ok sh -c "! xdotool search --onlyvisible --name '^\$' | grep -qx '$notice'" ||
    fail "the long card's notice stayed"
until_ok sh -c "! cmp -s '$list' '$root/long'" || fail "the list was not saved after the notice"
python3 - "$list" "$root/long" <<'EOF' || fail "the pieces are not the long card"
import sys
new, old = (open(p, "rb").read() for p in sys.argv[1:])
assert new.count(b"\x01") == 3 and new.replace(b"\x01", b"") == old.replace(b"\x01", b""), new[:80]
EOF
keys ctrl+q
wait_quit || fail "dravo did not quit after the long card"

x11_stop
echo "save x11: ok, screenshots in $shots"
