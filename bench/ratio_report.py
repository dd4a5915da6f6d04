#!/usr/bin/env python3
"""One row of a comparison: the median of each side's times (microseconds,
blank-separated), the ratio of the medians, the noise (half the spread of
the paired ratios) and, with a goal, the verdict; exit 1 when it is missed.

  ratio_report.py WIDTH TITLE MINE PEER [GOAL]
"""
import statistics
import sys

width, title, mine, peer = int(sys.argv[1]), sys.argv[2], sys.argv[3].split(), sys.argv[4].split()
goal = sys.argv[5] if len(sys.argv) > 5 else ""
mine = [int(t) / 1000 for t in mine]
peer = [int(t) / 1000 for t in peer]
ratio = statistics.median(mine) / statistics.median(peer)
pairs = [a / b for a, b in zip(mine, peer)]
noise = (max(pairs) - min(pairs)) / 2
line = f"{title:{width}} {statistics.median(mine):8.1f} {statistics.median(peer):8.1f} {ratio:6.3f} {noise:6.3f}"
if goal:
    state = "ok" if ratio <= float(goal) else "ok within noise" if ratio <= float(goal) + noise else "MISSED"
    print(f"{line}  goal <= {goal}: {state}")
    sys.exit(1 if state == "MISSED" else 0)
print(line)
