#!/usr/bin/env bash
# Times a report job run in the report selector window against dravo-cli
# report on the same cards, in one run (bench/selector_bench.cpp).
# usage: selector_compare.sh BIN_DIR
#   SELECTOR_BENCH_CARDS cards (default 1,000,000), SELECTOR_BENCH_RUNS runs
#   of each, alternating (default 5)
set -euo pipefail

bin=${1:?usage: selector_compare.sh BIN_DIR}
cards=${SELECTOR_BENCH_CARDS:-1000000}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export DRAVO_PROGRAM_DIR=$work/program/
export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
mkdir -p "$DRAVO_PROGRAM_DIR"

"$bin/report_gendata" "$work" "$cards"
"$bin/selector_bench" "$work"
