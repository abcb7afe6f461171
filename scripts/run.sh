#!/usr/bin/env bash
# Sets up, builds and starts the panel.
#   scripts/run.sh             panel + virtual board; its decoded frames go to .run/board.log
#   scripts/run.sh --hardware  panel alone, with your own settings, for a real board
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" app -DCMAKE_BUILD_TYPE=Release -DAD9854_BUILD_TESTS=OFF -- ad9854 ad9854-board
bin="$root/build/app"

if [[ "${1:-}" == "--hardware" ]]; then
  exec "$bin/ad9854"
fi

# The demo keeps a settings folder of its own, seeded once from yours, so your
# settings are never touched.
demo="$root/.run"
mkdir -p "$demo/config/ad9854"
user_ini="${XDG_CONFIG_HOME:-$HOME/.config}/ad9854/AD9854.INI"
if [[ ! -f "$demo/config/ad9854/AD9854.INI" && -f "$user_ini" ]]; then
  cp "$user_ini" "$demo/config/ad9854/AD9854.INI"
fi

# The board's frame lines go to a file of their own, apart from the build output.
log="$demo/board.log"
"$bin/ad9854-board" --link "$demo/board-tty" --settings "$demo/config/ad9854/AD9854.INI" >"$log" 2>&1 &
board=$!
trap 'kill $board 2>/dev/null; wait $board 2>/dev/null || true' EXIT
for _ in $(seq 50); do [[ -e "$demo/board-tty" ]] && break; sleep 0.1; done
echo
echo "Virtual board on $demo/board-tty; the frames it receives are decoded in"
echo "  $log"
echo "Follow them in another terminal:  tail -f $log"

XDG_CONFIG_HOME="$demo/config" "$bin/ad9854"
