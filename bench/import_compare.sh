#!/usr/bin/env bash
# Times the imports against other readers of the same files, one run each:
#   a dBase table of 100,000 records: dravo-cli import-dbase, dbfdump, dbfread
#   a comma file of 1,000,000 lines:  dravo-cli import-text, sqlite3 .import
#   quoted CSV of 1,000,000 lines:    dravo-cli import-csv, sqlite3 .import, python3 csv
# usage: import_compare.sh BIN_DIR [--check]
#   BIN_DIR holds dravo-cli and import_gendata; --check fails when an import
#   is not the fastest.
set -euo pipefail

bin=${1:?usage: import_compare.sh BIN_DIR [--check]}
check=${2:-}
records=${IMPORT_BENCH_RECORDS:-100000}
lines=${IMPORT_BENCH_LINES:-1000000}
python=/usr/bin/python3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export DRAVO_PROGRAM_DIR=$work/program/
mkdir -p "$DRAVO_PROGRAM_DIR"

"$bin/import_gendata" dbf "$work/table.dbf" "$records"
"$bin/import_gendata" text "$work/lines.csv" "$lines"
"$bin/import_gendata" csv "$work/quoted.csv" "$lines"

# seconds taken by a command; its output goes to a file, as the imports write one
timed() {
    local out=$1 start end
    shift
    start=$(date +%s%N)
    "$@" >"$out"
    end=$(date +%s%N)
    awk -v ns=$((end - start)) 'BEGIN { printf "%.3f", ns / 1e9 }'
}

# drop the page cache's advantage for whoever comes first
cat "$work/table.dbf" "$work/lines.csv" "$work/quoted.csv" >/dev/null

dravo_dbf=$(timed "$work/dravo-dbf.out" "$bin/dravo-cli" import-dbase "$work/table.dbf" "$work/table-data")
dbfdump_t=$(timed "$work/dbfdump.out" dbfdump -m -r "$work/table.dbf")
dbfread_t=$(timed "$work/dbfread.out" "$python" -c 'import sys, dbfread
for record in dbfread.DBF(sys.argv[1], load=False):
    pass' "$work/table.dbf")

dravo_txt=$(timed "$work/dravo-text.out" "$bin/dravo-cli" import-text "$work/lines.csv" "$work/lines-data" \
    --card-end LF --field-end , --filter '"')
sqlite_t=$(timed "$work/sqlite.out" sqlite3 :memory: '.mode csv' ".import $work/lines.csv t" \
    'select count(*) from t;')

dravo_csv=$(timed "$work/dravo-csv.out" "$bin/dravo-cli" import-csv "$work/quoted.csv" "$work/quoted-data")
sqlite_csv=$(timed "$work/sqlite-csv.out" sqlite3 :memory: '.mode csv' ".import $work/quoted.csv t" \
    'select count(*) from t;')
python_csv=$(timed "$work/python-csv.out" "$python" -c 'import csv, sys
with open(sys.argv[1], newline="", encoding="utf-8") as f:
    rows = list(csv.reader(f))
print(len(rows) - 1)' "$work/quoted.csv")

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / (b > 0 ? b : 0.001) }'; }

printf '%-44s %8s %8s\n' "run" "seconds" "ratio"
printf '%-44s %8s %8s\n' "dravo-cli import-dbase ($records records)" "$dravo_dbf" "1.00"
printf '%-44s %8s %8s\n' "dbfdump -m -r" "$dbfdump_t" "$(ratio "$dbfdump_t" "$dravo_dbf")"
printf '%-44s %8s %8s\n' "python3 dbfread" "$dbfread_t" "$(ratio "$dbfread_t" "$dravo_dbf")"
printf '%-44s %8s %8s\n' "dravo-cli import-text ($lines lines)" "$dravo_txt" "1.00"
printf '%-44s %8s %8s\n' "sqlite3 .import (in memory)" "$sqlite_t" "$(ratio "$sqlite_t" "$dravo_txt")"
printf '%-44s %8s %8s\n' "dravo-cli import-csv ($lines quoted lines)" "$dravo_csv" "1.00"
printf '%-44s %8s %8s\n' "sqlite3 .import (in memory)" "$sqlite_csv" "$(ratio "$sqlite_csv" "$dravo_csv")"
printf '%-44s %8s %8s\n' "python3 csv (all rows in a list)" "$python_csv" "$(ratio "$python_csv" "$dravo_csv")"
echo "(ratio: the peer's time over dravo-cli's; above 1 means dravo-cli is faster)"
echo "import-csv takes $(ratio "$dravo_csv" "$sqlite_csv") x sqlite3's time (goal: at most 0.3)"

if [ "$check" = "--check" ]; then
    awk -v d="$dravo_dbf" -v a="$dbfdump_t" -v b="$dbfread_t" -v t="$dravo_txt" -v s="$sqlite_t" \
        -v c="$dravo_csv" -v q="$sqlite_csv" -v p="$python_csv" \
        'BEGIN { exit !(d < a && d < b && t < s && c < q && c < p) }' || { echo "an import is not the fastest" >&2; exit 1; }
fi
