#!/usr/bin/env bash
# Runs a command on an X server of its own, so that windows of tests running
# side by side never take each other's focus or input.
# OXTALINE_SCREEN sets the screen size (default 1920x1080).
set -u
screen=${OXTALINE_SCREEN:-1920x1080}
# In sanitizer builds the GL driver is unloaded before the leak check runs, so
# its allocations can no longer be told apart from ours: no leak check here.
# Memory errors are still caught.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
dir=$(mktemp -d "${TMPDIR:-/tmp}/oxtaline-x-XXXXXX")
trap 'rm -rf "$dir"' EXIT
# -displayfd picks a free display number itself and writes it once the server is ready.
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/log" &
server=$!
for _ in $(seq 200); do
  [ -s "$dir/display" ] && break
  kill -0 "$server" 2>/dev/null || { cat "$dir/log" >&2; exit 1; }
  sleep 0.02
done
[ -s "$dir/display" ] || { echo "Xvfb did not start" >&2; cat "$dir/log" >&2; kill "$server"; exit 1; }
export DISPLAY=":$(head -n1 "$dir/display")"
"$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit $status
