#!/usr/bin/env bash
# The Windows program, cross-built on this machine and tested under Wine:
#   1. the libraries for MinGW-w64, from Debian's sources (scripts/windows-deps.sh; cached
#      outside the source tree, so that only the first run builds them)
#   2. 快手视频下载.exe (the window) and kuaishou-dl.exe (the console program), the unit tests
#      and the Windows checks, in build-mingw/
#   3. every test of build-mingw under Wine, in one throw-away Wine prefix: the unit tests, the
#      Windows checks (registry PATH, UTF-8 command line, %APPDATA%), the end-to-end tests
#      against the local fake service (those that cannot run under Wine say why and are
#      skipped), the ZIP unpacked and run for the first time; and the window, driven on a
#      private X server in a prefix of its own (windows.window)
#   4. the ZIP for users: build-mingw/kuaishou-dl-<version>-win64.zip
# From cold about 10 minutes on a quiet 2-core machine (libraries 5, program and tests 2.5,
# tests under Wine 2), and more than twice that while other builds share the machine; with
# the libraries cached and the build up to date, about 2.5. The window's test runs beside the
# others and takes 35-40 s, the setting-up of its own Wine prefix included.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
stamp() { echo "== $(date +%T) $*"; }

deps=$(scripts/windows-deps.sh | tail -n 1)

stamp "Windows build (build-mingw)"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
cmake --no-warn-unused-cli -S . -B build-mingw -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DKSDL_MINGW_DEPS="$deps" \
  -DKSDL_BUILD_GUI=ON -DCMAKE_BUILD_TYPE=Release >/dev/null
nice cmake --build build-mingw -j2

stamp "tests under Wine"
prefix=$(mktemp -d "${TMPDIR:-/tmp}/ksdl-wine.XXXXXX")
wine=$(grep '^KSDL_WINE:' build-mingw/CMakeCache.txt | cut -d= -f2)
wineserver="$(dirname "$(readlink -f "$wine")")/wineserver"
cleanup() {
  WINEPREFIX="$prefix" "$wineserver" -k >/dev/null 2>&1 || true
  rm -rf "$prefix"
}
trap cleanup EXIT
export WINEPREFIX="$prefix" WINEDEBUG=-all
"$wine" wineboot --init >/dev/null 2>&1
# One server for the whole run, as starting one takes seconds: once the one that set the
# prefix up has gone, a persistent one.
"$wineserver" -w
"$wineserver" -p
# Wine's own background programs start with the first program and stay as long as the
# server: started here, they hold no test's output pipes open.
"$wine" cmd /c exit >/dev/null 2>&1
(cd build-mingw && ctest --output-on-failure -j2 --timeout 900)

stamp "ZIP"
(cd build-mingw && cpack -G ZIP | grep -o 'kuaishou-dl-.*\.zip.*generated')
stamp "Windows stage passed"
