#!/usr/bin/env bash
# Runs one test command with settings, data, cache and temporary folders of
# its own, so that no test reads or writes the settings of the user running
# the suite or leaves files in the system's temporary folder. The folders are
# fresh for every run and removed afterwards.
# With --leftovers=FILE first (the suite passes it), the program files the
# command left at the top of its temporary folder are noted in FILE, one line
# each, for the check after the last test (check_isolation.py). Only the
# suite's own processes write there, so what other programs running at the
# same time leave in the system's temporary folder is never taken for ours.
set -u
leftovers=
case "${1:-}" in
  --leftovers=*) leftovers=${1#--leftovers=}; shift ;;
esac
own=$(mktemp -d "${TMPDIR:-/tmp}/oxtaline-run-XXXXXX") || exit 1
trap 'rm -rf "$own"' EXIT
mkdir -p "$own/data" "$own/config" "$own/cache" "$own/tmp"
export XDG_DATA_HOME="$own/data" XDG_CONFIG_HOME="$own/config" XDG_CACHE_HOME="$own/cache"
export TMPDIR="$own/tmp" TEST_TMPDIR="$own/tmp"
"$@"
status=$?
if [ -n "$leftovers" ]; then
  # Files only: the folders there are the private folders of processes that
  # may have been stopped before they could remove them.
  for left in "$own/tmp"/oxtaline*; do
    [ -f "$left" ] && printf '%s\t%s\n' "$*" "${left##*/}" >>"$leftovers"
  done
fi
exit $status
