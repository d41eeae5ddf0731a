#!/usr/bin/env bash
# Sets everything up, builds the program (optimised, without the tests and
# benchmarks, in a build folder of its own) and starts Oxtaline.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
"$root/scripts/setup.sh" --program "$root/build-program"
exec "$root/build-program/bin/oxtaline"
