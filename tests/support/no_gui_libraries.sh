#!/usr/bin/env bash
# The programs run on the layer's core: no Qt Gui or Widgets library is
# loaded, so they start without a display and without the GUI's cost.
# Usage: no_gui_libraries.sh PROGRAM...
set -u
[ $# -gt 0 ] || { echo "usage: $0 PROGRAM..." >&2; exit 2; }
status=0
sawQt=0
for program in "$@"; do
    libs=$(ldd "$program") || { echo "ldd cannot read $program" >&2; status=1; continue; }
    echo "$libs" | grep -q 'libc\.so' ||
        { echo "ldd shows no libraries of $program; the check sees nothing" >&2; status=1; }
    echo "$libs" | grep -q 'libQt6Core' && sawQt=1
    if echo "$libs" | grep -E 'libQt6(Gui|Widgets|OpenGL)'; then
        echo "$program loads a GUI library" >&2
        status=1
    fi
done
# A program that uses no Qt at all loads none; but one of them must, or the
# names looked for are not Qt's.
[ $sawQt = 1 ] || { echo "ldd shows no Qt at all; the check sees nothing" >&2; status=1; }
exit $status
