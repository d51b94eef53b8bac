#!/usr/bin/env bash
# Compiles the Windows side of PATH registration and the PATH membership test with MinGW-w64,
# links a small check program from them, and runs it under Wine when Wine is available
# (in a throw-away Wine prefix, so no real user settings are touched).
#
#   scripts/cross-compile-windows.sh [--install-wine] [OUT_DIR]
#
# --install-wine  install Debian's wine64 when no Wine is found (needs root)
# OUT_DIR         where objects and the check program go (default: build/windows-cross)
#
# Exit status: non-zero when a unit does not compile, or when the check program ran and a
# check failed. A missing Wine is reported and is not a failure.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
install_wine=0
out=""
for arg in "$@"; do
    case "$arg" in
        --install-wine) install_wine=1 ;;
        -h|--help) sed -n '2,13p' "${BASH_SOURCE[0]}"; exit 0 ;;
        *) out="$arg" ;;
    esac
done
out="${out:-$root/build/windows-cross}"
cxx=x86_64-w64-mingw32-g++

apt_install() {
    if [ "$(id -u)" -ne 0 ]; then
        echo "need root to install $*; install it by hand" >&2
        return 1
    fi
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$@"
}

if ! command -v "$cxx" >/dev/null 2>&1; then
    echo "== installing g++-mingw-w64-x86-64"
    apt_install g++-mingw-w64-x86-64
fi
echo "== compiler: $("$cxx" --version | head -n 1)"

units=(app/path_membership.cpp)
for f in "$root"/util/*.cpp "$root"/pathreg/*.cpp; do
    f="${f#"$root"/}"
    case "$f" in
        *_test.cpp|pathreg/registry_standin.cpp) continue ;;
    esac
    units+=("$f")
done

mkdir -p "$out"
objects=()
for unit in "${units[@]}"; do
    obj="$out/$(echo "${unit%.cpp}" | tr / _).o"
    echo "== $unit"
    "$cxx" -std=c++20 -Wall -Wextra -Wpedantic -Werror -O1 -I"$root" -c "$root/$unit" -o "$obj"
    objects+=("$obj")
done

# The check program needs the registry variant and the membership test, not the console
# dialogue (which would pull in the run log and the program folder).
check_objects=()
for obj in "${objects[@]}"; do
    case "$obj" in
        */pathreg_auto_add.o|*/pathreg_shell_rc.o) ;;
        *) check_objects+=("$obj") ;;
    esac
done
echo "== linking windows_pathreg_check.exe"
"$cxx" -std=c++20 -Wall -Wextra -Werror -O1 -I"$root" -static \
    "$root/scripts/windows_pathreg_check.cpp" "${check_objects[@]}" -o "$out/windows_pathreg_check.exe"

wine_bin=""
find_wine() {
    for w in wine64 /usr/lib/wine/wine64 wine; do
        if command -v "$w" >/dev/null 2>&1; then
            wine_bin="$(command -v "$w")"
            return 0
        fi
    done
    return 1
}
if ! find_wine && [ "$install_wine" -eq 1 ]; then
    echo "== installing wine64"
    apt_install wine64 && find_wine || true
fi
if [ -z "$wine_bin" ]; then
    echo "== wine not found: compiled only (run again with --install-wine to run the check)"
    exit 0
fi

prefix="$(mktemp -d "${TMPDIR:-/tmp}/ksdl-wineprefix.XXXXXX")"
cleanup() {
    WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1 || true
    rm -rf "$prefix"
}
trap cleanup EXIT
export WINEPREFIX="$prefix" WINEDEBUG=-all
echo "== running under $wine_bin ($("$wine_bin" --version 2>/dev/null || echo unknown version))"
timeout 300 "$wine_bin" wineboot --init >/dev/null 2>&1 || true
timeout 300 "$wine_bin" "$out/windows_pathreg_check.exe"
