#!/usr/bin/env bash
# Times an HTML report over the same cards against other tools:
#   dravo-cli report (the data file and a report writing one table row a card)
#   mawk             (the cards one per line, printing the same row)
#   recfmt           (the cards as a rec file, the same row as its template;
#                     once, for reading: it is far slower)
# All outputs must be the same bytes. dravo-cli and mawk run RUNS times each,
# alternating; the median wall time counts. The ratio is dravo-cli's time
# over mawk's, the goal at most 2; the run's noise is half the spread of the
# ratios of adjacent runs.
# usage: report_compare.sh BIN_DIR [--check]
#   BIN_DIR holds dravo-cli and report_gendata; --check fails when the ratio
#   misses its goal by more than the noise (the byte check always counts).
#   REPORT_BENCH_CARDS (100000) and REPORT_BENCH_RUNS (7) set the size.
set -euo pipefail

bin=${1:?usage: report_compare.sh BIN_DIR [--check]}
check=${2:-}
cards=${REPORT_BENCH_CARDS:-100000}
runs=${REPORT_BENCH_RUNS:-7}
goal=2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export DRAVO_PROGRAM_DIR=$work/program/
mkdir -p "$DRAVO_PROGRAM_DIR"

"$bin/report_gendata" "$work" "$cards"

# nanoseconds taken by a command whose standard output goes to the file $1
timed() {
    local out=$1 start end
    shift
    # the shell's own clock: a date process would be timed with the command
    start=${EPOCHREALTIME//[!0-9]/}
    "$@" >"$out"
    end=${EPOCHREALTIME//[!0-9]/}
    echo $(((end - start) * 1000))
}

# the page cache holds every input before the first run
cat "$work"/cards "$work"/cards.rec "$work"/cards.txt >/dev/null

dravo=("$bin/dravo-cli" report "$work/cards" "$work/report" --cards all --stdout)
awk_run=(mawk -f "$work/row.awk" "$work/cards.txt")
dravo_ns=()
mawk_ns=()
for ((i = 0; i < runs; i++)); do
    dravo_ns+=("$(timed "$work/dravo.html" "${dravo[@]}")")
    mawk_ns+=("$(timed "$work/mawk.html" "${awk_run[@]}")")
done
recfmt_ns=$(timed "$work/recfmt.html" sh -c 'exec recfmt -f "$1" <"$2"' sh \
    "$work/row.tmpl" "$work/cards.rec")

cmp "$work/dravo.html" "$work/mawk.html"
cmp "$work/dravo.html" "$work/recfmt.html"
rows=$(wc -l <"$work/dravo.html")
[ "$rows" -eq "$cards" ] || { echo "the report wrote $rows rows, not $cards" >&2; exit 1; }

# median ms, ratio, noise and verdict from the paired times
read -r dravo_ms mawk_ms ratio noise verdict < <(
    awk -v d="${dravo_ns[*]}" -v m="${mawk_ns[*]}" -v goal="$goal" '
    function median(a, n,    i, j, t) {
        for (i = 2; i <= n; i++)
            for (j = i; j > 1 && a[j - 1] > a[j]; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
        return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    }
    BEGIN {
        n = split(d, dt, " "); split(m, mt, " ")
        lo = 1e9; hi = 0
        for (i = 1; i <= n; i++) {
            r = dt[i] / (mt[i] > 0 ? mt[i] : 1)
            if (r < lo) lo = r
            if (r > hi) hi = r
        }
        dm = median(dt, n); mm = median(mt, n)
        ratio = dm / (mm > 0 ? mm : 1); noise = (hi - lo) / 2
        verdict = ratio <= goal ? "ok" : ratio <= goal + noise ? "ok-within-noise" : "MISSED"
        printf "%.1f %.1f %.2f %.2f %s\n", dm / 1e6, mm / 1e6, ratio, noise, verdict
    }')

printf '%s cards, one HTML row each; %s runs each, alternating, median wall time\n' \
    "$cards" "$runs"
printf '  %-44s %9s ms   $ %s\n' "dravo-cli report --stdout" "$dravo_ms" "${dravo[*]}"
printf '  %-44s %9s ms   $ %s\n' "mawk -f row.awk cards.txt" "$mawk_ms" "${awk_run[*]}"
printf '  %-44s %9s ms   (one run)\n' "recfmt -f row.tmpl < cards.rec" \
    "$(awk -v ns="$recfmt_ns" 'BEGIN { printf "%.1f", ns / 1e6 }')"
printf 'report %s cards (HTML) vs mawk: ratio %s, goal <= %s, noise +-%s: %s\n' \
    "$cards" "$ratio" "$goal" "$noise" "$verdict"
echo "(ratio: dravo-cli's time over mawk's; below 1 means dravo-cli is faster)"

if [ "$check" = "--check" ] && [ "$verdict" = "MISSED" ]; then
    echo "the report misses its goal beyond the run's noise" >&2
    exit 1
fi
