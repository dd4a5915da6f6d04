#!/usr/bin/env bash
# Nothing a user does is lost, in the real dravo under a real X server with
# real keys and clicks:
# 1. A list renamed to the name of another list's data file is refused, and
#    that file stays as it was.
# 2. Delete Equals on 203 cards, Ctrl+Z: the 203 cards again (the same bytes
#    when saved); Ctrl+Shift+Z: removed again; Tag All, Ctrl+Z; a card edited
#    in the card editor, Ctrl+Z in the main window: the old text; Close of
#    the changed list: Cancel keeps it, " Outch " closes it, Ctrl+Z brings it
#    back; quit.
# 3. The next start: "Earlier versions…" lists the kept version, and putting
#    it back gives the original file byte for byte with its attributes.
set -u
dravo=$1
cli=$2
root=$3
shots=$4
x11_name="undo x11"
x11_tools="python3"
here=$(dirname "$0")
. "$here/../../support/x11_session.sh"

data="$root/program/_DATA"
list="$data/Karten"
keys() {
    xdotool mousemove --window "$wid" 300 100
    xdotool windowfocus --sync "$wid" 2>/dev/null
    xdotool key --delay 60 "$@"
    sleep 0.5
}
shot() { timeout 20 import -window "$wid" "$shots/undo-$1.png" || fail "no screenshot $1"; }
gone() { ! xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
said() { until_ok grep -qF "$1" "$log" || fail "the program did not say '$1'"; }
# The list of loaded lists: a click there takes the focus out of the text
# fields, so that Ctrl+Z and Ctrl+Shift+Z reach the window's Edit menu.
to_lists() { click_in "$wid" 30 34; }
start() {
    log="$root/$1.txt"
    shift
    "$root/program/dravo" "$@" >"$log" 2>&1 &
    app=$!
    until_ok main_id || fail "no main window ($log)"
    wid=$(main_id)
    [ $# -eq 0 ] || until_ok grep -q "F2R-Destr:'$1'" "$log" || fail "$1 was not loaded"
    answer_alerts || fail "alerts at the start do not go"
}
same_file() { cmp -s "$1" "$2" || fail "$3"; }

mkdir -p "$data"
# 203 cards, 50 of them copies of earlier ones; "v" starts each.
python3 - "$list" <<'PY' || fail "cannot write the list"
import sys
cards = [b"v%d\x02Name %d\x02" % (i, i) for i in range(153)]
cards += [cards[(i * 7) % 153] for i in range(50)]
open(sys.argv[1], "wb").write(b"".join(b"\x01" + c for c in cards))
PY
setfattr -n user.mime_type -v text/x-dv_data "$list" || fail "no user attributes here"
setfattr -n user.note -v "kept with the file" "$list"
cp -a "$list" "$root/original"
printf '\001a\002\001b\002' >"$data/klein"
setfattr -n user.mime_type -v text/x-dv_data "$data/klein"
printf '\001victim card\002' >"$data/victim"
setfattr -n user.mime_type -v text/x-dv_data "$data/victim"
cp -a "$data/victim" "$root/victim"

# --- 1. Rename onto another list's data file.
start first "$data/klein"
click_in "$wid" 200 36 # "Infos/Button-Style"
shot 01-info-page
click_in "$wid" 450 61 # the name field
xdotool key --delay 60 ctrl+a
xdotool type --delay 60 victim
xdotool key Return
sleep 0.5
shot 02-rename-refused
click_in "$wid" 113 36 # "Tabelle"

keys ctrl+q
answer_alerts || fail "alerts at the quit do not go"
wait_quit || fail "dravo did not quit at the first start"
same_file "$data/victim" "$root/victim" "the victim file was changed"
grep -q " NoModyfied:'klein'" "$log" || fail "the refused rename changed the list"

# --- 2. Undo and redo.
start second "$list"
cards() { "$cli" info "$list" | sed -n 's/^cards: //p'; }
# Saves the list with "Save..." under its own name (the panel asks before
# it replaces the file: yes).
save() {
    keys ctrl+shift+s
    local panel
    panel=$(xdotool search --onlyvisible --name '^Save$' | tail -1)
    until_ok xdotool search --onlyvisible --name '^Save$' || fail "no save panel"
    sleep 0.3
    panel=$(xdotool search --onlyvisible --name '^Save$' | tail -1)
    xdotool windowfocus --sync "$panel"
    xdotool key Return
    until_ok test "$(xdotool search --onlyvisible --name '^Save$' | wc -l)" -eq 2 ||
        fail "the panel did not ask to replace the file"
    sleep 0.3
    xdotool windowfocus --sync "$(xdotool search --onlyvisible --name '^Save$' | tail -1)"
    xdotool key y
    until_ok gone '^Save$' || fail "the save panel stayed"
    sleep 0.5
}
keys ctrl+equal
answer_alerts 03-delete-equals || fail "the Delete Equals alert does not go"
to_lists
keys ctrl+z
said " Undone: Delete Equals"
shot 04-delete-equals-undone
save
same_file "$list" "$root/original" "the undone Delete Equals did not give the 203 cards back"
[ "$(cards)" = 203 ] || fail "the list has $(cards) cards, not 203"
to_lists
keys ctrl+shift+z
said " Redone: Delete Equals"

# Tag All from the tag menu, then Ctrl+Z.
click_in "$wid" 348 58
xdotool key --delay 80 Down Down Down Down Down Return
sleep 0.5
shot 05-tag-all
to_lists
keys ctrl+z
said " Undone: Tag All"

# The card editor on the first line of the table: " Nord" at the end of its
# first cell; closed, the card is written back; Ctrl+Z takes it back.
click_in "$wid" 220 58
xdotool key Return
sleep 0.5
click_in "$wid" 120 84
click_in "$wid" 408 58
until_ok window_named '^Karten$' || fail "Edit opened no editor"
editor=$(window_named '^Karten$')
xdotool windowraise "$editor"
sleep 1
click_in "$editor" 330 15
xdotool type --delay 40 " Nord"
sleep 0.3
timeout 20 import -window "$editor" "$shots/undo-06-editor.png"
python3 "$here/../editor/x_close_window.py" "$editor" || fail "could not ask the editor to close"
until_ok gone '^Karten$' || fail "the editor did not close"
to_lists
keys ctrl+z
said " Undone: Card Change"

# Close: the question, Enter cancels; again, " Outch " (two buttons back)
# closes; Ctrl+Z brings the list back.
keys ctrl+shift+c
until_ok window_named 'E1401 Alert' || fail "Close of the changed list did not ask"
sleep 0.3
timeout 20 import -window root "$shots/undo-07-close-question.png"
xdotool windowfocus --sync "$(window_named 'E1401 Alert')"
xdotool key Return
until_ok gone 'E1401 Alert' || fail "Enter did not answer the question"
keys ctrl+shift+c
until_ok window_named 'E1401 Alert' || fail "the second Close did not ask"
sleep 0.3
xdotool windowfocus --sync "$(window_named 'E1401 Alert')"
xdotool key --delay 100 shift+Tab shift+Tab space
until_ok gone 'E1401 Alert' || fail "Outch did not answer the question"
sleep 0.5
shot 08-closed
to_lists
keys ctrl+z
said " Undone: Close"
# The list's report page looks for its report once the list is back.
answer_alerts || fail "alerts after the undone Close do not go"
shot 09-close-undone
keys ctrl+q
answer_alerts || fail "alerts at the quit do not go"
wait_quit || fail "dravo did not quit at the second start"
grep -q "   Modyfied:'Karten'" "$log" || fail "the list brought back was not saved at the quit"
[ "$(cards)" = 153 ] || fail "the quit saved $(cards) cards, not the 153 left by the redone Delete Equals"
[ "$("$cli" search "$list" '*Nord*' --count)" = 0 ] || fail "the undone card change was saved"

# --- 3. Earlier versions.
start third "$list"
# "Edit", then "Earlier versions…" (below Undo, Redo and the separator).
click_in "$wid" 86 8
xdotool key --delay 100 Down Down Down Return
sleep 0.8
timeout 20 import -window root "$shots/undo-10-versions.png"
xdotool key --delay 100 Down Return
said " Restored version 1: 203 cards"
shot 11-restored
same_file "$list" "$root/original" "the restored file is not the original"
[ "$(getfattr --only-values -n user.note "$list")" = "kept with the file" ] ||
    fail "the restored file lost its attribute"
# dravo-cli of the same program folder sees the same versions.
DRAVO_PROGRAM_DIR="$root/program/" "$cli" versions "$list" >"$root/versions" ||
    fail "dravo-cli versions failed"
[ "$(wc -l <"$root/versions")" = 2 ] || fail "not two versions: $(cat "$root/versions")"
keys ctrl+q
answer_alerts || fail "alerts at the quit do not go"
wait_quit || fail "dravo did not quit at the third start"
same_file "$list" "$root/original" "the quit after the restore changed the file"
x11_stop
echo "undo x11: ok, screenshots in $shots"
