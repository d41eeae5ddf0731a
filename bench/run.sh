#!/usr/bin/env bash
# Builds everything and runs the benchmarks on an X server of their own.
# Arguments go to the benchmark runner (for example --benchmark_filter=Idle).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh" "$root/build"
export XDG_DATA_HOME=$(mktemp -d)
trap 'rm -rf "$XDG_DATA_HOME"' EXIT
cd "$root/build/bin"  # the fonts lie beside the program
"$root/tests/with_display.sh" "$root/build/bench/oxtaline_bench" "$@"
