#!/usr/bin/env bash
# Configures and builds into build/<name>. Usage: build.sh <name> [cmake options...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
name=$1; shift
cmake -S "$root" -B "$root/build/$name" "$@" >/dev/null
cmake --build "$root/build/$name" --parallel "$(nproc)"
