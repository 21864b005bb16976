#!/usr/bin/env bash
# Screenshot of the window on the sample database under Xvfb, after the
# default query has run: tools/screenshot.sh BUILD_DIR OUT.png
set -euo pipefail
build=${1:-build}
out=${2:-docs/window.png}
mkdir -p "$(dirname "$out")"
xvfb-run -a -s "-screen 0 900x720x24 -dpi 96" bash -c "
  '$build/orderquery' & pid=\$!
  sleep 2
  xdotool key Return
  sleep 1
  window=\$(xdotool search --name '^Form1\$' | head -n 1)
  import -window \"\$window\" '$out'
  kill \$pid
"
echo "wrote $out"
