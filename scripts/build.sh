#!/usr/bin/env bash
# Configures and builds into build/<name>. Usage: build.sh <name> [cmake options...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
name=$1; shift
launcher=()
if command -v ccache >/dev/null; then
  # Paths relative to the checkout, so several checkouts share one cache.
  export CCACHE_BASEDIR="$root"
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$root/build/$name" "${launcher[@]}" "$@" >/dev/null
cmake --build "$root/build/$name" --parallel "$(nproc)"
