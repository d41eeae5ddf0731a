#!/usr/bin/env bash
# Runs one test command with settings, data and cache folders of its own, so
# that no test reads or writes the settings of the user running the suite.
# The folders are fresh for every run and removed afterwards.
set -u
home=$(mktemp -d "${TMPDIR:-/tmp}/oxtaline-home-XXXXXX") || exit 1
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/data" "$home/config" "$home/cache"
export XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache"
"$@"
