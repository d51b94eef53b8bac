#!/usr/bin/env bash
# Installs what building, running and testing need, from Debian's packages. Does nothing
# when everything is present already. With --windows, also what the Windows build and its
# tests under Wine need (scripts/windows-deps.sh, scripts/test-windows.sh).
set -euo pipefail

packages=(
  g++ cmake make pkg-config ccache
  libcurl4-openssl-dev libyaml-dev libsqlite3-dev nlohmann-json3-dev libcli11-dev qt6-base-dev
  libgtest-dev
  python3 openssl ca-certificates
  # the window: a CJK font so Chinese text renders, and an X server for the window smoke test
  fonts-wqy-microhei xvfb xauth xdotool x11-apps imagemagick
  # packages: dpkg-shlibdeps (with file) names the .deb's library dependencies, the desktop
  # entry is checked with desktop-file-validate and the .deb with lintian; the manual page is
  # shown with man, and the completions are tried in real bash (with bash-completion), zsh and fish
  dpkg-dev file desktop-file-utils lintian man-db bash-completion zsh fish
  # the fuzz targets (scripts/fuzz.sh): clang with libFuzzer's runtime
  clang-14 libclang-rt-14-dev
)

if [ "${1:-}" = "--windows" ]; then
  packages+=(
    # MinGW-w64 (POSIX threads) and zlib built for it; tclsh makes SQLite's amalgamation
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 libz-mingw-w64-dev tcl
    # the Windows program's tests; a CJK font whose ideographs are a whole em wide, to stand in
    # for a Chinese system's wide UI font
    wine wine64 fonts-droid-fallback
  )
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
