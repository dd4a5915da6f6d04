#!/usr/bin/env bash
# Times the imports against other readers of the same files, each command
# RUNS times, alternating with its peers; the median wall time counts:
#   a dBase table of 100,000 records: dravo-cli import-dbase, dbfread (dbfdump)
#   a comma file of 1,000,000 lines:  dravo-cli import-text, sqlite3 .import,
#                                     and the disk's pace: cp of the file and
#                                     sync of the copy
#   quoted CSV of 1,000,000 lines:    dravo-cli import-csv, sqlite3 .import, python3 csv
# Each import's ratio (its time over the first peer's) is printed with its
# goal and the run's own noise: half the spread of the ratios of adjacent
# runs.
# usage: import_compare.sh BIN_DIR [--check] [--base OLD_BIN_DIR]
#   BIN_DIR holds dravo-cli and import_gendata.
#   --check fails when a ratio misses its goal by more than the noise, or
#   when an import's data file is not the bytes it has always been (known
#   for the default sizes).
#   --base times the dravo-cli of OLD_BIN_DIR too, alternating with the
#   others, and its data files must be the same bytes.
# IMPORT_BENCH_RECORDS, IMPORT_BENCH_LINES and IMPORT_BENCH_RUNS (5) change
# the sizes and the runs.
set -euo pipefail

usage="usage: import_compare.sh BIN_DIR [--check] [--base OLD_BIN_DIR]"
. "$(dirname "$0")/compare_args.sh" "$@"
records=${IMPORT_BENCH_RECORDS:-100000}
lines=${IMPORT_BENCH_LINES:-1000000}
runs=${IMPORT_BENCH_RUNS:-5}
python=/usr/bin/python3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export DRAVO_PROGRAM_DIR=$work/program/
mkdir -p "$DRAVO_PROGRAM_DIR"

"$bin/import_gendata" dbf "$work/table.dbf" "$records"
"$bin/import_gendata" text "$work/lines.csv" "$lines"
"$bin/import_gendata" csv "$work/quoted.csv" "$lines"

# drop the page cache's advantage for whoever comes first
cat "$work/table.dbf" "$work/lines.csv" "$work/quoted.csv" >/dev/null

# Commands by name; their output goes to a file, as the imports write one.
declare -A command
cli_dbf() { "$1/dravo-cli" import-dbase "$work/table.dbf" "$2"; }
cli_text() { "$1/dravo-cli" import-text "$work/lines.csv" "$2" --card-end LF --field-end , --filter '"'; }
cli_csv() { "$1/dravo-cli" import-csv "$work/quoted.csv" "$2"; }
command[dbfread]="$python -c 'import sys, dbfread
for record in dbfread.DBF(sys.argv[1], load=False):
    pass' $work/table.dbf"
command[dbfdump]="dbfdump -m -r $work/table.dbf"
command[sqlite]="sqlite3 :memory: '.mode csv' '.import $work/lines.csv t' 'select count(*) from t;'"
command[copy]="cp '$work/lines.csv' '$work/lines-copy' && sync '$work/lines-copy'"
command[sqlite_csv]="sqlite3 :memory: '.mode csv' '.import $work/quoted.csv t' 'select count(*) from t;'"
command[python_csv]="$python -c 'import csv, sys
with open(sys.argv[1], newline=\"\", encoding=\"utf-8\") as f:
    rows = list(csv.reader(f))
print(len(rows) - 1)' $work/quoted.csv"

# milliseconds taken by one run of a named command
declare -A times
declare -A written=([dravo_dbf]=table-data [dravo_text]=lines-data [dravo_csv]=quoted-data
    [copy]=lines-copy
    [base_dbf]=table-base [base_text]=lines-base [base_csv]=quoted-base)
timed() {
    local name=$1 start end
    # each run writes new files, as an import into the program does; the last
    # run's go first, untimed (replacing them would time the freeing of blocks)
    rm -f "$work/$name.out" ${written[$name]:+"$work/${written[$name]}"}
    # the shell's own clock: a date process would be timed with the command
    start=${EPOCHREALTIME//[!0-9]/}
    case $name in
    dravo_dbf) cli_dbf "$bin" "$work/table-data" >"$work/$name.out" ;;
    dravo_text) cli_text "$bin" "$work/lines-data" >"$work/$name.out" ;;
    dravo_csv) cli_csv "$bin" "$work/quoted-data" >"$work/$name.out" ;;
    base_dbf) cli_dbf "$base" "$work/table-base" >"$work/$name.out" ;;
    base_text) cli_text "$base" "$work/lines-base" >"$work/$name.out" ;;
    base_csv) cli_csv "$base" "$work/quoted-base" >"$work/$name.out" ;;
    *) eval "${command[$name]}" >"$work/$name.out" ;;
    esac
    end=${EPOCHREALTIME//[!0-9]/}
    times[$name]="${times[$name]:-} $((end - start))"
}

# one group of commands, run after run in turn
group() {
    local run name
    for ((run = 0; run < runs; run++)); do
        for name in "$@"; do
            timed "$name"
        done
    done
}

with_base() { [ -n "$base" ] && echo "$1"; }
has_dbfdump=$(command -v dbfdump >/dev/null && echo dbfdump || true)
group dravo_dbf dbfread $has_dbfdump $(with_base base_dbf)
group dravo_text sqlite copy $(with_base base_text)
group dravo_csv sqlite_csv python_csv $(with_base base_csv)

failed=0
# The data files are what they have always been: the first bytes of these
# imports at the default sizes, before any change to their speed.
declare -A known=(
    [table-data]=54f107c0ceebc4bd03f8d3d49c9d67b238e9bb120821ac9e950af72ce66bac74
    [lines-data]=dbcf1aab9db5124e5d6eee27d5461a67cbdf7819d284bc104d4af5a550f12d44
    [quoted-data]=9dba13fe8142f697a202b95ad5b68d3d67a7ef1fa1b8d32093b9061ec0588a47
)
if [ -n "$check" ] && [ "$records" = 100000 ] && [ "$lines" = 1000000 ]; then
    for file in table-data lines-data quoted-data; do
        sum=$(sha256sum "$work/$file" | cut -d' ' -f1)
        if [ "$sum" != "${known[$file]}" ]; then
            echo "the bytes of $file changed: $sum" >&2
            failed=1
        fi
    done
elif [ -n "$check" ]; then
    echo "(the data files are checked only at the default sizes)"
fi
if [ -n "$base" ]; then
    for pair in table-data:table-base lines-data:lines-base quoted-data:quoted-base; do
        cmp "$work/${pair%%:*}" "$work/${pair##*:}" || failed=1
    done
fi

# median, ratio of medians and noise from the times of two commands
report() {
    local title=$1 mine=$2 peer=$3 goal=${4:-}
    "$python" "$(dirname "$0")/ratio_report.py" 44 "$title" "${times[$mine]}" "${times[$peer]}" \
        "$goal" || failed=1
}

echo "$runs runs each, alternating; median milliseconds; ratio: the first over the second"
printf '%-44s %8s %8s %6s %6s\n' "" "first" "second" "ratio" "noise"
report "import-dbase ($records records) / dbfread" dravo_dbf dbfread 0.1
[ -n "$has_dbfdump" ] && report "import-dbase / dbfdump -m -r" dravo_dbf dbfdump
report "import-text ($lines lines) / sqlite3 .import" dravo_text sqlite 0.15
report "import-text / cp + sync of the same bytes" dravo_text copy 1.3
report "import-csv ($lines lines) / sqlite3 .import" dravo_csv sqlite_csv 0.15
report "import-csv / python3 csv" dravo_csv python_csv
if [ -n "$base" ]; then
    report "import-dbase: this build / the old" dravo_dbf base_dbf
    report "import-text: this build / the old" dravo_text base_text
    report "import-csv: this build / the old" dravo_csv base_csv
    report "old import-dbase / dbfread" base_dbf dbfread
    report "old import-text / sqlite3 .import" base_text sqlite
    report "old import-text / cp + sync" base_text copy
    report "old import-csv / sqlite3 .import" base_csv sqlite_csv
fi
[ -z "$check" ] && exit 0
exit $failed
