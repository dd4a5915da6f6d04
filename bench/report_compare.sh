#!/usr/bin/env bash
# Times an HTML report over the same cards against other tools, on two sets
# of cards from report_gendata: four short fields a card, and twelve fields
# of other lengths ("wide"):
#   dravo-cli report (the data file and a report writing one table row a card)
#   mawk             (the cards one per line, printing the same row)
#   recfmt           (the cards as a rec file, the same row as its template;
#                     once, for reading: it is far slower)
# All outputs must be the same bytes. dravo-cli and mawk run RUNS times each,
# alternating; the median wall time counts. The ratio is dravo-cli's time
# over mawk's, the goal at most 1.2; the run's noise is half the spread of
# the ratios of adjacent runs.
# usage: report_compare.sh BIN_DIR [--check] [--base OLD_BIN_DIR]
#   BIN_DIR holds dravo-cli and report_gendata; --check fails when a ratio
#   misses its goal by more than the noise (the byte check always counts).
#   --base times the dravo-cli of OLD_BIN_DIR too, alternating with the
#   others; its results must be the same bytes.
#   REPORT_BENCH_CARDS (100000) and REPORT_BENCH_RUNS (7) set the size.
set -euo pipefail

usage="usage: report_compare.sh BIN_DIR [--check] [--base OLD_BIN_DIR]"
. "$(dirname "$0")/compare_args.sh" "$@"
cards=${REPORT_BENCH_CARDS:-100000}
runs=${REPORT_BENCH_RUNS:-7}
goal=1.2
python=/usr/bin/python3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export DRAVO_PROGRAM_DIR=$work/program/
mkdir -p "$DRAVO_PROGRAM_DIR"

# microseconds taken by a command whose standard output goes to the file $1
timed() {
    local out=$1 start end
    shift
    # the shell's own clock: a date process would be timed with the command
    start=${EPOCHREALTIME//[!0-9]/}
    "$@" >"$out"
    end=${EPOCHREALTIME//[!0-9]/}
    echo $((end - start))
}

failed=0
echo "$cards cards, one HTML row each; $runs runs each, alternating; median milliseconds"
printf '%-44s %8s %8s %6s %6s\n' "" "first" "second" "ratio" "noise"
for kind in short wide; do
    dir=$work/$kind
    mkdir -p "$dir"
    if [ "$kind" = wide ]; then
        "$bin/report_gendata" "$dir" "$cards" wide
    else
        "$bin/report_gendata" "$dir" "$cards"
    fi
    # the page cache holds every input before the first run
    cat "$dir"/cards "$dir"/cards.rec "$dir"/cards.txt >/dev/null

    dravo=("$bin/dravo-cli" report "$dir/cards" "$dir/report" --cards all --stdout)
    awk_run=(mawk -f "$dir/row.awk" "$dir/cards.txt")
    dravo_us=()
    mawk_us=()
    base_us=()
    for ((i = 0; i < runs; i++)); do
        dravo_us+=("$(timed "$dir/dravo.html" "${dravo[@]}")")
        mawk_us+=("$(timed "$dir/mawk.html" "${awk_run[@]}")")
        if [ -n "$base" ]; then
            base_us+=("$(timed "$dir/base.html" "$base/dravo-cli" "${dravo[@]:1}")")
        fi
    done
    cmp "$dir/dravo.html" "$dir/mawk.html"
    [ -n "$base" ] && cmp "$dir/dravo.html" "$dir/base.html"
    rows=$(wc -l <"$dir/dravo.html")
    [ "$rows" -eq "$cards" ] || {
        echo "the report wrote $rows rows, not $cards" >&2
        exit 1
    }
    fields=$(head -c 2000 "$dir/cards.txt" | head -1 | tr -cd '\002' | wc -c)
    "$python" "$(dirname "$0")/ratio_report.py" 44 "report ($fields fields a card) / mawk" \
        "${dravo_us[*]}" "${mawk_us[*]}" "$goal" || failed=1
    if [ -n "$base" ]; then
        "$python" "$(dirname "$0")/ratio_report.py" 44 "  this build / the old" \
            "${dravo_us[*]}" "${base_us[*]}"
        "$python" "$(dirname "$0")/ratio_report.py" 44 "  the old / mawk" \
            "${base_us[*]}" "${mawk_us[*]}"
    fi
    if command -v recfmt >/dev/null; then
        recfmt_us=$(timed "$dir/recfmt.html" sh -c 'exec recfmt -f "$1" <"$2"' sh \
            "$dir/row.tmpl" "$dir/cards.rec")
        cmp "$dir/dravo.html" "$dir/recfmt.html"
        printf '  %-42s %8s   (one run)\n' "recfmt -f row.tmpl < cards.rec" \
            "$(awk -v us="$recfmt_us" 'BEGIN { printf "%.1f", us / 1e3 }')"
    fi
    echo "  \$ ${dravo[*]}"
    echo "  \$ ${awk_run[*]}"
done
echo "(ratio: the first's time over the second's; below 1 means the first is faster)"

if [ -n "$check" ] && [ "$failed" = 1 ]; then
    echo "a report misses its goal beyond the run's noise" >&2
    exit 1
fi
exit 0
