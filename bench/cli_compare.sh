#!/usr/bin/env bash
# Times dravo-cli's Unix-tool commands against the tools a user would reach
# for, on the same 1,000,000 cards (a data file with captions, and the same
# rows as tab-separated text for the peers), each command RUNS times,
# alternating with its peer; the median wall time counts:
#   sort --by City                      / LC_ALL=C sort -t<TAB> -k2,2 -s
#   sort --by City                      / mlr --tsv sort -f City (when installed)
#   count --by City                     / mawk counting the field
#   cards --format json                 / mlr --itsv --ojson cat (when installed)
#   cards --fields Name,City --format tsv / cut -f1,2
#   search 'Os*' --field City --count   / grep -c of the same pattern
# Each ratio (dravo-cli's time over the peer's) is printed with its goal and
# the run's own noise: half the spread of the ratios of the runs.
# usage: cli_compare.sh BIN_DIR [--check]
#   --check fails when a ratio misses its goal by more than the noise, or
#   when dravo-cli's output is not the peer's.
# CLI_BENCH_CARDS (1000000) and CLI_BENCH_RUNS (5) change the size and runs.
set -euo pipefail

usage="usage: cli_compare.sh BIN_DIR [--check]"
bin=${1:?$usage}
check=
[ "${2:-}" = --check ] && check=1
cards=${CLI_BENCH_CARDS:-1000000}
runs=${CLI_BENCH_RUNS:-5}
cli=$bin/dravo-cli
python=/usr/bin/python3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TMPDIR=$work

# Names, cities from a small set (as a count meets them), numbers, notes.
"$python" - "$work/rows.tsv" "$cards" <<'EOF'
import random, sys
rnd = random.Random(25)
cities = ["Oslo", "Lima", "München", "Bergen", "Osaka", "Quito", "Zürich", "Accra", "Dakar",
          "Hanoi", "Kyiv", "Riga"] + ["Town %d" % i for i in range(500)]
syllables = ["ka", "ro", "mi", "len", "tor", "as", "vi", "ne", "ul", "sch"]
with open(sys.argv[1], "w", encoding="utf-8", newline="") as out:
    out.write("Name\tCity\tNumber\tNote\n")
    for i in range(int(sys.argv[2])):
        name = "".join(rnd.choice(syllables) for _ in range(rnd.randint(2, 5))).title()
        out.write("%s %d\t%s\t%d\t%s\n" % (name, i, rnd.choice(cities), rnd.randint(0, 99999),
                                          "note " * rnd.randint(0, 6)))
EOF
"$cli" import-csv "$work/rows.tsv" "$work/List" --delimiter TAB >/dev/null
tail -n +2 "$work/rows.tsv" >"$work/body.tsv"
cat "$work/List" "$work/rows.tsv" "$work/body.tsv" >/dev/null
has_mlr=$(command -v mlr >/dev/null && echo 1 || true)

declare -A command=(
    [cli_sort]="'$cli' sort '$work/List' --by City --out '$work/Sorted'"
    [sort]="LC_ALL=C sort -t\$'\t' -k2,2 -s '$work/body.tsv'"
    [mlr_sort]="mlr --tsv sort -f City '$work/rows.tsv'"
    [cli_count]="'$cli' count '$work/List' --by City"
    [mawk]="mawk -F'\t' '{ n[\$2]++ } END { for (k in n) print k \"\t\" n[k] }' '$work/body.tsv'"
    [cli_json]="'$cli' cards '$work/List' --format json"
    [mlr_json]="mlr --itsv --ojson cat '$work/rows.tsv'"
    [cli_fields]="'$cli' cards '$work/List' --fields Name,City --format tsv --no-header"
    [cut]="cut -f1,2 '$work/body.tsv'"
    [cli_search]="'$cli' search '$work/List' 'Os*' --field City --count"
    [grep]="grep -c \$'^[^\t]*\tOs' '$work/body.tsv'"
)

declare -A times
timed() {
    local name=$1 start end
    [ "$name" = cli_sort ] && rm -f "$work/Sorted"
    start=${EPOCHREALTIME//[!0-9]/}
    eval "${command[$name]}" >"$work/$name.out" || [ "$name" = cli_search ]
    end=${EPOCHREALTIME//[!0-9]/}
    times[$name]="${times[$name]:-} $((end - start))"
}
group() {
    local run name
    for ((run = 0; run < runs; run++)); do
        for name in "$@"; do
            timed "$name"
        done
    done
}
group cli_sort sort ${has_mlr:+mlr_sort}
"$cli" cards "$work/Sorted" --format tsv --no-header >"$work/sorted.tsv"
group cli_count mawk
group cli_json ${has_mlr:+mlr_json}
group cli_fields cut
group cli_search grep

failed=0
same() { # what first second
    if ! cmp -s "$2" "$3"; then
        echo "$1: dravo-cli's output differs from the peer's" >&2
        failed=1
    fi
}
same "sort" "$work/sorted.tsv" "$work/sort.out"
same "count" <(sort "$work/cli_count.out") <(sort "$work/mawk.out")
same "fields" "$work/cli_fields.out" "$work/cut.out"
same "search" "$work/cli_search.out" "$work/grep.out"
if [ -n "$has_mlr" ]; then
    "$python" - "$work/cli_json.out" "$work/mlr_json.out" <<'EOF' || failed=1
import json, sys
mine, peer = (json.load(open(p, encoding="utf-8")) for p in sys.argv[1:3])
# miller reads numbers as numbers; dravo-cli's fields are text
peer = [{k: str(v) for k, v in o.items()} for o in peer]
if mine != peer:
    print("json: dravo-cli's objects differ from miller's", file=sys.stderr)
    sys.exit(1)
EOF
fi

report() {
    local title=$1 mine=$2 peer=$3 goal=${4:-}
    "$python" "$(dirname "$0")/ratio_report.py" 48 "$title" "${times[$mine]}" "${times[$peer]}" \
        "$goal" || failed=1
}

echo "$cards cards; $runs runs each, alternating; median milliseconds; ratio: the first over the second"
printf '%-48s %8s %8s %6s %6s\n' "" "first" "second" "ratio" "noise"
report "sort --by City / sort -t<TAB> -k2,2 -s (C)" cli_sort sort 0.5
[ -n "$has_mlr" ] && report "sort --by City / mlr sort -f" cli_sort mlr_sort
report "count --by City / mawk" cli_count mawk 0.5
[ -n "$has_mlr" ] && report "cards --format json / mlr --ojson cat" cli_json mlr_json 0.2
report "cards --fields Name,City / cut -f1,2" cli_fields cut 1
report "search --field City / grep -c" cli_search grep 1.5
[ -z "$check" ] && exit 0
exit $failed
