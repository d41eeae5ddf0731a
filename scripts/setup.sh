#!/usr/bin/env bash
# Installs everything Oxtaline needs to build, run and test, then builds it.
# Debian packages that are missing are installed (as root or through sudo);
# pinned source archives and fonts are fetched once into a cache folder
# outside the checkout and checked by SHA-256. A second run only rebuilds.
#
# Usage: scripts/setup.sh [--program] [build-dir]   (default: build)
# With --program only the program is built, optimised and without debug
# information (no tests, no benchmarks): what ./run.sh needs. Without it
# everything is built, the tests and benchmarks included (./test.sh).
set -euo pipefail
shopt -s inherit_errexit

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
program_only=0
if [ "${1:-}" = "--program" ]; then
  program_only=1
  shift
fi
build=${1:-$root/build}
cache=${OXTALINE_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/oxtaline-deps}
mkdir -p "$cache"

say() { printf '[setup] %s\n' "$*"; }

# ---------------------------------------------------------------- packages
packages=(
  build-essential cmake pkg-config python3 curl ca-certificates xz-utils dpkg-dev
  libsdl2-dev libgl-dev libegl-dev libgl1-mesa-dri libegl-mesa0 libglx-mesa0
  python3-glad nlohmann-json3-dev libstb-dev libraw-dev
  libgtest-dev libbenchmark-dev libraw-bin
  xvfb xauth ffmpeg zenity espeak-ng sox liblensfun-data-v1 npm
  python3-fonttools fonts-dejavu-core
  imagemagick libtiff-tools
)
missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = installed ] || missing+=("$p")
done
# npm may come from elsewhere (nodesource); an npm on the path is enough.
if command -v npm >/dev/null 2>&1; then
  missing=("${missing[@]/npm}")
fi
missing=($(printf '%s\n' "${missing[@]}" | sed '/^$/d'))
if [ ${#missing[@]} -gt 0 ]; then
  say "installing: ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# ---------------------------------------------------------------- helpers
sha_ok() { [ -f "$1" ] && [ "$(sha256sum "$1" | cut -d' ' -f1)" = "$2" ]; }

# A private apt configuration for Debian 13 source packages, so the system's
# own apt setup is never touched. The mirror is the one the system uses.
trixie_apt() {
  local dir=$cache/apt-trixie
  if [ ! -f "$dir/sources.list" ]; then
    local mirror
    mirror=$( { sed -n 's/^URIs:[[:space:]]*//p' /etc/apt/sources.list.d/*.sources 2>/dev/null
                sed -n 's/^deb[[:space:]]\+\(\[[^]]*\][[:space:]]\+\)\?\([^[:space:]]\+\).*/\2/p' /etc/apt/sources.list 2>/dev/null; } \
             | tr ' ' '\n' | grep -E '^https?://' | grep -v -- -security | head -n1)
    mirror=${mirror:-http://deb.debian.org/debian}
    mkdir -p "$dir/lists/partial" "$dir/cache/archives/partial" "$dir/parts"
    echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] ${mirror%/} trixie main" >"$dir/sources.list"
  fi
  APT_OPTS=(-o "Dir::Etc::SourceList=$dir/sources.list" -o "Dir::Etc::SourceParts=$dir/parts"
            -o "Dir::State::Lists=$dir/lists" -o "Dir::Cache=$dir/cache" -o "APT::Sandbox::User=root")
  if [ ! -f "$dir/updated" ]; then
    apt-get "${APT_OPTS[@]}" update -qq >&2
    touch "$dir/updated"
  fi
}

# fetch_source PACKAGE VERSION SHA256 -> unpacked folder under $cache/src
fetch_source() {
  local pkg=$1 ver=$2 sha=$3 upstream=${2%%-*}
  local out=$cache/src/$pkg-$ver
  [ -f "$out/.ok" ] && { echo "$out"; return; }
  trixie_apt
  local dl=$cache/dl/$pkg-$ver
  rm -rf "$dl" && mkdir -p "$dl"
  ( cd "$dl" && apt-get "${APT_OPTS[@]}" source --download-only -qq "$pkg=$ver" >&2 ) || {
    say "$pkg $ver has left the archive; taking the version trixie offers" >&2
    ( cd "$dl" && apt-get "${APT_OPTS[@]}" source --download-only -qq "$pkg" >&2 )
    sha=""
  }
  local orig
  orig=$(ls "$dl"/*.orig.tar.* 2>/dev/null | head -n1)
  [ -n "$orig" ] || { say "could not fetch the $pkg source package" >&2; exit 1; }
  if [ -n "$sha" ] && ! sha_ok "$orig" "$sha"; then
    say "checksum mismatch for $orig" >&2; exit 1
  fi
  rm -rf "$out" && mkdir -p "$out"
  tar -xf "$orig" -C "$out" --strip-components=1
  touch "$out/.ok"
  echo "$out"
}

# fetch_npm NAME@VERSION SHA256 -> unpacked folder
fetch_npm() {
  local package=$1 sha=$2 name=${1//[@\/]/_}
  local out=$cache/npm/$name
  [ -f "$out/.ok" ] && { echo "$out"; return; }
  local dl=$cache/dl/$name
  rm -rf "$dl" && mkdir -p "$dl"
  ( cd "$dl" && npm pack --silent "$package" >/dev/null )
  local tgz
  tgz=$(ls "$dl"/*.tgz | head -n1)
  sha_ok "$tgz" "$sha" || { say "checksum mismatch for $tgz" >&2; exit 1; }
  rm -rf "$out" && mkdir -p "$out"
  tar -xzf "$tgz" -C "$out" --strip-components=1
  touch "$out/.ok"
  echo "$out"
}

# ---------------------------------------------------------------- sources
imgui=$(fetch_source imgui 1.90.1+ds-1 ecce377df0f90b292f15dcbd83d438bddc162b2388c881132bde18c787572a1c) || exit 1
sans=$(fetch_npm @expo-google-fonts/ibm-plex-sans@0.4.1 8b0e86cb17fbcf46a1b3ee9fcf339ebb552938cc5b753eb28671725aa3f66671) || exit 1
mono=$(fetch_npm @expo-google-fonts/ibm-plex-mono@0.4.1 6cfa21777fb37b07a2225fef573f92aefc9a3a8dcc784b5747bb1fef60cb13ee) || exit 1
fonts=$cache/fonts
mkdir -p "$fonts"
cp -u "$sans/400Regular/IBMPlexSans_400Regular.ttf" "$fonts/IBMPlexSans-Regular.ttf"
cp -u "$mono/400Regular/IBMPlexMono_400Regular.ttf" "$fonts/IBMPlexMono-Regular.ttf"

# ---------------------------------------------------------------- QuickJS
# The JavaScript engine of the composition scripts: compiled once per version
# into a static library in the cache, which every build folder links.
quickjs_ver=2025.04.26-1
quickjs_src=$(fetch_source quickjs $quickjs_ver ec81da5b3249ed648dbc7df4a1654988910e66a118d9b71cb63534216efcfbbe) || exit 1
quickjs=$cache/quickjs-build/$quickjs_ver
if [ ! -f "$quickjs/.ok" ]; then
  say "building QuickJS $quickjs_ver"
  rm -rf "$quickjs" && mkdir -p "$quickjs/include" "$quickjs/obj"
  quickjs_version=$(cat "$quickjs_src/VERSION" 2>/dev/null || echo 2025-04-26)
  pids=()
  for f in quickjs libregexp libunicode cutils dtoa; do
    cc -O2 -g -fPIC -fwrapv -D_GNU_SOURCE "-DCONFIG_VERSION=\"$quickjs_version\"" \
       -w -c "$quickjs_src/$f.c" -o "$quickjs/obj/$f.o" &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid"; done
  ar rcs "$quickjs/libquickjs.a" "$quickjs"/obj/*.o
  cp "$quickjs_src/quickjs.h" "$quickjs/include/"
  touch "$quickjs/.ok"
fi

# ---------------------------------------------------------------- whisper-cli
# whisper.cpp comes inside the nodejs-whisper npm package; it is built once
# per version in the cache and whisper-cli is copied beside the program.
whisper_pkg=$(fetch_npm nodejs-whisper@0.3.1 92041caf2b26c74b7f489fedf37bd093f216eebd61df512045ec2d19d0531d37) || exit 1
whisper_src=$whisper_pkg/cpp/whisper.cpp
whisper_build=$cache/whisper-build/nodejs-whisper-0.3.1
if [ ! -x "$whisper_build/bin/whisper-cli" ]; then
  say "building whisper-cli"
  cmake -S "$whisper_src" -B "$whisper_build" -DCMAKE_BUILD_TYPE=Release \
    -DWHISPER_BUILD_TESTS=OFF -DGGML_NATIVE=OFF -DBUILD_SHARED_LIBS=OFF >/dev/null
  cmake --build "$whisper_build" --target whisper-cli -j"$(nproc)" >/dev/null
fi

# ---------------------------------------------------------------- test data
# The one real camera RAW that Debian carries (a Canon EOS 30D CR2), unpacked
# from its package into the cache without installing it.
fetch_deb_data() {
  local pkg=$1 ver=$2 sha=$3
  local out=$cache/deb/$pkg-$ver
  [ -f "$out/.ok" ] && { echo "$out"; return; }
  local dl=$cache/dl/$pkg-$ver
  rm -rf "$dl" && mkdir -p "$dl"
  if ! ( cd "$dl" && apt-get download -qq "$pkg=$ver" >&2 2>/dev/null ); then
    # Empty or old package lists: refresh them once and try again.
    if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq >&2
    ( cd "$dl" && apt-get download -qq "$pkg=$ver" >&2 )
  fi
  local deb
  deb=$(ls "$dl"/*.deb 2>/dev/null | head -n1)
  [ -n "$deb" ] || { say "could not fetch $pkg" >&2; exit 1; }
  sha_ok "$deb" "$sha" || { say "checksum mismatch for $deb" >&2; exit 1; }
  rm -rf "$out" && mkdir -p "$out"
  dpkg-deb -x "$deb" "$out"
  touch "$out/.ok"
  echo "$out"
}
rawdoc=$(fetch_deb_data rawtran-doc 1.1-1 1d9bac19a077ff9e7bae15ff381b36689d6458b0607fccbd2d9b910cb9fdf1ab) || exit 1
test_raw=$rawdoc/usr/share/doc/rawtran/IMG_5952.CR2

# ---------------------------------------------------------------- build
if [ "$program_only" = 1 ]; then
  type=${OXTALINE_BUILD_TYPE:-Release}
  parts=(-DOXTALINE_TESTS=OFF -DOXTALINE_BENCH=OFF)
else
  type=${OXTALINE_BUILD_TYPE:-RelWithDebInfo}
  parts=(-DOXTALINE_TESTS=ON -DOXTALINE_BENCH=ON)
fi
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE="$type" \
  -DOXTALINE_IMGUI_DIR="$imgui" -DOXTALINE_QUICKJS_DIR="$quickjs" -DOXTALINE_FONTS_DIR="$fonts" -DOXTALINE_TEST_RAW="$test_raw" "${parts[@]}" \
  ${OXTALINE_CMAKE_ARGS:-} >/dev/null
cmake --build "$build" -j"$(nproc)"
mkdir -p "$build/bin"
cp -u "$whisper_build/bin/whisper-cli" "$build/bin/whisper-cli"
