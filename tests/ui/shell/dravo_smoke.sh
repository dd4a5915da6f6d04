#!/usr/bin/env bash
# Starts the real dravo (offscreen) in temporary folders: it comes up, makes
# _DATA and _RESULTS and the two file types, and opens a data file given on
# the command line while a file of another type is not loaded as a list
# (the window offers it to the importer). The program is
# then stopped; quitting through the window is the X test's matter.
set -u
dravo=$1
root=$2
fail() {
    echo "dravo smoke: $*" >&2
    [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null
    exit 1
}
rm -rf "$root"
mkdir -p "$root"/program "$root"/data "$root"/config "$root"/home "$root"/run || fail "no temp folders"
chmod 700 "$root/run"
export DRAVO_PROGRAM_DIR="$root/program/" XDG_DATA_HOME="$root/data" \
    XDG_CONFIG_HOME="$root/config" HOME="$root/home" XDG_RUNTIME_DIR="$root/run" \
    XDG_DATA_DIRS="$root/sysdata" QT_QPA_PLATFORM=offscreen

# Waits until the log holds the text (at most 20 s).
wait_for() {
    for _ in $(seq 200); do
        grep -qF -- "$2" "$1" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}

"$dravo" --version | grep -q '^dravo [0-9]' || fail "--version printed no version"
"$dravo" --help | grep -q '_DATA' || fail "--help does not say where the files live"

data="$root/home/Adressen"
plain="$root/home/notes.txt"
printf '\001Ada\002Lovelace\002' >"$data"
printf 'text\n' >"$plain"
args=()
if setfattr -n user.mime_type -v text/x-dv_data "$data" 2>/dev/null; then
    args=("$data" "$plain")
else
    echo "dravo smoke: no user attributes here, files on the command line not checked"
fi
log="$root/out.txt"
"$dravo" "${args[@]}" >"$log" 2>&1 &
pid=$!
wait_for "$log" "ready" || fail "dravo did not say it was ready"
if [ ${#args[@]} -gt 0 ]; then
    wait_for "$log" "F2R-Destr:'$data'" || fail "the data file was not loaded"
    sleep 0.5
    # Every list enters with a report of its own: the text file has none.
    [ -f "$root/program/_DATA/Adressen-report" ] || fail "the data file's list has no report"
    [ -e "$root/program/_DATA/notes.txt-report" ] && fail "the plain text file was loaded as a list"
fi
kill -0 "$pid" 2>/dev/null || fail "dravo ended on its own"
kill "$pid"
wait "$pid" 2>/dev/null
cat "$log"
[ -d "$root/program/_DATA" ] || fail "no _DATA"
[ -d "$root/program/_RESULTS" ] || fail "no _RESULTS"
grep -rqs "text/x-dv_data" "$root/data/mime" || fail "data file type not installed"
grep -rqs "text/x-dv_report" "$root/data/mime" || fail "report file type not installed"
echo "dravo smoke: ok"
