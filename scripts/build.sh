#!/usr/bin/env bash
# Configures and builds into build/<name>.
# Usage: build.sh <name> [cmake options...] [-- targets...]  (all targets when none are named)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
name=$1; shift
options=()
while (($#)) && [[ $1 != -- ]]; do options+=("$1"); shift; done
targets=()
if (($#)); then shift; targets=(--target "$@"); fi
launcher=()
if command -v ccache >/dev/null; then
  # Paths relative to the checkout, so several checkouts share one cache.
  export CCACHE_BASEDIR="$root"
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$root/build/$name" "${launcher[@]}" "${options[@]}" >/dev/null
cmake --build "$root/build/$name" --parallel "$(nproc)" "${targets[@]}"
