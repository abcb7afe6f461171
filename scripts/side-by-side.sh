#!/usr/bin/env bash
# Renders docs/side-by-side.png: the virtual board decoding frames in a
# terminal, the panel beside it after a RUN and a STOP. Runs on a virtual X
# server of its own; needs `scripts/setup.sh --screenshots`.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" --screenshots
"$root/scripts/build.sh" app -DCMAKE_BUILD_TYPE=Release -DAD9854_BUILD_TESTS=OFF
bin="$root/build/app"
out="${1:-$root/docs/side-by-side.png}"

export DISPLAY=:77
Xvfb "$DISPLAY" -screen 0 2000x820x24 >/dev/null 2>&1 &
pids=($!)
demo=$(mktemp -d)
trap 'kill "${pids[@]}" 2>/dev/null; rm -rf "$demo"' EXIT
sleep 1

mkdir -p "$demo/config/ad9854"
printf '[GENERATOR]\nFREKQUENY1=125000\nAMPLITUDEI=2000\nAMPLITUDEQ=2000\n' >"$demo/config/ad9854/AD9854.INI"
xterm -geometry 122x60+0+0 -fa 'DejaVu Sans Mono' -fs 9 -bg black -fg '#c8e6c8' \
  -e "$bin/ad9854-board" --link "$demo/board-tty" --settings "$demo/config/ad9854/AD9854.INI" &
pids+=($!)
for _ in $(seq 50); do [[ -e "$demo/board-tty" ]] && break; sleep 0.1; done
XDG_CONFIG_HOME="$demo/config" "$bin/ad9854" 2>/dev/null &
pids+=($!)
sleep 2

window=$(xdotool search --name "DDS AD9854" | head -1)
xdotool windowmove "$window" 895 0
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$window")"
# The RUN and STOP radios sit at the right of the top bar.
run_x=$((X + WIDTH - 216)); stop_x=$((X + WIDTH - 146)); bar_y=$((Y + 22))
xdotool mousemove "$run_x" "$bar_y" click 1
sleep 1.5
xdotool mousemove "$stop_x" "$bar_y" click 1
sleep 1.5
import -window root "$out"
echo "wrote $out"
