#!/usr/bin/env bash
# Runs one test command with settings, data, cache and temporary folders of
# its own, so that no test reads or writes the settings of the user running
# the suite or leaves files in the system's temporary folder. The folders are
# fresh for every run and removed afterwards.
set -u
own=$(mktemp -d "${TMPDIR:-/tmp}/oxtaline-run-XXXXXX") || exit 1
trap 'rm -rf "$own"' EXIT
mkdir -p "$own/data" "$own/config" "$own/cache" "$own/tmp"
export XDG_DATA_HOME="$own/data" XDG_CONFIG_HOME="$own/config" XDG_CACHE_HOME="$own/cache"
export TMPDIR="$own/tmp" TEST_TMPDIR="$own/tmp"
"$@"
