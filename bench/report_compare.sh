#!/usr/bin/env bash
# Times an HTML report over the same cards against other tools, one run each:
#   dravo-cli report (the data file and a report writing one table row a card)
#   recfmt           (the cards as a rec file, the same row as its template)
#   mawk             (the cards one per line, printing the same row)
# All three outputs must be the same bytes.
# usage: report_compare.sh BIN_DIR [--check]
#   BIN_DIR holds dravo-cli and report_gendata; --check fails when the report
#   takes more than a quarter of recfmt's time.
set -euo pipefail

bin=${1:?usage: report_compare.sh BIN_DIR [--check]}
check=${2:-}
cards=${REPORT_BENCH_CARDS:-100000}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export DRAVO_PROGRAM_DIR=$work/program/
mkdir -p "$DRAVO_PROGRAM_DIR"

"$bin/report_gendata" "$work" "$cards"

# seconds taken by a command whose standard output goes to the file $1
timed() {
    local out=$1 start end
    shift
    start=$(date +%s%N)
    "$@" >"$out"
    end=$(date +%s%N)
    awk -v ns=$((end - start)) 'BEGIN { printf "%.3f", ns / 1e9 }'
}

# the page cache holds every input before the first run
cat "$work"/cards "$work"/cards.rec "$work"/cards.txt >/dev/null

dravo_t=$(timed "$work/dravo.html" "$bin/dravo-cli" report "$work/cards" "$work/report" \
    --cards all --stdout)
recfmt_t=$(timed "$work/recfmt.html" sh -c 'exec recfmt -f "$1" <"$2"' sh \
    "$work/row.tmpl" "$work/cards.rec")
mawk_t=$(timed "$work/mawk.html" mawk -f "$work/row.awk" "$work/cards.txt")

cmp "$work/dravo.html" "$work/recfmt.html"
cmp "$work/dravo.html" "$work/mawk.html"
rows=$(wc -l <"$work/dravo.html")
[ "$rows" -eq "$cards" ] || { echo "the report wrote $rows rows, not $cards" >&2; exit 1; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / (b > 0 ? b : 0.001) }'; }

printf '%-46s %8s %8s\n' "run ($cards cards, one HTML row each)" "seconds" "ratio"
printf '%-46s %8s %8s\n' "dravo-cli report --stdout" "$dravo_t" "1.00"
printf '%-46s %8s %8s\n' "recfmt -f row.tmpl < cards.rec" "$recfmt_t" "$(ratio "$recfmt_t" "$dravo_t")"
printf '%-46s %8s %8s\n' "mawk -f row.awk cards.txt" "$mawk_t" "$(ratio "$mawk_t" "$dravo_t")"
echo "(ratio: the peer's time over dravo-cli's; above 1 means dravo-cli is faster)"

if [ "$check" = "--check" ]; then
    awk -v d="$dravo_t" -v r="$recfmt_t" 'BEGIN { exit !(d * 4 <= r) }' ||
        { echo "the report takes more than a quarter of recfmt's time" >&2; exit 1; }
fi
