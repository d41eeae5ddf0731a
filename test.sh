#!/usr/bin/env bash
# Sets everything up, builds, and runs every test headless (each window test
# on an X server of its own). Ends with CTest's summary.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
"$root/scripts/setup.sh" "$root/build"
cd "$root/build"
ctest --output-on-failure -j"$(nproc)" --timeout 600
