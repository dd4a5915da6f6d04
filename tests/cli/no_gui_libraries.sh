#!/usr/bin/env bash
# dravo-cli runs the engine on the layer's core: no Qt Gui or Widgets library
# is loaded, so it starts without a display and without the GUI's cost.
set -u
cli=$1
libs=$(ldd "$cli") || { echo "ldd cannot read $cli" >&2; exit 1; }
echo "$libs" | grep -q 'libQt6Core' || { echo "ldd shows no Qt at all; the check sees nothing" >&2; exit 1; }
if echo "$libs" | grep -E 'libQt6(Gui|Widgets|OpenGL)'; then
    echo "dravo-cli loads a GUI library" >&2
    exit 1
fi
exit 0
