#!/usr/bin/env bash
# Starts the real dravo twice in temporary folders: each start exits 0 and
# the program folder gets its _DATA and _RESULTS, the user's MIME database
# the two file types.
set -u
dravo=$1
root=$2
fail() {
    echo "dravo smoke: $*" >&2
    exit 1
}
rm -rf "$root"
mkdir -p "$root"/program "$root"/data "$root"/config "$root"/home "$root"/run || fail "no temp folders"
chmod 700 "$root/run"
export DRAVO_PROGRAM_DIR="$root/program/" XDG_DATA_HOME="$root/data" \
    XDG_CONFIG_HOME="$root/config" HOME="$root/home" XDG_RUNTIME_DIR="$root/run" \
    XDG_DATA_DIRS="$root/sysdata" QT_QPA_PLATFORM=offscreen
for start in first second; do
    out=$(timeout 60 "$dravo" 2>&1)
    rc=$?
    printf '%s\n' "$out"
    [ "$rc" -eq 0 ] || fail "$start start exited $rc"
    grep -q "ready" <<<"$out" || fail "$start start did not say it was ready"
done
[ -d "$root/program/_DATA" ] || fail "no _DATA"
[ -d "$root/program/_RESULTS" ] || fail "no _RESULTS"
grep -rqs "text/x-dv_data" "$root/data/mime" || fail "data file type not installed"
grep -rqs "text/x-dv_report" "$root/data/mime" || fail "report file type not installed"
# Files on the command line reach the application object: a data file is
# taken (and, with no main window yet, its load text has nowhere to go), a
# file of another type is ignored.
data="$root/home/Adressen"
plain="$root/home/notes.txt"
printf '\001Ada\002Lovelace\002' >"$data"
printf 'text\n' >"$plain"
if setfattr -n user.mime_type -v text/x-dv_data "$data" 2>/dev/null; then
    out=$(timeout 60 "$dravo" "$data" "$plain" 2>&1)
    rc=$?
    printf '%s\n' "$out"
    [ "$rc" -eq 0 ] || fail "start with files exited $rc"
    taken=$(grep -c "can't send Message to Win" <<<"$out")
    [ "$taken" -eq 1 ] || fail "expected the data file alone to be taken, got $taken"
else
    echo "dravo smoke: no user attributes here, files on the command line not checked"
fi
echo "dravo smoke: ok"
